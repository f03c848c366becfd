/*
 * Drives an undo stack and its groups with fake commands and checks the outcome through two
 * records. One is a text journal, to which each command adds a line when it is undone, redone,
 * deleted or asked to cancel or merge. The other is the list of event codes the stack sends,
 * caught by a recorder that the fixture installs before each test and removes after it. Both
 * records only grow, so tests clear them just before the step they measure. Some tests fill the
 * stack's lists directly, to set up a state without the events and journal lines of the calls that
 * would lead there.
 */
#include "EventRecorder.h"

#include "core/base/LaserEvent.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoStack.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

// A command whose kind and answers are set by the test; it reports what happens to it.
class FakeCommand : public UndoNode
{
public:
    // The names inside the parentheses are the parameters, which hide the fields of the same name
    // here.
    FakeCommand(QString name, qint32 type, QStringList *journal)
        : name(std::move(name)), type(type), journal(journal) {}
    ~FakeCommand() override { journal->append(QStringLiteral("delete ") + name); }

    QString Name() const override { return name; }
    void Undo() override { journal->append(QStringLiteral("undo ") + name); }
    void Redo() override { journal->append(QStringLiteral("redo ") + name); }
    qint32 TypeId() const override { return type; }
    bool CancelsWith(UndoNode *previous) override
    {
        journal->append(QStringLiteral("cancel? ") + name + QLatin1Char('/') + previous->Name());
        return cancels;
    }
    bool MergeWith(UndoNode *previous) override
    {
        journal->append(QStringLiteral("merge? ") + name + QLatin1Char('/') + previous->Name());
        return merges;
    }

    QString name;
    qint32 type;
    // With both answers left false, a command of non-zero kind is still asked, but stays a
    // separate entry.
    bool cancels = false;
    bool merges = false;
    // Not owned. The destructor writes to it too, so it must outlive the command; the fixture's
    // journal does, as a test's local stack is destroyed before the fixture's members.
    QStringList *journal;
};

// Name of the newest entry, or an empty string for an empty list. The cast is valid only for lists
// whose nodes are UndoNode objects.
QString HeadName(const MinList &list)
{
    return list.head ? static_cast<UndoNode *>(list.head)->Name() : QString();
}

class UndoStackTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLaserEventTarget(&recorder); }
    // Runs before the fixture's members are destroyed, so the event target never points at a dead
    // recorder.
    void TearDown() override { SetLaserEventTarget(nullptr); }

    // The caller owns the result until it hands it to a stack or a group. Mind the order of the
    // two flags: merges comes before cancels, as in the Case rows below.
    FakeCommand *Make(const QString &name, qint32 type, bool merges = false, bool cancels = false)
    {
        auto *c = new FakeCommand(name, type, &journal);
        c->merges = merges;
        c->cancels = cancels;
        return c;
    }

    EventRecorder recorder;
    QStringList journal;
};

TEST_F(UndoStackTest, PushNullDoesNothing)
{
    UndoStack stack;
    stack.Push(nullptr);
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_TRUE(stack.undoList.IsEmpty());
}

TEST_F(UndoStackTest, PushPutsNewestFirstClearsRedoAndSendsEvents)
{
    UndoStack stack;
    // Put in directly rather than by a push and an undo, so the expected codes hold nothing but
    // the two pushes.
    stack.redoList.AddHead(Make("undone", 0));
    stack.Push(Make("a", 0));
    stack.Push(Make("b", 0));
    EXPECT_TRUE(stack.redoList.IsEmpty());
    EXPECT_EQ(stack.undoList.count, 2);
    EXPECT_EQ(HeadName(stack.undoList), "b");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(recorder.codes, (std::vector<int>{LE_Redraw, LE_UndoPushed, LE_Redraw, LE_UndoPushed}));
    EXPECT_EQ(journal, QStringList{"delete undone"});
}

