/*
 * Lets the user edit the device list on working copies and hands them to the preferences on OK.
 * LoadFromPrefs makes the copies, devices owns them, and the rows hold plain pointers to them, so
 * rows must go before the profiles they show. Profiles that are created, found or duplicated join
 * through AddDevice, while edits are assigned over the existing object. Accepting passes the
 * pointers on to Prefs and empties devices, so the destructor frees only what was not handed over.
 * Both kinds of import act on the preferences at once, and the working list is then brought up to
 * date from them.
 */
#include "ui/devices/DevicesDialog.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceFile.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/DesktopServices.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "CoreGui/laser/DiscoveredDevice.h"
#include "ui/devices/DiscoveryProfiles.h"
#include "ui/platform/FileDialog.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Limits for each side of an icon in pixels; both values are themselves accepted.
constexpr int kIconMin = 128;
constexpr int kIconMax = 1024;
const char kHelpPage[] = "https://kerfxpert.com/docs/adding-your-laser";

// Null entries and names without a protocol descriptor do not count, so a list of unknown types
// alone gives false. The answer decides whether Import Preferences is shown.
bool HasRegisteredDevice(const QVector<DeviceProfile *> &list)
{
    for (const DeviceProfile *d : list)
        if (d && ProtocolDescriptor::FindByName(d->Name))
            return true;
    return false;
}

} // namespace

// The two-argument arg fills both places in one pass, so a title that itself contains "%2" is not
// replaced by the subtitle.
void UserItem::RefreshText()
{
    setText(QCoreApplication::translate("UserItem", "%1\n%2").arg(title, subtitle));
}

// One set of hooks shared by every dialog. A hook may be empty: callers test it first, then fall
// back to a built-in way or tell the user through NotAvailable.
DevicesDialogHooks &DevicesDialog::Hooks()
{
    static DevicesDialogHooks hooks;
    return hooks;
}

// SetupUi comes first because the rest uses its widgets. The menu actions are connected by hand,
// since their slots lack the on_object_signal form that connectSlotsByName matches.
DevicesDialog::DevicesDialog(QWidget *parent) : QDialog(parent)
{
    SetupUi();
    deviceFileFilter = tr("Device Profile (*.%1)").arg(QLatin1String(kDeviceFileSuffix));
    actionDuplicate = new QAction(tr("Duplicate"), this);
    actionSetIcon = new QAction(tr("Set Icon"), this);
    actionRemoveIcon = new QAction(tr("Remove Icon"), this);
    actionOrderByName = new QAction(tr("Order by Name"), this);
    actionOrderByType = new QAction(tr("Order by Type"), this);
    connect(actionDuplicate, &QAction::triggered, this, &DevicesDialog::on_duplicate);
    connect(actionSetIcon, &QAction::triggered, this, &DevicesDialog::on_setIcon);
    connect(actionRemoveIcon, &QAction::triggered, this, &DevicesDialog::on_removeIcon);
    connect(actionOrderByName, &QAction::triggered, this, &DevicesDialog::on_orderByName);
    connect(actionOrderByType, &QAction::triggered, this, &DevicesDialog::on_orderByType);
    pbAuto->setText(tr("Find My Laser"));
    // A dragged row moves only in the list's model; this connection carries the new order into
    // devices, which is what gets stored.
    connect(lvDevices->model(), &QAbstractItemModel::rowsMoved, this, [this] { on_lvDevices_rowsMoved(); });
    LoadFromPrefs();
}

// Rows go first because they point to the profiles. After OK devices is already empty, so nothing
// the preferences now own is deleted here.
DevicesDialog::~DevicesDialog()
{
    lvDevices->clear();
    qDeleteAll(devices);
}

