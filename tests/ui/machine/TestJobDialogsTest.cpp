// The focus and interval test dialogs: the jobs they lay out, the keys they keep and how
// they hand the job to the window.
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/machine/FocusTest.h"
#include "ui/machine/IntervalTest.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// A G-code-like device: it has a console.
class ConsoleDevice : public Protocol_Dummy
{
public:
    // The tests compare this device with a dialog that has no protocol set: the console changes
    // the step limit and hides the minimum power.
    bool HasConsole() override { return true; }
};

// Lets the grid test compare cells by their middle, independent of the square's size.
Point2 Centre(Shape *s)
{
    const Rect2 &b = s->Bounds();
    return {b.x + b.width / 2, b.y + b.height / 2};
}

class TestJobs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayUnits(0);
        // A 400 by 300 area puts its centre at 200, 150, the point from which the expected
        // positions below are worked out.
        ProgramWorkArea().width = 400.0f;
        ProgramWorkArea().height = 300.0f;
        // Answers yes to every question at once, so no message box can hold up a test. TearDown
        // removes the handler again.
        SetAskYesNoHandler([](const QString &, const QString &, bool, bool) { return true; });
        // The focus test closes itself on a profile without this key, so the shared profile has to
        // carry it.
        profile.SetBool("EnableZ", true);
    }
    void TearDown() override
    {
        SetAskYesNoHandler(nullptr);
        SetDisplayUnits(0);
    }
    // Must stay above usePrefs, which takes its address: members are built in this order and
    // destroyed in reverse, so the scope ends while the object still exists.
    Prefs prefs;
    kxtest::ScopedPrefs usePrefs{&prefs};
    DeviceProfile profile;
};

} // namespace

TEST_F(TestJobs, FocusLabelsShowTheWholePartOnceAndThenTheFraction)
{
    const struct
    {
        std::vector<float> values;
        // Metric labels have one decimal, the others two.
        bool metric;
        QStringList labels;
    } cases[] = {
        {{0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2}, true,
         {"0.0", ".3", ".5", ".8", "1.0", ".3", ".5", ".8", "2.0"}},
        {{3, 3, 3}, true, {"3.0", ".0", ".0"}},
        {{0.1f, 0.15f}, false, {"0.10", ".15"}},
        // A fraction that rounds up to a whole unit reads in full; negatives keep their sign.
        {{1.0f, 1.96f, 0.3f, -0.3f, -0.5f}, true, {"1.0", "2.0", "0.3", "-0.3", ".5"}},
    };
    for (const auto &c : cases) {
        // LabelText carries the last whole part from call to call through this variable, so each
        // case starts with a value no label has. For 0, 0.25, 1 the first prints "0.0", the second
        // only ".3" because the whole part is still 0, and the third "1.0" because it changed.
        int last = -10000;
        QStringList got;
        for (float v : c.values)
            got << FocusTest::LabelText(v, c.metric, last);
        EXPECT_EQ(got, c.labels);
    }
}

