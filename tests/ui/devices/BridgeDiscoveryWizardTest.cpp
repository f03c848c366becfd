// The relay discovery wizard on a scan system of the test's own: the sweep, the neighbour
// table parser, and relays on 127.0.0.1 that answer the link but have no laser behind.
#include "CoreGui/laser/ConnectionKinds.h"
#include "core/base/DspScramble.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "laser/dsp/DspProtocols.h"
#include "ui/devices/BridgeDiscoveryWizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTcpServer>
#include <QTreeWidget>

#include <functional>

namespace {

// Replaces the system calls of a scan with values the test sets, and records each address the
// sweep asks to ping.
struct FakeNetwork : RelayScanSystem
{
    quint32 interfaceAddress = 0;
    QString gateway, neighbours;
    QStringList pinged;
    QList<QPair<QString, quint32>> InterfaceAddresses() override
    {
        return {{QStringLiteral("eth-test"), interfaceAddress}};
    }
    QString GatewayListing() override { return gateway; }
    std::unique_ptr<PingRun> StartPing(const QString &address) override
    {
        pinged << address;
        return nullptr; // ends at once
    }
    QString NeighbourListing() override { return neighbours; }
};

bool WaitFor(int ms, const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    // Each turn handles events for up to 5 ms, so the wizard's timers and sockets keep working
    // during the wait. The final call of done() also counts a condition that became true in the
    // last turn.
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct WizardRig
{
    WizardRig()
    {
        RegisterConnectionKinds();
        RegisterDspProtocols();
        // The scan system is set on the class, so the fake goes in before the wizard exists. The
        // destructor deletes the wizard before it takes the fake away.
        BridgeDiscoveryWizard::SetScanSystem(network);
        wizard = std::make_unique<BridgeDiscoveryWizard>();
        wizard->tickInterval = 5;
    }
    ~WizardRig()
    {
        wizard.reset();
        BridgeDiscoveryWizard::SetScanSystem(nullptr);
    }
    // One relay on 127.0.0.1 in the neighbour table, reached on port.
    void RelayOnLoopback(quint16 port)
    {
        wizard->relayPort = port;
        // The table needs an entry with both an IP address and a hardware address, or the parser
        // would skip the line. Call this before the scan page opens, since the scan reads these
        // values.
        network->interfaceAddress = QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address();
        network->neighbours = QStringLiteral("127.0.0.1  24-0a-c4-11-22-33  dynamic\n");
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < wizard->tvDevices->topLevelItemCount(); ++i)
            rows << wizard->tvDevices->topLevelItem(i)->text(0);
        return rows;
    }
    // Shared with the wizard's class, so the test can change the answers and read the pings while
    // a scan uses the same object.
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    std::unique_ptr<BridgeDiscoveryWizard> wizard;
};

TEST(BridgeDiscoveryWizard, NeighbourLinesNeedAnAddressAndAHardwareAddress)
{
    const struct
    {
        // The first two rows are table entries in the Windows and Linux layouts, with dashes or
        // colons in the hardware address. The interface line has an IP address but no hardware
        // address, so it must give an empty result.
        const char *line;
        const char *address;
    } cases[] = {
        {"  192.168.1.40          24-0a-c4-11-22-33     dynamic", "192.168.1.40"},
        {"192.168.1.41 0x1 0x2 24:0A:C4:11:22:34 * wlan0", "192.168.1.41"},
        {"Interface: 192.168.1.17 --- 0x5", ""},
        {"  Internet Address      Physical Address      Type", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BridgeDiscoveryWizard::NeighbourLineAddress(QLatin1String(c.line)), QLatin1String(c.address))
            << c.line;
}

TEST(BridgeDiscoveryWizard, TheSystemsPingRunsOnThisMachine)
{
    // The sweep's pings are the system's "ping" program: installed, it answers on loopback.
    RelayScanSystem system;
    std::unique_ptr<PingRun> run = system.StartPing(QStringLiteral("127.0.0.1"));
    // A null run would be dereferenced in the next line, so the test has to stop here.
    ASSERT_NE(run, nullptr) << "no ping program";
    EXPECT_TRUE(run->Finished(15000));
}

TEST(BridgeDiscoveryWizard, SweepsTheWholeNetworkOfTheGatewayAndEndsAtFullProgress)
{
    WizardRig rig;
    // This address is in another network than the gateway below. The sweep of 192.168.1.x shows
    // that the gateway decides which network is scanned.
    rig.network->interfaceAddress = QHostAddress(QStringLiteral("10.0.0.5")).toIPv4Address();
    rig.network->gateway = QStringLiteral("   Default Gateway . . . . . . . . . : 192.168.1.17\n");
    // In this mode the wizard opens directly on the scan page, id 2. Without it the wizard starts
    // on page 0 and needs two calls of next().
    rig.wizard->SetAddressSelectionMode(true);
    rig.wizard->show();
    EXPECT_EQ(rig.wizard->currentId(), 2);
    EXPECT_EQ(rig.Rows(), QStringList{"Checking found devices..."});
    ASSERT_TRUE(WaitFor(10000, [&] { return !rig.wizard->ScanRunning(); }));
    // The last part of the address runs from 0 to 255, both ends included, which makes 256 pings.
    ASSERT_EQ(rig.network->pinged.size(), 256);
    EXPECT_EQ(rig.network->pinged.first(), "192.168.1.0");
    EXPECT_EQ(rig.network->pinged.last(), "192.168.1.255");
    // The bar ends at 512, twice the 256 addresses.
    EXPECT_EQ(rig.wizard->pbProgress->value(), 512);
    EXPECT_EQ(rig.wizard->lblScanStatus->text(), "Network scan complete.");
    EXPECT_EQ(rig.Rows(), QStringList{"No KerfXpert Bridge devices found."});
    EXPECT_FALSE(rig.wizard->button(QWizard::FinishButton)->isVisible());
}

TEST(BridgeDiscoveryWizard, RelayWithoutLaserIsListedOnceAndLeadsToTheExplanation)
{
    // The kernel completes the link; nothing answers the controller's questions.
    QTcpServer relay;
    // With no port given the system picks a free one, which is then handed to the wizard through
    // RelayOnLoopback.
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost));
    WizardRig rig;
    rig.RelayOnLoopback(relay.serverPort());
    rig.wizard->show();
    EXPECT_EQ(rig.wizard->currentId(), 0);
    rig.wizard->next();
    rig.wizard->next();
    ASSERT_EQ(rig.wizard->currentId(), 2);
    // The relay accepts the link but stays silent, so the scan ends only after the controller
    // questions have gone unanswered. That is why the wait is long.
    ASSERT_TRUE(WaitFor(30000, [&] { return !rig.wizard->ScanRunning(); }));
    ASSERT_EQ(rig.wizard->FoundDevices().size(), 1);
    EXPECT_EQ(rig.Rows(), QStringList{"No Laser Connected"});
    EXPECT_EQ(rig.wizard->tvDevices->topLevelItem(0)->text(1), "KerfXpert Bridge");
    EXPECT_EQ(rig.wizard->tvDevices->topLevelItem(0)->text(2), "127.0.0.1");
    // A relay without a laser cannot be added from here: Finish stays hidden, and Next leads to
    // page 3 with the explanation.
    QAbstractButton *next = rig.wizard->button(QWizard::NextButton);
    EXPECT_EQ(next->text(), "Continue");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(rig.wizard->button(QWizard::FinishButton)->isVisible());
    rig.wizard->next();
    EXPECT_EQ(rig.wizard->currentId(), 3);
    rig.wizard->accept();
    // The result still carries the relay's address, while the name is empty and the width 0
    // because no controller was identified.
    EXPECT_EQ(rig.wizard->result.address, "127.0.0.1");
    EXPECT_TRUE(rig.wizard->result.name.isEmpty());
    EXPECT_EQ(rig.wizard->result.width, 0.0f);
    EXPECT_EQ(rig.wizard->result.description, "No Laser Connected");

