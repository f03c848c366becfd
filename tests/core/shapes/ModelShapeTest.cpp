/*
 * Checks how a ModelShape turns a 3-D mesh into a centred 2-D outline, bounds and a shaded
 * picture. Meshes go in through SetMesh and a 3-D transform through SetXForm3d; OutlinePath,
 * Bounds and Picture then compute on demand and clear dirty flags that later changes raise again.
 * Several tests therefore call a getter first just to have clean flags, change one thing, and look
 * at which flags and results follow. The last test rebuilds the wireframe with a slow pairwise
 * search and expects the same vertices and prims in the same order.
 */
#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"
#include "tests/support/ScopedDebugLogging.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry state. A test
// that reads it has to clear it first.
QStringList g_logged;

// While installed it replaces the previous handler, so messages go into the list and are not
// printed.
void Capture(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_logged.append(text);
}

// Cube of side 10 from (0,0,0) to (10,10,10) as six four-index faces.
void MakeCube(ModelShape &m)
{
    QVector<Point3> v;
    // The bits of i pick the side on x, y and z, so vertex 5 (binary 101) is (10, 0, 10). The
    // index lists below depend on this numbering.
    for (int i = 0; i < 8; ++i)
        v.append({(i & 1) ? 10.0f : 0.0f, (i & 2) ? 10.0f : 0.0f, (i & 4) ? 10.0f : 0.0f});
    // Indices run round the rim of a face. 0, 1, 3, 2 gives (0,0), (10,0), (10,10), (0,10); the
    // order 0, 1, 2, 3 would use the diagonals as edges.
    const QVector<QVector<qint32>> quads = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                            {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    QVector<ModelFace> f;
    for (const auto &q : quads)
        f.append(ModelFace{q, {}});
    m.SetMesh(v, f);
}

// Undirected edges of an outline, as position pairs, in document coordinates.
std::set<std::pair<std::pair<float, float>, std::pair<float, float>>>
EdgeSet(ModelShape &m)
{
    PathShape *p = m.OutlinePath();
    const XForm t = m.FullTransform();
    std::set<std::pair<std::pair<float, float>, std::pair<float, float>>> out;
    for (const Prim &prim : p->prims) {
        Point2 a = t.Map(p->verts[prim.start].pos), b = t.Map(p->verts[prim.end].pos);
        // Rounded to a thousandth so that float noise from the mapping does not make two entries
        // of one corner. The smaller end is stored first, which makes a-b and b-a the same edge.
        auto pa = std::make_pair(std::round(a.x * 1000) / 1000, std::round(a.y * 1000) / 1000);
        auto pb = std::make_pair(std::round(b.x * 1000) / 1000, std::round(b.y * 1000) / 1000);
        out.insert(pa < pb ? std::make_pair(pa, pb) : std::make_pair(pb, pa));
    }
    return out;
}

} // namespace

