#include "core/geometry/CubicCurve.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/TranslatorRegistry.h"
#include "translators/plot/HPGLTranslator.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kxtest;

namespace {

std::unique_ptr<Shape> ImportHpgl(const QByteArray &text)
{
    HPGLTranslator t;
    return std::unique_ptr<Shape>(t.Import(text.constData(), text.size()));
}

std::vector<Shape *> Children(Shape *group)
{
    std::vector<Shape *> out;
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c))
        out.push_back(c);
    return out;
}

std::vector<Point2> Points(Shape *s)
{
    std::vector<Point2> out;
    auto *p = static_cast<PathShape *>(s);
    for (const Vert &v : p->verts.Data())
        out.push_back(v.pos);
    return out;
}

void ExpectPoints(const std::vector<Point2> &got, const std::vector<Point2> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << i;
    }
}

} // namespace

TEST(HpglImport, UnitsPensAndSeparators)
{
    ImportEnv env;
    auto shape = ImportHpgl("IN;SP1;PU0,0;PD1016,0,1016,1016;PU;");
    ASSERT_TRUE(shape);
    auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ExpectPoints(Points(kids[0]), {{0, 0}, {25.4f, 0}, {25.4f, 25.4f}});
    EXPECT_EQ(kids[0]->cutSetting, CutSettingForLayer(1, false));

    // Blank-separated parameters, CR LF line ends as separators, SP30 keeps the pen.
    shape = ImportHpgl("SP2\r\nSP30\r\nPU0 0\r\nPD400 0\r\n");
    ASSERT_TRUE(shape);
    kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ExpectPoints(Points(kids[0]), {{0, 0}, {10, 0}});
    EXPECT_EQ(kids[0]->cutSetting, CutSettingForLayer(2, false));
    shape = ImportHpgl("SP2;SPX;PU0,0;PD400,0;");
    EXPECT_EQ(Children(shape.get())[0]->cutSetting, CutSettingForLayer(0, false));
}

TEST(HpglImport, DotsEmptyStrokesAndMovedStarts)
{
    ImportEnv env;
    auto shape = ImportHpgl("PU100,100;PD100,100;PU;");
    ASSERT_TRUE(shape);
    auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ASSERT_EQ(kids[0]->Type(), Shape::Type_Ellipse);
    auto *dot = static_cast<EllipseShape *>(kids[0]);
    EXPECT_FLOAT_EQ(dot->radiusX, 0.1f);
    EXPECT_NEAR(dot->xform.dx, 2.5, 1e-5);
    EXPECT_NEAR(dot->xform.dy, 2.5, 1e-5);

    EXPECT_FALSE(ImportHpgl("PU0,0;PD;PU;"));
    EXPECT_FALSE(ImportHpgl("IN;garbage;;;PA;"));
    EXPECT_FALSE(ImportHpgl(""));

    shape = ImportHpgl("PU0,0;PD0,0,400,0;PU400,0;PU800,0;");
    ASSERT_TRUE(shape);
    EXPECT_EQ(Children(shape.get()).size(), 1u);
    // A pen-down move with no start point begins at the last position.
    shape = ImportHpgl("PU400,0;PU;PD;PD800,0;PU;");
    ASSERT_TRUE(shape);
    ExpectPoints(Points(Children(shape.get())[0]), {{10, 0}, {20, 0}});
}

