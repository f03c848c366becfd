#include "CoreGui/laser/ConnectionKinds.h"
#include "core/base/DspScramble.h"
#include "laser/discovery/DeviceDiscovery.h"
#include "tests/CoreGui/laser/PtyPair.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/laser/galvo/JczBoardEmulator.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "ui/devices/DeviceDiscoveryWizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <limits>

namespace {

bool ProcessHoldsOpen(const QString &path)
{
    QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            return true;
    return false;
}

SerialPortCandidate Port(const QString &name, quint16 vendor = 0, quint16 product = 0)
{
    SerialPortCandidate c;
    c.name = c.location = name;
    c.vendorId = vendor;
    c.productId = product;
    return c;
}

UsbDeviceRecord Usb(int index, quint16 vendor, quint16 product)
{
    UsbDeviceRecord r;
    r.index = index;
    r.address = 10 + index;
    r.vendorId = vendor;
    r.productId = product;
    r.openable = true;
    return r;
}

// Lists what the test gives and makes the connections it asks for; the serial kind is the
// real one (pseudo-terminals).
class FakeDiscoverySystem : public DiscoverySystem
{
public:
    QList<SerialPortCandidate> SerialPorts() override
    {
        if (listing)
            listing();
        return ports;
    }
    QStringList FtdiSerialNumbers() override { return ftdi; }
    bool UsbDevices(QVector<UsbDeviceRecord> &devices) override
    {
        devices = usb;
        return true;
    }
    Connection *CreateConnection(int kind, bool threaded) override
    {
        ++created[kind];
        if (make)
            if (Connection *c = make(kind))
                return c;
        return DiscoverySystem::CreateConnection(kind, threaded);
    }
    QList<SerialPortCandidate> ports;
    QStringList ftdi;
    QVector<UsbDeviceRecord> usb;
    std::function<Connection *(int kind)> make;
    std::function<void()> listing; // called as a scan lists the ports
    QMap<int, int> created;
};

struct WizardRig
{
    explicit WizardRig(std::shared_ptr<FakeDiscoverySystem> fake) : system(std::move(fake))
    {
        DeviceDiscoveryWizard::SetDiscoverySystem(system);
        wizard = std::make_unique<DeviceDiscoveryWizard>();
        wizard->show();
        QApplication::processEvents();
    }
    ~WizardRig()
    {
        wizard.reset();
        DeviceDiscoveryWizard::SetDiscoverySystem(nullptr);
    }
    void Click(QWizard::WizardButton which)
    {
        QTest::mouseClick(wizard->button(which), Qt::LeftButton);
        QApplication::processEvents();
    }
    void ClickRow(int row)
    {
        QTreeWidget *tv = wizard->tvDevices;
        const QRect r = tv->visualItemRect(tv->topLevelItem(row));
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, r.center());
    }
    std::shared_ptr<FakeDiscoverySystem> system;
    std::unique_ptr<DeviceDiscoveryWizard> wizard;
};

} // namespace

