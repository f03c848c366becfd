// The auto-feed settings dialog: what it shows for each controller family and where it
// stores the values.
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/Project.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/dsp/Protocol_Trocen.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/machine/FeederOptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Opens the auto-feed dialog on an in-memory project and device profile, works its widgets like a
// user and checks widget state, the profile's "Feeder_" keys and project.autoFeed. The fixture
// makes its own project the current one, since the dialog is handed a profile and a protocol but
// no project. Display units are global, so TearDown sets them back to 0 after the test that
// changes them.
class Feeder : public ::testing::Test
{
protected:
    void TearDown() override { SetDisplayUnits(0); }
    Project project;
    // Declared after project, so it is destroyed first and the scope ends while the project still
    // exists.
    kxtest::ScopedProject useProject{&project};
    DeviceProfile profile;
};

} // namespace

TEST_F(Feeder, OptionalRowsFollowTheController)
{
    Protocol_Trocen trocen;
    Protocol_Ruida ruida;
    Protocol_Dummy other;
    const struct
    {
        Protocol *protocol;
        bool feedFirst, pause, delay;
    } cases[] = {{&trocen, false, false, true}, {&ruida, true, true, false}, {&other, false, false, false}};
    for (const auto &c : cases) {
        FeederOptions dialog;
        // The protocol has to be set before show(). The visibility checks need the window shown as
        // well, because Qt reports a child of a hidden window as not visible.
        dialog.protocol = c.protocol;
        dialog.show();
        EXPECT_EQ(dialog.cbFeedFirst->isVisible(), c.feedFirst);
        EXPECT_EQ(dialog.cbPauseAfterFeed->isVisible(), c.pause);
        EXPECT_EQ(dialog.sbFeedDelay->isVisible(), c.delay);
        EXPECT_EQ(dialog.lblFeedDelay->isVisible(), c.delay);
    }
}

TEST_F(Feeder, ManualDistanceOnlyWhileFeedingIsOn)
{
    FeederOptions dialog;
    dialog.show();
    EXPECT_FALSE(dialog.sbDistance->isEnabled());
    // Index 2 is the manual distance, but choosing it is not enough while feeding is off. The
    // steps below try each condition alone, then both, then take each away again.
    dialog.cbDistanceType->setCurrentIndex(2);
    EXPECT_FALSE(dialog.sbDistance->isEnabled());
    dialog.cbEnableFeeding->setChecked(true);
    EXPECT_TRUE(dialog.sbDistance->isEnabled());
    EXPECT_TRUE(dialog.sbRepeatCount->isEnabled());
    // With feeding still on, another distance type disables the field again.
    dialog.cbDistanceType->setCurrentIndex(0);
    EXPECT_FALSE(dialog.sbDistance->isEnabled());
    dialog.cbDistanceType->setCurrentIndex(2);
    dialog.cbEnableFeeding->setChecked(false);
    EXPECT_FALSE(dialog.sbDistance->isEnabled());
    EXPECT_FALSE(dialog.sbRepeatCount->isEnabled());
}

TEST_F(Feeder, OkStoresKeysAndTheProjectRecordCancelNothing)
{
    // With units 2 the dialog takes inches, so a distance of 1.0 must be stored as 25.4, while the
    // delay of 0.5 passes through unconverted.
    SetDisplayUnits(2);
    {
        FeederOptions cancelled;
        cancelled.deviceProfile = &profile;
        cancelled.show();
        cancelled.cbEnableFeeding->setChecked(true);
        QTest::mouseClick(cancelled.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        bool on = false;
        // The return value is checked, not the flag: after Cancel the key must not exist at all.
        EXPECT_FALSE(profile.GetBool("Feeder_Enable", on));
        EXPECT_EQ(project.autoFeed, AutoFeedSettings());
    }
    FeederOptions dialog;
    dialog.deviceProfile = &profile;
    dialog.show();
    dialog.cbEnableFeeding->setChecked(true);
    dialog.cbDistanceType->setCurrentIndex(2);
    dialog.sbDistance->setValue(1.0);
    dialog.sbFeedDelay->setValue(0.5);
    dialog.sbRepeatCount->setValue(3);
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    float distance = 0.0f, delay = 0.0f;
    int repeat = 0;
    EXPECT_TRUE(profile.GetFloat("Feeder_ManualDistance", distance));
    EXPECT_NEAR(distance, 25.4f, 1e-4f);
    EXPECT_TRUE(profile.GetFloat("Feeder_FeedDelay", delay));
    EXPECT_FLOAT_EQ(delay, 0.5f);
    EXPECT_TRUE(profile.GetInt("Feeder_RepeatCount", repeat));
    EXPECT_EQ(repeat, 3);
    EXPECT_TRUE(project.autoFeed.enable);
    EXPECT_TRUE(project.autoFeed.feedDelay);
    EXPECT_EQ(project.autoFeed.distanceType, 2);
    EXPECT_NEAR(project.autoFeed.manualDistance, 25.4f, 1e-4f);
    EXPECT_EQ(project.autoFeed.repeatCount, 3);
}
