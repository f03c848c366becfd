// The exact result of the line fit on seeded dense input: however the run merge is made
// quicker, every vertex and prim it leaves stays what it was. The digests were taken from
// the merge as it stood before its per-point work was trimmed.
#include "FitGeometry.h"

#include "core/shapes/PathFitting.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

using namespace fittest;

namespace {

QByteArray Digest(const PathShape &path)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const Vert &v : path.verts.Data()) {
        const float f[6] = {v.pos.x, v.pos.y, v.out.x, v.out.y, v.in.x, v.in.y};
        h.addData(reinterpret_cast<const char *>(f), sizeof f);
        h.addData(reinterpret_cast<const char *>(&v.flag), 1);
    }
    for (const Prim &p : path.prims.Data()) {
        const qint32 w[3] = {p.kind, p.start, p.end};
        h.addData(reinterpret_cast<const char *>(w), sizeof w);
    }
    const qint32 start = path.startVertex;
    h.addData(reinterpret_cast<const char *>(&start), sizeof start);
    return h.result().toHex();
}

// A wobbly loop of n points with noise, as a trace of a scanned outline leaves it.
QVector<Point2> WobblyLoop(int n, float noise, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-noise, noise);
    QVector<Point2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * float(i) / float(n);
        const float r = 40.0f + 5.0f * std::sin(3.0f * a) + 1.5f * std::cos(11.0f * a);
        const float nx = u(rng); // one draw a statement: argument order is the compiler's
        const float ny = u(rng);
        pts.append(Point2(r * std::cos(a) + nx, r * std::sin(a) + ny));
    }
    return pts;
}

// A staircase of pixel steps with a little noise: long straight stretches and corners.
QVector<Point2> Staircase(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.004f, 0.004f);
    QVector<Point2> pts;
    float x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        const float nx = u(rng);
        const float ny = u(rng);
        pts.append(Point2(x + nx, y + ny));
        if ((i / 37) % 2 == 0)
            x += 0.01f;
        else
            y += 0.01f;
    }
    return pts;
}

} // namespace

TEST(FitLineBytes, SeededDenseInputKeepsItsExactResult)
{
    PathGenerator gen(4242);
    QVector<Lists> mixed;
    for (int i = 0; i < 30; ++i)
        mixed.append(i % 3 == 2 ? gen.CubicPath(0.02f) : Polyline(gen.NoisyPolyline(0.03f), i % 2 == 0));
    struct Row
    {
        const char *name;
        Lists lists;
        float tol;
        const char *digest;
    } rows[] = {
        {"dense wobbly loop", Polyline(WobblyLoop(60000, 0.005f, 1), true), 0.05f, "7ffb82f54182fc5268102bb9d88835d731d3694c"},
        {"noisy loop, noise near tol", Polyline(WobblyLoop(20000, 0.02f, 2), true), 0.03f, "dbb3ba4e5f0e88e9cedbc520e08f10701e60c14f"},
        {"open wobbly line", Polyline(WobblyLoop(30000, 0.01f, 3).mid(0, 21000), false), 0.02f, "c7c07f8f41dade128effd19115f0961b8c4596ff"},
        {"staircase", Polyline(Staircase(40000, 4), false), 0.006f, "5c0bfcd52e0a76a82a401f075ebc09fa828d53f1"},
        {"generated pieces", Concatenate(mixed), 0.05f, "ddea1c5713ff8a49b0e4076275e45dcf2f8d2cd2"},
    };
    for (const Row &row : rows) {
        PathShape path;
        FillPath(path, row.lists);
        const int before = path.prims.size();
        LineFit(&path, row.tol);
        EXPECT_LT(path.prims.size(), before) << row.name;
        EXPECT_EQ(Digest(path).toStdString(), row.digest) << row.name << ": " << path.prims.size() << " prims";
    }
}

namespace {

// The same path with its vertices stored in another order: vertex i of l at slot where[i].
Lists Renumbered(const Lists &l, const QVector<int> &where)
{
    Lists r;
    r.closed = l.closed;
    std::vector<Vert> verts(size_t(l.verts.size()));
    for (int i = 0; i < l.verts.size(); ++i)
        verts[size_t(where[i])] = l.verts[i];
    r.verts = QVector<Vert>(verts.begin(), verts.end());
    for (Prim p : l.prims) {
        p.start = where[p.start];
        p.end = where[p.end];
        r.prims.append(p);
    }
    return r;
}

// A dense noisy line of n points along a gentle wave.
QVector<Point2> NoisyLine(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.01f, 0.01f);
    QVector<Point2> pts;
    for (int i = 0; i < n; ++i) {
        const float x = 0.01f * float(i);
        const float nx = u(rng);
        const float ny = u(rng);
        pts.append(Point2(x + nx, 3.0f * std::sin(0.3f * x) + ny));
    }
    return pts;
}

