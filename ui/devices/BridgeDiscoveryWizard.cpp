#include "ui/devices/BridgeDiscoveryWizard.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/DesktopServices.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

const char kIpPattern[] = "([\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3})";
const char kHardwarePattern[] =
    "([a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2})";
const char kRelayConfigPage[] = "http://192.168.42.1";
constexpr int kHosts = 256;
constexpr int kMaxPings = 40;
constexpr int kMaxTests = 10;

std::shared_ptr<RelayScanSystem> &ScanSystemSlot()
{
    static std::shared_ptr<RelayScanSystem> system;
    return system;
}

qint64 NowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QString Dotted(quint32 address)
{
    return QHostAddress(address).toString();
}

class ProcessPing : public PingRun
{
public:
    explicit ProcessPing(const QString &address)
    {
        process.start(QStringLiteral("ping"), {QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-W"),
                                               QStringLiteral("3"), QStringLiteral("-n"), address});
        process.waitForStarted(30);
    }
    ~ProcessPing() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(100);
        }
    }
    bool Finished(int waitMs) override
    {
        return process.state() == QProcess::NotRunning || process.waitForFinished(waitMs);
    }
    void Kill() override { process.kill(); }
    bool Started() const { return process.error() != QProcess::FailedToStart; }

private:
    QProcess process;
};

QString ReadSystemFile(const char *path)
{
    QFile f{QString::fromLatin1(path)};
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

QLabel *PageLabel(QWidget *page, const char *name, const QString &text, bool large)
{
    auto *label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    if (large) {
        QFont font = label->font();
        font.setPointSize(12);
        label->setFont(font);
    }
    return label;
}

QString KindName(int kind)
{
    const ConnectionKindInfo *info = FindConnectionKind(kind);
    return info ? info->label : QCoreApplication::translate("Connection", "KerfXpert Bridge");
}

} // namespace

// --- this system's own tables ---

QList<QPair<QString, quint32>> RelayScanSystem::InterfaceAddresses()
{
    QList<QPair<QString, quint32>> out;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                out.append({i.name(), e.ip().toIPv4Address()});
    }
    return out;
}

QString RelayScanSystem::GatewayListing()
{
    // The routing table's default routes, their gateways in network byte order (hex).
    QString out;
    const QStringList lines = ReadSystemFile("/proc/net/route").split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        bool ok = false;
        if (f.size() < 3 || f[1] != QLatin1String("00000000"))
            continue;
        const quint32 le = f[2].toUInt(&ok, 16);
        if (!ok || le == 0)
            continue;
        const quint32 address = ((le & 0xFF) << 24) | (((le >> 8) & 0xFF) << 16) | (((le >> 16) & 0xFF) << 8)
                                | (le >> 24);
        out += QStringLiteral("Default Gateway . . . : %1\n").arg(Dotted(address));
    }
    return out;
}

std::unique_ptr<PingRun> RelayScanSystem::StartPing(const QString &address)
{
    auto run = std::make_unique<ProcessPing>(address);
    if (!run->Started())
        return nullptr;
    return run;
}

QString RelayScanSystem::NeighbourListing()
{
    // Incomplete entries carry a zero hardware address: they are not neighbours yet.
    QString out;
    for (const QString &line : ReadSystemFile("/proc/net/arp").split(QLatin1Char('\n')))
        if (!line.contains(QLatin1String("00:00:00:00:00:00")))
            out += line + QLatin1Char('\n');
    return out;
}

// --- the wizard ---

void BridgeDiscoveryWizard::SetScanSystem(std::shared_ptr<RelayScanSystem> s)
{
    ScanSystemSlot() = std::move(s);
}

QString BridgeDiscoveryWizard::NeighbourLineAddress(const QString &line)
{
    static const QRegularExpression ip{QString::fromLatin1(kIpPattern)};
    static const QRegularExpression hardware{QString::fromLatin1(kHardwarePattern)};
    const QString text = line.toLower().replace(QLatin1Char('-'), QLatin1Char(':'));
    const QRegularExpressionMatch a = ip.match(text);
    if (!a.hasMatch() || !hardware.match(text).hasMatch())
        return QString();
    return a.captured(1);
}

BridgeDiscoveryWizard::BridgeDiscoveryWizard(QWidget *parent) : QWizard(parent)
{
    system = ScanSystemSlot() ? ScanSystemSlot() : std::make_shared<RelayScanSystem>();
    BuildForm();
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
    QMetaObject::connectSlotsByName(this);
}

