/*
 * Bitmaps are painted in memory, traced, and the resulting paths checked against the pixels they
 * came from, against exact shapes, or against the output of the potrace program when it is
 * installed. An image goes in through SetImage, settings are plain fields that take effect on the
 * next trace, and TraceAll runs the trace and takes over the results. Where the geometry matters,
 * paths are flattened to points, whose signed area and distance to dark and light pixels can be
 * measured. Several tests keep one tracer through many steps, so an image or setting stays in
 * force until it is replaced.
 */
#include "geometry/raster/BitmapTracer.h"

#include "core/geometry/CubicCurve.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Takes ownership of a tracer's results.
struct Traced
{
    // Owning pointers, so the paths are freed with this struct; a reference into them must not
    // outlive it.
    std::vector<std::unique_ptr<PathShape>> paths;
    bool ok = false;
};

// Results are taken even when Trace fails, so ok has to be looked at separately: an empty path
// list alone does not tell a white image from a failure.
Traced TraceAll(BitmapTracer &t)
{
    Traced r;
    r.ok = t.Trace();
    for (PathShape *p : t.TakeResults())
        r.paths.emplace_back(p);
    return r;
}

// The closed outline of a traced path as points (cubics sampled).
QVector<Point2> Outline(const PathShape &p, int samples = 32)
{
    // Relies on the primitives being stored in drawing order, which IsClosedRun checks. No closing
    // point is added, so users of the list join the last point to the first themselves.
    QVector<Point2> pts;
    for (const Prim &q : p.prims) {
        const Vert &s = p.verts[q.start];
        const Vert &e = p.verts[q.end];
        if (q.kind == PRIM_CUBIC) {
            // The parameter stops short of 1 (31/32 at the default), because the end point is the
            // start of the next primitive and would otherwise appear twice.
            for (int i = 0; i < samples; ++i)
                pts.append(CubicPoint(s.pos, s.out, e.in, e.pos, float(i) / samples));
        } else {
            pts.append(s.pos);
        }
    }
    return pts;
}