// Object names matter here: connectSlotsByName at the end pairs them with slots such as
// on_pbAuto_clicked. A widget that is renamed, or created after that call, loses its connection.
void DevicesDialog::SetupUi()
{
    setObjectName(QStringLiteral("DevicesDialog"));
    resize(562, 562);
    setWindowTitle(tr("Devices"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    auto *top = new QHBoxLayout;
    auto *group = new QGroupBox(tr("Your Device List"), this);
    group->setObjectName(QStringLiteral("groupBox_2"));
    top->addWidget(group, 3);
    outer->addLayout(top);

    auto *inner = new QVBoxLayout(group);
    inner->setSpacing(3);
    inner->setContentsMargins(3, 3, 3, 3);
    lvDevices = new QListWidget(group);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    QFont font = lvDevices->font();
    font.setPointSize(11);
    lvDevices->setFont(font);
    // Makes the view emit customContextMenuRequested, from which the menu is built for the
    // selected device.
    lvDevices->setContextMenuPolicy(Qt::CustomContextMenu);
    lvDevices->setDragDropMode(QAbstractItemView::InternalMove);
    inner->addWidget(lvDevices);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(0, 6, 0, 6);
    lblSummary = new QLabel(QStringLiteral("Summary"), group);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    summaryRow->addWidget(lblSummary);
    inner->addLayout(summaryRow);
    lblSummary2 = new QLabel(QStringLiteral("Summary2"), group);
    lblSummary2->setObjectName(QStringLiteral("lblSummary2"));
    inner->addWidget(lblSummary2);

    auto *grid = new QGridLayout;
    // Each button spans two of the grid's eight columns, so columns 0, 2, 4 and 6 hold four to a
    // row. name becomes the object name that the slots are matched by.
    auto button = [group, grid](const char *name, const QString &text, int row, int column, int minWidth,
                                const QString &tip) {
        auto *b = new QPushButton(text, group);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(minWidth, 30);
        if (!tip.isEmpty())
            b->setToolTip(tip);
        grid->addWidget(b, row, column, 1, 2);
        return b;
    };
    pbAuto = button("pbAuto", tr("Find My Laser"), 0, 0, 100, QString());
    pbAddNew = button("pbAddNew", tr("Create Manually"), 0, 2, 100, QString());
    pbBridge = button("pbBridge", tr("KerfXpert Bridge"), 0, 4, 100, QString());
    pbImport = button("pbImport", tr("Import"), 0, 6, 100, tr("Import machine profile from exported file"));
    auto *line = new QFrame(group);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 1, 8);
    pbMakeDefault = button("pbMakeDefault", tr("Make Default"), 2, 0, 0,
                           tr("Make the current device the default on startup"));
    pbEdit = button("pbEdit", tr("Edit"), 2, 2, 0, QString());
    pbRemove = button("pbRemove", tr("Remove"), 2, 4, 0, tr("Remove the current device from your device list"));
    pbExport = button("pbExport", tr("Export"), 2, 6, 0, tr("Export machine profile for import on another system"));
    inner->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    pbImportPrefs = new QPushButton(tr("Import Preferences"), this);
    pbImportPrefs->setObjectName(QStringLiteral("pbImportPrefs"));
    bottom->addWidget(pbImportPrefs);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(buttonBox);
    outer->addLayout(bottom);
    // accept leads to the accepted signal, on which the list is stored; reject closes the dialog
    // without it.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(lvDevices, pbAuto);
    setTabOrder(pbAuto, pbAddNew);
    setTabOrder(pbAddNew, pbBridge);
    setTabOrder(pbBridge, pbImport);
    setTabOrder(pbImport, pbMakeDefault);
    setTabOrder(pbMakeDefault, pbEdit);
    setTabOrder(pbEdit, pbRemove);
    setTabOrder(pbRemove, pbExport);
    setTabOrder(pbExport, pbImportPrefs);
    QMetaObject::connectSlotsByName(this);
}

void DevicesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, &DevicesDialog::slot_firstTimer);
}

void DevicesDialog::slot_firstTimer() {}

// F1 is consumed here. Other keys must reach QDialog, which handles Escape and Enter.
void DevicesDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        const QUrl url(QString::fromLatin1(kHelpPage));
        if (Hooks().openUrl)
            Hooks().openUrl(url);
        else
            OpenOnDesktop(url);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Drops the working copies and reads the stored list again, so changes not yet accepted are lost.
