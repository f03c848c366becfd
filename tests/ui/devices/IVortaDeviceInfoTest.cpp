// The iVorta device information dialog against the G-code emulator answering the iVorta's
// information and analogue queries; garbage and oversized answers.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "core/device/DeviceProfile.h"
#include "laser/fabkit/Protocol_FabKit.h"
#include "tests/support/WaitFor.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"
#include "ui/devices/IVortaDeviceInfo.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct IVortaRig
{
    explicit IVortaRig(const QStringList &args) : emu(QStringLiteral("grbl"), args)
    {
        profile.HomeOnStartup = false;
        profile.Settings[QStringLiteral("EnableDTR")] = true;
        ConnectOnEmulator(iv, profile, serial, &messages, emu.port());
    }
    int Queries() const { return emu.LogLines().filter(QRegularExpression(QStringLiteral("^Q 17[78]$"))).size(); }
    kxtest::GcodeEmulatorProcess emu;
    RecordedMessages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_GRBL_iVorta iv;
};

// The temperature of a reading, worked out here from the sensor's formula.
double Celsius(int reading)
{
    const double volts = (reading * 3300 / 4096) / 1000.0;
    const double ohms = (volts * 42 + 306) / (3060 - volts * 21) * 1000;
    return (ohms - 100) / 0.3908019959926605;
}

} // namespace

TEST(IVortaDeviceInfo, ShowsTheControllersNameVersionsAndTemperaturesAndRefreshes)
{
    IVortaRig rig({"--ivorta-info", "INFO:NM:iVorta One,HV:2.1,SV:3.0.7", "--ivorta-adc", "ST;ADC:1200,0,2048,1600"});
    ASSERT_TRUE(rig.iv.IsConnected());
    IVortaDeviceInfo dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("iVorta"));
    EXPECT_EQ(dialog.lblName->text(), QStringLiteral("0"));
    dialog.protocol = &rig.iv;
    dialog.show();
    // The first query needs no click.
    ASSERT_TRUE(WaitFor([&] { return dialog.lblName->text() == QLatin1String("iVorta One"); }, 8000));
    EXPECT_EQ(dialog.lblHardwareVersion->text(), QStringLiteral("2.1"));
    EXPECT_EQ(dialog.lblSoftwareVersion->text(), QStringLiteral("3.0.7"));
    // Room from reading 0, outlet from reading 3, tank from reading 2.
    EXPECT_NEAR(dialog.lblRoomTemp->text().toDouble(), Celsius(1200), 1e-3);
    EXPECT_NEAR(dialog.lblOutletTemp->text().toDouble(), Celsius(1600), 1e-3);
    EXPECT_NEAR(dialog.lblTankTemp->text().toDouble(), Celsius(2048), 1e-3);
    EXPECT_EQ(dialog.lblRoomTemp->text(), QString::number(double(rig.iv.temperatures[0]), 'g', 6));
    EXPECT_TRUE(dialog.lblStatus->isHidden());
    EXPECT_EQ(rig.Queries(), 2);
    QTest::mouseClick(dialog.pbRefresh, Qt::LeftButton);
    EXPECT_EQ(rig.Queries(), 4);
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(IVortaDeviceInfo, GarbageAndOversizedAnswersShowNoMoreThanALabelHolds)
{
    // A long name with control characters is cut for its label; an answer longer than the
    // link takes is dropped there, and the dialog shows what it held before.
    for (const int length : {300, 5000}) {
        const QString info = QStringLiteral("INFO:NM:") + QString(length, QLatin1Char('N'))
            + QStringLiteral("\t\x01,HV:\x7f,SV:1");
        IVortaRig rig({"--ivorta-info", info, "--ivorta-adc", "junk;ADC:x,y"});
        ASSERT_TRUE(rig.iv.IsConnected());
        IVortaDeviceInfo dialog;
        dialog.protocol = &rig.iv;
        dialog.show();
        ASSERT_TRUE(WaitFor([&] { return rig.Queries() == 2; }, 8000)) << length;
        QTest::qWait(300); // the refresh returns once both answers are in
        if (length == 300) {
            EXPECT_EQ(dialog.lblName->text().size(), 64);
            EXPECT_TRUE(dialog.lblName->text().startsWith(QStringLiteral("NNNN")));
            EXPECT_EQ(dialog.lblHardwareVersion->text(), QString());
            EXPECT_EQ(dialog.lblSoftwareVersion->text(), QStringLiteral("1"));
        } else {
            EXPECT_EQ(dialog.lblName->text(), QString());
            EXPECT_EQ(dialog.lblSoftwareVersion->text(), QString());
        }
        // The readings "x,y" parse as 0, 0: too few for a temperature, which keeps 0.
        EXPECT_EQ(dialog.lblRoomTemp->text(), QString::number(double(rig.iv.temperatures[0]), 'g', 6));
        QTest::mouseClick(dialog.pbRefresh, Qt::LeftButton);
        EXPECT_EQ(rig.Queries(), 4);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST(IVortaDeviceInfo, WithoutAProtocolSaysSo)
{
    IVortaDeviceInfo dialog;
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return !dialog.lblStatus->isHidden(); }, 2000));
    EXPECT_EQ(dialog.lblStatus->text(), QStringLiteral("No iVorta laser is selected."));
    EXPECT_EQ(dialog.lblName->text(), QStringLiteral("0"));
}
