/*
 * Runs small hand-built DXF entities through the importer and checks the shapes that come out:
 * dashes, circles, arcs, ellipses, bulged polylines and face meshes. The builders in the anonymous
 * namespace return plain code/value pairs, Import wraps them in a drawing, and each test reads the
 * resulting leaves through Dashes, PassesNear or the path's own primitives. Each test creates an
 * ImportEnv and sets DXFAutoClose to 0 before importing, so that separate entities stay separate
 * and can be counted.
 */
#include "core/shapes/EllipseShape.h"
#include "tests/translators/dxf/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kxtest;

namespace {

// Positive 49 values are drawn lengths and negative ones are gaps, so this pattern is one unit on,
// one unit off, repeating every 2 units.
const QByteArray kDashType = DxfPairs({{0, "LTYPE"}, {2, "DASH1"}, {70, "0"}, {73, "2"},
                                       {40, "2"}, {49, "1"}, {49, "-1"}});

// Imports entities with joining off.
DxfImport Import(const QByteArray &entities, const QByteArray &tables = QByteArray())
{
    // The empty argument is the header. Nothing is switched off here: whether paths are joined
    // depends on the DXFAutoClose preference the caller has set.
    return ImportDxf(DxfDrawing(entities, QByteArray(), tables));
}

// The dashes of a path as (start x, end x) pairs.
std::vector<std::pair<float, float>> Dashes(const PathShape *path)
{
    // Only x is kept, so the result describes a line fully only when it runs along the x axis.
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < path->prims.size(); ++i)
        out.emplace_back(path->StartPoint(i).x, path->EndPoint(i).x);
    return out;
}

// Compares p with the ends of the flattened segments, not with the stretch between them. A point
// halfway along a straight line is therefore reported as missed; ask only for points where a
// segment should end.
bool PassesNear(Shape *shape, const Point2 &p, float tolerance = 0.01f)
{
    for (const auto &s : DocumentSegments(shape))
        if (Point2::Length(s.first - p) < tolerance || Point2::Length(s.second - p) < tolerance)
            return true;
    return false;
}

// Angles are in degrees and run counter-clockwise from a0 to a1. A z of -1 reverses the extrusion
// direction, which mirrors the arc in x.
QByteArray Arc(double x, double y, double r, double a0, double a1, double z = 1)
{
    return DxfPairs({{0, "ARC"}, {8, "0"}, {10, QByteArray::number(x)}, {20, QByteArray::number(y)},
                     {40, QByteArray::number(r)}, {50, QByteArray::number(a0)},
                     {51, QByteArray::number(a1)}, {230, QByteArray::number(z)}});
}

// A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees: a half circle of
// radius 5 from (0, 0) to (10, 0).
QByteArray HalfCircleLw(double z)
{
    return DxfPairs({{0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {70, "0"},
                     {230, QByteArray::number(z)}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"},
                     {20, "0"}});
}

// Puts the VERTEX header in front of each item, so Vertex and Face must return only what follows
// it. A flags value of 64 makes the entity a polyface mesh.
QByteArray Polyline(int flags, double z, std::initializer_list<QByteArray> vertices)
{
    QByteArray out = DxfPairs({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"},
                               {70, QByteArray::number(flags)}, {230, QByteArray::number(z)}});
    for (const QByteArray &v : vertices)
        out += DxfPairs({{0, "VERTEX"}, {8, "0"}}) + v;
    return out + DxfPairs({{0, "SEQEND"}, {8, "0"}});
}

QByteArray Vertex(double x, double y, double bulge = 0, int flags = 0)
{
    return DxfPairs({{10, QByteArray::number(x)}, {20, QByteArray::number(y)},
                     {42, QByteArray::number(bulge)}, {70, QByteArray::number(flags)}});
}

// Vertex numbers start at 1 and go to codes 71, 72, 73 and 74 in turn, so a face takes four at
// most. A negative number hides the edge that starts at that vertex. Flag 128 without 64 tells a
// face record from a mesh position, which has 192.
QByteArray Face(std::initializer_list<int> indices)
{
    QByteArray out = DxfPairs({{10, "0"}, {20, "0"}, {70, "128"}});
    int code = 71;
    for (int i : indices)
        out += DxfPairs({{code++, QByteArray::number(i)}});
    return out;
}

} // namespace