    // Going back to the scan starts it again with an empty list.
    rig.wizard->back();
    EXPECT_EQ(rig.wizard->currentId(), 2);
    EXPECT_EQ(rig.Rows(), QStringList{"Checking found devices..."});
    rig.wizard->back();
    // Leaving the scan page backwards stops the scan that had just started again.
    EXPECT_FALSE(rig.wizard->ScanRunning());
}

TEST(BridgeDiscoveryWizard, AddressSelectionTakesARelayAlone)
{
    QTcpServer relay;
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost));
    WizardRig rig;
    rig.RelayOnLoopback(relay.serverPort());
    // The relay is as silent as in the test before, but in this mode it can be chosen without a
    // laser behind it, so Finish is offered.
    rig.wizard->SetRescanMode(true);
    rig.wizard->show();
    ASSERT_TRUE(WaitFor(30000, [&] { return !rig.wizard->FoundDevices().isEmpty(); }));
    QAbstractButton *finish = rig.wizard->button(QWizard::FinishButton);
    EXPECT_EQ(finish->text(), "Select Device");
    EXPECT_TRUE(finish->isVisible() && finish->isEnabled());
    // The found relay was selected without a click. Taking the selection away hides Finish and
    // leaves Next disabled.
    rig.wizard->tvDevices->clearSelection();
    EXPECT_FALSE(finish->isVisible());
    EXPECT_EQ(rig.wizard->button(QWizard::NextButton)->text(), "Add Device");
    EXPECT_FALSE(rig.wizard->button(QWizard::NextButton)->isEnabled());
}