// Runs at construction and after a preferences import.
void DevicesDialog::LoadFromPrefs()
{
    // A row shows two lines of text, so the icon is two line spacings high: a spacing of 18 gives
    // a square of 36 pixels.
    const int side = 2 * QFontMetrics(lvDevices->font()).lineSpacing();
    lvDevices->setIconSize(QSize(side, side));
    // The rows point to the profiles deleted next, so they are removed first.
    lvDevices->clear();
    qDeleteAll(devices);
    devices.clear();
    defaultDevice = nullptr;
    defaultMade = false;
    const Prefs *prefs = Prefs::Singleton();
    if (prefs) {
        for (const DeviceProfile *stored : prefs->DeviceList)
            if (stored)
                devices.append(new DeviceProfile(*stored));
        // An index outside the list, such as the -1 stored for an empty one, leaves no device
        // marked as default.
        if (prefs->DefaultDevice >= 0 && prefs->DefaultDevice < devices.size())
            defaultDevice = devices[prefs->DefaultDevice];
    }
    lblSummary->clear();
    lblSummary2->clear();
    RebuildList();
    // Nothing is selected in a fresh list, and these buttons act on the selected device.
    for (QPushButton *b : {pbEdit, pbMakeDefault, pbRemove, pbExport})
        b->setEnabled(false);
    // Judged by the stored list, not the working one. Without preferences the button is shown as
    // well.
    pbImportPrefs->setVisible(!prefs || !HasRegisteredDevice(prefs->DeviceList));
}

// Creates a row when item is null, otherwise refreshes the one given. A device of unknown protocol
// or connection kind gets no row but stays in devices and is stored again on OK, so a row number
// must not be used as an index into devices.
void DevicesDialog::AddListItem(DeviceProfile *device, bool isDefault, UserItem *item)
{
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(device->Name);
    if (!type || !FindConnectionKind(device->ConnectionType))
        return;
    if (!item) {
        item = new UserItem(device);
        const QSignalBlocker block(lvDevices->model());
        lvDevices->addItem(item);
    }
    item->setIcon(device->Icon());
    // The star is part of the row's text only; DisplayName itself is not changed.
    item->title = isDefault ? QStringLiteral("*") + device->DisplayName : device->DisplayName;
    item->subtitle = QStringLiteral("%1 | %2").arg(type->name, type->FamilyLabel());
    item->RefreshText();
}

// Makes the rows anew in the order of devices, which also moves the star to the current default.
void DevicesDialog::RebuildList()
{
    {
        // Keeps the selection slot from running while the old rows are being removed.
        const QSignalBlocker block(lvDevices);
        lvDevices->clear();
    }
    for (DeviceProfile *d : qAsConst(devices))
        AddListItem(d, d == defaultDevice, nullptr);
}

// The cast holds because AddListItem, which fills the list, adds UserItem objects.
UserItem *DevicesDialog::SelectedItem() const
{
    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<UserItem *>(selected.first());
}

// Gives null for several selected rows too, where SelectedItem would take the first. The context
// menu and its actions use this one, since they concern exactly one device.
UserItem *DevicesDialog::SingleSelectedItem() const
{
    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    return selected.size() == 1 ? static_cast<UserItem *>(selected.first()) : nullptr;
}

// Besides answering the signal, this is called directly after an add, edit or removal, because the
// summary can be out of date without the selection having changed.
void DevicesDialog::on_lvDevices_itemSelectionChanged()
{
    UserItem *item = SelectedItem();
    for (QPushButton *b : {pbEdit, pbMakeDefault, pbRemove, pbExport})
        b->setEnabled(item != nullptr);
    if (!item)
        return;
    const DeviceProfile &p = *item->profile;
    QString first = p.Name;
    if (const ConnectionKindInfo *kind = FindConnectionKind(p.ConnectionType))
        first += QStringLiteral(" - ") + kind->label;
    if (IsNetworkConnectionKind(p.ConnectionType))
        first += QStringLiteral(" : ") + p.Info;
    lblSummary->setText(first);
    // Fractions are cut off, and the mirror flags name the corner: 400.7 by 300 with neither flag
    // set reads "400mm x 300mm, origin at front left".
    QString second = QString::asprintf("%dmm x %dmm, origin at ", int(p.Width), int(p.Height));
    second += p.MirrorY ? QStringLiteral("rear ") : QStringLiteral("front ");
    second += p.MirrorX ? QStringLiteral("right") : QStringLiteral("left");
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(p.Name);
    // A type that does not offer auto-home gets no homing text.
    if (!type || type->autoHomeOffered)
        second += p.HomeOnStartup ? QStringLiteral(", home on startup") : QStringLiteral(", auto-home disabled");
    lblSummary2->setText(second);
}