// The G-code emulator on a pseudo-terminal, the DSP emulator on 127.0.0.1 behind the FTDI
// slot, an emulated JCZ board and an unsupported board on USB, and a port that never answers.
TEST(DeviceDiscoveryWizard, FindsEmulatedControllersAndClosesEveryPort)
{
    RegisterConnectionKinds();
    kxtest::DspEmulatorProcess ruida(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                     dsptest::RuidaRegisters(0x6500));
    ASSERT_TRUE(ruida.Ready());
    kxtest::GcodeEmulatorProcess grbl;
    ASSERT_FALSE(grbl.port().isEmpty());
    PtyPair silent;
    ASSERT_TRUE(silent.IsValid());

    auto fake = std::make_shared<FakeDiscoverySystem>();
    fake->ftdi = QStringList{QStringLiteral("RD0001")};
    fake->ports = {Port(grbl.port()), Port(silent.SlaveName(), 0x2341, 0x0043)};
    fake->usb = {Usb(0, 0x9588, 0x9899), Usb(1, 0x1A86, 0x5512), Usb(2, 0x1234, 0x5678)};
    fake->make = [port = ruida.Port()](int kind) -> Connection * {
        if (kind == 1)
            return dsptest::Udp(port).release();
        if (kind == 5) {
            auto *board = new JczBoardEmulator;
            board->SetBoardKind(4);
            return board;
        }
        return nullptr;
    };
    WizardRig rig(fake);
    bool chosen = false;
    rig.wizard->deviceChosen = [&](const DiscoveredDevice &d) {
        chosen = d.Name == QLatin1String("GRBL");
    };
    rig.Click(QWizard::NextButton);

    const QStringList expected = {
        // The FTDI slot is reached over UDP here: the row names the link really used.
        QStringLiteral("Ruida 644XG (600mm x 400mm) at RD0001 | (DSP) | Ethernet/UDP"),
        QStringLiteral("GRBL (400mm x 300mm) at %1 115200 baud | (GCode) | Serial/USB").arg(grbl.port()),
        QStringLiteral("JCZFiber (LMC4) (110mm x 110mm) | (Galvo) | USB"),
        QStringLiteral("LihuiyuLabs (Not Supported) (0mm x 0mm) | (Not Supported) | USB"),
    };
    EXPECT_EQ(rig.wizard->RowTexts().join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_FALSE(ProcessHoldsOpen(grbl.port()));
    EXPECT_FALSE(ProcessHoldsOpen(silent.SlaveName()));
    // Both serial ports were opened (the silent one too; a slow open is retried with DTR).
    EXPECT_GE(fake->created.value(0), 2);
    EXPECT_EQ(rig.wizard->button(QWizard::FinishButton)->text(), QStringLiteral("Add Device"));
    EXPECT_TRUE(rig.wizard->button(QWizard::FinishButton)->isEnabled());

    rig.ClickRow(3);
    EXPECT_EQ(rig.wizard->lblStatus->text(),
              QStringLiteral("The selected device is not currently supported by KerfXpert."));
    EXPECT_FALSE(rig.wizard->button(QWizard::FinishButton)->isEnabled());

    rig.ClickRow(1);
    EXPECT_TRUE(rig.wizard->lblStatus->text().isEmpty());
    ASSERT_TRUE(rig.wizard->button(QWizard::FinishButton)->isEnabled());
    rig.Click(QWizard::FinishButton);
    EXPECT_TRUE(chosen);
    const DiscoveredDevice &d = rig.wizard->SelectedDevice;
    EXPECT_EQ(d.Name, QLatin1String("GRBL"));
    EXPECT_EQ(d.Port, grbl.port());
    EXPECT_FLOAT_EQ(d.Width, 400.0f);
    EXPECT_FLOAT_EQ(d.Height, 300.0f);
    EXPECT_FLOAT_EQ(d.Motion.maxSpeedX, 100.0f);
    EXPECT_EQ(d.ConnectionType, 0);

    // Only register reads reached the DSP controller: no job, no move.
    for (const QString &line : ruida.LogLines())
        EXPECT_FALSE(line.startsWith(QLatin1String("DATA")) || line.startsWith(QLatin1String("START")))
            << line.toStdString();
}

// Cancel on the progress dialog while a probe holds a port: the scan stops there, every
// port it opened is closed and the next port is never touched.
TEST(DeviceDiscoveryWizard, CancelDuringScanClosesEveryPort)
{
    PtyPair first, second;
    ASSERT_TRUE(first.IsValid() && second.IsValid());
    auto fake = std::make_shared<FakeDiscoverySystem>();
    fake->ports = {Port(first.SlaveName()), Port(second.SlaveName())};
    fake->usb = {Usb(0, 0x1A86, 0x5512)};
    WizardRig rig(fake);

    bool clicked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QProgressDialog *dialog = rig.wizard->ScanProgress();
        if (clicked || !dialog || !dialog->isVisible() || !ProcessHoldsOpen(first.SlaveName()))
            return;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Cancel")) {
                clicked = true;
                QTest::mouseClick(b, Qt::LeftButton);
            }
    });
    poll.start();
    rig.Click(QWizard::NextButton);
    poll.stop();

    EXPECT_TRUE(clicked);
    EXPECT_TRUE(rig.wizard->LastScanCancelled());
    EXPECT_EQ(rig.wizard->ScanProgress(), nullptr);
    EXPECT_FALSE(ProcessHoldsOpen(first.SlaveName()));
    EXPECT_FALSE(ProcessHoldsOpen(second.SlaveName()));
    EXPECT_TRUE(rig.wizard->RowTexts().isEmpty()); // the USB pass never ran
    EXPECT_FALSE(rig.wizard->button(QWizard::FinishButton)->isEnabled());
    EXPECT_FALSE(rig.wizard->lblStatus->text().isEmpty());
    EXPECT_TRUE(second.ReadMaster(1, 100).isEmpty());
}

