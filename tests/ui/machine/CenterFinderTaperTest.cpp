// The centre finder on a protocol whose head positions the test sets, and the taper warp
// dialog on a small document.
#include "tests/geometry/vector/OperationUndoFixture.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/EllipseShape.h"
#include "core/undo/UndoNode.h"
#include "ui/machine/CenterFinderDialog.h"
#include "ui/machine/TaperWarpDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <deque>

namespace {

// A device that answers position queries with the positions queued by the test; an empty
// queue is a failed read.
class HeadAt : public Protocol_Dummy
{
public:
    std::deque<Point2> positions;
    // A failed read returns before x and y are written, so the caller's values stay as they were.
    // A successful read uses up one queued position.
    bool GetPositionXY(float &x, float &y) override
    {
        if (positions.empty())
            return false;
        x = positions.front().x;
        y = positions.front().y;
        positions.pop_front();
        return true;
    }
};

// The handler is a plain function and cannot reach the fixture, so the messages are kept at file
// level and cleared in SetUp.
QStringList messages;
// Answers yes at once instead of opening a box that would block the test, and keeps title and text
// joined by " / " for comparison.
bool Record(const QString &title, const QString &text, bool, bool)
{
    messages << title + " / " + text;
    return true;
}

// Connects the dialog to a simulated head and collects its jog requests in moves, so a test can
// walk through the pages without a machine.
class CenterFinder : public OperationUndoTest
{
protected:
    void SetUp() override
    {
        OperationUndoTest::SetUp();
        messages.clear();
        SetAskYesNoHandler(Record);
        // Sets a known 300 by 200 work area, so the tests do not depend on whatever size was set
        // before.
        ProgramWorkArea().width = 300.0f;
        ProgramWorkArea().height = 200.0f;
        dialog.pLaserComm = &head;
        dialog.moveLaserTo = [this](const Point2 &p) { moves << p; };
        dialog.show();
    }
    void TearDown() override
    {
        // The handler is program-wide and would otherwise go on recording in later tests.
        SetAskYesNoHandler(nullptr);
        OperationUndoTest::TearDown();
    }
    // Presses the button of the current page with the head at p.
    void Press(const Point2 &p, QPushButton *button)
    {
        // The position is queued just before the click that reads it. If a click read nothing, the
        // position would stay in front and be served to the next one.
        head.positions.push_back(p);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Pages 0, 1 and 2 wait for the first, second and third point; page 3 shows the result.
    int Page() const { return dialog.stackedWidget->currentIndex(); }

    // Members are destroyed in reverse order, so declaring head before dialog keeps the device
    // alive for as long as the dialog points at it.
    HeadAt head;
    CenterFinderDialog dialog;
    QVector<Point2> moves;
};

} // namespace

TEST_F(CenterFinder, ThreePointsGiveTheCentreTheJogAndTheGuideCircle)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Center Finder"));
    EXPECT_EQ(Page(), 0);
    // The three points each lie 10 from (50, 50), for example 60 - 50 = 10 along X, so the circle
    // has radius 10 and bounds of 20 by 20.
    Press({60, 50}, dialog.pbSetFirst);
    EXPECT_EQ(Page(), 1);
    Press({50, 60}, dialog.pbSetSecond);
    EXPECT_EQ(Page(), 2);
    Press({40, 50}, dialog.pbSetThird);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(dialog.lblCenter->text(), QStringLiteral("X: 50.0, Y: 50.0"));
    QTest::mouseClick(dialog.pbJogToCenter, Qt::LeftButton);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_NEAR(moves[0].x, 50.0f, 1e-4f);
    EXPECT_NEAR(moves[0].y, 50.0f, 1e-4f);

