// Align, distribute, same size, move together, flip, rotate, mirror, draw order and break
// apart, checked on the document and its undo history.
#include "OperationUndoFixture.h"

#include "core/document/CutSetting.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoTransform.h"
#include "geometry/vector/ShapeArrange.h"

#include <cmath>
#include <functional>

using namespace ShapeArrange;

namespace {

// The outline is closed, so a box has four vertices and four segments, starting at (x0, y0).
std::unique_ptr<PathShape> Box(float x0, float y0, float x1, float y1)
{
    return pathtest::Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// The tolerance absorbs float rounding from moves and turns. Tests that need exact equality
// compare raw bytes through Placement instead.
void ExpectBounds(Shape *s, float x, float y, float w, float h)
{
    const Rect2 b = s->Bounds();
    EXPECT_NEAR(b.x, x, 1e-3);
    EXPECT_NEAR(b.y, y, 1e-3);
    EXPECT_NEAR(b.width, w, 1e-3);
    EXPECT_NEAR(b.height, h, 1e-3);
}

class ArrangeTest : public OperationUndoTest
{
protected:
    PathShape *AddBox(float x0, float y0, float x1, float y1, bool locked = false)
    {
        PathShape *p = Add(Box(x0, y0, x1, y1));
        p->SetLocked(locked);
        return p;
    }
    // Each command its own step: moves of the same shapes would merge within 300 ms.
    void Later() { clockNow += 1000; }
    // Commands inside the newest step (1 when it is a single command).
    int CommandsInNewestStep() const
    {
        auto *top = static_cast<UndoNode *>(Stack().undoList.head);
        if (auto *group = dynamic_cast<UndoGroup *>(top))
            return group->commands.count;
        return top ? 1 : 0;
    }
};

} // namespace

TEST_F(ArrangeTest, WorkingListsTakeOneLockedShapeAsTheReference)
{
    Shape *a = AddBox(0, 0, 1, 1), *b = AddBox(2, 0, 3, 1), *l1 = AddBox(4, 0, 5, 1, true),
          *l2 = AddBox(6, 0, 7, 1, true);
    // A single locked shape goes to the end of the list, where the reference is taken from. With
    // two or more locked shapes there is no clear reference, and all of them are dropped.
    EXPECT_EQ(CollectAlignShapes({a, l1, b}), (QVector<Shape *>{a, b, l1}));
    EXPECT_EQ(CollectAlignShapes({l1, a, l2, b}), (QVector<Shape *>{a, b}));
    // The first flag lets a locked shape stay if it is first in the list, the second if it is
    // last. With the first flag off, l1 goes and l2 stays.
    EXPECT_EQ(CollectMovableShapes({l1, a, l2}, true, true), (QVector<Shape *>{l1, a, l2}));
    EXPECT_EQ(CollectMovableShapes({l1, a, l2}, false, true), (QVector<Shape *>{a, l2}));
    EXPECT_EQ(CollectMovableShapes({l1}, true, true), (QVector<Shape *>{l1})) << "one shape: first, not last";
    EXPECT_EQ(CollectUnlockedShapes({l1, a, b, l2}), (QVector<Shape *>{a, b}));
    EXPECT_TRUE(CollectMovableShapes({}, true, true).isEmpty());
}

TEST_F(ArrangeTest, AlignMovesToTheLastShapeAndKeepsLockedOnesInPlace)
{
    Shape *free = AddBox(10, 10, 20, 20);
    Shape *locked = AddBox(50, 40, 70, 50, true);
    QByteArray before = SavedBytes();
    // Mode 0 aligns the low edges, 1 the centres and 2 the high edges. The locked shape is the
    // reference, so the left edge at 10 moves to 50.
    AlignShapesX(Stack(), {free, locked}, 0, QStringLiteral("lefts"));
    ExpectStep(before, QStringLiteral("Align lefts"), 0);
    ExpectBounds(free, 50, 10, 10, 10);
    ExpectBounds(locked, 50, 40, 20, 10);
    auto *moves = dynamic_cast<UndoAlignShapes *>(static_cast<UndoNode *>(Stack().undoList.head));
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->Count(), 2) << "the reference's zero move is recorded too";

    // Along y only the shape that moves is recorded, so it stands alone.
    Later();
    before = SavedBytes();
    // With y up, the top is y + height: the reference's is 50 and the free shape's is 20, so it
    // moves by 30 from y = 10 to 40.
    AlignShapesY(Stack(), {free, locked}, 2, QStringLiteral("tops"));
    // A step holding a single move goes by that move's own name, not by the align's.
    ExpectStep(before, QStringLiteral("Move selection"), 1);
    ExpectBounds(free, 50, 40, 10, 10);