// A closed square of side 2, perSide points a side, starting mid-side: the run through the
// seam ends next to the first run's start.
QVector<Point2> DenseSquare(int perSide)
{
    const Point2 corner[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    QVector<Point2> pts;
    for (int i = 0; i < 4 * perSide; ++i) {
        const int side = ((i + perSide / 2) / perSide) % 4;
        const float t = float((i + perSide / 2) % perSide) / float(perSide);
        pts.append(Point2::Lerp(corner[side], corner[(side + 1) % 4], t));
    }
    return pts;
}

} // namespace

// Prims laid out in order (prim i from vertex i to i + 1) take a quicker road through the
// merge than other layouts: the result is the same to the byte, whether every vertex, none,
// or only some lie in order, at the sizes around the merge's groups of four and its batches.
TEST(FitLineBytes, VertexOrderLeavesTheResult)
{
    PathGenerator gen(77);
    QVector<Lists> pieces;
    for (int i = 0; i < 12; ++i)
        pieces.append(i % 4 == 3 ? gen.CubicPath(0.02f) : Polyline(gen.NoisyPolyline(0.03f), i % 2 == 0));
    // Cubics flat enough to be straightened, among the straight prims.
    Lists flatCubics = Polyline(NoisyLine(600, 9), false);
    for (int i = 0; i < flatCubics.prims.size(); i += 7) {
        Prim &p = flatCubics.prims[i];
        p.kind = PRIM_CUBIC;
        flatCubics.verts[p.start].out = Point2::Lerp(flatCubics.verts[p.start].pos, flatCubics.verts[p.end].pos, 0.3f);
        flatCubics.verts[p.end].in = Point2::Lerp(flatCubics.verts[p.start].pos, flatCubics.verts[p.end].pos, 0.7f);
    }
    struct Row
    {
        const char *name;
        Lists lists;
        float tol;
    };
    std::vector<Row> rows;
    for (const int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 33, 36, 37, 257, 260, 261, 1029, 5000}) {
        for (const bool closed : {false, true})
            rows.push_back({closed ? "closed line" : "open line", Polyline(NoisyLine(n, unsigned(n)), closed), 0.05f});
    }
    for (const int perSide : {2, 5, 40, 301})
        rows.push_back({"dense square", Polyline(DenseSquare(perSide), true), 0.01f});
    rows.push_back({"collinear closed", Polyline(WobblyLoop(3000, 0.0f, 5), true), 0.05f});
    rows.push_back({"noisy loop", Polyline(WobblyLoop(8000, 0.02f, 6), true), 0.03f});
    rows.push_back({"staircase", Polyline(Staircase(6000, 7), false), 0.006f});
    rows.push_back({"pieces", Concatenate(pieces), 0.05f});
    rows.push_back({"flat cubics", flatCubics, 0.05f});
    for (const Row &row : rows) {
        const int count = row.lists.verts.size();
        std::mt19937 rng{unsigned(count)};
        QVector<int> same(count), reversed(count), shuffled(count), fewSwapped(count);
        for (int i = 0; i < count; ++i) {
            same[i] = i;
            reversed[i] = count - 1 - i;
        }
        shuffled = same;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        // Mostly in order: a swap every so often, off the groups' edges.
        fewSwapped = same;
        for (int i = 5; i + 1 < count; i += 61)
            std::swap(fewSwapped[i], fewSwapped[i + 1]);
        PathShape plain;
        FillPath(plain, row.lists);
        plain.startVertex = count / 2;
        const bool changed = LineFit(&plain, row.tol);
        const QByteArray expected = Digest(plain);
        for (const QVector<int> *where : {&reversed, &shuffled, &fewSwapped}) {
            PathShape other;
            FillPath(other, Renumbered(row.lists, *where));
            other.startVertex = count > 0 ? (*where)[count / 2] : 0;
            EXPECT_EQ(LineFit(&other, row.tol), changed) << row.name << " " << count;
            if (changed) {
                EXPECT_EQ(Digest(other), expected) << row.name << " " << count;
            }
        }
    }
}
