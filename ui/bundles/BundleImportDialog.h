#pragma once

#include "core/bundle/BundleImport.h"
#include "ui/bundles/BundleWidgets.h"

#include <QDialog>

#include <memory>

class Prefs;
class QJsonObject;
class ZipActionModel;
class ZipReader;
struct ZipAction;

// Opens a settings or vendor bundle, shows the vendor's information and the bundle's items
// with what importing each would do, and imports the ticked ones. When it is destroyed it
// tells the main window what changed (preferences reloaded, or the device list).
class BundleImportDialog : public QDialog, public BundleDialogForm
{
    Q_OBJECT
public:
    BundleImportDialog(const QString &bundlePath, QWidget *parent);
    ~BundleImportDialog() override;

    void done(int result) override;

    bool OpenBundle();
    void ShowVendorInfo(const QJsonObject &info);
    void ImportItem(ZipAction *row);
    void PropagateLinkChecked(ZipAction *row);

    ZipActionModel &Model() { return *model; }
    const BundleImportResult &Result() const { return result; }

private:
    void SetAllChecked(bool checked);

    std::unique_ptr<ZipReader> reader;
    ZipActionModel *model = nullptr;
    BundleImportResult result;
};

// Runs the import dialog modally on the bundle at path.
void ImportBundleFile(Prefs *prefs, const QString &path, QWidget *parent);