// Takes ownership of device, which must be on the heap, and fits it to its type before listing it.
// A profile of unknown type is kept as it came.
void DevicesDialog::AddDevice(DeviceProfile *device)
{
    if (const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(device->Name)) {
        // A setting the type does not offer is forced to the type's default, whatever the profile
        // carried.
        if (!type->autoHomeOffered)
            device->HomeOnStartup = type->autoHomeDefault;
        // A type whose Z the user can't choose fixes it.
        if (!type->zOffered)
            device->SetBool("EnableZ", type->zDefault);
        float x = 0.0f;
        // UserFinishX decides for the pair: when it is present both values stay as they are, when
        // it is absent both come from the type.
        if (!device->GetFloat("UserFinishX", x)) {
            device->SetFloat("UserFinishX", type->finishX);
            device->SetFloat("UserFinishY", type->finishY);
        }
    }
    devices.append(device);
    AddListItem(device, false, nullptr);
    on_lvDevices_itemSelectionChanged();
}

void DevicesDialog::NotAvailable(const QString &what)
{
    AskYesNo(windowTitle(), tr("%1 is not available.").arg(what), false, true);
}

// Callers use result only on true. A missing hook is reported to the user and then looks like a
// cancelled wizard to the caller.
bool DevicesDialog::RunNewDevice(const NewDeviceRequest &request, DeviceProfile &result)
{
    if (!Hooks().newDevice) {
        NotAvailable(tr("The new device wizard"));
        return false;
    }
    return Hooks().newDevice(this, request, result);
}

// The hook takes the filter before the folder, the reverse of the parameters here. An empty return
// means nothing was chosen, and callers then stop without a message.
QString DevicesDialog::ChooseFile(const QString &title, const QString &folder, const QString &filter, bool save)
{
    if (Hooks().chooseFile)
        return Hooks().chooseFile(this, title, filter, folder, save);
    const QStringList paths =
        ShowFileDialog(this, title, filter, folder, save ? FileDialogMode::SaveFile : FileDialogMode::OpenFile,
                       QString(), save ? QString::fromLatin1(kDeviceFileSuffix) : QString());
    return paths.isEmpty() ? QString() : paths.first();
}

// result lives on the stack, so AddDevice is given a heap copy to own.
void DevicesDialog::on_pbAddNew_clicked()
{
    DeviceProfile result;
    if (RunNewDevice(NewDeviceRequest(), result))
        AddDevice(new DeviceProfile(result));
}

void DevicesDialog::on_pbEdit_clicked()
{
    EditSelected();
}

void DevicesDialog::on_lvDevices_doubleClicked(const QModelIndex &)
{
    EditSelected();
}

// The confirmed result is assigned over the existing object, not swapped for a new one, so the
// pointers in the row, in devices and in defaultDevice stay valid.
void DevicesDialog::EditSelected()
{
    UserItem *item = SelectedItem();
    if (!item)
        return;
    DeviceProfile *p = item->profile;
    NewDeviceRequest request;
    // The request points to a copy, so the listed profile changes only once the user has
    // confirmed.
    const DeviceProfile copy(*p);
    request.profile = &copy;
    request.modelDefaultOrigin = false;
    DeviceProfile result;
    if (RunNewDevice(request, result))
        *p = result;
    AddListItem(p, p == defaultDevice, item);
    on_lvDevices_itemSelectionChanged();
}