TEST(HpglImport, ArcAbsoluteAndMirroring)
{
    ImportEnv env;
    auto shape = ImportHpgl("PU1016,0;PD;AA0,0,90;PU;");
    ASSERT_TRUE(shape);
    auto *path = static_cast<PathShape *>(Children(shape.get())[0]);
    ASSERT_EQ(path->prims.size(), 1);
    EXPECT_EQ(path->prims[0].kind, PRIM_CUBIC);
    ExpectPoints(Points(path), {{25.4f, 0}, {0, 25.4f}});
    // The cubic's middle lies on the circle.
    const CubicBezier c = PrimCubic(path->verts[0], path->verts[1]);
    const Point2 mid = CubicPoint(c, 0.5f);
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 25.4, 0.01);

    env.prefs.MirrorX = true;
    shape = ImportHpgl("PU0,0;PD1016,0;");
    ASSERT_TRUE(shape);
    EXPECT_FLOAT_EQ(shape->xform.m11, -1.0f);
    EXPECT_FLOAT_EQ(shape->xform.m22, 1.0f);
}

// Inkscape's HPGL output of a 30 x 20 mm rectangle and a triangle 40 mm wide and tall,
// drawn with its default 0.25 mm tool offset (each outline grows by it).
TEST(HpglImport, InkscapePlot)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/inkscape_shapes.hpgl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::unique_ptr<Translator> t(CreateTranslatorForExtension(QStringLiteral("plt"), TranslatorImport));
    ASSERT_TRUE(t);
    const QByteArray bytes = f.readAll();
    std::unique_ptr<Shape> shape(t->Import(bytes.constData(), bytes.size()));
    ASSERT_TRUE(shape);
    const auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 3u); // the tool's start-up stroke, the rectangle, the triangle
    const Rect2 rect = kids[1]->Bounds(), tri = kids[2]->Bounds();
    EXPECT_NEAR(rect.width, 30.5, 0.01);
    EXPECT_NEAR(rect.height, 20.5, 0.01);
    EXPECT_NEAR(tri.width, 40.35, 0.01);
    EXPECT_NEAR(tri.height, 40.475, 0.01);
}

namespace {

// The strokes of an HPGL file of absolute PU and PD pairs, as hp2xx writes them.
std::vector<std::vector<Point2>> ReadHp2xx(const QByteArray &bytes)
{
    std::vector<std::vector<Point2>> strokes;
    for (const QByteArray &raw : bytes.split(';')) {
        const QByteArray c = raw.trimmed();
        if (c.size() < 3 || !(c.startsWith("PU") || c.startsWith("PD")))
            continue;
        const QList<QByteArray> xy = c.mid(2).split(',');
        if (xy.size() != 2)
            continue;
        const Point2 p(xy[0].toFloat(), xy[1].toFloat());
        if (c.startsWith("PU") || strokes.empty())
            strokes.push_back({p});
        else
            strokes.back().push_back(p);
    }
    return strokes;
}

// hp2xx's reading of a fixture of the data folder, run now with the options make_fixtures.sh
// gives it; empty when hp2xx is not installed.
QByteArray RunHp2xx(const QStringList &options, const QString &fixture)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hp2xx")).isEmpty())
        return QByteArray();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.hpgl"));
    QProcess p;
    p.start(QStringLiteral("hp2xx"),
            QStringList{QStringLiteral("-q")} + options
                + QStringList{QStringLiteral("-m"), QStringLiteral("hpgl"), QStringLiteral("-f"),
                              out, QStringLiteral(KX_TEST_DATA_DIR "/") + fixture});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

float SegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const Point2 d = b - a;
    const float l = d.x * d.x + d.y * d.y;
    const float t = l > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l, 0.0f, 1.0f) : 0;
    return float(Point2::Length(p - (a + d * t)));
}

