/*
 * Builds small scenes, exports them through SVGTranslator and compares what comes out with exact
 * expected values. Most tests parse the exported bytes back into a DOM and look at tag names,
 * their order and attributes. Others write to a device or a folder, to see how failures are
 * reported and what is left on disk. One test holds a fixed scene against committed files, and
 * against live outside readers where those are installed. The order in which shapes are added to a
 * scene matters, since several expectations depend on element order.
 */
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "tests/translators/ExportTestSupport.h"
#include "translators/ExportFormat.h"
#include "translators/svg/SVGTranslator.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Makes a new translator for each call, so settings from one export cannot reach the next.
// Namespace processing is switched on in setContent, which the attributeNS lookup in the bitmap
// test relies on.
QDomDocument ExportDom(const std::vector<Shape *> &shapes, bool plain = false)
{
    SVGTranslator t;
    t.plainOutput = plain;
    QDomDocument doc;
    doc.setContent(ExportBytes(t, shapes), true);
    return doc;
}

// Lists only the direct children of the root, in document order. Shapes wrapped in a container
// element would show up as one name, so the lists below also prove that the output is flat.
QStringList ElementNames(const QDomDocument &doc)
{
    QStringList names;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

} // namespace

TEST(SvgExport, NumberFormat)
{
    // Trailing zeros and a bare decimal point are dropped, longer fractions are rounded, and a
    // negative value that rounds to zero must print as "0" and not "-0".
    const std::pair<double, const char *> cases[] = {
        {2.5, "2.5"}, {3.0, "3"}, {0.0, "0"}, {-2.5, "-2.5"}, {0.1234567, "0.123457"},
        {-0.0000001, "0"}, {100.0, "100"}};
    for (const auto &c : cases)
        EXPECT_EQ(FormatSvgNumber(c.first), QString::fromLatin1(c.second)) << c.first;
}

TEST(SvgExport, RectangleSizeViewBoxAndTransform)
{
    ExportScene scene;
    CutSetting *line = scene.Layer(0, CutType_Cut, Qt::black);
    // The rectangle is centred on (5, 2.5), so it covers 0 to 10 across and 0 to 5 up.
    scene.Own(ExportScene::Rect(5, 2.5, 10, 5), line);
    QDomDocument doc = ExportDom(scene.Shapes());
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.attribute("width"), "10.000mm");
    EXPECT_EQ(root.attribute("height"), "5.000mm");
    // With y negated, the document range 0 to 5 becomes -5 to 0, so the view box has to start at
    // -5.
    EXPECT_EQ(root.attribute("viewBox"), "0.000000 -5.000000 10.000000 5.000000");
    const QDomElement rect = root.firstChildElement();
    ASSERT_EQ(rect.tagName(), "rect");
    EXPECT_EQ(rect.attribute("x"), "-5");
    EXPECT_EQ(rect.attribute("y"), "-2.5");
    EXPECT_EQ(rect.attribute("width"), "10");
    EXPECT_EQ(rect.attribute("height"), "5");
    // Position and flip sit in the matrix, while x and y stay local to the centre. Local y of -2.5
    // maps to 2.5 - 2.5 = 0 and local 2.5 maps to -2.5 - 2.5 = -5, which fills the view box
    // exactly.
    EXPECT_EQ(rect.attribute("transform"), "matrix(1,0,0,-1,5,-2.5)");
    EXPECT_EQ(rect.attribute("style"), "stroke:#000000;stroke-width:0.050000mm;fill:none");

    // With MirrorY set the same scene is exported without a flip: the matrix shrinks to a plain
    // translation and the view box starts at 0.
    scene.env.prefs.MirrorY = true;
    doc = ExportDom(scene.Shapes());
    EXPECT_EQ(doc.documentElement().firstChildElement().attribute("transform"), "translate(5,2.5)");
    EXPECT_EQ(doc.documentElement().attribute("viewBox"), "0.000000 0.000000 10.000000 5.000000");
}