// The preferences learn of the choice on OK. defaultMade records that it was made in this dialog,
// which then makes the device the last used one too.
void DevicesDialog::on_pbMakeDefault_clicked()
{
    UserItem *item = SelectedItem();
    if (!item)
        return;
    defaultDevice = item->profile;
    defaultMade = true;
    RebuildList();
}

void DevicesDialog::on_pbRemove_clicked()
{
    UserItem *item = SelectedItem();
    if (!item)
        return;
    DeviceProfile *p = item->profile;
    // The row goes before its profile, since the selection slot reads the profile through the row.
    delete item;
    devices.removeOne(p);
    // No other device is promoted here; the index to store is settled on OK.
    if (p == defaultDevice)
        defaultDevice = nullptr;
    delete p;
    on_lvDevices_itemSelectionChanged();
}

// The menu is local and exec returns only once it has closed. The actions belong to the dialog, so
// they outlive it and can be reused for the next menu.
void DevicesDialog::on_lvDevices_customContextMenuRequested(const QPoint &pos)
{
    UserItem *item = SingleSelectedItem();
    if (!item)
        return;
    QMenu menu(this);
    menu.addAction(actionDuplicate);
    menu.addAction(actionSetIcon);
    QString icon;
    // Only a profile that carries an icon of its own has one to remove.
    if (item->profile->GetString("DeviceIcon", icon) && !icon.isEmpty())
        menu.addAction(actionRemoveIcon);
    if (lvDevices->count() > 1) {
        menu.addSeparator();
        menu.addAction(actionOrderByName);
        menu.addAction(actionOrderByType);
    }
    menu.exec(lvDevices->mapToGlobal(pos));
}

// Copies the profile by writing it to JSON and reading it back with the preferences' own parser.
// The copy gets " (Duplicate)" after its name, goes through the new device wizard, and joins the
// list only if that is confirmed.
void DevicesDialog::on_duplicate()
{
    UserItem *item = SingleSelectedItem();
    Prefs *prefs = Prefs::Singleton();
    if (!item || !prefs)
        return;
    QJsonObject root;
    root.insert(QStringLiteral("DeviceList"), Prefs::DevicesToJson({item->profile}));
    QVector<DeviceProfile *> read = prefs->ParseDeviceList(root.value(QStringLiteral("DeviceList")));
    // The parsed profiles belong to this method, so any count other than one is freed before
    // giving up.
    if (read.size() != 1) {
        qDeleteAll(read);
        return;
    }
    std::unique_ptr<DeviceProfile> copy(read.first());
    copy->DisplayName += tr(" (Duplicate)");
    NewDeviceRequest request;
    request.profile = copy.get();
    request.modelDefaultOrigin = false;
    request.skipGalvoPage = true;
    DeviceProfile result;
    if (!RunNewDevice(request, result))
        return;
    *copy = result;
    // release passes the profile to AddDevice; when the wizard is cancelled, the unique_ptr frees
    // it.
    AddDevice(copy.release());
}