// hp2xx's strokes in true size (40 units a millimetre) against the imported segments: its
// points lie on the import's outline within 0.015 mm (it marks a bare PD with a stub of
// 0.01 mm), the import lies on its chords within 0.03 mm.
void ExpectTrueSizeMatch(const QByteArray &reading, const std::vector<std::pair<Point2, Point2>> &ours)
{
    std::vector<std::vector<Point2>> theirs = ReadHp2xx(reading);
    ASSERT_FALSE(theirs.empty());
    for (auto &stroke : theirs)
        for (Point2 &p : stroke)
            p = p * (1.0f / 40.0f);
    int far = 0;
    for (const auto &stroke : theirs)
        for (const Point2 &p : stroke) {
            if (stroke.size() < 2)
                continue; // a pen-up position draws nothing
            float best = 1e9f;
            for (const auto &seg : ours)
                best = std::min(best, SegmentDistance(p, seg.first, seg.second));
            if (best > 0.015f && far++ < 3)
                ADD_FAILURE() << "hp2xx point " << p.x << ", " << p.y << " is off by " << best;
        }
    for (const auto &seg : ours) {
        float best = 1e9f;
        for (const auto &stroke : theirs)
            for (size_t i = 1; i < stroke.size(); ++i)
                best = std::min(best, SegmentDistance(seg.first, stroke[i - 1], stroke[i]));
        if (best > 0.03f && far++ < 6)
            ADD_FAILURE() << "imported point " << seg.first.x << ", " << seg.first.y
                          << " is off by " << best;
    }
    EXPECT_EQ(far, 0);
}

// The segments of every stroke of an import, arcs in chords of 0.002 mm.
std::vector<std::pair<Point2, Point2>> Segments(Shape *group)
{
    std::vector<std::pair<Point2, Point2>> out;
    for (Shape *s : Children(group)) {
        std::unique_ptr<PathShape> flat(s->ToFlatPath(0.002f, XForm::Identity));
        for (int i = 0; i < flat->prims.size(); ++i)
            out.emplace_back(flat->StartPoint(i), flat->EndPoint(i));
    }
    return out;
}

} // namespace

