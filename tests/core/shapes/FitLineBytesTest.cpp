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
