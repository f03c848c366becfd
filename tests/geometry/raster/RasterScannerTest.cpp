#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/RasterScanner.h"
#include "tests/core/shapes/PathFixtures.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Closed polygon path through the points, power factor 1 in every vertex's handles.
std::unique_ptr<PathShape> Polygon(const std::vector<Point2> &pts, CutSetting *layer)
{
    auto p = pathtest::Polyline(pts, true);
    p->cutSetting = layer;
    return p;
}

std::unique_ptr<PathShape> Square(float x, float y, float side, CutSetting *layer,
                                  bool clockwise = false)
{
    std::vector<Point2> pts{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (clockwise)
        std::reverse(pts.begin(), pts.end());
    return Polygon(pts, layer);
}

struct Span
{
    Point2 a, b;
    float power;
    quint8 flag;
};

// The burn spans of an output path (lone points skipped), in order.
std::vector<Span> Spans(const PathShape *p)
{
    std::vector<Span> out;
    for (int i = 0; i < p->prims.size(); ++i) {
        const Prim &pr = p->prims[i];
        if (pr.start == pr.end)
            continue;
        out.push_back({p->verts[pr.start].pos, p->verts[pr.end].pos, p->verts[pr.start].out.x,
                       p->verts[pr.start].flag});
    }
    return out;
}

struct Fill
{
    Fill() { layer.Primary().type = CutType_Scan; }
    QVector<Shape *> List() const
    {
        QVector<Shape *> list;
        for (const auto &p : paths)
            list.append(p.get());
        return list;
    }
    PathShape *Scan(float angle, float interval, float overscan = 0.0f, bool bidir = false,
                    bool grouped = false, float join = 0.0f)
    {
        scanner.Scan(List(), angle, interval, overscan, bidir, grouped, join);
        out.reset(scanner.TakeOutput());
        return out.get();
    }
    CutSetting layer;
    std::vector<std::unique_ptr<PathShape>> paths;
    RasterScanner scanner;
    std::unique_ptr<PathShape> out;
};

} // namespace

TEST(RasterScanner, SquareAtIntervalOneGivesTenFullLines)
{
    Fill f;
    f.paths.push_back(Square(20, 30, 10, &f.layer));
    ASSERT_TRUE(f.scanner.BuildCrossings(f.List(), 0, 1, 0, 0));
    ASSERT_EQ(f.scanner.lineCount, 12);
    EXPECT_FLOAT_EQ(f.scanner.linePositions.front(), -4.5f);
    EXPECT_FLOAT_EQ(f.scanner.linePositions.back(), 6.5f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(f.scanner.crossings[size_t(i)].size(), i < 10 ? 2u : 0u) << i;

    PathShape *out = f.Scan(0, 1);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->isFillShape());
    EXPECT_EQ(out->cutSetting, &f.layer);
    const std::vector<Span> spans = Spans(out);
    ASSERT_EQ(spans.size(), 10u);
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_FLOAT_EQ(spans[i].a.x, 20.0f);
        EXPECT_FLOAT_EQ(spans[i].b.x, 30.0f);
        EXPECT_FLOAT_EQ(spans[i].a.y, 30.5f + float(i)); // lines on exact y
        EXPECT_EQ(spans[i].b.y, spans[i].a.y);
        EXPECT_EQ(spans[i].flag, 1);
        EXPECT_EQ(spans[i].power, 1.0f);
    }
}

TEST(RasterScanner, CrossingRulesAtVerticesAndEdges)
{
    // A vertex on a scan line counts once (half-open edges).
    Fill kite;
    kite.paths.push_back(Polygon({{0, -4}, {5, 1}, {0, 5}, {-5, 1}}, &kite.layer));
    ASSERT_TRUE(kite.scanner.BuildCrossings(kite.List(), 0, 1, 0, 0));
    const auto &lines = kite.scanner.linePositions;
    const auto on = std::find(lines.begin(), lines.end(), 0.5f); // y = 1 in the design
    ASSERT_NE(on, lines.end());
    const auto &c = kite.scanner.crossings[size_t(on - lines.begin())];
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(c[0].x, -5.0f);
    EXPECT_FLOAT_EQ(c[1].x, 5.0f);

    // Horizontal edges give nothing: the top edge's line is empty, the bottom edge's full.
    Fill box;
    box.paths.push_back(Square(0, 0, 9, &box.layer));
    ASSERT_TRUE(box.scanner.BuildCrossings(box.List(), 0, 1, 0, 0));
    EXPECT_FLOAT_EQ(box.scanner.linePositions[0], -4.5f);
    EXPECT_TRUE(box.scanner.crossings[0].empty());
    EXPECT_EQ(box.scanner.crossings[9].size(), 2u);

    // Nested squares leave a hole whatever their winding.
    for (bool clockwise : {false, true}) {
        Fill nest;
        nest.paths.push_back(Square(0, 0, 10, &nest.layer));
        nest.paths.push_back(Square(3, 3, 4, &nest.layer, clockwise));
        const std::vector<Span> spans = Spans(nest.Scan(0, 1));
        const auto middle = std::count_if(spans.begin(), spans.end(),
                                          [](const Span &s) { return s.a.y == 5.5f; });
        EXPECT_EQ(middle, 2) << clockwise;
    }
}