    // Already aligned: x still records its zero moves, y records nothing.
    Later();
    AlignShapesX(Stack(), {free, locked}, 0, QStringLiteral("lefts"));
    EXPECT_EQ(UndoCount(), 3);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Align lefts"));
    Later();
    AlignShapesY(Stack(), {free, locked}, 2, QStringLiteral("tops"));
    // The count stays at three, since an align along y without any offset pushes nothing.
    EXPECT_EQ(UndoCount(), 3);
}

namespace {

// Every shape's transform and bounds, bit for bit, and the move log's state. An undone move
// gives the transforms back exactly; the bounds, shifted back, may differ in their last bits.
struct Placement
{
    // bytes holds each transform with its bounds and is what operator== compares. xforms holds the
    // transforms alone, for the states after an undo in which the bounds may differ slightly.
    QByteArray bytes, xforms;
    quint64 movesSince = 0, sameSinceBack = 0;
    Point2 total;
    QVector<Shape *> logged;
    bool operator==(const Placement &o) const
    {
        return bytes == o.bytes && movesSince == o.movesSince && sameSinceBack == o.sameSinceBack
               && total.x == o.total.x && total.y == o.total.y && logged == o.logged;
    }
};

Placement PlacementOf(const QVector<Shape *> &shapes, quint64 movesAtStart)
{
    Placement p;
    for (Shape *s : shapes) {
        const Rect2 b = s->Bounds();
        // Raw bytes are stricter than comparing floats, as they also tell 0 from -0.
        p.bytes.append(reinterpret_cast<const char *>(&s->xform), sizeof s->xform);
        p.xforms.append(reinterpret_cast<const char *>(&s->xform), sizeof s->xform);
        p.bytes.append(reinterpret_cast<const char *>(&b), sizeof b);
    }
    const ShapeMoveLog &log = ShapeMoves();
    // The log's counter keeps running between tests and runs, so it is stored as a distance: moves
    // since the given start, and how far back sameSince lies.
    p.movesSince = log.moves - movesAtStart;
    p.sameSinceBack = log.moves - log.sameSince;
    p.total = log.total;
    p.logged = log.shapes;
    return p;
}

} // namespace