TEST_F(TestJobs, FocusRowOfLinesLayersAndLabels)
{
    FocusTest dialog;
    dialog.deviceProfile = &profile;
    // The keys are set before show(). Two steps from 2 to 4 give three lines, at Z 2, 3 and 4.
    profile.SetFloat("FocusTest_StartZ", 2.0f);
    profile.SetFloat("FocusTest_EndZ", 4.0f);
    profile.SetInt("FocusTest_Steps", 2);
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.sbSpeed->value(), 50.0);
    EXPECT_EQ(dialog.sbMinPower->value(), 10.0);
    EXPECT_EQ(dialog.sbMaxPower->value(), 20.0);

    dialog.BuildTestJob();
    const MachineTestJob &job = dialog.Job();
    // Lines and labels alternate: line i is shape 2 * i and its label follows at 2 * i + 1.
    ASSERT_EQ(job.shapes.size(), 6);
    ASSERT_EQ(job.layers.size(), 3);
    // Lines stand 3 mm apart around the centre at 200. Each is 20 mm long around 150, so it runs
    // from 140 to 160.
    const float xs[] = {197, 200, 203};
    const float zs[] = {2, 3, 4};
    for (int i = 0; i < 3; ++i) {
        Shape *line = job.shapes[2 * i];
        ASSERT_NE(dynamic_cast<PathShape *>(line), nullptr);
        EXPECT_NEAR(line->Bounds().x, xs[i], 1e-4f);
        EXPECT_NEAR(line->Bounds().y, 140.0f, 1e-4f);
        EXPECT_NEAR(line->Bounds().height, 20.0f, 1e-4f);
        const CutSetting *layer = job.layers[i];
        EXPECT_EQ(line->cutSetting, layer);
        EXPECT_EQ(layer->priority, i);
        EXPECT_EQ(layer->layer->index, i);
        EXPECT_EQ(layer->Primary().type, CutType_Cut);
        // The offset is the negative of the Z value on the label, so Z 3 is stored as -3.
        EXPECT_FLOAT_EQ(layer->Primary().zOffset, -zs[i]);
        EXPECT_FLOAT_EQ(layer->Primary().speed, 50.0f);
        auto *label = dynamic_cast<TextShape *>(job.shapes[2 * i + 1]);
        ASSERT_NE(label, nullptr);
        // In the normal mode a label shares its line's layer, which is why three layers serve six
        // shapes.
        EXPECT_EQ(label->cutSetting, layer);
        EXPECT_FLOAT_EQ(label->height, 2.1f); // system font, millimetres
        // Turned a quarter, starting just above the line's top end and 0.75 to its right.
        EXPECT_LT(label->Bounds().y + label->Bounds().height, 140.0f);
        EXPECT_GT(label->Bounds().x, xs[i] - 0.75f - 3.0f);
    }
    EXPECT_EQ(static_cast<TextShape *>(job.shapes[1])->text, QStringLiteral("2.0"));
    EXPECT_EQ(static_cast<TextShape *>(job.shapes[3])->text, QStringLiteral("3.0"));
    EXPECT_EQ(static_cast<TextShape *>(job.shapes[5])->text, QStringLiteral("4.0"));
    // The anchor comes from the first line's upper end: 197 + 0.75 across and 140 - 0.5 along.
    EXPECT_NEAR(job.shapes[1]->xform.dx, 197.75f, 1e-4f);
    EXPECT_NEAR(job.shapes[1]->xform.dy, 139.5f, 1e-4f);
    EXPECT_NEAR(job.bounds.x, 197.0f, 3.0f);

    // The mirrored Y axis puts the label beyond the line's other end.
    prefs.MirrorY = true;
    dialog.BuildTestJob();
    // Building again lays out a new job, so the label is fetched from Job() once more instead of
    // reusing an earlier pointer.
    auto *mirrored = static_cast<TextShape *>(dialog.Job().shapes[1]);
    EXPECT_GT(mirrored->Bounds().y, 160.0f);
    EXPECT_EQ(mirrored->alignH, 2);
}

TEST_F(TestJobs, FocusHighPowerModeLimitsStepsAndGivesLabelsTheirOwnLayers)
{
    FocusTest dsp;
    dsp.deviceProfile = &profile;
    profile.SetBool("FocusTest_HPLaser", true);
    dsp.show();
    EXPECT_EQ(dsp.sbSteps->maximum(), 15);
    EXPECT_EQ(dsp.sbSteps->value(), 15);
    dsp.BuildTestJob();
    const MachineTestJob &job = dsp.Job();
    // Fifteen steps make 16 lines, and here each label has a layer of its own: 16 + 16 = 32.
    ASSERT_EQ(job.layers.size(), 32);
    for (int i = 0; i <= 15; ++i) {
        const CutSetting *label = job.shapes[2 * i + 1]->cutSetting;
        // Line layers take 0 to 15 and label layers 16 to 31, so all lines come before the first
        // label in priority.
        EXPECT_EQ(label->priority, 16 + i);
        EXPECT_EQ(label->layer->index, 16 + i);
        EXPECT_TRUE(label->Primary().perforate);
        EXPECT_EQ(job.shapes[2 * i]->cutSetting->priority, i);
    }

    ConsoleDevice gcode;
    FocusTest text;
    // The protocol is set before show(). The profile still asks for high-power mode, yet the limit
    // is 30 here and not 15.
    text.SetProtocol(&gcode);
    text.deviceProfile = &profile;
    text.show();
    EXPECT_EQ(text.sbSteps->maximum(), 30);
    EXPECT_FALSE(text.sbMinPower->isVisible());
}