// Back and Next scan again from an empty list; a cancelled wizard keeps the defaults.
TEST(DeviceDiscoveryWizard, RescanStartsFromAnEmptyList)
{
    auto fake = std::make_shared<FakeDiscoverySystem>();
    fake->usb = {Usb(0, 0x1A86, 0x5512)};
    WizardRig rig(fake);
    rig.Click(QWizard::NextButton);
    ASSERT_EQ(rig.wizard->RowTexts().size(), 1);
    EXPECT_FALSE(rig.wizard->button(QWizard::FinishButton)->isEnabled());
    rig.Click(QWizard::BackButton);
    rig.Click(QWizard::NextButton);
    EXPECT_EQ(rig.wizard->RowTexts().size(), 1);
    fake->usb.clear();
    rig.Click(QWizard::BackButton);
    rig.Click(QWizard::NextButton);
    EXPECT_TRUE(rig.wizard->RowTexts().isEmpty());
    EXPECT_FALSE(rig.wizard->button(QWizard::FinishButton)->isEnabled());
    rig.Click(QWizard::CancelButton);
    EXPECT_TRUE(rig.wizard->SelectedDevice.Name.isEmpty());
    EXPECT_EQ(rig.wizard->SelectedDevice.BaudRate, 115200);
}

// What a controller reports is checked before it reaches the list.
TEST(DeviceDiscoveryWizard, ControllerFiguresAreCheckedBeforeTheList)
{
    DeviceDiscovery discovery(std::make_shared<FakeDiscoverySystem>());
    DiscoveredDevice d;
    d.Name = QStringLiteral("Ruida");
    d.DisplayName = QStringLiteral("Ruida \x01\x1b[2J644XG");
    d.Width = std::numeric_limits<float>::quiet_NaN();
    d.Height = 1.0e9f;
    d.Motion.maxSpeedX = std::numeric_limits<float>::infinity();
    d.Motion.maxAccelY = -3.0f;
    discovery.AddFoundDevice(d);
    ASSERT_EQ(discovery.FoundDevices.size(), 1);
    const DiscoveredDevice &c = discovery.FoundDevices[0];
    EXPECT_EQ(c.DisplayName, QStringLiteral("Ruida [2J644XG"));
    EXPECT_EQ(c.Width, 0.0f);
    EXPECT_EQ(c.Height, 0.0f);
    EXPECT_EQ(c.Motion.maxSpeedX, MotionSimParams().maxSpeedX);
    EXPECT_EQ(c.Motion.maxAccelY, MotionSimParams().maxAccelY);
    EXPECT_EQ(DeviceDiscoveryWizard::RowText(c), QStringLiteral("Ruida [2J644XG (0mm x 0mm) 115200 baud"));
    EXPECT_EQ(DeviceDiscovery::JczBoardName(7), QStringLiteral("Unknown"));
    EXPECT_EQ(DeviceDiscovery::JczBoardName(6), QStringLiteral("LMC-Dynamic"));
}

// An FTDI serial port that never answers: the Ruida, TopWisdom and G-code probes each time
// out on it, nothing is listed and the port is closed again.
TEST(DeviceDiscoveryWizard, SilentFtdiPortTimesOutInEveryProbe)
{
    PtyPair silent;
    ASSERT_TRUE(silent.IsValid());
    auto fake = std::make_shared<FakeDiscoverySystem>();
    fake->ports = {Port(silent.SlaveName(), 0x0403, 0x6001)};
    WizardRig rig(fake);
    // The first page and the empty result both say where a network laser is added.
    const QString network = QStringLiteral("A laser on the network (Ethernet or Wi-Fi) is not found by this scan: "
                                           "add it with Create Manually in the device list, choosing Ethernet/UDP "
                                           "as its connection and typing its address.");
    EXPECT_TRUE(rig.wizard->lblNetwork->isVisible());
    EXPECT_EQ(rig.wizard->lblNetwork->text(), network);
    rig.Click(QWizard::NextButton);
    EXPECT_TRUE(rig.wizard->RowTexts().isEmpty());
    EXPECT_FALSE(rig.wizard->LastScanCancelled());
    EXPECT_EQ(rig.wizard->lblStatus->text(), QStringLiteral("No devices were found.\n") + network);
    EXPECT_FALSE(rig.wizard->button(QWizard::FinishButton)->isEnabled());
    EXPECT_GE(fake->created.value(0), 3); // Ruida, TopWisdom, G-code (its DTR retry when slow)
    EXPECT_FALSE(ProcessHoldsOpen(silent.SlaveName()));
}