// The crossings of the literal method: for each shape its edges sorted by lower end, a
// forward-only cursor over them per line, and sorted insertion (an equal x after those
// already there).
std::vector<std::vector<ScanCrossing>> LiteralCrossings(const RasterScanner &s,
                                                        const QVector<Shape *> &shapes)
{
    std::vector<std::vector<ScanCrossing>> table(s.linePositions.size());
    for (Shape *shape : shapes) {
        auto *path = static_cast<PathShape *>(shape);
        const XForm t = XForm::Multiply(path->FullTransform(), s.forward);
        std::vector<ScanEdge> edges;
        for (int i = 0; i < path->prims.size(); ++i) {
            const Prim &pr = path->prims[i];
            Point2 a = t.Map(path->verts[pr.start].pos), b = t.Map(path->verts[pr.end].pos);
            if (std::fabs(a.y - b.y) < 1e-10f)
                continue;
            ScanEdge e;
            e.value = path->verts[pr.start].out.x;
            e.winding = a.y < b.y ? 1 : -1;
            if (b.y < a.y)
                std::swap(a, b);
            e.x0 = a.x, e.y0 = a.y, e.x1 = b.x, e.y1 = b.y;
            edges.push_back(e);
        }
        std::stable_sort(edges.begin(), edges.end(), [](const ScanEdge &a, const ScanEdge &b) {
            return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0;
        });
        size_t cursor = 0;
        for (size_t line = 0; line < table.size(); ++line) {
            const float ly = s.linePositions[line];
            while (cursor < edges.size() && edges[cursor].y1 < ly)
                ++cursor;
            for (size_t k = cursor; k < edges.size() && edges[k].y0 <= ly; ++k) {
                const ScanEdge &e = edges[k];
                if (!(ly <= e.y1 && ly - e.y0 >= 1e-10f))
                    continue;
                const float tt = (ly - e.y0) / (e.y1 - e.y0);
                if (tt < 0.0f || tt > 1.0f)
                    continue;
                auto &row = table[line];
                const ScanCrossing c{e.x0 + tt * (e.x1 - e.x0), e.winding, e.value};
                row.insert(std::upper_bound(row.begin(), row.end(), c,
                                            [](const ScanCrossing &a, const ScanCrossing &b) {
                                                return a.x < b.x;
                                            }),
                           c);
            }
        }
    }
    return table;
}

TEST(RasterScanner, ActiveEdgesGiveTheLiteralCrossings)
{
    QRandomGenerator rng(20261226);
    for (int round = 0; round < 20; ++round) {
        Fill f;
        const int count = 1 + int(rng.bounded(12));
        for (int k = 0; k < count; ++k) {
            std::vector<Point2> pts;
            const int n = 3 + int(rng.bounded(20));
            const float cx = float(rng.bounded(100.0)), cy = float(rng.bounded(100.0));
            for (int i = 0; i < n; ++i) {
                // Star-ish outlines with some vertices snapped to whole coordinates, so that
                // ties in x and vertices on lines occur.
                const float r = 2.0f + float(rng.bounded(20.0));
                const float a = 6.2831853f * float(i) / float(n);
                Point2 p{cx + r * std::cos(a), cy + r * std::sin(a)};
                if (rng.bounded(3) == 0)
                    p = {std::round(p.x), std::round(p.y) + 0.5f};
                pts.push_back(p);
            }
            auto poly = Polygon(pts, &f.layer);
            poly->verts.At(0).out.x = float(k + 1); // tell the shapes' crossings apart
            f.paths.push_back(std::move(poly));
        }
        const float angle = rng.bounded(2) ? 0.0f : float(rng.bounded(360.0));
        const float interval = 0.25f + float(rng.bounded(2.0));
        ASSERT_TRUE(f.scanner.BuildCrossings(f.List(), angle, interval, 0, 0));
        const auto literal = LiteralCrossings(f.scanner, f.List());
        ASSERT_EQ(literal.size(), f.scanner.crossings.size());
        for (size_t line = 0; line < literal.size(); ++line) {
            const auto &a = literal[line], &b = f.scanner.crossings[line];
            ASSERT_EQ(a.size(), b.size()) << round << " line " << line;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].x, b[i].x);
                EXPECT_EQ(a[i].winding, b[i].winding);
                EXPECT_EQ(a[i].value, b[i].value);
            }
        }
    }
}

