/*
 * Exports small scenes as R12 DXF and checks the bytes in three ways: as code and value pairs, by
 * measuring the written points against the intended curve, and through the ezdxf reader where it
 * is installed. ExportDxf stores the arc choice in the scene's preferences and returns the bytes,
 * Groups splits them into pairs and Values picks one code in file order. The expected lists
 * therefore follow the order in which shapes were added to the scene. Tests that need ezdxf do
 * their own checks first and skip only the rest.
 */
#include "core/base/WorkArea.h"
#include "tests/translators/ExportTestSupport.h"
#include "translators/ExportFormat.h"
#include "translators/dxf/DxfR12Exporter.h"

#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace kxtest;

namespace {

// The file as (code, value) pairs.
QVector<QPair<int, QString>> Groups(const QByteArray &bytes)
{
    // Lines alternate between code and value. The text after the last newline is an empty piece
    // without a partner, which the condition i + 1 < size leaves out: "0", "EOF", "" gives one
    // pair. Codes are trimmed before conversion, values are kept exactly as written.
    QVector<QPair<int, QString>> out;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i + 1 < lines.size(); i += 2)
        out.append({lines[i].trimmed().toInt(), QString::fromLatin1(lines[i + 1])});
    return out;
}

// Values of one code, in file order.
QStringList Values(const QVector<QPair<int, QString>> &groups, int code)
{
    // The list mixes all entities that use the code. Code 10, for example, holds the origin of
    // each POLYLINE as well as its vertices, which some tests have to skip.
    QStringList out;
    for (const auto &g : groups)
        if (g.first == code)
            out << g.second;
    return out;
}

// The preference stays set on the scene after the call, so a later export of the same scene uses
// the same mode unless it is changed.
QByteArray ExportDxf(ExportScene &scene, bool arcs)
{
    scene.env.prefs.DXFExportArcs = arcs;
    DxfR12Exporter t;
    return ExportBytes(t, scene.Shapes());
}

} // namespace

TEST(DxfExport, AciColours)
{
    // Black maps to 0 and white to 255. The colour 254, 1, 1 is one step from pure red in each
    // channel and must still give 1.
    const std::pair<QColor, int> cases[] = {
        {QColor(0, 0, 0), 0},       {QColor(255, 0, 0), 1},     {QColor(0, 0, 255), 5},
        {QColor(255, 170, 170), 11}, {QColor(189, 0, 0), 12},   {QColor(129, 0, 0), 14},
        {QColor(255, 63, 0), 20},   {QColor(255, 127, 0), 30},  {QColor(128, 128, 128), 9},
        {QColor(254, 1, 1), 1},     {QColor(51, 51, 51), 250},  {QColor(255, 255, 255), 255}};
    for (const auto &c : cases)
        EXPECT_EQ(NearestAciColor(c.first), c.second) << qPrintable(c.first.name());
}

TEST(DxfExport, CirclesUnitsHandlesAndLayerNames)
{
    ExportScene scene;
    CutSetting *red = scene.Layer(12, CutType_Cut, QColor(255, 0, 0));
    scene.Own(ExportScene::Ellipse(20, 30, 5, 5), red);
    scene.Own(ExportScene::Ellipse(50, 30, 5, 5), red);
    auto groups = Groups(ExportDxf(scene, false));
    EXPECT_EQ(Values(groups, 1), QStringList({"AC1009"}));
    // The shapes start at index 3 of this list, after SECTION, ENDSEC and SECTION; the check for
    // the squashed circle below uses that index.
    EXPECT_EQ(Values(groups, 0), QStringList({"SECTION", "ENDSEC", "SECTION", "CIRCLE", "CIRCLE",
                                              "ENDSEC", "EOF"}));
    // Handles start at 90 and go up by one with each entity.
    EXPECT_EQ(Values(groups, 5), QStringList({"90", "91"}));
    EXPECT_EQ(Values(groups, 8), QStringList({"Layer_12", "Layer_12"}));
    EXPECT_EQ(Values(groups, 62), QStringList({"1", "1"}));
    EXPECT_EQ(Values(groups, 10), QStringList({"20", "50"}));
    EXPECT_EQ(Values(groups, 20), QStringList({"30", "30"}));
    EXPECT_EQ(Values(groups, 40), QStringList({"5", "5"}));

    // With this setting lengths are written in inches: 20 mm becomes 20 / 25.4, about 0.7874.
    // Positions and radii are both converted.
    scene.env.prefs.DXFUnits = 4;
    groups = Groups(ExportDxf(scene, false));
    EXPECT_NEAR(Values(groups, 10)[0].toDouble(), 20 / 25.4, 1e-6);
    EXPECT_NEAR(Values(groups, 40)[0].toDouble(), 5 / 25.4, 1e-6);

    // Scaled in x only: no longer a circle.
    scene.env.prefs.DXFUnits = 0;
    // Only m11 is changed, so the position stays and the radii become 2.5 and 5. A CIRCLE has a
    // single radius, so the shape has to be written as a polyline.
    XForm squash = scene.owned[0]->xform;
    squash.m11 = 0.5f;
    scene.owned[0]->SetXForm(squash);
    groups = Groups(ExportDxf(scene, false));
    EXPECT_EQ(Values(groups, 0)[3], "POLYLINE");
}

