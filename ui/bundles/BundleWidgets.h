#pragma once

#include <QImage>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QPushButton;
class QScrollArea;
class QTreeView;
class QVBoxLayout;
class QJsonObject;
class QLayout;
class QLabel;
class QProgressDialog;
class QWidget;

// Pieces the two bundle dialogs share.

// Their form: the vendor area, the item tree and the All, None, OK and Cancel buttons.
struct BundleDialogForm
{
    void SetupBundleForm(QDialog *dialog, const char *objectName, const QSize &size, int contentsWidth);

    QVBoxLayout *verticalLayout = nullptr;
    QScrollArea *saVendorInfo = nullptr;
    QWidget *wVendorContents = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QTreeView *tvBundle = nullptr;
    QPushButton *pbSelectAll = nullptr;
    QPushButton *pbSelectNone = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// Loads the pictures the bundle rows show (once per run).
void InitBundleResources();
// Each device type's name with its logo, for ZipActionModel::InitIcons.
QVector<QPair<QString, QString>> ProtocolLogoTable();

// Rows of the vendor information form: the value (or the placeholder) as plain text, and a
// web or mail link. Links open only as http, https or mailto addresses.
QLabel *AddVendorTextRow(QFormLayout *form, int width, const QString &caption, const QString &value,
                         const QString &placeholder);
QLabel *AddVendorLinkRow(QFormLayout *form, int width, const QString &caption, const QString &value,
                         const QString &placeholder);
// The read-only vendor view (banner, then the five rows) appended to layout. With
// placeholders the empty values say so; banner receives the decoded picture.
void AddVendorView(QLayout *layout, const QJsonObject &info, bool placeholders, QImage *banner = nullptr);
// True for the address kinds a vendor link may open.
bool IsOpenableVendorLink(const QString &link);

// Modal, without cancel button, shown after 300 ms, range 0 to 1000.
void SetupProgressDialog(QProgressDialog &dialog, const QString &label);
void SetProgressFraction(QProgressDialog &dialog, double fraction);

// A PNG file the user picks, empty when cancelled.
QString ChooseImageFile(QWidget *parent);
// The picture at path made square (side at most maximum), or current when the picture is
// smaller than minimum; the preview shows the result or "Image Too Small".
QImage LoadIconImage(const QString &path, const QSize &minimum, const QSize &maximum, const QImage &current,
                     QLabel *preview);