// Stores the picture in the profile as base64 PNG text, padded to a square. On false, message
// holds the reason and the device is unchanged.
bool SetDeviceIconFromFile(DeviceProfile &device, const QString &path, QString &message)
{
    QImageReader reader(path);
    // Invalid when the reader cannot tell the size without decoding; the upper limit is then
    // enforced by the second test, after the read.
    const QSize size = reader.size();
    // The size first: a huge picture is refused before it is decoded.
    if (size.isValid() && (size.width() > kIconMax || size.height() > kIconMax)) {
        message = QCoreApplication::translate("DevicesDialog", "Icon size must be smaller than %1x%1 pixels.")
                      .arg(kIconMax);
        return false;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        message = QStringLiteral("Failure loading icon file!");
        return false;
    }
    // The picture's own sides count, not those of the padded square: 300 x 100 is refused although
    // its square would be 300 wide.
    if (image.width() < kIconMin || image.height() < kIconMin) {
        message = QCoreApplication::translate("DevicesDialog", "Icon size must be at least %1x%1 pixels.").arg(kIconMin);
        return false;
    }
    if (image.width() > kIconMax || image.height() > kIconMax) {
        message = QCoreApplication::translate("DevicesDialog", "Icon size must be smaller than %1x%1 pixels.")
                      .arg(kIconMax);
        return false;
    }
    if (image.width() != image.height()) {
        // The longer side sets the square and the picture is centred in it: 300 x 200 is drawn at
        // y = (300 - 200) / 2 = 50, with clear strips of 50 above and below.
        const int side = qMax(image.width(), image.height());
        QImage square(side, side, QImage::Format_ARGB32);
        // A new QImage has uninitialised pixels, so the strips must be cleared before the picture
        // is drawn.
        square.fill(Qt::transparent);
        QPainter painter(&square);
        if (image.height() > image.width())
            painter.drawImage(QPoint((image.height() - image.width()) / 2, 0), image);
        else
            painter.drawImage(QPoint(0, (image.width() - image.height()) / 2), image);
        // Ended before the assignment: QImage makes a deep copy of an image that is still being
        // painted on, and shares the pixels otherwise.
        painter.end();
        image = square;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    device.SetString("DeviceIcon", QString::fromLatin1(png.toBase64()));
    return true;
}

// Starts in the folder of the last import, or in Documents when there is none. The folder is
// remembered only after an icon has loaded.
void DevicesDialog::on_setIcon()
{
    UserItem *item = SingleSelectedItem();
    if (!item)
        return;
    Prefs *prefs = Prefs::Singleton();
    QString folder = prefs ? prefs->LastImportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsFolder();
    const QString path = ChooseFile(tr("Load Icon"), folder, tr("PNG Files (*.png)"), false);
    if (path.isEmpty())
        return;
    QString message;
    if (!SetDeviceIconFromFile(*item->profile, path, message)) {
        AskYesNo(QStringLiteral("Load Icon"), message, false, true);
        return;
    }
    if (prefs)
        prefs->LastImportPath = QFileInfo(path).absolutePath();
    RebuildList();
}

// Changes the working copy, so cancelling the dialog leaves the stored icon in place.
void DevicesDialog::on_removeIcon()
{
    UserItem *item = SingleSelectedItem();
    if (!item)
        return;
    item->profile->RemoveKey("DeviceIcon");
    RebuildList();
}

// Sorts devices itself, including those without a row. Names compare by character code, so "Zebra"
// comes before "apple". The default is held as a pointer and keeps its star wherever it lands.
void DevicesDialog::on_orderByName()
{
    std::stable_sort(devices.begin(), devices.end(), [](const DeviceProfile *a, const DeviceProfile *b) {
        return a->DisplayName < b->DisplayName;
    });
    RebuildList();
}

// The sort is stable, so devices of one type keep their order: ordering by name and then by type
// gives sorted names within each type.
void DevicesDialog::on_orderByType()
{
    std::stable_sort(devices.begin(), devices.end(),
                     [](const DeviceProfile *a, const DeviceProfile *b) { return a->Name < b->Name; });
    RebuildList();
}

// Takes the order from the rows after a drag. With rows C, A and an unlisted B, devices becomes C,
// A, B.
void DevicesDialog::on_lvDevices_rowsMoved()
{
    // Rows only exist for listed devices: those without one keep their place at the end.
    QVector<DeviceProfile *> ordered;
    for (int i = 0; i < lvDevices->count(); ++i)
        ordered.append(static_cast<UserItem *>(lvDevices->item(i))->profile);
    for (DeviceProfile *d : qAsConst(devices))
        if (!ordered.contains(d))
            ordered.append(d);
    // The same pointers in another order: nothing is created or freed, and defaultDevice stays
    // valid.
    devices = ordered;
}

// Reads the file into the stored preferences first, then copies what arrived into the working
// list. Reloading everything instead would lose the changes made in this dialog.
void DevicesDialog::on_pbImport_clicked()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    const QString path = ChooseFile(tr("Load Device Profile"), prefs->LastImportPath, deviceFileFilter, false);
    if (path.isEmpty())
        return;
    // Marks where the new entries begin: with 3 devices before and 5 after, entries 3 and 4 are
    // copied.
    const int before = prefs->DeviceList.size();
    QStringList refused;
    const bool imported = prefs->ImportDeviceFile(path, &refused);
    // A device with values the settings would not take is named with them.
    if (!refused.isEmpty())
        AskYesNo(tr("Load Device Profile"), refused.join(QLatin1Char('\n')), false, true);
    if (!imported) {
        // Refused values have already been shown above, so this message covers a failure that came
        // without any.
        if (refused.isEmpty())
            AskYesNo(tr("Load Device Profile"),
                     tr("No device could be read from \"%1\". Nothing was imported.").arg(QDir::toNativeSeparators(path)),
                     false, true);
        return;
    }
    // The imported devices join the list; what was changed here before stays.
    for (int i = before; i < prefs->DeviceList.size(); ++i)
        if (const DeviceProfile *stored = prefs->DeviceList.at(i)) {
            // OK deletes the stored profiles and puts devices in their place, so the working list
            // needs objects of its own.
            auto *copy = new DeviceProfile(*stored);
            devices.append(copy);
            AddListItem(copy, false, nullptr);
        }
    pbImportPrefs->setVisible(!HasRegisteredDevice(prefs->DeviceList));
}