TEST(DxfExport, PolylineVerticesPlainAndArcMode)
{
    ExportScene scene;
    CutSetting *black = scene.Layer(0, CutType_Cut, Qt::black);
    scene.Own(ExportScene::Square(0, 0, 10), black);
    scene.Own(ExportScene::Polygon({{20, 0}, {30, 0}, {30, 5}}, false), black);
    auto groups = Groups(ExportDxf(scene, false));
    // The closed square takes five vertices in plain mode and four in arc mode; the open polygon
    // takes three in both.
    EXPECT_EQ(Values(groups, 0).count("VERTEX"), 5 + 3);
    // Only the closed square writes code 70. The open polygon leaves the flag out instead of
    // writing 0, hence one value for two polylines.
    EXPECT_EQ(Values(groups, 70), QStringList({"1"}));
    EXPECT_EQ(Values(groups, 62), QStringList({"0", "0"}));
    // POLYLINE 90, its five vertices 91..95, the next POLYLINE 96.
    EXPECT_EQ(Values(groups, 5).mid(0, 7), QStringList({"90", "91", "92", "93", "94", "95", "96"}));

    groups = Groups(ExportDxf(scene, true));
    EXPECT_EQ(Values(groups, 0).count("VERTEX"), 4 + 3);
    EXPECT_EQ(Values(groups, 70), QStringList({"1"}));
}

TEST(DxfExport, RoundedRectangleBulgesAndMirroring)
{
    ExportScene scene;
    scene.Own(ExportScene::Rect(20, 10, 40, 20, 5), scene.Layer(0, CutType_Cut, Qt::black));
    auto groups = Groups(ExportDxf(scene, true));
    // Bulges are written only where a stretch is curved, so there are four values, one for each
    // corner.
    QStringList bulges = Values(groups, 42);
    ASSERT_EQ(bulges.size(), 4);
    const double b = std::fabs(bulges[0].toDouble());
    // A bulge is the tangent of a quarter of the arc's angle. A corner turns by 90 degrees, so it
    // is tan(22.5 degrees), about 0.4142.
    EXPECT_NEAR(b, std::tan(M_PI / 8), 1e-4);
    // The outline turns the same way at all corners, so the signs must agree too, not just the
    // sizes.
    for (const QString &v : bulges)
        EXPECT_NEAR(v.toDouble(), bulges[0].toDouble(), 1e-6);
    EXPECT_EQ(Values(groups, 70), QStringList({"1"}));

    // Mirroring one axis flips the turning sense; the work area width moves x.
    ProgramWorkArea().width = 300;
    scene.env.prefs.MirrorX = true;
    groups = Groups(ExportDxf(scene, true));
    EXPECT_NEAR(Values(groups, 42)[0].toDouble(), -bulges[0].toDouble(), 1e-6);
    // The rectangle covers x from 0 to 40 and is mirrored to 300 - x, that is 260 to 300. The
    // first value of code 10 belongs to the POLYLINE itself and is not a vertex, so it is skipped.
    for (const QString &x : Values(groups, 10).mid(1))
        EXPECT_GE(x.toDouble(), 260 - 1e-3);
    // The work area is shared by the whole program and would shift mirrored exports in later
    // tests. The checks since it was set do not return early on failure, so this line is reached.
    ProgramWorkArea().width = 0;
}