BridgeDiscoveryWizard::~BridgeDiscoveryWizard()
{
    StopTimer();
    ClearTests();
    ClearProcesses();
}

void BridgeDiscoveryWizard::BuildForm()
{
    setObjectName(QStringLiteral("BridgeDiscoveryWizard"));
    resize(792, 396);
    setWizardStyle(QWizard::MacStyle);
    setWindowTitle(tr("Bridge Discovery Wizard"));

    auto *page1 = new QWizardPage(this);
    page1->setObjectName(QStringLiteral("wizardPage1"));
    auto *v1 = new QVBoxLayout(page1);
    v1->addWidget(PageLabel(page1, "label",
                            tr("Find the KerfXpert Bridge device using the\nWIFI connection on your computer or phone,\nand select it as your network."),
                            true));
    QLabel *skip = PageLabel(page1, "label_3",
                             tr("(If you have already connected the bridge to your\nnetwork, skip ahead to the scanning page)"),
                             false);
    v1->addWidget(skip);

    auto *page2 = new QWizardPage(this);
    page2->setObjectName(QStringLiteral("wizardPage2"));
    auto *v2 = new QVBoxLayout(page2);
    v2->addWidget(PageLabel(page2, "label_7",
                            tr("If using a mobile device to configure the bridge,\nbrowse to %1").arg(QLatin1String(kRelayConfigPage)),
                            true));
    pbLaunchConfig = new QPushButton(tr("To open the KerfXpert Bridge page\non this computer, click here"), page2);
    pbLaunchConfig->setObjectName(QStringLiteral("pbLaunchConfig"));
    QFont big = pbLaunchConfig->font();
    big.setPointSize(12);
    pbLaunchConfig->setFont(big);
    v2->addWidget(pbLaunchConfig);
    v2->addWidget(PageLabel(page2, "label_2",
                            tr("In the browser, choose your WIFI network and enter\nyour password to connect the KerfXpert Bridge to your WIFI."),
                            true));
    v2->addWidget(PageLabel(page2, "label_4",
                            tr("Re-connect your computer or mobile device\nto your WIFI network if necessary"), true));

    auto *devices = new QWizardPage(this);
    devices->setObjectName(QStringLiteral("wizardPage_Devs"));
    auto *v3 = new QVBoxLayout(devices);
    lblScanStatus = PageLabel(devices, "lblScanStatus", tr("Scanning your network for KerfXpert Bridge devices..."), true);
    v3->addWidget(lblScanStatus);
    pbProgress = new QProgressBar(devices);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    v3->addWidget(pbProgress);
    v3->addWidget(PageLabel(devices, "label_6", tr("Select your device, if found, from the list below:"), true));
    tvDevices = new QTreeWidget(devices);
    tvDevices->setObjectName(QStringLiteral("tvDevices"));
    tvDevices->setRootIsDecorated(false);
    tvDevices->header()->setStretchLastSection(true);
    v3->addWidget(tvDevices);

    auto *page5 = new QWizardPage(this);
    page5->setObjectName(QStringLiteral("wizardPage5"));
    auto *v5 = new QVBoxLayout(page5);
    v5->addWidget(PageLabel(page5, "label_5",
                            tr("Your device does not appear to be connected to a laser.\n\nPlease verify that the laser is set to the ip address specified\nin the bridge config file, the laser is powered and\nconnected to the bridge device."),
                            true));

    setPage(0, page1);
    setPage(1, page2);
    setPage(2, devices);
    setPage(3, page5);
}

void BridgeDiscoveryWizard::SetAddressSelectionMode(bool on)
{
    addressSelection = on;
    setStartId(on ? 2 : 0);
}

void BridgeDiscoveryWizard::SetupDeviceColumns()
{
    tvDevices->setColumnCount(3);
    tvDevices->setHeaderLabels({tr("Device info"), tr("Type", "device type"), tr("Address", "IP address")});
    const int widths[3] = {200, 120, 120};
    for (int c = 0; c < 3; ++c)
        tvDevices->setColumnWidth(c, widths[c]);
}

void BridgeDiscoveryWizard::StopTimer()
{
    if (timerId != 0)
        killTimer(timerId);
    timerId = 0;
}

void BridgeDiscoveryWizard::on_BridgeDiscoveryWizard_currentIdChanged(int id)
{
    if (id == 1) {
        if (QAbstractButton *next = button(QWizard::NextButton))
            next->setEnabled(true);
        StopTimer();
    } else if (id == 2) {
        StopTimer();
        SetupDeviceColumns();
        StartScan();
    } else if (id == 3) {
        page(2)->setFinalPage(true);
        StopTimer();
        ClearTests();
        ClearProcesses();
    }
}

