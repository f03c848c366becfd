#pragma once

#include "CoreGui/laser/DiscoveredDevice.h"

#include <QVector>
#include <QWizard>

#include <functional>
#include <memory>

class DeviceDiscovery;
class DiscoverySystem;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QTreeWidget;

// "Find My Laser": scans the FTDI devices, serial ports and USB devices for laser
// controllers, lists what it recognised and hands the chosen one back as SelectedDevice
// once the user clicks "Add Device". The scan can be cancelled from its progress dialog;
// every port a probe opened is closed again.
class DeviceDiscoveryWizard : public QWizard
{
    Q_OBJECT
public:
    explicit DeviceDiscoveryWizard(QWidget *parent = nullptr);
    ~DeviceDiscoveryWizard() override;

    // The system the scans use from now on (null: this system's own).
    static void SetDiscoverySystem(std::shared_ptr<DiscoverySystem> system);

    // The chosen record; defaults until the wizard is accepted with a row selected.
    DiscoveredDevice SelectedDevice;
    // Called with SelectedDevice when the wizard is accepted with a row selected.
    std::function<void(const DiscoveredDevice &)> deviceChosen;

    const QVector<DiscoveredDevice> &FoundDevices() const;
    // Rows of the list as shown: the three column texts of each row, joined by " | ".
    QStringList RowTexts() const;
    bool LastScanCancelled() const { return scanCancelled; }
    // Where the scan's progress dialog is while a scan runs, else null.
    QProgressDialog *ScanProgress() const { return progress; }

    void DeviceDiscover();
    void FillDeviceList();
    void InitDeviceListHeader();
    static QString RowText(const DiscoveredDevice &device);
    static QString TypeText(const DiscoveredDevice &device);
    static QString ConnectionText(const DiscoveredDevice &device);

    QTreeWidget *tvDevices = nullptr;
    QLabel *lblStatus = nullptr;
    // Where a network laser is added instead.
    QLabel *lblNetwork = nullptr;
    QLabel *lblExtraPort = nullptr;
    QLineEdit *leExtraPort = nullptr;

private slots:
    void on_DeviceDiscoveryWizard_currentIdChanged(int id);
    void on_tvDevices_itemSelectionChanged();
    void on_DeviceDiscoveryWizard_accepted();

private:
    void BuildForm();
    int SelectedIndex() const;

    std::unique_ptr<DeviceDiscovery> discovery;
    QProgressDialog *progress = nullptr;
    bool scanning = false;
    bool scanCancelled = false;
};

// Runs the wizard modally; true with the chosen record when the user added one.
bool RunDeviceDiscoveryWizard(QWidget *parent, DiscoveredDevice &chosen);