TEST(DxfGeometry, LineTypesCutDashes)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    using D = std::vector<std::pair<float, float>>;
    struct Case
    {
        QByteArray extra;
        D dashes;
    };
    // Code 48 scales the pattern: at 2 it is 2 on, 2 off, giving 0-2, 4-6 and 8-10. Type names
    // match in any case, and an unknown name draws solid. At 1e-9 the pattern is 2e-9 long, which
    // would need 5e9 dashes for ten units.
    const Case cases[] = {
        {DxfPairs({{6, "DASH1"}}), D{{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}}},
        {DxfPairs({{6, "dash1"}, {48, "2"}}), D{{0, 2}, {4, 6}, {8, 10}}},
        {DxfPairs({{6, "NOSUCH"}}), D{{0, 10}}},
        // More dashes than the cap (or a scale that is not positive) draws the line solid.
        {DxfPairs({{6, "DASH1"}, {48, "1e-9"}}), D{{0, 10}}},
        {DxfPairs({{6, "DASH1"}, {48, "0"}}), D{{0, 10}}},
        {DxfPairs({{6, "DASH1"}, {48, "-1"}}), D{{0, 10}}},
    };
    for (const Case &c : cases) {
        DxfImport imp = Import(DxfLine(0, 0, 10, 0, c.extra), DxfSection("TABLES", kDashType));
        ASSERT_TRUE(imp.result) << c.extra.constData();
        const auto paths = imp.LeavesOf<PathShape>(Shape::Type_Path);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(Dashes(paths[0]), c.dashes) << c.extra.constData();
    }
    // A line this short is dropped, and an import left without shapes reports a false result.
    EXPECT_FALSE(Import(DxfLine(0, 0, 0.00005, 0)).result);
}

TEST(DxfGeometry, CirclesAndArcs)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // The circle of radius 0 must vanish. The other has its centre at x = 5 with a reversed
    // extrusion, so it lands at x = -5.
    const QByteArray circles =
        DxfPairs({{0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "0"}, {40, "0"}})
        + DxfPairs({{0, "CIRCLE"}, {8, "0"}, {10, "5"}, {20, "0"}, {40, "2"}, {230, "-1"}});
    DxfImport c = Import(circles);
    ASSERT_TRUE(c.result);
    const auto ellipses = c.LeavesOf<EllipseShape>(Shape::Type_Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_FLOAT_EQ(ellipses[0]->FullTransform().dx, -5.0f);
    EXPECT_FLOAT_EQ(ellipses[0]->radiusX, 2.0f);

    // 350 to 10 degrees sweeps 20 degrees through 0; mirrored it runs from 170 to 190.
    DxfImport a = Import(Arc(0, 0, 10, 350, 10) + Arc(0, 0, 10, 350, 10, -1) + Arc(0, 0, 5, 30, 30));
    ASSERT_TRUE(a.result);
    const auto arcs = a.LeavesOf<PathShape>(Shape::Type_Path);
    // The third arc starts and ends at 30 degrees; it has no sweep and yields no path.
    ASSERT_EQ(arcs.size(), 2u);
    // 0.17453292 is 10 degrees in radians, so the arc ends lie at about (9.848, ±1.736).
    const float s = 10 * std::sin(0.17453292f), k = 10 * std::cos(0.17453292f);
    EXPECT_TRUE(PassesNear(arcs[0], Point2(k, -s)));
    EXPECT_TRUE(PassesNear(arcs[0], Point2(10, 0)));
    EXPECT_TRUE(PassesNear(arcs[0], Point2(k, s)));
    EXPECT_TRUE(PassesNear(arcs[1], Point2(-k, s)));
    EXPECT_TRUE(PassesNear(arcs[1], Point2(-10, 0)));
    EXPECT_TRUE(PassesNear(arcs[1], Point2(-k, -s)));
    // A full circle would pass the point checks as well; the length of 20 degrees at radius 10,
    // about 3.49, rules it out.
    EXPECT_NEAR(arcs[0]->Length(), 10 * 0.34906585, 1e-3);
}

TEST(DxfGeometry, EllipsesWholeAndPartial)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // The major axis is the vector (0, 10) and the ratio 0.5 gives a minor radius of 5. The end
    // parameter is in radians and passed as text to keep all its digits.
    auto ellipse = [](const char *end) {
        return DxfPairs({{0, "ELLIPSE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "10"},
                         {40, "0.5"}, {41, "0"}, {42, end}});
    };
    DxfImport imp = Import(ellipse("6.283185307179586") + ellipse("3.141592653589793"));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 2u);
    ASSERT_EQ(leaves[0]->Type(), Shape::Type_Ellipse);
    EXPECT_NEAR(leaves[0]->Bounds().height, 20.0f, 1e-3f);
    EXPECT_NEAR(leaves[0]->Bounds().width, 10.0f, 1e-3f);
    ASSERT_EQ(leaves[1]->Type(), Shape::Type_Path);
    const auto *half = static_cast<PathShape *>(leaves[1]);
    EXPECT_EQ(half->prims.size(), 2);
    // The major axis points up: the half from 0 to pi runs through (-5, 0).
    EXPECT_TRUE(PassesNear(leaves[1], Point2(0, 10)));
    // At parameter pi/2 the curve is on the minor axis, which is the major axis turned 90 degrees
    // counter-clockwise and halved: (0, 10) becomes (-5, 0).
    EXPECT_TRUE(PassesNear(leaves[1], Point2(-5, 0)));
    EXPECT_TRUE(PassesNear(leaves[1], Point2(0, -10)));
}

