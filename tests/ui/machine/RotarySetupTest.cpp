// The rotary set-up dialog on a device that keeps its rotary settings itself and records
// what it is asked.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "ui/machine/RotarySetupDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The four rotary values as the fake device holds them. RotaryDevice and the tests fill it from a
// bare brace list such as {false, 1, 200.0f, 40.0f}, so the order of the fields matters: enabled,
// axis, steps, diameter.
struct RotaryValues
{
    bool enabled = false;
    int axis = 1;
    float steps = 360.0f, diameter = 50.0f;
};

class RotaryDevice : public Protocol_Dummy
{
public:
    RotaryValues stored;
    QStringList calls;
    int failWritesFrom = -1; // the write of that number and later ones fail
    int writes = 0;
    bool inController = false;
    bool GetRotarySettings(bool &e, int &a, float &s, float &d) override
    {
        e = stored.enabled;
        a = stored.axis;
        s = stored.steps;
        d = stored.diameter;
        return true;
    }
    bool SetRotarySettings(bool e, int a, float s, float d) override
    {
        // Logged before the failure check, so a refused write still shows in calls. Only the
        // enabled flag and the axis go into the text; steps and diameter have to be checked on
        // stored.
        calls << QStringLiteral("write %1 %2").arg(e).arg(a);
        // The counter moves only while failWritesFrom is zero or more, because a negative value
        // ends the expression at its left half. With failWritesFrom = 1 the first write compares 0
        // >= 1 and passes, the second compares 1 >= 1 and fails, leaving stored untouched.
        if (failWritesFrom >= 0 && writes++ >= failWritesFrom)
            return false;
        stored = {e, a, s, d};
        return true;
    }
    // Stays outside the write counter, so it still succeeds once SetRotarySettings has begun to
    // fail. The failed-restore test depends on that.
    bool SetRotaryEnabled(bool e) override
    {
        calls << QStringLiteral("enable %1").arg(e);
        stored.enabled = e;
        return true;
    }
    bool RotaryNeedsConnection() override { return inController; }
    bool Frame(const Rect2 &r, const JobOptions &o, float speed, float power, bool, bool wait) override
    {
        // The height is fixed to three decimals because it comes from pi. The unnamed flag before
        // wait is not recorded.
        calls << QStringLiteral("frame %1x%2 speed %3 power %4 axis %5 rotary %6 wait %7")
                     .arg(double(r.width)).arg(double(r.height), 0, 'f', 3).arg(double(speed))
                     .arg(double(power)).arg(o.rotaryAxis).arg(o.rotaryOn).arg(wait);
        return true;
    }
};

class RotarySetup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayUnits(0);
        // Wired before a test calls show(), since the dialog takes its starting values from the
        // device through these pointers.
        dialog.deviceProfile = &profile;
        dialog.protocol = &device;
        dialog.setRotaryMirror = [this](bool on) { mirrorCalls << on; };
    }
    void TearDown() override { SetDisplayUnits(0); }
    // Profile and device are declared before the dialog that points to them, so the dialog is
    // destroyed first.
    DeviceProfile profile;
    RotaryDevice device;
    RotarySetupDialog dialog;
    QVector<bool> mirrorCalls;
};

} // namespace

TEST_F(RotarySetup, TestFrameRunsBeforeTheSettingsComeBack)
{
    device.stored = {false, 1, 200.0f, 40.0f};
    dialog.show();
    // One turn at this diameter is 60 * pi = 188.496 mm, the height expected in the frame call;
    // the stored 40 would give 125.664.
    dialog.sbDiameter->setValue(60.0);
    QTest::mouseClick(dialog.pbTest, Qt::LeftButton);
    ASSERT_EQ(device.calls.size(), 3);
    EXPECT_EQ(device.calls[0], QStringLiteral("write 1 1"));
    // One rotation, 20 mm wide, power 0, waited for.
    EXPECT_EQ(device.calls[1], QStringLiteral("frame 20x188.496 speed 30 power 0 axis 1 rotary 1 wait 1"));
    // The old values go back only after the frame call has returned. The rotary was off before the
    // test run, so the restore writes 0.
    EXPECT_EQ(device.calls[2], QStringLiteral("write 0 1"));
    EXPECT_FALSE(device.stored.enabled);
    EXPECT_FLOAT_EQ(device.stored.steps, 200.0f);
}

