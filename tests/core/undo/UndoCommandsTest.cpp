/*
 * Runs the undo commands on a small document and holds them to one standard: undo must give back
 * the exact saved bytes from before, and redo those of the applied state. Commands do their work
 * when constructed; Push then puts them on the stack, where a command may merge into the step on
 * top. The fixture's base supplies the project, the layer tables and a window that records notices
 * and keeps the selection. Time comes from clockNow, so merging by time does not depend on how
 * fast the tests run.
 */
#include "UndoDocFixture.h"

#include "core/shapes/EllipseShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoArray.h"
#include "core/undo/UndoClock.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoText.h"
#include "core/undo/UndoTextPath.h"
#include "core/undo/UndoTransform.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The tag type is declared right in the template argument and needs no definition. It makes this
// base a different class from one made with another tag.
class UndoCommands : public UndoClockedDocTest<struct CommandsClock>
{
protected:
    // A text on a path and one on a path of its own layer, made and taken out of the
    // document again with their links: an import's to bring back.
    struct LooseTexts
    {
        // Once the helper returns, the project no longer holds these. Whoever calls it has to hand
        // them to a command or to a group, or they leak.
        PathShape *path, *inner;
        TextShape *text, *grouped;
    };
    LooseTexts TextsOutOfTheDocument(float y, int innerLayer)
    {
        LooseTexts t;
        t.path = Square(0, y);
        t.text = TextOn(t.path);
        t.inner = Square(10, y, innerLayer);
        t.grouped = TextOn(t.inner);
        // The shapes go first and the project's link entries after them. Nothing here clears
        // followedPath, so each text still points to its path, and an import can find the pair
        // from that.
        for (Shape *s : {static_cast<Shape *>(t.path), static_cast<Shape *>(t.text), static_cast<Shape *>(t.inner),
                         static_cast<Shape *>(t.grouped)})
            project->RemoveShape(s, true);
        project->RemoveShapeLink(t.text);
        project->RemoveShapeLink(t.grouped);
        return t;
    }
    QVector<Shape *> Order()
    {
        QVector<Shape *> out;
        // Follows the top level only; the members of a group are not listed.
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }
};

} // namespace

TEST_F(UndoCommands, NamesAsTheInterfaceShowsThem)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    auto *rect = new RectShape;
    rect->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(rect, true);
    auto *polygon = new PolygonShape;
    polygon->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(polygon, true);
    auto *array = new ArrayShape;
    array->AddSources({a});
    project->AddShape(array, true);

    // Holds a function and not a command, because a command acts as soon as it is made. Each one
    // is thus built in its turn, on the document the cases before it left. Nothing is undone in
    // between, so the order matters: b is locked by one case and unlocked by the next, before the
    // later ones move it.
    struct Case
    {
        std::function<UndoNode *()> make;
        const char *name;
    };
    const std::vector<Case> cases = {
        {[&] { return new UndoChangeSelection(a); }, "Select object"},
        {[&] { return new UndoChangeSelection(QVector<Shape *>{a, b}); }, "Select objects"},
        {[&] { return new UndoChangeSelection(QVector<Shape *>{}); }, "Clear selection"},
        {[&] { return new UndoChangeShapeLocks({b}, true); }, "Lock Shapes"},
        {[&] { return new UndoChangeShapeLocks({b}, false); }, "Unlock Shapes"},
        {[&] { return new UndoChangeShapeProperties(b, 0, TaggedValue::Float(1), true); }, "Edit Value"},
        {[&] { return new UndoChangeDrawOrder({a}, true, false); }, "Move selection forward"},
        {[&] { return new UndoChangeDrawOrder({a}, false, true); }, "Move selection back"},
        {[&] { return new UndoChangePolygonSides(polygon, 7); }, "Set polygon sides"},
        {[&] { return new UndoChangeRectCornerRadius(rect, 2); }, "Set corner radius"},
        {[&] { return new UndoChangeRectCornerRadius(rect, 0); }, "Clear corner radius"},
        {[&] { return new UndoMoveShapes(b, {1, 0}); }, "Move selection"},
        {[&] { return new UndoRotateShapes({b}, 0.5f, {0, 0}); }, "Rotate Selection"},
        {[&] { return new UndoShearShapes({b}, 0.1f, 0, {0, 0}); }, "Shear Selection"},
        {[&] { return new UndoMirrorShapes({b}, XForm(-1, 0, 0, 1, 0, 0)); }, "Mirror Selection"},
        {[&] { return new UndoSetShapePositions({b}, {{1, 1}}); }, "Set selection positions"},
        {[&] { return new UndoSetShapeTransforms({b}, {XForm()}, QString()); }, "Set shape positions"},
        {[&] { return new UndoSetShapeTransforms({b}, {XForm()}, "Nest Shapes"); }, "Nest Shapes"},
        {[&] { return new UndoBakeTransform(b); }, "Bake transform"},
        {[&] { return new UndoScaleShapes({b}, 2, 2, {0, 0}); }, "Scale Selection"},
        {[&] { return new UndoAddNewShapes(Square(0, 9, 0, false), nullptr); }, "Add new shapes"},
        {[&] { return new UndoImportShape(Square(0, 9, 0, false), "Import x", nullptr); }, "Import x"},
        {[&] { return new UndoDuplicateShapes({b}); }, "Duplicate selection"},
        {[&] { return new UndoPasteShapes({b}, {5, 5}); }, "Paste selection"},
        {[&] { return new UndoReplaceShapes({b}, {b->Clone()}, "Close Shapes"); }, "Close Shapes"},
        {[&] { return new UndoDeleteShapes(QVector<Shape *>{}, true); }, "Cut selection"},
        {[&] { return new UndoDeleteShapes(QVector<Shape *>{}, false); }, "Delete selection"},
        {[&] { return new UndoDeleteListOfShapes({}); }, "Delete shapes"},
        {[&] { return new UndoGroupShapes({}); }, "Group shapes"},
        {[&] { return new UndoUngroupShapes({}, true); }, "Ungroup shapes"},
        {[&] { return new UndoUngroupSingleShapes({}); }, "Ungroup shapes"},
        {[&] {
             auto *fresh = new ArrayShape;
             fresh->AddSources({Square(30, 0)});
             // Lets go of the square again, so the command is given an array that has not claimed
             // its sources yet.
             fresh->ReleaseSources();
             return new UndoEditArray(fresh);
         }, "Create Array"},
        {[&] { return new UndoEditArray(array, QVector<Shape *>{}, false); }, "Add Array Shapes"},
        {[&] { return new UndoEditArray(array, QVector<Shape *>{}, true); }, "Remove Array Shapes"},
        {[&] { return new UndoEditArray(array, GridArrayBuilder::CopySettings(array->builder)); }, "Edit Grid Array"},
        {[&] { return new UndoDuplicateArray(array); }, "Duplicate Array"},
        {[&] { return new UndoCreateEllipse({0, 0}, {2, 2}, 0); }, "Create Ellipse"},
        {[&] { return new UndoCreatePolygon({0, 0}, {2, 2}, 0, 6); }, "Create Polygon"},
        {[&] { return new UndoCreateRect({0, 0}, {2, 2}, 0, 0); }, "Create Rect"},
        {[&] { return new UndoNewLine({0, 0}, {2, 2}, 0); }, "New Line shape"},
        {[&] { return new UndoConvertToPath(rect); }, "Convert to Path"},
    };
    for (const Case &c : cases) {
        // The name is read back from the stack, which also shows that commands with an empty list
        // still leave a step there.
        Stack().Push(c.make());
        EXPECT_EQ(Stack().UndoName(), QString::fromLatin1(c.name));
    }
}