// Shoelace sum, whose sign depends on the direction of travel. For (0,0), (20,0), (20,20), (0,20)
// the terms are 0, 400, 400 and 0, giving 400; the reverse order gives -400. An empty list gives
// 0.
double SignedArea(const QVector<Point2> &pts)
{
    double a = 0;
    for (int i = 0; i < pts.size(); ++i) {
        const Point2 &p = pts[i];
        const Point2 &q = pts[(i + 1) % pts.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

// Compares vertex indices, not positions, so two coincident but separate vertices count as a
// break. A path without primitives is not closed.
bool IsClosedRun(const PathShape &p)
{
    if (p.prims.isEmpty())
        return false;
    for (int i = 1; i < p.prims.size(); ++i)
        if (p.prims[i].start != p.prims[i - 1].end)
            return false;
    return p.prims.last().end == p.prims.first().start;
}

QImage Paint(int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    // Without a pen a rectangle covers exactly its width times height in pixels, which the
    // expected corners and areas depend on; an outline would make it larger.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    draw(p);
    return img;
}

// Pixels whose centres lie inside the circle are black.
QImage Disc(int w, int h, const Point2 &c, float r)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = std::hypot(x + 0.5f - c.x, y + 0.5f - c.y) < r ? 0 : 255;
    return img;
}

// Reads one byte per pixel, so the image must be 8-bit grey. Anything outside counts as light,
// which makes the image border an edge wherever a dark shape touches it.
bool Dark(const QImage &img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return false;
    return img.constScanLine(y)[x] <= 128;
}

// Both kinds of pixel lie within a pixel of p (pixel centres at +0.5).
bool NearEdge(const QImage &img, const Point2 &p)
{
    bool dark = false, light = false;
    for (int y = int(std::floor(p.y)) - 2; y <= int(p.y) + 2; ++y)
        for (int x = int(std::floor(p.x)) - 2; x <= int(p.x) + 2; ++x) {
            // The reach is 1.5 pixels from p to a pixel centre. For p = (10, 15) on the left side
            // of a square starting at column 10, the centres (9.5, 14.5) and (10.5, 14.5) are both
            // about 0.7 away, one light and one dark, so p passes.
            if (std::hypot(x + 0.5 - p.x, y + 0.5 - p.y) > 1.5)
                continue;
            (Dark(img, x, y) ? dark : light) = true;
        }
    return dark && light;
}

} // namespace

TEST(BitmapTracer, SyntheticImagesTraceToTheirOutlines)
{
    struct Case
    {
        const char *name;
        QImage image;
        // Number of paths expected, a hole counting as a path of its own; -1 where the font
        // decides and only a lower bound is checked.
        int shapes;
    };
    const Case cases[] = {
        {"disc", Disc(120, 100, Point2(60, 50), 40), 1},
        {"square with hole", Paint(80, 80, [](QPainter &p) {
             p.drawRect(10, 10, 60, 60);
             p.setBrush(Qt::white);
             p.drawRect(30, 30, 20, 20);
         }), 2},
        {"text", Paint(260, 100, [](QPainter &p) {
             QFont f;
             f.setPixelSize(70);
             p.setFont(f);
             // Text is drawn with the pen, which Paint has switched off, so it has to be set again
             // here.
             p.setPen(Qt::black);
             p.drawText(QRect(0, 0, 260, 100), Qt::AlignCenter, QStringLiteral("KX8"));
         }), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double darkPixels = 0;
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x)
                darkPixels += Dark(c.image, x, y);
        // Guards against a blank picture, for instance when no font is available, which would
        // leave little for the later checks to test.
        ASSERT_GT(darkPixels, 300.0);

        BitmapTracer t;
        t.SetImage(c.image);
        Traced r = TraceAll(t);
        ASSERT_TRUE(r.ok);
        if (c.shapes >= 0)
            EXPECT_EQ(int(r.paths.size()), c.shapes);
        else
            EXPECT_GE(r.paths.size(), 3u); // three glyphs, the 8 with holes

        double area = 0, perimeter = 0;
        // Stray points are counted and checked once per image, so a bad trace gives one failure
        // instead of one for every sample.
        int far = 0;
        for (const auto &p : r.paths) {
            EXPECT_TRUE(IsClosedRun(*p));
            const QVector<Point2> pts = Outline(*p);
            // Holes cancel through their sign. The square with a hole is nominally 3600 - 400 =
            // 3200, and its perimeter of 240 + 80 = 320 allows an error of 160.
            area += SignedArea(pts);
            for (int i = 0; i < pts.size(); ++i) {
                perimeter += Point2::Length(pts[i] - pts[(i + 1) % pts.size()]);
                far += !NearEdge(c.image, pts[i]);
            }
        }
        EXPECT_EQ(far, 0);
        // Outer boundaries and holes run opposite ways; the net area is the dark area, within
        // half a pixel along the outline.
        EXPECT_NEAR(std::fabs(area), darkPixels, 0.5 * perimeter);
    }
    // The disc against the exact circle, at potrace's own optimisation tolerance (the
    // default 1 lets curves stray about a pixel further).
    BitmapTracer t;
    t.optimise = 0.2f;
    t.SetImage(cases[0].image);
    Traced r = TraceAll(t);
    ASSERT_EQ(r.paths.size(), 1u);
    // The exact area is pi * 40 * 40, and a ring half a pixel wide round the circle has 2 * pi *
    // 40 * 0.5 = pi * 40.
    EXPECT_NEAR(std::fabs(SignedArea(Outline(*r.paths[0]))), M_PI * 1600, M_PI * 40); // half a pixel round
    for (const Point2 &q : Outline(*r.paths[0]))
        EXPECT_NEAR(Point2::Length(q - Point2(60, 50)), 40.0f, 1.0f);
}

TEST(BitmapTracer, SquareIsFourCornersInPixelCoordinates)
{
    BitmapTracer t;
    t.SetImage(Paint(40, 30, [](QPainter &p) { p.drawRect(10, 5, 20, 20); }));
    Traced r = TraceAll(t);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.paths.size(), 1u);
    const PathShape &p = *r.paths[0];
    EXPECT_EQ(p.prims.size(), 8);
    QVector<Point2> corners;
    for (const Prim &q : p.prims) {
        EXPECT_EQ(q.kind, PRIM_LINE);
        const Point2 v = p.verts[q.start].pos;
        // Keeps x of 10 or 30 together with y of 5 or 25. Points partway along a side drop out:
        // (20, 5) leaves 0 for x, and (10, 15) leaves 10 for y.
        if (std::fmod(v.x, 20.0f) == 10.0f && std::fmod(v.y - 5.0f, 20.0f) == 0.0f)
            corners.append(v);
    }
    ASSERT_EQ(corners.size(), 4);
    // The box is started from two corners and then taken over all four, so a wrong corner shows up
    // in its position or size.
    Rect2 box = Rect2::FromCorners(corners[0], corners[2]);
    for (const Point2 &c : corners)
        Rect2::Include(box, c);
    EXPECT_EQ(box.x, 10.0f);
    EXPECT_EQ(box.y, 5.0f); // y down from the top row
    EXPECT_EQ(box.width, 20.0f);
    EXPECT_EQ(box.height, 20.0f);
    for (const Vert &v : p.verts) {
        // Vertices between lines carry this fixed value in both handles, not control points, so
        // handles mean something only next to a cubic.
        EXPECT_EQ(v.out, Point2(1, 0));
        EXPECT_EQ(v.in, Point2(1, 0));
    }
}

