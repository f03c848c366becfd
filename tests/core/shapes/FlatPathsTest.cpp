/*
 * Checks how shapes turn into paths made of straight prims. ToFlatPath gives one path per shape,
 * with the shape's full transform and then an extra one already worked into the vertices, and the
 * power moved into the vertex handles. ToPaths rebuilds a group or array as a new tree of such
 * paths, while CollectPaths and CollectPathsWith append loose paths to a list. The results are new
 * objects that belong to the caller, so the tests hold them in unique_ptr, in OwnedShapes or
 * delete them by hand, and two tests compare Shape::liveCount before and after to catch leaks.
 */
#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"

#include "PathFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pathtest;

namespace {

constexpr float kPi = 3.14159265f;

// The rectangle is centred on its own origin: hw 5 and hh 3 give corners from (-5, -3) to (5, 3)
// before xf applies. A test that puts it into a group must release() the pointer first, because
// the group deletes its children.
std::unique_ptr<RectShape> MakeRect(float hw, float hh, const XForm &xf = XForm::Identity)
{
    auto r = std::make_unique<RectShape>();
    r->halfWidth = hw;
    r->halfHeight = hh;
    r->SetXForm(xf);
    return r;
}

// Every prim straight, every vertex carrying (power, 0) in both handles with flag 0.
void ExpectJobVertices(const PathShape &p, float power)
{
    // The handles can carry power only while each prim is a line. A cubic left in the path would
    // read the same two fields as control points.
    EXPECT_TRUE(p.IsAllLines());
    // An identity transform shows that the positions are final. Any transform left here would be
    // applied a second time on top of the one in the vertices.
    EXPECT_TRUE(XForm::IsIdentity(p.xform));
    for (const Vert &v : p.verts.Data()) {
        EXPECT_EQ(v.out, Point2(power, 0.0f));
        EXPECT_EQ(v.in, Point2(power, 0.0f));
        EXPECT_EQ(v.flag, 0);
    }
}

// Looks for a position without relying on vertex order or index. The distance must be below 1e-4,
// and a path without vertices gives false.
bool HasVertexNear(const PathShape &p, const Point2 &q)
{
    for (const Vert &v : p.verts.Data()) {
        if (Point2::Length(v.pos - q) < 1e-4f)
            return true;
    }
    return false;
}

// Deletes the collected shapes when the scope ends, also when a failed ASSERT leaves the test
// early. It must not be copied, since both copies would delete the same pointers.
struct OwnedShapes {
    QVector<Shape *> list;
    ~OwnedShapes() { qDeleteAll(list); }
};

// Follows one rectangle with distinct values for power, layer and priority, so that a field lost
// or mixed up in the conversion shows.
TEST(FlatPath, RectangleBecomesOneClosedRunOfFourLines)
{
    CutSetting layer;
    GroupShape group;
    auto rect = MakeRect(5.0f, 3.0f);
    rect->powerScale = 0.4f;
    rect->cutSetting = &layer;
    rect->cutOrderPriority = 7;
    // The group takes over the rectangle, and r stays usable for as long as the group lives.
    RectShape *r = rect.release();
    group.AddChild(r, false);

    std::unique_ptr<PathShape> flat(r->ToFlatPath(0.05f, XForm::Identity));
    ASSERT_EQ(flat->prims.size(), 4);
    EXPECT_EQ(flat->verts.size(), 4);
    EXPECT_TRUE(flat->IsClosed());
    ExpectJobVertices(*flat, 0.4f);
    // The 0.4 now sits in the vertices. With the scale back at 1, the product of the two is still
    // 0.4; keeping 0.4 here as well would give 0.16.
    EXPECT_EQ(flat->powerScale, 1.0f);
    EXPECT_EQ(flat->cutSetting, &layer);
    EXPECT_EQ(flat->cutOrderPriority, 7);
    // The tag is the address of the source's parent group as an integer, not that of the
    // rectangle. It records where the path came from without making it a member, hence the null
    // parent below.
    EXPECT_EQ(flat->originTag, reinterpret_cast<quintptr>(&group));
    EXPECT_EQ(flat->parent, nullptr);
    // The corners are looked up by position, so the test does not fix which one the run begins at.
    for (const Point2 &c : {Point2(-5, -3), Point2(5, -3), Point2(5, 3), Point2(-5, 3)})
        EXPECT_TRUE(HasVertexNear(*flat, c)) << c.x << "," << c.y;
}

// Order matters here: own transform, then the group's, then the extra one. The rotation swaps the
// sides of the box, and scaling before the move would give a left edge of 98 instead of 198.
TEST(FlatPath, FullTransformThenExtraTransformGoIntoTheVertices)
{
    GroupShape group;
    group.SetXForm(XForm::FromTranslation({100.0f, 0.0f}));
    XForm rot;
    XForm::SetRotation(rot, kPi / 2);
    auto rect = MakeRect(5.0f, 1.0f, rot);
    RectShape *r = rect.release();
    group.AddChild(r, true);
    const XForm extra = XForm::FromScale(2.0f);

    std::unique_ptr<PathShape> flat(r->ToFlatPath(0.05f, extra));
    ASSERT_EQ(flat->prims.size(), 4);
    EXPECT_TRUE(XForm::IsIdentity(flat->xform));
    // Rotated a quarter turn, then moved by the group, then doubled.
    const Rect2 b = flat->Bounds();
    // The 10 by 2 box becomes 2 by 10 after the quarter turn, so x runs from -1 to 1. Moved by 100
    // that is 99 to 101, and doubled 198 to 202. Likewise y goes from -5..5 to -10..10.
    EXPECT_NEAR(b.x, 198.0f, 1e-3f);
    EXPECT_NEAR(b.width, 4.0f, 1e-3f);
    EXPECT_NEAR(b.y, -10.0f, 1e-3f);
    EXPECT_NEAR(b.height, 20.0f, 1e-3f);
    // The source is unchanged.
    EXPECT_EQ(r->halfWidth, 5.0f);
    EXPECT_EQ(r->parent, &group);
}

// The tolerance limits how far a chord may leave the outline, so a smaller one needs more
// segments. The vertices themselves must lie on the ellipse at either setting.
TEST(FlatPath, EllipseSegmentCountFollowsTheTolerance)
{
    EllipseShape e;
    e.radiusX = 20.0f;
    e.radiusY = 10.0f;
    e.powerScale = 0.75f;
    std::unique_ptr<PathShape> coarse(e.ToFlatPath(0.5f, XForm::Identity));
    std::unique_ptr<PathShape> fine(e.ToFlatPath(0.01f, XForm::Identity));
    EXPECT_GT(fine->prims.size(), coarse->prims.size());
    for (PathShape *p : {coarse.get(), fine.get()}) {
        EXPECT_TRUE(p->IsClosed());
        ExpectJobVertices(*p, 0.75f);
        for (const Vert &v : p->verts.Data()) {
            // Dividing by the squared radii, 20 * 20 and 10 * 10, maps the ellipse to the unit
            // circle. The vertex (20, 0), for example, gives 400 / 400 and so a radius of 1.
            const float r = std::sqrt(v.pos.x * v.pos.x / 400.0f + v.pos.y * v.pos.y / 100.0f);
            EXPECT_NEAR(r, 1.0f, 1e-3f);
        }
    }
}

TEST(FlatPath, CubicsAreFlattenedWithinToleranceAndSharedEndsStayShared)
{
    // A closed loop of two cubics: end vertices are shared by index.
    auto p = MakePath({C(0, 0, {0, 10}, {0, -10}), C(10, 0, {10, -10}, {10, 10})},
                      {B(0, 1), B(1, 0)});
    const float tol = 0.05f;
    std::unique_ptr<PathShape> flat(p->ToFlatPath(tol, XForm::Identity));
    EXPECT_TRUE(flat->IsClosed());
    EXPECT_FALSE(flat->HasBreaks());
    // Two curves must yield more than four lines each on average, which rules out a result that
    // merely joins the ends.
    EXPECT_GT(flat->prims.size(), 8);
    // The same two curves written out by hand: each takes its start vertex's out handle and its
    // end vertex's in handle. For the first, that is (0, 10) from vertex 0 and (10, 10) from
    // vertex 1.
    const CubicBezier a(Point2(0, 0), Point2(0, 10), Point2(10, 10), Point2(10, 0));
    const CubicBezier b(Point2(10, 0), Point2(10, -10), Point2(0, -10), Point2(0, 0));
    for (const Vert &v : flat->verts.Data()) {
        float ta, tb;
        // A vertex may come from either curve, so the nearer one counts. The parameters returned
        // in ta and tb are not needed.
        const float d = std::min(DistanceToCubic(v.pos, a.p0, a.c1, a.c2, a.p3, ta),
                                 DistanceToCubic(v.pos, b.p0, b.c1, b.c2, b.p3, tb));
        // Far tighter than the tolerance of 0.05, because flattening picks points on the curve;
        // the error lies between them.
        EXPECT_LT(d, 1e-3f);
    }
    // Midpoints of the flat segments stay within the tolerance of the curves.
    for (const Prim &q : flat->prims.Data()) {
        const Point2 m = (flat->verts[q.start].pos + flat->verts[q.end].pos) * 0.5f;
        float ta, tb;
        const float d = std::min(DistanceToCubic(m, a.p0, a.c1, a.c2, a.p3, ta),
                                 DistanceToCubic(m, b.p0, b.c1, b.c2, b.p3, tb));
        // Twice the tolerance leaves room for the way flatness is estimated, while a chord that
        // cuts a whole curve short would still fail.
        EXPECT_LT(d, 2 * tol);
    }
}

// Start vertex and tabs are positions on the outline, so they must move with it. The direction and
// the manual tab flag are carried over as they are.
TEST(FlatPath, StartVertexTabsAndDirectionFollowTheSource)
{
    auto p = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    p->startVertex = 2;
    p->direction = 1;
    p->SetTabs({Point2(5, 0), Point2(10, 5)}, true);
    p->SetXForm(XForm::FromTranslation({1.0f, 2.0f}));
    std::unique_ptr<PathShape> flat(p->ToFlatPath(0.05f, XForm::Identity));
    // Has to stop the test on failure, because the next line uses the value as an index.
    ASSERT_GE(flat->startVertex, 0);
    // Compared by position, since flattening may number the vertices differently. Source vertex 2
    // at (10, 10) moved by (1, 2) is (11, 12).
    EXPECT_EQ(flat->verts[flat->startVertex].pos, Point2(11, 12));
    EXPECT_EQ(flat->direction, 1);
    EXPECT_TRUE(flat->editFlags & Shape::Edit_TabsAManual);
    ASSERT_EQ(flat->tabs.size(), 2);
    EXPECT_EQ(flat->tabs[0], Point2(6, 2));
    EXPECT_EQ(flat->tabs[1], Point2(11, 7));

    // The same path without these settings: -1 must stay -1 and not turn into a valid index.
    p->startVertex = -1;
    p->SetTabs({}, false);
    // ~ works on int, so the cast brings the mask back to eight bits. Clearing the bit by hand
    // makes the last check independent of what SetTabs does with it.
    p->editFlags &= quint8(~Shape::Edit_TabsAManual);
    std::unique_ptr<PathShape> plain(p->ToFlatPath(0.05f, XForm::Identity));
    EXPECT_EQ(plain->startVertex, -1);
    EXPECT_TRUE(plain->tabs.isEmpty());
    EXPECT_FALSE(plain->editFlags & Shape::Edit_TabsAManual);
}

TEST(FlatPath, StraightOutlineKeepsItsVerticesInOrderOfFirstUse)
{
    // Vertex 0 unused, the ring entered at vertex 2, the start on vertex 4.
    auto p = MakePath({V(5, 5), V(0, 0), V(10, 0), V(10, 10), V(0, 10)},
                      {L(2, 3), L(3, 4), L(4, 1), L(1, 2)});
    p->startVertex = 4;
    p->powerScale = 0.5f;
    std::unique_ptr<PathShape> flat(p->ToFlatPath(0.05f, XForm::FromTranslation({1.0f, 0.0f})));
    // The prims meet source vertices 2, 3, 4 and 1 in that order, which become 0, 1, 2 and 3.
    // Source vertex 2 at (10, 0) is therefore first, moved by 1 to (11, 0), and the unused vertex
    // 0 gets no entry.
    const std::vector<Point2> at{{11, 0}, {11, 10}, {1, 10}, {1, 0}};
    ASSERT_EQ(flat->verts.size(), 4);
    ASSERT_EQ(flat->prims.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(flat->verts[i].pos, at[size_t(i)]);
        EXPECT_EQ(flat->verts[i].out, Point2(0.5f, 0.0f));
        EXPECT_EQ(flat->verts[i].in, Point2(0.5f, 0.0f));
        EXPECT_EQ(flat->prims[i].kind, PRIM_LINE);
        EXPECT_EQ(flat->prims[i].start, i);
        EXPECT_EQ(flat->prims[i].end, (i + 1) % 4);
    }
    // Source vertex 4 is the third one met, so the start index must be translated from 4 to 2 and
    // not copied.
    EXPECT_EQ(flat->startVertex, 2);
}

TEST(FlatPath, DegenerateSourcesGiveEmptyOrPartialPathsWithoutCrashing)
{
    PathShape empty;
    std::unique_ptr<PathShape> a(empty.ToFlatPath(0.05f, XForm::Identity));
    EXPECT_TRUE(a->prims.isEmpty());
    EXPECT_TRUE(a->verts.isEmpty());

    GroupShape group; // no outline of its own
    std::unique_ptr<PathShape> g(group.ToFlatPath(0.05f, XForm::Identity));
    EXPECT_TRUE(g->prims.isEmpty());

    // A prim naming a vertex that does not exist (damaged file) is left out.
    auto bad = MakePath({V(0, 0), V(10, 0), V(10, 10)}, {L(0, 1), L(1, 99), L(1, 2)});
    std::unique_ptr<PathShape> b(bad->ToFlatPath(0.05f, XForm::Identity));
    // Of the three prims only the one naming vertex 99 goes. Its neighbours 0-1 and 1-2 remain,
    // and the indices left are all in range.
    EXPECT_EQ(b->prims.size(), 2);
    EXPECT_TRUE(b->HasValidIndices());

    // Zero tolerance still ends (flattening depth is bounded).
    auto curve = MakePath({C(0, 0, {0, 10}, {0, 0}), C(10, 0, {0, 0}, {10, 10})}, {B(0, 1)});
    // No chord of a bent curve is ever within a distance of 0, so the depth limit has to end the
    // splitting. One cubic then yields at most 1024 prims.
    std::unique_ptr<PathShape> c(curve->ToFlatPath(0.0f, XForm::Identity));
    EXPECT_GT(c->prims.size(), 1);
    EXPECT_LE(c->prims.size(), 1024);
}

TEST(FlatPaths, GroupTreeIsRebuiltWithConvertedMembersInOrder)
{
    // Compared again after the inner scope has destroyed both trees, so a shape leaked by the
    // conversion or by a group would leave the count higher.
    const int live = Shape::liveCount;
    {
        GroupShape outer;
        auto *inner = new GroupShape;
        auto *first = MakeRect(1.0f, 1.0f).release();
        auto *second = Polyline({{0, 0}, {5, 0}}, false).release();
        auto *third = MakeRect(2.0f, 2.0f, XForm::FromTranslation({10.0f, 0.0f})).release();
        outer.AddChild(first, false);
        inner->AddChild(second, false);
        inner->AddChild(third, false);
        outer.AddChild(inner, true);

        // The source is outer[first, inner[second, third]], and the result has to mirror that
        // nesting.
        std::unique_ptr<Shape> tree(Shape::ToPaths(&outer, 0.05f));
        ASSERT_EQ(tree->Type(), Shape::Type_Group);
        auto *g = static_cast<GroupShape *>(tree.get());
        // The root's source has no parent, so there is no address to record. Deeper members carry
        // the address of their source's parent, as the checks on c1 and p1 show.
        EXPECT_EQ(g->originTag, 0u);
        Shape *c0 = g->FirstChild();
        ASSERT_NE(c0, nullptr);
        Shape *c1 = GroupShape::NextSibling(c0);
        ASSERT_NE(c1, nullptr);
        EXPECT_EQ(GroupShape::NextSibling(c1), nullptr);
        EXPECT_EQ(c0->Type(), Shape::Type_Path);
        EXPECT_EQ(c0->parent, g);
        ASSERT_EQ(c1->Type(), Shape::Type_Group);
        EXPECT_EQ(c1->originTag, reinterpret_cast<quintptr>(&outer));
        auto *gi = static_cast<GroupShape *>(c1);
        EXPECT_EQ(gi->CountDeep(), 2);
        Shape *p0 = gi->FirstChild();
        Shape *p1 = GroupShape::NextSibling(p0);
        // The prim counts tell the members apart and so prove their order: the open line has one
        // prim, the rectangle four.
        EXPECT_EQ(static_cast<PathShape *>(p0)->prims.size(), 1);
        EXPECT_EQ(static_cast<PathShape *>(p1)->prims.size(), 4);
        EXPECT_EQ(p1->originTag, reinterpret_cast<quintptr>(inner));
        // The third shape has half width 2 around x = 10, so its left edge is at 8.
        EXPECT_NEAR(p1->Bounds().x, 8.0f, 1e-4f);
        // The source tree is untouched.
        EXPECT_EQ(outer.CountDeep(), 4);
        EXPECT_EQ(first->parent, &outer);
    }
    EXPECT_EQ(Shape::liveCount, live);
}

TEST(FlatPaths, ArrayBecomesAGroupOfItsGeneratedCopies)
{
    const int live = Shape::liveCount;
    {
        auto src = MakeRect(5.0f, 5.0f, XForm::FromTranslation({5.0f, 5.0f}));
        ArrayShape array;
        array.builder.columns = 3;
        array.AddSources({src.get()});
        std::unique_ptr<Shape> tree(Shape::ToPaths(&array, 0.05f));
        ASSERT_EQ(tree->Type(), Shape::Type_Group);
        auto *g = static_cast<GroupShape *>(tree.get());
        ASSERT_EQ(g->CountDeep(), 2); // the first cell is the source's own place
        Shape *a = g->FirstChild();
        Shape *b = GroupShape::NextSibling(a);
        EXPECT_EQ(a->Type(), Shape::Type_Path);
        // The source spans x from 0 to 10 and the columns step by 15, so the two copies begin at
        // 15 and 30.
        EXPECT_NEAR(a->Bounds().x, 15.0f, 1e-4f);
        EXPECT_NEAR(b->Bounds().x, 30.0f, 1e-4f);

        QVector<Shape *> collected;
        array.CollectPaths(collected, 0.05f);
        EXPECT_EQ(collected.size(), 2);
        // CollectPaths hands over ownership of what it appends. Without this the live count at the
        // end would not match.
        qDeleteAll(collected);
        // src stays owned by its unique_ptr, so the array lets go of it while both still exist.
        array.ReleaseSources();
    }
    EXPECT_EQ(Shape::liveCount, live);
}

TEST(FlatPaths, CollectSplitsRunsSkipsBitmapsAndDescendsGroups)
{
    // The two lines share no vertex, so they are separate runs and become separate paths.
    auto twoRuns = MakePath({V(0, 0), V(5, 0), V(0, 5), V(5, 5)}, {L(0, 1), L(2, 3)});
    {
        OwnedShapes out;
        twoRuns->CollectPaths(out.list, 0.05f);
        ASSERT_EQ(out.list.size(), 2);
        for (Shape *s : out.list)
            EXPECT_EQ(static_cast<PathShape *>(s)->prims.size(), 1);
    }
    {
        BitmapShape bitmap;
        OwnedShapes out;
        bitmap.CollectPaths(out.list, 0.05f);
        EXPECT_TRUE(out.list.isEmpty());
    }
    {
        GroupShape g;
        g.AddChild(Polyline({{0, 0}, {1, 0}, {1, 1}}, true).release(), false);
        auto *inner = new GroupShape;
        inner->AddChild(MakeRect(1, 1).release(), false);
        inner->AddChild(new BitmapShape, false);
        g.AddChild(inner, true);
        OwnedShapes out;
        // Three leaves give two paths: the closed triangle, then the rectangle from the inner
        // group. The bitmap beside it adds nothing.
        g.CollectPathsWith(out.list, 0.05f, XForm::FromTranslation({0.0f, 50.0f}));
        ASSERT_EQ(out.list.size(), 2);
        EXPECT_EQ(static_cast<PathShape *>(out.list[0])->prims.size(), 3);
        EXPECT_EQ(static_cast<PathShape *>(out.list[1])->prims.size(), 4);
        // Half height 1 puts the top at -1, and the extra shift of 50 moves it to 49. The extra
        // transform thus reaches members of nested groups too.
        EXPECT_NEAR(out.list[1]->Bounds().y, 49.0f, 1e-4f);
        for (Shape *s : out.list)
            EXPECT_EQ(s->parent, nullptr);
    }
}

// A QR code is replaced by its box, here 8 by 8 around (20, 10), so it starts at (16, 6). For a
// plain rectangle the call must give the same lists as ToFlatPath.
TEST(FlatPath, QrCodeDocksByItsBoundingBox)
{
    QrCodeShape qr;
    qr.halfWidth = 4.0f;
    qr.halfHeight = 4.0f;
    qr.SetXForm(XForm::FromTranslation({20.0f, 10.0f}));
    std::unique_ptr<PathShape> box(qr.ToFlatPathBoxingQrCodes(0.05f));
    ASSERT_EQ(box->prims.size(), 4);
    EXPECT_EQ(box->cutSetting, nullptr);
    const Rect2 b = box->Bounds();
    EXPECT_NEAR(b.x, 16.0f, 1e-4f);
    EXPECT_NEAR(b.y, 6.0f, 1e-4f);
    EXPECT_NEAR(b.width, 8.0f, 1e-4f);
    EXPECT_NEAR(b.height, 8.0f, 1e-4f);

    auto rect = MakeRect(2, 3);
    std::unique_ptr<PathShape> same(rect->ToFlatPathBoxingQrCodes(0.05f));
    std::unique_ptr<PathShape> plain(rect->ToFlatPath(0.05f, XForm::Identity));
    EXPECT_TRUE(SameLists(*same, *plain));
}

} // namespace
