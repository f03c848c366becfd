#include "UndoDocFixture.h"

#include "core/document/CutSetting.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathBounds.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoPathsInThreads.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoTransform.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace pathtest;

template <class T>
bool SameBits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Path i of a random design, at (x, y), of size s: two cubics when curved, else four points
// (closed or open); on layer i % 2, every fifth turned and moved.
std::unique_ptr<PathShape> SamplePath(int i, float x, float y, float s, bool curved, bool closed)
{
    std::unique_ptr<PathShape> p;
    if (curved)
        p = MakePath({C(x, y, {x + s, y - s}, {x - s, y + 2 * s}), C(x + s, y + s, {x + 2 * s, y}, {x, y - s})},
                     {B(0, 1), B(1, 0)});
    else
        p = Polyline({{x, y}, {x + s, y + 0.3f * s}, {x + 0.7f * s, y + s}, {x - 0.1f * s, y + 0.6f * s}}, closed);
    p->cutSetting = CutSettingForLayer(i % 2, false);
    if (i % 5 == 0)
        p->SetXForm(XForm(0.8f, 0.6f, -0.6f, 0.8f, 13.25f, -7.5f));
    return p;
}

// What a path caches and what it is made of, to compare bit for bit.
struct PathState
{
    XForm xform;
    Rect2 bounds, controlBounds;
    bool closed = false;
    std::vector<Vert> verts;
};

// Rotations and flips of enough paths for the bounds to be worked out in threads.
class UndoTransformBounds : public UndoDocTest
{
protected:
    static constexpr int Count = 5000;

    void SetUp() override
    {
        UndoDocTest::SetUp();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-300.0f, 900.0f), size(0.3f, 9.0f);
        for (int i = 0; i < Count; ++i) {
            const float x = at(rng), y = at(rng), s = size(rng);
            std::unique_ptr<PathShape> p = SamplePath(i, x, y, s, i % 3 == 2, i % 3 == 1);
            paths.push_back(p.get());
            project->AddShape(p.release(), true);
        }
        for (PathShape *p : paths) {
            p->Bounds();
            p->IsClosed();
        }
        // Some caches stale when the edit comes, and a locked path.
        for (int i = 0; i < Count; i += 7)
            paths[size_t(i)]->InvalidateAll();
        paths[10]->SetLocked(true);
        for (PathShape *p : paths)
            list.append(p);
    }

    // A small ellipse whose centre is at (x, y), or a closed three-point path starting there,
    // added to the design and to all.
    Shape *AddPiece(QVector<Shape *> &all, bool ellipse, float x, float y)
    {
        Shape *s;
        if (ellipse) {
            auto *e = new EllipseShape;
            e->radiusX = 2.5f;
            e->radiusY = 1.25f;
            e->SetXForm(XForm(1, 0, 0, 1, x, y));
            s = e;
        } else {
            s = Polyline({{x, y}, {x + 1.3f, y + 0.4f}, {x + 0.6f, y + 1.9f}}, true).release();
        }
        s->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(s, true);
        all.append(s);
        return s;
    }

    // The selection's kept bounds are current and have the bits a walk of its shapes finds.
    static void ExpectSelectionBoundsCurrent(ShapeList &selection, const char *step)
    {
        Rect2 kept, walked;
        bool found = false;
        ASSERT_TRUE(selection.CurrentBounds(kept, found)) << step;
        EXPECT_TRUE(found) << step;
        ASSERT_TRUE(ShapesBounds(selection.Shapes(), walked));
        EXPECT_TRUE(SameBits(kept, walked)) << step;
    }

    // Each path's caches against what its geometry and transform give now.
    void ExpectFresh(const char *step)
    {
        for (size_t i = 0; i < paths.size(); ++i) {
            PathShape *p = paths[i];
            Rect2 bounds, control;
            ComputePathBounds(*p, bounds, control);
            std::unique_ptr<Shape> copy(p->Clone());
            copy->stateFlags |= Shape::State_ClosedDirty | Shape::State_SingleLoopDirty;
            ASSERT_TRUE(SameBits(p->Bounds(), bounds)) << step << ": path " << i;
            ASSERT_TRUE(SameBits(p->ControlBounds(), control)) << step << ": path " << i;
            ASSERT_EQ(p->IsClosed(), copy->IsClosed()) << step << ": path " << i;
        }
    }

    std::vector<PathState> States()
    {
        std::vector<PathState> out;
        for (PathShape *p : paths)
            out.push_back({p->xform, p->Bounds(), p->ControlBounds(), p->IsClosed(),
                           std::vector<Vert>(p->verts.begin(), p->verts.end())});
        return out;
    }

    static void ExpectSame(const std::vector<PathState> &got, const std::vector<PathState> &want,
                           const char *step)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(SameBits(got[i].xform, want[i].xform)) << step << ": path " << i;
            ASSERT_TRUE(SameBits(got[i].bounds, want[i].bounds)) << step << ": path " << i;
            ASSERT_TRUE(SameBits(got[i].controlBounds, want[i].controlBounds)) << step << ": path " << i;
            ASSERT_EQ(got[i].closed, want[i].closed) << step << ": path " << i;
            ASSERT_EQ(got[i].verts.size(), want[i].verts.size()) << step << ": path " << i;
            ASSERT_EQ(std::memcmp(got[i].verts.data(), want[i].verts.data(),
                                  size_t(got[i].verts.size()) * sizeof(Vert)),
                      0)
                << step << ": path " << i;
        }
    }

    std::vector<PathShape *> paths;
    QVector<Shape *> list;
};