TEST(RasterScanner, LineOptions)
{
    // Overscan: a flagged lead-in and an unflagged lead-out per line at the raw ends.
    {
        Fill f;
        f.paths.push_back(Square(0, 0, 10, &f.layer));
        PathShape *out = f.Scan(0, 1, 2.0f);
        ASSERT_EQ(out->prims.size(), 30); // per line: lead-in, span, lead-out
        const Vert &lead = out->verts[out->prims[0].start];
        EXPECT_EQ(out->prims[0].start, out->prims[0].end);
        EXPECT_FLOAT_EQ(lead.pos.x, -2.0f);
        EXPECT_EQ(lead.flag, 1);
        EXPECT_EQ(lead.out.x, 1.0f);
        EXPECT_EQ(out->verts[out->prims[1].start].flag, 0);
        const Vert &tail = out->verts[out->prims[2].start];
        EXPECT_FLOAT_EQ(tail.pos.x, 12.0f);
        EXPECT_EQ(tail.flag, 0);
    }
    // Bidirectional with a line shift: directions and shift alternate on non-empty lines.
    {
        Fill f;
        f.paths.push_back(Square(0, 0, 4, &f.layer));
        f.paths.push_back(Square(0, 6, 4, &f.layer)); // lines between them are empty
        f.scanner.lineShift = 0.25f;
        const std::vector<Span> spans = Spans(f.Scan(0, 1, 0, true));
        ASSERT_EQ(spans.size(), 8u);
        for (size_t i = 0; i < spans.size(); ++i) {
            const bool reverse = i & 1;
            const float shift = reverse ? -0.25f : 0.25f;
            EXPECT_FLOAT_EQ(spans[i].a.x, reverse ? 4.0f + shift : shift) << i;
            EXPECT_FLOAT_EQ(spans[i].b.x, reverse ? shift : 4.0f + shift) << i;
        }
    }
    // End trim larger than half a span removes it; narrower spans shrink at both ends.
    {
        Fill f;
        f.paths.push_back(Polygon({{0, 0}, {10, 0}, {0, 10}}, &f.layer));
        f.scanner.endTrim = 2.0f;
        const std::vector<Span> spans = Spans(f.Scan(0, 1));
        ASSERT_EQ(spans.size(), 6u); // lines whose span is 4 mm or less vanish
        EXPECT_FLOAT_EQ(spans[0].a.x, 2.0f);
        EXPECT_FLOAT_EQ(spans[0].b.x, 7.5f);
    }
    // Quarter turns put every point of a line on one exact x.
    for (float angle : {90.0f, 270.0f, -90.0f}) {
        Fill f;
        f.paths.push_back(Square(0.3f, 0.1f, 7.7f, &f.layer));
        const std::vector<Span> spans = Spans(f.Scan(angle, 0.7f));
        ASSERT_FALSE(spans.empty());
        for (const Span &s : spans)
            EXPECT_EQ(s.a.x, s.b.x) << angle;
    }
    // Spans narrower than 0.01 mm are dropped.
    {
        Fill f;
        f.paths.push_back(Square(0, 0, 0.008f, &f.layer));
        f.paths.push_back(Square(5, 0, 1, &f.layer));
        EXPECT_EQ(Spans(f.Scan(90, 0.001f)).size(), 1000u);
    }
}

