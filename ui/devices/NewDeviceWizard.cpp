// The new device wizard: page order, page entry and the resulting profile.
#include "ui/devices/NewDeviceWizard.h"
#include "ui/devices/NewDeviceWizard_p.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/DisplayUnits.h"
#include "core/prefs/Prefs.h"
#include "ui/platform/FileDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QUuid>

#include <algorithm>
#include <climits>

// Guides the user page by page through describing one device, with a single card as the shared
// state. Entering a page fills its widgets from the card, input slots write back to the card and
// switch Next, validateCurrentPage commits what must hold before a page is left, and nextId picks
// the page that follows. The updating flag mutes selection slots while code fills the lists. A
// profile to edit and a start page have to be set before the wizard is shown, because showing it
// enters the first page and takes the path snapshot. ResultProfile finally turns the card into a
// profile.
int DigitsToInt(const QString &text)
{
    qint64 v = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            continue;
        v = v * 10 + (c.unicode() - '0');
        // Checked after each digit, so the 64-bit value is caught just past the int range and
        // cannot overflow itself: "115,200" gives 115200, while "2147483648" gives 0.
        if (v > INT_MAX)
            return 0;
    }
    return int(v);
}

QString NormalizedIpv4(const QString &text)
{
    // Empty parts vanish in the split, so an untouched masked field, which reads "...", yields no
    // parts and fails the count below.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QString();
    QStringList out;
    for (QString p : parts) {
        p = p.trimmed();
        // A part of blanks becomes empty after trimming. The limit of three characters applies
        // before zeros are dropped, so "0001" is refused although its value would fit.
        if (p.isEmpty() || p.size() > 3)
            return QString();
        // Compared with the ASCII digits directly, because QChar::isDigit would also accept digits
        // of other scripts.
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
        // Stops at the last character so that zero survives: "010" becomes "10" and "000" becomes
        // "0".
        while (p.size() > 1 && p.startsWith(QLatin1Char('0')))
            p.remove(0, 1);
        if (p.toInt() > 255)
            return QString();
        out << p;
    }
    return out.join(QLatin1Char('.'));
}

// Judges the trimmed name, which is also the form validateCurrentPage stores, so blanks at the
// ends neither count towards the length nor make an otherwise empty name usable. The checks run
// from empty to too long to bad characters, and the first that fails supplies the message.
QString NewDeviceWizard::NameProblem(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return tr("Give the device a name.");
    if (t.size() > MaxNameLength)
        return tr("The name may be at most %1 characters long.").arg(MaxNameLength);
    // The line and paragraph separators have Unicode categories of their own, so the control and
    // format tests would let them through. A tab inside the name is refused, one at its end was
    // already trimmed.
    for (const QChar c : t)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return tr("The name may not hold control characters.");
    return QString();
}

