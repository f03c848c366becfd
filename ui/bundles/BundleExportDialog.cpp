/*
 * Runs the dialog that exports a bundle: it lists the items in a tree, lets the user tick them and
 * writes the bundle to a chosen path. In vendor mode a panel also shows the vendor data and
 * switches between a view and a form. That data goes from vendor.json into vendorInfo, from there
 * to the panel and the item list, and back to the file on saving. Accepting passes through done(),
 * which keeps the dialog open until a bundle has been written.
 */
#include "ui/bundles/BundleExportDialog.h"

#include "core/bundle/BundleExport.h"
#include "core/bundle/BundleFormat.h"
#include "core/bundle/ZipActionModel.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "ui/bundles/BundleWidgets.h"
#include "ui/platform/FileDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString VendorFilePath()
{
    return SettingsFolder() + QStringLiteral("/vendor.json");
}

} // namespace

BundleExportDialog::BundleExportDialog(QWidget *parent, bool vendorFlag) : QDialog(parent), vendor(vendorFlag)
{
    InitBundleResources();
    SetupBundleForm(this, "BundleDialog", QSize(734, 651), 714);
    setWindowTitle(tr("Export Bundle"));
    // The tool row and its layout have to exist before LoadVendorInfo, which puts a button into
    // them.
    fVendorTools = new QFrame(this);
    fVendorTools->setObjectName(QStringLiteral("fVendorTools"));
    fVendorTools->setFrameShape(QFrame::NoFrame);
    fVendorTools->setFrameShadow(QFrame::Raised);
    auto *tools = new QHBoxLayout(fVendorTools);
    tools->setObjectName(QStringLiteral("horizontalLayout_2"));
    tools->setContentsMargins(0, 0, 0, 0);
    verticalLayout->insertWidget(1, fVendorTools);
    tvBundle->setIndentation(20);

    if (vendor) {
        LoadVendorInfo();
    } else {
        saVendorInfo->hide();
        fVendorTools->hide();
    }

    model = new ZipActionModel(this);
    model->InitIcons(ProtocolLogoTable());
    tvBundle->setModel(model);
    const int widths[] = {300, 100, 40, 200};
    for (int i = 0; i < 4; ++i)
        tvBundle->setColumnWidth(i, widths[i]);
    connect(model, &ZipActionModel::rowChecked, this,
            [this](const QModelIndex &index, bool) { PropagateLinkChecked(model->Item(index)); });
    connect(pbSelectAll, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(pbSelectNone, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
}

BundleExportDialog::~BundleExportDialog() = default;

// Gathers the items first and changes them after the walk, so nothing is notified while the tree
// is being traversed. The flag is set before PropagateLinkChecked, which reads it.
void BundleExportDialog::SetAllChecked(bool checked)
{
    std::vector<ZipAction *> items;
    model->Root().ForEach([&items](ZipAction &item) {
        if (item.Flag(QStringLiteral("checkable")))
            items.push_back(&item);
    });
    for (ZipAction *item : items) {
        item->Set(QStringLiteral("checked"), checked);
        model->NotifyRowChanged(item);
        PropagateLinkChecked(item);
    }
}

void BundleExportDialog::showEvent(QShowEvent *event)
{
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Export"));
    setWindowTitle(vendor ? tr("Export Vendor Bundle") : tr("Export Bundle"));
    // Runs at each showing, so the sources are gathered afresh when the dialog is opened again.
    RebuildItems();
    QDialog::showEvent(event);
}

void BundleExportDialog::RebuildItems()
{
    BundleExportSources sources;
    sources.prefs = Prefs::Singleton();
    sources.settingsFolder = SettingsFolder();
    sources.vendor = vendor;
    sources.vendorInfo = vendorInfo;
    RebuildBundleItems(*model, sources);
    tvBundle->expandAll();
}

// Items that name this item's path as their link-path take over its state as "link-checked"; their
// own "checked" flag stays as it is. With path "a/b" ticked, the items whose link-path is "a/b"
// get link-checked true. An item without a path is left alone.
void BundleExportDialog::PropagateLinkChecked(ZipAction *item)
{
    if (!item || item->Text(QStringLiteral("path")).isEmpty())
        return;
    std::vector<ZipAction *> users;
    model->Root().FindAll(QStringLiteral("link-path"), item->Get(QStringLiteral("path")), users);
    for (ZipAction *user : users) {
        user->Set(QStringLiteral("link-checked"), item->Flag(QStringLiteral("checked")));
        model->NotifyRowChanged(user);
    }
}

// QDialog's accept() and reject() both end here. Returning without calling the base leaves the
// dialog open, so after missing vendor data, a cancelled file choice or a failed write the user
// can try again.
void BundleExportDialog::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    if (vendor) {
        // A missing key gives an undefined value, which fails isString() just as a number would.
        // device_png is not in the list, so this check lets a bundle without a device icon
        // through.
        for (const char *key : {"vendor_name", "vendor_about", "vendor_url", "support_url", "support_email", "banner_png"}) {
            const QJsonValue v = vendorInfo.value(QLatin1String(key));
            if (!v.isString() || v.toString().isEmpty()) {
                AskYesNo(tr("Vendor Info"), tr("Some vendor information fields are still empty"), false, true);
                return;
            }
        }
    }
    const QString path = ChooseBundlePath();
    if (path.isEmpty())
        return;
    if (WriteBundle(path))
        QDialog::done(result);
}

// A choosePath function, when set, replaces the file dialog. An empty result means no choice, and
// done() then writes nothing; value(0) yields that for an empty list too.
QString BundleExportDialog::ChooseBundlePath()
{
    if (choosePath)
        return choosePath();
    const Prefs *prefs = Prefs::Singleton();
    QString folder = prefs ? prefs->LastExportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsFolder();
    const QString product = QStringLiteral("KerfXpert");
    const QString filter = vendor ? tr("%1 Vendor Bundle (*.%2)").arg(product, QLatin1String(Bundle::kVendorSuffix))
                                  : tr("%1 Bundle (*.%2)").arg(product, QLatin1String(Bundle::kSettingsSuffix));
    const QString caption = vendor ? tr("Export %1 Vendor Bundle").arg(product) : tr("Export %1 Bundle").arg(product);
    int index = 0;
    return ExternalFileDialog(this, caption, {filter}, index, folder, SaveFile).value(0);
}

bool BundleExportDialog::WriteBundle(const QString &path)
{
    BundleExportSources sources;
    sources.prefs = Prefs::Singleton();
    sources.settingsFolder = SettingsFolder();
    sources.vendor = vendor;
    sources.vendorInfo = vendorInfo;
    QProgressDialog progress(parentWidget());
    SetupProgressDialog(progress, tr("Exporting Bundle"));
    QString error;
    // The leading :: picks the free function; without it the name would find this method. The
    // callback refers to the local progress dialog, so it must not be called after this call
    // returns.
    const bool ok = ::WriteBundle(*model, path, sources,
                                  [&progress](double f) { SetProgressFraction(progress, f); }, &error);
    if (!ok)
        AskYesNo(tr("Export Bundle"), tr("The bundle could not be written.\n%1").arg(error), false, true);
    return ok;
}

// A missing, unreadable or malformed file leaves vendorInfo as it was, and the panel is drawn from
// that. Valid JSON whose top level is not an object gives an empty one.
void BundleExportDialog::LoadVendorInfo()
{
    QFile file(VendorFilePath());
    if (QFileInfo(VendorFilePath()).isFile() && file.open(QIODevice::ReadOnly)) {
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
        if (err.error == QJsonParseError::NoError)
            vendorInfo = doc.object();
    }
    ShowVendorInfo(vendorInfo);
}

void BundleExportDialog::ShowVendorInfo(const QJsonObject &info)
{
    ClearVendorWidgets();
    AddVendorView(verticalLayout_2, info, true, &bannerImage);
    if (vendor) {
        saVendorInfo->setMinimumSize(0, 0);
        auto *edit = new QPushButton(tr("Edit Vendor Info"), fVendorTools);
        connect(edit, &QPushButton::clicked, this, [this, info] { EditVendorInfo(info); });
        // The spacer takes up the free width and pushes the button to the far end of the row.
        fVendorTools->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        fVendorTools->layout()->addWidget(edit);
    }
    AdjustVendorArea();
}

void BundleExportDialog::EditVendorInfo(const QJsonObject &info)
{
    // Export stays off while the form is open, since vendorInfo does not hold the edits until
    // SaveVendorInfo, which turns it on again.
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    ClearVendorWidgets();
    auto *frame = new QFrame;
    auto *form = new QFormLayout(frame);
    form->setLabelAlignment(Qt::AlignRight);
    auto caption = [](const QString &text) { return QStringLiteral("<b>") + text + QStringLiteral(":</b>"); };
    auto line = [&](const QString &text, const char *key) {
        auto *edit = new QLineEdit(info.value(QLatin1String(key)).toString());
        form->addRow(caption(text), edit);
        return edit;
    };
    editName = line(tr("Vendor Name"), "vendor_name");
    editAbout = new QPlainTextEdit(info.value(QStringLiteral("vendor_about")).toString());
    form->addRow(caption(tr("About Text")), editAbout);
    editUrl = line(tr("WebSite URL"), "vendor_url");
    editSupportUrl = line(tr("Resources URL"), "support_url");
    editEmail = line(tr("Support Email"), "support_email");
    auto preview = [](const QImage &image) {
        auto *label = new QLabel;
        label->setAlignment(Qt::AlignLeft);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        label->setMinimumWidth(100);
        label->setPixmap(QPixmap::fromImage(image));
        return label;
    };
    // Both images are loaded from info even if no new one is picked, because SaveVendorInfo writes
    // them back from these members.
    bannerImage = Bundle::ImageFromBase64Png(info.value(QStringLiteral("banner_png")).toString());
    deviceIconImage = Bundle::ImageFromBase64Png(info.value(QStringLiteral("device_png")).toString());
    auto *chooseBanner = new QPushButton(tr("Choose 256x256 to 1024x512 PNG File") + QStringLiteral("..."));
    chooseBanner->setObjectName(QStringLiteral("pbChooseBanner"));
    QLabel *bannerPreview = preview(bannerImage);
    form->addRow(caption(tr("Banner Image PNG")), chooseBanner);
    form->addRow(QString(), bannerPreview);
    auto *chooseIcon = new QPushButton(tr("Choose 128x128 to 512x512 Square PNG File") + QStringLiteral("..."));
    chooseIcon->setObjectName(QStringLiteral("pbChooseIcon"));
    QLabel *iconPreview = preview(deviceIconImage);
    form->addRow(caption(tr("Device Icon PNG")), chooseIcon);
    form->addRow(QString(), iconPreview);
    connect(chooseBanner, &QPushButton::clicked, this, [this, bannerPreview] { ChooseBannerImage(bannerPreview); });
    connect(chooseIcon, &QPushButton::clicked, this, [this, iconPreview] { ChooseDeviceIcon(iconPreview); });
    verticalLayout_2->addWidget(frame);

    auto *save = new QPushButton(tr("Save Vendor Info"), fVendorTools);
    save->setObjectName(QStringLiteral("pbSaveVendorInfo"));
    connect(save, &QPushButton::clicked, this, &BundleExportDialog::SaveVendorInfo);
    fVendorTools->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    fVendorTools->layout()->addWidget(save);
    AdjustVendorArea();
}

void BundleExportDialog::SaveVendorInfo()
{
    // The five field pointers are set and cleared together, so one null pointer shows that no form
    // is open.
    if (!editName)
        return;
    QJsonObject info;
    info.insert(QStringLiteral("vendor_name"), editName->text());
    info.insert(QStringLiteral("vendor_about"), editAbout->toPlainText());
    info.insert(QStringLiteral("vendor_url"), editUrl->text());
    info.insert(QStringLiteral("support_url"), editSupportUrl->text());
    info.insert(QStringLiteral("support_email"), editEmail->text());
    info.insert(QStringLiteral("banner_png"), Bundle::ImageToBase64Png(bannerImage));
    info.insert(QStringLiteral("device_png"), Bundle::ImageToBase64Png(deviceIconImage));
    // QSaveFile writes to a temporary file and replaces the old one on commit(), so a write that
    // stops half way leaves the former vendor.json whole.
    QSaveFile file(VendorFilePath());
    const QByteArray bytes = QJsonDocument(info).toJson(QJsonDocument::Indented);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
    else
        file.cancelWriting();
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    // Set ahead of the reload, which keeps it if the file cannot be read. The reload also deletes
    // the form, so the fields have to be read before it; the list is rebuilt last, from the
    // current vendorInfo.
    vendorInfo = info;
    LoadVendorInfo();
    RebuildItems();
}

void BundleExportDialog::ClearVendorWidgets()
{
    editName = nullptr;
    editAbout = nullptr;
    editUrl = nullptr;
    editSupportUrl = nullptr;
    editEmail = nullptr;
    for (QWidget *host : std::initializer_list<QWidget *>{wVendorContents, fVendorTools}) {
        // Just the direct children are listed: each deletes its own children, so a deeper list
        // would hold pointers to widgets already gone.
        for (QWidget *child : host->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        QLayout *layout = host->layout();
        // Deleting a widget removes its layout entry, but spacers are not widgets and are taken
        // out here; otherwise each switch between view and form would add one more.
        while (QLayoutItem *item = layout->takeAt(0))
            delete item;
    }
}

void BundleExportDialog::AdjustVendorArea()
{
    const QSize hint = saVendorInfo->sizeHint();
    saVendorInfo->resize(saVendorInfo->width(), hint.height());
    // The area is at least 250 high: a hint of 180 gives 250, while one of 400 stays 400.
    saVendorInfo->setMinimumSize(hint.width(), qMax(hint.height(), 250));
}

QString BundleExportDialog::PickImage()
{
    return chooseImage ? chooseImage() : ChooseImageFile(this);
}

// Fits the picture into 1024x512 with its proportions kept: 2000x2000 becomes 512x512, 4096x1024
// becomes 1024x256, and 256x256 is enlarged to 512x512. A file that cannot be read or has a side
// below 256 leaves bannerImage as it was and puts the message in place of the preview.
void BundleExportDialog::ChooseBannerImage(QLabel *preview)
{
    const QString path = PickImage();
    if (path.isEmpty())
        return;
    const QImage image(path);
    if (!image.isNull() && image.width() >= 256 && image.height() >= 256) {
        bannerImage = image.scaled(1024, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        preview->setPixmap(QPixmap::fromImage(bannerImage));
    } else {
        preview->setText(QStringLiteral("Image Too Small"));
    }
}

// A cancelled choice leaves the icon and its preview untouched. Otherwise the current icon is
// passed along and replaced by what comes back; the two sizes match the range named on the button.
void BundleExportDialog::ChooseDeviceIcon(QLabel *preview)
{
    const QString path = PickImage();
    if (!path.isEmpty())
        deviceIconImage = LoadIconImage(path, QSize(128, 128), QSize(512, 512), deviceIconImage, preview);
}