void BridgeDiscoveryWizard::StartScan()
{
    tvDevices->clear();
    tvDevices->addTopLevelItem(new QTreeWidgetItem(QStringList{tr("Checking found devices...")}));
    placeholder = true;
    if (QAbstractButton *next = button(QWizard::NextButton))
        next->setEnabled(false);
    testedAddresses.clear();
    found.clear();
    ClearTests();
    for (const auto &entry : system->InterfaceAddresses()) {
        baseAddress = entry.second;
        qCDebug(lcKerfXpert).noquote() << "Interface" << entry.first << Dotted(entry.second);
    }
    FindGateway();
    pbProgress->setRange(0, 2 * kHosts);
    pbProgress->setValue(0);
    hostCounter = 0;
    progressCounter = 0;
    if (timerId == 0)
        timerId = startTimer(tickInterval, Qt::CoarseTimer);
}

void BridgeDiscoveryWizard::FindGateway()
{
    static const QRegularExpression ip{QString::fromLatin1(kIpPattern)};
    for (const QString &line : system->GatewayListing().split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("Default Gateway")))
            continue;
        const QRegularExpressionMatch m = ip.match(line);
        if (!m.hasMatch())
            continue;
        const QHostAddress gateway(m.captured(1));
        if (!gateway.isNull() && gateway.protocol() == QAbstractSocket::IPv4Protocol
            && gateway.toIPv4Address() != 0 && gateway.toIPv4Address() != 0xFFFFFFFFu) {
            qCDebug(lcKerfXpert).noquote() << "Found gateway:" << gateway.toString();
            baseAddress = gateway.toIPv4Address();
        }
        break;
    }
}

void BridgeDiscoveryWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId && currentId() == 2)
        ScanStep();
}

void BridgeDiscoveryWizard::ShowProgress()
{
    pbProgress->setValue(progressCounter);
}

void BridgeDiscoveryWizard::ScanStep()
{
    qCDebug(lcKerfXpert) << "timerEvent" << progressCounter;
    for (int round = 0; round < 10 && (hostCounter < kHosts || !pings.empty()); ++round) {
        for (int i = int(pings.size()) - 1; i >= 0; --i)
            if (pings[size_t(i)]->Finished(1)) {
                pings.erase(pings.begin() + i);
                ++progressCounter;
            }
        ShowProgress();
        if (hostCounter >= kHosts || int(pings.size()) >= kMaxPings)
            break;
        const QString address = Dotted((baseAddress & 0xFFFFFF00u) | quint32(hostCounter));
        if (std::unique_ptr<PingRun> ping = system->StartPing(address))
            pings.push_back(std::move(ping));
        else
            ++progressCounter; // nothing to wait for
        ++hostCounter;
        ++progressCounter;
        ShowProgress();
    }
    quiet = false;
    UpdateFoundList();
    if (hostCounter >= kHosts && pings.empty()) {
        if (quiet) {
            StopTimer();
            qCDebug(lcKerfXpert) << "All found";
            lblScanStatus->setText(tr("Network scan complete."));
            if (found.isEmpty()) {
                tvDevices->clear();
                tvDevices->addTopLevelItem(new QTreeWidgetItem(QStringList{tr("No KerfXpert Bridge devices found.")}));
            }
        } else {
            ++hostCounter;
        }
    }
}

void BridgeDiscoveryWizard::UpdateFoundList()
{
    ParseScanResults();
    if (!found.isEmpty() && placeholder) {
        tvDevices->clear();
        placeholder = false;
    }
    for (const FoundDevice &d : qAsConst(found)) {
        bool listed = false;
        for (int i = 0; i < tvDevices->topLevelItemCount() && !listed; ++i)
            listed = tvDevices->topLevelItem(i)->text(2) == d.address;
        if (listed)
            continue;
        QString info = d.description;
        if (d.width > 0.0f)
            info += QStringLiteral(" (%1mm x %2mm)").arg(int(d.width)).arg(int(d.height));
        tvDevices->addTopLevelItem(new QTreeWidgetItem(QStringList{info, KindName(d.connectionKind), d.address}));
        if (tvDevices->topLevelItemCount() > 0 && !placeholder)
            tvDevices->setCurrentItem(tvDevices->topLevelItem(0));
    }
}