TEST(ModelShape, TriangleWireframeCentredAndLogged)
{
    ModelShape m;
    m.SetMesh({{10, 10, 0}, {20, 10, 0}, {10, 30, 4}}, {ModelFace{{0, 1, 2}, {0, 0, 1}}});

    const auto edges = ModelShape::FaceEdges(m.faces[0]);
    // The closing edge comes first. That order also numbers the outline's vertices: mesh vertex 2
    // is met first and becomes outline vertex 0.
    const QVector<std::pair<qint32, qint32>> expected = {{2, 0}, {0, 1}, {1, 2}};
    EXPECT_EQ(edges, expected);

    g_logged.clear();
    kxtest::ScopedDebugLogging debugLines;
    // The handler is swapped in just for the call that logs and put back before the first fatal
    // check, so that a failing test cannot leave it installed for the tests that follow.
    QtMessageHandler old = qInstallMessageHandler(Capture);
    PathShape *p = m.OutlinePath();
    qInstallMessageHandler(old);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->verts.size(), 3);
    EXPECT_EQ(p->prims.size(), 3);
    EXPECT_TRUE(g_logged.contains("Vert count: 3")) << g_logged.join('|').toStdString();
    EXPECT_TRUE(g_logged.contains("Prim count: 3"));

    // Centred on the middle of the vertex box (15, 20, 2); the first edge is (2, 0).
    EXPECT_EQ(m.centre, Point3(15, 20, 2));
    // Mesh vertex 2, (10, 30), less the centre (15, 20) is (-5, 10). Vertices 0 and 1 follow in
    // the same way.
    EXPECT_EQ(p->verts[0].pos, Point2(-5, 10));
    EXPECT_EQ(p->verts[1].pos, Point2(-5, -10));
    EXPECT_EQ(p->verts[2].pos, Point2(5, -10));
    for (const Vert &v : p->verts) {
        EXPECT_EQ(v.out, Point2(1, 0));
        EXPECT_EQ(v.in, Point2(1, 0));
        EXPECT_EQ(v.flag, 0);
    }
    EXPECT_EQ(p->xform, XForm());
    // Building the outline is what clears this flag.
    EXPECT_EQ(m.stateFlags & Shape::State_OutlineDirty, 0);
}