TEST(RasterScanner, RefusesIntervalsThatWouldNotEnd)
{
    for (float interval : {0.0f, -1.0f, NAN, 1e-9f}) {
        Fill f;
        f.paths.push_back(Square(0, 0, 100, &f.layer));
        EXPECT_EQ(f.Scan(0, interval), nullptr) << interval;
        EXPECT_FALSE(f.scanner.lastError.isEmpty());
    }
    // An empty list changes nothing.
    Fill f;
    f.paths.push_back(Square(0, 0, 10, &f.layer));
    f.scanner.Scan(f.List(), 0, 1, 0, false, false, 0);
    PathShape *before = f.scanner.output.get();
    f.scanner.Scan({}, 0, 1, 0, false, false, 0);
    EXPECT_EQ(f.scanner.output.get(), before);
}

TEST(RasterScanner, RampPowerFallsTowardsTheOutline)
{
    Fill f;
    f.layer.Primary().rampLength = 2.0f;
    f.layer.Primary().rampOuter = true;
    f.paths.push_back(Square(0, 0, 10, &f.layer));
    std::vector<Span> spans = Spans(f.Scan(0, 0.5f));
    ASSERT_FALSE(spans.empty());
    // The middle line: runs from the edge inwards grow in power up to full in the middle.
    std::vector<Span> middle;
    for (const Span &s : spans)
        if (s.a.y == 5.25f)
            middle.push_back(s);
    ASSERT_GT(middle.size(), 3u);
    EXPECT_LT(middle.front().power, 0.2f);
    EXPECT_EQ(middle.front().flag, 0);
    EXPECT_FLOAT_EQ(middle.front().a.x, 0.0f);
    EXPECT_FLOAT_EQ(middle.back().b.x, 10.0f);
    float top = 0.0f;
    for (const Span &s : middle)
        top = std::max(top, s.power);
    EXPECT_FLOAT_EQ(top, 1.0f);
    for (size_t i = 1; i < middle.size(); ++i)
        EXPECT_EQ(middle[i].a, middle[i - 1].b); // runs join up

    // Without rampOuter only the hole ramps: the outer edge keeps full power.
    Fill holed;
    holed.layer.Primary().rampLength = 2.0f;
    holed.paths.push_back(Square(0, 0, 20, &holed.layer));
    holed.paths.push_back(Square(8, 8, 4, &holed.layer));
    spans = Spans(holed.Scan(0, 0.5f));
    std::vector<Span> line;
    for (const Span &s : spans)
        if (s.a.y == 10.25f)
            line.push_back(s);
    ASSERT_GT(line.size(), 2u);
    EXPECT_FLOAT_EQ(line.front().a.x, 0.0f);
    EXPECT_FLOAT_EQ(line.front().power, 1.0f); // far from the hole
    float lowest = 1.0f;
    for (const Span &s : line)
        lowest = std::min(lowest, s.power);
    EXPECT_LT(lowest, 0.2f); // next to the hole
}

TEST(RasterScanner, SnakeAlternatesAndJoinsNeighbouringLines)
{
    Fill f;
    f.paths.push_back(Square(0, 0, 10, &f.layer));
    f.scanner.snakeOrder = true;
    PathShape *out = f.Scan(0, 5, 0, false, true);
    ASSERT_TRUE(out);
    // Two lines: entry-exit left to right, then right to left, joined by a connector.
    ASSERT_EQ(out->verts.size(), 4);
    EXPECT_EQ(out->verts[0].pos, Point2(0, 2.5f));
    EXPECT_EQ(out->verts[1].pos, Point2(10, 2.5f));
    EXPECT_EQ(out->verts[2].pos, Point2(10, 7.5f));
    EXPECT_EQ(out->verts[3].pos, Point2(0, 7.5f));
    ASSERT_EQ(out->prims.size(), 3);
    EXPECT_EQ(out->prims[2].start, 1);
    EXPECT_EQ(out->prims[2].end, 2);
}

TEST(RasterScanner, GroupsWriteOneIslandAfterAnother)
{
    Fill f;
    f.paths.push_back(Square(0, 0, 4, &f.layer));
    f.paths.push_back(Square(10, 0, 4, &f.layer));
    const std::vector<Span> spans = Spans(f.Scan(0, 1, 0, false, true, 0.5f));
    ASSERT_EQ(spans.size(), 8u);
    // The first group takes the last span of the first line: the right square.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GE(spans[i].a.x, 10.0f) << i;
    for (size_t i = 4; i < 8; ++i)
        EXPECT_LE(spans[i].b.x, 4.0f) << i;
}