TEST(DxfGeometry, BulgesOfBothPolylinesAndMirrors)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    struct Case
    {
        QByteArray entity;
        Point2 through, end;
    };
    // A positive bulge turns counter-clockwise, so going right from (0, 0) to (10, 0) the arc dips
    // below the chord through (5, -5). The mirrored cases negate x only.
    const Case cases[] = {
        {HalfCircleLw(1), {5, -5}, {10, 0}},
        {HalfCircleLw(-1), {-5, -5}, {-10, 0}},
        {Polyline(0, 1, {Vertex(0, 0, 1), Vertex(10, 0)}), {5, -5}, {10, 0}},
        {Polyline(0, -1, {Vertex(0, 0, 1), Vertex(10, 0)}), {-5, -5}, {-10, 0}},
    };
    for (const Case &c : cases) {
        DxfImport imp = Import(c.entity);
        ASSERT_TRUE(imp.result);
        ASSERT_EQ(imp.Leaves().size(), 1u);
        Shape *arc = imp.Leaves()[0];
        EXPECT_TRUE(PassesNear(arc, c.through)) << c.entity.constData();
        EXPECT_TRUE(PassesNear(arc, c.end));
        EXPECT_NEAR(static_cast<PathShape *>(arc)->Length(), 5 * M_PI, 5e-3);
    }
}

TEST(DxfGeometry, PolylineEndsAndFaces)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // The last point on the first is welded even without the closed flag.
    DxfImport lw = Import(DxfPairs({{0, "LWPOLYLINE"}, {8, "0"}, {70, "0"}, {10, "0"}, {20, "0"},
                                    {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"},
                                    {20, "0"}}));
    ASSERT_TRUE(lw.result);
    auto *tri = lw.LeavesOf<PathShape>(Shape::Type_Path)[0];
    // Four points go in, but the fourth repeats the first, so three vertices remain and the last
    // primitive returns to vertex 0.
    EXPECT_EQ(tri->verts.size(), 3);
    EXPECT_EQ(tri->prims.last().end, 0);

    EXPECT_FALSE(Import(Polyline(0, 1, {Vertex(1, 1)})).result);

    // Face 1, 2, -3 draws 1-2 and 2-3; indices that name no vertex draw nothing.
    DxfImport mesh = Import(Polyline(64, 1, {Vertex(0, 0, 0, 192), Vertex(10, 0, 0, 192),
                                             Vertex(10, 10, 0, 192), Face({1, 2, -3}),
                                             Face({1, 99, 3}), Face({-7, 2, 3, 1000})}));
    ASSERT_TRUE(mesh.result);
    auto *faces = mesh.LeavesOf<PathShape>(Shape::Type_Path)[0];
    // Checked before the loop below, which follows these indices to read the end points.
    ASSERT_TRUE(faces->HasValidIndices());
    std::vector<std::pair<Point2, Point2>> edges;
    for (int i = 0; i < faces->prims.size(); ++i)
        edges.emplace_back(faces->StartPoint(i), faces->EndPoint(i));
    // The first two edges come from face 1, 2, -3, whose -3 hides the edge back to 1. In 1, 99, 3
    // only 3-1 has both ends. In -7, 2, 3, 1000 only 2-3 does, and it is kept although the first
    // face drew it already.
    const std::vector<std::pair<Point2, Point2>> expected = {
        {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 0}}, {{10, 0}, {10, 10}}};
    EXPECT_EQ(edges, expected);
}

// A bulge between coincident points, or of a size that is no number, keeps the path finite.
TEST(DxfGeometry, DegenerateBulgesStayFinite)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // The closed flag gives all three bulges a segment: 1 on the zero-length chord at (5, 5), nan
    // on the way to (8, 5), and inf on the closing segment back.
    DxfImport imp = Import(DxfPairs({{0, "LWPOLYLINE"}, {8, "0"}, {70, "1"}, {10, "5"},
                                     {20, "5"}, {42, "1"}, {10, "5"}, {20, "5"}, {42, "nan"},
                                     {10, "8"}, {20, "5"}, {42, "inf"}}));
    ASSERT_TRUE(imp.result);
    for (Shape *s : imp.Leaves()) {
        auto *p = static_cast<PathShape *>(s);
        for (const Vert &v : p->verts) {
            EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
            EXPECT_TRUE(std::isfinite(v.in.x) && std::isfinite(v.out.y));
        }
        EXPECT_TRUE(std::isfinite(s->Bounds().width));
    }
}

// A POLYLINE cut off before its SEQEND ends at the next entity, which is still read.
TEST(DxfGeometry, PolylineWithoutSeqendLeavesTheNextEntity)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    QByteArray open = Polyline(0, 1, {Vertex(0, 0), Vertex(5, 0)});
    // Cuts exactly the bytes that Polyline appends last, so these pairs must stay the same as the
    // ones written there.
    open.chop(DxfPairs({{0, "SEQEND"}, {8, "0"}}).size());
    DxfImport imp = Import(open + DxfLine(0, 3, 5, 3));
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.Leaves().size(), 2u);
}