void BridgeDiscoveryWizard::ParseScanResults()
{
    bool sawNew = false;
    for (const QString &line : system->NeighbourListing().split(QLatin1Char('\n'))) {
        const QString address = NeighbourLineAddress(line);
        if (address.isEmpty() || testedAddresses.contains(address))
            continue;
        sawNew = true;
        qCDebug(lcKerfXpert).noquote() << "Found new device -" << address;
        if (tests.size() >= kMaxTests)
            continue;
        qCDebug(lcKerfXpert).noquote() << "Added to tests -" << address;
        testedAddresses << address;
        Connection *connection = CreateConnection(4, false);
        if (auto *relay = qobject_cast<Connection_TCP_Relay *>(connection)) {
            relay->SetPorts(relayPort, relayPort);
            relay->SetAddress(address);
        }
        if (!connection)
            continue;
        connection->Open();
        tests.append({connection, address, NowMs()});
        QThread::msleep(25);
    }
    for (int i = tests.size() - 1; i >= 0; --i) {
        RelayTest &test = tests[i];
        auto *relay = qobject_cast<Connection_TCP_Relay *>(test.connection);
        if (test.connection->IsOpen()) {
            ProbeRelay(test);
            delete test.connection;
            tests.removeAt(i);
        } else if (NowMs() - test.started > 5000 || (relay && relay->ConnectFailed())) {
            qCDebug(lcKerfXpert).noquote() << "test purged - " << test.address;
            delete test.connection;
            tests.removeAt(i);
        }
    }
    if (!sawNew && tests.isEmpty())
        quiet = true;
}

void BridgeDiscoveryWizard::ProbeRelay(RelayTest &test)
{
    DeviceProfile profile; // outlives the protocol that points at it
    std::unique_ptr<Protocol> protocol(CreateProtocolByName(QStringLiteral("Ruida")));
    profile.ConnectionType = test.connection->GetType();
    profile.Name = QStringLiteral("Ruida");
    FoundDevice device;
    device.address = test.address;
    bool laser = false;
    if (protocol) {
        protocol->SetConnection(test.connection);
        protocol->SetDeviceProfile(&profile);
        test.connection->Close();
        laser = protocol->Connect();
    }
    auto *ruida = qobject_cast<Protocol_Ruida *>(protocol.get());
    if (laser && ruida) {
        qCDebug(lcKerfXpert).noquote() << "Found laser:" << test.address;
        device.name = QStringLiteral("Ruida");
        device.width = ruida->BedWidth();
        device.height = ruida->BedHeight();
        device.description = QStringLiteral("Ruida ") + ruida->ModelCode();
    } else {
        qCDebug(lcKerfXpert).noquote() << "Found bridge:" << test.address;
        device.description = tr("No Laser Connected");
    }
    test.connection->Close();
    AddFoundDevice(device);
}

void BridgeDiscoveryWizard::AddFoundDevice(const FoundDevice &device)
{
    found.append(device);
}

void BridgeDiscoveryWizard::ClearTests()
{
    qCDebug(lcKerfXpert) << "Clearing tests";
    for (RelayTest &t : tests)
        delete t.connection;
    tests.clear();
}

void BridgeDiscoveryWizard::ClearProcesses()
{
    qCDebug(lcKerfXpert) << "Clearing processes";
    for (auto &p : pings)
        p->Kill();
    for (auto &p : pings)
        p->Finished(100);
    pings.clear();
}

int BridgeDiscoveryWizard::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = tvDevices->selectedItems();
    return selected.isEmpty() ? -1 : tvDevices->indexOfTopLevelItem(selected.first());
}

void BridgeDiscoveryWizard::on_tvDevices_itemSelectionChanged()
{
    QAbstractButton *finish = button(QWizard::FinishButton);
    QAbstractButton *next = button(QWizard::NextButton);
    const int index = SelectedIndex();
    if (index >= 0 && index < found.size()) {
        if (addressSelection) {
            finish->setText(tr("Select Device"));
        } else if (found[index].width <= 0.0f) {
            finish->setVisible(false);
            next->setText(tr("Continue"));
            next->setEnabled(true);
            return;
        } else {
            finish->setText(tr("Add Device"));
        }
        finish->setVisible(true);
        finish->setEnabled(true);
        next->setVisible(false);
    } else {
        finish->setVisible(false);
        next->setText(tr("Add Device"));
        next->setEnabled(false);
    }
}

void BridgeDiscoveryWizard::on_BridgeDiscoveryWizard_accepted()
{
    const int index = SelectedIndex();
    if (index >= 0 && index < found.size())
        result = found[index];
}

void BridgeDiscoveryWizard::on_pbLaunchConfig_clicked()
{
    OpenOnDesktop(QUrl(QLatin1String(kRelayConfigPage)));
}