    dialog.checkBox->setChecked(true);
    // Taken right before OK, so the difference shows that drawing the guide circle is a single
    // undo step.
    const int steps = UndoCount();
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(UndoCount(), steps + 1);
    QVector<Shape *> top = TopLevel();
    ASSERT_EQ(top.size(), 1);
    auto *circle = dynamic_cast<EllipseShape *>(top[0]);
    // Must be a fatal check, since the pointer is dereferenced right after it.
    ASSERT_NE(circle, nullptr);
    const Rect2 &b = circle->Bounds();
    EXPECT_NEAR(b.width, 20.0f, 1e-3f);
    EXPECT_NEAR(b.height, 20.0f, 1e-3f);
    EXPECT_NEAR(b.x + b.width / 2, 50.0f, 1e-3f);
    EXPECT_NEAR(b.y + b.height / 2, 50.0f, 1e-3f);
    EXPECT_EQ(circle->cutSetting, CutSettingForLayer(30, false));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(CenterFinder, RefusedAndFailedSteps)
{
    // Too close: the second page stays; 4.0 mm is enough.
    Press({100, 100}, dialog.pbSetFirst);
    Press({103.9f, 100}, dialog.pbSetSecond);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(messages.value(0), QStringLiteral("Unable to Calculate / Not enough seperation between points"));
    // Accepted because 104 - 100 = 4.0 is measured from the first point. Had the refused 103.9
    // replaced that point, the distance would be 0.1 and this click would fail as well.
    Press({104, 100}, dialog.pbSetSecond);
    EXPECT_EQ(Page(), 2);
    // A failed read of the third point keeps the third page with only the link message.
    messages.clear();
    // Clicked without Press, so the position queue is empty and the read fails.
    QTest::mouseClick(dialog.pbSetThird, Qt::LeftButton);
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(messages, QStringList{"Communication failed / Unable to query the current position of the laser"});
    // Three points on one line: no centre, back to the start.
    messages.clear();
    // 108 - 104 = 4 satisfies the spacing rule, so the refusal can come only from the three points
    // sharing y = 100.
    Press({108, 100}, dialog.pbSetThird);
    EXPECT_EQ(messages, QStringList{"Center Finder Failed / Unable to calculate Center"});
    EXPECT_EQ(Page(), 0);
}

TEST_F(CenterFinder, CentreOnTheEdgeIsNotJoggedToAndTheOffsetIsSubtracted)
{
    // Again a circle of radius 10, this time around (0, 0): the centre can be calculated and
    // shown, but the jog is refused and the dialog returns to its first page.
    Press({10, 0}, dialog.pbSetFirst);
    Press({0, 10}, dialog.pbSetSecond);
    Press({-10, 0}, dialog.pbSetThird);
    EXPECT_EQ(dialog.lblCenter->text(), QStringLiteral("X: 0.0, Y: 0.0"));
    QTest::mouseClick(dialog.pbJogToCenter, Qt::LeftButton);
    EXPECT_TRUE(moves.isEmpty());
    EXPECT_EQ(messages, QStringList{"Definition Error / Cannot move to calculated center"});
    EXPECT_EQ(Page(), 0);

    DeviceProfile profile;
    profile.SetBool("EnableProcessOffset", true);
    profile.SetFloat("ProcessOffsetX", 5.0f);
    profile.SetFloat("ProcessOffsetY", -2.0f);
    head.SetDeviceProfile(&profile);
    // The offset (5, -2) is subtracted from each reading: (65, 48) becomes (60, 50), (55, 58)
    // becomes (50, 60) and (45, 48) becomes (40, 50), which gives the centre (50, 50).
    Press({65, 48}, dialog.pbSetFirst);
    Press({55, 58}, dialog.pbSetSecond);
    Press({45, 48}, dialog.pbSetThird);
    EXPECT_EQ(dialog.lblCenter->text(), QStringLiteral("X: 50.0, Y: 50.0"));
    // The profile is local to this test while head lives on in the fixture, so the pointer has to
    // be cleared before the profile goes.
    head.SetDeviceProfile(nullptr);
}

TEST_F(CenterFinder, ResetKeepsTheBoxAndOkUsesTheLastCentre)
{
    Press({60, 50}, dialog.pbSetFirst);
    Press({50, 60}, dialog.pbSetSecond);
    Press({40, 50}, dialog.pbSetThird);
    dialog.checkBox->setChecked(true);
    QTest::mouseClick(dialog.pbReset, Qt::LeftButton);
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(dialog.checkBox->isChecked());
    // Reset returns to the first page but keeps the calculated circle, so OK still draws it with
    // its width of 20.
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(TopLevel().size(), 1);
    EXPECT_NEAR(TopLevel()[0]->Bounds().width, 20.0f, 1e-3f);
}

namespace {

class TaperWarp : public OperationUndoTest
{
protected:
    void SetUp() override
    {
        OperationUndoTest::SetUp();
        // These values are static and outlive a dialog, so they are set before each test;
        // otherwise the bottom diameter of 100 left by one test would change the start of the
        // next.
        TaperWarpDialog::keptOrientation = 0;
        TaperWarpDialog::keptTop = 100.0f;
        TaperWarpDialog::keptBottom = 90.0f;
        TaperWarpDialog::keptLength = 150.0f;
    }
};

} // namespace

TEST_F(TaperWarp, StartValuesOnA75mmDesignAndCancel)
{
    PathShape *a = Add(pathtest::Polyline({{0, 0}, {40, 0}, {40, 75}, {0, 75}}, true));
    // Saved after the rectangle is added, so any trace of the preview left in the document would
    // show as a difference.
    const QByteArray before = SavedBytes();
    const int steps = UndoCount();
    {
        TaperWarpDialog dialog;
        ASSERT_TRUE(dialog.SetShapes({a}));
        dialog.show();
        // The diameter changes by 100 - 90 = 10 over a length of 150, so by 5 over the 75 mm
        // design. (90 + 5) / 90 = 1.05556, shown as a percentage.
        EXPECT_EQ(dialog.lblCorrection->text(), QStringLiteral("Correction: 105.556"));
        QVector<Shape *> top = TopLevel();
        ASSERT_EQ(top.size(), 1);
        // While the dialog is open, a preview shape takes the original's place at the top level,
        // so the pointer must differ.
        ASSERT_NE(top[0], a);
        const Rect2 &w = top[0]->Bounds();
        // 40 * 1.0555556 is about 42.22; the next check shows that the widening is even on both
        // sides of x = 20.
        EXPECT_NEAR(w.width, 40.0f * 1.0555556f, 1e-3f);
        EXPECT_NEAR(w.x + w.width / 2, 20.0f, 1e-3f);
        // Equal diameters: no change, 100.
        dialog.sbBotDiam->setValue(100.0);
        EXPECT_EQ(dialog.lblCorrection->text(), QStringLiteral("Correction: 100"));
        EXPECT_NEAR(TopLevel()[0]->Bounds().width, 40.0f, 1e-3f);
        // Puts the original shape back, which the comparison of saved bytes below depends on.
        dialog.DropPreview();
    }
    EXPECT_TRUE(SavedBytes() == before);
    EXPECT_EQ(UndoCount(), steps);
    // The values last used come back.
    TaperWarpDialog again;
    EXPECT_EQ(again.sbBotDiam->value(), 100.0);
}

TEST_F(TaperWarp, NothingToWarpIsRefused)
{
    TaperWarpDialog dialog;
    EXPECT_FALSE(dialog.SetShapes({}));
    // A horizontal line has no height and is refused by itself, but it does not spoil a selection
    // that also holds a square.
    PathShape *flat = Add(pathtest::Polyline({{0, 5}, {30, 5}}, false));
    EXPECT_FALSE(dialog.SetShapes({flat}));
    PathShape *square = Square(0, 0);
    EXPECT_TRUE(dialog.SetShapes({flat, square}));
}