TEST(BridgeDiscoveryWizard, LaserBehindARelayIsIdentifiedWithItsWorkArea)
{
    // The chain has three parts: the wizard connects to the relay process, which passes the
    // questions on to this emulated controller.
    kxtest::DspEmulatorProcess controller(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                          dsptest::RuidaRegisters(0x6500));
    ASSERT_TRUE(controller.Ready());
    QProcess relay;
    relay.start(QStringLiteral(KX_RELAY_EMULATOR), {QStringLiteral("--controller"), controller.Target()});
    ASSERT_TRUE(relay.waitForStarted(5000) && relay.waitForReadyRead(5000));
    const QString ready = QString::fromLatin1(relay.readLine()).trimmed();
    ASSERT_TRUE(ready.startsWith(QLatin1String("READY ")));
    WizardRig rig;
    // The relay prints its port once it is listening. Skipping the six characters of "READY "
    // turns a line such as "READY 40123" into 40123.
    rig.RelayOnLoopback(quint16(ready.mid(6).toUInt()));
    rig.wizard->show();
    rig.wizard->next();
    rig.wizard->next();
    ASSERT_TRUE(WaitFor(30000, [&] { return !rig.wizard->FoundDevices().isEmpty(); }));
    EXPECT_EQ(rig.Rows(), QStringList{"Ruida 644XG (600mm x 400mm)"}) << controller.LogLines().join("\n").toStdString();
    QAbstractButton *finish = rig.wizard->button(QWizard::FinishButton);
    EXPECT_EQ(finish->text(), "Add Device");
    EXPECT_TRUE(finish->isVisible());
    rig.wizard->accept();
    EXPECT_EQ(rig.wizard->result.name, "Ruida");
    EXPECT_FLOAT_EQ(rig.wizard->result.width, 600.0f);
    // The row shows 400mm, but the result keeps the exact height of 400.5.
    EXPECT_FLOAT_EQ(rig.wizard->result.height, 400.5f);
    EXPECT_EQ(rig.wizard->result.connectionKind, 4);
    // QProcess warns when it is destroyed with its program still running, so the relay is ended
    // and waited for first.
    relay.kill();
    relay.waitForFinished(2000);
}

} // namespace