// Merge and cancel are asked only when both kinds are non-zero.
TEST_F(UndoStackTest, MergeAndCancelRules)
{
    struct Case {
        const char *what;
        qint32 previousType, commandType;
        bool merges, cancels;
        int listCount;
        QStringList journal; // after the pushes, before the stack is destroyed
    };
    // In the row "merge of other kinds", 2 and 1 differ and the questions still come: the kinds
    // need not be equal. In the row "cancel" both answers are yes, yet "merge?" is missing from
    // the journal, because cancel is asked first and settles it; both commands are then undone and
    // deleted, leaving 0 entries.
    const Case cases[] = {
        {"kind 0 never merges", 0, 0, true, true, 2, {}},
        {"previous of kind 0", 0, 1, true, true, 2, {}},
        {"command of kind 0", 1, 0, true, true, 2, {}},
        {"no rule holds", 1, 1, false, false, 2, {"cancel? new/old", "merge? new/old"}},
        {"merge of other kinds", 2, 1, true, false, 1, {"cancel? new/old", "merge? new/old", "delete old"}},
        {"cancel", 1, 1, true, true, 0,
         {"cancel? new/old", "undo new", "undo old", "delete old", "delete new"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        recorder.codes.clear();
        {
            UndoStack stack;
            stack.Push(Make("old", c.previousType));
            // Drops the events of "old", so that the check below sees those of the second push
            // alone.
            recorder.codes.clear();
            stack.Push(Make("new", c.commandType, c.merges, c.cancels));
            EXPECT_EQ(stack.undoList.count, c.listCount);
            if (c.listCount > 0) {
                EXPECT_EQ(HeadName(stack.undoList), "new");
            }
            EXPECT_EQ(journal, c.journal);
            // The same two events are expected in every row, even when the pair cancels and the
            // list ends up empty.
            EXPECT_EQ(recorder.codes, (std::vector<int>{LE_Redraw, LE_UndoPushed}));
        }
    }
}

TEST_F(UndoStackTest, PushIntoOpenGroupMergesOnlyWithinTheGroup)
{
    UndoStack stack;
    stack.Push(Make("outside", 1));
    auto *group = new UndoGroup;
    // The stack owns the group from here on and deletes it at its end, as no EndGroup takes it
    // out.
    stack.openGroups.AddHead(group);
    // "outside" has kind 1 as well, so a look past the group into the undo list would leave
    // "cancel? first/outside" in the journal.
    stack.Push(Make("first", 1, true));  // empty group: nothing to merge with
    stack.Push(Make("second", 1, true)); // merges with "first"
    EXPECT_EQ(stack.undoList.count, 1);
    EXPECT_EQ(HeadName(stack.undoList), "outside");
    EXPECT_EQ(group->commands.count, 1);
    EXPECT_EQ(HeadName(group->commands), "second");
    EXPECT_EQ(journal, (QStringList{"cancel? second/first", "merge? second/first", "delete first"}));
}

// The head of a group's list is its newest command: undo walks from the head, redo from the other
// end.
TEST_F(UndoStackTest, GroupUndoesNewestFirstAndRedoesOldestFirst)
{
    UndoGroup group;
    group.text = QStringLiteral("Delete Layer");
    group.commands.AddHead(Make("older", 0));
    group.commands.AddHead(Make("newer", 0));
    group.Undo();
    group.Redo();
    EXPECT_EQ(group.Name(), "Delete Layer");
    // Kind 0 keeps a finished group from being merged or cancelled with its neighbours.
    EXPECT_EQ(group.TypeId(), 0);
    EXPECT_EQ(journal, (QStringList{"undo newer", "undo older", "redo older", "redo newer"}));
}

TEST_F(UndoStackTest, DestructionDeletesGroupsThenRedoThenUndo)
{
    {
        UndoStack stack;
        stack.Push(Make("done", 0));
        stack.redoList.AddHead(Make("undone", 0));
        auto *group = new UndoGroup;
        group->commands.AddHead(Make("grouped", 0));
        stack.openGroups.AddHead(group);
        journal.clear();
    }
    EXPECT_EQ(journal, (QStringList{"delete grouped", "delete undone", "delete done"}));
}

// With a hook, a push sets the undone commands aside, asks once while any wait, and
// DeleteDiscarded, Clear or the stack's end deletes them, oldest discard first.
TEST_F(UndoStackTest, DiscardedCommandsWaitForTheHook)
{
    // Declared outside the block because the hook refers to it for as long as the stack lives.
    int asked = 0;
    {
        UndoStack stack;
        stack.SetDiscardHook([&] { ++asked; });
        stack.Push(Make("a", 0));
        stack.Undo();
        stack.Push(Make("b", 0));
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(stack.HasDiscarded());
        EXPECT_FALSE(stack.CanRedo());
        EXPECT_FALSE(journal.contains("delete a"));
        stack.Undo();
        // Discards "b" while "a" is still waiting, so two commands are now set aside after a
        // single call of the hook.
        stack.Push(Make("c", 0));
        EXPECT_EQ(asked, 1); // "a" still waits
        journal.clear();
        stack.DeleteDiscarded();
        EXPECT_EQ(journal, (QStringList{"delete a", "delete b"}));
        EXPECT_FALSE(stack.HasDiscarded());

        stack.Undo();
        stack.Push(Make("d", 0));
        // DeleteDiscarded emptied the waiting list, so discarding "c" counts as a first one again
        // and the hook is called.
        EXPECT_EQ(asked, 2);
        journal.clear();
        stack.Clear();
        // "c" was waiting and "d" was in the undo list: Clear deletes the discarded commands
        // before the current ones.
        EXPECT_EQ(journal, (QStringList{"delete c", "delete d"}));

        stack.Push(Make("e", 0));
        stack.Undo();
        stack.Push(Make("f", 0));
        journal.clear();
    }
    EXPECT_EQ(journal, (QStringList{"delete e", "delete f"}));
}

TEST_F(UndoStackTest, UndoAndRedoMoveTheHeadAndSendTheirEvents)
{
    UndoStack stack;
    // On an empty stack both calls do nothing and send no event.
    stack.Undo();
    stack.Redo();
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_EQ(stack.UndoName(), "");
    EXPECT_EQ(stack.RedoName(), "");

    stack.Push(Make("a", 0));
    stack.Push(Make("b", 0));
    recorder.codes.clear();
    stack.Undo();
    EXPECT_EQ(stack.UndoName(), "a");
    EXPECT_EQ(stack.RedoName(), "b");
    EXPECT_TRUE(stack.CanUndo());
    EXPECT_TRUE(stack.CanRedo());
    stack.Redo();
    EXPECT_EQ(stack.UndoName(), "b");
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_EQ(recorder.codes,
              (std::vector<int>{LE_Redraw, LE_UndoRedoDone, LE_Redraw, LE_UndoRedoDone}));
    EXPECT_EQ(journal, (QStringList{"undo b", "redo b"}));

    // A push after an undo drops what could be redone, also into an open group.
    stack.Undo();
    stack.BeginGroup();
    // "b" is deleted at the push itself, before EndGroup moves "c" to the undo list.
    stack.Push(Make("c", 0));
    EXPECT_FALSE(stack.CanRedo());
    EXPECT_TRUE(journal.contains("delete b"));
    stack.EndGroup();
    EXPECT_EQ(stack.UndoName(), "c");
}

TEST_F(UndoStackTest, GroupsCollapseByTheirSize)
{
    UndoStack stack;
    // Nothing pushed: no trace, no event.
    stack.BeginGroup();
    stack.SetGroupText("Empty");
    stack.EndGroup();
    EXPECT_TRUE(stack.undoList.IsEmpty());
    EXPECT_TRUE(recorder.codes.empty());

    // One command stands alone under its own name.
    stack.BeginGroup();
    stack.SetGroupText("Delete Layer");
    stack.Push(Make("only", 0));
    stack.EndGroup();
    EXPECT_EQ(stack.undoList.count, 1);
    // A group of one is unwrapped, and its text "Delete Layer" is lost with it.
    EXPECT_EQ(stack.UndoName(), "only");

    // Two become one entry under the group's text; undo newest first, redo oldest first.
    stack.BeginGroup();
    stack.SetGroupText("Select layer shapes");
    stack.Push(Make("first", 0));
    stack.Push(Make("second", 0));
    stack.EndGroup();
    // The entry "only" from above plus the new group make 2.
    EXPECT_EQ(stack.undoList.count, 2);
    EXPECT_EQ(stack.UndoName(), "Select layer shapes");
    journal.clear();
    stack.Undo();
    stack.Redo();
    EXPECT_EQ(journal, (QStringList{"undo second", "undo first", "redo first", "redo second"}));

    // Unbalanced EndGroup is ignored.
    stack.EndGroup();
    EXPECT_EQ(stack.undoList.count, 2);
}

TEST_F(UndoStackTest, NestedGroupsNameTheOuterOne)
{
    UndoStack stack;
    stack.BeginGroup();
    stack.BeginGroup();
    // The text does not reach the inner group. Had it done so, the entry left at the end would be
    // called "Outer"; instead the outer group, holding one command, is unwrapped along with its
    // text, and the unnamed inner group remains.
    stack.SetGroupText("Outer");
    stack.Push(Make("x", 0));
    stack.Push(Make("y", 0));
    stack.EndGroup(); // the inner group, unnamed, becomes the outer group's one command
    stack.EndGroup(); // ... and then the undo list's entry
    EXPECT_EQ(stack.undoList.count, 1);
    EXPECT_EQ(stack.UndoName(), "");

    stack.BeginGroup();
    stack.SetGroupText("Outer");
    stack.Push(Make("z", 0));
    stack.BeginGroup();
    stack.Push(Make("u", 0));
    stack.Push(Make("v", 0));
    stack.EndGroup();
    stack.EndGroup();
    // This time the outer group holds two commands, "z" and the inner group, so it survives with
    // its text.
    EXPECT_EQ(stack.UndoName(), "Outer");
    journal.clear();
    stack.Undo();
    // The inner group is undone as a whole, newest first, before the older "z".
    EXPECT_EQ(journal, (QStringList{"undo v", "undo u", "undo z"}));
}

TEST_F(UndoStackTest, ClearKeepsOpenGroupsAndScopeClosesGroup)
{
    UndoStack stack;
    stack.Push(Make("a", 0));
    stack.Undo();
    stack.Push(Make("b", 0));
    stack.BeginGroup();
    recorder.codes.clear();
    // Empties the history without any event and leaves the group begun above open, so "c" and "d"
    // still land in it.
    stack.Clear();
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_FALSE(stack.CanUndo());
    stack.Push(Make("c", 0));
    stack.Push(Make("d", 0));
    EXPECT_FALSE(stack.CanUndo()); // still in the open group
    stack.EndGroup();
    EXPECT_EQ(stack.undoList.count, 1);

    {
        // The scope begins a group with this text and ends it when it is destroyed, so the checks
        // must come after the closing brace.
        UndoGroupScope scope(stack, "Scoped");
        stack.Push(Make("e", 0));
        stack.Push(Make("f", 0));
    }
    EXPECT_TRUE(stack.openGroups.IsEmpty());
    EXPECT_EQ(stack.UndoName(), "Scoped");
}

} // namespace
