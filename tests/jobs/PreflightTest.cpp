/*
 * Checks the two questions that can stop a job: open shapes on fill layers, through
 * RemoveOpenFillShapes, and doubtful layer settings, through CheckLayerSettings. The tests fill a
 * CutPlan by hand, call the check directly with a scripted user interface, and compare the
 * recorded question with the exact text and buttons. Both checks return true when the build may go
 * on.
 */
#include "JobFixtures.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"
#include "jobs/Preflight.h"

#include <gtest/gtest.h>

namespace {

using jobtest::Layer;
using jobtest::Square;

// Answers with the scripted button indices and records what it was asked.
struct ScriptedUi : PreflightUi
{
    // Used up from the front, one for each question. Once empty, the default button of the
    // question is returned, as if the user had just confirmed the dialog.
    std::vector<int> answers;
    std::vector<PreflightQuestion> asked;
    QString undoText;
    std::vector<Shape *> ungrouped, selected;
    // Counted apart, because a refused question suspends the progress dialog without resuming it.
    int suspended = 0, resumed = 0;
    bool showCalled = false;

    int Ask(const PreflightQuestion &q) override
    {
        asked.push_back(q);
        const int a = answers.empty() ? q.defaultButton : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return a;
    }
    void SelectProblemShapes(const QString &text, const std::vector<Shape *> &ungroup,
                             const std::vector<Shape *> &select) override
    {
        showCalled = true;
        undoText = text;
        ungrouped = ungroup;
        selected = select;
    }
    void SuspendProgress() override { ++suspended; }
    void ResumeProgress() override { ++resumed; }
};

// A plan whose output holds one closed and two open paths per layer, each with a design
// shape behind it; the second open path's design shape sits in a group.
struct OpenFillJob
{
    // Members are destroyed from the last to the first, so the plan goes while the design shapes
    // and the layer it points to still exist.
    std::unique_ptr<CutSetting> layer;
    std::vector<std::unique_ptr<PathShape>> design;
    GroupShape group;
    CutPlan plan;