// The one step of an align moves, undoes and redoes each shape exactly as a step per shape
// in a group did: the same transforms and bounds in their last bits, and the same move log.
TEST_F(ArrangeTest, AlignStepMatchesAStepPerShape)
{
    QVector<Shape *> shapes;
    // Uneven sizes, turns and shifts give coordinates that floats cannot hold exactly, so a
    // different order of arithmetic would show in the last bits. The shape at index 4 is locked
    // and alone in that, which makes it the reference.
    for (int i = 0; i < 7; ++i) {
        PathShape *p = AddBox(0.1f * i + 0.3f, 1.7f * i, 3.3f + 1.1f * i, 2.9f + 1.9f * i, i == 4);
        XForm turn;
        XForm::SetRotation(turn, 0.37f * float(i));
        p->SetXForm(XForm::Multiply(p->xform, turn));
        XForm::Translate(p->xform, {1.0f / 3.0f * float(i), 0.7f});
        // The transform was changed in place, so cached values have to be dropped by hand.
        p->InvalidateAll();
        shapes.append(p);
    }
    shapes[2]->SetXForm(shapes[6]->xform); // a zero move along y
    for (int axis = 0; axis < 2; ++axis)
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(axis * 3 + mode);
            // Both runs start from bounds worked out afresh, not shifted back by an undo.
            const auto fresh = [&] {
                for (Shape *s : shapes)
                    s->InvalidateAll();
            };
            fresh();
            Later();
            const quint64 start = ShapeMoves().moves;
            const Placement before = PlacementOf(shapes, start);
            // A step per shape, as the command once made them.
            const QVector<Shape *> list = CollectAlignShapes(shapes);
            {
                // The scope closes with this block, which makes the moves one step that a single
                // Undo below takes back.
                UndoGroupScope group(Stack(), QStringLiteral("steps"));
                // The reference's bounds are read once, before any move, so all offsets are
                // measured against the same target.
                const Rect2 last = list.last()->Bounds();
                const float target = axis == 0 ? (mode == 0 ? last.x : mode == 2 ? last.x + last.width : last.x + last.width * 0.5f)
                                               : (mode == 0 ? last.y : mode == 2 ? last.y + last.height : last.y + last.height * 0.5f);
                for (Shape *s : list) {
                    const Rect2 b = s->Bounds();
                    const float edge = axis == 0 ? (mode == 0 ? b.x : mode == 2 ? b.x + b.width : b.x + b.width * 0.5f)
                                                 : (mode == 0 ? b.y : mode == 2 ? b.y + b.height : b.y + b.height * 0.5f);
                    const float offset = target - edge;
                    // Zero moves are kept along x and skipped along y, as the align commands do.
                    // Otherwise the move logs would not match.
                    if (axis == 1 && offset == 0.0f)
                        continue;
                    Stack().Push(new UndoMoveShape(s, axis == 0 ? Point2(offset, 0) : Point2(0, offset)));
                }
            }
            const Placement stepsDone = PlacementOf(shapes, start);
            Stack().Undo();
            const Placement stepsUndone = PlacementOf(shapes, start);
            Stack().Redo();
            const Placement stepsRedone = PlacementOf(shapes, start);
            Stack().Undo();
            // Only the transforms are compared here, because bounds shifted there and back may
            // have lost their last bits.
            EXPECT_TRUE(PlacementOf(shapes, start).xforms == before.xforms);

            // The bounds just went through undo and redo; without a fresh start the second run
            // would begin from slightly different numbers than the first.
            fresh();
            const quint64 again = ShapeMoves().moves;
            Later();
            if (axis == 0)
                AlignShapesX(Stack(), shapes, mode, QStringLiteral("x"));
            else
                AlignShapesY(Stack(), shapes, mode, QStringLiteral("y"));
            EXPECT_EQ(Stack().UndoName(), axis == 0 ? QStringLiteral("Align x") : QStringLiteral("Align y"));
            // Counted from this align's start, each as the steps' were from theirs.
            const auto from = [&](Placement p, const Placement &ref) {
                // PlacementOf counts from start, but this align began at again, so the difference
                // is taken off. With start 100, again 128 and a counter of 135, 35 - 28 leaves 7
                // moves.
                p.movesSince -= again - start;
                return p == ref;
            };
            EXPECT_TRUE(from(PlacementOf(shapes, start), stepsDone));
            Stack().Undo();
            EXPECT_TRUE(from(PlacementOf(shapes, start), stepsUndone));
            EXPECT_TRUE(PlacementOf(shapes, start).xforms == before.xforms);
            Stack().Redo();
            EXPECT_TRUE(from(PlacementOf(shapes, start), stepsRedone));
            // Leaves the transforms as they were at the start for the next axis and mode.
            Stack().Undo();
        }
}

