#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWizard>

class QLabel;
class QListWidget;
class QProcess;
class QProgressBar;
class QPushButton;

// Finds the Wi-Fi modules of Vantorex machines on the local /24 network: pings every
// address so that the address resolution table fills, lists the table's addresses whose
// hardware address has an ESP32 maker prefix, and opens the chosen module's firmware page.
class VantorexWirelessWizard : public QWizard
{
    Q_OBJECT
public:
    explicit VantorexWirelessWizard(QWidget *parent = nullptr);
    ~VantorexWirelessWizard() override;

    // The 55 prefixes, in table order.
    static const QList<QByteArray> &Esp32Prefixes();
    // The IPv4 addresses of the table entries of an "arp" listing whose hardware address
    // has an ESP32 prefix, once per matching prefix; text that is not a valid address is
    // left out.
    static QStringList FindModules(const QByteArray &arpOutput);

    // The local address (host order) whose /24 network is scanned; 0 when none was found.
    quint32 localAddress = 0;
    // The commands that ping an address and list the address table; replaceable for tests.
    QString pingProgram;
    QStringList PingArguments(const QString &address) const;
    QString arpProgram;
    QStringList arpArguments;
    // Pace of the sweep (ms between ticks) and the firmware page's port (-1: the default).
    int tickMs = 500;
    int firmwarePort = -1;

    void StartScan();
    void ScanTick();
    void ScanStep(bool final);
    bool Scanning() const { return timerId != 0; }
    int PendingPings() const { return pending.size(); }
    int NextHost() const { return nextHost; }

    QLabel *lblScanning;
    QListWidget *lwList;
    QProgressBar *pbProgress;
    QPushButton *pbUpdate, *pbRescan;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_VantorexWirelessWizard_currentIdChanged(int id);
    void on_pbRescan_clicked();
    void on_pbUpdate_clicked();

private:
    struct Ping
    {
        QProcess *process;
        quint32 address;
    };
    void Reap();
    void ShowProgress();
    QByteArray ReadAddressTable();

    QList<Ping> pending;
    int nextHost = 0;
    int timerId = 0;
};
