#pragma once

#include "ui/devices/BridgeDiscoveryWizard.h"

#include <QDialog>
#include <QListWidgetItem>
#include <QVector>

#include <functional>

class DeviceProfile;
class QAction;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
struct DiscoveredDevice;

// One row of the device list: two lines, title and subtitle. The dialog owns the profile.
class UserItem : public QListWidgetItem
{
public:
    explicit UserItem(DeviceProfile *device) : profile(device) {}
    void RefreshText();
    DeviceProfile *profile;
    QString title;
    QString subtitle;
};

// How the device list asks the new device wizard for a profile.
struct NewDeviceRequest
{
    const DeviceProfile *profile = nullptr; // null: a device from scratch
    bool modelDefaultOrigin = true;
    bool skipGalvoPage = false;
    int startPage = -1; // -1: the wizard's own first page
};

// The dialogs the device list opens that live elsewhere. The main window (or a test) sets
// them; an unset one makes its button say that it is not available.
struct DevicesDialogHooks
{
    // The new device wizard: true with result filled when accepted.
    std::function<bool(QWidget *parent, const NewDeviceRequest &request, DeviceProfile &result)> newDevice;
    // The discovery wizard: true with the chosen machine when accepted.
    std::function<bool(QWidget *parent, DiscoveredDevice &found)> discovery;
    // The relay wizard; unset: the built one.
    std::function<bool(QWidget *parent, BridgeDiscoveryWizard::FoundDevice &found)> bridge;
    // Imports a preferences file without asking whether to overwrite.
    std::function<void(QWidget *parent)> importPreferences;
    // The file dialog (one path, empty when cancelled); unset: the program's own.
    std::function<QString(QWidget *parent, const QString &title, const QString &filter,
                          const QString &folder, bool save)>
        chooseFile;
    // The help page of F1; unset: the desktop's browser.
    std::function<void(const QUrl &url)> openUrl;
};

// The list of configured machines. Works on copies of the stored profiles; OK replaces the
// stored list with them, Cancel leaves it as it was.
class DevicesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DevicesDialog(QWidget *parent = nullptr);
    ~DevicesDialog() override;

    static DevicesDialogHooks &Hooks();

    // The working list in its order, and its default device (null: none).
    const QVector<DeviceProfile *> &Devices() const { return devices; }
    DeviceProfile *DefaultDevice() const { return defaultDevice; }
    // Takes the profile, applies its type's defaults and appends it.
    void AddDevice(DeviceProfile *device);
    // Fills the working list from the stored list again.
    void LoadFromPrefs();

    QListWidget *lvDevices = nullptr;
    QLabel *lblSummary = nullptr;
    QLabel *lblSummary2 = nullptr;
    QPushButton *pbAuto = nullptr;
    QPushButton *pbAddNew = nullptr;
    QPushButton *pbBridge = nullptr;
    QPushButton *pbImport = nullptr;
    QPushButton *pbMakeDefault = nullptr;
    QPushButton *pbEdit = nullptr;
    QPushButton *pbRemove = nullptr;
    QPushButton *pbExport = nullptr;
    QPushButton *pbImportPrefs = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QAction *actionDuplicate = nullptr;
    QAction *actionSetIcon = nullptr;
    QAction *actionRemoveIcon = nullptr;
    QAction *actionOrderByName = nullptr;
    QAction *actionOrderByType = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public slots:
    void slot_firstTimer();
    void on_lvDevices_itemSelectionChanged();
    void on_pbAddNew_clicked();
    void on_pbEdit_clicked();
    void on_pbMakeDefault_clicked();
    void on_pbRemove_clicked();
    void on_DevicesDialog_accepted();
    void on_lvDevices_doubleClicked(const QModelIndex &index);
    void on_pbAuto_clicked();
    void on_pbImport_clicked();
    void on_pbExport_clicked();
    void on_pbImportPrefs_clicked();
    void on_pbBridge_clicked();
    void on_lvDevices_customContextMenuRequested(const QPoint &pos);
    void on_duplicate();
    void on_setIcon();
    void on_removeIcon();
    void on_orderByName();
    void on_orderByType();

public:
    // After a row was dragged: the working list takes the rows' order.
    void on_lvDevices_rowsMoved();

private:
    void SetupUi();
    void AddListItem(DeviceProfile *device, bool isDefault, UserItem *item);
    void RebuildList();
    void EditSelected();
    UserItem *SelectedItem() const;
    UserItem *SingleSelectedItem() const;
    // Runs the new device wizard through its hook; false when it is not there or cancelled.
    bool RunNewDevice(const NewDeviceRequest &request, DeviceProfile &result);
    QString ChooseFile(const QString &title, const QString &folder, const QString &filter, bool save);
    void NotAvailable(const QString &what);

    QVector<DeviceProfile *> devices; // owned
    DeviceProfile *defaultDevice = nullptr;
    bool defaultMade = false; // by Make Default since the list was read
    QString deviceFileFilter;
};

// Sets an icon from a PNG file: checks its size, pads it square and stores it Base64 under
// "DeviceIcon". False with the message to show when the file can't be used.
bool SetDeviceIconFromFile(DeviceProfile &device, const QString &path, QString &message);