TEST(ModelShape, CubeProjectsToSquareUnderModelTransform)
{
    struct Case
    {
        const char *name;
        Point3 angles;
        float halfExtent;
    };
    // The cube is centred first, so its corners project to (+-5, +-5). Turned by 45 degrees about
    // z, a corner comes to lie on an axis at 5 * sqrt(2) = 7.07, which is then the half extent.
    const Case cases[] = {{"identity", {0, 0, 0}, 5.0f},
                          {"45 about z", {0, 0, 45}, 5.0f * std::sqrt(2.0f)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelShape m;
        MakeCube(m);
        XForm3d x;
        XForm3d::RotateDegrees(x, c.angles);
        m.SetXForm3d(x);

        const Rect2 b = m.Bounds();
        EXPECT_NEAR(b.x, -c.halfExtent, 1e-4);
        EXPECT_NEAR(b.y, -c.halfExtent, 1e-4);
        EXPECT_NEAR(b.width, 2 * c.halfExtent, 1e-4);
        EXPECT_NEAR(b.height, 2 * c.halfExtent, 1e-4);
        EXPECT_NEAR(m.halfWidth, c.halfExtent, 1e-4);

        PathShape *p = m.OutlinePath();
        // Looking along z the eight corners fall together in pairs. Of the 12 edges, top and
        // bottom coincide and leave 4, and the 4 upright ones shrink to points but are kept as
        // prims with start == end, which makes 8.
        EXPECT_EQ(p->verts.size(), 4);
        ASSERT_EQ(p->prims.size(), 8);
        int zeroLength = 0;
        for (const Prim &prim : p->prims)
            zeroLength += prim.start == prim.end;
        EXPECT_EQ(zeroLength, 4);
        // Turning about z does not change a corner's distance from the centre, so one value serves
        // both cases.
        for (const Vert &v : p->verts)
            EXPECT_NEAR(std::hypot(v.pos.x, v.pos.y), 5.0f * std::sqrt(2.0f), 1e-4);
    }
}

TEST(ModelShape, NewModelTransformKeepsCentreAndMovesBounds)
{
    ModelShape m;
    MakeCube(m);
    const Rect2 before = m.Bounds();
    // Called for its effect on the flags: without it the outline would still be dirty from the
    // start and the check after SetXForm3d would prove nothing.
    m.OutlinePath();
    const Point3 centre = m.centre;

    XForm3d scaled;
    XForm3d::Scale(scaled, {2, 1, 1});
    m.SetXForm3d(scaled);
    EXPECT_NE(m.stateFlags & Shape::State_OutlineDirty, 0);
    EXPECT_NE(m.stateFlags & Shape::State_BoundsDirty, 0);
    const Rect2 after = m.Bounds();
    // The centre belongs to the mesh, not to the transform, so scaling must not shift it.
    EXPECT_EQ(m.centre, centre);
    // Origin first, then sizes: x runs from -10 to 10 after doubling, y and z stay at -5 to 5.
    EXPECT_EQ(m.ProjectedBox(), (Box3{-10, -5, -5, 20, 10, 10}));
    EXPECT_FLOAT_EQ(after.width, 2 * before.width);
    EXPECT_FLOAT_EQ(after.height, before.height);
    // Squared so that the check holds whichever corner became vertex 0, at x = -10 or x = 10.
    EXPECT_FLOAT_EQ(m.OutlinePath()->verts[0].pos.x * m.OutlinePath()->verts[0].pos.x, 100.0f);

    // The shape's own 2-D placement moves the bounds but leaves the wireframe alone.
    m.OutlinePath();
    m.Translate({100, 50});
    EXPECT_EQ(m.stateFlags & Shape::State_OutlineDirty, 0);
    // The box began at (-10, -5) and moves by (100, 50).
    EXPECT_FLOAT_EQ(m.Bounds().x, 90.0f);
    EXPECT_FLOAT_EQ(m.Bounds().y, 45.0f);
}

// The rectangle lies in the same coordinates as the wireframe, so the shape's full transform
// puts it exactly over the bounds, also when that transform scales and rotates.
TEST(ModelShape, RectangleOutlineCoversBoundsUnderFullTransform)
{
    struct Case
    {
        const char *name;
        XForm xf;
    };
    // A quarter turn with a scale of 2, then a shift in x. The 10 x 4 footprint becomes 8 wide and
    // 20 high, which shows up any mix-up of the two sides.
    XForm turned;
    turned.m11 = 0;
    turned.m12 = 2;
    turned.m21 = -2;
    turned.m22 = 0;
    turned.dx = 7;
    XForm plain;
    const Case cases[] = {{"identity", plain}, {"scaled and turned", turned}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelShape m;
        // An off-centre footprint: a wedge whose projected box is not symmetric after rotation.
        m.SetMesh({{0, 0, 0}, {10, 0, 0}, {0, 4, 0}}, {ModelFace{{0, 1, 2}, {}}});
        // Set before the first OutlinePath call, so no outline has been cached that would have to
        // be marked dirty.
        m.asWireframe = false;
        m.SetXForm(c.xf);
        PathShape *p = m.OutlinePath();
        ASSERT_EQ(p->verts.size(), 4);
        ASSERT_EQ(p->prims.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p->prims[i].start, i);
            EXPECT_EQ(p->prims[i].end, (i + 1) % 4);
        }
        // Half of the 10 x 4 box on either side of the centre, starting at the right end of the
        // lower y and running round without crossing.
        EXPECT_EQ(p->verts[0].pos, Point2(5, -2));
        EXPECT_EQ(p->verts[1].pos, Point2(-5, -2));
        EXPECT_EQ(p->verts[2].pos, Point2(-5, 2));
        EXPECT_EQ(p->verts[3].pos, Point2(5, 2));
        const XForm t = m.FullTransform();
        // The four mapped corners are gathered into a box because a turn changes which corner has
        // the smallest x or y.
        Rect2 mapped = Rect2::FromPoint(t.Map(p->verts[0].pos));
        for (int i = 1; i < 4; ++i)
            Rect2::Include(mapped, t.Map(p->verts[i].pos));
        const Rect2 b = m.Bounds();
        EXPECT_FLOAT_EQ(mapped.x, b.x);
        EXPECT_FLOAT_EQ(mapped.y, b.y);
        EXPECT_FLOAT_EQ(mapped.width, b.width);
        EXPECT_FLOAT_EQ(mapped.height, b.height);
    }
}