TEST_F(RotarySetup, AFailedRestoreLeavesTheRotaryOff)
{
    device.stored = {false, 1, 200.0f, 40.0f};
    device.failWritesFrom = 1; // the test write passes, the restore fails
    dialog.show();
    QTest::mouseClick(dialog.pbTest, Qt::LeftButton);
    // The test write left stored.enabled true and the refused restore could not change it, so it
    // takes the separate enable call to get false here.
    EXPECT_FALSE(device.stored.enabled);
    EXPECT_TRUE(device.calls.contains(QStringLiteral("enable 0")));
    EXPECT_EQ(dialog.lblStatus->text(),
              QStringLiteral("Error: Settings could not be restored to controller after test run"));
}

TEST_F(RotarySetup, OkStoresProfileKeysThenTheProtocolValues)
{
    device.stored = {true, 1, 200.0f, 40.0f};
    dialog.show();
    EXPECT_TRUE(dialog.cbEnableRotary->isChecked());
    EXPECT_DOUBLE_EQ(dialog.sbStepsPerRotation->value(), 200.0);
    // The A axis turns in degrees: 360, locked.
    QTest::mouseClick(dialog.rb_AxisAU, Qt::LeftButton);
    EXPECT_FALSE(dialog.sbStepsPerRotation->isEnabled());
    EXPECT_DOUBLE_EQ(dialog.sbStepsPerRotation->value(), 360.0);
    dialog.rbRollerRotary->setChecked(true);
    dialog.cbMirrorOutput->setChecked(true);
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(device.stored.axis, 3);
    EXPECT_FLOAT_EQ(device.stored.steps, 360.0f);
    // Both start opposite to the expected result, so a getter that left them alone could not pass.
    bool chuck = true, mirror = false;
    float objDiameter = 0.0f;
    EXPECT_TRUE(profile.GetBool("rotaryIsChuck", chuck));
    EXPECT_FALSE(chuck);
    EXPECT_TRUE(profile.GetBool("mirrorRotaryOutput", mirror) && mirror);
    EXPECT_TRUE(profile.GetFloat("rotaryObjDiameter", objDiameter));
    EXPECT_EQ(mirrorCalls, QVector<bool>{true});
}

TEST_F(RotarySetup, AFailedWriteKeepsTheDialogOpenAndAFailedReadStoresNothing)
{
    device.failWritesFrom = 0;
    dialog.show();
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.lblStatus->text(), QStringLiteral("Error: Settings could not be written to controller"));
    bool chuck = false;
    EXPECT_TRUE(profile.GetBool("rotaryIsChuck", chuck)); // written before the protocol write

    RotarySetupDialog unread;
    unread.protocol = &device; // no device profile: nothing read, OK stores nothing
    unread.show();
    // Drops the failed write logged by the first dialog, so that the empty list below speaks for
    // this OK alone.
    device.calls.clear();
    QTest::mouseClick(unread.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(unread.isVisible());
    EXPECT_TRUE(device.calls.isEmpty());
}

TEST_F(RotarySetup, CircumferenceAndDiameterFollowEachOther)
{
    dialog.show();
    dialog.sbCircumference->setValue(314.159);
    // 314.159 / pi falls just short of 100, hence the tolerance.
    EXPECT_NEAR(dialog.sbDiameter->value(), 100.0, 1e-3);
    dialog.rbRollerRotary->click();
    ASSERT_TRUE(dialog.sbDiameter_2->isVisible());
    dialog.sbCircumference->setValue(157.08);
    EXPECT_NEAR(dialog.sbDiameter_2->value(), 50.0, 1e-3);
    // The roller has a diameter box of its own: 157.08 / pi = 50 went there, and the chuck's box
    // keeps its 100.
    EXPECT_NEAR(dialog.sbDiameter->value(), 100.0, 1e-3);
    dialog.sbDiameter_2->setValue(10.0);
    EXPECT_NEAR(dialog.sbCircumference->value(), 31.416, 1e-3);
}