namespace {

// Hands a null pixmap back unscaled, which lets callers test the result and clear their label.
// Other pictures are stretched to the square: a 128 x 64 logo comes out as 32 x 32.
QPixmap Scaled32(const QPixmap &p)
{
    return p.isNull() ? p : p.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Asks the preferences for an identifier when they exist. Otherwise it takes the first 10 of the
// 32 hex digits of a random UUID, written without braces or dashes.
QString NewIdentifier()
{
    if (Prefs *prefs = Prefs::Singleton())
        return prefs->NewId();
    QString id = QUuid::createUuid().toString(QUuid::Id128);
    return id.left(10);
}

} // namespace

// The order matters: the widgets and their object names must exist before connectSlotsByName looks
// for them, and connecting last keeps the values set while building the form from reaching the
// slots.
NewDeviceWizard::NewDeviceWizard(QWidget *parent) : QWizard(parent)
{
    // A new device: no link chosen yet, homing at start-up unless its type says otherwise.
    card.connectionKind = ConnKind_None;
    card.HomeOnStartup = true;
    RegisterConnectionKinds();
    BuildForm();
    chooseFile = [this](const QString &title, const QStringList &filters, const QString &folder) {
        int filterIndex = 0;
        return ExternalFileDialog(this, title, filters, filterIndex, folder, OpenFile);
    };
    // Matches slots named on_object_signal with object names, the wizard's own included. Renaming
    // a widget in the form without its slot silently cuts the connection.
    QMetaObject::connectSlotsByName(this);
    SetNextEnabled(false);
}

NewDeviceWizard::~NewDeviceWizard() = default;

// Before the wizard is shown there is no current page, so the state goes to the page it will start
// on: the one set by SetWizardStartPage, or page 0.
void NewDeviceWizard::SetNextEnabled(bool on)
{
    if (auto *p = dynamic_cast<NdwPage *>(currentPage()))
        p->SetComplete(on);
    else if (auto *first = dynamic_cast<NdwPage *>(page(startPage >= 0 ? startPage : 0)))
        first->SetComplete(on);
}

// Must run before the wizard is shown, so that the first page is filled from this device and
// showEvent remembers its path. The local copy is there because CardFromProfile takes a pointer to
// a profile it may change.
void NewDeviceWizard::LoadProfile(const DeviceProfile &profile)
{
    DeviceProfile copy = profile;
    DeviceLibrary::CardFromProfile(library, &copy, card);
    DeviceLibrary::ResolvePath(library, card);
    keepUserFields = true;
}

void NewDeviceWizard::SetWizardStartPage(int id)
{
    if (id != PageConfigImport && id != PageDeviceName)
        return;
    // Kept besides QWizard's own start id because SetNextEnabled needs it while no page is
    // current.
    startPage = id;
    setStartId(id);
}

// The highlighted row wins over the card. When the wizard starts on a later page the device list
// was never filled, and the family part of the loaded card answers instead.
QString NewDeviceWizard::ChosenModelKey() const
{
    const QList<QListWidgetItem *> sel = lwDevices->selectedItems();
    if (sel.size() == 1)
        return sel.first()->data(Qt::UserRole).toString();
    return card.familyPart;
}

bool NewDeviceWizard::PendingIsNetwork() const
{
    return IsNetworkConnectionKind(card.connectionKind);
}

// QWizard asks for this at other times than a click on Next, so it just reads the state and
// changes nothing. On a click, validateCurrentPage has run first, so card.Name already holds the
// type chosen on the first page.
int NewDeviceWizard::nextId() const
{
    const bool galvo = card.Name == QLatin1String("JCZFiber") && !skipGalvoPage;
    const bool network = PendingIsNetwork();
    switch (currentId()) {
    case PageChooseDevice: {
        const QList<QListWidgetItem *> sel = lwDevices->selectedItems();
        // This page is not actually reached from here: validateCurrentPage also demands exactly
        // one row and refuses to leave. Returning an id rather than -1 keeps QWizard from treating
        // the device page as the final one.
        if (sel.size() != 1)
            return PageChooseSubDevice;
        const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(sel.first()->data(Qt::UserRole).toString());
        // With exactly one kind there is nothing to ask, and SelectModel has put that kind into
        // the card. Otherwise the connection page follows.
        if (!type || type->connectionKinds.size() != 1)
            return PageChooseComm;
        // Reads the kind from the highlighted type, not from the card, which may still hold the
        // previous type's kind until SelectModel has run.
        if (IsNetworkConnectionKind(type->connectionKinds.first()))
            return PageNetworkAddress;
        return galvo ? PageConfigImport : PageDeviceName;
    }
    case PageChooseComm:
        return galvo ? PageConfigImport : network ? PageNetworkAddress : PageDeviceName;
    case PageNetworkAddress:
        return galvo ? PageConfigImport : PageDeviceName;
    case PageConfigImport:
        return PageDeviceName;
    case PageDeviceName:
        // A JCZFiber device skips the origin page and goes straight to the summary, whether or not
        // its import page was skipped.
        return card.Name == QLatin1String("JCZFiber") ? PageSummary : PageOrigin;
    case PageOrigin:
        return ChosenModelKey() == QLatin1String("Custom GCode") ? PageFlavor : PageSummary;
    case PageFlavor:
        return PageSummary;
    default:
        // QWizard reads -1 as the end of the road, which makes the summary the page with Finish.
        return -1;
    }
}

// Runs when the user presses Next or Finish, and returning false keeps the page. The device and
// name pages write into the card here, while the address was already stored as it was typed.
bool NewDeviceWizard::validateCurrentPage()
{
    switch (currentId()) {
    case PageChooseDevice: {
        const QList<QListWidgetItem *> sel = lwDevices->selectedItems();
        if (sel.size() != 1)
            return false;
        SelectModel(sel.first()->data(Qt::UserRole).toString());
        return true;
    }
    case PageNetworkAddress:
        // Only a usable address leaves the page.
        return !PendingIsNetwork() || AddressAcceptable();
    case PageDeviceName: {
        if (!IsSizePageComplete())
            return false;
        const double w = FromDisplayDistance(sbSizeX->value());
        const double h = FromDisplayDistance(sbSizeY->value());
        // SizeChosen is content with a highlighted work area, so the lengths themselves are tested
        // again in mm. The half millimetre above 15000 leaves room for rounding between display
        // units and mm: 15000.3 passes, 15001 does not. The negated form also refuses a NaN.
        if (!(w > 0 && w <= 15000.5 && h > 0 && h <= 15000.5))
            return false;
        card.Width = float(w);
        card.Height = float(h);
        card.DisplayName = leDevName->text().trimmed();
        return true;
    }
    case PageFlavor:
        return ValidateGCodePage();
    default:
        return true;
    }
}

// Moves the chosen type into the card. The key is a path whose first part names the family and
// whose second names the model; a key without a slash has an empty model part. The settings of a
// library family are applied after the type's own, and the path is split at the end, once it is
// set.
void NewDeviceWizard::SelectModel(const QString &key)
{
    DeviceModelEntry family;
    DeviceListEntry model;
    DeviceLibrary::FindPath(library, key, family, model);
    const ProtocolDescriptor *type =
        DeviceLibrary::FindDescriptorForDevice(library, key.section(QLatin1Char('/'), 0, 0),
                                               key.section(QLatin1Char('/'), 1, 1));
    if (type) {
        // A type with several kinds leaves the link alone here; FillConnections settles it on the
        // next page.
        if (type->connectionKinds.size() == 1)
            card.connectionKind = type->connectionKinds.first();
        // A type that skips the connection page gets its default corner here.
        if (type->connectionKinds.size() == 1 && type->hasDefaultOrigin && modelDefaultOrigin) {
            card.MirrorX = type->originRight;
            card.MirrorY = type->originRear;
        }
    }
    card.Name = type ? type->name : key;
    // A family of the library brings its settings (and its model's) along.
    if (family.valid)
        DeviceLibrary::ApplyModel(library, card, family, model, keepUserFields);
    card.path = key;
    DeviceCard::SplitPath(card);
}

// Fires whenever a page becomes current, by Back as well as by Next, so the entry methods must
// cope with being run again and start from the card rather than from empty fields.
void NewDeviceWizard::on_NewDeviceWizard_currentIdChanged(int id)
{
    switch (id) {
    case PageChooseDevice:
        FillDeviceModels();
        break;
    case PageChooseComm:
        FillConnections();
        break;
    case PageNetworkAddress:
        EnterAddressPage();
        break;
    case PageConfigImport:
        // The import is optional, so this page can be left at once.
        SetNextEnabled(true);
        break;
    case PageDeviceName:
        EnterSizePage();
        break;
    case PageOrigin:
        EnterOriginPage();
        break;
    case PageFlavor:
        ApplyGCodeFlavor();
        break;
    case PageSummary:
        DescribeDevice();
        break;
    default:
        break;
    }
}

void NewDeviceWizard::FillDeviceModels()
{
    // Clearing the list and selecting a row both signal a selection change. Unmuted, the slot
    // would clear or replace card.path and so spoil the snapshot that tells an edited device from
    // a changed one.
    updating = true;
    lwDevices->clear();
    lwDevices->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Remembers the link by its label, so that FillConnections can highlight the same kind again
    // among those the chosen type offers.
    if (card.connectionKind == ConnKind_None)
        connectionName.clear();
    else if (const ConnectionKindInfo *k = FindConnectionKind(card.connectionKind))
        connectionName = k->label;

    QListWidgetItem *noMachine = nullptr, *custom = nullptr, *remembered = nullptr;
    QList<QListWidgetItem *> rows;
    for (ProtocolDescriptor *d = ProtocolDescriptor::First(); d; d = d->Next()) {
        if (!d->listed)
            continue;
        QString text = d->name;
        if (d->name == QLatin1String("SnapMaker"))
            text = tr("SnapMaker (Marlin)");
        else if (d->name == QLatin1String("Custom GCode"))
            text = d->name + tr(" (Experimental)");
        auto *item = new QListWidgetItem(text);
        // The type's own name travels with the row because the visible text can differ, as with
        // "SnapMaker (Marlin)". Lookups go by this value.
        item->setData(Qt::UserRole, d->name);
        if (!d->description.isEmpty())
            item->setToolTip(d->description);
        if (!d->logo.isEmpty())
            item->setIcon(QIcon(QPixmap(d->logo)));
        if (d->name == card.familyPart)
            remembered = item;
        if (d->name == QLatin1String("No Machine"))
            noMachine = item;
        else if (d->name == QLatin1String("Custom GCode"))
            custom = item;
        else
            rows << item;
    }
    // Sorted by the visible text with QString's comparison, where capitals come before small
    // letters. "No Machine" and "Custom GCode" stay out of the sort and head the list in that
    // order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](QListWidgetItem *a, QListWidgetItem *b) { return a->text() < b->text(); });
    if (noMachine)
        lwDevices->addItem(noMachine);
    if (custom)
        lwDevices->addItem(custom);
    for (QListWidgetItem *item : rows)
        lwDevices->addItem(item);
    // The row the list highlights is the one chosen: Next follows it from the start.
    const bool firstRow = !remembered && lwDevices->count() > 0;
    // Only the highlight moves here. The slot is muted, so card.path stays as it was until the
    // user selects a row or SelectModel runs on Next.
    if (firstRow)
        remembered = lwDevices->item(0);
    if (remembered) {
        remembered->setSelected(true);
        lwDevices->setCurrentItem(remembered);
        lwDevices->scrollToItem(remembered, QAbstractItemView::PositionAtCenter);
    }
    updating = false;
    if (firstRow)
        lblTip->setText(remembered->toolTip());
    SetNextEnabled(lwDevices->selectedItems().size() == 1);
}

// Records just the path. The type's name, link and settings follow in SelectModel when the page is
// left, so browsing through the list does not touch them.
void NewDeviceWizard::on_lwDevices_itemSelectionChanged()
{
    if (updating)
        return;
    const QList<QListWidgetItem *> sel = lwDevices->selectedItems();
    if (sel.size() == 1) {
        card.path = sel.first()->data(Qt::UserRole).toString();
        lblTip->setText(sel.first()->toolTip());
    } else {
        card.path.clear();
        lblTip->clear();
    }
    SetNextEnabled(sel.size() == 1);
}

// Goes through the button rather than next(), because clicking a disabled button does nothing and
// so an incomplete page stays put.
void NewDeviceWizard::on_lwDevices_doubleClicked(const QModelIndex &)
{
    if (QAbstractButton *next = button(NextButton))
        next->click();
}

void NewDeviceWizard::on_lwSubDevices_itemSelectionChanged() {}

void NewDeviceWizard::on_lwSubDevices_doubleClicked(const QModelIndex &)
{
    if (QAbstractButton *next = button(NextButton))
        next->click();
}

QPixmap NewDeviceWizard::DeviceIcon() const
{
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(card.path);
    if (!type || type->logo.isEmpty())
        return QPixmap();
    return QPixmap(type->logo);
}

// Offers the links of the chosen type in the type's own order and highlights the remembered one.
// The headers and icons of the later pages are prepared here as well.
void NewDeviceWizard::FillConnections()
{
    updating = true;
    lw_Comms->clear();
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(card.path);
    if (type && type->hasDefaultOrigin && modelDefaultOrigin) {
        card.MirrorX = type->originRight;
        card.MirrorY = type->originRear;
    }
    const QString header = tr("%1 device").arg(ChosenModelKey());
    lblDeviceName->setText(header);
    lblDeviceName_2->setText(header);
    const QPixmap icon = Scaled32(DeviceIcon());
    for (QLabel *l : {lblIcon, lblIcon_2, lblIcon_3}) {
        if (!icon.isNull())
            l->setPixmap(icon);
        else
            l->clear(); // no logo: no placeholder text either
    }
    QListWidgetItem *chosen = nullptr;
    if (type) {
        for (int kind : type->connectionKinds) {
            const ConnectionKindInfo *k = FindConnectionKind(kind);
            if (!k)
                continue;
            auto *item = new QListWidgetItem(k->label, lw_Comms);
            item->setData(Qt::UserRole, k->kind);
            if (!k->icon.isEmpty())
                item->setIcon(QIcon(QPixmap(k->icon)));
            // Without a remembered link the first kind is taken. With one, only the same label
            // matches: if the new type does not offer it, no row is highlighted and Next stays off
            // until the user picks.
            if (!chosen && (connectionName.isEmpty() || k->label == connectionName))
                chosen = item;
        }
    }
    if (chosen) {
        chosen->setSelected(true);
        lw_Comms->setCurrentItem(chosen);
        // Set by hand because the selection slot is muted at this point.
        card.connectionKind = chosen->data(Qt::UserRole).toInt();
    }
    updating = false;
    SetNextEnabled(lw_Comms->selectedItems().size() == 1);
}

void NewDeviceWizard::on_lw_Comms_itemSelectionChanged()
{
    if (updating)
        return;
    const QList<QListWidgetItem *> sel = lw_Comms->selectedItems();
    if (sel.size() == 1) {
        card.connectionKind = sel.first()->data(Qt::UserRole).toInt();
        const ConnectionKindInfo *k = FindConnectionKind(card.connectionKind);
        connectionName = k ? k->label : QString();
    } else {
        // Forgets the label alone. The kind in the card remains, but Next is off, so the page
        // cannot be left with it.
        connectionName.clear();
    }
    SetNextEnabled(sel.size() == 1);
}

void NewDeviceWizard::on_lw_Comms_doubleClicked(const QModelIndex &)
{
    if (QAbstractButton *next = button(NextButton))
        next->click();
}

bool NewDeviceWizard::AddressAcceptable() const
{
    return tbAddress->text().size() > 6 && !NormalizedIpv4(tbAddress->text()).isEmpty();
}

void NewDeviceWizard::EnterAddressPage()
{
    const QPixmap icon = Scaled32(DeviceIcon());
    if (!icon.isNull())
        lblIcon_2->setPixmap(icon);
    else
        lblIcon_2->clear();
    lblDeviceName_2->setText(tr("%1 device").arg(card.path));
    if (PendingIsNetwork()) {
        tbAddress->setText(card.Info);
        // Called directly because setText sends no signal when the text stays the same, for
        // instance on coming back to the page, and Next would then not be set.
        on_tbAddress_textChanged(tbAddress->text());
    }
}

void NewDeviceWizard::on_tbAddress_textChanged(const QString &text)
{
    const QString address = NormalizedIpv4(text);
    // Only a valid address becomes the device's; an invalid one is named and keeps Next off.
    if (!address.isEmpty())
        card.Info = address;
    const bool longEnough = text.size() > 6;
    lblAddressError->setText(longEnough && address.isEmpty()
                                 ? tr("Enter an IP address of four numbers from 0 to 255.")
                                 : QString());
    SetNextEnabled(longEnough && !address.isEmpty());
}

bool NewDeviceWizard::IsSizePageComplete() const
{
    return NameProblem(leDevName->text()).isEmpty() && SizeChosen();
}

// Positive lengths in the spin boxes count whichever size page is showing, since a listed work
// area is copied into them too.
bool NewDeviceWizard::SizeChosen() const
{
    if (sbSizeX->value() > 0 && sbSizeY->value() > 0)
        return true;
    return stackedWidget->currentWidget() == pg_SelectArea && !lwSizes->selectedItems().isEmpty();
}

void NewDeviceWizard::ShowSizePageProblem()
{
    // Each problem shows by the fields it is about.
    const QString nameProblem = NameProblem(leDevName->text());
    lblNameError->setText(nameProblem);
    const bool listed = stackedWidget->currentWidget() == pg_SelectArea;
    const bool sized = SizeChosen();
    lblSizeError->setText(!listed && !sized ? tr("Enter the lengths of both axes.") : QString());
    lblAreaError->setText(listed && !sized ? tr("Choose the size of the work area.") : QString());
    SetNextEnabled(IsSizePageComplete());
}

void NewDeviceWizard::on_leDevName_textChanged(const QString &)
{
    ShowSizePageProblem();
}

void NewDeviceWizard::on_sbSizeX_valueChanged(double)
{
    ShowSizePageProblem();
}

void NewDeviceWizard::on_sbSizeY_valueChanged(double)
{
    ShowSizePageProblem();
}

// Fills the name and the size page that suits the type: a list when it has presets, otherwise two
// lengths. A new device is named after its type on each entry, whereas an edited one keeps its
// name.
void NewDeviceWizard::EnterSizePage()
{
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(card.path);
    if (!type)
        return;
    if (!keepUserFields)
        card.DisplayName = card.path;
    leDevName->setText(card.DisplayName);
    pg_NumericArea->setEnabled(!type->sizeFixed);
    // Both ways of choosing a size end in the spin boxes, so both need the units' decimals.
    lblXUnit->setText(DistanceUnitLabel);
    lblYUnit->setText(DistanceUnitLabel);
    for (QDoubleSpinBox *b : {sbSizeX, sbSizeY}) {
        // Changing the range can change the value, and each change would run the problem check on
        // a half-filled page. The single check at the end replaces those.
        const QSignalBlocker block(b);
        ConfigureDistanceSpinBox(b, 0.0f, 15000.0f, 10.0f, 0);
    }
    if (type->sizePresets.isEmpty()) {
        stackedWidget->setCurrentWidget(pg_NumericArea);
        // Zero stands for a length not set yet, so a default never replaces a length the card
        // already has.
        if (card.Width == 0.0f && type->defaultWidth != 0.0f)
            card.Width = type->defaultWidth;
        if (card.Height == 0.0f && type->defaultHeight != 0.0f)
            card.Height = type->defaultHeight;
        const bool fixed = type->defaultWidth != 0.0f && type->defaultHeight != 0.0f && type->sizeFixed;
        const QSignalBlocker bx(sbSizeX), by(sbSizeY);
        // A fixed size shows the type's lengths and not the card's, and the disabled fields keep
        // them. validateCurrentPage then copies them into the card.
        if (fixed) {
            sbSizeX->setValue(ToDisplayDistance(type->defaultWidth));
            sbSizeY->setValue(ToDisplayDistance(type->defaultHeight));
            pg_NumericArea->setEnabled(false);
        } else {
            sbSizeX->setValue(ToDisplayDistance(card.Width));
            sbSizeY->setValue(ToDisplayDistance(card.Height));
        }
    } else {
        stackedWidget->setCurrentWidget(pg_SelectArea);
        const QSignalBlocker block(lwSizes);
        lwSizes->clear();
        for (const SizePreset &s : type->sizePresets) {
            QString text;
            if (DisplayUnitIndex == 0 || DisplayUnitIndex == 1)
                text = QString::asprintf("%s : %d x %d mm", s.name.toLatin1().constData(), int(s.width), int(s.height));
            else
                text = QString::asprintf("%s : %1.2f x %1.2f in", s.name.toLatin1().constData(),
                                         double(s.width * DistanceUnitScale), double(s.height * DistanceUnitScale));
            auto *item = new QListWidgetItem(text, lwSizes);
            // Both lengths share one int, width in the upper 16 bits: 400 x 300 is stored as 400 *
            // 65536 + 300 = 26214700. Each must stay below 32768 to come back unchanged, and
            // fractions of a millimetre are dropped.
            item->setData(Qt::UserRole, (int(s.width) << 16) | (int(s.height) & 0xffff));
        }
    }
    ShowSizePageProblem();
}

void NewDeviceWizard::on_lwSizes_itemSelectionChanged()
{
    const QList<QListWidgetItem *> sel = lwSizes->selectedItems();
    if (!sel.isEmpty()) {
        const int data = sel.first()->data(Qt::UserRole).toInt();
        const QSignalBlocker bx(sbSizeX), by(sbSizeY);
        // Undoes the packing, 26214700 >> 16 being 400 and the low half 300, and converts to
        // display units, since validateCurrentPage reads the spin boxes even when the list is
        // showing.
        sbSizeX->setValue((data >> 16) * DistanceUnitScale);
        sbSizeY->setValue(qint16(data & 0xffff) * DistanceUnitScale);
    }
    ShowSizePageProblem();
}

// Shows the card's corner and auto-home switch. MirrorX means right and MirrorY means rear, so
// true and false select the front right button.
void NewDeviceWizard::EnterOriginPage()
{
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(card.path);
    if (!type)
        return;
    const bool locked = type->hasDefaultOrigin && !type->originChangeable;
    for (QRadioButton *r : {pbRL, pbRR, pbFL, pbFR})
        r->setEnabled(!locked);
    // A corner the user may not change is the type's: the page never shows another.
    if (locked) {
        card.MirrorX = type->originRight;
        card.MirrorY = type->originRear;
    }
    updating = true;
    QRadioButton *corner = card.MirrorX ? (card.MirrorY ? pbRR : pbFR)
                                               : (card.MirrorY ? pbRL : pbFL);
    corner->setChecked(true);
    // When the type does not offer the choice, its default goes into the card and the switch is
    // hidden, so an earlier setting cannot linger unseen.
    if (!type->autoHomeOffered) {
        cbAutoHome->setChecked(type->autoHomeDefault);
        card.HomeOnStartup = type->autoHomeDefault;
        cbAutoHome->hide();
    } else {
        // A new device starts from its type's default until the user flips the switch.
        if (!keepUserFields && !autoHomeChosen)
            card.HomeOnStartup = type->autoHomeDefault;
        cbAutoHome->show();
    }
    cbAutoHome->setChecked(card.HomeOnStartup);
    updating = false;
    SetNextEnabled(true);
}

// The four corner slots write both flags, so no half of the previous corner survives. They listen
// to clicked, which setChecked does not send.
void NewDeviceWizard::on_pbRL_clicked(bool)
{
    if (updating)
        return;
    card.MirrorX = false;
    card.MirrorY = true;
}

void NewDeviceWizard::on_pbRR_clicked(bool)
{
    if (updating)
        return;
    card.MirrorX = true;
    card.MirrorY = true;
}

void NewDeviceWizard::on_pbFL_clicked(bool)
{
    if (updating)
        return;
    card.MirrorX = false;
    card.MirrorY = false;
}

void NewDeviceWizard::on_pbFR_clicked(bool)
{
    if (updating)
        return;
    card.MirrorX = true;
    card.MirrorY = false;
}

void NewDeviceWizard::on_cbAutoHome_clicked(bool checked)
{
    if (updating)
        return;
    card.HomeOnStartup = checked;
    // Stays set for the rest of the run, so going back and forth no longer puts the type's default
    // over the user's choice.
    autoHomeChosen = true;
}

// Reads the finished card and changes nothing in it. It sets the header itself because the pages
// that also fill it may have been skipped.
void NewDeviceWizard::DescribeDevice()
{
    const QPixmap icon = Scaled32(DeviceIcon());
    if (!icon.isNull())
        lblIcon_3->setPixmap(icon);
    else
        lblIcon_3->clear();
    lblDeviceName_3->setText(card.path);
    if (const ConnectionKindInfo *k = FindConnectionKind(card.connectionKind)) {
        lblConnName_3->setText(k->label);
        const QPixmap connIcon = k->icon.isEmpty() ? QPixmap() : Scaled32(QPixmap(k->icon));
        if (!connIcon.isNull())
            lblConnIcon_3->setPixmap(connIcon);
        else
            lblConnIcon_3->clear();
    } else {
        lblConnName_3->setText(QString());
        lblConnIcon_3->setText(QString());
    }
    lblGivenName->setText(card.DisplayName);
    // Lengths appear in display units without decimals, for example "400mm x 300mm"; 15.75 would
    // read 16. The card keeps the unrounded value.
    const QString size = QString::asprintf("%1.0f%s x %1.0f%s", double(card.Width * DistanceUnitScale),
                                           DistanceUnitLabel.toUtf8().constData(),
                                           double(card.Height * DistanceUnitScale),
                                           DistanceUnitLabel.toUtf8().constData());
    lblSummary->setText(tr("%1, origin at %2 %3")
                            .arg(size, card.MirrorY ? tr("rear") : tr("front"),
                                 card.MirrorX ? tr("right") : tr("left")));
    lblSummary2->setText(card.Info);
    SetNextEnabled(true);
}

// A device keeps its identifier as long as its type path is the one it was opened with. A new
// device starts with an empty path, so choosing a type gives it a fresh one.
void NewDeviceWizard::on_NewDeviceWizard_accepted()
{
    if (pathSnapshot != card.path)
        card.GUID = NewIdentifier();
}

void NewDeviceWizard::showEvent(QShowEvent *event)
{
    QWizard::showEvent(event);
    const QSize hint = sizeHint();
    // At least 640 x 480, whatever smaller size the form asked for.
    resize(std::max(hint.width(), 640), std::max(hint.height(), 480));
    // By now the first page has been entered, but filling the device list leaves card.path alone,
    // so this is still the path the wizard was opened with.
    pathSnapshot = card.path;
    if (currentId() == PageChooseDevice) {
        const QList<QListWidgetItem *> sel = lwDevices->selectedItems();
        if (!sel.isEmpty()) {
            sel.first()->setSelected(true);
            // The list was first scrolled before it was visible; this centres the row at its final
            // size.
            lwDevices->scrollToItem(sel.first(), QAbstractItemView::PositionAtCenter);
        }
        SetNextEnabled(sel.size() == 1);
    }
}

DeviceProfile NewDeviceWizard::ResultProfile() const
{
    DeviceProfile p;
    // A new device starts from what its type prefills (finish position, Z).
    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(card.Name);
    // The defaults go in before the card, and just for a device without stored settings, so they
    // do not mix into a profile that was loaded.
    if (card.storedJson.isEmpty() && type)
        ApplyNewDeviceDefaults(p, *type);
    DeviceLibrary::ProfileFromCard(library, card, &p, true);
    return p;
}