// Do, undo, redo and undo again: the caches are fresh at every step, the undo gives back
// the very transforms, bounds and vertices, the redo those of the first edit.
TEST_F(UndoTransformBounds, RotationsAndFlipsKeepEveryCacheFreshThroughUndoAndRedo)
{
    const Point2 centre(301.5f, 299.25f);
    const struct
    {
        const char *name;
        std::function<UndoNode *(const QVector<Shape *> &)> make;
    } cases[] = {
        {"quarter turn", [&](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 1.5707964f, centre); }},
        {"quarter turn back", [&](const QVector<Shape *> &l) { return new UndoRotateShapes(l, -1.5707964f, centre); }},
        {"odd turn", [&](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 0.3f, centre); }},
        {"flip horizontal", [&](const QVector<Shape *> &l) { return new UndoScaleShapes(l, -1, 1, centre); }},
        {"flip vertical", [&](const QVector<Shape *> &l) { return new UndoScaleShapes(l, 1, -1, centre); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray startBytes = SavedBytes();
        // Read without refreshing: the stale ones stay stale for the edit.
        const XForm lockedBefore = paths[10]->xform;
        Stack().Push(c.make(list));
        EXPECT_TRUE(SameBits(paths[10]->xform, lockedBefore));
        ExpectFresh("do");
        const std::vector<PathState> done = States();
        Stack().Undo();
        ExpectFresh("undo");
        const std::vector<PathState> start = States();
        EXPECT_TRUE(SavedBytes() == startBytes);
        Stack().Redo();
        ExpectFresh("redo");
        ExpectSame(States(), done, "redo");
        Stack().Undo();
        ExpectFresh("undo again");
        ExpectSame(States(), start, "undo again");
        EXPECT_TRUE(SavedBytes() == startBytes);
        Stack().Clear();
    }
}

// A path whose bounds were stale before the edit gets them worked out after the undo, not
// what its stale cache held.
TEST_F(UndoTransformBounds, StaleBoundsAreNeverPutBackAndRepeatsStayFresh)
{
    PathShape *stale = paths[0];
    const Rect2 wrong(1, 2, 3, 4);
    for (int flip = 0; flip < 2; ++flip) {
        stale->InvalidateAll();
        stale->bounds = wrong; // what a stale cache may hold
        if (flip)
            Stack().Push(new UndoScaleShapes(list, -1, 1, {5, 5}));
        else
            Stack().Push(new UndoRotateShapes(list, 1.5707964f, {0, 0}));
        Stack().Undo();
        EXPECT_FALSE(SameBits(stale->Bounds(), wrong));
        ExpectFresh("undo");
    }
    // A path listed twice is turned twice (and its undo, as it always did, leaves it turned
    // once); its bounds are worked out once for all that.
    list.append(paths[4]);
    Stack().Push(new UndoRotateShapes(list, 0.3f, {0, 0}));
    ExpectFresh("do with a repeat");
    Stack().Undo();
    ExpectFresh("undo with a repeat");
    Stack().Push(new UndoScaleShapes(list, 1, -1, {2, 0}));
    ExpectFresh("flip with a repeat");
    Stack().Undo();
    ExpectFresh("its undo");
}

// Steps that take up the lists of the steps deleted before them (a new edit after an undo
// deletes the undone one) keep and give back what they would with lists of their own.
TEST_F(UndoTransformBounds, StepsOnTheListsOfDeletedStepsUndoAndRedoTheSame)
{
    const QByteArray startBytes = SavedBytes();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Stack().Push(new UndoRotateShapes(list, 0.3f + 0.1f * float(round), {11.0f, 3.0f}));
        const std::vector<PathState> turned = States();
        Stack().Undo();
        Stack().Push(new UndoScaleShapes(list, -1, 1, {float(round), 2.0f})); // deletes the turn
        const std::vector<PathState> flipped = States();
        Stack().Undo();
        ExpectFresh("undo");
        EXPECT_TRUE(SavedBytes() == startBytes);
        Stack().Redo();
        ExpectSame(States(), flipped, "redo");
        Stack().Undo();
        Stack().Push(new UndoRotateShapes(list, 0.3f + 0.1f * float(round), {11.0f, 3.0f}));
        ExpectSame(States(), turned, "the turn again");
        Stack().Undo();
        EXPECT_TRUE(SavedBytes() == startBytes);
    }
    Stack().Clear();
}