// Writes the working copy, so changes not yet accepted are exported too.
void DevicesDialog::on_pbExport_clicked()
{
    UserItem *item = SelectedItem();
    const Prefs *prefs = Prefs::Singleton();
    if (!item)
        return;
    const QString path =
        ChooseFile(tr("Save Device Profile"), prefs ? prefs->LastExportPath : QString(), deviceFileFilter, true);
    if (path.isEmpty())
        return;
    QString error;
    if (!ExportDeviceProfiles(*item->profile, path, &error))
        AskYesNo(tr("Save Device Profile"),
                 tr("The device profile could not be saved to \"%1\": %2").arg(QDir::toNativeSeparators(path), error),
                 false, true);
}

// The hook alters the preferences, so the working list is read again whatever the outcome; the
// button disappears once a device of known type is stored.
void DevicesDialog::on_pbImportPrefs_clicked()
{
    if (!Hooks().importPreferences) {
        NotAvailable(tr("Importing preferences"));
        return;
    }
    Hooks().importPreferences(this);
    LoadFromPrefs();
}

// Turns the controller found by the scan into a profile. One that may be an X-Carve or Shapeoko
// leads to a question first; naming either machine adds the device with its macros at once, and
// everything else goes through the new device wizard for review. Cancelling discovery or the
// review adds nothing.
void DevicesDialog::on_pbAuto_clicked()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    if (!Hooks().discovery) {
        NotAvailable(tr("The device discovery wizard"));
        return;
    }
    DiscoveredDevice found;
    if (!Hooks().discovery(this, found))
        return;
    DeviceProfile p = DiscoveryProfiles::FromDiscovered(found, *prefs);
    // Taken before AddDevice runs, as the list is no longer empty afterwards.
    const bool firstDevice = devices.isEmpty();
    if (DiscoveryProfiles::MayBeXCarveOrShapeoko(p, found)) {
        QMessageBox box(QMessageBox::NoIcon,
                        tr("X-Carve, Shapeoko, other?",
                           "do you have one of these two machines, or something else?"),
                        tr("Is this an X-Carve or Shapeoko CNC machine, or something else?\nIf you are not sure, "
                           "choose 'Other'"),
                        QMessageBox::NoButton, this);
        QPushButton *xcarve = box.addButton(QStringLiteral("X-Carve"), QMessageBox::AcceptRole);
        QPushButton *shapeoko = box.addButton(QStringLiteral("Shapeoko"), QMessageBox::ActionRole);
        QPushButton *other = box.addButton(tr("Other", "this is not one of the presented choices"),
                                           QMessageBox::RejectRole);
        // Enter picks Other, and so does Escape, as it is the box's only reject button. A user who
        // is unsure thus ends up in the review below.
        box.setDefaultButton(other);
        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        if (clicked == xcarve || clicked == shapeoko) {
            auto *n = new DeviceProfile(p);
            DiscoveryProfiles::AddCncMacros(*n, clicked == xcarve ? QStringLiteral("X-Carve") : QStringLiteral("Shapeoko"),
                                            found.StatusMask);
            DiscoveryProfiles::ApplyUnitRule(*prefs, firstDevice, found);
            AddDevice(n);
            AskYesNo(tr("Helper Macros Created", "helper macros have been created - window title"),
                     tr("Two helper macros have been created for you in the Console window:\n'Use Laser' will "
                        "apply required settings to use your device as a laser.\n'Use CNC' will reset the "
                        "settings for CNC use."),
                     false, true);
            return;
        }
    }
    NewDeviceRequest request;
    // Points to the local profile, which outlives the blocking call.
    request.profile = &p;
    request.modelDefaultOrigin = false;
    request.startPage = DiscoveryProfiles::ReviewStartPage(p);
    DeviceProfile result;
    if (!RunNewDevice(request, result))
        return;
    // Applied only after the review is confirmed, so a cancelled one leaves the units alone.
    DiscoveryProfiles::ApplyUnitRule(*prefs, firstDevice, found);
    AddDevice(new DeviceProfile(result));
}