TEST(BitmapTracer, EmptySpecksBoundaryAndSizes)
{
    BitmapTracer t;
    // White: success, nothing traced. No image: failure.
    t.SetImage(Paint(30, 30, [](QPainter &) {}));
    Traced white = TraceAll(t);
    EXPECT_TRUE(white.ok);
    EXPECT_TRUE(white.paths.empty());
    t.SetImage(QImage());
    EXPECT_FALSE(TraceAll(t).ok);

    // A 2 x 2 speck is below the default turd size.
    t.SetImage(Paint(30, 30, [](QPainter &p) { p.drawRect(10, 10, 2, 2); }));
    EXPECT_TRUE(TraceAll(t).paths.empty());
    // The speck has 4 pixels. Changing the setting is enough to bring it back, with no new
    // SetImage.
    t.turdSize = 0;
    EXPECT_EQ(TraceAll(t).paths.size(), 1u);

    // A boundary reaching out of the image is clipped to it; outside nothing is traced. A
    // width that is not a multiple of the word size checks the last word of each line.
    t.turdSize = 5;
    t.SetImage(Paint(101, 50, [](QPainter &p) {
        p.drawRect(10, 5, 20, 20);
        p.drawRect(70, 5, 31, 20);
    }));
    t.useBoundary = true;
    t.boundary = Rect2(-5, -5, 25.4f, 25.4f); // rounds to columns and rows up to 20
    Traced clipped = TraceAll(t);
    // The far sides of the boundary are at -5 + 25.4 = 20.4, rounded to 20, so the first square is
    // cut to columns 10 to 20 and rows 5 to 20, and the second, from column 70, is left out.
    ASSERT_EQ(clipped.paths.size(), 1u);
    Rect2 box;
    bool first = true;
    for (const Vert &v : clipped.paths[0]->verts) {
        // Starting with zero size at the first vertex keeps any point other than the vertices from
        // stretching the box.
        if (first)
            box = Rect2(v.pos.x, v.pos.y, 0, 0);
        first = false;
        Rect2::Include(box, v.pos);
    }
    EXPECT_EQ(box.x, 10.0f);
    EXPECT_EQ(box.y, 5.0f);
    EXPECT_EQ(box.x + box.width, 20.0f);
    EXPECT_EQ(box.y + box.height, 20.0f);
    t.useBoundary = false;
    // Both squares return from the same image, so clipping must not alter the stored picture.
    ASSERT_EQ(TraceAll(t).paths.size(), 2u);
    // Rounds up to whole words: 101 pixels need 2 words of 64 bits or 4 of 32.
    EXPECT_EQ(t.WordsPerLine(), int((101 + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))));
}

TEST(BitmapTracer, TransparencyRebuildsTheWorkingImage)
{
    // An opaque white square on a transparent ground: invisible over white, traced as alpha.
    QImage img(60, 60, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed to the tracer.
        QPainter p(&img);
        p.fillRect(20, 20, 20, 20, Qt::white);
    }
    BitmapTracer t;
    t.SetImage(img);
    EXPECT_TRUE(TraceAll(t).paths.empty());
    t.traceTransparency = true; // rebuilt without a new SetImage
    EXPECT_EQ(TraceAll(t).paths.size(), 1u);
    // Switching back must rebuild again, or the square found through alpha would still be traced.
    t.traceTransparency = false;
    EXPECT_TRUE(TraceAll(t).paths.empty());

}

