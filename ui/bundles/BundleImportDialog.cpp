/*
 * Reads the bundle while the dialog is being constructed and imports nothing until done() receives
 * Accepted. The reader, the model and the result are shared by the steps: OpenBundle fills the
 * model from the reader, ticks pass through PropagateLinkChecked, and done() runs the import with
 * ImportItem as its step for a row. What ImportItem gathers in the result is read later, by done()
 * for the failure message and by the destructor to choose an event.
 */
#include "ui/bundles/BundleImportDialog.h"

#include "core/base/LaserEvent.h"
#include "core/bundle/BundleFormat.h"
#include "core/bundle/ZipActionModel.h"
#include "core/bundle/ZipReader.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "ui/bundles/BundleWidgets.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

BundleImportDialog::BundleImportDialog(const QString &bundlePath, QWidget *parent) : QDialog(parent)
{
    InitBundleResources();
    SetupBundleForm(this, "BundleImportDialog", QSize(726, 665), 706);
    setWindowTitle(tr("Bundle Import"));
    tvBundle->setUniformRowHeights(false);
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Import"));

    reader = std::make_unique<ZipReader>(bundlePath);
    model = new ZipActionModel(this);
    connect(model, &ZipActionModel::rowChecked, this,
            [this](const QModelIndex &index, bool) { PropagateLinkChecked(model->Item(index)); });
    model->InitIcons(ProtocolLogoTable());
    tvBundle->setModel(model);
    const int widths[] = {300, 100, 40, 200};
    for (int i = 0; i < 4; ++i)
        tvBundle->setColumnWidth(i, widths[i]);

    // Unlike an empty bundle, one that can't be read is said so.
    if (!OpenBundle() && model->Root().children.empty())
        AskYesNo(tr("Bundle Import"), tr("'%1' could not be read as a bundle.").arg(bundlePath), false, true);
    tvBundle->expandAll();

    // A bundle without this entry, or with broken JSON in it, gives a document that is not an
    // object, and the vendor area is then hidden.
    const QJsonDocument vendor = QJsonDocument::fromJson(reader->ReadEntry(QLatin1String(Bundle::kVendorEntry), Bundle::kReadLimit));
    if (vendor.isObject())
        ShowVendorInfo(vendor.object());
    else
        saVendorInfo->hide();

    connect(pbSelectAll, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    connect(pbSelectNone, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
}

// Sends one event at most: imported preferences win when both flags are set.
BundleImportDialog::~BundleImportDialog()
{
    if (result.prefsImported)
        SendLaserEvent(LE_PrefsReplaced);
    else if (result.devicesImported)
        SendLaserEvent(LE_DeviceListChanged);
}

void BundleImportDialog::SetAllChecked(bool checked)
{
    // The rows are collected before one is changed, so that propagating a tick to linked rows does
    // not happen inside the ForEach walk. Rows whose status is "done" are left out.
    std::vector<ZipAction *> rows;
    model->Root().ForEach([&rows](ZipAction &row) {
        if (row.Flag(QStringLiteral("checkable")) && row.Text(QStringLiteral("status")) != QLatin1String("done"))
            rows.push_back(&row);
    });
    for (ZipAction *row : rows) {
        row->Set(QStringLiteral("checked"), checked);
        model->NotifyRowChanged(row);
        PropagateLinkChecked(row);
    }
}

bool BundleImportDialog::OpenBundle()
{
    // The constructor calls this before the dialog is shown, so the progress window belongs to the
    // parent instead.
    QProgressDialog progress(parentWidget());
    SetupProgressDialog(progress, tr("Opening Bundle"));
    return OpenBundleRows(*reader, *model, [&progress](double f) { SetProgressFraction(progress, f); });
}

void BundleImportDialog::ShowVendorInfo(const QJsonObject &info)
{
    AddVendorView(verticalLayout_2, info, false);
}

void BundleImportDialog::PropagateLinkChecked(ZipAction *row)
{
    // The leading :: picks the free function, which this member would otherwise hide.
    if (row)
        ::PropagateLinkChecked(*model, *row);
}

void BundleImportDialog::ImportItem(ZipAction *row)
{
    if (row)
        ImportBundleItem(*reader, *model, *row, result);
}

void BundleImportDialog::done(int code)
{
    // The parameter is called code so that result still means the member here.
    if (code == QDialog::Accepted) {
        QProgressDialog progress(parentWidget());
        SetupProgressDialog(progress, tr("Importing Bundle"));
        ImportCheckedItems(
            *reader, *model, [&progress](double f) { SetProgressFraction(progress, f); }, result,
            [this](ZipAction &row) { ImportItem(&row); });
        // Takes the progress window down before a failure message opens.
        progress.reset();
        if (!result.failures.isEmpty())
            AskYesNo(tr("Bundle Import"),
                     tr("Some items could not be imported:\n%1").arg(result.failures.join(QLatin1Char('\n'))), false, true);
    }
    QDialog::done(code);
}

void ImportBundleFile(Prefs *, const QString &path, QWidget *parent)
{
    // The dialog lives on the stack, so its destructor has sent the change event by the time this
    // returns.
    BundleImportDialog dialog(path, parent);
    dialog.exec();
}