TEST_F(UndoCommands, MovesMergeWithinThreeHundredMillisecondsOfTheSameShapes)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    struct Case
    {
        qint32 first, second;
        QVector<Shape *> secondShapes;
        bool merges;
    };
    // The limit is inclusive: 1300 - 1000 = 300 merges and 301 does not. Across midnight the
    // difference is 50 - 86399900, far below the limit, and counts as close. The list {a, a} is as
    // long as {a, b} but holds other shapes, so comparing lengths alone would not do.
    const std::vector<Case> cases = {
        {1000, 1300, {a, b}, true},
        {1000, 1301, {a, b}, false},
        {86399900, 50, {a, b}, true}, // across midnight the difference is negative
        {1000, 1100, {b, a}, true},   // order does not matter
        {1000, 1100, {a}, false},
        {1000, 1100, {a, a}, false},
    };
    for (const Case &c : cases) {
        const QByteArray start = SavedBytes();
        clockNow = c.first;
        Stack().Push(new UndoMoveShapes({a, b}, {1.5f, 0}));
        clockNow = c.second;
        Stack().Push(new UndoMoveShapes(c.secondShapes, {0, 2.25f}));
        EXPECT_EQ(UndoCount(), c.merges ? 1 : 2) << c.first << " " << c.second;
        // Undoes one step or two, as the case left them, so the same comparison with the start
        // serves both.
        while (Stack().CanUndo())
            Stack().Undo();
        EXPECT_TRUE(SavedBytes() == start);
        // Without this the next case would begin with the undone steps of this one still held for
        // redo.
        Stack().Clear();
    }
    // A rotation in between keeps two moves apart.
    clockNow = 0;
    // All three commands are made at time 0, so only the rotation between them can keep the two
    // moves from merging.
    Stack().Push(new UndoMoveShapes({a}, {1, 0}));
    Stack().Push(new UndoRotateShapes({a}, 0.1f, {0, 0}));
    Stack().Push(new UndoMoveShapes({a}, {1, 0}));
    EXPECT_EQ(UndoCount(), 3);
}

// The align commands push a move per shape into one group; inside a notice batch the
// window hears of the step once, and the document goes through the same states.
TEST_F(UndoCommands, MovesOfAGroupInANoticeBatchTellTheWindowOnceAndUndoAlike)
{
    const QVector<Shape *> shapes{Square(0, 0), Square(10, 3), Square(20, 7)};
    // Values such as -10.1 have no exact float form. An undo that only subtracted the offset could
    // miss the start by a rounding error, and the byte comparison would show it.
    const QVector<Point2> offsets{{-0.3f, 0}, {-10.1f, 0}, {-20.7f, 0}};
    const QByteArray start = SavedBytes();
    QByteArray moved[2];
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "one notice per move");
        window.received.clear();
        {
            // Declared before the group and so destroyed after it: the group closes while the
            // batch is still open, and its notice of the pushed step is held back with the others.
            // The optional leaves the batch out in the first pass.
            std::optional<UndoNoticeBatch> batch;
            if (batched)
                batch.emplace();
            UndoGroupScope group(Stack(), QStringLiteral("Align lefts"));
            for (int i = 0; i < shapes.size(); ++i)
                Stack().Push(new UndoMoveShapes(shapes[i], offsets[i]));
        }
        // The bool serves as index: 0 holds the result without a batch and 1 the one with it,
        // compared after the loop.
        moved[batched] = SavedBytes();
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_EQ(Stack().UndoName(), "Align lefts");
        // Copied before the list is cleared, because the undo below fills the same list again.
        const QVector<int> done = window.received;
        window.received.clear();
        Stack().Undo();
        EXPECT_TRUE(SavedBytes() == start) << FirstDifference(SavedBytes(), start);
        const QVector<int> undone = window.received;
        Stack().Redo();
        EXPECT_TRUE(SavedBytes() == moved[batched]) << FirstDifference(SavedBytes(), moved[batched]);
        if (batched) {
            // Three moves would send the first three notices three times over; the batch passes
            // each on once. Only the last differs between doing and undoing: a step pushed, or an
            // undo or redo done.
            EXPECT_EQ(done, (QVector<int>{LE_SelectionGeometryChanged, LE_GeometryEdited, LE_Redraw, LE_UndoPushed}));
            EXPECT_EQ(undone, (QVector<int>{LE_SelectionGeometryChanged, LE_GeometryEdited, LE_Redraw, LE_UndoRedoDone}));
        } else {
            EXPECT_EQ(std::count(done.begin(), done.end(), LE_GeometryEdited), shapes.size());
            EXPECT_EQ(std::count(undone.begin(), undone.end(), LE_GeometryEdited), shapes.size());
        }
        Stack().Undo();
        Stack().Clear();
    }
    EXPECT_TRUE(moved[true] == moved[false]) << FirstDifference(moved[true], moved[false]);
    // Notices of an undo inside an outer batch wait for the batch to end.
    window.received.clear();
    {
        UndoGroupScope group(Stack(), QStringLiteral("Align lefts"));
        for (int i = 0; i < shapes.size(); ++i)
            Stack().Push(new UndoMoveShapes(shapes[i], offsets[i]));
    }
    // Drops the notices of the moves themselves, so that what arrives later can only come from the
    // undo.
    window.received.clear();
    {
        const UndoNoticeBatch outer;
        Stack().Undo();
        EXPECT_TRUE(window.received.isEmpty());
    }
    EXPECT_EQ(window.received, (QVector<int>{LE_SelectionGeometryChanged, LE_GeometryEdited, LE_Redraw, LE_UndoRedoDone}));
    EXPECT_TRUE(SavedBytes() == start);
}

TEST_F(UndoCommands, AMoveOfAListWithRepeatsUndoesAndRedoesExactly)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    PathShape *locked = Square(20, 0);
    locked->SetLocked(true);
    const XForm a0 = a->xform, b0 = b->xform, l0 = locked->xform;
    const QByteArray start = SavedBytes();
    // The repeat of a does not stand next to its first mention, and a locked shape lies between
    // them, so a check of neighbours alone would miss it.
    const QVector<Shape *> list{a, locked, a, b};
    clockNow = 0;
    Stack().Push(new UndoMoveShapes(list, {1.25f, 0.5f}));
    EXPECT_FLOAT_EQ(a->xform.dx, 2.5f); // listed twice, moved twice
    EXPECT_FLOAT_EQ(b->xform.dx, 1.25f);
    EXPECT_EQ(locked->xform, l0);
    // Kept so that redo can be compared exactly; a redo that moved a only once would end at 1.25
    // instead of 2.5.
    const XForm a1 = a->xform, b1 = b->xform;
    Stack().Undo();
    EXPECT_EQ(a->xform, a0);
    EXPECT_EQ(b->xform, b0);
    EXPECT_TRUE(SavedBytes() == start);
    Stack().Redo();
    EXPECT_EQ(a->xform, a1);
    EXPECT_EQ(b->xform, b1);
    // A drag of the same list merges into one step that still goes back to the start.
    clockNow = 5000;
    // 5000 is far past the limit from the first move at 0, so this starts a second step. The next
    // move comes 100 later and merges into it, which leaves two steps in all.
    Stack().Push(new UndoMoveShapes(list, {0.1f, 0}));
    clockNow = 5100;
    Stack().Push(new UndoMoveShapes(list, {0.1f, 0}));
    EXPECT_EQ(UndoCount(), 2);
    // One undo takes back both moves of 0.1 and must land exactly on the state after the first
    // step, although 0.1 has no exact float form.
    Stack().Undo();
    EXPECT_EQ(a->xform, a1);
    EXPECT_EQ(b->xform, b1);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
    EXPECT_EQ(locked->xform, l0);
}