    explicit OpenFillJob(std::initializer_list<int> passes, bool generatedSource = false)
        : layer(Layer(3, 0, passes))
    {
        const bool closed[] = {true, false, false};
        for (int i = 0; i < 3; ++i) {
            design.push_back(Square(layer.get(), 10.0f * i, 0, 2, closed[i]));
            // Released because the plan frees the shapes in its output. The design twin stays with
            // the job and is found through sourceOf.
            auto *flat = Square(layer.get(), 10.0f * i, 0, 2, closed[i]).release();
            plan.output.push_back(flat);
            plan.sourceOf[flat] = design.back().get();
        }
        // Only the parent pointer is set. The group does not list the shape as a child, so the
        // shape still belongs to design.
        design[2]->parent = &group;
        // Hands the second design shape over to the plan as a generated one. The entry in sourceOf
        // stays good because the shape does not move, but design[1] is null from here on.
        if (generatedSource)
            plan.generatedShapes.push_back(design[1].release());
        // A null entry, which the check has to skip and remove.
        plan.output.push_back(nullptr);
    }
    // Runs before the members are destroyed. The group goes before design, so without this the
    // third shape would be left with a parent that no longer exists.
    ~OpenFillJob() { design[2]->parent = nullptr; }
};

TEST(Preflight, OpenFillShapesAreCountedAndTheQuestionIsExact)
{
    struct Case { std::initializer_list<int> passes; int answer; bool result; };
    // The fill pass need not be the first: cut followed by scan counts the same two open shapes as
    // scan alone. Offset counts as a fill as well, and answer 1, "Cancel", makes the check return
    // false.
    const Case cases[] = {
        {{CutType_Scan}, 0, true},
        {{CutType_Cut, CutType_Scan}, 0, true},
        {{CutType_Offset}, 1, false},
    };
    for (const Case &c : cases) {
        OpenFillJob job(c.passes);
        ScriptedUi ui;
        ui.answers = {c.answer};
        EXPECT_EQ(CutBuilder::RemoveOpenFillShapes(job.plan, &ui), c.result);
        ASSERT_EQ(ui.asked.size(), 1u);
        const PreflightQuestion &q = ui.asked[0];
        EXPECT_EQ(q.title, "Open shapes skipped");
        EXPECT_EQ(q.text, "2 shape(s) were set to fill, but weren't closed.\nThese have been "
                          "removed as they cause problems.\n\nContinue?");
        ASSERT_EQ(q.buttons.size(), 3u);
        EXPECT_EQ(q.buttons[0].text, "Continue");
        EXPECT_EQ(q.buttons[0].role, PreflightQuestion::AcceptRole);
        EXPECT_EQ(q.buttons[1].text, "Cancel");
        EXPECT_EQ(q.buttons[1].role, PreflightQuestion::RejectRole);
        EXPECT_EQ(q.buttons[2].text, "Show me");
        EXPECT_EQ(q.buttons[2].role, PreflightQuestion::ActionRole);
        // The default is "Show me", so confirming the dialog without a choice stops the build
        // instead of going on.
        EXPECT_EQ(q.defaultButton, 2);
        EXPECT_EQ(q.minimumWidth, 500);
        // Open shapes stay in the output; the null entry is gone.
        EXPECT_EQ(job.plan.output.size(), 3u);
        EXPECT_FALSE(job.plan.showProblemShapes);
        EXPECT_FALSE(ui.showCalled);
    }
    // Line layers and closed fills ask nothing.
    OpenFillJob lines({CutType_Cut});
    ScriptedUi ui;
    EXPECT_TRUE(CutBuilder::RemoveOpenFillShapes(lines.plan, &ui));
    EXPECT_TRUE(ui.asked.empty());
}

TEST(Preflight, ShowMeSelectsTheDesignShapesAndStopsTheBuild)
{
    {
        OpenFillJob job({CutType_Scan});
        ScriptedUi ui;
        ui.answers = {2};
        EXPECT_FALSE(CutBuilder::RemoveOpenFillShapes(job.plan, &ui));
        EXPECT_TRUE(job.plan.showProblemShapes);
        EXPECT_EQ(ui.undoText, "Select open shapes");
        // Only the third shape sits in a group and needs ungrouping first, while the selection
        // holds both open shapes.
        EXPECT_EQ(ui.ungrouped, std::vector<Shape *>{job.design[2].get()});
        EXPECT_EQ(ui.selected, (std::vector<Shape *>{job.design[1].get(), job.design[2].get()}));
    }
    {
        // An array copy is never selected.
        OpenFillJob job({CutType_Scan}, true);
        ScriptedUi ui;
        ui.answers = {2};
        EXPECT_FALSE(CutBuilder::RemoveOpenFillShapes(job.plan, &ui));
        // The second open shape is now owned by the plan as a generated shape, so only the third
        // is left to select.
        EXPECT_EQ(ui.selected, std::vector<Shape *>{job.design[2].get()});
    }
    {
        // A shape without a cut setting is dropped before anything is asked.
        CutPlan plan;
        plan.output.push_back(Square(nullptr, 0, 0, 1).release());
        ScriptedUi ui;
        EXPECT_TRUE(CutBuilder::RemoveOpenFillShapes(plan, &ui));
        EXPECT_TRUE(plan.output.empty());
    }
}

TEST(Preflight, LayerWarningsAskToContinueWithTheirExactTexts)
{
    CutPlan plan;
    auto lead = Layer(2, 0);
    lead->name = "Outline";
    lead->Primary().leadIn = true;
    // 0.005 is reported as zero length, while the 0.01 of layer 4 below is not, so the limit lies
    // between them or at 0.01 itself.
    lead->Primary().leadLength = 0.005f;
    auto fineLead = Layer(4, 1);
    fineLead->Primary().leadOut = true;
    fineLead->Primary().leadLength = 0.01f;
    auto image = Layer(5, 2, {CutType_Image});
    image->name = "Photo";
    image->ditherMode = Dither_Grayscale;
    image->Primary().minPower = image->Primary().maxPower = 40;
    auto scaled = Layer(6, 3);
    scaled->name = "Scaled";
    scaled->Primary().minPower = scaled->Primary().maxPower = 30;
    // Plain pointers to layers that the test owns. The null entry must be passed over.
    plan.cutSettings = {lead.get(), nullptr, fineLead.get()};
    // Two bitmaps share one layer, which must be listed once only.
    for (int i = 0; i < 2; ++i) {
        auto *b = new BitmapShape;
        b->cutSetting = image.get();
        plan.output.push_back(b);
    }
    auto *path = Square(scaled.get(), 0, 0, 4).release();
    // This one value makes the path count as power scaled. With minimum and maximum power both at
    // 30, layer 6 is then reported.
    path->verts.Writable()[1].out.x = 0.5f;
    plan.output.push_back(path);
    plan.output.push_back(nullptr);

    // The text joins four warnings with line breaks: the lead line, the heading, which has a break
    // of its own, and two layers. Layer 6 stands before layer 5 although the bitmaps come first in
    // the output.
    const QString expected =
        "Layer 2 (Outline) has Lead In/Out enabled, but with zero length\n"
        "Shapes on the following layers have power scale applied,\nbut Min Power is set equal "
        "to Max Power:\n"
        "  6 : Scaled\n"
        "  5 : Photo\n"
        "\nDo you wish to continue?";
    JobProtocolInfo proto;
    proto.supportsPowerScale = true;
    for (int answer : {0, 1}) {
        // Empties the list from the round before, so that the count of 4 belongs to this call
        // alone.
        plan.warnings.clear();
        ScriptedUi ui;
        ui.answers = {answer};
        EXPECT_EQ(CutBuilder::CheckLayerSettings(plan, &proto, &ui), answer == 0);
        ASSERT_EQ(ui.asked.size(), 1u);
        EXPECT_EQ(ui.asked[0].title, "Troubleshooting");
        EXPECT_EQ(ui.asked[0].text, expected);
        EXPECT_EQ(ui.asked[0].defaultButton, 1);
        EXPECT_EQ(ui.asked[0].buttons[ui.asked[0].defaultButton].role,
                  PreflightQuestion::NoRole);
        EXPECT_EQ(ui.suspended, 1);
        // The progress dialog comes back only when the build goes on.
        EXPECT_EQ(ui.resumed, answer == 0 ? 1 : 0);
        EXPECT_EQ(plan.warnings.size(), 4);
    }
    // Without vector power scaling only the image layer is listed.
    plan.warnings.clear();
    proto.supportsPowerScale = false;
    ScriptedUi ui;
    // No answer is scripted, so the default "No" is taken. Only the warnings matter here: lead
    // line, heading and image layer make three.
    CutBuilder::CheckLayerSettings(plan, &proto, &ui);
    EXPECT_EQ(plan.warnings.size(), 3);
    EXPECT_EQ(plan.warnings.back(), "  5 : Photo");
    // Nothing to say: no question, the progress dialog left alone.
    CutPlan quiet;
    quiet.cutSettings = {fineLead.get()};
    ScriptedUi none;
    EXPECT_TRUE(CutBuilder::CheckLayerSettings(quiet, &proto, &none));
    EXPECT_TRUE(none.asked.empty());
    EXPECT_EQ(none.suspended, 0);
    // The layers belong to the unique_ptrs above, so both lists are emptied before the plans are
    // destroyed.
    quiet.cutSettings.clear();
    plan.cutSettings.clear();
}

} // namespace