// The selection's bounds that a turn or a flip of the selection puts back with its undo and
// redo are those a walk of its shapes finds; a change of a shape in between, or a list that
// names a shape twice, leaves them to be worked out anew.
TEST_F(UndoTransformBounds, TheSelectionsBoundsGoBackOnlyWhenNothingElseChanged)
{
    const std::function<UndoNode *(const QVector<Shape *> &)> makes[] = {
        [](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 1.5707964f, {301.5f, 299.25f}); },
        [](const QVector<Shape *> &l) { return new UndoScaleShapes(l, -1, 1, {17.0f, 5.0f}); },
    };
    ShapeList &selection = window.Selection();
    auto expectWalked = [&](const char *step) {
        Rect2 kept, walked;
        ASSERT_TRUE(selection.Bounds(kept));
        ASSERT_TRUE(ShapesBounds(selection.Shapes(), walked));
        EXPECT_TRUE(SameBits(kept, walked)) << step;
    };
    for (const auto &make : makes) {
        selection.SetShapes(list);
        ASSERT_TRUE(selection.Shapes() == list);
        Rect2 before;
        selection.Bounds(before);
        Stack().Push(make(list));
        expectWalked("do");
        Stack().Undo();
        Rect2 back;
        bool found = false;
        EXPECT_TRUE(selection.CurrentBounds(back, found)); // put back, not walked
        EXPECT_TRUE(SameBits(back, before));
        expectWalked("undo");
        Stack().Redo();
        expectWalked("redo");
        Stack().Undo();
        expectWalked("undo again");

        // The locked path, which the edit leaves alone, moved outside the history after the
        // edit: the undo must not put back the bounds from before it.
        Stack().Redo();
        const XForm locked = paths[10]->xform;
        paths[10]->SetXForm(XForm(1, 0, 0, 1, 250.0f, -40.0f));
        expectWalked("after a change");
        Stack().Undo();
        expectWalked("undo after a change");
        paths[10]->SetXForm(locked);
        Stack().Clear();

        // A list with a path twice turns it twice and its undo leaves it turned once: the
        // path on the selection's left edge, so that the selection's bounds show it.
        QVector<Shape *> twice = list;
        PathShape *left = paths[1];
        for (PathShape *p : paths)
            if (!p->IsLocked() && p->Bounds().x < left->Bounds().x)
                left = p;
        twice.append(left);
        expectWalked("before a list with a repeat");
        Stack().Push(make(twice));
        Stack().Undo();
        expectWalked("undo of a list with a repeat");
        Stack().Clear();
        selection.Clear();
    }
}

// What a shape holds after a step, read as it is (a stale cache left stale).
struct RawState
{
    XForm xform;
    Rect2 bounds, controlBounds;
    quint8 state = 0, edit = 0;
};