// Relative plotting, commands without ";" between them and in lower case, a circle, and
// arcs drawn with the pen down and only moving the pen up: the strokes hp2xx reads in the
// same hand-written file, up to hp2xx's own scale and offset (its committed reading, and
// where hp2xx is installed, its reading now).
TEST(HpglImport, HandWrittenPlotMatchesHp2xx)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/handwritten.hpgl"));
    QFile g(QStringLiteral(KX_TEST_DATA_DIR "/handwritten.hp2xx.hpgl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    auto shape = ImportHpgl(bytes);
    ASSERT_TRUE(shape);
    // The relative square lies at 25..75 mm.
    const Rect2 square = Children(shape.get())[0]->Bounds();
    EXPECT_NEAR(square.x, 25.0, 1e-3);
    EXPECT_NEAR(square.y, 25.0, 1e-3);
    EXPECT_NEAR(square.width, 50.0, 1e-3);
    EXPECT_NEAR(square.height, 50.0, 1e-3);

    std::vector<std::pair<Point2, Point2>> ours;
    for (Shape *s : Children(shape.get())) {
        std::unique_ptr<PathShape> flat(s->ToFlatPath(0.002f, XForm::Identity));
        for (int i = 0; i < flat->prims.size(); ++i)
            ours.emplace_back(flat->StartPoint(i), flat->EndPoint(i));
    }
    const auto compare = [&](const QByteArray &reading, const char *which) {
        SCOPED_TRACE(which);
        const auto theirs = ReadHp2xx(reading);
        ASSERT_FALSE(theirs.empty());
        // Both drawings fitted to a unit frame by their bounds.
        Rect2 ourBox = shape->Bounds(), theirBox{theirs[0][0].x, theirs[0][0].y, 0, 0};
        for (const auto &stroke : theirs)
            for (const Point2 &p : stroke)
                Rect2::Include(theirBox, p);
        auto unit = [](const Rect2 &b, const Point2 &p) {
            return Point2((p.x - b.x) / b.width, (p.y - b.y) / b.width);
        };
        EXPECT_NEAR(ourBox.height / ourBox.width, theirBox.height / theirBox.width, 1e-3);
        int far = 0;
        for (const auto &stroke : theirs)
            for (const Point2 &p : stroke) {
                float best = 1e9f;
                for (const auto &seg : ours)
                    best = std::min(best, SegmentDistance(unit(theirBox, p), unit(ourBox, seg.first),
                                                          unit(ourBox, seg.second)));
                if (best > 1e-3f && far++ < 3)
                    ADD_FAILURE() << "hp2xx point " << p.x << ", " << p.y << " is off by " << best;
            }
        for (const auto &seg : ours) {
            float best = 1e9f;
            for (const auto &stroke : theirs)
                for (size_t i = 1; i < stroke.size(); ++i)
                    best = std::min(best, SegmentDistance(unit(ourBox, seg.first),
                                                          unit(theirBox, stroke[i - 1]),
                                                          unit(theirBox, stroke[i])));
            if (best > 2e-3f && far++ < 6)
                ADD_FAILURE() << "imported point " << seg.first.x << ", " << seg.first.y
                              << " is off by " << best;
        }
        EXPECT_EQ(far, 0);
    };
    compare(g.readAll(), "committed hp2xx reading");
    const QByteArray live = RunHp2xx({}, QStringLiteral("handwritten.hpgl"));
    if (live.isEmpty())
        GTEST_SKIP() << "hp2xx is not installed; checked the committed reading only";
    compare(live, "hp2xx run now");
}

// User units of SC on the points of IP, in each form (unequal factors, which turn circles and
// arcs into ellipses; isotropic, centred and moved to the left; point factors), relative
// moves in user units and SC without parameters back in plotter units: the strokes hp2xx
// draws in true size, committed and, where hp2xx is installed, run now (its arcs are chords
// of 5 degrees, within 0.03 mm of the circle).
TEST(HpglImport, ScalingMatchesHp2xx)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/scaled.hpgl"));
    QFile g(QStringLiteral(KX_TEST_DATA_DIR "/scaled.hp2xx.hpgl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
    HPGLTranslator t;
    const QByteArray bytes = f.readAll();
    std::unique_ptr<Shape> shape(t.Import(bytes.constData(), bytes.size()));
    ASSERT_TRUE(shape);
    EXPECT_TRUE(t.Warning().isEmpty()) << t.Warning().toStdString();
    const std::vector<std::pair<Point2, Point2>> ours = Segments(shape.get());
    // The unequal square: 80 by 80 user units, 40 and 20 plotter units each.
    const Rect2 square = Children(shape.get())[0]->Bounds();
    EXPECT_NEAR(square.x, 35.0, 1e-3);
    EXPECT_NEAR(square.y, 30.0, 1e-3);
    EXPECT_NEAR(square.width, 80.0, 1e-3);
    EXPECT_NEAR(square.height, 40.0, 1e-3);

    const auto compare = [&](const QByteArray &reading, const char *which) {
        SCOPED_TRACE(which);
        ExpectTrueSizeMatch(reading, ours);
    };
    compare(g.readAll(), "committed hp2xx reading");
    const QByteArray live =
        RunHp2xx({QStringLiteral("-t"), QStringLiteral("-x"), QStringLiteral("0"),
                  QStringLiteral("-X"), QStringLiteral("40000"), QStringLiteral("-y"),
                  QStringLiteral("0"), QStringLiteral("-Y"), QStringLiteral("40000")},
                 QStringLiteral("scaled.hpgl"));
    if (live.isEmpty())
        GTEST_SKIP() << "hp2xx is not installed; checked the committed reading only";
    compare(live, "hp2xx run now");
}

// SC needs the points of IP (the plotter's own depend on its paper): without them, or with
// a range of no size, it stays unapplied and the warning says so; IN forgets both.
TEST(HpglImport, ScalingThatCannotBeAppliedIsReported)
{
    ImportEnv env;
    const struct {
        const char *plot;
        float width; // of the stroke drawn from 0,0 to 10,0 in whatever units apply
        const char *warning;
    } cases[] = {
        {"SC0,100,0,100;PU0,0;PD10,0;", 0.25f, "Commands not imported: 1 SC."},
        {"IP0,0,4000,4000;SC5,5,0,100;PU0,0;PD10,0;", 0.25f, "Commands not imported: 1 SC."},
        {"IP0,0,4000,4000;SC0,100,0,100;IN;SC0,100,0,100;PU0,0;PD10,0;", 0.25f,
         "Commands not imported: 1 SC."},
        {"IP0,0,4000,4000;SC0,100,0,100;IP;PU0,0;PD10,0;", 0.25f,
         "Commands not imported: 1 SC."},
        {"IP0,0,4000,4000;SC0,100,0,100;IP1000,0;PU0,0;PD10,0;", 10.0f, ""},
        {"IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD10,0;", 10.0f, ""},
    };
    for (const auto &c : cases) {
        HPGLTranslator t;
        const QByteArray plot(c.plot);
        std::unique_ptr<Shape> shape(t.Import(plot.constData(), plot.size()));
        ASSERT_TRUE(shape) << c.plot;
        EXPECT_NEAR(shape->Bounds().width, c.width, 1e-4) << c.plot;
        EXPECT_EQ(t.Warning(), QString::fromLatin1(c.warning)) << c.plot;
    }
}

TEST(HpglImport, CommandSyntaxAndRelativePlotting)
{
    ImportEnv env;
    // Parameters end at the next mnemonic; signs and blanks separate numbers too.
    auto shape = ImportHpgl("PU0,0PD400,0 400 400PU");
    ASSERT_TRUE(shape);
    ExpectPoints(Points(Children(shape.get())[0]), {{0, 0}, {10, 0}, {10, 10}});
    shape = ImportHpgl("PU0,0;PR;PD400-400,-400+0;PA;PD800,0;");
    ASSERT_TRUE(shape);
    ExpectPoints(Points(Children(shape.get())[0]), {{0, 0}, {10, -10}, {0, -10}, {20, 0}});
    // Lower case mnemonics; IN returns to absolute plotting.
    shape = ImportHpgl("pr;pu400,400;pd400,0;in;pu0,0;pd400,0;");
    ASSERT_TRUE(shape);
    ASSERT_EQ(Children(shape.get()).size(), 2u);
    ExpectPoints(Points(Children(shape.get())[0]), {{10, 10}, {20, 10}});
    ExpectPoints(Points(Children(shape.get())[1]), {{0, 0}, {10, 0}});
    // A number too large for a double is passed over, however long its digits run.
    shape = ImportHpgl("PU0,0;PD" + QByteArray(2000000, '9') + ",5,400,0;");
    ASSERT_TRUE(shape);
    ExpectPoints(Points(Children(shape.get())[0]), {{0, 0}, {0.125f, 10}});
    // A label's text is no command, whatever letters it holds; DT changes its end.
    shape = ImportHpgl("PU0,0;LBPD4000,4000\x03PD400,0;DT#;LBPU999#PD400,400;");
    ASSERT_TRUE(shape);
    ExpectPoints(Points(Children(shape.get())[0]), {{0, 0}, {10, 0}, {10, 10}});
    // A circle alone, about the pen; the pen stays at the centre.
    shape = ImportHpgl("PA1016,1016;CI1016;");
    ASSERT_TRUE(shape);
    ASSERT_EQ(Children(shape.get()).size(), 1u);
    const Rect2 circle = shape->Bounds();
    EXPECT_NEAR(circle.x, 0.0, 1e-3);
    EXPECT_NEAR(circle.width, 50.8, 1e-3);
    EXPECT_EQ(static_cast<PathShape *>(Children(shape.get())[0])->prims.last().end, 0);
    // An arc with the pen up only moves the pen.
    shape = ImportHpgl("PU1016,0;AA0,0,90;PD0,0;");
    ASSERT_TRUE(shape);
    ExpectPoints(Points(Children(shape.get())[0]), {{0, 25.4f}, {0, 0}});
}

// Commands that would change the drawing and are not applied are counted in the warning.
TEST(HpglImport, UnappliedCommandsAreReported)
{
    ImportEnv env;
    HPGLTranslator t;
    const QByteArray text = "IN;SC0,100,0,100;LBHello\x03LBWorld\x03SC;PU0,0;PD400,0;LT;WG10,0,90;";
    std::unique_ptr<Shape> shape(t.Import(text.constData(), text.size()));
    ASSERT_TRUE(shape);
    EXPECT_EQ(t.Warning(), QStringLiteral("Commands not imported: 2 LB, 1 SC, 1 WG."));
    EXPECT_EQ(ImportEnv::Messages().last(), QStringLiteral("HPGL import|") + t.Warning());
    const QByteArray plain = "IN;SP1;PU0,0;PD400,0;LT;SC;";
    shape.reset(t.Import(plain.constData(), plain.size()));
    EXPECT_TRUE(t.Warning().isEmpty());
}

// Numbers beyond the float range (a sweep of 1e40, a coordinate of 1e60) leave their strokes
// out, and the import says how many; the rest arrives.
TEST(HpglImport, NumbersTooLargeAreLeftOutWithANote)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/huge_numbers.plt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto shape = ImportHpgl(f.readAll());
    ASSERT_TRUE(shape);
    const auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ExpectPoints(Points(kids[0]), {Point2(0, 101.6f), Point2(25.4f, 101.6f)});
    const Rect2 b = shape->Bounds();
    EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.width));
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("HPGL import|2 shape(s) were left out: their numbers are too large for the design."));
}