// The move log sums the moves of one list of shapes, made, merged, undone and redone; a
// move of another list, or one that leaves a locked shape in place, starts it again.
TEST_F(UndoCommands, TheMoveLogSumsTheMovesOfOneListOfShapes)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    PathShape *locked = Square(20, 0);
    locked->SetLocked(true);
    const QVector<Shape *> list{a, b};
    // A reference to the live log, not a copy, so each check below sees what the last command
    // wrote.
    const ShapeMoveLog &log = ShapeMoves();
    // The argument since is the move count at which the present run of equal lists began. While it
    // stays the same, total is the sum of the run.
    const auto expect = [&](const char *what, quint64 moves, quint64 since, Point2 total,
                            const QVector<Shape *> &shapes) {
        SCOPED_TRACE(what);
        EXPECT_EQ(log.moves, moves);
        EXPECT_EQ(log.sameSince, since);
        EXPECT_FLOAT_EQ(log.total.x, total.x);
        EXPECT_FLOAT_EQ(log.total.y, total.y);
        EXPECT_EQ(log.shapes, shapes);
    };
    // The log may have counted moves before this test, so the expected counts are taken from here.
    const quint64 m = log.moves;
    clockNow = 0;
    Stack().Push(new UndoMoveShapes(list, {1.5f, 0}));
    expect("first", m + 1, m + 1, {1.5f, 0}, list);
    clockNow = 50;
    Stack().Push(new UndoMoveShapes(list, {0, 2}));
    expect("merged", m + 2, m + 1, {1.5f, 2}, list);
    // An undo counts as a move of its own and adds the opposite offset: the count rises to m + 3,
    // the sum returns to zero and the run goes on.
    Stack().Undo();
    expect("undone", m + 3, m + 1, {0, 0}, list);
    Stack().Redo();
    expect("redone", m + 4, m + 1, {1.5f, 2}, list);
    clockNow = 5000;
    Stack().Push(new UndoMoveShapes({a}, {1, 1}));
    expect("another list", m + 5, m + 5, {1, 1}, {a});
    // The same moment as the move before, but another list, so it becomes a step of its own. With
    // a locked shape in the list the log keeps no shapes, and so the undo below finds nothing to
    // continue: it starts a run at m + 7 with a sum of -1, not 0.
    Stack().Push(new UndoMoveShapes({a, locked}, {1, 1}));
    expect("a locked shape", m + 6, m + 6, {1, 1}, {});
    Stack().Undo();
    expect("undone with the locked shape", m + 7, m + 7, {-1, -1}, {});
}

TEST_F(UndoCommands, LockedShapesAndTextsOnPathsStayWhereTheyAre)
{
    PathShape *path = Square(0, 0);
    TextShape *text = TextOn(path);
    PathShape *locked = Square(10, 0);
    locked->SetLocked(true);
    const XForm t0 = text->xform, l0 = locked->xform;
    // The path is free and moves by 3. The text on it keeps its own transform, even though it is
    // named in the same list.
    Stack().Push(new UndoMoveShapes({text, locked, path}, {3, 0}));
    Stack().Push(new UndoRotateShapes({text, locked}, 1.0f, {0, 0}));
    Stack().Push(new UndoShearShapes({text, locked}, 0.5f, 0, {0, 0}));
    EXPECT_EQ(text->xform, t0);
    EXPECT_EQ(locked->xform, l0);
    EXPECT_FLOAT_EQ(path->xform.dx, 3.0f);
    // Setting a position outright does reach a locked shape, unlike the move, rotation and shear
    // above.
    Stack().Push(new UndoSetShapePositions({locked}, {{2, 0}}));
    EXPECT_FLOAT_EQ(locked->xform.dx, 2.0f);
}

TEST_F(UndoCommands, DrawOrderOfSeveralShapesComesBackOnUndo)
{
    std::vector<Shape *> s;
    for (int i = 0; i < 5; ++i)
        s.push_back(Square(float(i), 0));
    const QVector<Shape *> start = Order();
    for (bool forward : {false, true}) {
        for (bool toEnd : {false, true}) {
            // Two of the shapes are neighbours at the end of the order and one stands apart, so
            // the move has both shapes that block each other and a shape with room to go.
            Stack().Push(new UndoChangeDrawOrder({s[1], s[3], s[4]}, forward, toEnd));
            const QVector<Shape *> moved = Order();
            Stack().Undo();
            EXPECT_EQ(Order(), start) << forward << toEnd;
            Stack().Redo();
            EXPECT_EQ(Order(), moved) << forward << toEnd;
            // Back to the start, so each of the four combinations works on the same order.
            Stack().Undo();
        }
    }
    Stack().Push(new UndoChangeDrawOrder({s[4]}, true, false));
    // The last shape cannot go further forward. The step is still on the stack but holds no
    // shapes. The newest step is at the head of the list, which is why the cast is to the command
    // just pushed.
    EXPECT_TRUE(static_cast<UndoChangeDrawOrder *>(Stack().undoList.head)->shapes.isEmpty());
    Stack().Push(new UndoChangeDrawOrder({s[0]}, true, true));
    EXPECT_EQ(Order().last(), s[0]);
    Stack().Undo();
    EXPECT_EQ(Order().first(), s[0]);
}

TEST_F(UndoCommands, DeletingThePathOfATextUnlinksItUntilUndo)
{
    for (bool inGroup : {false, true}) {
        PathShape *path = Square(0, 0);
        Shape *deleted = path;
        if (inGroup) {
            // The path has to leave the project's list before it joins the group, because a shape
            // carries its own next and prev and can be in one list only.
            project->RemoveShape(path, true);
            auto *group = new GroupShape;
            group->AddChild(path, false);
            project->AddShape(group, true);
            deleted = group;
        }
        TextShape *text = TextOn(path);
        const QByteArray start = SavedBytes();
        Stack().Push(new UndoDeleteShapes(QVector<Shape *>{deleted}, false));
        // A link is held in several places: the text's pointer and flag and the project's own
        // entries. All of them have to go, or the text would be left pointing into a deleted
        // shape.
        EXPECT_EQ(text->followedPath, nullptr);
        EXPECT_FALSE(text->editFlags & Shape::Edit_HasLinked);
        EXPECT_EQ(project->LinkedShape(text), nullptr);
        EXPECT_EQ(project->LinkCount(), 0);
        Stack().Undo();
        EXPECT_TRUE(SavedBytes() == start) << inGroup;
        EXPECT_EQ(text->followedPath, path);
        Stack().Redo();
        Stack().Clear(); // the path is freed with the command; the text points at nothing
        EXPECT_EQ(text->followedPath, nullptr);
        // The text outlives the cleared stack. It is removed by hand so that the second pass
        // counts links in a document without it.
        project->RemoveShape(text, true);
        delete text;
    }
}

// A shape listed twice goes out once; a locked one and one not listed stay, in the document
// and in the selection. Undo brings back the order and the selection, redo takes them again.
// Lists: with repeats, in another order than the selection's, the selection itself.
TEST_F(UndoCommands, DeleteTakesEachListedShapeOnceAndLeavesTheRest)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    PathShape *locked = Square(20, 0);
    PathShape *other = Square(30, 0);
    locked->SetLocked(true);
    const QVector<Shape *> order = Order();
    // On purpose not in document order, so that a selection rebuilt from the document instead of
    // the record would be noticed.
    const QVector<Shape *> selected{other, b, locked, a};
    struct Case
    {
        QVector<Shape *> list;
        QVector<Shape *> left; // in the document and selected after the delete
        bool lockedLeft;       // the record says a locked shape was given
    };
    const std::vector<Case> cases = {
        {{a, b, a}, {other, locked}, false},
        {{b, a, locked, b, a}, {other, locked}, true},
        {{a, locked, b}, {other, locked}, true},
        {selected, {locked}, true},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        window.SetSelection(selected);
        const QByteArray start = SavedBytes();
        // The first round applies the command by making it and the second by redo; both must leave
        // the same document and selection.
        for (int round = 0; round < 2; ++round) {
            if (round == 0) {
                auto *record = new UndoDeleteShapes(cases[c].list, false);
                EXPECT_EQ(record->lockedLeft, cases[c].lockedLeft) << c;
                Stack().Push(record);
            } else
                Stack().Redo();
            QVector<Shape *> kept = cases[c].left;
            // The expected shapes are written in the order of the selection. The document is
            // compared in its own order, so a copy is sorted by the place each shape had there.
            std::sort(kept.begin(), kept.end(),
                      [&](Shape *x, Shape *y) { return order.indexOf(x) < order.indexOf(y); });
            EXPECT_EQ(Order(), kept) << c << round;
            EXPECT_EQ(window.Selection().Shapes(), cases[c].left) << c << round;
            EXPECT_FALSE(a->IsSelected()) << c << round;
            Stack().Undo();
            EXPECT_EQ(Order(), order) << c << round;
            EXPECT_EQ(window.Selection().Shapes(), selected) << c << round;
            EXPECT_TRUE(SavedBytes() == start) << c << round;
        }
    }
    // The last case ended undone with its step still held for redo. Applied once more, it owns the
    // three unlocked shapes when the stack is cleared.
    Stack().Redo();
    Stack().Clear(); // frees the deleted shapes once each
    EXPECT_EQ(Order(), (QVector<Shape *>{locked}));
}

