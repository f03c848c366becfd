#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWizard>

#include <memory>

class Connection;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// One ping of an address, running as its own process.
class PingRun
{
public:
    virtual ~PingRun() = default;
    // Waits up to waitMs; true once the ping has ended.
    virtual bool Finished(int waitMs) = 0;
    virtual void Kill() = 0;
};

// What the relay scan asks of the system: its interfaces, its default gateway, pings and
// the address resolution table. The default reads this system's own tables and runs its
// "ping"; tests put theirs in place with BridgeDiscoveryWizard::SetScanSystem.
class RelayScanSystem
{
public:
    virtual ~RelayScanSystem() = default;
    // Running, non-loopback interfaces with an IPv4 address: (interface name, address).
    virtual QList<QPair<QString, quint32>> InterfaceAddresses();
    // Text whose "Default Gateway" lines name the gateway's IPv4 address.
    virtual QString GatewayListing();
    // Three echo requests with a 3 s time-out each; null when it could not start.
    virtual std::unique_ptr<PingRun> StartPing(const QString &address);
    // One line per neighbour, holding its IPv4 and its hardware address.
    virtual QString NeighbourListing();
};

// Finds KerfXpert Bridge relays on the local /24 network and the laser controller behind
// each: pings every host, reads the neighbour table, and probes each new address over the
// relay link with the Ruida protocol. The user picks one; result holds it once accepted.
class BridgeDiscoveryWizard : public QWizard
{
    Q_OBJECT
public:
    struct FoundDevice
    {
        QString name;        // "Ruida" for a laser, empty for a relay alone
        QString address;     // dotted IPv4
        float width = 0.0f;  // mm; 0 for a relay alone
        float height = 0.0f;
        QString description;
        int connectionKind = 4;
    };

    explicit BridgeDiscoveryWizard(QWidget *parent = nullptr);
    ~BridgeDiscoveryWizard() override;

    // Address selection: starts at the scan page and lets any found relay be chosen.
    void SetAddressSelectionMode(bool on);
    void SetRescanMode(bool on) { SetAddressSelectionMode(on); }
    bool AddressSelectionMode() const { return addressSelection; }

    // The system the scans use from now on (null: this system's own).
    static void SetScanSystem(std::shared_ptr<RelayScanSystem> system);
    // The address of an ARP line that holds an IPv4 and a hardware address, else empty.
    static QString NeighbourLineAddress(const QString &line);

    FoundDevice result;
    // The relay's TCP port and the scan's tick (ms); fixed in use, shorter in tests.
    quint16 relayPort = 5005;
    int tickInterval = 500;

    quint32 BaseAddress() const { return baseAddress; }
    const QList<FoundDevice> &FoundDevices() const { return found; }
    bool ScanRunning() const { return timerId != 0; }

    QLabel *lblScanStatus = nullptr;
    QProgressBar *pbProgress = nullptr;
    QTreeWidget *tvDevices = nullptr;
    QPushButton *pbLaunchConfig = nullptr;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_BridgeDiscoveryWizard_currentIdChanged(int id);
    void on_tvDevices_itemSelectionChanged();
    void on_BridgeDiscoveryWizard_accepted();
    void on_pbLaunchConfig_clicked();

private:
    struct RelayTest
    {
        Connection *connection = nullptr;
        QString address;
        qint64 started = 0;
    };

    void BuildForm();
    void SetupDeviceColumns();
    void StartScan();
    void StopTimer();
    void FindGateway();
    void ScanStep();
    void UpdateFoundList();
    void ParseScanResults();
    void ProbeRelay(RelayTest &test);
    void AddFoundDevice(const FoundDevice &device);
    void ClearTests();
    void ClearProcesses();
    void ShowProgress();
    int SelectedIndex() const;

    bool addressSelection = false;
    quint32 baseAddress = 0;
    int hostCounter = 0;
    int progressCounter = 0;
    std::vector<std::unique_ptr<PingRun>> pings;
    QList<RelayTest> tests;
    QStringList testedAddresses;
    QList<FoundDevice> found;
    int timerId = 0;
    bool placeholder = false;
    bool quiet = false;
    std::shared_ptr<RelayScanSystem> system;
};