TEST_F(TestJobs, FocusWithoutZClosesAndCancelKeepsTheKeys)
{
    DeviceProfile noZ;
    FocusTest dialog;
    dialog.deviceProfile = &noZ;
    dialog.show();
    // Waits with the event loop running, since the dialog may close itself only after show() has
    // returned.
    QTRY_VERIFY(!dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    FocusTest edit;
    edit.deviceProfile = &profile;
    edit.show();
    edit.sbSteps->setValue(7);
    QTest::mouseClick(edit.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    int steps = 0;
    // Not even a default may be written on Cancel: the getter has to report the key as absent.
    EXPECT_FALSE(profile.GetInt("FocusTest_Steps", steps));
    FocusTest ok;
    ok.deviceProfile = &profile;
    ok.show();
    ok.sbSteps->setValue(7);
    QTest::mouseClick(ok.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(profile.GetInt("FocusTest_Steps", steps));
    EXPECT_EQ(steps, 7);
}

TEST_F(TestJobs, FocusRunSwitchesTheWindowStateOffForTheJobOnly)
{
    FocusTest dialog;
    dialog.deviceProfile = &profile;
    bool cutSelected = true, selectionOrigin = true;
    QVector<int> modes;
    prefs.Optimize_OptimizeCuts = prefs.SimpleMode = true;
    // std::exchange sets the new state and returns the old one, which the dialog needs to put the
    // window back afterwards.
    dialog.host.setCutSelected = [&](bool on) { return std::exchange(cutSelected, on); };
    dialog.host.setUseSelectionOrigin = [&](bool on) { return std::exchange(selectionOrigin, on); };
    dialog.host.generateJob = [&](const QVector<Shape *> &shapes, const Rect2 &, int mode) {
        EXPECT_EQ(shapes.size(), 2 * (dialog.sbSteps->value() + 1));
        // Checked inside the callback, because all four states have to be off exactly while the
        // job is generated.
        EXPECT_FALSE(cutSelected || selectionOrigin || prefs.Optimize_OptimizeCuts || prefs.SimpleMode);
        modes << mode;
        return true;
    };
    dialog.show();
    QTest::mouseClick(dialog.pbStart, Qt::LeftButton);
    QTest::mouseClick(dialog.pbPreview, Qt::LeftButton);
    // The window tells the two buttons apart by this number: Start passes 1, Preview passes 4.
    EXPECT_EQ(modes, (QVector<int>{1, 4}));
    EXPECT_TRUE(cutSelected && selectionOrigin && prefs.Optimize_OptimizeCuts && prefs.SimpleMode);
}

TEST_F(TestJobs, IntervalGridRowsColumnsAndLabels)
{
    const struct
    {
        int steps;
        int rows;
    } grids[] = {{10, 2}, {5, 1}, {7, 2}, {25, 5}};
    for (const auto &g : grids) {
        IntervalTest dialog;
        dialog.show();
        dialog.sbSteps->setValue(g.steps);
        dialog.BuildTestJob();
        const MachineTestJob &job = dialog.Job();
        ASSERT_EQ(job.shapes.size(), 2 * g.steps);
        for (int i = 0; i < g.steps; ++i) {
            const Point2 c = Centre(job.shapes[2 * i]);
            // Column centres are 140, 170, 200, 230 and 260, whatever the number of rows.
            EXPECT_NEAR(c.x, 200.0f - 60.0f + 30.0f * float(i % 5), 1e-3f) << g.steps << " cell " << i;
            // The first row moves up by 15 for each row in the grid: one row sits at 135, two at
            // 120 and 150.
            EXPECT_NEAR(c.y, 150.0f - 15.0f * float(g.rows) + 30.0f * float(i / 5), 1e-3f);
            EXPECT_NEAR(job.shapes[2 * i]->Bounds().width, 15.0f, 1e-3f);
            // Turned a quarter and anchored in the gap left of its square.
            const XForm &t = job.shapes[2 * i + 1]->xform;
            // Squares are 15 wide at a pitch of 30, so 15 left of the centre is the middle of the
            // gap beside the square.
            EXPECT_NEAR(t.dx, c.x - 15.0f, 1e-3f);
            EXPECT_NEAR(t.dy, c.y, 1e-3f);
            // A quarter turn has m11 = 0 and m12 = 1 or -1; the absolute value leaves the
            // direction open.
            EXPECT_NEAR(std::fabs(t.m12), 1.0f, 1e-5f);
            EXPECT_NEAR(t.m11, 0.0f, 1e-5f);
        }
    }
    IntervalTest dialog;
    dialog.show();
    dialog.BuildTestJob();
    const MachineTestJob &job = dialog.Job();
    EXPECT_EQ(static_cast<TextShape *>(job.shapes[1])->text, QStringLiteral("0.07"));
    EXPECT_EQ(static_cast<TextShape *>(job.shapes.last())->text, QStringLiteral("0.15"));
    // Ten cells have nine gaps between them, so 0.07 to 0.15 rises by 0.08 / 9, about 0.0089, per
    // cell.
    EXPECT_NEAR(job.layers[1]->Primary().interval - job.layers[0]->Primary().interval, 0.08f / 9, 1e-5f);
    EXPECT_EQ(job.layers[0]->Primary().type, CutType_Scan);
    EXPECT_FLOAT_EQ(job.layers[0]->Primary().speed, 70.0f);
    EXPECT_FLOAT_EQ(job.layers[0]->Primary().maxPower, 20.0f);
    ASSERT_NE(dynamic_cast<RectShape *>(job.shapes[0]), nullptr);
}

TEST_F(TestJobs, IntervalDitheredModeAndInchLabels)
{
    IntervalTest dialog;
    dialog.show();
    dialog.rbDither->setChecked(true);
    dialog.sbMinInterval->setValue(0.1);
    dialog.sbMaxInterval->setValue(0.2);
    dialog.BuildTestJob();
    const MachineTestJob &job = dialog.Job();
    // Ten cells need two layers each in this mode, first the label's and then the image's, so
    // layers[0] and layers[1] belong to the first cell.
    ASSERT_EQ(job.layers.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(job.layers[i]->priority, i);
    const CutSetting *image = job.layers[1];
    EXPECT_EQ(image->Primary().type, CutType_Image);
    EXPECT_EQ(image->ditherMode, Dither_Ordered);
    // The interval becomes a resolution for images: 25.4 / 0.1 = 254 dots per inch.
    EXPECT_FLOAT_EQ(image->dpi, 254.0f);
    EXPECT_NE(dynamic_cast<BitmapShape *>(job.shapes[0]), nullptr);
    EXPECT_EQ(job.shapes[0]->cutSetting, image);
    EXPECT_EQ(job.shapes[1]->cutSetting, job.layers[0]);

    SetDisplayUnits(2);
    IntervalTest inches;
    inches.show();
    // The box now takes inches, so 0.1 mm is entered as 0.003937 and the label shows four decimals
    // of it.
    inches.sbMinInterval->setValue(0.1 / 25.4);
    inches.BuildTestJob();
    EXPECT_EQ(static_cast<TextShape *>(inches.Job().shapes[1])->text, QStringLiteral("0.0039"));
}