TEST(ModelShape, SharedEdgesAppearOnce)
{
    // Two triangles sharing the edge 1-2, named in opposite directions.
    ModelShape m;
    m.SetMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}},
              {ModelFace{{0, 1, 2}, {}}, ModelFace{{2, 1, 3}, {}}});
    // Two triangles have six edges; the shared one counts once, which leaves five.
    PathShape *p = m.OutlinePath();
    EXPECT_EQ(p->verts.size(), 4);
    EXPECT_EQ(p->prims.size(), 5);
    // Checks by position what the prim count checks by index: no two of the five prims lie on the
    // same pair of points.
    EXPECT_EQ(EdgeSet(m).size(), 5u);
}

TEST(ModelShape, BadMeshesGiveDefinedResults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *name;
        QVector<Point3> vertices;
        QVector<ModelFace> faces;
        int verts, prims;
        Rect2 bounds; // identity placement
    };
    const QVector<Point3> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // Two rules show in the counts. A bad index drops its face whole, while a vertex that is not
    // finite drops just the edges touching it. In the NaN row the face has edges 3-0, 0-1, 1-2 and
    // 2-3; the last two go, leaving 3 vertices and 2 prims. Bounds are measured over the finite
    // vertices whether or not a face uses them, so a mesh with no usable face can still have a 10
    // x 10 box.
    const Case cases[] = {
        {"empty mesh", {}, {}, 0, 0, {0, 0, 0, 0}},
        {"faces without vertices", {}, {ModelFace{{0, 1, 2}, {}}}, 0, 0, {0, 0, 0, 0}},
        {"index past the end", square,
         {ModelFace{{0, 1, 4}, {}}, ModelFace{{0, 1, 2, 3}, {}}}, 4, 4, {-5, -5, 10, 10}},
        {"negative index", square, {ModelFace{{0, -1, 2}, {}}}, 0, 0, {-5, -5, 10, 10}},
        {"empty face", square, {ModelFace{{}, {}}}, 0, 0, {-5, -5, 10, 10}},
        {"NaN vertex", {{0, 0, 0}, {10, 0, 0}, {nan, 5, 0}, {0, 10, 0}},
         {ModelFace{{0, 1, 2, 3}, {}}}, 3, 2, {-5, -5, 10, 10}},
        {"infinite vertex", {{0, 0, 0}, {inf, 0, 0}, {10, 10, 0}},
         {ModelFace{{0, 1, 2}, {}}}, 2, 1, {-5, -5, 10, 10}},
        {"only NaN", {{nan, nan, nan}}, {ModelFace{{0, 0, 0}, {}}}, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelShape m;
        m.SetMesh(c.vertices, c.faces);
        const Rect2 b = m.Bounds();
        EXPECT_FLOAT_EQ(b.x, c.bounds.x);
        EXPECT_FLOAT_EQ(b.y, c.bounds.y);
        EXPECT_FLOAT_EQ(b.width, c.bounds.width);
        EXPECT_FLOAT_EQ(b.height, c.bounds.height);
        PathShape *p = m.OutlinePath();
        EXPECT_EQ(p->verts.size(), c.verts);
        EXPECT_EQ(p->prims.size(), c.prims);
        EXPECT_TRUE(p->HasValidIndices());
        for (const Vert &v : p->verts)
            EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));

        m.asWireframe = false;
        // Assigning asWireframe is a bare field write, so the outline built just above has to be
        // marked dirty before the rectangle can replace it.
        m.MarkOutlineDirty();
        p = m.OutlinePath();
        // The rectangle has four corners even for an empty mesh, where its box has no size.
        ASSERT_EQ(p->verts.size(), 4);
        for (const Vert &v : p->verts)
            EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
    }
}