// The threads' transform setter against Shape::SetXForm on copies of one path: the same
// transform, caches and marks, its layer noted instead of marked.
TEST_F(UndoTransformBounds, ATransformSetInAThreadLeavesThePathAsSetXFormDoes)
{
    const XForm start = XForm(0.8f, 0.6f, -0.6f, 0.8f, 13.25f, -7.5f);
    const struct
    {
        const char *name;
        XForm next;
        bool stale;
    } cases[] = {
        {"moved", XForm(0.8f, 0.6f, -0.6f, 0.8f, 14.0f, -9.125f), false},
        {"moved with stale bounds", XForm(0.8f, 0.6f, -0.6f, 0.8f, 14.0f, -9.125f), true},
        {"turned", XForm(0.6f, 0.8f, -0.8f, 0.6f, 13.25f, -7.5f), false},
        {"set again", start, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Shape> a(paths[2]->Clone()), b(paths[2]->Clone());
        for (Shape *s : {a.get(), b.get()}) {
            s->cutSetting = CutSettingForLayer(1, false);
            s->SetXForm(start);
            s->Bounds();
            if (c.stale)
                s->stateFlags |= Shape::State_BoundsDirty;
            s->ClearChanged();
        }
        a->SetXForm(c.next);
        EXPECT_TRUE(a->cutSetting->changed);
        a->cutSetting->changed = false;
        undo_threads::Layers layers;
        undo_threads::SetXFormAlone(b.get(), c.next, layers);
        EXPECT_FALSE(b->cutSetting->changed);
        ASSERT_EQ(layers.seen.size(), 1u);
        EXPECT_EQ(layers.seen[0], b->cutSetting);
        EXPECT_TRUE(SameBits(a->xform, b->xform));
        EXPECT_EQ(a->stateFlags, b->stateFlags);
        EXPECT_EQ(a->editFlags, b->editFlags);
        EXPECT_TRUE(SameBits(a->bounds, b->bounds));
        EXPECT_TRUE(SameBits(a->controlBounds, b->controlBounds));
    }
}

// A turn or flip of the selection's own long list is shared out in threads; a copy of the
// list is walked a shape at a time. Both leave every shape with the same transform, caches
// and marks, the same layers marked changed, and the edit serial moved on, through the do,
// the undo and the redo.
TEST_F(UndoTransformBounds, ASelectionsOwnListInThreadsChangesEveryShapeAsAWalkInOrder)
{
    QVector<Shape *> all = list;
    for (int i = 0; i < 16000; ++i) {
        const float x = float(i % 97) * 3.1f - 40.0f, y = float(i / 97) * 2.3f + 0.37f;
        std::unique_ptr<PathShape> p = Polyline({{x, y}, {x + 1.3f, y + 0.4f}, {x + 0.6f, y + 1.9f}}, i % 2);
        p->cutSetting = CutSettingForLayer(2 + i % 2, false);
        all.append(p.get());
        project->AddShape(p.release(), true);
    }
    for (int i = 0; i < all.size(); i += 13)
        all[i]->InvalidateAll();
    all[20]->SetLocked(true);
    ShapeList &selection = window.Selection();
    selection.SetShapes(all);
    ASSERT_GE(selection.Count(), 20000);
    std::vector<CutSetting *> layers;
    for (int l = 0; l < 4; ++l)
        layers.push_back(CutSettingForLayer(l, false));
    auto look = [&] {
        std::vector<RawState> out;
        for (Shape *s : all)
            out.push_back({s->xform, s->bounds, s->controlBounds, s->stateFlags, s->editFlags});
        for (CutSetting *layer : layers)
            out.push_back({XForm(), Rect2(), Rect2(), quint8(layer->changed), 0});
        return out;
    };
    auto expectSame = [](const std::vector<RawState> &a, const std::vector<RawState> &b, const char *step) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_TRUE(SameBits(a[i].xform, b[i].xform)) << step << ": entry " << i;
            ASSERT_TRUE(SameBits(a[i].bounds, b[i].bounds)) << step << ": entry " << i;
            ASSERT_TRUE(SameBits(a[i].controlBounds, b[i].controlBounds)) << step << ": entry " << i;
            ASSERT_EQ(a[i].state, b[i].state) << step << ": entry " << i;
            ASSERT_EQ(a[i].edit, b[i].edit) << step << ": entry " << i;
        }
    };
    // Each step of do, undo, redo and undo: what it left, and whether the edit serial moved.
    auto run = [&](const std::function<UndoNode *(const QVector<Shape *> &)> &make, const QVector<Shape *> &given) {
        std::vector<std::vector<RawState>> seen;
        std::vector<bool> moved;
        const std::function<void()> steps[] = {
            [&] { Stack().Push(make(given)); }, [&] { Stack().Undo(); }, [&] { Stack().Redo(); },
            [&] { Stack().Undo(); }};
        for (const auto &step : steps) {
            for (Shape *s : all)
                s->ClearChanged();
            for (CutSetting *layer : layers)
                layer->changed = false;
            const quint64 serial = Shape::editSerial;
            step();
            moved.push_back(Shape::editSerial != serial);
            seen.push_back(look());
        }
        Stack().Clear();
        return std::make_pair(seen, moved);
    };
    const struct
    {
        const char *name;
        std::function<UndoNode *(const QVector<Shape *> &)> make;
    } cases[] = {
        {"quarter turn", [](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 1.5707964f, {301.5f, 299.25f}); }},
        {"odd turn", [](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 0.3f, {-12.0f, 7.5f}); }},
        {"no turn", [](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 0.0f, {0.1f, 0.7f}); }},
        {"flip horizontal", [](const QVector<Shape *> &l) { return new UndoScaleShapes(l, -1, 1, {17.0f, 5.0f}); }},
        {"flip vertical", [](const QVector<Shape *> &l) { return new UndoScaleShapes(l, 1, -1, {-3.0f, 8.5f}); }},
    };
    const char *const stepNames[] = {"do", "undo", "redo", "undo again"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RawState> start = look();
        const auto threaded = run(c.make, selection.Shapes());
        QVector<Shape *> copy;
        for (Shape *s : selection.Shapes())
            copy.append(s);
        const auto walked = run(c.make, copy);
        for (size_t i = 0; i < 4; ++i) {
            expectSame(threaded.first[i], walked.first[i], stepNames[i]);
            EXPECT_TRUE(threaded.second[i]) << stepNames[i];
            EXPECT_TRUE(walked.second[i]) << stepNames[i];
        }
        for (CutSetting *layer : layers)
            EXPECT_TRUE(layer->changed);
        std::vector<RawState> end = look();
        for (int i = 0; i < all.size(); ++i) // the caches aside, as they started
            ASSERT_TRUE(SameBits(end[size_t(i)].xform, start[size_t(i)].xform)) << i;
    }
    selection.Clear();
}

} // namespace