// An align of the selection's own long list is made, undone and redone in threads; the same
// align of a copy of the list, a shape at a time. Both leave every shape with the same
// transform, caches and marks to the last bit, the same move log and the same layers marked.
TEST_F(ArrangeTest, AlignOfTheSelectionsOwnLongListMatchesOneOfACopy)
{
    QVector<Shape *> shapes;
    // The boxes lie in rows of 89. Every third one is turned, so that bounds of both upright and
    // rotated shapes are compared.
    for (int i = 0; i < 20500; ++i) {
        const float x = float(i % 89) * 1.37f, y = float(i / 89) * 0.91f;
        PathShape *p = AddBox(x, y, x + 0.3f + float(i % 7) * 0.2f, y + 0.5f);
        if (i % 3 == 0) {
            XForm turn;
            XForm::SetRotation(turn, 0.01f * float(i % 50));
            p->SetXForm(XForm::Multiply(p->xform, turn));
        }
        // Spreading the shapes over three layers lets the comparison cover the changed mark of
        // each.
        p->cutSetting = CutSettingForLayer(i % 3, false);
        shapes.append(p);
    }
    shapes[100]->SetXForm(shapes.last()->xform); // zero moves along y
    shapes[17000]->SetXForm(shapes.last()->xform);
    ShapeList &selection = window.Selection();
    selection.SetShapes(shapes);
    struct Seen
    {
        QByteArray raw;
        Placement placement;
    };
    const auto look = [&](quint64 start) {
        Seen seen;
        // The bounds field is read directly, not through Bounds(), so that the state the step left
        // in the cache is what gets compared.
        for (Shape *s : shapes) {
            seen.raw.append(reinterpret_cast<const char *>(&s->bounds), sizeof s->bounds);
            seen.raw.append(char(s->stateFlags));
            seen.raw.append(char(s->editFlags));
        }
        for (int l = 0; l < 3; ++l)
            seen.raw.append(char(CutSettingForLayer(l, false)->changed));
        // This comes last because it calls Bounds(), which may fill the very cache whose bytes
        // were just recorded.
        seen.placement = PlacementOf(shapes, start);
        return seen;
    };
    for (int axis = 0; axis < 2; ++axis)
        for (int mode : {0, 1}) {
            SCOPED_TRACE(axis * 3 + mode);
            // Makes the align from a given list, then undoes, redoes and undoes it, and returns
            // what was seen after each of the four steps. The last undo leaves the transforms
            // ready for the next run.
            const auto run = [&](const QVector<Shape *> &given) {
                for (Shape *s : shapes)
                    s->InvalidateAll();
                Later();
                const quint64 start = ShapeMoves().moves;
                std::vector<Seen> out;
                const std::function<void()> steps[] = {
                    [&] {
                        if (axis == 0)
                            AlignShapesX(Stack(), given, mode, QStringLiteral("x"));
                        else
                            AlignShapesY(Stack(), given, mode, QStringLiteral("y"));
                    },
                    [&] { Stack().Undo(); }, [&] { Stack().Redo(); }, [&] { Stack().Undo(); }};
                for (const auto &step : steps) {
                    // Clearing the marks before each step means that those seen afterwards were
                    // set by that step alone.
                    for (Shape *s : shapes)
                        s->ClearChanged();
                    step();
                    out.push_back(look(start));
                }
                // Both runs begin with an empty history, so the second cannot merge with steps of
                // the first.
                Stack().Clear();
                return out;
            };
            const std::vector<Seen> threaded = run(selection.Shapes());
            QVector<Shape *> copy;
            // QVector copies share their storage until one is changed. Appending one shape at a
            // time gives a list with equal contents but storage of its own, which is not the
            // selection's list.
            for (Shape *s : selection.Shapes())
                copy.append(s);
            const std::vector<Seen> walked = run(copy);
            for (size_t i = 0; i < walked.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_TRUE(threaded[i].raw == walked[i].raw);
                EXPECT_TRUE(threaded[i].placement == walked[i].placement);
            }
        }
    selection.Clear();
}

TEST_F(ArrangeTest, AlignLeavesTwoLockedShapesOutAndNeedsTwoOthers)
{
    Shape *a = AddBox(0, 0, 10, 10), *b = AddBox(30, 5, 40, 25);
    Shape *l1 = AddBox(100, 0, 110, 10, true), *l2 = AddBox(200, 0, 210, 10, true);
    // Both locked shapes drop out, so b is the last one left and gives the right edge at 40; a, 10
    // wide, goes to x = 30.
    AlignShapesX(Stack(), {a, l1, b, l2}, 2, QStringLiteral("rights"));
    ExpectBounds(a, 30, 0, 10, 10);
    ExpectBounds(b, 30, 5, 10, 20);
    ExpectBounds(l1, 100, 0, 10, 10);
    Later();
    // Without the locked pair only a remains, and one shape has nothing to align to, so neither
    // call adds a step.
    AlignShapesX(Stack(), {a, l1, l2}, 0, QStringLiteral("lefts"));
    AlignShapeCenters(Stack(), {l1, a, l2});
    EXPECT_EQ(UndoCount(), 1);

    Later();
    const QByteArray before = SavedBytes();
    // The centre of b is (35, 15). a is already centred in x and moves up by 10 to reach it in y.
    AlignShapeCenters(Stack(), {a, b});
    ExpectStep(before, QStringLiteral("Align centers"), 1);
    ExpectBounds(a, 30, 10, 10, 10);
}