TEST(ModelShape, ChangesReachEveryCache)
{
    ModelShape m;
    MakeCube(m);
    // Both getters are needed to bring the flags down before NotifyOwner is tried.
    m.OutlinePath();
    m.Bounds();
    EXPECT_FALSE(m.modelXFormDirty);
    EXPECT_FALSE(m.projectedBoxDirty);
    EXPECT_FALSE(m.vertexBoxDirty);

    m.NotifyOwner();
    EXPECT_TRUE(m.pictureDirty);
    EXPECT_TRUE(m.centreDirty);
    EXPECT_TRUE(m.modelXFormDirty);
    EXPECT_TRUE(m.projectedBoxDirty);
    EXPECT_FALSE(m.vertexBoxDirty); // the mesh itself did not change

    // A move keeps the projected box and shifts the bounds; a rotation measures again.
    const Rect2 before = m.Bounds();
    m.Translate({3, -2});
    EXPECT_TRUE(m.projectedBoxDirty);
    EXPECT_EQ(m.Bounds(), Rect2(before.x + 3, before.y - 2, before.width, before.height));
    XForm3d turned = m.modelXForm;
    XForm3d::RotateDegrees(turned, {0, 0, 45});
    m.SetXForm3d(turned);
    // A clone serves as the reference: its bounds must agree with what the turned shape reports.
    // Clone hands over ownership.
    std::unique_ptr<Shape> fresh(m.Clone());
    EXPECT_EQ(m.Bounds(), fresh->Bounds());
    EXPECT_GT(m.Bounds().width, before.width);

    // A new mesh recomputes the vertex box and the centre.
    m.SetMesh({{100, 100, 0}, {102, 104, 0}, {100, 104, 0}}, {ModelFace{{0, 1, 2}, {}}});
    m.OutlinePath();
    // The middle of x 100 to 102 and y 100 to 104. An old centre kept from the cube would show
    // here.
    EXPECT_EQ(m.centre, Point3(101, 102, 0));
    EXPECT_EQ(m.OutlinePath()->verts.size(), 3);
}

TEST(ModelShape, PictureFollowsFootprintAndLimits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char *name;
        float ppmm;
        float side;  // square plate of side x side mm
        int pixels;  // expected width and height
    };
    // A 10 mm side at 4 pixels per mm gives 40 pixels plus one, hence 41. NaN and negative
    // resolutions fall back to 4, and a huge one is cut to PictureMaxSide and does not ask for a
    // gigantic pixmap.
    const Case cases[] = {
        {"default resolution", 4.0f, 10.0f, 41},
        {"bad resolution counts as 4", nan, 10.0f, 41},
        {"negative resolution counts as 4", -2.0f, 10.0f, 41},
        {"huge resolution held to the limit", 1e9f, 10.0f, ModelShape::PictureMaxSide},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelShape m;
        const float s = c.side;
        m.SetMesh({{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}}, {ModelFace{{0, 1, 2, 3}, {}}});
        // Written before the first Picture call, while there is no picture in the cache.
        m.pixelsPerMm = c.ppmm;
        const QPixmap &pic = m.Picture();
        EXPECT_FALSE(m.pictureDirty);
        ASSERT_FALSE(pic.isNull());
        EXPECT_EQ(pic.width(), c.pixels);
        EXPECT_EQ(pic.height(), c.pixels);
        // A face looking straight up is drawn in the lightest grey.
        const QImage img = pic.toImage();
        // Sampled in the middle, well away from the border of the plate.
        EXPECT_EQ(qGray(img.pixel(img.width() / 2, img.height() / 2)), 240);
    }

    // With no mesh, or with none of its faces usable, the result is a null pixmap, so callers have
    // to expect one.
    ModelShape empty;
    EXPECT_TRUE(empty.Picture().isNull());
    ModelShape broken;
    broken.SetMesh({{0, 0, 0}, {1, 0, 0}}, {ModelFace{{0, 1, 5}, {}}});
    EXPECT_TRUE(broken.Picture().isNull());

    // A new 3-D transform asks for a new picture.
    ModelShape m;
    MakeCube(m);
    EXPECT_FALSE(m.Picture().isNull());
    XForm3d tilted;
    XForm3d::RotateDegrees(tilted, {0, 0, 45});
    m.SetXForm3d(tilted);
    EXPECT_TRUE(m.pictureDirty);
    // The turned cube is 14.14 mm wide, about 57 pixels at the default resolution, against 41
    // before.
    EXPECT_GT(m.Picture().width(), 41);
}