namespace {

// The align commands' step for each shape against the move step of a list of one.
class UndoMoveSteps : public UndoClockedDocTest<struct MoveStepsClock>
{
protected:
    struct Seen
    {
        std::vector<XForm> xforms;
        std::vector<Rect2> bounds;
        quint64 moves = 0, sameSince = 0;
        Point2 total;
        QVector<Shape *> logShapes;
    };
    Seen Look(quint64 movesAtStart)
    {
        Seen seen;
        for (Shape *s : shapes) {
            seen.xforms.push_back(s->xform);
            seen.bounds.push_back(s->Bounds());
        }
        const ShapeMoveLog &log = ShapeMoves();
        seen.moves = log.moves - movesAtStart;
        seen.sameSince = log.sameSince - movesAtStart;
        seen.total = log.total;
        seen.logShapes = log.shapes;
        return seen;
    }
    static void ExpectSame(const Seen &a, const Seen &b, const char *step)
    {
        SCOPED_TRACE(step);
        ASSERT_EQ(a.xforms.size(), b.xforms.size());
        for (size_t i = 0; i < a.xforms.size(); ++i) {
            EXPECT_TRUE(SameBits(a.xforms[i], b.xforms[i])) << "shape " << i;
            EXPECT_TRUE(SameBits(a.bounds[i], b.bounds[i])) << "shape " << i;
        }
        EXPECT_EQ(a.moves, b.moves);
        EXPECT_EQ(a.sameSince, b.sameSince);
        EXPECT_TRUE(SameBits(a.total, b.total));
        EXPECT_EQ(a.logShapes, b.logShapes);
    }
    // Pushes a step for each shape in a group, made by make, then undoes, redoes and undoes
    // it: what the document and the move log show after each.
    std::vector<Seen> Run(const std::function<UndoNode *(Shape *, const Point2 &)> &make)
    {
        std::vector<Seen> out;
        const quint64 start = ShapeMoves().moves;
        {
            const UndoNoticeBatch once;
            UndoGroupScope group(Stack(), QStringLiteral("Align lefts"));
            for (size_t i = 0; i < shapes.size(); ++i)
                Stack().Push(make(shapes[i], offsets[i]));
        }
        out.push_back(Look(start));
        Stack().Undo();
        out.push_back(Look(start));
        Stack().Redo();
        out.push_back(Look(start));
        Stack().Undo();
        out.push_back(Look(start));
        Stack().Clear();
        return out;
    }

    std::vector<Shape *> shapes;
    std::vector<Point2> offsets;
};

TEST_F(UndoMoveSteps, AStepForEachShapeMovesUndoesAndLogsAsMovesOfOne)
{
    const float odd[] = {0.1f, -3.7f, 1e-4f, 250.3f, 0.0f, -0.0f, 17.0f / 3.0f};
    for (int i = 0; i < 7; ++i) {
        PathShape *p = Square(float(i) * 10.3f + 0.7f, float(i) * -2.9f);
        if (i == 3)
            p->SetXForm(XForm(0.8f, 0.6f, -0.6f, 0.8f, 1.3f, 2.1f));
        shapes.push_back(p);
        offsets.push_back({odd[i], odd[6 - i]});
    }
    static_cast<PathShape *>(shapes[5])->SetLocked(true);
    shapes.push_back(TextOn(shapes[1])); // laid on a path: stays where it is
    offsets.push_back({2.0f, 3.0f});
    shapes.push_back(shapes[2]); // listed again, last
    offsets.push_back({-1.5f, 0.25f});
    const QByteArray startBytes = SavedBytes();

    clockNow = 0;
    const std::vector<Seen> lists = Run([](Shape *s, const Point2 &by) { return new UndoMoveShapes(s, by); });
    EXPECT_TRUE(SavedBytes() == startBytes);
    clockNow = 10000;
    const std::vector<Seen> steps = Run([](Shape *s, const Point2 &by) { return new UndoMoveShape(s, by); });
    EXPECT_TRUE(SavedBytes() == startBytes);
    const char *names[] = {"do", "undo", "redo", "undo again"};
    for (size_t i = 0; i < lists.size(); ++i)
        ExpectSame(steps[i], lists[i], names[i]);
}

// The one move an align makes along y is a move step of its own, which merges with the
// next move of the same shape.
TEST_F(UndoMoveSteps, ALoneStepTakenOverMergesAsAMove)
{
    PathShape *a = Square(1, 2);
    const XForm start = a->xform;
    clockNow = 0;
    {
        UndoMoveShape made(a, {0.5f, 1.25f});
        Stack().Push(new UndoMoveShapes(made));
    }
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Move selection"));
    clockNow = 100;
    Stack().Push(new UndoMoveShapes(a, {0.1f, 0}));
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_FLOAT_EQ(a->xform.dx, 0.6f);
    Stack().Undo();
    EXPECT_TRUE(SameBits(a->xform, start));
    Stack().Redo();
    EXPECT_FLOAT_EQ(a->xform.dy, 1.25f);
}

// Moves of a list long enough for threads that is not the selection's.
class UndoLongMoves : public UndoClockedDocTest<struct LongMovesClock>
{
protected:
    void SetUp() override
    {
        UndoClockedDocTest::SetUp();
        for (int i = 0; i < 21000; ++i) {
            const float x = float(i % 113) * 2.7f - 30.0f, y = float(i / 113) * 1.9f + 0.41f;
            std::unique_ptr<PathShape> p = Polyline({{x, y}, {x + 1.1f, y + 0.3f}, {x + 0.5f, y + 1.7f}}, i % 2);
            p->cutSetting = CutSettingForLayer(i % 3, false);
            if (i % 4 == 0)
                p->SetXForm(XForm(0.8f, 0.6f, -0.6f, 0.8f, 3.25f, -1.5f));
            p->Bounds();
            if (i % 11 == 0)
                p->InvalidateAll(); // stale when the move comes
            shapes.append(p.get());
            project->AddShape(p.release(), true);
        }
        for (int l = 0; l < 3; ++l)
            layers.push_back(CutSettingForLayer(l, false));
    }

