/*
 * Exports small scenes through AIExporter and checks the result as PostScript text and as a
 * picture. The text tests cut the bytes into lines and compare the path operators and the bounding
 * box in points. The picture test draws the same shapes with Qt and measures how much ink differs
 * from a Ghostscript rendering. The last test compares the translators the registry hands out with
 * directly built exporters, byte for byte.
 */
#include "core/document/CurrentProject.h"
#include "tests/translators/ExportTestSupport.h"
#include "translators/ExportFormat.h"
#include "translators/TranslatorRegistry.h"
#include "translators/dxf/DxfR12Exporter.h"
#include "translators/pdf/AIExporter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Empty parts are dropped, so a newline at the end of the file adds no blank entry and last() is
// the last written line.
QStringList Lines(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes).split('\n', Qt::SkipEmptyParts);
}

// Returns what stands between the pen setup line and the first "LB", both excluded: the colour
// operator, then the path operators. The setup line is matched whole, so a change to any of its
// values moves the start of the slice to the top of the file.
QStringList PathLines(const QStringList &lines)
{
    const int from = lines.indexOf("0 J 0 j 1 w 10 M []0 d") + 1;
    const int to = lines.indexOf("LB");
    return lines.mid(from, to - from);
}

// The scene drawn by Qt as the shim draws the file: points, 20 pt margin, y up, 144 dpi.
QImage RenderWithQt(const std::vector<Shape *> &shapes)
{
    // 600 x 400 pixels at 2 pixels a point is a page of 300 x 200 points. The transforms below put
    // the origin at pixel (40, 360), 20 points from the left and bottom edges, and a length of 10
    // mm becomes 28.35 points or 56.7 pixels.
    QImage image(600, 400, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, -2);
    painter.translate(20, -200 + 20);
    painter.scale(72 / 25.4, 72 / 25.4);
    // The painter's unit is now the millimetre, so this width is one point, two pixels in the
    // image.
    QPen pen(Qt::black, 25.4 / 72);
    painter.setPen(pen);
    for (Shape *s : shapes) {
        PathShape *path = s->OutlinePath();
        // Applied to the points and not to the painter, so that a shape's own scale does not
        // change the stroke width.
        const XForm f = s->FullTransform();
        QPainterPath qp;
        int previousEnd = -1;
        for (const Prim &pr : path->prims) {
            const Vert &a = path->verts[pr.start], &b = path->verts[pr.end];
            const auto q = [&f](const Point2 &p) { const Point2 m = f.Map(p); return QPointF(m.x, m.y); };
            // A prim that does not begin at the vertex where the last one ended starts a new
            // subpath; without the move a line would join the two. No vertex has index -1, so the
            // first prim always moves.
            if (pr.start != previousEnd)
                qp.moveTo(q(a.pos));
            if (pr.kind == PRIM_CUBIC)
                qp.cubicTo(q(a.out), q(b.in), q(b.pos));
            else
                qp.lineTo(q(b.pos));
            previousEnd = pr.end;
        }
        painter.drawPath(qp);
    }
    return image;
}

// Fraction of pixels dark in one image but not within a pixel of a dark one in the other.
double Mismatch(const QImage &a, const QImage &b)
{
    // The limit of 160 is looser than the 100 that counts as ink below, so an antialiased edge
    // that falls a little differently still finds its partner.
    const auto dark = [](const QImage &img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < img.width() && py < img.height()
                    && qGray(img.pixel(px, py)) < 160)
                    return true;
            }
        return false;
    };
    int inked = 0, missing = 0;
    // Both directions are counted: strokes missing from either image raise the result.
    for (const QImage *one : {&a, &b}) {
        const QImage &other = one == &a ? b : a;
        for (int y = 0; y < one->height(); ++y)
            for (int x = 0; x < one->width(); ++x)
                if (qGray(one->pixel(x, y)) < 100) {
                    ++inked;
                    if (!dark(other, x, y))
                        ++missing;
                }
    }
    // Two blank images give 1.0, so a rendering without ink cannot pass as a match.
    return inked ? double(missing) / inked : 1.0;
}

} // namespace

TEST(AIExport, SquarePathColourAndBoundingBoxInPoints)
{
    ExportScene scene;
    scene.Own(ExportScene::Square(0, 0, 10), scene.Layer(0, CutType_Cut, QColor(255, 0, 0)));
    AIExporter t;
    QStringList lines = Lines(ExportBytes(t, scene.Shapes()));
    EXPECT_EQ(lines.first(), "%!PS-Adobe-3.0");
    // Red becomes the CMYK stroke colour 0 1 1 0, and 10 mm is 10 * 72 / 25.4 = 28.346458 points.
    // The outline returns to its first point before "s" closes it.
    EXPECT_EQ(PathLines(lines), QStringList({"0 1 1 0 K", "0 0 m", "28.346458 0 L",
                                             "28.346458 28.346458 L", "0 28.346458 L",
                                             "0 0 L", "s"}));
    EXPECT_EQ(lines.last(), "%%EOF");
    EXPECT_TRUE(lines.contains("%%BoundingBox: 0 0 29 29"));

    // Mirroring negates y, so the box now reaches down to -28.35, which rounds outwards to -29.
    scene.env.prefs.MirrorY = true;
    lines = PathLines(Lines(ExportBytes(t, scene.Shapes())));
    EXPECT_EQ(lines[3], "28.346458 -28.346458 L");
    EXPECT_TRUE(Lines(ExportBytes(t, scene.Shapes())).contains("%%BoundingBox: 0 -29 29 0"));
}