namespace {

// Distance of p from the ellipse of radii rx, ry under xf, sampled every tenth of a degree.
double EllipseDistance(const Point2 &p, float rx, float ry, const XForm &xf)
{
    // The result is the distance to the nearest sample, so it is never below the true distance. On
    // a plain circle of radius 10 the samples lie about 0.0175 apart, and a point exactly on the
    // circle can read up to about 0.009.
    double best = 1e30;
    for (int i = 0; i < 3600; ++i) {
        const double a = i * M_PI / 1800;
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        const double qx = xf.m11 * x + xf.m21 * y + xf.dx, qy = xf.m12 * x + xf.m22 * y + xf.dy;
        best = std::min(best, std::hypot(p.x - qx, p.y - qy));
    }
    return best;
}

// Polyline vertices as x,y,bulge, and the middle of every bulged stretch, from ezdxf's reading
// (dxf_reader.py) of one polyline.
std::vector<Point2> ReaderPoints(const QString &line)
{
    std::vector<Point2> out;
    std::vector<std::array<double, 3>> v;
    // The first four words are the kind, layer, colour and closed flag; the vertices follow.
    for (const QString &field : line.split(' ').mid(4)) {
        const QStringList xyb = field.split(',');
        if (xyb.size() == 3)
            v.push_back({xyb[0].toDouble(), xyb[1].toDouble(), xyb[2].toDouble()});
    }
    for (size_t i = 0; i < v.size(); ++i) {
        // The last vertex is joined to the first, so the polyline is taken as closed. The caller
        // checks closed=1 before it uses the points.
        const auto &a = v[i], &b = v[(i + 1) % v.size()];
        out.emplace_back(float(a[0]), float(a[1]));
        // For a chord from (0,0) to (2,0) with bulge 1, a half circle, the middle is (1, 0 - 0.5 *
        // 2) = (1,-1). A positive bulge turns counter-clockwise and so lies to the right of the
        // chord.
        if (a[2] != 0.0) // the arc's middle: the chord's middle moved by the sagitta
            out.emplace_back(float((a[0] + b[0]) / 2 + a[2] / 2 * (b[1] - a[1])),
                             float((a[1] + b[1]) / 2 - a[2] / 2 * (b[0] - a[0])));
    }
    return out;
}

} // namespace

// A skewed circle or ellipse is exported as the skewed curve, in line and in arc mode, as
// ezdxf reads it back.
TEST(DxfExport, SkewedEllipsesKeepTheirOutline)
{
    struct Case
    {
        float rx, ry;
        XForm xf;
    };
    const float t30 = std::tan(float(M_PI) / 6);
    // A circle as SVG's translate(50 50) skewX(30) places it with y up, an ellipse under
    // skewY(30), and one rotated, skewed and squashed at once.
    const Case cases[] = {{10, 10, XForm(1, 0, t30, -1, 50, -50)},
                          {12, 6, XForm(1, -t30, 0, -1, 20, -31.547f)},
                          {8, 4, XForm(0.94f, 0.34f, -1.1f, 0.4f, 75, 40)}};
    const bool live = HavePythonModule("ezdxf");
    for (const bool arcs : {false, true}) {
        ExportScene scene;
        CutSetting *red = scene.Layer(1, CutType_Cut, QColor(255, 0, 0));
        for (const Case &c : cases) {
            EllipseShape *e = scene.Own(ExportScene::Ellipse(0, 0, c.rx, c.ry), red);
            e->SetXForm(c.xf);
        }
        // Our own reading of the vertices, then ezdxf's of the file.
        const auto groups = Groups(ExportDxf(scene, arcs));
        const QStringList xs = Values(groups, 10), ys = Values(groups, 20);
        ASSERT_EQ(xs.size(), ys.size());
        // The three curves lie apart from each other, so a vertex can match just one of them and
        // adds at most 1 to the count.
        int onCurve = 0;
        for (int i = 0; i < xs.size(); ++i) {
            const Point2 p(xs[i].toFloat(), ys[i].toFloat());
            for (const Case &c : cases)
                onCurve += EllipseDistance(p, c.rx, c.ry, c.xf) < 0.01 ? 1 : 0;
        }
        EXPECT_EQ(onCurve, xs.size() - 3) << "arcs " << arcs; // each polyline's origin aside
        if (!live)
            continue;
        QTemporaryDir dir;
        const QString file = dir.filePath("skewed.dxf");
        // The arc mode is still the one ExportDxf stored in the scene's preferences above, so the
        // file matches the bytes already checked.
        DxfR12Exporter t;
        QString error;
        ASSERT_TRUE(ExportShapesToFile(t, scene.Shapes(), file, &error));
        const QStringList lines = RunReader(QStringLiteral(KX_TEST_DATA_DIR "/dxf_reader.py"),
                                            file, &error)
                                      .split('\n', Qt::SkipEmptyParts);
        // One line with the error count and one for each polyline. The polylines come in scene
        // order, so line k + 1 belongs to case k.
        ASSERT_EQ(lines.size(), 4) << qPrintable(error);
        EXPECT_EQ(lines[0], "errors 0");
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(lines[k + 1].startsWith("POLYLINE Layer_1 1 closed=1"));
            const std::vector<Point2> points = ReaderPoints(lines[k + 1]);
            EXPECT_GE(points.size(), 8u);
            for (const Point2 &p : points)
                EXPECT_LT(EllipseDistance(p, cases[k].rx, cases[k].ry, cases[k].xf), 0.02)
                    << "arcs " << arcs << " ellipse " << k << " at " << p.x << ", " << p.y;
        }
    }
    // The skip returns from the test, so it stands after the loop: by then both modes have been
    // checked by our own reading.
    if (!live)
        GTEST_SKIP() << "python3-ezdxf is not installed; checked our own reading only";
}

