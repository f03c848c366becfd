// The external axis set-up: both motors' keys, the form's switches, and the test move on
// the emulated board.
#include "tests/laser/galvo/GalvoRig.h"

#include "ui/galvo/ExternalAxisSetup_Galvo.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Signed step counts of the board's axis moves, in order.
QVector<int> AxisMoves(const JczBoardEmulator &board)
{
    // The direction sits in the top bit of the second word and the other 31 bits hold the size, so
    // this is sign and magnitude, not two's complement. A move of -6400 arrives as 0x1900 and
    // 0x8000, and reading the pair as a plain 32-bit integer would give a huge negative number.
    QVector<int> out;
    for (const auto &c : board.Commands())
        if (c.code == 0x0029) {
            const int magnitude = int(c.args[0] | ((c.args[1] & 0x7FFF) << 16));
            out.append(c.args[1] & 0x8000 ? -magnitude : magnitude);
        }
    return out;
}

} // namespace

TEST(ExternalAxisSetup, DefaultsSwitchesAndBothMotorsStored)
{
    GalvoRig rig;
    ExternalAxisSetup_Galvo d;
    d.protocol = rig.protocol.get();
    d.deviceProfile = &rig.profile;
    d.show();
    EXPECT_TRUE(d.rbRotating->isChecked());
    EXPECT_EQ(d.lblStepsPerUnit->text(), QStringLiteral("Steps per rotation"));
    EXPECT_EQ(d.sbStepsPerUnit->value(), 5000.0);
    EXPECT_EQ(d.sbMinSpeed->value(), 500);
    EXPECT_EQ(d.sbMaxSpeed->value(), 3000);
    EXPECT_EQ(d.sbAccelTime->value(), 100);
    EXPECT_EQ(d.sbReturnSpeed->value(), 3000);
    EXPECT_TRUE(d.cbReturnToStart->isChecked());
    EXPECT_TRUE(d.sbReturnSpeed->isEnabled());
    EXPECT_FALSE(d.cbHomeAxis->isChecked());
    EXPECT_FALSE(d.sbHomeSpeed->isEnabled());
    EXPECT_EQ(d.sbHomeTimeout->value(), 10);
    d.cbHomeAxis->setChecked(true);
    EXPECT_TRUE(d.sbHomeTimeout->isEnabled());
    d.cbHomeAxis->setChecked(false);

    // A typed steps value gives way to the record's when the kind changes.
    d.sbStepsPerUnit->setValue(1234);
    d.rbLinear->click();
    EXPECT_EQ(d.lblStepsPerUnit->text(), QStringLiteral("Steps per mm"));
    EXPECT_EQ(d.sbStepsPerUnit->value(), 5000.0);
    // Each motor keeps its own kind.
    d.rbMotor2->click();
    EXPECT_EQ(d.motor, 1);
    EXPECT_TRUE(d.rbRotating->isChecked());
    // Changed on motor 2 before going back to motor 1. The 3000 read there shows that an edit
    // stays with the motor it was made on.
    d.sbMaxSpeed->setValue(4000);
    d.rbMotor1->click();
    EXPECT_EQ(d.motor, 0);
    EXPECT_TRUE(d.rbLinear->isChecked());
    EXPECT_EQ(d.sbMaxSpeed->value(), 3000);
    d.rbMotor2->click();
    d.sbMaxSpeed->setValue(4500);
    d.accept();

    // OK writes all twelve keys of both motors; the motor shown last takes the form.
    const QJsonObject &keys = rig.profile.Settings;
    // Both motors have to be complete even though motor 2 was the one on show when OK was pressed.
    // The streamed motor and suffix name the missing key when a check fails.
    for (const char *suffix : {"Axis", "Steps", "MinSpeed", "MaxSpeed", "AccelTime", "ReturnSpeed",
                               "ReturnToStart", "HomeSpeed", "DoHome", "HomeTimeout", "IsRotary",
                               "Reverse"})
        for (const char *motor : {"external0_", "external1_"})
            EXPECT_TRUE(keys.contains(QLatin1String(motor) + QLatin1String(suffix))) << motor << suffix;
    EXPECT_FALSE(keys.value(QStringLiteral("external0_IsRotary")).toBool());
    EXPECT_TRUE(keys.value(QStringLiteral("external1_IsRotary")).toBool());
    EXPECT_EQ(keys.value(QStringLiteral("external1_MaxSpeed")).toInt(), 4500);
    EXPECT_EQ(keys.value(QStringLiteral("external0_MaxSpeed")).toInt(), 3000);
    EXPECT_EQ(d.motor, 1);

    // Opened again, the stored values show; Cancel stores nothing.
    ExternalAxisSetup_Galvo again;
    // No device profile is set on this second dialog, yet it shows the stored 4500. The motor is
    // chosen before show(), and the radio button follows it.
    again.protocol = rig.protocol.get();
    again.motor = 1;
    again.show();
    EXPECT_TRUE(again.rbMotor2->isChecked());
    EXPECT_EQ(again.sbMaxSpeed->value(), 4500);
    again.sbMaxSpeed->setValue(100);
    again.reject();
    // keys is a reference to the rig's live settings, not a copy, so a value written by Cancel
    // would show up here.
    EXPECT_EQ(keys.value(QStringLiteral("external1_MaxSpeed")).toInt(), 4500);
}

TEST(ExternalAxisSetup, TestMovesOneTurnOutAndBack)
{
    // The expected wait fits 6400 / 3000 s, which is 2133 ms, plus 450 ms. The linear case below
    // fits fifty times that travel, 106666 ms, plus the same 450 ms.
    EXPECT_EQ(ExternalAxisSetup_Galvo::TestWaitMs([] {
                  ExternalAxisSettings s;
                  s.steps = 6400;
                  return s;
              }()),
              2583);
    ExternalAxisSettings linear;
    linear.steps = 6400;
    linear.isRotary = false;
    EXPECT_EQ(ExternalAxisSetup_Galvo::TestWaitMs(linear), 107116);

    GalvoRig rig(QJsonObject{{"external0_Steps", 6400}});
    ASSERT_TRUE(rig.Start());
    // The pause is static and so shared by all dialogs. Ten milliseconds keep the return move from
    // slowing the test, and the last line sets 1000 again for whatever runs next in the process.
    ExternalAxisSetup_Galvo::returnPauseMs = 10;
    ExternalAxisSetup_Galvo d;
    d.protocol = rig.protocol.get();
    d.deviceProfile = &rig.profile;
    d.show();
    // Cleared after start-up and show(), so that the list read below holds just the moves of the
    // button press.
    rig.board->ClearRecords();
    d.pbTest->click();
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(AxisMoves(*rig.board), (QVector<int>{6400, -6400}));

    // Ticked without OK: the test move takes the direction from the form, so both signs flip while
    // the stored key stays absent.
    d.cbReverseAxis->setChecked(true);
    rig.board->ClearRecords();
    d.pbTest->click();
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(AxisMoves(*rig.board), (QVector<int>{-6400, 6400}));
    // the test's values reach the device only through OK
    d.reject();
    EXPECT_FALSE(rig.profile.Settings.contains(QStringLiteral("external0_Reverse")));

    // without a device profile nothing moves
    ExternalAxisSetup_Galvo none;
    none.protocol = rig.protocol.get();
    none.show();
    rig.board->ClearRecords();
    none.pbTest->click();
    EXPECT_TRUE(AxisMoves(*rig.board).isEmpty());
    ExternalAxisSetup_Galvo::returnPauseMs = 1000;
}