namespace {

// A number of an encoded polyline: sign in the lowest bit, least significant digit first, in
// base 64 (the last digit from 191) or base 32 (the last from 95).
QByteArray Encoded(double value, int base = 64, int fraction = 0)
{
    const qint64 v = qint64(std::llround(std::ldexp(value, fraction)));
    quint64 u = v >= 0 ? quint64(v) * 2 : quint64(-v) * 2 + 1;
    QByteArray out;
    for (;;) {
        const int d = int(u % quint64(base));
        u /= quint64(base);
        if (u == 0)
            return out + char(d + (base == 64 ? 191 : 95));
        out += char(d + 63);
    }
}

QByteArray Pairs(std::initializer_list<Point2> points, int base = 64, int fraction = 0)
{
    QByteArray out;
    for (const Point2 &p : points)
        out += Encoded(p.x, base, fraction) + Encoded(p.y, base, fraction);
    return out;
}

} // namespace

// Encoded polylines (PE) in both number bases, with pen-up moves, absolute points, a pen
// change and line breaks inside the data: the strokes hp2xx reads in true size, committed
// and, where hp2xx is installed, read now.
TEST(HpglImport, EncodedPolylinesMatchHp2xx)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/pe.hpgl"));
    QFile g(QStringLiteral(KX_TEST_DATA_DIR "/pe.hp2xx.hpgl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
    HPGLTranslator t;
    const QByteArray bytes = f.readAll();
    std::unique_ptr<Shape> shape(t.Import(bytes.constData(), bytes.size()));
    ASSERT_TRUE(shape);
    EXPECT_TRUE(t.Warning().isEmpty()) << t.Warning().toStdString();
    const auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0]->cutSetting, CutSettingForLayer(1, false));
    EXPECT_EQ(kids[2]->cutSetting, CutSettingForLayer(2, false));
    const auto ours = Segments(shape.get());
    {
        SCOPED_TRACE("committed hp2xx reading");
        ExpectTrueSizeMatch(g.readAll(), ours);
    }
    const QByteArray live =
        RunHp2xx({QStringLiteral("-t"), QStringLiteral("-x"), QStringLiteral("0"),
                  QStringLiteral("-X"), QStringLiteral("80000"), QStringLiteral("-y"),
                  QStringLiteral("0"), QStringLiteral("-Y"), QStringLiteral("80000")},
                 QStringLiteral("pe.hpgl"));
    if (live.isEmpty())
        GTEST_SKIP() << "hp2xx is not installed; checked the committed reading only";
    SCOPED_TRACE("hp2xx run now");
    ExpectTrueSizeMatch(live, ours);
}