// Each redo of a delete detaches what its shapes hold then: a path deleted with nothing
// linked and given a text before the redo leaves the text on the redo and takes it back on
// the next undo; with the text gone again before a further redo, nothing is put back twice.
TEST_F(UndoCommands, RedoOfADeleteDetachesWhatItsShapesHoldThen)
{
    PathShape *path = Square(0, 0);
    PathShape *plain = Square(10, 0);
    const QVector<Shape *> order = Order();
    Stack().Push(new UndoDeleteShapes(QVector<Shape *>{path, plain}, false));
    Stack().Undo();
    // Linked outside the stack. A pushed command would drop the undone delete, and there would be
    // nothing left to redo.
    TextShape *text = TextOn(path);
    const QByteArray linked = SavedBytes();
    Stack().Redo();
    EXPECT_EQ(text->followedPath, nullptr);
    EXPECT_FALSE(path->editFlags & Shape::Edit_Linked);
    EXPECT_EQ(project->LinkCount(), 0);
    Stack().Undo();
    EXPECT_EQ(text->followedPath, path);
    EXPECT_EQ(project->LinkedShape(text), path);
    EXPECT_TRUE(SavedBytes() == linked);

    // The text taken away by hand, unlinked, between undo and redo.
    project->RemoveShapeLink(text);
    // Undoes by hand every part of the link: the project's entry above, pointer and flag on the
    // text, owner and flag on the path. The casts are there because ~ yields an int while the
    // flags are a quint8.
    text->followedPath = nullptr;
    text->editFlags &= quint8(~Shape::Edit_HasLinked);
    path->owner = nullptr;
    path->editFlags &= quint8(~Shape::Edit_Linked);
    project->RemoveShape(text, true);
    delete text;
    const QByteArray alone = SavedBytes();
    // The delete still held a record of the text from the redo before. If this redo did not start
    // that record afresh, the undo would link the path to a deleted shape.
    Stack().Redo();
    Stack().Undo();
    EXPECT_EQ(Order(), order);
    EXPECT_EQ(path->owner, nullptr);
    EXPECT_EQ(project->LinkCount(), 0);
    EXPECT_TRUE(SavedBytes() == alone);
}

// Imported shapes bring their links: a text on its path, and one on a path inside a group. The import records them, undo takes them out with the shapes, redo puts the
// same document back.
TEST_F(UndoCommands, AnImportRecordsTheLinksOfItsShapesForUndoAndRedo)
{
    const QByteArray empty = SavedBytes();
    // The names bind in the order the struct declares its members, paths first and texts after
    // them.
    const auto [path, inner, text, grouped] = TextsOutOfTheDocument(0, 0);
    auto *group = new GroupShape;
    // Only the path goes into the group. Its text is given at the top level, so the import has to
    // look inside groups to find the pair.
    group->AddChild(inner, false);
    ASSERT_EQ(project->LinkCount(), 0);

    Stack().Push(new UndoImportShape(QVector<Shape *>{path, text, group, grouped}, QStringLiteral("Import"), nullptr));
    EXPECT_EQ(project->LinkedShape(text), path);
    EXPECT_EQ(project->LinkedShape(grouped), inner);
    EXPECT_EQ(project->LinkCount(), 4); // both directions of each
    const QByteArray imported = SavedBytes();
    Stack().Undo();
    EXPECT_EQ(project->LinkCount(), 0);
    EXPECT_TRUE(SavedBytes() == empty);
    Stack().Redo();
    EXPECT_EQ(project->LinkedShape(grouped), inner);
    EXPECT_TRUE(SavedBytes() == imported);
}

// A long import is added in threads, a short one shape by shape; both end as the loop of
// adds does: the shapes after the last in order, refused ones (a group's member, a shape
// named twice) left out, the use counts and changed marks of their settings, the links
// recorded in order, and undo and redo giving the same documents back.
TEST_F(UndoCommands, AnImportOfAnyLengthAddsItsShapesAsTheLoopOfAddsDoes)
{
    enum Fault { None, Twice, Member };
    struct Case
    {
        const char *name;
        int count;
        Fault fault;
    };
    // The imported shapes stay in the document after each case, so only the first one starts from
    // an empty list. Moving it down would leave the branch for an empty document untried.
    const Case cases[] = {
        {"long, into an empty document", 5000, None},
        {"short", 100, None},
        {"long", 5000, None},
        {"long, a shape named twice", 5000, Twice},
        {"long, a group's member named", 5000, Member},
        {"short, a shape named twice", 100, Twice},
    };
    CutSetting *settings[4];
    for (int l = 0; l < 4; ++l)
        settings[l] = CutSettingForLayer(l, false);
    // Counts the uses the import should add: a group counts for nothing itself, but its members
    // do, at any depth. It is a std::function because the lambda calls itself.
    std::function<void(const Shape *, std::map<const CutSetting *, int> &)> countUses =
        [&](const Shape *s, std::map<const CutSetting *, int> &uses) {
            if (s->IsGroup()) {
                for (MinNode *n = static_cast<const GroupShape *>(s)->children.head; n; n = n->next)
                    countUses(static_cast<const Shape *>(n), uses);
            } else {
                ++uses[s->cutSetting];
            }
        };
    for (const Case &c : cases) {
        // Squares on three layers, a text on one of them, and a group (on a fourth layer no
        // top-level shape uses) holding a path another text follows.
        QVector<Shape *> given;
        for (int i = 0; i < c.count; ++i)
            given.append(Square(float(i), 0, i % 3, false));
        const auto [path, inner, text, grouped] = TextsOutOfTheDocument(20, 3);
        auto *group = new GroupShape;
        group->AddChild(inner, false);
        group->AddChild(Square(10, 30, 3, false), false);
        // The places matter for the order of the links. The path comes at a quarter, its text at
        // half and the group at three quarters, with the group's text last, so the pair of text
        // and path is met first.
        given.insert(c.count / 4, path);
        given.insert(c.count / 2, text);
        given.insert(3 * c.count / 4, group);
        given.append(grouped);
        // Copied before the fault goes into the list, so this holds what the document should take
        // and given holds what the command is told to add.
        QVector<Shape *> added = given;
        // The shape at index 10 is named again at a third of the list. The first mention is added
        // and the later one refused.
        if (c.fault == Twice)
            given.insert(c.count / 3, given[10]);
        if (c.fault == Member)
            given.insert(c.count / 3, inner);

        const QVector<Shape *> expected = Order() + added;
        std::map<const CutSetting *, int> uses;
        // Worked out before the import: the uses each setting has now and those the new shapes
        // bring. A refused shape that was counted all the same would make the totals too high.
        for (Shape *s : added)
            countUses(s, uses);
        int settingUses[4], layerUses[4];
        for (int l = 0; l < 4; ++l) {
            settingUses[l] = settings[l]->useCount + uses[settings[l]];
            layerUses[l] = settings[l]->layer->useCount + uses[settings[l]];
            // Cleared so that a mark seen below was set by this import.
            settings[l]->changed = false;
        }
        project->modified = false;
        const bool wasEmpty = project->shapes.IsEmpty();
        const unsigned long long headEdits = project->shapes.headEdits;
        const int links = project->LinkCount();
        const QByteArray before = SavedBytes();

        auto *step = new UndoImportShape(given, QStringLiteral("Import"), nullptr);
        Stack().Push(step);
        EXPECT_EQ(Order(), expected) << c.name;
        // Reads the list from tail to head through prev. Order follows next only, so a list joined
        // wrongly in one direction would pass there and fail here.
        QVector<Shape *> backward;
        for (MinNode *n = project->shapes.tail; n; n = n->prev)
            backward.prepend(static_cast<Shape *>(n));
        EXPECT_EQ(backward, expected) << c.name;
        EXPECT_EQ(project->shapes.count, expected.size()) << c.name;
        // Naming a group's member at the top level must not pull it out of its group.
        EXPECT_EQ(inner->parent, group) << c.name;
        for (int l = 0; l < 4; ++l) {
            EXPECT_EQ(settings[l]->useCount, settingUses[l]) << c.name << " layer " << l;
            EXPECT_EQ(settings[l]->layer->useCount, layerUses[l]) << c.name << " layer " << l;
            // Layers 0 to 2 have top-level shapes in the import. Layer 3 is used only inside the
            // group; its uses are counted, but its setting is not marked as changed.
            EXPECT_EQ(settings[l]->changed, l < 3) << c.name << " layer " << l;
        }
        EXPECT_TRUE(project->modified) << c.name;
        // Adding at the end touches the head of the list only when the list was empty. Otherwise
        // headEdits must stay as it was.
        if (wasEmpty) {
            EXPECT_EQ(project->shapes.headEdits, project->shapes.edits) << c.name;
        } else {
            EXPECT_EQ(project->shapes.headEdits, headEdits) << c.name;
        }
        QVector<std::pair<Shape *, Shape *>> pairs{{text, path}, {grouped, inner}};
        if (c.fault == Member) // the loop records the links of the shapes it refuses too
            pairs.insert(1, {grouped, inner});
        EXPECT_EQ(step->linkPairs, pairs) << c.name;
        // Two pairs, each recorded in both directions, make four entries, even when a pair is
        // listed twice in the step.
        EXPECT_EQ(project->LinkCount(), links + 4) << c.name;
        // The marks on the shapes have to be back at 0, the refused shapes included, or a later
        // walk would take a shape for one already met.
        EXPECT_TRUE(std::all_of(given.begin(), given.end(), [](const Shape *s) { return s->walkMark == 0; }))
            << c.name;
        const QByteArray imported = SavedBytes();

        Stack().Undo();
        EXPECT_TRUE(SavedBytes() == before) << c.name << FirstDifference(SavedBytes(), before);
        Stack().Redo();
        EXPECT_EQ(Order(), expected) << c.name;
        // Redo builds the list of pairs anew and must not add to the one from the first time.
        EXPECT_EQ(step->linkPairs, pairs) << c.name;
        EXPECT_TRUE(SavedBytes() == imported) << c.name << FirstDifference(SavedBytes(), imported);
    }
}