TEST(AIExport, BoundingBoxSubpathsAndOpenPaths)
{
    ExportScene scene;
    CutSetting *cut = scene.Layer(0, CutType_Cut, Qt::black);
    scene.Own(ExportScene::Square(10, 10, 10), cut);
    AIExporter t;
    // 10 mm and 20 mm in points: 28.35 and 56.69.
    EXPECT_TRUE(Lines(ExportBytes(t, scene.Shapes())).contains("%%BoundingBox: 28 28 57 57"));

    PathShape *two = ExportScene::Square(0, 0, 5);
    two->AppendFrom(*std::unique_ptr<PathShape>(ExportScene::Square(10, 0, 5)));
    scene.Own(two, cut);
    scene.Own(ExportScene::Polygon({{0, 20}, {5, 20}, {5, 25}}, false), cut);
    const QStringList lines = PathLines(Lines(ExportBytes(t, scene.Shapes())));
    // One closed square from before and the two subpaths of the joined shape give three "s"; the
    // open polygon, added last, gives the single "S".
    EXPECT_EQ(lines.count("s"), 3);
    EXPECT_EQ(lines.count("S"), 1);
    EXPECT_EQ(lines.last(), "S");
}

TEST(AIExport, EmptyListWritesNothing)
{
    AIExporter t;
    // Starts as true so that the check below proves the export reported the failure.
    bool ok = true;
    EXPECT_TRUE(ExportBytes(t, {}, &ok).isEmpty());
    EXPECT_FALSE(ok);
    {
        ExportScene scene;
        scene.Own(ExportScene::Square(0, 0, 1), scene.Layer(0, CutType_Cut, Qt::black));
        EXPECT_FALSE(ExportToRefusingDevice(t, scene.Shapes())); // write errors are reported
    }
}

// The committed file rendered by Ghostscript (committed picture) matches Qt's drawing of the
// same shapes; with Ghostscript installed the file is rendered again live.
TEST(AIExport, GhostscriptRenderingMatchesTheShapes)
{
    ExportScene scene;
    CutSetting *cut = scene.Layer(0, CutType_Cut, Qt::black);
    scene.Own(ExportScene::Square(5, 5, 30), cut);
    scene.Own(ExportScene::Ellipse(60, 20, 15, 10), cut);
    scene.Own(ExportScene::Rect(25, 50, 30, 15, 4), cut);
    scene.Own(ExportScene::Polygon({{50, 40}, {80, 45}, {65, 60}}, false), cut);
    AIExporter t;
    const QByteArray bytes = ExportBytes(t, scene.Shapes());
    const QString dataDir = QStringLiteral(KX_TEST_DATA_DIR);
    const QByteArray committed = CommittedExport(dataDir + "/export_scene.ai", bytes);
    // The creator line names the running program; the rest must match the committed file.
    const auto body = [](const QByteArray &b) {
        QList<QByteArray> l = b.split('\n');
        // The creator line has to stay the second line of the file for this to remove the right
        // one.
        l.removeAt(1);
        return l.join('\n');
    };
    // Compared before the pictures, because the committed rendering only speaks for the current
    // export while both texts agree.
    EXPECT_EQ(body(bytes), body(committed))
        << "export changed: run data/make_export_fixtures.sh and check the rendering";
    const QImage expected = RenderWithQt(scene.Shapes());
    const QImage rendered(dataDir + "/export_scene.ai.png");
    ASSERT_FALSE(rendered.isNull());
    EXPECT_LT(Mismatch(rendered.convertToFormat(QImage::Format_Grayscale8), expected), 0.02);

    // The skip leaves the test here, so the checks that need no Ghostscript must come before it.
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed; checked the committed rendering only";
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(ExportShapesToFile(t, scene.Shapes(), dir.filePath("s.ai"), &error));
    QProcess gs;
    gs.start("sh", {dataDir + "/render_ai.sh", dir.filePath("s.ai"), dir.filePath("s.png")});
    // This is also true when the script ends with an error; the null check on its picture catches
    // that and prints what it wrote to stderr.
    ASSERT_TRUE(gs.waitForFinished(60000));
    const QImage live(dir.filePath("s.png"));
    ASSERT_FALSE(live.isNull()) << gs.readAllStandardError().constData();
    EXPECT_LT(Mismatch(live.convertToFormat(QImage::Format_Grayscale8), expected), 0.02);
}

// The menu's export goes through the registry: ".ai" and ".dxf" give the translators that
// import those formats, and their export writes what the exporters write.
TEST(AIExport, RegistryTranslatorsExportAiAndDxf)
{
    ExportScene scene;
    scene.Own(ExportScene::Square(0, 0, 10), scene.Layer(0, CutType_Cut, QColor(255, 0, 0)));
    for (const char *ext : {"ai", "dxf"}) {
        std::unique_ptr<Translator> viaRegistry(
            CreateTranslatorForExtension(QString::fromLatin1(ext), TranslatorExport));
        ASSERT_TRUE(viaRegistry) << ext;
        std::unique_ptr<Translator> direct;
        if (QByteArray(ext) == "ai")
            direct = std::make_unique<AIExporter>();
        else
            direct = std::make_unique<DxfR12Exporter>();
        const QByteArray bytes = ExportBytes(*viaRegistry, scene.Shapes());
        // Two empty exports would compare equal below, so each must first have written something.
        EXPECT_FALSE(bytes.isEmpty()) << ext;
        EXPECT_EQ(bytes, ExportBytes(*direct, scene.Shapes())) << ext;
    }
}
