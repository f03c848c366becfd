/*
 * Runs pairs of shapes through BooleanBuilder and checks the outcome by two independent means, an
 * even-odd point test and a shoelace area, both computed here from verts and prims. A check sets
 * the borrowed subject and clip, calls Run, and then collects the outcome with TakeResult. Run
 * returning true does not promise a shape: a valid but empty combination gives a null result,
 * while a refused run returns false and leaves a text in error. Later tests reuse one builder for
 * several runs, so an operand must stay alive while a run can still read it.
 */
#include "VectorTestSupport.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/shapes/GroupShape.h"
#include "geometry/vector/BooleanBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vectortest;

namespace {

// Approximates the circle by n straight segments. The modulo closes it without a duplicate vertex:
// with n = 64, the last prim runs from vertex 63 back to 0.
std::unique_ptr<PathShape> Circle(float cx, float cy, float r, int n = 64)
{
    auto p = std::make_unique<PathShape>();
    for (int k = 0; k < n; ++k) {
        const float a = 2.0f * float(M_PI) * float(k) / float(n);
        p->verts.append(V({cx + r * std::cos(a), cy + r * std::sin(a)}));
        p->prims.append({PRIM_LINE, k, (k + 1) % n});
    }
    return p;
}

// Gives one flat list whether s is null, a single path or a group. The pointers are borrowed from
// s, and the casts are unchecked, so a group passed here may hold paths but no nested groups.
QVector<PathShape *> PathsOf(Shape *s)
{
    QVector<PathShape *> out;
    if (!s)
        return out;
    if (s->IsGroup()) {
        auto *g = static_cast<GroupShape *>(s);
        for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
            out.append(static_cast<PathShape *>(c));
    } else {
        out.append(static_cast<PathShape *>(s));
    }
    return out;
}

// Even-odd membership over the prims of several paths, written here from scratch.
bool InsideAny(const QVector<PathShape *> &paths, Point2 q)
{
    // One flag is toggled across all the paths, so a hole needs no marking: in the holed square,
    // (5, 5) lies within both outlines, flips twice and ends up outside.
    bool inside = false;
    for (PathShape *p : paths) {
        const XForm t = p->FullTransform();
        for (const Prim &pr : p->prims) {
            const Point2 a = t.Map(p->verts[pr.start].pos), b = t.Map(p->verts[pr.end].pos);
            // The half-open comparison counts a vertex shared by two edges once where the outline
            // passes through that height. It also rejects horizontal edges, which keeps the
            // divisor b.y - a.y from being zero.
            if ((a.y > q.y) != (b.y > q.y) &&
                q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

// Signed areas are summed before the absolute value is taken, so a hole is subtracted only if it
// winds against its outline: 100 and 4 give 96 that way, but 104 if both turn alike. Positions are
// read without the transform that InsideAny applies.
double Shoelace(const QVector<PathShape *> &paths)
{
    double sum = 0;
    for (PathShape *p : paths)
        for (const Prim &pr : p->prims) {
            const Point2 a = p->verts[pr.start].pos, b = p->verts[pr.end].pos;
            sum += double(a.x) * b.y - double(b.x) * a.y;
        }
    return std::fabs(sum / 2.0);
}

bool Combine(int op, bool a, bool b)
{
    switch (op) {
    case Boolean_Intersection: return a && b;
    case Boolean_Union: return a || b;
    case Boolean_Xor: return a != b;
    // Difference is the one operation where swapping a and b changes the answer; a stands for the
    // subject.
    default: return a && !b;
    }
}

} // namespace

// Area and point membership of every result against the operands themselves.
TEST(BooleanBuilder, FourOperationsOnSquaresHolesAndTouchingShapes)
{
    struct Operands
    {
        const char *name;
        // Factories rather than shapes, so each operation starts from freshly built operands.
        std::function<std::unique_ptr<Shape>()> subject, clip;
        double areas[4]; // difference, intersection, union, exclusive or
    };
    auto holed = []() {
        // The inner square becomes a hole purely through the even-odd rule, leaving an area of 100
        // - 16 = 84.
        auto g = std::make_unique<GroupShape>();
        g->AddChild(Rect(0, 0, 10, 10).release(), false);
        g->AddChild(Rect(3, 3, 7, 7).release(), false);
        return std::unique_ptr<Shape>(std::move(g));
    };
    // For the bar, 14 x 2 = 28, the overlap is 10 x 2 less the 4 x 2 across the hole, so 12. That
    // gives 84 - 12 = 72, 84 + 28 - 12 = 100 and 100 - 12 = 88.
    const Operands table[] = {
        {"overlapping squares", [] { return Rect(0, 0, 10, 10); },
         [] { return Rect(5, 5, 15, 15); }, {75, 25, 175, 150}},
        {"holed square and a bar through it", holed, [] { return Rect(-2, 4, 12, 6); },
         {72, 12, 100, 88}},
        {"squares touching along an edge", [] { return Rect(0, 0, 10, 10); },
         [] { return Rect(10, 0, 20, 10); }, {100, 0, 200, 200}},
        {"square inside a square", [] { return Rect(0, 0, 10, 10); },
         [] { return Rect(2, 2, 4, 4); }, {96, 4, 100, 96}},
    };
    for (const Operands &c : table) {
        // The operation code doubles as the index into areas, so the column order there must
        // follow the codes 0 to 3.
        for (int op = 0; op < 4; ++op) {
            auto s = c.subject();
            auto k = c.clip();
            BooleanBuilder b;
            b.subject = s.get();
            b.clip = k.get();
            ASSERT_TRUE(b.Run(op, false, false)) << c.name;
            auto result = b.TakeResult();
            // A null result becomes an empty list, which reads as outside everywhere and as area
            // 0, so empty outcomes pass through the same checks.
            const QVector<PathShape *> out = PathsOf(result.get());
            const QVector<PathShape *> sp = PathsOf(s.get()), cp = PathsOf(k.get());
            // Membership sampled off every edge (edges lie on whole and half millimetres).
            double sampled = 0;
            int mismatches = 0;
            for (float y = -4.0f + 0.123f; y < 22.0f; y += 0.25f)
                for (float x = -4.0f + 0.071f; x < 22.0f; x += 0.25f) {
                    const bool want = Combine(op, InsideAny(sp, {x, y}), InsideAny(cp, {x, y}));
                    if (want != InsideAny(out, {x, y}))
                        ++mismatches;
                    // Each sample stands for a cell of 0.25 x 0.25 = 0.0625. This sum checks the
                    // expected areas against the operands alone, and its coarse grid is why the
                    // tolerance is 1.5.
                    sampled += want ? 0.0625 : 0.0;
                }
            EXPECT_EQ(mismatches, 0) << c.name << " op " << op;
            EXPECT_NEAR(Shoelace(out), c.areas[op], 1e-3) << c.name << " op " << op;
            EXPECT_NEAR(sampled, c.areas[op], 1.5) << c.name << " op " << op;
            if (c.areas[op] == 0) {
                EXPECT_EQ(result, nullptr) << c.name << " op " << op;
            }
        }
    }
}

TEST(BooleanBuilder, ResultsAreClosedLinePathsOnTheBusiestLayer)
{
    LayerTables tables;
    LayerTables::SetCurrent(&tables);
    CutSetting three, five;
    three.layer->index = 3;
    five.layer->index = 5;

    // Two paths on layer 5 face one on layer 3, and the clip bridges the gap between them, so the
    // union is a single outline.
    auto a = std::make_unique<GroupShape>();
    auto a1 = Rect(0, 0, 4, 4), a2 = Rect(6, 0, 10, 4);
    a1->cutSetting = &five;
    a2->cutSetting = &five;
    a->AddChild(a1.release(), false);
    a->AddChild(a2.release(), false);
    auto b = Rect(2, 2, 8, 8);
    b->cutSetting = &three;
    BooleanBuilder op;
    op.subject = a.get();
    op.clip = b.get();
    ASSERT_TRUE(op.Run(Boolean_Union, false, false));
    auto r = op.TakeResult();
    ASSERT_NE(r, nullptr);
    const QVector<PathShape *> out = PathsOf(r.get());
    ASSERT_EQ(out.size(), 1);
    // Compared by pointer: the result must carry the setting from the current tables, not the
    // local one its operands point to.
    EXPECT_EQ(out[0]->cutSetting, tables.CutSettingForLayer(5, false));
    EXPECT_TRUE(out[0]->IsClosed());
    EXPECT_EQ(out[0]->prims.last().end, 0);

    // One path each: the lower layer number wins.
    auto c = Rect(0, 0, 4, 4);
    c->cutSetting = &five;
    // The clip is still b on layer 3, so the count is now one path against one.
    op.subject = c.get();
    ASSERT_TRUE(op.Run(Boolean_Union, false, false));
    r = op.TakeResult();
    EXPECT_EQ(r->cutSetting, tables.CutSettingForLayer(3, false));
    LayerTables::SetCurrent(nullptr);
}

TEST(BooleanBuilder, CircleHoleIdenticalXorOpenClipAndBadInput)
{
    auto square = Rect(0, 0, 10, 10);
    auto circle = Circle(5, 5, 2);
    BooleanBuilder b;
    b.subject = square.get();
    b.clip = circle.get();
    ASSERT_TRUE(b.Run(Boolean_Difference, false, false));
    auto r = b.TakeResult();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsGroup());
    // One path for the square and one for the hole.
    EXPECT_EQ(PathsOf(r.get()).size(), 2);

    auto same = Rect(0, 0, 10, 10);
    b.clip = same.get();
    ASSERT_TRUE(b.Run(Boolean_Xor, false, false));
    EXPECT_EQ(b.TakeResult(), nullptr);

    // An open clip acts as the polygon closed across its ends.
    auto open = Poly({{5, -1}, {11, -1}, {11, 5}});
    b.clip = open.get();
    ASSERT_TRUE(b.Run(Boolean_Difference, false, false));
    r = b.TakeResult();
    // The closing edge from (11, 5) to (5, -1) cuts the square at (6, 0) and (10, 4), leaving a
    // corner of 4 x 4 / 2 = 8 to remove.
    EXPECT_NEAR(Shoelace(PathsOf(r.get())), 100.0 - 8.0, 1e-3);

    BooleanBuilder none;
    EXPECT_FALSE(none.Run(Boolean_Union, false, false));
    EXPECT_FALSE(none.error.isEmpty());

    auto far = Rect(0, 0, 1e30f, 1e30f);
    b.clip = far.get();
    EXPECT_FALSE(b.Run(Boolean_Union, false, false));
    EXPECT_FALSE(b.error.isEmpty());
    // A refused run leaves no result to collect.
    EXPECT_EQ(b.TakeResult(), nullptr);

    // A single point and a far-away shape: a defined empty intersection.
    auto dot = Poly({{50, 50}});
    b.clip = dot.get();
    ASSERT_TRUE(b.Run(Boolean_Intersection, false, false));
    EXPECT_EQ(b.TakeResult(), nullptr);
    auto distant = Rect(1e6f, 1e6f, 1e6f + 10, 1e6f + 10);
    b.clip = distant.get();
    ASSERT_TRUE(b.Run(Boolean_Intersection, false, false));
    EXPECT_EQ(b.TakeResult(), nullptr);
}

TEST(BooleanBuilder, NearPointsMergeAheadOfTheLaterPoint)
{
    // A bump whose corners lie 0.01 apart: the second corner pushes the first half a step on.
    auto s = Poly({{0, 0}, {10, 0}, {10, 5}, {10.01f, 5.0f}, {10.01f, 10}, {0, 10}}, true);
    // Despite its name this is a real square, placed far enough away that the difference removes
    // nothing and only the merging of points shows.
    auto empty = Rect(100, 100, 101, 101);
    BooleanBuilder b;
    b.subject = s.get();
    b.clip = empty.get();
    ASSERT_TRUE(b.Run(Boolean_Difference, false, false));
    auto r = b.TakeResult();
    ASSERT_NE(r, nullptr);
    auto *p = static_cast<PathShape *>(r.get());
    bool found = false;
    // Searches all the vertices, so the check does not depend on where the outline starts. The
    // expected x is 10.01 plus half of the 0.01 step, and the tolerance tells it apart from both
    // original corners.
    for (const Vert &v : p->verts)
        found = found || (std::fabs(v.pos.x - 10.015f) < 1e-3f && std::fabs(v.pos.y - 5.0f) < 1e-3f);
    EXPECT_TRUE(found);
    EXPECT_LT(p->verts.size(), 6);
}