TEST(SvgExport, CircleEllipseAndGroups)
{
    ExportScene scene;
    CutSetting *line = scene.Layer(1, CutType_Cut, QColor(0, 0, 255));
    // Equal radii must give a circle element; the next shape, with radii 3 and 2, must stay an
    // ellipse.
    scene.Own(ExportScene::Ellipse(0, 0, 3, 3), line);
    scene.Own(ExportScene::Ellipse(10, 0, 3, 2), line);
    // The group itself has no cut setting; each child carries its own. The export writes the three
    // children straight under the root, with no element for the group.
    auto *group = scene.Own(new GroupShape, nullptr);
    for (int i = 0; i < 3; ++i) {
        PathShape *p = ExportScene::Square(20 + 5 * i, 0, 2);
        p->cutSetting = line;
        group->AddChild(p, false);
    }
    const QDomDocument doc = ExportDom(scene.Shapes());
    EXPECT_EQ(ElementNames(doc), QStringList({"circle", "ellipse", "path", "path", "path"}));
    const QDomElement circle = doc.documentElement().firstChildElement();
    EXPECT_EQ(circle.attribute("r"), "3");
    EXPECT_EQ(circle.attribute("cx"), "0");
    EXPECT_EQ(circle.attribute("cy"), "0");
    EXPECT_TRUE(circle.attribute("style").startsWith("stroke:#0000ff;stroke-width:"));
    const QDomElement path = doc.documentElement().lastChildElement();
    // The last square has i = 2, so its corner is at 20 + 5 * 2 = 30 and it spans 30 to 32. The
    // outline returns to its first point before the closing z.
    EXPECT_EQ(path.attribute("d"), "M30,0L32,0L32,2L30,2L30,0z");
}

TEST(SvgExport, FillLayerHolesBecomeOneEvenOddPath)
{
    ExportScene scene;
    CutSetting *line = scene.Layer(5, CutType_Cut, Qt::black);
    CutSetting *fill2 = scene.Layer(2, CutType_Scan, QColor(255, 0, 0));
    CutSetting *fill5 = scene.Layer(3, CutType_Scan, QColor(0, 255, 0));
    // The layer 3 square is added before the layer 2 squares on purpose: the export must still
    // write the red layer 2 path ahead of the green layer 3 one.
    scene.Own(ExportScene::Square(100, 0, 10), fill5);
    scene.Own(ExportScene::Square(0, 0, 20), fill2);
    scene.Own(ExportScene::Square(5, 5, 10), fill2);
    scene.Own(ExportScene::Square(50, 0, 5), line);

    QDomDocument doc = ExportDom(scene.Shapes());
    ASSERT_EQ(ElementNames(doc), QStringList({"path", "path", "path"}));
    QDomElement e = doc.documentElement().firstChildElement();
    EXPECT_TRUE(e.attribute("style").startsWith("stroke:#000000")); // direct first
    e = e.nextSiblingElement();
    // Under the even-odd rule the inner square is a hole whichever way the two outlines run, but
    // only if both are in the same path element.
    EXPECT_EQ(e.attribute("style"), "stroke:none;fill:#ff0000;fill-rule:evenodd");
    EXPECT_EQ(e.attribute("d").count('M'), 2); // square and its hole
    e = e.nextSiblingElement();
    EXPECT_EQ(e.attribute("style"), "stroke:none;fill:#00ff00;fill-rule:evenodd");

    // Plain output does not merge fills, so the four squares give four elements.
    doc = ExportDom(scene.Shapes(), true);
    EXPECT_EQ(ElementNames(doc).size(), 4);
}