TEST(BitmapTracer, MatchesThePotraceProgram)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("potrace"));
    if (program.isEmpty())
        GTEST_SKIP() << "potrace program not installed";
    const QImage img = Paint(200, 120, [](QPainter &p) {
        p.drawEllipse(QPointF(50, 60), 40, 35);
        p.drawRect(110, 20, 70, 80);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(145, 60), 20, 25);
        p.setBrush(Qt::black);
        p.drawRect(5, 5, 1, 2); // below the turd size
    });
    struct Params
    {
        int turd;
        float alpha;
        float opt;
    };
    // The speck of 2 pixels must vanish in the second set too, where the turd size is exactly 2.
    // The last set turns curve optimisation off, which the program takes as a separate switch, not
    // as a tolerance of zero.
    const Params params[] = {{5, 1.0f, 1.0f}, {2, 0.5f, 0.2f}, {5, 1.2f, 0.0f}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray pbm = "P1\n" + QByteArray::number(img.width()) + ' ' + QByteArray::number(img.height()) + '\n';
    // Rows bottom first: the program's line y is then our row y, the bitmap potrace sees
    // is the same, and so are the coordinates.
    for (int y = img.height() - 1; y >= 0; --y) {
        for (int x = 0; x < img.width(); ++x)
            pbm += Dark(img, x, y) ? '1' : '0';
        pbm += '\n';
    }
    const QString in = dir.filePath(QStringLiteral("in.pbm"));
    {
        // Leaving the block closes the file, so all of it is written out before the program reads
        // it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pbm);
    }
    for (const Params &pr : params) {
        SCOPED_TRACE(pr.opt);
        // The unit of 10000 keeps rounding in the output far below the 0.02 limit; rounding to
        // tenths could already shift a coordinate by 0.05.
        QStringList args{QStringLiteral("-b"), QStringLiteral("geojson"), QStringLiteral("-u"),
                         QStringLiteral("10000"), QStringLiteral("-t"), QString::number(pr.turd),
                         QStringLiteral("-a"), QString::number(pr.alpha)};
        if (pr.opt > 0)
            args << QStringLiteral("-O") << QString::number(pr.opt);
        else
            args << QStringLiteral("-n");
        args << QStringLiteral("-o") << QStringLiteral("-") << in;
        QProcess proc;
        proc.start(program, args);
        ASSERT_TRUE(proc.waitForFinished(20000));
        const QString out = QString::fromUtf8(proc.readAllStandardOutput());
        QVector<QVector<Point2>> rings;
        // Matches only a bracket that directly holds number pairs, so the outer nesting levels are
        // passed over and each match is one ring.
        const QRegularExpression ringRe(QStringLiteral("\\[(\\s*\\[[-0-9.]+, [-0-9.]+\\],?)+\\s*\\]"));
        const QRegularExpression ptRe(QStringLiteral("\\[([-0-9.]+), ([-0-9.]+)\\]"));
        for (auto it = ringRe.globalMatch(out); it.hasNext();) {
            QVector<Point2> ring;
            const QString text = it.next().captured(0);
            for (auto pt = ptRe.globalMatch(text); pt.hasNext();) {
                const auto m = pt.next();
                ring.append(Point2(m.captured(1).toFloat(), m.captured(2).toFloat()));
            }
            rings.append(ring);
        }
        // The ellipse, the rectangle and the hole in the rectangle.
        ASSERT_EQ(rings.size(), 3);

        BitmapTracer t;
        t.turdSize = pr.turd;
        t.smoothness = pr.alpha;
        t.optimise = pr.opt;
        t.SetImage(img);
        Traced r = TraceAll(t);
        ASSERT_EQ(int(r.paths.size()), rings.size());
        // Points of all paths are pooled, so the order of paths and their starting points need not
        // agree with the program's. Distances run to samples, not to the curve itself, hence the
        // 400 per cubic: evenly spread over a curve 4 pixels long they lie 0.01 apart.
        QVector<Point2> ours;
        for (const auto &p : r.paths)
            ours += Outline(*p, 400);
        float worst = 0;
        for (const QVector<Point2> &ring : rings)
            for (const Point2 &q : ring) {
                // Nearest point of ours for each point of the program. The check runs one way
                // only: an extra stretch in our outline would not raise worst.
                float best = 1e9f;
                for (const Point2 &o : ours)
                    best = std::min(best, Point2::Length(o - q));
                worst = std::max(worst, best);
            }
        EXPECT_LT(worst, 0.02f);
    }
}