// Against the pairwise rule (every projected vertex and edge compared with those kept), on a
// random mesh whose vertices share positions and whose faces share edges; unusable vertices
// drop their edges and a face naming a missing vertex drops out whole.
TEST(ModelShape, WireframeSameAsPairwiseSearch)
{
    QVector<Point3> v;
    // x repeats after 17 and y after 13 steps, so the pair repeats after 221: vertices 0 and 221
    // both land on (0, 0). With 300 vertices some spots are certain to be shared.
    for (int i = 0; i < 300; ++i)
        v.append({float(i % 17), float((i * 7) % 13), float(i % 3)}); // z drops out: shared spots
    // One bad value in x and one in y, one NaN and one infinite, so that a check of a single axis
    // or kind is not enough.
    v[7].x = NAN;
    v[123].y = INFINITY;
    QVector<ModelFace> f;
    unsigned seed = 5;
    // A small generator of its own gives the same mesh on every platform. Unsigned arithmetic
    // wraps without trouble, and the shift drops the low bits, which repeat quickly in generators
    // of this kind.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(n));
    };
    for (int i = 0; i < 400; ++i) {
        ModelFace face;
        const int sides = 3 + next(3);
        // Indices are drawn independently, so a face may name a vertex twice in a row and yield an
        // edge from a point to itself.
        for (int k = 0; k < sides; ++k)
            face.indices.append(next(v.size()));
        // Faces 0, 97, 194, 291 and 388 get an index one past the last vertex.
        if (i % 97 == 0)
            face.indices.append(v.size());
        f.append(face);
    }
    ModelShape m;
    m.SetMesh(v, f);
    QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    PathShape *path = m.OutlinePath();
    qInstallMessageHandler(old);

    // The shape's own matrix is used so that positions come from the same arithmetic and can be
    // compared for exact equality.
    const XForm3d &mx = m.ModelMatrix();
    QVector<Point2> pos;
    QVector<std::pair<int, int>> edges;
    // Returns the index of the first kept position equal to this one, or appends it. Indices thus
    // follow the order of first use, which the comparison at the end relies on.
    auto place = [&](int i) {
        const Point3 p = XForm3d::Map(mx, v[i]);
        const Point2 q(p.x, p.y);
        for (int k = 0; k < pos.size(); ++k)
            if (pos[k] == q)
                return k;
        pos.append(q);
        return pos.size() - 1;
    };
    auto usable = [&](int i) { return std::isfinite(v[i].x) && std::isfinite(v[i].y); };
    for (const ModelFace &face : f) {
        if (face.indices.contains(v.size()))
            continue;
        for (const auto &e : ModelShape::FaceEdges(face)) {
            // Tested before place is called: a vertex whose edges are all dropped must not get an
            // index.
            if (!usable(e.first) || !usable(e.second))
                continue;
            // The declarators are evaluated left to right, so the start of an edge is numbered
            // before its end.
            const int a = place(e.first), b = place(e.second);
            bool seen = false;
            for (const auto &x : edges)
                seen = seen || (x.first == a && x.second == b) || (x.first == b && x.second == a);
            if (!seen)
                edges.append({a, b});
        }
    }
    ASSERT_EQ(path->verts.size(), pos.size());
    ASSERT_EQ(path->prims.size(), edges.size());
    // Compared index by index, so the order must agree as well as the contents.
    for (int k = 0; k < pos.size(); ++k)
        EXPECT_EQ(path->verts[k].pos, pos[k]) << k;
    for (int k = 0; k < edges.size(); ++k) {
        EXPECT_EQ(path->prims[k].start, edges[k].first) << k;
        EXPECT_EQ(path->prims[k].end, edges[k].second) << k;
    }
}