TEST(SvgExport, EmptyListAndFailedWriteKeepTheOldFile)
{
    SVGTranslator t;
    // Starts as true so that the check below proves the export cleared it.
    bool ok = true;
    EXPECT_TRUE(ExportBytes(t, {}, &ok).isEmpty());
    EXPECT_FALSE(ok);
    {
        ExportScene scene;
        scene.Own(ExportScene::Square(0, 0, 1), scene.Layer(0, CutType_Cut, Qt::black));
        EXPECT_FALSE(ExportToRefusingDevice(t, scene.Shapes())); // write errors are reported
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("old.svg");
    {
        // The inner block destroys the QFile, which flushes and closes it before the export
        // touches the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    QString error;
    EXPECT_FALSE(ExportShapesToFile(t, {}, path, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed export must not have truncated or replaced the file that was already there.
    EXPECT_EQ(ReadFile(path), QByteArray("old contents"));
    // A folder that cannot be written: the export fails and says so.
    EXPECT_FALSE(ExportShapesToFile(t, {}, dir.filePath("missing/x.svg"), &error));

    ExportScene scene;
    scene.Own(ExportScene::Square(0, 0, 1), scene.Layer(0, CutType_Cut, Qt::black));
    ASSERT_TRUE(ExportShapesToFile(t, scene.Shapes(), path, &error)) << qPrintable(error);
    EXPECT_TRUE(ReadFile(path).contains("<svg"));
    // A successful export replaces the file in place and leaves no temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"old.svg"}));
}

// The export of a fixed scene as svgelements reads it: the committed reader output holds
// for the committed file, and the export must still produce that file byte for byte.
TEST(SvgExport, IndependentReaderSeesTheSameGeometry)
{
    ExportScene scene;
    CutSetting *line = scene.Layer(0, CutType_Cut, Qt::black);
    CutSetting *fill = scene.Layer(2, CutType_Scan, QColor(255, 0, 0));
    scene.Own(ExportScene::Rect(5, 2.5, 10, 5), line);
    scene.Own(ExportScene::Ellipse(30, 10, 4, 4), line);
    scene.Own(ExportScene::Polygon({{40, 0}, {50, 0}, {45, 8}}), line);
    scene.Own(ExportScene::Square(60, 0, 20), fill);
    scene.Own(ExportScene::Square(65, 5, 10), fill);
    SVGTranslator t;
    // The Inkscape query is matched to shapes by numeric id further down, so this export needs
    // ids.
    t.elementIds = 1;
    const QByteArray bytes = ExportBytes(t, scene.Shapes());
    const QString dataDir = QStringLiteral(KX_TEST_DATA_DIR);
    const QByteArray committed = CommittedExport(dataDir + "/export_scene.svg", bytes);
    EXPECT_EQ(bytes, committed)
        << "export changed: run data/make_export_fixtures.sh and check the reader's output";

    const QStringList expected = QString::fromUtf8(ReadFile(dataDir + "/export_scene.svg.txt"))
                                     .split('\n', Qt::SkipEmptyParts);
    // The reader gives page millimetres, y down from the top of the drawing (20 mm here):
    // a document box (x, y, w, h) reads back as (x, 20 - y - h) to (x + w, 20 - y).
    const struct {
        const char *tag;
        // Left, top, right and bottom, not a width and height. The circle at (30, 10) with radius
        // 4 has its document box at (26, 6) sized 8 by 8, so its top is 20 - 6 - 8 = 6 and its
        // bottom 20 - 6 = 14.
        double box[4];
    } boxes[] = {{"rect", {0, 15, 10, 20}},
                 {"circle", {26, 6, 34, 14}},
                 {"path", {40, 12, 50, 20}},
                 {"path", {60, 0, 80, 20}}};
    // Fatal, because the loop indexes four lines; the two fill squares share one line as a
    // compound path.
    ASSERT_EQ(expected.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QStringList f = expected[i].split(' ');
        // A tag followed by four box numbers is the minimum; further fields are allowed.
        ASSERT_GE(f.size(), 5);
        EXPECT_EQ(f[0], QString::fromLatin1(boxes[i].tag));
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(f[k + 1].toDouble(), boxes[i].box[k], 0.01) << qPrintable(expected[i]);
    }
    // The compound fill path holds the outer square and its hole.
    EXPECT_TRUE(expected[3].contains("65.0000,5.0000")) << qPrintable(expected[3]);

    // Inkscape's --query-all: "id,x,y,w,h" in px of the visual box (stroke included), so the
    // centres are compared, and the sizes within a stroke width.
    const QStringList queried = QString::fromUtf8(ReadFile(dataDir + "/export_scene.svg.query.txt"))
                                    .split('\n', Qt::SkipEmptyParts);
    // Used for the committed query and, when Inkscape is installed, for a live one, so both are
    // held to the same boxes.
    const auto checkQuery = [&boxes](const QStringList &lines) {
        // Pixels per millimetre: 96 px to the inch of 25.4 mm, about 3.78.
        const double px = 96.0 / 25.4;
        int checked = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(',');
            bool numeric = false;
            const int id = f[0].toInt(&numeric);
            // Query lines for other elements are skipped, which is why the count at the end is
            // needed: without it, output with no matching line would pass.
            if (!numeric || id < 1 || id > 4 || f.size() != 5)
                continue;
            // Ids follow the export order: the three direct shapes, then the compound path.
            const double *b = boxes[id - 1].box;
            const double x = f[1].toDouble() / px, y = f[2].toDouble() / px;
            const double w = f[3].toDouble() / px, h = f[4].toDouble() / px;
            // The triangle's sharp mitres reach out unevenly.
            const double centreTol = id == 3 ? 0.5 : 0.01, sizeTol = id == 3 ? 0.5 : 0.2;
            EXPECT_NEAR(x + w / 2, (b[0] + b[2]) / 2, centreTol) << qPrintable(line);
            EXPECT_NEAR(y + h / 2, (b[1] + b[3]) / 2, centreTol) << qPrintable(line);
            // A stroke adds half its width on each side, so sizes need more slack than centres do.
            EXPECT_NEAR(w, b[2] - b[0], sizeTol) << qPrintable(line);
            EXPECT_NEAR(h, b[3] - b[1], sizeTol) << qPrintable(line);
            ++checked;
        }
        EXPECT_EQ(checked, 4);
    };
    checkQuery(queried);

    QTemporaryDir dir;
    const QString file = dir.filePath("scene.svg");
    QString error;
    ASSERT_TRUE(ExportShapesToFile(t, scene.Shapes(), file, &error));
    if (!QStandardPaths::findExecutable("inkscape").isEmpty()) {
        QProcess inkscape;
        inkscape.start("inkscape", {"--query-all", file});
        // Also false if the process could not start or ran past a minute; either one ends the test
        // here.
        ASSERT_TRUE(inkscape.waitForFinished(60000));
        checkQuery(QString::fromUtf8(inkscape.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));
    }
    // The skip leaves the test at once, so it has to come after the checks that need no Python
    // module.
    if (!HavePythonModule("svgelements"))
        GTEST_SKIP() << "python3-svgelements is not installed; checked the committed reading only";
    const QString live = RunReader(dataDir + "/svg_reader.py", file, &error);
    // Compared as text, line by line, with no numeric tolerance.
    EXPECT_EQ(live.split('\n', Qt::SkipEmptyParts), expected) << qPrintable(error);
}

TEST(SvgExport, BitmapAsEmbeddedPng)
{
    ExportScene scene;
    auto *bitmap = new BitmapShape;
    QImage image(8, 4, QImage::Format_Grayscale8);
    image.fill(90);
    bitmap->SetImage(image, false, false, false);
    // Half sizes of 4 and 2 for an 8 by 4 image make one pixel one unit wide, and the translation
    // by (4, 2) puts the corner on the origin.
    bitmap->halfWidth = 4;
    bitmap->halfHeight = 2;
    bitmap->SetXForm(XForm::FromTranslation({4, 2}));
    scene.Own(bitmap, nullptr);
    const QDomDocument doc = ExportDom(scene.Shapes());
    const QDomElement e = doc.documentElement().firstChildElement();
    ASSERT_EQ(e.tagName(), "image");
    EXPECT_FALSE(e.hasAttribute("style"));
    EXPECT_EQ(e.attribute("x"), "-4");
    EXPECT_EQ(e.attribute("width"), "8");
    const QString href = e.attributeNS("http://www.w3.org/1999/xlink", "href");
    ASSERT_TRUE(href.startsWith("data:image/png;base64,"));
    // 22 is the length of the "data:image/png;base64," prefix checked just above.
    const QImage back = QImage::fromData(QByteArray::fromBase64(href.mid(22).toLatin1()), "PNG");
    EXPECT_EQ(back.size(), QSize(8, 4));
    EXPECT_EQ(qGray(back.pixel(3, 2)), 90);
}

TEST(SvgExport, ArrayCopiesAreWrittenOneByOne)
{
    ExportScene scene;
    // The source stays a shape of its own; the array adds the copies of the other cells.
    PathShape *square = scene.Own(ExportScene::Square(0, 0, 2), scene.Layer(0, CutType_Cut, Qt::black));
    auto *array = scene.Own(new ArrayShape, nullptr);
    array->AddSources({square});
    // Three columns make three cells. The source fills one and the array adds two copies, hence
    // three paths. The builder is changed directly, so InvalidateAll comes after it and before the
    // export.
    array->builder.columns = 3;
    array->InvalidateAll();
    const QDomDocument doc = ExportDom(scene.Shapes());
    EXPECT_EQ(ElementNames(doc), QStringList({"path", "path", "path"}));
    // Again: the array still makes its copies after an export.
    EXPECT_EQ(ElementNames(ExportDom(scene.Shapes())).size(), 3);
}
