/*
 * Drives the cut optimization dialog with simulated clicks and compares its widgets with the
 * current project's settings and the stored preferences. The fixture swaps the program-wide
 * preferences, project and event target for its own objects before a test and puts the old ones
 * back afterwards, so dialogs have to be created inside the test body. Widget choices reach the
 * project through OK and the preferences through the set-as-defaults button. A counter stands in
 * as event target and tallies the change notices that an OK sends.
 */
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "ui/library/OptimizationSettingsDialog2.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EventCounter : public QObject
{
public:
    int shapesChanged = 0;
    bool event(QEvent *e) override
    {
        // Laser events are consumed here whatever their code, though just LE_ShapesChanged is
        // counted; other events take the normal QObject path.
        if (LaserEvent *le = LaserEvent::From(e)) {
            if (le->Code() == LE_ShapesChanged)
                ++shapesChanged;
            return true;
        }
        return QObject::event(e);
    }
};

// A project and preferences of the test's own, and a count of change notices.
class OptimizationDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old pointer has to be read before the next line replaces it; the same goes for the
        // project and the event target below.
        savedPrefs = Prefs::Singleton();
        Prefs::SetSingleton(&prefs);
        savedProject = CurrentProject();
        CurrentProject() = &project;
        savedTarget = LaserEventTarget();
        SetLaserEventTarget(&counter);
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, which is destroyed after TearDown, so they
        // must be redirected before that happens.
        SetLaserEventTarget(savedTarget);
        CurrentProject() = savedProject;
        Prefs::SetSingleton(savedPrefs);
    }
    QStringList Items(const OptimizationSettingsDialog2 &d) const
    {
        QStringList out;
        for (int i = 0; i < d.lwOpts->count(); ++i)
            out << d.lwOpts->item(i)->text();
        return out;
    }
    void Ok(OptimizationSettingsDialog2 &d)
    {
        // Clicking the real button also tests the connection from the button box to the dialog,
        // which a direct call to accept() would skip.
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    Prefs prefs;
    Prefs *savedPrefs = nullptr;
    Project project;
    Project *savedProject = nullptr;
    EventCounter counter;
    QObject *savedTarget = nullptr;
    // A reference, so it follows the counter without being refreshed; it must be declared after
    // counter because members are initialised in declaration order.
    const int &changes = counter.shapesChanged;
};

} // namespace

TEST_F(OptimizationDialogTest, DefaultsAndStepOrder)
{
    OptimizationSettingsDialog2 d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Cut Optimization Settings"));
    EXPECT_EQ(Items(d), (QStringList{"Order by Layer", "Order by Priority"}));
    EXPECT_TRUE(d.cbInnerToOuter->isChecked());
    EXPECT_TRUE(d.cbReduceTravel->isChecked());
    EXPECT_TRUE(d.cbChooseBestDirection->isChecked());
    EXPECT_FALSE(d.cbChooseCorners->isEnabled());
    EXPECT_FALSE(d.rbTopDown->isEnabled());
    // The direction choice is already made while its buttons are still disabled.
    EXPECT_TRUE(d.rbTopDown->isChecked());
    EXPECT_FALSE(d.sbOverlapDist->isEnabled());
    EXPECT_DOUBLE_EQ(d.sbOverlapDist->value(), 0.025);

    // Priority is already listed, so the click moves it from row 1 to row 0 and adds no second
    // row. Group is not listed yet, and its click below appends it.
    QTest::mouseClick(d.pbOrderByPriority, Qt::LeftButton);
    EXPECT_EQ(Items(d), (QStringList{"Order by Priority", "Order by Layer"}));
    QTest::mouseClick(d.pbOrderByGroup, Qt::LeftButton);
    EXPECT_EQ(Items(d), (QStringList{"Order by Priority", "Order by Layer", "Order by Group"}));
    Ok(d);
    // The project stores the row of each step: Priority in row 0, Layer in row 1, Group in row 2.
    EXPECT_EQ(project.optimization.byPriority, 0);
    EXPECT_EQ(project.optimization.byLayer, 1);
    EXPECT_EQ(project.optimization.byGroup, 2);
    EXPECT_EQ(changes, 1);

    OptimizationSettingsDialog2 again;
    EXPECT_EQ(Items(again), (QStringList{"Order by Priority", "Order by Layer", "Order by Group"}));
    for (int i = 0; i < 3; ++i) {
        // Rows move up after a removal, so taking row 0 three times empties the three-row list.
        again.lwOpts->setCurrentRow(0);
        QTest::mouseClick(again.pbRemove, Qt::LeftButton);
    }
    EXPECT_EQ(again.lwOpts->count(), 0);
    Ok(again);
    // A step that is not in the list is stored as -1.
    EXPECT_EQ(project.optimization.byPriority, -1);
    EXPECT_EQ(project.optimization.byLayer, -1);
    EXPECT_EQ(project.optimization.byGroup, -1);
}