    std::vector<RawState> Look() const
    {
        std::vector<RawState> out;
        for (Shape *s : shapes)
            out.push_back({s->xform, s->bounds, s->controlBounds, s->stateFlags, s->editFlags});
        for (CutSetting *layer : layers)
            out.push_back({XForm(), Rect2(), Rect2(), quint8(layer->changed), 0});
        return out;
    }

    // Every shape as it was, stale caches included: both runs start from the same bits.
    void PutBack(const std::vector<RawState> &state)
    {
        for (int i = 0; i < shapes.size(); ++i) {
            Shape *s = shapes[i];
            const RawState &r = state[size_t(i)];
            s->xform = r.xform;
            s->bounds = r.bounds;
            s->controlBounds = r.controlBounds;
            s->stateFlags = r.state;
            s->editFlags = r.edit;
        }
    }

    bool Unmarked() const
    {
        return std::all_of(shapes.begin(), shapes.end(), [](const Shape *s) { return s->walkMark == 0; });
    }

    struct Steps
    {
        std::vector<std::vector<RawState>> seen;
        std::vector<bool> serialMoved;
        std::vector<quint64> moves;
        std::vector<Point2> totals;
        std::vector<int> logged;
        bool planned = false;
    };

    // A drag of two steps that merge, its undo, redo and undo again.
    Steps Run(const QVector<Shape *> &list)
    {
        Steps out;
        const quint64 start = ShapeMoves().moves;
        UndoMoveShapes *first = nullptr;
        const std::function<void()> steps[] = {
            [&] {
                clockNow = 0;
                first = new UndoMoveShapes(list, {0.37f, -1.1f});
                Stack().Push(first);
            },
            [&] {
                clockNow = 100;
                auto *next = new UndoMoveShapes(list, {-2.5f, 0.013f});
                out.planned = first->planned && next->planned;
                Stack().Push(next);
            },
            [&] { Stack().Undo(); }, [&] { Stack().Redo(); }, [&] { Stack().Undo(); }};
        for (const auto &step : steps) {
            for (Shape *s : shapes)
                s->ClearChanged();
            for (CutSetting *layer : layers)
                layer->changed = false;
            const quint64 serial = Shape::editSerial;
            step();
            out.serialMoved.push_back(Shape::editSerial != serial);
            out.seen.push_back(Look());
            out.moves.push_back(ShapeMoves().moves - start);
            out.totals.push_back(ShapeMoves().total);
            out.logged.push_back(ShapeMoves().shapes.size());
            EXPECT_TRUE(Unmarked());
        }
        EXPECT_EQ(UndoCount(), 0);
        Stack().Clear();
        return out;
    }

    QVector<Shape *> shapes;
    std::vector<CutSetting *> layers;
};

// A long list of paths is moved in threads; the same list with its locked shape named twice
// is walked a shape at a time. Both leave every shape with the same transform, caches and
// marks, the same layers marked, the same moves logged, through the merged move, its undo
// and its redo; the undo gives back the very transforms.
TEST_F(UndoLongMoves, ALongListInThreadsMovesEveryShapeAsAWalkInOrder)
{
    shapes[7]->SetLocked(true);
    const std::vector<RawState> start = Look();
    const Steps threaded = Run(shapes);
    QVector<Shape *> twice = shapes;
    twice.append(shapes[7]);
    PutBack(start);
    const Steps walked = Run(twice);
    EXPECT_TRUE(threaded.planned);
    EXPECT_FALSE(walked.planned);
    const char *const names[] = {"do", "merged", "undo", "redo", "undo again"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        const auto &a = threaded.seen[i], &b = walked.seen[i];
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            ASSERT_TRUE(SameBits(a[k].xform, b[k].xform)) << "entry " << k;
            ASSERT_TRUE(SameBits(a[k].bounds, b[k].bounds)) << "entry " << k;
            ASSERT_TRUE(SameBits(a[k].controlBounds, b[k].controlBounds)) << "entry " << k;
            ASSERT_EQ(a[k].state, b[k].state) << "entry " << k;
            ASSERT_EQ(a[k].edit, b[k].edit) << "entry " << k;
        }
        EXPECT_TRUE(threaded.serialMoved[i]);
        EXPECT_TRUE(walked.serialMoved[i]);
        EXPECT_EQ(threaded.moves[i], walked.moves[i]);
        EXPECT_TRUE(SameBits(threaded.totals[i], walked.totals[i]));
        EXPECT_EQ(threaded.logged[i], walked.logged[i]);
    }
    for (size_t k = 0; k < size_t(shapes.size()); ++k)
        ASSERT_TRUE(SameBits(threaded.seen[4][k].xform, start[k].xform)) << k;
}