TEST_F(UndoCommands, DeletingAnArrayOrItsLastSourceRestoresBoth)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    auto *array = new ArrayShape;
    array->builder.columns = 2;
    // With a as its only source the array has nothing left to repeat once a is deleted, so the
    // delete takes the array out as well.
    array->AddSources({a});
    project->AddShape(array, true);
    const QByteArray start = SavedBytes();

    Stack().Push(new UndoDeleteShapes(QVector<Shape *>{a}, false));
    EXPECT_FALSE(project->ContainsShape(array));
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);

    Stack().Push(new UndoDeleteShapes(QVector<Shape *>{array}, false));
    // The other way round the source stays in the document and only loses its tie to the array.
    EXPECT_EQ(a->arrayUser, nullptr);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);

    // Destroyed while applied: the shape and the array it took along are freed (the
    // sanitizer build reports a leak otherwise).
    Stack().Push(new UndoDeleteShapes(QVector<Shape *>{a}, false));
    Stack().Clear();
    EXPECT_EQ(Order(), QVector<Shape *>{b});
}

TEST_F(UndoCommands, ReplaceTakesEachPairOnceAndKeepsUseCounts)
{
    PathShape *a = Square(0, 0, 1);
    // A second shape on layer 1, so the layer stays in use when a leaves it.
    Square(10, 0, 1);
    window.SetSelection({a});
    Shape *copy = a->Clone();
    copy->cutSetting = CutSettingForLayer(2, false);
    const QByteArray start = SavedBytes();
    // The pair is given twice. Taken twice, it would count the copy's layer two times or put a
    // shape into the list that is already there. The checks below expect one use on each layer.
    Stack().Push(new UndoReplaceShapes({a, a}, {copy, copy}, "Close Shapes"));
    EXPECT_EQ(Order().first(), copy);
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{copy});
    EXPECT_EQ(tables.layers[1]->useCount, 1);
    EXPECT_EQ(tables.layers[2]->useCount, 1);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
    Stack().Redo();
    Stack().Clear(); // frees a once
}

TEST_F(UndoCommands, DeleteListRemovesEmptiedGroupsAndRestoresThem)
{
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    // A chain of two groups around one shape: once the leaf is gone the inner group is empty, and
    // then the outer one too.
    PathShape *leaf = Square(0, 0, 0, false);
    inner->AddChild(leaf, false);
    outer->AddChild(inner, false);
    project->AddShape(outer, true);
    PathShape *other = Square(5, 5, 1, false);
    auto *mixed = new GroupShape;
    mixed->AddChild(other, false);
    mixed->AddChild(Square(9, 9, 0, false), false);
    project->AddShape(mixed, true);
    const QByteArray start = SavedBytes();

    project->DeleteLayerShapes(tables.layers[1]);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Delete shapes"));
    // Head and tail are the same node, so exactly one member is left and the group has a reason to
    // stay.
    EXPECT_EQ(mixed->children.head, mixed->children.tail); // the group stays
    Stack().Push(new UndoDeleteListOfShapes({leaf}));
    EXPECT_EQ(Order(), QVector<Shape *>{mixed}); // the whole chain went
    // Two steps were made, one by the project's own call and one pushed here, and they are undone
    // in reverse order.
    Stack().Undo();
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
}

TEST_F(UndoCommands, SelectingALayerLiftsItsShapesOutOfMixedGroups)
{
    auto *group = new GroupShape;
    PathShape *mine = Square(0, 0, 3, false);
    group->AddChild(mine, false);
    group->AddChild(Square(5, 0, 0, false), false);
    project->AddShape(group, true);
    PathShape *before = Square(20, 0);
    window.SetSelection({before});
    const QByteArray start = SavedBytes();
    // The group also holds a shape on layer 0, so it cannot be selected as a whole. The shape on
    // layer 3 is moved to the top level and replaces the earlier selection, and the one undo below
    // brings back both the group and that selection.
    project->SelectCutSettingShapes(CutSettingForLayer(3, false));
    EXPECT_EQ(mine->parent, nullptr);
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{mine});
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Select layer shapes"));
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
}

TEST_F(UndoCommands, GroupingBringsLinkedPartnersAndKeepsArraysWhole)
{
    PathShape *path = Square(0, 0);
    TextShape *text = TextOn(path);
    PathShape *s1 = Square(10, 0);
    PathShape *s2 = Square(20, 0);
    auto *array = new ArrayShape;
    array->AddSources({s1, s2});
    project->AddShape(array, true);
    const QByteArray start = SavedBytes();

    // Only the text is named. The path it follows is taken into the group with it.
    auto *byText = new UndoGroupShapes({text});
    Stack().Push(byText);
    EXPECT_EQ(byText->group->FirstChild(), path); // the path first, then the text
    EXPECT_EQ(text->parent, byText->group);
    Stack().Undo();

    auto *bySources = new UndoGroupShapes({s1, s2});
    Stack().Push(bySources);
    // When all sources of an array go into one group, that group takes their place as its single
    // source, so the array goes on repeating the same shapes.
    EXPECT_EQ(array->sources, QVector<Shape *>{bySources->group});
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
}