TEST_F(ArrangeTest, DistributeSpacesOrCentresTheMiddleShapes)
{
    Shape *a = AddBox(0, 0, 10, 10), *b = AddBox(60, 0, 80, 10), *c = AddBox(90, 0, 100, 10);
    // The second argument chooses equal gaps (1) or equal centre distances (0), and the last one
    // the axis, 0 for x and 1 for y. Two shapes have nothing between them to place.
    DistributeShapes(Stack(), 1, {a, b}, QStringLiteral("horizontal spaced"), 0);
    EXPECT_EQ(UndoCount(), 0) << "two shapes";

    QByteArray before = SavedBytes();
    // The shapes are given out of order, because their place along the axis decides which two are
    // the ends, not the order of selection.
    DistributeShapes(Stack(), 1, {c, a, b}, QStringLiteral("horizontal spaced"), 0);
    ExpectStep(before, QStringLiteral("Set selection positions"), 0);
    ExpectBounds(b, 40, 0, 20, 10); // gap (100 - 40) / 2 = 30 after a
    ExpectBounds(a, 0, 0, 10, 10);
    ExpectBounds(c, 90, 0, 10, 10);

    Later();
    Shape *d = AddBox(0, 0, 10, 10);
    // All four centres lie at y = 5, so no shape moves, yet a step is still recorded.
    DistributeShapes(Stack(), 0, {a, b, c, d}, QStringLiteral("vertical centers"), 1);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Set selection positions")) << "zero offsets too";

    // Centres along y: first 5, last 95, the two between at 35 and 65, in key order.
    Shape *e = AddBox(0, 0, 10, 10), *f = AddBox(0, 20, 10, 30), *g = AddBox(0, 25, 10, 35),
          *h = AddBox(0, 90, 10, 100);
    DistributeShapes(Stack(), 0, {h, g, e, f}, QStringLiteral("vertical centers"), 1);
    ExpectBounds(f, 0, 30, 10, 10);
    ExpectBounds(g, 0, 60, 10, 10);
    ExpectBounds(e, 0, 0, 10, 10);
    ExpectBounds(h, 0, 90, 10, 10);
}

TEST_F(ArrangeTest, DistributeTakesALockedFirstShapeAndOverlapsEvenly)
{
    // The locked first shape lies between the others: it is moved like them.
    Shape *locked = AddBox(20, 0, 30, 10, true), *a = AddBox(0, 0, 10, 10), *b = AddBox(90, 0, 100, 10);
    // The centres at the ends are 5 and 95, so the middle one goes to 50, which puts its left edge
    // at 45.
    DistributeShapes(Stack(), 0, {locked, a, b}, QStringLiteral("horizontal centers"), 0);
    ExpectBounds(locked, 45, 0, 10, 10);

    // A locked shape in the middle of the selection takes no part but widens the extent.
    Later();
    Shape *p = AddBox(0, 20, 10, 30), *q = AddBox(15, 20, 25, 30), *r = AddBox(30, 20, 40, 30),
          *wide = AddBox(0, 20, 100, 30, true);
    DistributeShapes(Stack(), 1, {p, wide, q, r}, QStringLiteral("horizontal spaced"), 0);
    ExpectBounds(q, 45, 20, 10, 10); // extent 100, total 30, gap 35
    ExpectBounds(wide, 0, 20, 100, 10);

    // Wider than their extent: a negative gap, the shapes overlap evenly.
    Later();
    Shape *u = AddBox(0, 50, 40, 60), *v = AddBox(15, 50, 55, 60), *w = AddBox(20, 50, 60, 60);
    // Starting after u, v lands at 40 - 30 = 10. Another 40 - 30 on is 20, where w already is.
    DistributeShapes(Stack(), 1, {u, v, w}, QStringLiteral("horizontal spaced"), 0);
    ExpectBounds(v, 10, 50, 40, 10); // gap (60 - 120) / 2 = -30
}

TEST_F(ArrangeTest, SameSizeScalesToTheReference)
{
    Shape *line = Add(pathtest::Polyline({{5, 0}, {5, 30}}, false));
    Shape *box = AddBox(0, 0, 10, 20), *ref = AddBox(50, 0, 90, 10);
    // A line without width cannot be scaled to one and is left alone. The box grows from 10 to 40
    // about its centre at x = 5, giving -15 to 25, and keeps its height because the last argument
    // is false.
    MakeSameWidth(Stack(), {line, box, ref}, false);
    ExpectBounds(line, 5, 0, 0, 30);
    ExpectBounds(box, -15, 0, 40, 20);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Scale Selection")) << "one shape scaled: alone";

    Later();
    // With true the proportions are kept: height 20 to 10 is a factor of 0.5, so the width goes
    // from 40 to 20, all about the centre (5, 10).
    MakeSameHeight(Stack(), {box, ref}, true);
    ExpectBounds(box, -5, 5, 20, 10);

    Later();
    Shape *other = AddBox(0, 100, 10, 110);
    const QByteArray before = SavedBytes();
    // The factors are 4 for the new box and 2 for the old one. Two scaled shapes make a group,
    // which carries the command's own name.
    MakeSameWidth(Stack(), {other, box, ref}, true);
    ExpectStep(before, QStringLiteral("Make same width"), 2);
    ExpectBounds(other, -15, 85, 40, 40);
}

