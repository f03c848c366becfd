/*
 * Feeds one table of awkward selections to every operation in a second table and applies the same
 * checks to each pair. Each operation is wrapped in a function that takes a selection and returns
 * an Outcome, so tools with different interfaces can share one loop. The loop puts the selection
 * into the project, runs the operation, gathers new shapes from both the Outcome and the document,
 * and checks them. It then undoes everything, because the same input shapes are used again for the
 * next operation.
 */
#include "tests/core/undo/UndoDocFixture.h"

#include "core/shapes/ShapeList.h"
#include "geometry/vector/BooleanBuilder.h"
#include "geometry/vector/CloseShapes.h"
#include "geometry/vector/CopyAlongPath.h"
#include "geometry/vector/HullBuilder.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "geometry/vector/RadialArrayBuilder.h"
#include "geometry/vector/ShapeCut.h"
#include "geometry/vector/ShapeDeformer.h"
#include "geometry/vector/ShapeDocker.h"
#include "geometry/vector/ShapeJoiner.h"
#include "geometry/vector/ShapeWarper.h"
#include "geometry/vector/SlotResizer.h"
#include "geometry/vector/SmoothOptimize.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

// Every vector operation against the same bad selections: each refuses with a message or
// gives a defined result; none crashes, hangs or makes a coordinate that is not a number.
namespace {

// What an operation gave: refused (with its message) or its new shapes and points. The
// operations that push their results leave them in the document instead.
struct Outcome
{
    bool refused = false;
    QString error;
    std::vector<std::unique_ptr<Shape>> shapes;
    QVector<Point2> points; // moves, hull points, registration centres
};

// The selection of one case; where an operation needs a tool (cutter, clip, path, second
// target) it takes the last shape and works on the ones before it.
using Selection = std::vector<Shape *>;

bool Finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// With a single shape selected this is also the first shape, so an operation that takes a subject
// and a tool gets the same shape for both.
Shape *Tool(const Selection &s)
{
    return s.empty() ? nullptr : s.back();
}

QVector<Shape *> Q(const Selection &s)
{
    return QVector<Shape *>(s.begin(), s.end());
}

Rect2 BoundsOf(const Selection &s)
{
    // An empty selection keeps this 10 x 10 box, so the warp and the deformer still have a usable
    // area and must cope with the missing sources instead.
    Rect2 box(0, 0, 10, 10);
    QVector<Shape *> list = Q(s);
    if (!list.isEmpty())
        ShapesBounds(list, box);
    return box;
}

struct Operation
{
    const char *name;
    std::function<Outcome(const Selection &)> run;
    // Refuses every input with a coordinate that is not finite.
    bool refusesBadNumbers = false;
};

const std::vector<Operation> &Operations()
{
    // Built once, on first use. An entry that leaves out the last member does not promise to
    // refuse bad numbers, so for it a defined result is accepted too.
    static const std::vector<Operation> ops = {
        {"ShapeJoiner",
         [](const Selection &s) {
             Outcome o;
             ShapeJoiner j;
             j.SetShapes(Q(s));
             // No shapes are copied into the Outcome here; what the joiner makes is found later by
             // comparing the document's top level.
             o.refused = !j.Run();
             o.error = j.error;
             return o;
         }},
        {"CloseShapes",
         [](const Selection &s) {
             Outcome o;
             CloseShapes c;
             c.inputs = Q(s);
             // False without a message means nothing needed closing.
             o.refused = !c.Run(0.5f, false) && !c.error.isEmpty();
             o.error = c.error;
             return o;
         }},
        {"SmoothOptimize",
         [](const Selection &s) {
             Outcome o;
             SmoothOptimize m;
             m.inputs = Q(s);
             // As with CloseShapes, false with an empty message counts as nothing to do, not as a
             // refusal.
             o.refused = !m.Run(1.0f, 0.05f, 0.05f) && !m.error.isEmpty();
             o.error = m.error;
             return o;
         },
         true},
        {"BooleanBuilder",
         [](const Selection &s) {
             Outcome o;
             BooleanBuilder b;
             // An empty selection passes null for both operands, and Run has to refuse that with a
             // message.
             b.subject = s.empty() ? nullptr : s.front();
             b.clip = Tool(s);
             o.refused = !b.Run(Boolean_Union, false, false);
             o.error = b.error;
             if (auto r = b.TakeResult())
                 o.shapes.push_back(std::move(r));
             return o;
         }},
        {"ShapeCut",
         [](const Selection &s) {
             Outcome o;
             ShapeCut c;
             // Run is called even when SetShapes refused, and the lists are collected either way.
             // A refusal that still left pieces behind would fail the check that nothing was made.
             o.refused = !c.SetShapes(s);
             o.error = c.error;
             c.Run();
             for (auto *list : {&c.insideWhole, &c.outsideWhole, &c.insidePieces, &c.outsidePieces})
                 for (auto &r : *list)
                     o.shapes.push_back(std::move(r));
             for (auto *list : {&c.insideMasks, &c.outsideMasks})
                 for (auto &m : *list) {
                     // Both halves of a pair are taken as they come; the later check on
                     // coordinates passes over a null one.
                     o.shapes.push_back(std::move(m.first));
                     o.shapes.push_back(std::move(m.second));
                 }
             return o;
         },
         true},
        {"SlotResizer",
         [](const Selection &s) {
             Outcome o;
             SlotResizer r;
             r.SetShapes(Q(s));
             r.SetTolerance(0.5f);
             // Mode and sizes stay at their defaults. Apply follows even after a refused Update,
             // and must then produce no copies.
             o.refused = !r.Update();
             o.error = r.error;
             QVector<Shape *> out;
             r.Apply(out, o.shapes);
             return o;
         }},
        {"ShapeDocker",
         [](const Selection &s) {
             Outcome o;
             ShapeDocker d;
             d.workWidth = 300;
             d.workHeight = 200;
             // The same list is passed for both arguments. The moves are recorded as offsets,
             // which must be finite for every shape.
             o.refused = !d.Run(Q(s), Q(s), Dock_MinusX);
             o.error = d.error;
             for (const DockMove &m : d.moves)
                 o.points.append(m.offset);
             return o;
         }},
        {"HullBuilder",
         [](const Selection &s) {
             Outcome o;
             HullBuilder h;
             // Shapes without an outline path are skipped, so the hull may be asked for with no
             // points at all.
             for (Shape *shape : s)
                 if (PathShape *p = shape->OutlinePath())
                     h.AddPoints(p->verts);
             o.refused = !h.Compute();
             o.error = h.error;
             // The hull is copied after a refusal as well, so a point that is not finite would be
             // noticed there too.
             o.points = h.hull;
             return o;
         },
         true},
        {"RadialArrayBuilder",
         [](const Selection &s) {
             Outcome o;
             RadialArrayBuilder r;
             r.numCopies = 4;
             // The last selected shape serves as the centre, in line with the tool rule described
             // for Selection.
             r.useLastAsCenter = true;
             r.sources = s;
             o.refused = !r.Build();
             o.error = r.error;
             o.shapes = r.TakeResults();
             return o;
         },
         true},
        {"CopyAlongPath",
         [](const Selection &s) {
             Outcome o;
             CopyAlongPath c;
             // For a single shape the source and the path are the same object; for an empty
             // selection both are null.
             c.source = s.empty() ? nullptr : s.front();
             c.path = Tool(s);
             c.count = 5;
             o.refused = !c.Build();
             o.error = c.error;
             o.shapes = std::move(c.results);
             return o;
         },
         true},
        {"ShapeDeformer",
         [](const Selection &s) {
             Outcome o;
             ShapeDeformer d;
             d.sourceArea = BoundsOf(s);
             d.Reset();
             d.P(1, 1) += Point2(1, 2);
             d.sources = s;
             o.refused = !d.Run(true);
             o.error = d.error;
             o.shapes = std::move(d.results);
             return o;
         },
         true},
        {"ShapeWarper",
         [](const Selection &s) {
             Outcome o;
             ShapeWarper w;
             const Rect2 box = BoundsOf(s);
             w.sourceArea = box;
             w.corner00 = {box.x, box.y};
             w.corner01 = {box.x, box.Top()};
             w.corner10 = {box.Right(), box.y};
             // One corner moves in by a quarter of the width, so the warp is not an identity. For
             // the 10 x 10 box at the origin it goes from (10, 10) to (7.5, 10).
             w.corner11 = {box.Right() - box.width * 0.25f, box.Top()};
             w.sources = s;
             o.refused = !w.Rebuild(true);
             o.error = w.error;
             o.shapes = std::move(w.results);
             return o;
         },
         true},
        {"PrintCutRegistration",
         [](const Selection &s) {
             Outcome o;
             PrintCutRegistration r;
             // Makes a callback that reports a fixed point on the X axis and succeeds. It captures
             // x by value, so it stays valid after this helper returns.
             auto at = [](float x) {
                 return [x](Point2 &p) {
                     p = Point2(x, 0);
                     return true;
                 };
             };
             r.SetFirstTarget(s.empty() ? nullptr : s.front(), at(0), nullptr);
             r.SetSecondTarget(Tool(s), at(100), nullptr);
             // A centre is read only when its flag says it was found. This entry does not set
             // refused, so what gets tested is that the reported centres are finite.
             if (r.firstValid)
                 o.points.append(r.firstCenter);
             if (r.secondValid)
                 o.points.append(r.secondCenter);
             return o;
         }},
    };
    return ops;
}

// The fixture owns the input shapes for the whole test, and the project merely lists them during a
// run. They are taken out of the project after each run, before the fixture frees them.
class VectorBadInput : public UndoDocTest
{
protected:
    void TearDown() override
    {
        // Bitmaps let go of their images through the project, which goes next.
        others.clear();
        owned.clear();
        UndoDocTest::TearDown();
    }

