// The focus calibration wizard on real widgets against a Vantorex 2 emulator: the
// connection watch, the burnt pattern read back from the emulator, the stored Z offset and
// Cancel on every page.
#include "tests/ui/devices/VendorRig.h"

#include "ui/devices/Vantorex2CalibrateWizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vendortest;

namespace {

void Click(QWizard &w, QWizard::WizardButton which)
{
    QAbstractButton *b = w.button(which);
    ASSERT_TRUE(b && b->isEnabled()) << "button " << int(which) << " on page " << w.currentId();
    QTest::mouseClick(b, Qt::LeftButton);
}

// The Z heights and the cut (G1) lines of a program text, read by the test itself.
QList<int> ZWords(const QString &text)
{
    QList<int> out;
    static const QRegularExpression z(QStringLiteral("Z([0-9]+)"));
    for (auto it = z.globalMatch(text); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

QString ProgramResource()
{
    QFile f(QStringLiteral(":/res/vantorex/vantorex2-calibration.gc"));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

} // namespace

TEST(Vantorex2Calibrate, WatchesTheConnectionThenBurnsThePatternForTheTrayAndStoresTheMean)
{
    V2Rig rig;
    ASSERT_TRUE(rig.v2.IsConnected());
    App().CurrentConnection = nullptr; // not plugged in yet
    Vantorex2CalibrateWizard wizard;
    wizard.deviceProfile = &rig.profile;
    wizard.protocol = &rig.v2;
    wizard.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Vantorex2 Calibration"));
    EXPECT_EQ(wizard.lblConnectStatus->text(),
              QStringLiteral("Vantorex 2 not detected. Ensure it is turned on and connected via USB."));
    Spin(400);
    EXPECT_EQ(wizard.lblConnectStatus->text(),
              QStringLiteral("Vantorex not detected. Ensure it is turned on and connected via USB."));
    EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
    App().CurrentConnection = &rig.serial;
    Spin(400);
    EXPECT_EQ(wizard.lblConnectStatus->text(),
              QStringLiteral("Vantorex detected. You are ready to start the calibration process."));
    const int before = rig.Settled(600).size();

    Click(wizard, QWizard::NextButton);
    Click(wizard, QWizard::NextButton);
    ASSERT_EQ(wizard.currentId(), 2);
    wizard.cbSupportHeight->setCurrentIndex(1); // the metal tray
    Click(wizard, QWizard::NextButton);
    Spin(200);
    EXPECT_EQ(rig.emu.LogLines().size(), before) << "nothing moves before page 4";
    rig.profile.SetFloat("CalibrationZOffset", 1.5f);
    Click(wizard, QWizard::NextButton);
    ASSERT_EQ(wizard.currentId(), 4);
    EXPECT_DOUBLE_EQ(wizard.wizardPage5->sbCalibrateVertical->value(), 1.5);
    EXPECT_DOUBLE_EQ(wizard.wizardPage5->sbCalibrateHorizontal->value(), 1.5);
    EXPECT_TRUE(wizard.lblSendStatus->isHidden()) << wizard.lblSendStatus->text().toStdString();

    // What the machine ran: every line of the program, each height 16 mm up but the park.
    const QStringList runLog = rig.Settled(20000).mid(before);
    const QVector<Executed> ran = ReadExecuted(runLog);
    QString program;
    for (const QString &l : ProgramResource().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty() && !l.startsWith(QLatin1Char(';')))
            program += l + QLatin1Char('\n');
    QString executed;
    bool anyOn = false;
    for (const Executed &e : ran) {
        if (e.line == QLatin1String("M400"))
            continue;
        executed += e.line + QLatin1Char('\n');
        anyOn = anyOn || e.laser;
    }
    QList<int> expected;
    for (int z : ZWords(program))
        expected << (z == 50 ? 50 : z + 16);
    EXPECT_EQ(ZWords(executed), expected);
    EXPECT_EQ(executed.count(QLatin1Char('\n')), program.count(QLatin1Char('\n')));
    EXPECT_TRUE(executed.contains(QLatin1String("G1 X282 Z32 F1000 S.80\n")));
    EXPECT_TRUE(anyOn);
    ASSERT_FALSE(ran.isEmpty());
    EXPECT_FALSE(ran.last().laser);
    EXPECT_DOUBLE_EQ(ran.last().x, 0.0);
    EXPECT_DOUBLE_EQ(ran.last().y, 300.0);

    wizard.wizardPage5->sbCalibrateVertical->setValue(2.0);
    QTest::keyClick(wizard.wizardPage5->sbCalibrateHorizontal, Qt::Key_Down); // 1.5 -> 1.4
    wizard.wizardPage5->sbCalibrateHorizontal->setValue(1.5);
    EXPECT_EQ(wizard.lblComputedCalibration->text(), QStringLiteral("Computed calibration value:    2 mm"));
    Click(wizard, QWizard::NextButton);
    float stored = 0.0f;
    EXPECT_TRUE(rig.profile.GetFloat("CalibrationZOffset", stored));
    EXPECT_FLOAT_EQ(stored, 1.75f);
    Click(wizard, QWizard::FinishButton);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST(Vantorex2Calibrate, SupportAdjustmentAndComputedText)
{
    EXPECT_EQ(Vantorex2CalibrateWizard::AdjustForSupport("G0 Z0\nG1 X1 Z16\nG0 Z50\nG0 Z7 X2\n", 1),
              QByteArray("G0 Z16\nG1 X1 Z32\nG0 Z50\nG0 Z23 X2\n"));
    EXPECT_EQ(Vantorex2CalibrateWizard::AdjustForSupport("G0 Z0\n", 0), QByteArray("G0 Z0\n"));
    EXPECT_EQ(Vantorex2CalibrateWizard::AdjustForSupport("Z\nZ", 1), QByteArray("Z\nZ"));
    EXPECT_EQ(Vantorex2CalibrateWizard::ComputedText(2.0, 1.5), QStringLiteral("Computed calibration value:    2 mm"));
    EXPECT_EQ(Vantorex2CalibrateWizard::ComputedText(12.5, 12.5), QStringLiteral("Computed calibration value: 1e+01 mm"));
    // The program: whole non-negative heights only, 50 the only one above 16.
    const QString program = ProgramResource();
    ASSERT_FALSE(program.isEmpty());
    const QList<int> zs = ZWords(program);
    EXPECT_EQ(program.count(QLatin1Char('Z')), zs.size());
    const QSet<int> heights(zs.begin(), zs.end());
    for (int z : heights)
        EXPECT_TRUE(z <= 16 || z == 50) << z;
    EXPECT_EQ(heights.size(), 18);
}

// Cancel on every page: nothing ran before page 4; a pattern still burning is stopped;
// the laser is off at the end.
TEST(Vantorex2Calibrate, CancelOnEveryPageLeavesTheLaserOff)
{
    // A machine that takes its time over each line, so that a cancel finds the pattern running.
    V2Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("15")});
    ASSERT_TRUE(rig.v2.IsConnected());
    for (int page = 0; page <= 5; ++page) {
        const int before = rig.Settled(800).size();
        auto wizard = std::make_unique<Vantorex2CalibrateWizard>();
        wizard->deviceProfile = &rig.profile;
        wizard->protocol = &rig.v2;
        wizard->show();
        Spin(400);
        for (int i = 0; i < page; ++i)
            Click(*wizard, QWizard::NextButton);
        ASSERT_EQ(wizard->currentId(), page);
        if (page >= 4)
            Spin(300); // part of the pattern burnt
        Click(*wizard, QWizard::CancelButton);
        EXPECT_EQ(wizard->result(), QDialog::Rejected);
        wizard.reset();
        const QStringList log = rig.Settled(20000).mid(before);
        const QVector<Executed> ran = ReadExecuted(log);
        if (page < 4) {
            EXPECT_TRUE(ran.isEmpty()) << page;
            continue;
        }
        ASSERT_FALSE(ran.isEmpty()) << page;
        // Stopped by the kill or run to its end: either way the laser is off.
        const bool killed = log.contains(QStringLiteral("RESET laser=off"));
        EXPECT_TRUE(killed || !ran.last().laser) << page << " " << log.last().toStdString();
        if (page == 4) {
            EXPECT_TRUE(killed) << "a cancelled pattern does not burn on";
        }
    }
}