TEST_F(OptimizationDialogTest, ChangeNoticeOnlyWhenSomethingChanged)
{
    {
        OptimizationSettingsDialog2 d;
        Ok(d);
    }
    EXPECT_EQ(changes, 0);
    {
        OptimizationSettingsDialog2 d;
        // setValue works on a disabled spin box too, so this dialog really holds two edits for
        // reject() to throw away.
        d.sbOverlapDist->setValue(0.5);
        QTest::mouseClick(d.pbOrderByGroup, Qt::LeftButton);
        d.reject();
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(project.optimization.byGroup, -1);
    {
        OptimizationSettingsDialog2 d;
        // A simulated click emits clicked as well as toggled, so this works whichever of the two
        // signals the dialog listens to.
        QTest::mouseClick(d.cbRemoveOverlaps, Qt::LeftButton);
        EXPECT_TRUE(d.sbOverlapDist->isEnabled());
        d.sbOverlapDist->setValue(0.5);
        Ok(d);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(project.optimization.overlapDist, 0.5f);
}

TEST_F(OptimizationDialogTest, HideBacklashRuleAndDependentControls)
{
    OptimizationSettingsDialog2 d;
    // Two of the boxes are cleared first, so that finding them ticked below proves the backlash
    // option ticked them.
    d.cbReduceTravel->setChecked(false);
    d.cbChooseBestDirection->setChecked(false);
    QTest::mouseClick(d.cbHideBacklash, Qt::LeftButton);
    for (QCheckBox *box : {d.cbReduceTravel, d.cbChooseBestStart, d.cbChooseCorners, d.cbChooseBestDirection}) {
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    // Switching the option off unlocks the four boxes but does not bring back their earlier state:
    // the two cleared above stay ticked.
    QTest::mouseClick(d.cbHideBacklash, Qt::LeftButton);
    for (QCheckBox *box : {d.cbReduceTravel, d.cbChooseBestStart, d.cbChooseCorners, d.cbChooseBestDirection}) {
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    }
    QTest::mouseClick(d.cbByDirection, Qt::LeftButton);
    EXPECT_TRUE(d.rbRightToLeft->isEnabled());
    // A disabled button ignores mouse clicks, so the direction box has to be ticked first.
    QTest::mouseClick(d.rbRightToLeft, Qt::LeftButton);
    Ok(d);
    EXPECT_EQ(project.optimization.whichDirection, 3);
    EXPECT_TRUE(project.optimization.optimalEntryPoint);
}

TEST_F(OptimizationDialogTest, DefaultsSetAndReset)
{
    OptimizationSettingsDialog2 d;
    QTest::mouseClick(d.pbOrderByGroup, Qt::LeftButton);
    QTest::mouseClick(d.cbRemoveOverlaps, Qt::LeftButton);
    QTest::mouseClick(d.pbSetAsDefaults, Qt::LeftButton);
    // Layer and Priority hold rows 0 and 1, so the added Group gets 2. The preferences take it at
    // once, without OK.
    EXPECT_EQ(prefs.Optimize_ByGroup, 2);
    EXPECT_TRUE(prefs.Optimize_RemoveOverlaps);
    d.reject();
    EXPECT_EQ(project.optimization.byGroup, -1); // the project only changes on OK

    OptimizationSettingsDialog2 e;
    // A plain click loads the saved preferences, which is why Group and the overlap tick return
    // although the project has neither.
    QTest::mouseClick(e.pbResetToDefaults, Qt::LeftButton);
    EXPECT_EQ(Items(e), (QStringList{"Order by Layer", "Order by Priority", "Order by Group"}));
    EXPECT_TRUE(e.cbRemoveOverlaps->isChecked());
    EXPECT_TRUE(e.sbOverlapDist->isEnabled());

    // With Shift held the saved preferences are passed over and the built-in values return, so
    // Group disappears again.
    QTest::mouseClick(e.pbResetToDefaults, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(Items(e), (QStringList{"Order by Layer", "Order by Priority"}));
    EXPECT_FALSE(e.cbRemoveOverlaps->isChecked());
    EXPECT_FALSE(e.sbOverlapDist->isEnabled());
    EXPECT_EQ(changes, 0);
}