// A shape named twice in a long list moves twice, as a walk moves it; an undo puts it back.
TEST_F(UndoLongMoves, AShapeNamedTwiceMovesTwiceAndTheMarksGo)
{
    const XForm was = shapes[5]->xform;
    const float dx = shapes[9]->xform.dx;
    QVector<Shape *> list = shapes;
    list.insert(3000, shapes[5]);
    auto *move = new UndoMoveShapes(list, {1.5f, 0.0f});
    EXPECT_FALSE(move->planned);
    EXPECT_TRUE(Unmarked());
    Stack().Push(move);
    EXPECT_FLOAT_EQ(shapes[5]->xform.dx, was.dx + 3.0f);
    EXPECT_FLOAT_EQ(shapes[9]->xform.dx, dx + 1.5f);
    Stack().Undo();
    EXPECT_TRUE(SameBits(shapes[5]->xform, was));
    // The marks gone, the next long move goes to the threads.
    auto *again = new UndoMoveShapes(shapes, {1.0f, 1.0f});
    EXPECT_TRUE(again->planned);
    EXPECT_TRUE(Unmarked());
    delete again;
}

} // namespace

// A turn or a flip of a selection long enough for its steps to run in threads notes each
// entry's bounds on the way: the union made from them is what a walk of the shapes finds,
// stale entries that the steps leave (a locked ellipse) worked out in order.
TEST_F(UndoTransformBounds, TheSelectionsBoundsNotedByStepsInThreadsAreThoseAWalkFinds)
{
    QVector<Shape *> all = list;
    Shape *far = nullptr; // a locked ellipse that bounds the selection on the left
    for (int i = 0; i < 21000; ++i) {
        const float x = float(i % 151) * 3.1f - 40.0f, y = float(i / 151) * 2.3f + 0.37f;
        const bool ellipse = i % 5000 == 0;
        Shape *s = AddPiece(all, ellipse, i == 0 ? -900.0f : x, y);
        if (ellipse)
            s->SetLocked(true);
        if (i == 0)
            far = s;
    }
    const std::function<UndoNode *(const QVector<Shape *> &)> makes[] = {
        [](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 1.5707964f, {31.5f, -9.25f}); },
        [](const QVector<Shape *> &l) { return new UndoScaleShapes(l, -1, 1, {17.0f, 5.0f}); },
        [](const QVector<Shape *> &l) { return new UndoScaleShapes(l, 1, -1, {-3.0f, 8.5f}); },
    };
    ShapeList &selection = window.Selection();
    selection.SetShapes(all);
    auto expectCurrent = [&](const char *step) { ExpectSelectionBoundsCurrent(selection, step); };
    float farOut = -900.0f;
    for (const auto &make : makes) {
        // Stale entries among them, which the steps work out, and one they leave stale.
        for (int i = 0; i < all.size(); i += 11)
            if (!all[i]->IsLocked())
                all[i]->InvalidateAll();
        farOut -= 50.0f;
        far->SetXForm(XForm(1, 0, 0, 1, farOut, 3.0f));
        far->InvalidateAll();
        UndoNode *step = make(selection.Shapes());
        if (auto *turn = dynamic_cast<UndoRotateShapes *>(step)) {
            EXPECT_TRUE(turn->planned) << "in threads";
        }
        Stack().Push(step);
        expectCurrent("do");
        Stack().Undo();
        expectCurrent("undo");
        Stack().Redo();
        expectCurrent("redo");
        Stack().Undo();
        Stack().Clear();
    }
}