TEST_F(UndoCommands, ScaleResizesAxisAlignedPrimitivesAndMirrorsArrays)
{
    auto *rect = new RectShape;
    rect->cutSetting = CutSettingForLayer(0, false);
    rect->halfWidth = 5;
    rect->halfHeight = 2;
    project->AddShape(rect, true);
    const XForm start = rect->xform;

    // Unturned, the factors go into the half sizes: 5 * 2 = 10 and 2 * 3 = 6. The transform keeps
    // its scale of 1.
    Stack().Push(new UndoScaleShapes({rect}, 2, 3, {0, 0}));
    EXPECT_FLOAT_EQ(rect->halfWidth, 10);
    EXPECT_FLOAT_EQ(rect->halfHeight, 6);
    EXPECT_FLOAT_EQ(rect->xform.m11, 1);
    Stack().Undo();
    EXPECT_FLOAT_EQ(rect->halfWidth, 5);
    EXPECT_EQ(rect->xform, start);

    rect->SetXForm(XForm(0, -1, 1, 0, 0, 0)); // turned by 90 degrees
    Stack().Push(new UndoScaleShapes({rect}, 2, 3, {0, 0}));
    // Turned by a quarter, the width of the rectangle lies along y, so the factors change places:
    // 5 * 3 = 15 and 2 * 2 = 4.
    EXPECT_FLOAT_EQ(rect->halfWidth, 15);
    EXPECT_FLOAT_EQ(rect->halfHeight, 4);
    Stack().Undo();

    XForm turned;
    XForm::Rotate(turned, 0.5235988f); // 30 degrees keeps the radii
    rect->SetXForm(turned);
    Stack().Push(new UndoScaleShapes({rect}, 2, 3, {0, 0}));
    // At any other angle the two factors no longer match the sides of the rectangle, so the half
    // size stays at 5.
    EXPECT_FLOAT_EQ(rect->halfWidth, 5);
    Stack().Undo();

    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    auto *array = new ArrayShape;
    array->builder.rowShift = 4;
    array->AddSources({a, b});
    project->AddShape(array, true);
    // An array turns its own settings round only when all its sources are mirrored together. One
    // of two leaves them alone.
    Stack().Push(new UndoScaleShapes({a}, -1, 1, {0, 0}));
    EXPECT_FALSE(array->builder.columnReverse); // not every source
    Stack().Push(new UndoScaleShapes({a, b}, -1, 1, {0, 0}));
    EXPECT_TRUE(array->builder.columnReverse);
    // Mirroring in x also changes the sign of the shift between rows, from 4 to -4, so that the
    // copies lean the other way.
    EXPECT_FLOAT_EQ(array->builder.rowShift, -4);
    Stack().Undo();
    EXPECT_FALSE(array->builder.columnReverse);
    EXPECT_FLOAT_EQ(array->builder.rowShift, 4);
}

TEST_F(UndoCommands, GestureEditsMergeIntoOneStep)
{
    auto *polygon = new PolygonShape;
    polygon->sides = 5;
    polygon->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(polygon, true);
    Stack().Push(new UndoChangePolygonSides(polygon, 6));
    Stack().Push(new UndoChangePolygonSides(polygon, 9));
    EXPECT_EQ(UndoCount(), 1);
    Stack().Undo();
    // The merged step keeps the value from before the first change, so one undo goes from 9 to 5
    // and not to 6.
    EXPECT_EQ(polygon->sides, 5);

    auto *t1 = new TextShape;
    auto *t2 = new TextShape;
    // Different heights, so that undo has to remember one old value for each text.
    t1->height = 5;
    t2->height = 7;
    for (TextShape *t : {t1, t2}) {
        t->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(t, true);
    }
    Stack().Clear();
    Stack().Push(new UndoChangeTextProperty({t1, t2}, 8.0f, UndoChangeTextProperty::Height));
    Stack().Push(new UndoChangeTextProperty({t1, t2}, 9.0f, UndoChangeTextProperty::Height));
    Stack().Push(new UndoChangeTextProperty({t2, t1}, 10.0f, UndoChangeTextProperty::Height));
    Stack().Push(new UndoChangeTextProperty({t1, t2}, true, UndoChangeTextProperty::Bold));
    Stack().Push(new UndoChangeTextProperty({t1, t2}, false, UndoChangeTextProperty::Bold));
    // Five commands leave four steps: heights 8 and 9 merge, 10 names the texts in another order
    // and stays apart, and the two changes of bold do not merge. For moves, by contrast, the order
    // of the list does not matter.
    EXPECT_EQ(UndoCount(), 4);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Set text bold"));
    while (Stack().CanUndo())
        Stack().Undo();
    EXPECT_FLOAT_EQ(t1->height, 5);
    EXPECT_FLOAT_EQ(t2->height, 7);

    // A float form given a kind it does not serve changes nothing.
    auto *odd = new UndoChangeTextProperty({t1}, 3.0f, UndoChangeTextProperty::Bold);
    EXPECT_TRUE(odd->shapes.isEmpty());
    // Not pushed, so the stack does not own it.
    delete odd;

    // Typing a text empty and deleting it is one step that brings the text back.
    t1->text = QStringLiteral("abc");
    Stack().Clear();
    // Two blanks count as an empty text here, which is what lets the delete that follows join this
    // step.
    Stack().Push(new UndoChangeTextString(t1, QStringLiteral("  ")));
    Stack().Push(new UndoDeleteShapes(t1));
    EXPECT_EQ(UndoCount(), 1);
    Stack().Undo();
    EXPECT_EQ(t1->text, QStringLiteral("abc"));
    EXPECT_TRUE(project->ContainsShape(t1));
}

TEST_F(UndoCommands, ConvertingAPathUnderATextMovesTheTextOntoTheNewPath)
{
    auto *rect = new RectShape;
    rect->cutSetting = CutSettingForLayer(4, false);
    rect->halfWidth = 5;
    rect->halfHeight = 3;
    project->AddShape(rect, true);
    TextShape *text = TextOn(rect);
    window.SetSelection({rect});
    const QByteArray start = SavedBytes();

    auto *convert = new UndoConvertToPath(rect);
    Stack().Push(convert);
    // The new path takes over what the rectangle had: the text and its link, the place in the
    // selection and in the drawing order, and the one use of layer 4.
    ASSERT_EQ(convert->newPaths.size(), 1);
    PathShape *path = convert->newPaths.first();
    EXPECT_EQ(text->followedPath, path);
    EXPECT_EQ(project->LinkedShape(text), path);
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{path});
    EXPECT_EQ(Order().first(), path); // in the rectangle's place
    EXPECT_EQ(tables.layers[4]->useCount, 1);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
    EXPECT_EQ(project->LinkedShape(path), nullptr); // no entry left for the new path
}

TEST_F(UndoCommands, UngroupMovesTheGroupTransformIntoTheChildren)
{
    auto *group = new GroupShape;
    PathShape *child = Square(0, 0, 0, false);
    child->SetXForm(XForm::FromTranslation({1, 0}));
    group->AddChild(child, false);
    group->AddChild(Square(5, 0, 0, false), false);
    group->SetXForm(XForm(2, 0, 0, 2, 10, 0));
    project->AddShape(group, true);
    Square(30, 0);
    const QByteArray start = SavedBytes();
    Stack().Push(new UndoUngroupShapes({group}, true));
    // The group scales by 2 and then moves by 10, so the child's offset of 1 becomes 2 * 1 + 10 =
    // 12.
    EXPECT_EQ(child->xform, XForm(2, 0, 0, 2, 12, 0));
    EXPECT_EQ(window.Selection().Count(), 2);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
    Stack().Redo();
    Stack().Clear(); // the dissolved group is freed, its children stay
    // The two former members and the square at 30.
    EXPECT_EQ(Order().size(), 3);
}

TEST_F(UndoCommands, MirrorCopiesAndBakeOwnWhatTheyShould)
{
    PathShape *a = Square(0, 0);
    // This form keeps the original and adds a mirrored copy, so the document has two shapes until
    // the undo takes the copy out.
    auto *mirror = new UndoMirrorShapes({a}, XForm(-1, 0, 0, 1, 0, 0));
    Stack().Push(mirror);
    EXPECT_EQ(Order().size(), 2);
    EXPECT_FLOAT_EQ(mirror->copies.first()->xform.m11, -1);
    Stack().Undo();
    EXPECT_EQ(Order().size(), 1);
    Stack().Push(new UndoBakeTransform(a)); // identity: nothing happens
    EXPECT_FALSE(static_cast<UndoBakeTransform *>(Stack().undoList.head)->baked);
    a->SetXForm(XForm(1, 0, 0, 1, 3, 4));
    const QByteArray start = SavedBytes();
    Stack().Push(new UndoBakeTransform(a));
    EXPECT_TRUE(XForm::IsIdentity(a->xform));
    // The offset of 3 has moved from the transform into the points: the first vertex goes from x =
    // 0 to 3, and the shape stays where it was.
    EXPECT_FLOAT_EQ(a->verts[0].pos.x, 3);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
}