TEST_F(ArrangeTest, MoveTogetherPacksByNearness)
{
    Shape *far = AddBox(0, 0, 10, 10), *near = AddBox(60, 0, 70, 10), *mid = AddBox(30, 0, 35, 10);
    Shape *ref = AddBox(100, 0, 120, 10), *after = AddBox(200, 0, 210, 10);
    const QByteArray before = SavedBytes();
    // The last shape is the reference. Those to its left are packed against it from the nearest
    // outwards: near ends at 100, mid at 90 and far at 85. The one on its right starts at 120.
    MoveShapesTogether(Stack(), {far, near, mid, after, ref}, 'h');
    ExpectStep(before, QStringLiteral("Move together horizontally"), 0);
    ExpectBounds(near, 90, 0, 10, 10);
    ExpectBounds(mid, 85, 0, 5, 10);
    ExpectBounds(far, 75, 0, 10, 10);
    ExpectBounds(after, 120, 0, 10, 10);
    ExpectBounds(ref, 100, 0, 20, 10);
}

TEST_F(ArrangeTest, MoveTogetherOfConcentricShapesSplitsByPosition)
{
    Shape *s0 = AddBox(40, 40, 60, 60), *s1 = AddBox(45, 45, 55, 55), *s2 = AddBox(30, 30, 70, 70),
          *ref = AddBox(35, 35, 65, 65);
    // All centres coincide, so nearness gives no direction and the place in the list decides.
    // Positions below half the count go down, the one at half stays and those above it go up; of
    // four shapes, 0 and 1 go down, 2 stays and 3, the reference, goes up by 30.
    MoveShapesTogether(Stack(), {s0, s1, s2, ref}, 'v');
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Move together vertically"));
    ExpectBounds(s0, 40, 15, 20, 20);  // below the reference's bottom at 35
    ExpectBounds(s1, 45, 5, 10, 10);   // then further down
    ExpectBounds(s2, 30, 30, 40, 40);  // position 2 stays
    ExpectBounds(ref, 35, 65, 30, 30); // the reference moves by its own size

    Later();
    ref->SetLocked(true);
    Shape *t0 = AddBox(40, 140, 60, 160);
    Shape *t1 = AddBox(45, 145, 55, 155);
    Shape *t2 = AddBox(30, 130, 70, 170, true);
    MoveShapesTogether(Stack(), {t0, t1, t2}, 'v');
    ExpectBounds(t0, 40, 110, 20, 20);
    ExpectBounds(t1, 45, 145, 10, 10); // position 1 of 3 stays
    ExpectBounds(t2, 30, 130, 40, 40); // a locked reference stays

    Later();
    Shape *u0 = AddBox(0, 300, 10, 310), *u1 = AddBox(2, 302, 8, 308);
    // Half of two is position 1, so the reference stays and u0 is put before it: 2 - 10 = -8.
    MoveShapesTogether(Stack(), {u0, u1}, 'h');
    ExpectBounds(u0, -8, 300, 10, 10);
    ExpectBounds(u1, 2, 302, 6, 6);
}

TEST_F(ArrangeTest, FlipAndRotateTurnAboutTheWholeSelection)
{
    Shape *a = AddBox(0, 0, 10, 10), *b = AddBox(20, 0, 30, 10), *locked = AddBox(90, 0, 100, 10, true);
    QByteArray before = SavedBytes();
    // The locked shape is not flipped but still counts towards the extent of 0 to 100, whose
    // middle is the axis. Without it the axis would be x = 15.
    ASSERT_TRUE(FlipShapes(Stack(), {a, locked, b}, true));
    ExpectStep(before, QStringLiteral("Scale Selection"), 0);
    ExpectBounds(a, 90, 0, 10, 10); // about x = 50
    ExpectBounds(b, 70, 0, 10, 10);
    ExpectBounds(locked, 90, 0, 10, 10);
    EXPECT_FALSE(FlipShapes(Stack(), {locked}, false));

    // A turn of a selection with a locked shape among the others leaves it where it is,
    // through undo and redo.
    before = SavedBytes();
    ASSERT_TRUE(RotateShapes(Stack(), {a, locked, b}, 1.5707964f, false, false));
    ExpectStep(before, QStringLiteral("Rotate Selection"), 1);
    ExpectBounds(locked, 90, 0, 10, 10);
    // The centre of a is 10 to the right of the pivot, and a clockwise quarter turn takes it 10
    // below, to (85, -5). The box then spans 80 to 90 and -10 to 0.
    EXPECT_NEAR(a->Bounds().x, 80.0f, 1e-3); // about (85, 5)
    EXPECT_NEAR(a->Bounds().y, -10.0f, 1e-3);
    EXPECT_FALSE(RotateShapes(Stack(), {locked}, 1.0f, false, false));
}