// Scanning again: while the new scan runs, neither the last scan's rows nor its "No devices
// were found." are on show.
TEST(DeviceDiscoveryWizard, RescanShowsNothingOfTheLastScanWhileItRuns)
{
    auto fake = std::make_shared<FakeDiscoverySystem>();
    WizardRig rig(fake);
    rig.Click(QWizard::NextButton);
    ASSERT_TRUE(rig.wizard->lblStatus->text().startsWith(QStringLiteral("No devices were found.\n")));
    QStringList during;
    fake->listing = [&] {
        during << rig.wizard->lblStatus->text() + QStringLiteral(" rows=")
                + QString::number(rig.wizard->tvDevices->topLevelItemCount());
    };
    rig.Click(QWizard::BackButton);
    rig.Click(QWizard::NextButton);
    ASSERT_FALSE(during.isEmpty());
    for (const QString &seen : during)
        EXPECT_EQ(seen, QStringLiteral("Scanning for connected devices... rows=0"));
    EXPECT_TRUE(rig.wizard->lblStatus->text().startsWith(QStringLiteral("No devices were found.\n")))
        << rig.wizard->lblStatus->text().toStdString();
}

// A typed link to a terminal where no controller answers: probed, and the wizard says so.
TEST(DeviceDiscoveryWizard, TypedPortWhereNothingAnswersIsNamed)
{
    PtyPair silent;
    ASSERT_TRUE(silent.IsValid());
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("rfcomm-laser"));
    ASSERT_TRUE(QFile::link(silent.SlaveName(), link));
    auto fake = std::make_shared<FakeDiscoverySystem>();
    WizardRig rig(fake);
    rig.wizard->leExtraPort->setText(link);
    rig.Click(QWizard::NextButton);
    EXPECT_TRUE(rig.wizard->RowTexts().isEmpty());
    // Where network lasers are added, then the port that gave no answer.
    const QString status = rig.wizard->lblStatus->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("No devices were found.\nA laser on the network"))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QStringLiteral("\nNo controller answered on ") + link)) << status.toStdString();
    EXPECT_GE(fake->created.value(0), 1); // the link was opened for the probe
    EXPECT_FALSE(ProcessHoldsOpen(silent.SlaveName()));
}

// A Ruida on an FTDI serial port: found by the Ruida probe, so neither the TopWisdom nor
// the G-code probe opens that port again.
TEST(DeviceDiscoveryWizard, RuidaOnAnFtdiPortEndsThatPort)
{
    RegisterConnectionKinds();
    QStringList args = dsptest::RuidaRegisters(0x6500);
    args << QStringLiteral("--serial");
    kxtest::DspEmulatorProcess ruida(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], args);
    ASSERT_TRUE(ruida.Ready());
    auto fake = std::make_shared<FakeDiscoverySystem>();
    fake->ports = {Port(ruida.Target(), 0x0403, 0x6001)};
    WizardRig rig(fake);
    rig.Click(QWizard::NextButton);
    EXPECT_EQ(rig.wizard->RowTexts().join(QLatin1Char('\n')).toStdString(),
              QStringLiteral("Ruida 644XG (600mm x 400mm) at %1 | (DSP) | Serial/USB")
                  .arg(ruida.Target())
                  .toStdString());
    EXPECT_EQ(fake->created.value(0), 1);
    EXPECT_FALSE(ProcessHoldsOpen(ruida.Target()));
    ASSERT_EQ(rig.wizard->FoundDevices().size(), 1);
    EXPECT_TRUE(rig.wizard->FoundDevices()[0].IsDSP);
    EXPECT_EQ(rig.wizard->FoundDevices()[0].BaudRate, 0);
}
