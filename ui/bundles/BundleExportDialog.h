#pragma once

#include "ui/bundles/BundleWidgets.h"

#include <QDialog>
#include <QImage>
#include <QJsonObject>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ZipActionModel;
struct ZipAction;

// Chooses the installation's items and writes them as a settings bundle ("kxzip") or, with
// the vendor flag, a vendor bundle ("kxvendor") with the vendor's information.
class BundleExportDialog : public QDialog, public BundleDialogForm
{
    Q_OBJECT
public:
    BundleExportDialog(QWidget *parent, bool vendor);
    ~BundleExportDialog() override;

    void done(int result) override;

    void RebuildItems();
    void PropagateLinkChecked(ZipAction *item);
    QString ChooseBundlePath();
    // False (with the reason shown) when the bundle could not be written.
    bool WriteBundle(const QString &path);

    void LoadVendorInfo();
    void ShowVendorInfo(const QJsonObject &info);
    void EditVendorInfo(const QJsonObject &info);
    void SaveVendorInfo();
    void ClearVendorWidgets();
    void AdjustVendorArea();
    void ChooseBannerImage(QLabel *preview);
    void ChooseDeviceIcon(QLabel *preview);

    ZipActionModel &Model() { return *model; }
    const QJsonObject &VendorInfo() const { return vendorInfo; }
    // Replace the file dialogs (tests); unset, the program's dialogs run.
    std::function<QString()> choosePath;
    std::function<QString()> chooseImage;

    // The vendor tools row of the form (the rest is BundleDialogForm's).
    QFrame *fVendorTools = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetAllChecked(bool checked);
    QString PickImage();

    bool vendor;
    QJsonObject vendorInfo;
    QImage bannerImage;
    QImage deviceIconImage;
    ZipActionModel *model = nullptr;
    // The vendor editor's fields while it is shown.
    QLineEdit *editName = nullptr;
    QPlainTextEdit *editAbout = nullptr;
    QLineEdit *editUrl = nullptr;
    QLineEdit *editSupportUrl = nullptr;
    QLineEdit *editEmail = nullptr;
};
