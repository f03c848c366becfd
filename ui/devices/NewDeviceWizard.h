#pragma once

#include "CoreGui/laser/DeviceLibrary.h"
#include "core/device/DeviceProfile.h"
#include "core/device/DeviceValueLimits.h"

#include <QJsonObject>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWizard>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTextBrowser;
class QWidget;
class QWizardPage;

// Every character that is not a decimal digit removed, the rest read as a base-10
// integer; 0 without digits (or when the digits do not fit an int).
int DigitsToInt(const QString &text);

// The dotted form the wizard stores for an address text: leading zeros of each part
// dropped. Empty unless the text is four parts of 0 to 255.
QString NormalizedIpv4(const QString &text);

// Describes one machine: its type, its link, its address, its name, its work area, its
// origin corner and auto-home and, for the generic G-code type, its flavour; a galvo can
// take its settings from an EZCad configuration. Creates and edits profiles but stores
// nothing: the caller reads ResultProfile() after exec() was accepted. The pages edit one
// device card for the whole run, with defaults from the wizard's device library.
class NewDeviceWizard : public QWizard
{
    Q_OBJECT
public:
    enum PageId {
        PageChooseDevice = 0,
        PageChooseSubDevice = 1,
        PageChooseComm = 2,
        PageNetworkAddress = 3,
        PageConfigImport = 4,
        PageDeviceName = 5,
        PageOrigin = 6,
        PageFlavor = 7,
        PageSummary = 8
    };

    explicit NewDeviceWizard(QWidget *parent = nullptr);
    ~NewDeviceWizard() override;

    // Copy the type's default corner into the device on entering the connection page.
    bool modelDefaultOrigin = true;
    // Never visit the EZCad import page (duplicating a device).
    bool skipGalvoPage = false;

    // Edits the profile's device: its card, placed in the library, keeps the user's name,
    // size, corner, address and auto-home whatever model is chosen.
    void LoadProfile(const DeviceProfile &profile);
    // Starts on page 4 or 5; Back cannot go before it. Other ids are ignored.
    void SetWizardStartPage(int id);
    // The described device as a new profile, keys the wizard does not edit taken from the
    // loaded profile.
    DeviceProfile ResultProfile() const;

    // The device as the pages have described it so far.
    const DeviceCard &Pending() const { return card; }
    // The families and models whose settings a chosen model takes; empty unless filled.
    DeviceLibrary &Library() { return library; }

    int nextId() const override;
    bool validateCurrentPage() override;

    // The file chooser of the EZCad import (title, filters, start folder); tests replace it.
    std::function<QStringList(const QString &, const QStringList &, const QString &)> chooseFile;