// The forms of PE one at a time: the points of each stroke in millimetres. Fractional bits
// divide the coordinates that follow (hp2xx multiplies by them, which no plotter does).
TEST(HpglImport, EncodedPolylineForms)
{
    ImportEnv env;
    const struct {
        QByteArray plot;
        std::vector<std::vector<Point2>> strokes;
    } cases[] = {
        // Relative to the pen; drawn whatever the pen state before.
        {"PU400,400;PE" + Pairs({{400, 0}, {0, -400}}) + ";PU;", {{{10, 10}, {20, 10}, {20, 0}}}},
        // "=" makes one point absolute, "<" one move pen-up.
        {"PE<=" + Pairs({{400, 400}}) + Pairs({{400, 0}}) + "=" + Pairs({{0, 0}}) + "<"
             + Pairs({{800, 0}}) + Pairs({{0, 400}}) + ";",
         {{{10, 10}, {20, 10}, {0, 0}}, {{20, 0}, {20, 10}}}},
        // The pen stays down after PE.
        {"PE<=" + Pairs({{0, 0}, {400, 0}}) + ";PA800,0;", {{{0, 0}, {10, 0}, {20, 0}}}},
        // Base 32 after "7"; negative and long numbers.
        {"PE7<=" + Pairs({{40000, -40000}}, 32) + Pairs({{-40000, 40000}}, 32) + ";PU;",
         {{{1000, -1000}, {0, 0}}}},
        // Fractional bits: two, so the numbers count quarters.
        {"PE>" + Encoded(2) + "<=" + Pairs({{40.25f, 0}}, 64, 2) + Pairs({{-0.5f, 40}}, 64, 2)
             + ";PU;",
         {{{1.00625f, 0}, {0.99375f, 1}}}},
        // Blanks and line breaks inside the data; the numbers of a flag are no points.
        {"PE<=" + Pairs({{0, 0}}) + " \r\n" + Encoded(400) + "\n" + Encoded(0) + ":" + Encoded(3)
             + Pairs({{0, 400}}) + ";PU;",
         {{{0, 0}, {10, 0}, {10, 10}}}},
        // An empty PE draws nothing; one cut off by the end draws what it holds.
        {"PU0,0;PE;PD400,0;PE" + Pairs({{400, 0}}) + Encoded(99),
         {{{0, 0}, {10, 0}, {20, 0}}}},
    };
    for (const auto &c : cases) {
        HPGLTranslator t;
        std::unique_ptr<Shape> shape(t.Import(c.plot.constData(), c.plot.size()));
        ASSERT_TRUE(shape) << c.plot.toStdString();
        EXPECT_TRUE(t.Warning().isEmpty()) << t.Warning().toStdString();
        const auto kids = Children(shape.get());
        ASSERT_EQ(kids.size(), c.strokes.size()) << c.plot.toStdString();
        for (size_t i = 0; i < kids.size(); ++i) {
            SCOPED_TRACE(c.plot.toStdString() + " stroke " + std::to_string(i));
            ExpectPoints(Points(kids[i]), c.strokes[i]);
        }
    }
    // The pen a PE selects is the layer of what follows.
    const QByteArray plot = "SP1;PE:" + Encoded(3) + "<=" + Pairs({{0, 0}, {400, 0}}) + ";";
    auto shape = ImportHpgl(plot);
    ASSERT_TRUE(shape);
    EXPECT_EQ(Children(shape.get())[0]->cutSetting, CutSettingForLayer(3, false));
}