    PathShape *Keep(std::unique_ptr<PathShape> p)
    {
        p->cutSetting = CutSettingForLayer(0, false);
        // The raw pointer is read before the move. It stays valid as the vector grows, because
        // only the smart pointers are relocated, not the paths.
        PathShape *raw = p.get();
        owned.push_back(std::move(p));
        return raw;
    }
    PathShape *Path(std::initializer_list<Point2> pts, bool closed)
    {
        return Keep(pathtest::Polyline(pts, closed));
    }
    PathShape *Square(float x, float y, float size)
    {
        return Path({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
    }
    // A long ring of points, every third one not a number (sorts must cope with them).
    PathShape *SpottedRing(float x, float y)
    {
        // 96 steps of 0.0654 come to 6.278, just short of a full turn of 6.283, so the ring closes
        // without overlapping. 32 of its points are NaN. A plain less-than on such values is not a
        // consistent order, which std::sort requires.
        std::vector<Point2> pts;
        for (int i = 0; i < 96; ++i) {
            const float a = float(i) * 0.0654f;
            pts.push_back(i % 3 == 1 ? Point2(std::nanf(""), std::nanf(""))
                                     : Point2(x + 10 * std::cos(a), y + 10 * std::sin(a)));
        }
        return Keep(pathtest::Polyline(pts, true));
    }
    Shape *Bitmap(float x, float y)
    {
        auto b = std::make_unique<BitmapShape>();
        // A small opaque black image of 6 x 4 pixels. The shape goes into others, since owned
        // holds paths alone.
        QImage img(6, 4, QImage::Format_ARGB32);
        img.fill(qRgba(0, 0, 0, 255));
        b->SetImage(img, false, true, false);
        b->cutSetting = CutSettingForLayer(0, false);
        b->Translate({x, y});
        others.push_back(std::move(b));
        return others.back().get();
    }
    PathShape *Point(float x, float y)
    {
        // One vertex and no prims: a path that has a position but no segment to cut, join or
        // follow.
        auto p = std::make_unique<PathShape>();
        Vert v;
        v.pos = Point2(x, y);
        v.out = v.in = Point2(1, 0);
        p->verts.append(v);
        return Keep(std::move(p));
    }

    // The top-level shapes of the document, in order.
    QVector<Shape *> TopLevel() const
    {
        QVector<Shape *> out;
        // Walks the project's own linked list, so the result shows the real order and includes
        // shapes that a pushed step added.
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    // The inputs' vertices and prims as raw bytes (NaN compares equal to itself here).
    QByteArray Inputs() const
    {
        QByteArray out;
        for (const auto &p : owned) {
            // Positions and both handles are copied as raw floats. Comparing them as numbers would
            // report a change for each NaN even when nothing was touched.
            for (const Vert &v : p->verts)
                for (const Point2 &q : {v.pos, v.in, v.out})
                    for (float f : {q.x, q.y})
                        out.append(reinterpret_cast<const char *>(&f), sizeof f);
            // Written as text with separators, so that start 1, end 23 cannot be mistaken for
            // start 12, end 3.
            for (const Prim &pr : p->prims)
                out += QByteArray::number(pr.kind) + ' ' + QByteArray::number(pr.start) + ' ' +
                       QByteArray::number(pr.end) + ';';
        }
        return out;
    }

    std::vector<std::unique_ptr<PathShape>> owned;
    std::vector<std::unique_ptr<Shape>> others;
};

} // namespace

TEST_F(VectorBadInput, EveryOperationRefusesOrGivesADefinedResult)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *name;
        Selection selection;
        bool badNumbers = false;
    };
    // The shapes are created once here and shared by all operations. Targets come first and
    // cutters last, so bad numbers reach both roles. At 1e6 neighbouring floats are 0.0625 apart:
    // a 10 unit square keeps its size, but finer results get rounded. The flag on a row marks the
    // selections holding NaN or infinity.
    const std::vector<Case> cases = {
        {"empty selection", {}},
        {"single point", {Square(0, 0, 10), Point(5, 5)}},
        {"single point alone", {Point(5, 5)}},
        {"figure eight", {Square(0, 0, 10), Path({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true)}},
        {"open cutter", {Square(0, 0, 10), Path({{-5, 5}, {5, -5}, {15, 5}}, false)}},
        {"far outside", {Square(1e6f, 1e6f, 10), Square(1e6f + 5, 1e6f + 5, 10)}},
        {"far outside bitmap", {Bitmap(1e6f, -1e6f), Square(1e6f - 2, -1e6f - 2, 4)}},
        {"NaN cutter", {Square(0, 0, 10), Path({{-5, -5}, {nan, -5}, {15, 15}, {-5, 15}}, true)}, true},
        {"NaN target", {Path({{0, 0}, {10, nan}, {10, 10}}, true), Square(-5, -5, 20)}, true},
        {"infinite cutter", {Square(0, 0, 10), Path({{-5, -5}, {inf, -5}, {15, 15}}, true)}, true},
        {"many NaN points", {SpottedRing(0, 0), SpottedRing(5, 0), Square(-5, -5, 20)}, true},
        {"infinite target", {Path({{0, 0}, {-inf, 0}, {10, 10}}, false), Square(-5, -5, 20)}, true},
    };
    // Where the operation cannot do its work at all, a message is owed, not just nothing.
    const std::set<std::string> mustRefuse = {
        "BooleanBuilder: empty selection", "ShapeCut: empty selection",
        "CopyAlongPath: empty selection",  "ShapeCut: single point",
        "ShapeCut: single point alone",    "ShapeCut: open cutter",
        "ShapeDeformer: NaN target",       "ShapeDeformer: many NaN points",
        "ShapeWarper: NaN target",         "ShapeWarper: many NaN points",
        "ShapeDeformer: NaN cutter",       "ShapeWarper: NaN cutter",
    };
    // Guards the table: adding or dropping an operation means changing this count on purpose. With
    // 12 selections that makes 156 runs.
    ASSERT_EQ(Operations().size(), 13u);
    for (const Operation &op : Operations()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(op.name) + ": " + c.name);
            // The selection stands in the document, where the operations that push their
            // results look for their inputs.
            for (Shape *s : c.selection)
                project->AddShape(s, true);
            // Taken after the selection went in and before the operation runs, so whatever is at
            // the top level later and not in this list was made by the operation.
            const QVector<Shape *> listed = TopLevel();
            const QByteArray inputs = Inputs();
            Outcome o = op.run(c.selection);
            EXPECT_EQ(Inputs(), inputs); // operations never change what they are given
            // What a pushed step brought into the document.
            std::vector<Shape *> made;
            // These shapes still belong to the Outcome, so o has to live until the checks below
            // are done.
            for (auto &s : o.shapes)
                made.push_back(s.get());
            for (Shape *s : TopLevel())
                if (!listed.contains(s))
                    made.push_back(s);
            // Must be spelled exactly like the entries of mustRefuse: operation name, colon,
            // space, case name. Renaming either side alone drops the requirement without failing
            // the test.
            const std::string key = std::string(op.name) + ": " + c.name;
            // A refusal is required for listed pairs, or when the selection has bad numbers and
            // the operation promises to reject them. ShapeCut with the NaN cutter falls under the
            // second rule. Other pairs may refuse or deliver.
            if (mustRefuse.count(key) || (c.badNumbers && op.refusesBadNumbers)) {
                EXPECT_TRUE(o.refused);
            }
            // A refusal, required or not, must be complete: a message for the user, no shapes from
            // either source and no step on the undo stack.
            if (o.refused) {
                EXPECT_FALSE(o.error.isEmpty());
                EXPECT_TRUE(made.empty());
                EXPECT_EQ(UndoCount(), 0);
            }
            // Holds even for operations that accept an empty selection without refusing, such as
            // SlotResizer.
            if (c.selection.empty()) {
                EXPECT_TRUE(made.empty());
                EXPECT_TRUE(o.points.isEmpty());
            }
            for (Shape *s : made)
                EXPECT_TRUE(!s || HasFiniteCoordinates(s));
            for (const Point2 &p : o.points)
                EXPECT_TRUE(Finite(p)) << p.x << ", " << p.y;

            // Back to the selection alone, then out of the document again.
            while (Stack().CanUndo())
                Stack().Undo();
            // Undone steps would stay available for redo. Dropping them gives the next run an
            // empty stack, which the count of 0 above relies on.
            Stack().Clear();
            // Shapes and their order must be back as they were, for an operation that pushed steps
            // as well as for one that did not.
            EXPECT_EQ(TopLevel(), listed);
            // The selection is emptied first, so it does not go on listing shapes that are no
            // longer in the project.
            window.Selection().Clear();
            for (Shape *s : c.selection)
                project->RemoveShape(s, true);
        }
    }
}