TEST_F(UndoCommands, AnArrayDeletedInsideAGroupLetsItsSourcesGo)
{
    PathShape *source = Square(0, 0);
    auto *array = new ArrayShape;
    array->AddSources({source});
    auto *group = new GroupShape;
    group->AddChild(array, false);
    // A second member, so the group holds more than the array when it is deleted.
    group->AddChild(Square(9, 9, 0, false), false);
    project->AddShape(group, true);
    const QByteArray start = SavedBytes();
    Stack().Push(new UndoDeleteShapes(QVector<Shape *>{group}, false));
    // The delete names only the group. The source lies outside it and still has to be released, or
    // it would go on pointing to an array that is no longer in the document.
    EXPECT_EQ(source->arrayUser, nullptr);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
    Stack().Redo();
    Stack().Clear(); // the array goes; the source stays a plain shape
    EXPECT_EQ(source->arrayUser, nullptr);
}

TEST_F(UndoCommands, EventsEachCommandSends)
{
    PathShape *a = Square(0, 0);
    auto *qr = new QrCodeShape;
    qr->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(qr, true);
    struct Case
    {
        std::function<UndoNode *()> make;
        std::vector<int> codes; // of the application, then again of the undo
    };
    const std::vector<Case> cases = {
        {[&] { return new UndoMoveShapes(a, {1, 0}); }, {1006, 1012}},
        {[&] { return new UndoRotateShapes({a}, 1, {0, 0}); }, {1012, 1006}},
        {[&] { return new UndoShearShapes({a}, 1, 0, {0, 0}); }, {1014, 1006}},
        {[&] { return new UndoChangeShapeLocks({a}, true); }, {1014, 1010}},
        {[&] { return new UndoChangeShapeProperties(a, 0, TaggedValue::Float(1), false); }, {}},
        {[&] { return new UndoDeleteShapes(a); }, {1013, 1010, 1015}},
        {[&] { return new UndoCreateRect({0, 0}, {1, 1}, 0, 0); }, {1010, 1015}},
        {[&] { return new UndoGroupShapes({a}); }, {1013, 1012}},
        {[&] { return new UndoChangeQrSettings(qr, "x", true, 2, 9); }, {1012}},
    };
    for (const Case &c : cases) {
        // The constructor sends its notices at once, so the list is emptied before the command is
        // made.
        window.received.clear();
        UndoNode *command = c.make();
        // The commands are never pushed, so nothing the stack sends can mix into the list. Order
        // counts as well as content, and the undo has to send the same codes in the same order.
        EXPECT_EQ(std::vector<int>(window.received.begin(), window.received.end()), c.codes)
            << command->Name().toStdString();
        window.received.clear();
        command->Undo();
        EXPECT_EQ(std::vector<int>(window.received.begin(), window.received.end()), c.codes)
            << command->Name().toStdString();
        // Deleted after its undo, when the shapes are back in the document, so a and qr are still
        // there for the next case.
        delete command;
    }
}

TEST_F(UndoCommands, QrAndTextSettingsComeBackWhole)
{
    auto *qr = new QrCodeShape;
    qr->payload = "old";
    qr->errorCorrection = 2;
    qr->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(qr, true);
    Stack().Push(new UndoChangeQrSettings(qr, "new", true, 4, 7));
    // 4 is above the highest level, so 3 is stored.
    EXPECT_EQ(qr->errorCorrection, 3); // clamped
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Edit QrCode Settings"));
    Stack().Undo();
    EXPECT_EQ(qr->payload, QByteArray("old"));
    EXPECT_FALSE(qr->variable);
    EXPECT_EQ(qr->variableOffset, 0);
    EXPECT_EQ(qr->errorCorrection, 2);

    auto *text = new TextShape;
    text->text = QStringLiteral("before");
    text->height = 4;
    text->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(text, true);
    // A separate copy that is never added to the project. The command takes the new values from it
    // and applies them to the text.
    TextShape edited;
    edited.CopyFrom(*text);
    edited.text = QStringLiteral("after");
    edited.height = 9;
    // Differs from the real text only to show that the command leaves the transform alone.
    edited.xform = XForm::FromTranslation({50, 50});
    Stack().Push(new UndoEditTextShape(text, edited));
    EXPECT_EQ(text->text, QStringLiteral("after"));
    EXPECT_EQ(text->xform, XForm()); // the transform is not part of the edit
    Stack().Undo();
    EXPECT_EQ(text->text, QStringLiteral("before"));
    EXPECT_FLOAT_EQ(text->height, 4);

    Stack().Push(new UndoChangeTextBend(text, true, {20, 5}));
    Stack().Push(new UndoChangeTextBend(text, true, {30, 5}));
    EXPECT_EQ(UndoCount(), 1); // the two drags are one step
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Set text bend"));
    // Turning the bend off joins the same step too, and the step's name follows the latest change.
    // The undo then goes back to before the first drag: no bend, and the handle at 100.
    Stack().Push(new UndoChangeTextBend(text, false, {30, 5}));
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Clear text bend"));
    Stack().Undo();
    EXPECT_FALSE(text->bend);
    EXPECT_FLOAT_EQ(text->bendHandleX, 100);
}

TEST_F(UndoCommands, AReplacedPathKeepsItsTextOnTheReplacement)
{
    PathShape *path = Square(0, 0);
    TextShape *text = TextOn(path);
    const QByteArray start = SavedBytes();
    // The clone is not linked to the text. Replacing has to move the link from the old path to it,
    // in the text as well as in the project.
    Shape *copy = path->Clone();
    Stack().Push(new UndoReplaceShapes({path}, {copy}, "Close Shapes"));
    EXPECT_EQ(text->followedPath, copy);
    EXPECT_EQ(project->LinkedShape(text), copy);
    EXPECT_EQ(project->LinkedShape(path), nullptr);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == start);
    Stack().Redo();
    Stack().Clear(); // the old path is freed; the text follows the copy
    EXPECT_EQ(text->followedPath, copy);
}

// A layer that loses its last shape leaves the cut order; undo puts it back at its place,
// and a replacement on the same layer never takes it out.
TEST_F(UndoCommands, LayersEmptiedByAnEditGetTheirPriorityBack)
{
    struct Case
    {
        const char *what;
        std::function<UndoNode *(Shape *)> make;
        bool keepsLayer;
    };
    const Case cases[] = {
        {"delete", [](Shape *s) { return new UndoDeleteShapes(QVector<Shape *>{s}, false); },
         false},
        {"delete anywhere", [](Shape *s) { return new UndoDeleteListOfShapes({s}); }, false},
        {"replace",
         [](Shape *s) { return new UndoReplaceShapes({s}, {s->Clone()}, "Close Shapes"); }, true},
    };
    for (const Case &c : cases) {
        // The only shape on layer 3, so taking it out empties the layer.
        PathShape *only = Square(0, 0, 3);
        CutSetting *three = CutSettingForLayer(3, false);
        three->priority = 2;
        const QByteArray before = SavedBytes();
        Stack().Push(c.make(only));
        // A priority of -1 means the layer is out of the cut order. The replacement's clone is on
        // the same layer, so there the value has to remain 2.
        EXPECT_EQ(three->priority, c.keepsLayer ? 2 : -1) << c.what;
        Stack().Undo();
        EXPECT_EQ(three->priority, 2) << c.what;
        EXPECT_TRUE(SavedBytes() == before) << c.what << FirstDifference(SavedBytes(), before);
        // The undone step is dropped first. Then the shape, which is back in the document, is
        // removed by hand, and the next case starts with layer 3 unused.
        Stack().Clear();
        project->RemoveShape(only, true);
        delete only;
    }
}