// Unlike the other wizards, this one has a built-in fallback: without a hook the dialog runs
// BridgeDiscoveryWizard itself. The relay found becomes a draft profile that the user still has to
// confirm.
void DevicesDialog::on_pbBridge_clicked()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    BridgeDiscoveryWizard::FoundDevice found;
    bool accepted;
    if (Hooks().bridge) {
        accepted = Hooks().bridge(this, found);
    } else {
        BridgeDiscoveryWizard wizard(this);
        accepted = wizard.exec() == QDialog::Accepted;
        // Copied out here because the wizard is destroyed at the end of this block.
        found = wizard.result;
    }
    if (!accepted)
        return;
    const DeviceProfile p = DiscoveryProfiles::FromBridge(found, *prefs);
    NewDeviceRequest request;
    request.profile = &p;
    request.modelDefaultOrigin = false;
    request.startPage = 5;
    DeviceProfile result;
    if (RunNewDevice(request, result))
        AddDevice(new DeviceProfile(result));
}

// Hands the working profiles over to the preferences. The order matters: the old list is set
// aside, the current device is let go, the new list and indexes are put in place, listeners are
// told, and only then are the old profiles deleted.
void DevicesDialog::on_DevicesDialog_accepted()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // The stored profiles go only after the window has let go of them: its protocol may
    // still point at the current one until it selects a device again.
    QVector<DeviceProfile *> previous;
    // After the swap previous owns the old profiles, and the stored list is empty until devices is
    // assigned.
    previous.swap(prefs->DeviceList);
    PrefsAppLink::SetCurrentDevice(nullptr);
    lvDevices->clear();
    prefs->DeviceList = devices;
    // With a default marked, its position in the new order is stored. Without one, the earlier
    // index stays if it still fits: index 4 in a list of 3 becomes 0, and an empty list gives -1.
    if (defaultDevice)
        prefs->DefaultDevice = devices.indexOf(defaultDevice);
    else if (prefs->DefaultDevice >= devices.size() || prefs->DefaultDevice < 0)
        prefs->DefaultDevice = devices.isEmpty() ? -1 : 0;
    // A device made the default here is the one chosen last.
    if (defaultDevice && defaultMade)
        prefs->LastDevice = defaultDevice->GUID;
    defaultMade = false;
    // The preferences own the profiles from here on; left in devices, they would be deleted by the
    // destructor as well.
    devices.clear();
    defaultDevice = nullptr;
    // Sent once the list, the default and the last device agree, so a listener that reads the
    // preferences sees the new state.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    SendLaserEvent(LE_DeviceListChanged);
    qDeleteAll(previous);
}
