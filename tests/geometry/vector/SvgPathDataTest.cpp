#include "geometry/vector/SvgPathData.h"
#include "geometry/vector/SvgValues.h"

#include "core/geometry/CubicCurve.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

QVector<Point2> Samples(const PathShape &p)
{
    QVector<Point2> pts;
    for (const Prim &q : p.prims.Data()) {
        const Vert &s = p.verts[q.start];
        const Vert &e = p.verts[q.end];
        for (int i = 0; i <= 16; ++i)
            pts.append(q.kind == PRIM_CUBIC ? CubicPoint(s.pos, s.out, e.in, e.pos, i / 16.0f)
                                            : s.pos + (e.pos - s.pos) * (i / 16.0f));
    }
    return pts;
}

void ExpectPoint(const Point2 &a, const Point2 &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

} // namespace

TEST(SvgPathData, CommandsBuildRuns)
{
    struct Case
    {
        const char *d;
        int verts, prims;
        bool closed;   // the last prim ends on vertex 0
        Point2 end;    // end of the last prim
    };
    const Case cases[] = {
        {"M0 0 L10 0 L10 10 Z", 3, 3, true, {0, 0}},
        {"m1 1 h10 v10 h-10 z", 4, 4, true, {1, 1}},
        {"M0 0 10 0 10 10", 3, 2, false, {10, 10}},   // pairs after a move draw lines
        {"m0 0 10 0 0 10", 3, 2, false, {10, 10}},
        {"M.5.5l1-1", 2, 1, false, {1.5f, -0.5f}},
        {"M0,0,L1e1,0", 2, 1, false, {10, 0}},
        {"M0 0 L10 0 L0 0 Z", 2, 2, true, {0, 0}},    // closing onto the start point itself
        {"M5 5 M0 0 L1 0", 2, 1, false, {1, 0}},      // a move after a move leaves no vertex
        {"M0 0 C0 10 10 10 10 0", 2, 1, false, {10, 0}},
        {"M0 0 A5 5 0 0 1 10 0", 3, 2, false, {10, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        PathShape p;
        QString error;
        ASSERT_TRUE(ParseSvgPathData(QString::fromLatin1(c.d), p, &error)) << qPrintable(error);
        EXPECT_EQ(p.verts.size(), c.verts);
        ASSERT_EQ(p.prims.size(), c.prims);
        EXPECT_EQ(p.prims.Data().last().end == 0, c.closed);
        ExpectPoint(p.verts[p.prims.Data().last().end].pos, c.end);
        for (int i = 1; i < p.prims.size(); ++i)
            EXPECT_EQ(p.prims[i].start, p.prims[i - 1].end);
    }

    // Subpaths after "z" start at the closed one's start, as separate runs.
    PathShape two;
    ASSERT_TRUE(ParseSvgPathData(QStringLiteral("M0 0h4v4z l2 2"), two));
    ASSERT_EQ(two.prims.size(), 4);
    EXPECT_EQ(two.prims[2].end, 0);
    EXPECT_NE(two.prims[3].start, 0);
    ExpectPoint(two.verts[two.prims[3].end].pos, {2, 2});
}

TEST(SvgPathData, CurvesAndArcsKeepTheirShape)
{
    // Smooth cubic: its first control reflects the previous second control.
    PathShape s;
    ASSERT_TRUE(ParseSvgPathData(QStringLiteral("M0 0 C 0 10 10 10 10 0 S 20 -10 20 0"), s));
    ASSERT_EQ(s.prims.size(), 2);
    ExpectPoint(s.verts[s.prims[1].start].out, {10, -10});

    // Quadratics become exact cubics; T reflects the previous control.
    PathShape q;
    ASSERT_TRUE(ParseSvgPathData(QStringLiteral("M0 0 Q5 10 10 0 t10 0"), q));
    ASSERT_EQ(q.prims.size(), 2);
    ExpectPoint(q.verts[q.prims[0].start].out, {10.0f / 3, 20.0f / 3});
    ExpectPoint(q.verts[q.prims[1].start].out, {10 + 10.0f / 3, -20.0f / 3});
    // Only a C or S control is reflected by S, only a Q or T control by T: otherwise the
    // first control is the current point.
    struct Smooth
    {
        const char *d;
        int prim;
        Point2 c1; // the first control of that prim
    };
    const Smooth smooth[] = {
        {"M0 0 Q5 10 10 0 S 20 10 20 0", 1, {10, 0}},
        {"M0 0 Q5 10 10 0 T 20 0 S 30 10 30 0", 2, {20, 0}},
        {"M0 0 q5 10 10 0 t 10 0 s 10 10 10 0", 2, {20, 0}},
        {"M0 0 L10 0 S 20 10 20 0", 1, {10, 0}},
        {"M0 0 C0 10 10 10 10 0 T 20 0", 1, {10, 0}},
        {"M0 0 C0 10 10 10 10 0 s 10 -10 10 0", 1, {10, -10}},
        {"M0 0 C0 10 10 10 10 0 Q 15 5 20 0 S 30 10 30 0", 2, {20, 0}},
    };
    for (const Smooth &c : smooth) {
        SCOPED_TRACE(c.d);
        PathShape p;
        ASSERT_TRUE(ParseSvgPathData(QString::fromLatin1(c.d), p));
        ASSERT_GT(p.prims.size(), c.prim);
        ExpectPoint(p.verts[p.prims[c.prim].start].out, c.c1);
    }

    const Vert &a = q.verts[q.prims[0].start];
    const Vert &b = q.verts[q.prims[0].end];
    ExpectPoint(CubicPoint(a.pos, a.out, b.in, b.pos, 0.5f), {5, 5}); // the quadratic's midpoint

    struct Arc
    {
        const char *d;
        std::function<float(const Point2 &)> error; // 0 on the curve
        Point2 through;
    };
    const Arc arcs[] = {
        {"M0 0 A5 5 0 0 1 10 0", [](const Point2 &p) { return Point2::Length(p - Point2(5, 0)) - 5; }, {5, -5}},
        {"M0 0 A5 5 0 0 0 10 0", [](const Point2 &p) { return Point2::Length(p - Point2(5, 0)) - 5; }, {5, 5}},
        // Radii too small for the chord are scaled up to span it.
        {"M0 0 A1 1 0 0 1 10 0", [](const Point2 &p) { return Point2::Length(p - Point2(5, 0)) - 5; }, {5, -5}},
        // The large arc of a circle of radius 5 over a chord of 6, flags written together.
        {"M0 0a5 5 0 106 0", [](const Point2 &p) { return Point2::Length(p - Point2(3, 4)) - 5; }, {3, 9}},
        // An ellipse turned by 90 degrees: x radius along y.
        {"M0 0 A10 5 90 0 1 0 20", [](const Point2 &p) {
             return std::hypot(p.x / 5, (p.y - 10) / 10) - 1; }, {5, 10}},
    };
    for (const Arc &c : arcs) {
        SCOPED_TRACE(c.d);
        PathShape p;
        QString error;
        ASSERT_TRUE(ParseSvgPathData(QString::fromLatin1(c.d), p, &error)) << qPrintable(error);
        ASSERT_GT(p.prims.size(), 0);
        float nearest = 1e9f;
        for (const Point2 &pt : Samples(p)) {
            EXPECT_NEAR(c.error(pt), 0.0f, 0.01f);
            nearest = std::min(nearest, Point2::Length(pt - c.through));
        }
        EXPECT_LT(nearest, 0.05f);
    }
    // A zero radius is a straight line.
    PathShape line;
    ASSERT_TRUE(ParseSvgPathData(QStringLiteral("M0 0 A0 5 0 0 1 10 0"), line));
    ASSERT_EQ(line.prims.size(), 1);
    EXPECT_EQ(line.prims[0].kind, PRIM_LINE);
}

TEST(SvgPathData, MalformedDataIsReadUpToTheFault)
{
    struct Case
    {
        const char *d;
        int prims; // kept before the fault
    };
    const Case cases[] = {
        {"M0 0 L10 0 L10", 1},
        {"L10 10", 0},
        {"M0 0 L1 0 X5 5", 1},
        {"M0 0 L1e39 0", 0},
        {"M0 0 A5 5 0 2 1 10 0", 0},
        {"M0 0 h1 z 5", 2},
        // Values that fit a float, points that do not.
        {"M0 0 l3e38 0 l3e38 0", 1},
        {"M3e38 0 m3e38 0 l1 1", 0},
        {"M3e38 0 h1 H-3e38 h-3e38", 2},
        {"M0 0 C0 0 -3e38 0 3e38 0 S1 1 2 2", 1},
        {"M0 0 Q-3e38 0 3e38 0", 0},
        {"M0 0 Q1 0 3e38 0 T1 1", 1},
        {"M0 0 L1 0 A2e38 2e38 0 1 0 1 1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.d);
        PathShape p;
        QString error;
        EXPECT_FALSE(ParseSvgPathData(QString::fromLatin1(c.d), p, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("position")));
        EXPECT_EQ(p.prims.size(), c.prims);
        for (const Prim &q : p.prims.Data()) {
            EXPECT_LT(q.start, p.verts.size());
            EXPECT_LT(q.end, p.verts.size());
        }
        for (const Vert &v : p.verts.Data())
            for (const Point2 &pt : {v.pos, v.in, v.out})
                ASSERT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y)) << error.toStdString();
    }
}

// The reader's short numbers take a quick conversion; every number must come out bit for bit
// as Qt's full conversion reads it, and a number refused there is refused here.
TEST(SvgNumberReader, NumbersReadAsTheFullConversionReadsThem)
{
    const char *cases[] = {".5", "-.5", "+.5", "1.", "-1.", "1.e5", "0", "-0", "-0.0", ".0",
                           "00012.5000", "1e5", "1E-5", "-1.5e3", "1.5e+3", "0.1", "0.3",
                           "3.14159", "-2.675", "123456789012345", "1234567890123456",
                           "0.12345678901234567", "1e22", "1e23", "1e-22", "1e-23", "1e-30",
                           "5e-324", "9.999999e37", "3.4028235e38", "1e39", "7e00001",
                           "1e-00005", "12345e-27"};
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        const QString s = QString::fromLatin1(text);
        bool fullOk = false;
        const double full = QStringRef(&s).toDouble(&fullOk);
        const bool accepted = fullOk && std::isfinite(full)
                              && std::fabs(full) <= double(std::numeric_limits<float>::max());
        SvgNumberReader r(s);
        double v = 0.0;
        ASSERT_EQ(r.Next(v), accepted);
        if (accepted) {
            EXPECT_EQ(std::memcmp(&v, &full, sizeof v), 0) << v << " " << full;
            EXPECT_EQ(r.Position(), s.size());
        } else {
            EXPECT_EQ(r.Position(), 0);
        }
    }
    // A list: separators, signs and dots that start the next number.
    const QString list = QStringLiteral(" 1.5,-2.25e1 .5.25-3 , 4");
    const double expected[] = {1.5, -22.5, 0.5, 0.25, -3.0, 4.0};
    SvgNumberReader r(list);
    for (const double e : expected) {
        double v = 0.0;
        ASSERT_TRUE(r.Next(v));
        EXPECT_EQ(v, e);
    }
    double v = 0.0;
    EXPECT_FALSE(r.Next(v));
    EXPECT_TRUE(r.AtEnd());
}