    // Pages and widgets, by their form names.
    QWizardPage *wp_ChooseDevice = nullptr, *wp_ChooseSubDevice = nullptr, *wp_ChooseComm = nullptr,
                *wpNetworkAddress = nullptr, *wp_ConfigImport = nullptr, *wpDeviceName = nullptr,
                *wpOrigin = nullptr, *wpFlavor = nullptr, *wpSummary = nullptr;
    QLabel *lblDevicePrompt = nullptr, *lblTip = nullptr, *lblSubDevicePrompt = nullptr, *lblSubTip = nullptr;
    QListWidget *lwDevices = nullptr, *lwSubDevices = nullptr, *lw_Comms = nullptr, *lwSizes = nullptr;
    QLabel *lblIcon = nullptr, *lblDeviceName = nullptr, *lblIcon_2 = nullptr, *lblDeviceName_2 = nullptr;
    QLineEdit *tbAddress = nullptr;
    QLabel *lblAddressError = nullptr;
    QTextBrowser *textEZCadSummary = nullptr;
    QPushButton *pbImportConfig = nullptr;
    QLabel *lblImportError = nullptr;
    QLineEdit *leDevName = nullptr;
    QLabel *lblNameError = nullptr;
    QLabel *lblSizeError = nullptr; // under the axis lengths
    QLabel *lblAreaError = nullptr; // under the list of work areas
    QStackedWidget *stackedWidget = nullptr;
    QWidget *pg_NumericArea = nullptr, *pg_SelectArea = nullptr;
    QDoubleSpinBox *sbSizeX = nullptr, *sbSizeY = nullptr;
    QLabel *lblXUnit = nullptr, *lblYUnit = nullptr;
    QRadioButton *pbRL = nullptr, *pbRR = nullptr, *pbFL = nullptr, *pbFR = nullptr;
    QCheckBox *cbAutoHome = nullptr;
    QLabel *lblGenericConfig = nullptr;
    QComboBox *cmbFlavor = nullptr, *cmbDwellUnits = nullptr, *cbBaudRate = nullptr, *cbTransferMode = nullptr;
    QPushButton *pbResetFlavorValues = nullptr;
    QGroupBox *grpOptions = nullptr, *grpComms = nullptr;
    QSpinBox *sbSValueMax = nullptr, *sbTargetBuffer = nullptr, *sbNetworkPort = nullptr;
    QLabel *lblFlavorError = nullptr;
    QCheckBox *cbToolStateAuto = nullptr, *cbVarLaserPower = nullptr, *cbHardwareFlow = nullptr,
              *cbEnableDTR = nullptr, *cbTextBased = nullptr;
    QLabel *lblIcon_3 = nullptr, *lblDeviceName_3 = nullptr, *lblConnIcon_3 = nullptr,
           *lblConnName_3 = nullptr, *lblGivenName = nullptr, *lblSummary = nullptr, *lblSummary2 = nullptr;

    // Longest display name the wizard accepts.
    static constexpr int MaxNameLength = kDeviceMaxNameLength;
    // The problem with a display name, empty when it may be used.
    static QString NameProblem(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_NewDeviceWizard_currentIdChanged(int id);
    void on_lwDevices_itemSelectionChanged();
    void on_lwDevices_doubleClicked(const QModelIndex &index);
    void on_lwSubDevices_itemSelectionChanged();
    void on_lwSubDevices_doubleClicked(const QModelIndex &index);
    void on_lw_Comms_itemSelectionChanged();
    void on_lw_Comms_doubleClicked(const QModelIndex &index);
    void on_tbAddress_textChanged(const QString &text);
    void on_leDevName_textChanged(const QString &text);
    void on_sbSizeX_valueChanged(double value);
    void on_sbSizeY_valueChanged(double value);
    void on_pbRL_clicked(bool checked);
    void on_pbRR_clicked(bool checked);
    void on_pbFL_clicked(bool checked);
    void on_pbFR_clicked(bool checked);
    void on_NewDeviceWizard_accepted();
    void on_cbAutoHome_clicked(bool checked);
    void on_lwSizes_itemSelectionChanged();
    void on_pbImportConfig_clicked();
    void on_cmbFlavor_currentIndexChanged(int index);
    void on_pbResetFlavorValues_clicked();

private:
    void BuildForm();
    void BuildFlavorPage();
    void RetranslateUi();
    void SetNextEnabled(bool on);
    void SelectModel(const QString &key);
    void FillDeviceModels();
    void FillConnections();
    void EnterAddressPage();
    void EnterSizePage();
    void EnterOriginPage();
    void DescribeDevice();
    void ApplyGCodeFlavor();
    bool ValidateGCodePage();
    bool IsSizePageComplete() const;
    bool SizeChosen() const; // both axis lengths, or a listed work area
    // Names what keeps Next off on the name page (or nothing) and sets Next.
    void ShowSizePageProblem();
    // The same on the flavour page: a network device needs a port.
    void ShowFlavorPageProblem();
    bool AddressAcceptable() const;
    QString ChosenModelKey() const;
    QPixmap DeviceIcon() const;
    bool PendingIsNetwork() const;

    QString connectionName;
    bool keepUserFields = false; // editing a device: the model page keeps what the user set
    bool autoHomeChosen = false; // the user set "Auto home" on the origin page
    bool updating = false;
    QString pathSnapshot;
    DeviceLibrary library;
    DeviceCard card;
    QList<int> networkKinds{3, 2, 7, 4};
    int startPage = -1;
};