// A text laid on a path that joins an array brings the path along as a source of that array;
// undoing a later edit that claims the sources anew leaves every link as it was.
TEST_F(UndoCommands, ArraySourcesTakenAlongWithATextComeBackExactly)
{
    PathShape *a = Square(0, 0);
    PathShape *path = Square(10, 0);
    TextShape *text = TextOn(path);
    auto *array = new ArrayShape;
    array->builder.columns = 2;
    array->AddSources({a});
    project->AddShape(array, true);

    // Only the text is given to the array; its path becomes a source as well.
    Stack().Push(new UndoEditArray(array, {text}, false));
    EXPECT_EQ(text->arrayUser, array);
    ASSERT_TRUE(array->HasSource(path));
    EXPECT_EQ(path->arrayUser, array);
    const QByteArray added = SavedBytes();
    // Converting a replaces a source, and so the array's claims on its sources are made anew. The
    // undo must return to the state with the carried path, not to the one before it was taken
    // along.
    Stack().Push(new UndoConvertToPath(a));
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == added) << FirstDifference(SavedBytes(), added);
    // The second undo reaches the edit of the array itself and frees the path, which had no array
    // before.
    Stack().Undo();
    EXPECT_EQ(path->arrayUser, nullptr);
    EXPECT_FALSE(array->HasSource(path));
}

// Ungrouping a group that an array repeats makes its text a source, and the text's path
// with it; undo gives the path back the array user it had, none or another array's.
TEST_F(UndoCommands, UngroupUndoGivesCarriedPathsTheirArrayBack)
{
    for (bool pathInOtherArray : {false, true}) {
        PathShape *path = Square(10, 0);
        auto *outer = new GroupShape;
        outer->AddChild(Square(0, 0, 0, false), false);
        auto *text = new TextShape;
        text->cutSetting = CutSettingForLayer(0, false);
        outer->AddChild(text, false);
        project->AddShape(outer, true);
        // The text is inside a group, so the link is made by hand and in full: pointer and flag on
        // the text, owner and flag on the path, and the entry in the project.
        text->followedPath = path;
        text->editFlags |= Shape::Edit_HasLinked;
        path->owner = text;
        path->editFlags |= Shape::Edit_Linked;
        project->AddShapeLink(text, path);
        auto *array = new ArrayShape;
        array->AddSources({outer});
        project->AddShape(array, true);
        ArrayShape *other = nullptr;
        if (pathInOtherArray) {
            other = new ArrayShape;
            other->AddSources({path});
            project->AddShape(other, true);
        }
        const QByteArray before = SavedBytes();
        Stack().Push(new UndoUngroupShapes({outer}, false));
        Stack().Undo();
        // In the first pass other is null, so the path must end without an array. In the second it
        // must still belong to the array it came from.
        EXPECT_EQ(path->arrayUser, other) << pathInOtherArray;
        EXPECT_TRUE(SavedBytes() == before) << FirstDifference(SavedBytes(), before);
        // The steps and the selection refer to shapes of the old project, so both are emptied
        // before it is destroyed.
        Stack().Clear();
        window.Selection().Clear();
        project = std::make_unique<Project>();
        // The global pointer, the window and the layer tables all still refer to the old project,
        // and each has to be set up anew before the second pass.
        CurrentProject() = project.get();
        window.project = project.get();
        tables.Build();
    }
}

// A text laid on a path keeps the translation it had; transform edits on it and their undo
// leave it so.
TEST_F(UndoCommands, ATextOnAPathKeepsItsTranslationThroughUndo)
{
    PathShape *path = Square(0, 0);
    auto *text = new TextShape;
    text->cutSetting = CutSettingForLayer(0, false);
    text->text = QStringLiteral("a");
    text->height = 3;
    project->AddShape(text, true);
    // An offset other than zero, set before the text goes onto the path, so that a translation
    // lost on the way would show.
    text->SetXForm(XForm(0, 1, -1, 0, 7, 9));
    Stack().Push(new UndoApplyPathToText(text, path));
    const XForm kept = text->xform;
    ASSERT_EQ(kept.dx, 7.0f);
    struct Case { const char *what; std::function<UndoNode *()> make; };
    const Case cases[] = {
        {"positions", [&] { return new UndoSetShapePositions({text}, {{1, 2}}); }},
        {"transforms",
         [&] { return new UndoSetShapeTransforms({text}, {XForm(1, 0, 0.5f, 1, 3, 4)}, {}); }},
        {"group", [&] { return new UndoGroupShapes({text, path}); }},
    };
    for (const Case &c : cases) {
        Stack().Push(c.make());
        Stack().Undo();
        EXPECT_EQ(text->xform.dx, kept.dx) << c.what;
        EXPECT_EQ(text->xform.dy, kept.dy) << c.what;
        // Redo may record the old state again, so the undo is checked a second time after it.
        Stack().Redo();
        Stack().Undo();
        EXPECT_EQ(text->xform.dx, kept.dx) << c.what;
    }
}

// A text path that one array carries along while it is another array's source: converting
// a source of the first array and undoing leaves the path with the array it had.
TEST_F(UndoCommands, ConvertUndoLeavesACarriedPathWithItsOwnArray)
{
    PathShape *a = Square(0, 0);
    PathShape *path = Square(10, 0);
    auto *other = new ArrayShape;
    other->AddSources({path});
    project->AddShape(other, true);
    // The path is already a source of the other array when the text is laid on it, so the next
    // edit brings it into a second array.
    TextShape *text = TextOn(path);
    auto *array = new ArrayShape;
    array->AddSources({a});
    project->AddShape(array, true);
    Stack().Push(new UndoEditArray(array, {text}, false)); // takes the path along
    ASSERT_TRUE(array->HasSource(path));
    // Both arrays list the path, but its arrayUser can name only one and stays with the first.
    EXPECT_EQ(path->arrayUser, other);
    const QByteArray before = SavedBytes();
    // Undoing this claims the sources of the second array again. Claiming the path along with them
    // would change its arrayUser, which is what the check below looks for.
    Stack().Push(new UndoConvertToPath(a));
    Stack().Undo();
    EXPECT_EQ(path->arrayUser, other);
    EXPECT_TRUE(SavedBytes() == before) << FirstDifference(SavedBytes(), before);
}

// Pasting again after an undone paste drops the undone step, which deletes its shapes: the
// undo must already have taken them out of the selection (the window selects what it
// pastes, and the next selection change unselects the old shapes).
TEST_F(UndoCommands, UndoneAddsLeaveTheSelectionBeforeTheirShapesAreDeleted)
{
    PathShape *kept = Square(20, 0);
    struct Case
    {
        const char *name;
        // Takes the shapes as an argument because each case needs two steps with different shapes.
        std::function<UndoNode *(const QVector<Shape *> &)> make;
    };
    const std::vector<Case> cases = {
        {"import", [](const QVector<Shape *> &s) { return new UndoImportShape(s, "Paste", nullptr); }},
        {"add new", [](const QVector<Shape *> &s) { return new UndoAddNewShapes(s, nullptr); }},
    };
    for (const Case &c : cases) {
        const QVector<Shape *> pasted{Square(0, 9, 0, false), Square(9, 9, 0, false)};
        Stack().Push(c.make(pasted));
        // The shape kept is selected together with the new ones, so the undo has to take out some
        // of the selection and not simply clear it.
        window.SetSelection({kept, pasted[0], pasted[1]});
        Stack().Undo();
        EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{kept}) << c.name;
        EXPECT_TRUE(kept->IsSelected()) << c.name;
        // A new step drops the undone one with its shapes; selecting touches only live ones.
        const QVector<Shape *> next{Square(30, 9, 0, false)};
        // Pushing drops the undone step, and the two pasted shapes are deleted with it. Had they
        // stayed selected, the next line would unselect shapes that no longer exist.
        Stack().Push(c.make(next));
        window.SetSelection(next);
        EXPECT_EQ(window.Selection().Shapes(), next) << c.name;
        // Exactly the added shapes selected, as after a duplicate: the undo selects nothing.
        Stack().Undo();
        EXPECT_TRUE(window.Selection().Shapes().isEmpty()) << c.name;
        EXPECT_FALSE(next[0]->IsSelected()) << c.name;
        Stack().Redo();
        // The added shape now stands first in the selection, the reverse of the first check, so
        // the undo cannot rely on the order.
        window.SetSelection({next[0], kept});
        Stack().Undo();
        EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{kept}) << c.name;
    }
}