TEST(DxfExport, EmptyListWritesNothing)
{
    DxfR12Exporter t;
    // Starts as true so that the false checked below can only come from the export.
    bool ok = true;
    EXPECT_TRUE(ExportBytes(t, {}, &ok).isEmpty());
    EXPECT_FALSE(ok);
    {
        ExportScene scene;
        scene.Own(ExportScene::Square(0, 0, 1), scene.Layer(0, CutType_Cut, Qt::black));
        EXPECT_FALSE(ExportToRefusingDevice(t, scene.Shapes())); // write errors are reported
    }
}

// A fixed scene as ezdxf reads and audits it (committed reading), and the export must still
// produce the committed file; with ezdxf installed the reading is repeated live.
TEST(DxfExport, IndependentReaderAuditsCleanly)
{
    ExportScene scene;
    CutSetting *red = scene.Layer(1, CutType_Cut, QColor(255, 0, 0));
    // The three shapes cover the three forms of output: a true circle, a polyline with bulges and
    // a plain closed polyline.
    scene.Own(ExportScene::Ellipse(20, 30, 5, 5), red);
    scene.Own(ExportScene::Rect(20, 10, 40, 20, 5), red);
    scene.Own(ExportScene::Polygon({{50, 0}, {60, 0}, {55, 8}}), scene.Layer(0, CutType_Cut, Qt::black));
    const QByteArray bytes = ExportDxf(scene, true);
    const QString dataDir = QStringLiteral(KX_TEST_DATA_DIR);
    const QByteArray committed = CommittedExport(dataDir + "/export_scene.dxf", bytes);
    // The committed reading describes the committed file, so the checks below speak for the
    // present export only as long as the bytes are equal.
    EXPECT_EQ(bytes, committed)
        << "export changed: run data/make_export_fixtures.sh and check the reader's output";
    const QStringList expected = QString::fromUtf8(ReadFile(dataDir + "/export_scene.dxf.txt"))
                                     .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(expected[0], "errors 0");
    EXPECT_EQ(expected[1], "CIRCLE Layer_1 1 20.0000,30.0000 r=5.0000");
    EXPECT_TRUE(expected[2].startsWith("POLYLINE Layer_1 1 closed=1")) << qPrintable(expected[2]);
    EXPECT_EQ(expected[3], "POLYLINE Layer_0 0 closed=1 50.0000,0.0000,0.0000 "
                           "60.0000,0.0000,0.0000 55.0000,8.0000,0.0000");
    // The rounded rectangle: eight vertices on its outline, the corner arcs as bulges.
    const QStringList verts = expected[2].split(' ').mid(4);
    // Each corner gives two vertices, where its arc begins and where it ends.
    ASSERT_EQ(verts.size(), 8);
    for (const QString &v : verts) {
        const QStringList xyb = v.split(',');
        const double x = xyb[0].toDouble(), y = xyb[1].toDouble(), bulge = xyb[2].toDouble();
        // The rectangle is centred at (20,10) and measures 40 by 20, so its sides lie at x 0 and
        // 40 and y 0 and 20.
        const bool onEdge = std::fabs(x) < 0.01 || std::fabs(x - 40) < 0.01 || std::fabs(y) < 0.01
                            || std::fabs(y - 20) < 0.01;
        EXPECT_TRUE(onEdge) << qPrintable(v);
        // Straight stretches have bulge 0 and corners about 0.4142. The sign is left open here
        // because it depends on the direction of travel.
        EXPECT_TRUE(bulge == 0.0 || std::fabs(std::fabs(bulge) - std::tan(M_PI / 8)) < 1e-4);
    }

    if (!HavePythonModule("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed; checked the committed reading only";
    QTemporaryDir dir;
    const QString file = dir.filePath("scene.dxf");
    DxfR12Exporter t;
    QString error;
    ASSERT_TRUE(ExportShapesToFile(t, scene.Shapes(), file, &error));
    const QString live = RunReader(dataDir + "/dxf_reader.py", file, &error);
    // Compared text for text, so a change in the number format of the reader's output fails as
    // well.
    EXPECT_EQ(live.split('\n', Qt::SkipEmptyParts), expected) << qPrintable(error);
}