TEST_F(ArrangeTest, RotationDirectionFollowsTheMirrorRule)
{
    // An L-shaped pair shows the direction: the far box swings to below or above.
    Shape *pivotBox = AddBox(0, 0, 10, 10), *arm = AddBox(30, 0, 40, 10);
    // The pivot is (20, 5), the middle of both boxes. The arm's centre lies 15 to the right, so it
    // ends 15 below or above, with its lower edge at -15 or 15.
    ASSERT_TRUE(RotateShapes(Stack(), {pivotBox, arm}, 1.5707964f, false, false));
    const float clockwiseY = arm->Bounds().y; // y-up: clockwise sends +x to -y
    // Each turn has to start from the same placement for the results to be comparable.
    Stack().Undo();
    ASSERT_TRUE(RotateShapes(Stack(), {pivotBox, arm}, 1.5707964f, true, false));
    const float mirroredY = arm->Bounds().y;
    EXPECT_NEAR(clockwiseY, -15.0f, 1e-3);
    EXPECT_NEAR(mirroredY, 15.0f, 1e-3);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Rotate Selection"));
    Stack().Undo();
    ASSERT_TRUE(RotateShapes(Stack(), {pivotBox, arm}, 1.5707964f, true, true));
    EXPECT_NEAR(arm->Bounds().y, clockwiseY, 1e-3) << "two mirrors cancel";
    EXPECT_FALSE(RotateShapes(Stack(), {}, 1.0f, false, false));
}

TEST_F(ArrangeTest, MirrorAddsReflectedCopiesAcrossAStraightLine)
{
    Shape *box = AddBox(10, 10, 20, 20);
    Shape *line = Add(pathtest::Polyline({{30, 0}, {30, 50}}, false));
    line->SetLocked(true);
    const QByteArray before = SavedBytes();
    // The last shape given is the mirror line. It may be locked, since it is only read and is not
    // copied itself.
    ASSERT_TRUE(MirrorAcrossLine(Stack(), {box, line}));
    ExpectStep(before, QStringLiteral("Mirror Selection"), 0);
    const QVector<Shape *> all = TopLevel();
    // The box, the line and one reflected copy. Mirrored at x = 30, the span 10 to 20 becomes 40
    // to 50.
    ASSERT_EQ(all.size(), 3);
    ExpectBounds(all.last(), 40, 10, 10, 10);
    ExpectBounds(box, 10, 10, 10, 10);

    // A diagonal line through the origin swaps x and y.
    XForm m;
    auto diagonal = pathtest::Polyline({{0, 0}, {10, 10}}, false);
    ASSERT_TRUE(MirrorLineTransform(diagonal.get(), m));
    const Point2 p = m.Map(Point2(3, 1));
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 3, 1e-4);
}

TEST_F(ArrangeTest, MirrorLineMustBeOneNearlyStraightSegment)
{
    // Control points 4/3 of the bow off the chord put the midpoint that far off it.
    const auto bowed = [](float bow) {
        auto path = pathtest::Polyline({{0, 0}, {100, 0}}, false);
        // At its midpoint a cubic takes 3/8 of each control point, 3/4 together. For a bow of 0.3
        // the handles sit at 0.4, and 0.75 * 0.4 gives 0.3 back.
        path->verts.At(0).out = Point2(33, bow * 4.0f / 3.0f);
        path->verts.At(1).in = Point2(67, bow * 4.0f / 3.0f);
        path->prims.At(0).kind = PRIM_CUBIC;
        return path;
    };
    XForm m;
    // A bow of 0.2 passes and 0.3 does not, so the limit lies between them. A slightly bent line
    // mirrors across its chord, here y = 0.
    EXPECT_TRUE(MirrorLineTransform(bowed(0.2f).get(), m));
    EXPECT_NEAR(m.Map(Point2(5, 7)).y, -7, 1e-3);
    EXPECT_FALSE(MirrorLineTransform(bowed(0.3f).get(), m));
    EXPECT_FALSE(MirrorLineTransform(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, false).get(), m));
    // An ellipse is refused as a mirror line, since it is not a path of one segment.
    auto oval = std::make_unique<EllipseShape>();
    EXPECT_FALSE(MirrorLineTransform(oval.get(), m));

    Shape *box = AddBox(0, 0, 5, 5), *twoSegments = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    // A refused line must leave the history untouched as well.
    EXPECT_FALSE(MirrorAcrossLine(Stack(), {box, twoSegments}));
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(ArrangeTest, DrawOrderLeavesLockedShapesOut)
{
    Shape *a = AddBox(0, 0, 1, 1), *b = AddBox(2, 0, 3, 1), *c = AddBox(4, 0, 5, 1, true);
    // The locked shape is passed over, and a goes past both others to the end of the list, not
    // just one place on.
    ASSERT_TRUE(ChangeDrawOrder(Stack(), {a, c}, true, true));
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Move selection forward"));
    EXPECT_EQ(TopLevel(), (QVector<Shape *>{b, c, a}));
    EXPECT_FALSE(ChangeDrawOrder(Stack(), {c}, false, true));
}