// A turn, a flip or an align of a selection large enough for its bounds to be read in threads leaves
// them current: the same bits as a walk of its shapes finds, some of which (ellipses that a
// flip resizes, stale paths) are worked out on the way; a later change of any shape leaves
// them to be worked out anew.
TEST_F(UndoTransformBounds, ALargeSelectionsBoundsAreLeftCurrentAsAWalkFindsThem)
{
    QVector<Shape *> all = list;
    for (int i = 0; i < 4000; ++i) {
        const float x = float(i % 97) * 3.1f - 40.0f, y = float(i / 97) * 2.3f + 0.37f;
        // The first far out, so that the selection's bounds show it.
        AddPiece(all, i % 400 == 0, i == 0 ? 1500.0f : x, i == 0 ? 1400.0f : y);
    }
    for (int i = 0; i < all.size(); i += 11)
        all[i]->InvalidateAll();
    const std::function<UndoNode *(const QVector<Shape *> &)> makes[] = {
        [](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 0.7f, {31.5f, -9.25f}); },
        [](const QVector<Shape *> &l) { return new UndoScaleShapes(l, -1, 1, {17.0f, 5.0f}); },
        [](const QVector<Shape *> &l) { return new UndoScaleShapes(l, 1, -1, {-3.0f, 8.5f}); },
        // An align: each shape by its own offset, the locked one left.
        [](const QVector<Shape *> &l) {
            auto *align = new UndoAlignShapes(QStringLiteral("Align lefts"));
            align->Reserve(l.size());
            for (int i = 0; i < l.size(); ++i)
                align->Move(l[i], Point2(float(i % 13) * -0.37f, 0.0f));
            align->SendMoved();
            return align;
        },
    };
    ShapeList &selection = window.Selection();
    selection.SetShapes(all);
    ASSERT_GE(selection.Count(), 9000);
    auto expectCurrent = [&](const char *step) { ExpectSelectionBoundsCurrent(selection, step); };
    for (const auto &make : makes) {
        Stack().Push(make(all));
        expectCurrent("do");
        Stack().Undo();
        expectCurrent("undo");
        Stack().Redo();
        expectCurrent("redo");
        all[3]->SetXForm(XForm(1, 0, 0, 1, 500.0f, 500.0f));
        Rect2 stale;
        bool found = false;
        EXPECT_FALSE(selection.CurrentBounds(stale, found)) << "after a change";
        Stack().Undo();
        expectCurrent("undo after a change");
        Stack().Clear();
    }
}

namespace {

// A selection long enough for the turn and flip steps to share it out in threads.
class UndoLongSelectionTurns : public UndoDocTest
{
protected:
    static constexpr int Count = 20500;

    void SetUp() override
    {
        UndoDocTest::SetUp();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> at(150.0f, 450.0f), size(0.3f, 4.0f);
        for (int i = 0; i < Count; ++i) {
            const float x = at(rng), y = at(rng), s = size(rng);
            std::unique_ptr<PathShape> p = SamplePath(i, x, y, s, i % 7 == 3, true);
            paths.push_back(p.get());
            project->AddShape(p.release(), true);
        }
        QVector<Shape *> list;
        for (PathShape *p : paths)
            list.append(p);
        window.Selection().SetShapes(list);
    }

    // Every path's bounds as a walk of its points gives them now.
    void ExpectWalked(const std::string &step)
    {
        for (size_t i = 0; i < paths.size(); ++i) {
            Rect2 bounds, control;
            ComputePathBounds(*paths[i], bounds, control);
            ASSERT_TRUE(SameBits(paths[i]->Bounds(), bounds)) << step << ": path " << i;
            ASSERT_TRUE(SameBits(paths[i]->ControlBounds(), control)) << step << ": path " << i;
        }
    }

    std::vector<PathShape *> paths;
};

// Turns and flips one after the other, each from where the last left the paths, with points
// of some paths moved in between: each path gets the bounds its points give, through undo
// and redo too.
TEST_F(UndoLongSelectionTurns, TurnsAndFlipsFollowThePointsThroughEdits)
{
    const Point2 centre(300.0f, 299.5f);
    const struct
    {
        const char *name;
        std::function<UndoNode *(const QVector<Shape *> &)> make;
    } steps[] = {
        {"quarter turn", [&](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 1.5707964f, centre); }},
        {"flip horizontal", [&](const QVector<Shape *> &l) { return new UndoScaleShapes(l, -1, 1, centre); }},
        {"quarter turn back", [&](const QVector<Shape *> &l) { return new UndoRotateShapes(l, -1.5707964f, centre); }},
        {"flip vertical", [&](const QVector<Shape *> &l) { return new UndoScaleShapes(l, 1, -1, {310.0f, 280.0f}); }},
        {"odd turn", [&](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 0.3f, centre); }},
        {"quarter turn", [&](const QVector<Shape *> &l) { return new UndoRotateShapes(l, 1.5707964f, centre); }},
    };
    const QVector<Shape *> &selection = window.Selection().Shapes();
    ASSERT_TRUE(undo_threads::SharesOut(selection));
    for (int round = 0; round < 2; ++round) {
        for (const auto &step : steps) {
            const std::string name = std::string(step.name) + ", round " + std::to_string(round);
            Stack().Push(step.make(selection));
            ExpectWalked(name);
            Stack().Undo();
            ExpectWalked(name + ", undo");
            Stack().Redo();
            ExpectWalked(name + ", redo");
            // A point of every ninth path moved, as an edit of it does, out past its edge.
            for (size_t i = round; i < paths.size(); i += 9) {
                PathShape *p = paths[i];
                p->verts.At(1).pos.x += 0.75f;
                p->verts.At(1).pos.y -= 0.5f;
                p->InvalidateAll();
            }
        }
    }
}

} // namespace
