/*
 * Checks that the rotate and scale commands for a 3D model change its transform as soon as they
 * are constructed, and that Undo and Redo switch between the old and new transform. The tests
 * build commands on the fixture's model and compare its transform, bounds and recorded events with
 * the start state.
 */
#include "core/undo/UndoModel.h"

#include "EventRecorder.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoStack.h"

#include <gtest/gtest.h>

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace {

class UndoModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLaserEventTarget(&recorder);
        model.SetMesh({{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}},
                      {ModelFace{{0, 1, 2, 3}, {}}});
        // Starting from a tilted transform means an Undo that reset the model to identity, instead
        // of restoring what was there, would fail.
        XForm3d::RotateDegrees(start, {10, 0, 0});
        model.SetXForm3d(start);
    }
    // The recorder is a fixture member, so the global target must be cleared before the fixture is
    // destroyed.
    void TearDown() override { SetLaserEventTarget(nullptr); }

    EventRecorder recorder;
    ModelShape model;
    XForm3d start;
};

struct Case
{
    const char *name;
    const char *title;
    std::function<UndoNode *(ModelShape *)> make;
    // Makes the same change on a bare transform, so the expected value does not come from the
    // command under test.
    std::function<void(XForm3d &)> expectedChange;
};

const Case kCases[] = {
    {"rotate", "Rotate Model",
     [](ModelShape *m) { return new UndoRotateModel(m, {0, 0, 90}); },
     [](XForm3d &x) { XForm3d::RotateDegrees(x, {0, 0, 90}); }},
    {"scale", "Scale Model",
     [](ModelShape *m) { return new UndoScaleModel(m, {2, 3, 1}); },
     [](XForm3d &x) { XForm3d::Scale(x, {2, 3, 1}); }},
};

} // namespace

TEST_F(UndoModelTest, AppliesOnCreationAndSwitchesExactly)
{
    const std::vector<int> events = {LE_GeometryEdited, LE_SelectionGeometryChanged};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        model.SetXForm3d(start);
        const Rect2 before = model.Bounds();
        XForm3d changed = start;
        c.expectedChange(changed);

        // Drops the events of the SetXForm3d call above; the comparison below needs exactly the
        // command's two codes, in order.
        recorder.codes.clear();
        std::unique_ptr<UndoNode> cmd(c.make(&model));
        EXPECT_EQ(cmd->Name(), QString::fromLatin1(c.title));
        EXPECT_EQ(cmd->TypeId(), 0);
        EXPECT_EQ(model.modelXForm, changed);
        EXPECT_EQ(recorder.codes, events);
        // Read before the next Bounds() call, so the flag is seen as the command left it.
        EXPECT_NE(model.stateFlags & Shape::State_OutlineDirty, 0);
        const Rect2 after = model.Bounds();
        EXPECT_NE(after.width, before.width);

        recorder.codes.clear();
        cmd->Undo();
        EXPECT_EQ(model.modelXForm, start);
        EXPECT_EQ(recorder.codes, events);
        EXPECT_FLOAT_EQ(model.Bounds().width, before.width);
        EXPECT_FLOAT_EQ(model.Bounds().height, before.height);

        cmd->Redo();
        EXPECT_EQ(model.modelXForm, changed);
        EXPECT_FLOAT_EQ(model.Bounds().width, after.width);
        cmd->Undo();
        EXPECT_EQ(model.modelXForm, start);
    }
}

TEST_F(UndoModelTest, StackKeepsEachCommandAndUndoesInOrder)
{
    UndoStack stack;
    stack.Push(new UndoRotateModel(&model, {0, 0, 30}));
    const XForm3d rotated = model.modelXForm;
    stack.Push(new UndoScaleModel(&model, {2, 2, 2}));
    ASSERT_NE(stack.undoList.head, nullptr);
    ASSERT_NE(stack.undoList.head->next, nullptr); // never merged

    // The newest command is at the head. Undo is called on the nodes themselves, newest first,
    // because each one restores the transform it found when it was built.
    auto *scale = static_cast<UndoNode *>(stack.undoList.head);
    auto *rotate = static_cast<UndoNode *>(stack.undoList.head->next);
    scale->Undo();
    EXPECT_EQ(model.modelXForm, rotated);
    rotate->Undo();
    EXPECT_EQ(model.modelXForm, start);
}

TEST_F(UndoModelTest, NullModelDoesNothing)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // SetUp changes the model while the recorder is listening, so it must be emptied before
        // checking for silence.
        recorder.codes.clear();
        std::unique_ptr<UndoNode> cmd(c.make(nullptr));
        cmd->Undo();
        cmd->Redo();
        EXPECT_TRUE(recorder.codes.empty());
    }
}