TEST_F(ArrangeTest, BreakApartGivesOnePieceASegmentAndSelectsThem)
{
    Shape *square = AddBox(0, 0, 10, 10);
    auto ellipse = std::make_unique<EllipseShape>();
    ellipse->radiusX = 5;
    ellipse->radiusY = 3;
    Shape *oval = Add(std::move(ellipse));
    Shape *locked = AddBox(50, 50, 60, 60, true);
    // The number of segments is read from the outline, so the test does not depend on how an
    // ellipse is divided.
    const int ovalSegments = oval->OutlinePath()->prims.size();
    ASSERT_GT(ovalSegments, 1);
    window.Selection().SetShapes({square, oval, locked});
    const QByteArray before = SavedBytes();

    BreakApartShapes(Stack(), window.Selection().Shapes());
    ExpectStep(before, QStringLiteral("Break apart"), 0);
    const QVector<Shape *> pieces = window.Selection().Shapes();
    ASSERT_EQ(pieces.size(), 4 + ovalSegments);
    for (Shape *piece : pieces) {
        ASSERT_EQ(piece->Type(), Shape::Type_Path);
        auto *path = static_cast<PathShape *>(piece);
        EXPECT_EQ(path->verts.size(), 2);
        EXPECT_EQ(path->prims.size(), 1);
    }
    // The pieces follow the order of their sources, so the first four come from the square and
    // together cover its 10 by 10 box.
    Rect2 squareParts = ShapesBounds(pieces.mid(0, 4));
    EXPECT_NEAR(squareParts.width, 10, 1e-4);
    EXPECT_NEAR(squareParts.height, 10, 1e-4);
    EXPECT_TRUE(TopLevel().contains(locked));
    EXPECT_FALSE(TopLevel().contains(square));
    // What remains is the locked shape and the pieces; both sources are gone from the top level.
    EXPECT_EQ(TopLevel().size(), 1 + 4 + ovalSegments);

    Stack().Undo();
    // Undo brings back the selection too, with the original shapes in their original order.
    EXPECT_EQ(window.Selection().Shapes(), (QVector<Shape *>{square, oval, locked}));
    EXPECT_EQ(TopLevel().size(), 3);
}

TEST(PageAnchors, CornersAndMirroredAxes)
{
    const Rect2 box(10, 20, 30, 40), page(0, 0, 400, 300);
    // -1 and 1 stand for the low and high side of an axis. With y up the upper left of the box is
    // x = 10 and y = 20 + 40 = 60.
    const PageAnchors upperLeft = ComputePageAnchors(box, page, -1, 1, false, false);
    EXPECT_EQ(upperLeft.selection, Point2(10, 60));
    EXPECT_EQ(upperLeft.page, Point2(0, 300));
    // Mirroring x swaps left and right for box and page alike: 10 + 30 = 40 and 0 + 400 = 400.
    const PageAnchors mirrored = ComputePageAnchors(box, page, -1, 1, true, false);
    EXPECT_EQ(mirrored.selection, Point2(40, 60));
    EXPECT_EQ(mirrored.page, Point2(400, 300));
    // The centre is the same from either side, so mirroring both axes changes nothing.
    const PageAnchors centre = ComputePageAnchors(box, page, 0, 0, true, true);
    EXPECT_EQ(centre.selection, Point2(25, 40));
    EXPECT_EQ(centre.page, Point2(200, 150));
}
