#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/RectShape.h"
#include "tests/translators/svg/SvgTestSupport.h"
#include "translators/svg/SvgDocument.h"
#include "translators/svg/SvgLimits.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <cmath>

namespace {

using kxtest::ImportEnv;
using kxtest::ImportSvg;
using kxtest::SvgImport;

const QString kLine = QStringLiteral("<line x1=\"0\" y1=\"0\" x2=\"30\" y2=\"40\" stroke=\"red\"/>");

// Where the user-unit point (30, 40) lands in design millimetres.
Point2 Landing(const QString &rootAttributes)
{
    const SvgImport imp = ImportSvg(kLine, rootAttributes);
    PathShape *p = imp.Path(0);
    return p ? p->verts[1].pos : Point2(NAN, NAN);
}

TEST(SvgDocument, UnitsAndViewportFollowTheUnitRules)
{
    ImportEnv env;
    const float px = 25.4f / 96.0f, pt = 25.4f / 72.0f;
    struct Case
    {
        const char *root;
        float x, y;
    } cases[] = {
        {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\"", 15, -20},
        {"width=\"100\" height=\"50\"", 30 * px, -40 * px},
        {"viewBox=\"0 0 100 100\"", 30 * px, -40 * px},
        {"", 30, -40},
        {"width=\"50%\" height=\"50%\" viewBox=\"0 0 200 100\"", 30 * 0.5f * px, -40 * 0.5f * px},
        {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200\"", 30 * px, -40 * px},
        {"width=\"4in\" height=\"2in\" viewBox=\"0 0 400 200\"", 30 * 0.254f, -40 * 0.254f},
        {"width=\"72pt\" height=\"72pt\" viewBox=\"0 0 72 72\"", 30 * pt, -40 * pt},
        // Without a viewBox a user unit is a px whatever units size the viewport.
        {"width=\"72pt\" height=\"72pt\"", 30 * px, -40 * px},
        {"width=\"2cm\" height=\"1cm\"", 30 * px, -40 * px},
        {"width=\"4in\" height=\"288pt\"", 30 * px, -40 * px},
        {"width=\"100mm\"", 30 * px, -40 * px},
        // A side not given follows the viewBox's aspect.
        {"width=\"100mm\" viewBox=\"0 0 200 100\"", 15, -20},
        {"height=\"50mm\" viewBox=\"0 0 200 100\"", 15, -20},
        // A viewBox of another aspect than its viewport: preserveAspectRatio.
        {"width=\"100mm\" height=\"100mm\" viewBox=\"0 0 200 100\"", 15, -45},
        {"width=\"100mm\" height=\"100mm\" viewBox=\"0 0 200 100\" "
         "preserveAspectRatio=\"xMinYMin\"", 15, -20},
        {"width=\"100mm\" height=\"100mm\" viewBox=\"0 0 200 100\" "
         "preserveAspectRatio=\"xMaxYMax slice\"", -70, -40},
        {"width=\"100mm\" height=\"100mm\" viewBox=\"0 0 200 100\" "
         "preserveAspectRatio=\"none\"", 15, -40},
        // The viewBox origin moves with the viewBox scale.
        {"width=\"100mm\" height=\"50mm\" viewBox=\"10 20 200 100\"", 10, -10},
        {"width=\"120mm\" height=\"90mm\" viewBox=\"-20 -10 240 180\"", 25, -25},
        // A viewBox without width maps nothing and is left out.
        {"width=\"10mm\" height=\"10mm\" viewBox=\"0 0 0 100\"", 30 * px, -40 * px},
    };
    for (const Case &c : cases) {
        const Point2 p = Landing(QString::fromLatin1(c.root));
        EXPECT_NEAR(p.x, c.x, 1e-4) << c.root;
        EXPECT_NEAR(p.y, c.y, 1e-4) << c.root;
    }
}

TEST(SvgDocument, PixelsAre72PerInchWhenTheSettingIsOff)
{
    ImportEnv env;
    env.prefs.Svg96dpi = false;
    const Point2 p = Landing(QStringLiteral("width=\"100\" height=\"50\""));
    EXPECT_NEAR(p.x, 30 * 25.4f / 72.0f, 1e-4);
}

TEST(SvgDocument, MirrorsMoveTheWholeDrawing)
{
    ImportEnv env;
    const QString root = QStringLiteral("width=\"100mm\" height=\"50mm\" viewBox=\"10 20 200 100\"");
    const Point2 plain = Landing(root);
    env.prefs.MirrorX = true;
    const Point2 mx = Landing(root);
    env.prefs.MirrorX = false;
    env.prefs.MirrorY = true;
    const Point2 my = Landing(root);
    EXPECT_FLOAT_EQ(mx.x, -plain.x);
    EXPECT_FLOAT_EQ(mx.y, plain.y);
    EXPECT_FLOAT_EQ(my.x, plain.x);
    EXPECT_FLOAT_EQ(my.y, -plain.y);
    // Higher in the file is higher in the design.
    EXPECT_LT(plain.y, 0.0f);
}

TEST(SvgDocument, GroupsPrefixesAndSkippedElements)
{
    ImportEnv env;
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<g transform=\"translate(5,0)\"><svg:path xmlns:svg=\"http://www.w3.org/2000/svg\" "
        "d=\"M0 0 L1 0\" stroke=\"red\"/></g>"
        "<a><path d=\"M0 0 L1 0\" stroke=\"red\"/></a>"
        "<g><path d=\"M0 5 L1 5\" stroke=\"blue\"/><path d=\"M0 6 L1 6\" stroke=\"blue\"/></g>"
        "<title><path d=\"M0 0 L1 0\" stroke=\"red\"/></title>"));
    ASSERT_TRUE(imp.result);
    // The one-child group is dissolved into its child; the two-child group stays.
    Shape *first = imp.Group()->FirstChild();
    ASSERT_EQ(first->Type(), Shape::Type_Path);
    EXPECT_FLOAT_EQ(static_cast<PathShape *>(first)->verts[0].pos.x, 5.0f);
    Shape *second = GroupShape::NextSibling(first);
    ASSERT_TRUE(second && second->Type() == Shape::Type_Group);
    EXPECT_EQ(GroupShape::NextSibling(second), nullptr);
    EXPECT_EQ(imp.Leaves().size(), 3u);
}

TEST(SvgDocument, DefinitionsSymbolsAndUse)
{
    ImportEnv env;
    // Every defs is read; a use before its symbol finds it as well (leaves 0 and 1).
    SvgImport imp = ImportSvg(QStringLiteral(
        "<defs><path id=\"p\" d=\"M0 0 L10 0\"/><circle id=\"c\" r=\"2\" stroke=\"#00e000\"/></defs>"
        "<defs><path id=\"q\" d=\"M0 0 L10 0\"/></defs>"
        "<use xlink:href=\"#s\"/>"
        "<symbol id=\"s\"><path d=\"M0 0 L0 3\"/><path d=\"M1 0 L1 3\"/></symbol>"
        "<use xlink:href=\"#p\" x=\"5\" y=\"7\" stroke=\"red\"/>"
        "<use xlink:href=\"#c\" stroke=\"blue\"/>"
        "<use xlink:href=\"#q\" stroke=\"red\"/>"
        "<use xlink:href=\"#s\" x=\"20\" stroke=\"#0000ff\"/>"
        "<use href=\"#p\" y=\"50\" stroke=\"#ff0000\"/>"));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 8u);
    EXPECT_EQ(kxtest::DocumentPoints(leaves[1]).front().x, 1.0f);
    // The path copy takes the use's colour; the circle keeps the colour it was drawn with.
    EXPECT_EQ(leaves[2]->cutSetting, CutSettingForLayer(2, false));
    std::vector<Point2> pts = kxtest::DocumentPoints(leaves[2]);
    EXPECT_FLOAT_EQ(pts.front().x, 5.0f);
    EXPECT_FLOAT_EQ(pts.front().y, -7.0f);
    EXPECT_EQ(leaves[3]->Type(), Shape::Type_Ellipse);
    EXPECT_EQ(leaves[3]->cutSetting, CutSettingForLayer(3, false));
    // A second defs is read as well.
    EXPECT_EQ(leaves[4]->cutSetting, CutSettingForLayer(2, false));
    // The symbol's paths have no paint of their own: they take the use's.
    EXPECT_EQ(leaves[0]->cutSetting, CutSettingForLayer(0, false));
    EXPECT_NE(leaves[5]->cutSetting, leaves[0]->cutSetting);
    EXPECT_EQ(leaves[5]->cutSetting, leaves[6]->cutSetting);
    EXPECT_FLOAT_EQ(kxtest::DocumentPoints(leaves[6]).front().x, 21.0f);
    EXPECT_FLOAT_EQ(kxtest::DocumentPoints(leaves[7]).front().y, -50.0f);
}

TEST(SvgDocument, DefinitionsInsideTransformedGroupsAreNotTransformedTwice)
{
    ImportEnv env;
    // As plotting programs write their glyphs: the group's transform reaches the copy once.
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<g transform='translate(10 20) scale(2)'>"
        "<defs><path id='glyph' d='M0 0 L5 0' transform='scale(0.5)'/></defs>"
        "<use xlink:href='#glyph' x='1' stroke='red'/></g>"));
    ASSERT_EQ(imp.Leaves().size(), 1u);
    const std::vector<Point2> pts = kxtest::DocumentPoints(imp.Leaves()[0]);
    EXPECT_FLOAT_EQ(pts.front().x, 12.0f);
    EXPECT_FLOAT_EQ(pts.back().x, 17.0f);
    EXPECT_FLOAT_EQ(pts.back().y, -20.0f);
}

TEST(SvgDocument, UseSizesOnlyViewportsAndSurvivesAFlatDefinition)
{
    ImportEnv env;
    SvgImport imp = ImportSvg(QStringLiteral(
        "<defs><rect id=\"r\" width=\"10\" height=\"5\" stroke=\"red\"/>"
        "<path id=\"v\" d=\"M0 0 L0 10\"/>"
        "<symbol id=\"s\" viewBox=\"0 0 10 10\"><path d=\"M0 0 L10 0\" stroke=\"red\"/></symbol>"
        "</defs>"
        "<use xlink:href=\"#r\" width=\"20\" height=\"20\"/>"
        "<use xlink:href=\"#r\" width=\"50%\" height=\"200%\"/>"
        "<use xlink:href=\"#v\" width=\"20\" height=\"20\" stroke=\"red\"/>"
        "<use xlink:href=\"#s\" width=\"20\" height=\"20\"/>"
        "<use xlink:href=\"#s\" width=\"50%\" height=\"50%\"/>"));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 5u);
    // A plain shape keeps its size whatever the use's width and height say.
    for (int i : {0, 1}) {
        EXPECT_NEAR(leaves[size_t(i)]->Bounds().width, 10.0f, 1e-3) << i;
        EXPECT_NEAR(leaves[size_t(i)]->Bounds().height, 5.0f, 1e-3) << i;
    }
    const Rect2 &b = leaves[2]->Bounds();
    EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.width));
    EXPECT_NEAR(b.height, 10.0f, 1e-3);
    // A symbol's viewBox fills the use's size, percentages of the document's 100 by 100.
    EXPECT_NEAR(leaves[3]->Bounds().width, 20.0f, 1e-3);
    EXPECT_NEAR(leaves[4]->Bounds().width, 50.0f, 1e-3);
}

TEST(SvgDocument, NestedUseIsCappedAndSaysSo)
{
    ImportEnv env;
    // Each level repeats the one below ten times: a million copies at the top.
    auto levels = [](int top) {
        QString defs = QStringLiteral("<path id=\"a0\" d=\"M0 0 L1 0\"/>");
        for (int level = 1; level <= top; ++level) {
            defs += QStringLiteral("<g id=\"a%1\">").arg(level);
            for (int i = 0; i < 10; ++i)
                defs += QStringLiteral("<use xlink:href=\"#a%1\" x=\"%2\"/>").arg(level - 1).arg(i);
            defs += QStringLiteral("</g>");
        }
        return defs;
    };
    const QString defs = levels(6);
    EXPECT_LT(defs.size(), 3000);
    SvgImport imp = ImportSvg(QStringLiteral("<defs>%1</defs><use xlink:href=\"#a6\" stroke=\"red\"/>"
                                             "<path d=\"M0 0 L5 5\" stroke=\"blue\"/>")
                                  .arg(defs));
    ASSERT_TRUE(imp.result);
    EXPECT_LE(imp.Leaves().size(), 200001u);
    EXPECT_FALSE(imp.translator->Warning().isEmpty());
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages()[0].contains(QStringLiteral("use")));

    // Below the limit nothing is left out.
    SvgImport small;
    small.translator->useCopyLimit = 1000;
    const QString doc = QStringLiteral("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs>%1</defs>"
                                       "<use xlink:href=\"#a2\" stroke=\"red\"/></svg>")
                            .arg(levels(2));
    kxtest::RunImport(small, doc.toUtf8());
    ASSERT_TRUE(small.result);
    EXPECT_EQ(small.Leaves().size(), 100u);
    EXPECT_TRUE(small.translator->Warning().isEmpty());
}

TEST(SvgDocument, DeepNestingIsCutOffWithoutHarm)
{
    ImportEnv env;
    auto nested = [](int levels) {
        QString body;
        for (int i = 0; i < levels; ++i)
            body += QStringLiteral("<g>");
        body += QStringLiteral("<path d=\"M0 0 L1 1\" stroke=\"red\"/>");
        for (int i = 0; i < levels; ++i)
            body += QStringLiteral("</g>");
        return body + QStringLiteral("<path d=\"M0 0 L2 2\" stroke=\"red\"/>");
    };
    // Content deeper than the reader follows is left out, and the import says so.
    const SvgImport imp = ImportSvg(nested(1000));
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.Leaves().size(), 1u);
    EXPECT_FALSE(imp.translator->Warning().isEmpty());
    // A file nested deeper than the parser can bear is refused before it is parsed.
    ImportEnv::Messages().clear();
    const SvgImport refused = ImportSvg(nested(200000));
    EXPECT_FALSE(refused.result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages()[0].contains(QStringLiteral("4096")));
    // Also when a fault before the depth hands the file to the DOM reader.
    ImportEnv::Messages().clear();
    const SvgImport faulty =
        ImportSvg(QStringLiteral("<path d='M0 0' d='M1 1'/><!-- <g> --><g a='>'/>") + nested(200000));
    EXPECT_FALSE(faulty.result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages()[0].contains(QStringLiteral("4096")));
    ImportEnv::Messages().clear();
    const SvgImport shallow =
        ImportSvg(QStringLiteral("<path d='M0 0' d='M1 1' stroke='red'/><!-- <g><g> -->") + nested(4000));
    EXPECT_TRUE(shallow.result);
}

TEST(SvgDocument, MalformedFilesSayWhereAndTouchNothing)
{
    ImportEnv env;
    Project project;
    kxtest::ScopedProject scoped(&project);
    SvgImport imp;
    kxtest::RunImport(imp, QByteArray("<svg>\n  <path d=\"M0 0 L1 1\" stroke=\"red\">\n</svg>"));
    EXPECT_FALSE(imp.result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    const QString m = ImportEnv::Messages()[0];
    EXPECT_TRUE(m.startsWith(QStringLiteral("Error parsing SVG|An error occurred while reading:\n")))
        << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral(" - on line 3, column "))) << m.toStdString();
    EXPECT_EQ(project.LinkCount(), 0);
    EXPECT_EQ(project.ShapeCount(), 0);

    // Nothing drawable: no result and no message.
    ImportEnv::Messages().clear();
    for (const char *doc : {"<svg/>", "<svg><path d=\"M0 0 L1 1\" stroke=\"none\"/></svg>",
                            "<svg><path d=\"L1 1\" stroke=\"red\"/></svg>"}) {
        SvgImport none;
        kxtest::RunImport(none, QByteArray(doc));
        EXPECT_FALSE(none.result) << doc;
    }
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());
    SvgImport empty;
    EXPECT_EQ(empty.translator->Import(nullptr, 0), nullptr);
}

QByteArray Gzip(const QByteArray &data)
{
    z_stream zs = {};
    deflateInit2(&zs, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

TEST(SvgDocument, CompressedFilesAreReadWithinTheirCap)
{
    ImportEnv env;
    const QByteArray doc("<svg><path d=\"M0 0 L1 1\" stroke=\"red\"/></svg>");
    SvgImport ok;
    kxtest::RunImport(ok, Gzip(doc));
    ASSERT_TRUE(ok.result);
    EXPECT_EQ(ok.Leaves().size(), 1u);

    // A small file that unpacks beyond the cap is refused before it is parsed.
    SvgImport bomb;
    bomb.translator->inflateLimit = 1 << 20;
    kxtest::RunImport(bomb, Gzip(doc + QByteArray(4 << 20, ' ')));
    EXPECT_FALSE(bomb.result);
    SvgImport damaged;
    kxtest::RunImport(damaged, Gzip(doc).left(20));
    EXPECT_FALSE(damaged.result);
    ASSERT_EQ(ImportEnv::Messages().size(), 2);
    EXPECT_TRUE(ImportEnv::Messages()[0].contains(QStringLiteral("1048576")));
    EXPECT_TRUE(ImportEnv::Messages()[1].contains(QStringLiteral("damaged")));
}

TEST(SvgDocument, ColoursGiveLayersAndTagsAreCleared)
{
    ImportEnv env;
    const SvgImport imp = ImportSvg(QStringLiteral(
        "<path d=\"M0 0 L1 1\" stroke=\"#ff0000\"/><path d=\"M0 0 L1 2\" stroke=\"blue\"/>"
        "<path d=\"M0 0 L1 3\" stroke=\"#fe0000\"/><path d=\"M0 0 L1 4\"/>"));
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves[0]->cutSetting, CutSettingForLayer(2, false));
    EXPECT_EQ(leaves[1]->cutSetting, CutSettingForLayer(1, false));
    EXPECT_EQ(leaves[2]->cutSetting, CutSettingForLayer(10, false));
    // No colour anywhere counts as black.
    EXPECT_EQ(leaves[3]->cutSetting, CutSettingForLayer(0, false));
    for (Shape *s : leaves)
        EXPECT_EQ(s->originTag, 0u);
}

} // namespace

namespace {

// Bounds (x, y of the lower left corner, width, height in mm) of each leaf a body gives in a
// 100 mm document of 100 user units.
struct BoundsCase
{
    const char *body;
    std::vector<std::array<float, 4>> leaves;
};

void CheckBounds(const std::vector<BoundsCase> &cases)
{
    for (const BoundsCase &c : cases) {
        const SvgImport imp = ImportSvg(QString::fromLatin1(c.body),
                                        QStringLiteral("width='100mm' height='100mm' "
                                                       "viewBox='0 0 100 100'"));
        const std::vector<Shape *> s = imp.Leaves();
        ASSERT_EQ(s.size(), c.leaves.size()) << c.body;
        for (size_t i = 0; i < s.size(); ++i) {
            const Rect2 &b = s[i]->Bounds();
            const std::array<float, 4> &e = c.leaves[i];
            EXPECT_NEAR(b.x, e[0], 2e-3f) << c.body << " leaf " << i;
            EXPECT_NEAR(b.y, e[1], 2e-3f) << c.body << " leaf " << i;
            EXPECT_NEAR(b.width, e[2], 2e-3f) << c.body << " leaf " << i;
            EXPECT_NEAR(b.height, e[3], 2e-3f) << c.body << " leaf " << i;
        }
    }
}



TEST(SvgDocument, NestedViewportsAndSymbolsScaleInUserUnits)
{
    ImportEnv env;
    CheckBounds({
        // A nested svg without a viewBox moves its content to x, y of the parent's space,
        // after the parent's transform; percentages are of its own size.
        {"<g transform='translate(10 5)'><svg x='20' y='10' width='40' height='20'>"
         "<line stroke='red' x1='0' y1='0' x2='50%' y2='100%'/></svg></g>",
         {{30, -35, 20, 20}}},
        // A symbol's viewBox maps into the use's width and height, in user units.
        {"<defs><symbol id='m' viewBox='0 0 4 4'><path stroke='red' d='M0 0 L4 4'/></symbol>"
         "</defs><use href='#m' x='50' y='10' width='20' height='20'/>",
         {{50, -30, 20, 20}}},
        // Meet keeps the aspect and centres: 40 by 20 holds a 20 by 20 square in its middle.
        {"<defs><symbol id='m' viewBox='0 0 4 4'><path stroke='red' d='M0 0 L4 4'/></symbol>"
         "</defs><use xlink:href='#m' x='10' y='10' width='40' height='20'/>",
         {{20, -30, 20, 20}}},
        // A use of a nested svg sizes its viewport.
        {"<defs><svg id='v' viewBox='0 0 10 10'><rect stroke='red' width='10' height='10'/>"
         "</svg></defs><use xlink:href='#v' width='30' height='30' x='5'/>",
         {{5, -30, 30, 30}}},
        // An empty viewport draws nothing.
        {"<svg width='0' height='10'><rect stroke='red' width='10' height='10'/></svg>", {}},
    });
}

TEST(SvgDocument, ClonesOfDrawnShapesAndOfClones)
{
    ImportEnv env;
    CheckBounds({
        // As Inkscape writes clones: the original in a layer, the clone beside it.
        {"<g id='layer1' stroke='red'><rect id='r' x='5' y='5' width='10' height='10'/>"
         "<use id='c1' xlink:href='#r' transform='translate(20 0)'/>"
         "<use href='#c1' transform='translate(0 20)'/></g>",
         {{5, -15, 10, 10}, {25, -15, 10, 10}, {25, -35, 10, 10}}},
        // A use may come before what it names.
        {"<use href='#p' x='50'/><path id='p' stroke='red' d='M5 60 L25 80'/>",
         {{55, -80, 20, 20}, {5, -80, 20, 20}}},
        // References back into themselves end.
        {"<g id='a' stroke='red'><path d='M0 0 L1 1'/><use href='#a' x='5'/></g>",
         {{0, -1, 1, 1}}},
        {"<use id='u' href='#u'/><path stroke='red' d='M0 0 L1 1'/>", {{0, -1, 1, 1}}},
    });
}

TEST(SvgDocument, ContentThatIsNotDrawnIsNotImported)
{
    ImportEnv env;
    CheckBounds({
        // An Inkscape layer hidden in the window, by style, attribute or class.
        {"<g style='display:none'><path stroke='red' d='M0 0 L9 9'/></g>"
         "<path display='none' stroke='red' d='M0 0 L9 9'/>"
         "<style>.off { display: none }</style><rect class='off' width='5' height='5' stroke='red'/>"
         "<path stroke='red' d='M1 1 L2 2'/>",
         {{1, -2, 1, 1}}},
        // visibility is inherited, and a child may show itself again.
        {"<g visibility='hidden' stroke='red'><path d='M0 0 L9 9'/>"
         "<path style='visibility:visible' d='M1 1 L2 2'/></g>",
         {{1, -2, 1, 1}}},
        // Clip paths, masks, markers and patterns are not drawn where they stand.
        {"<clipPath id='c'><rect width='50' height='50'/></clipPath>"
         "<mask id='m'><rect width='50' height='50' fill='white'/></mask>"
         "<marker id='k'><path d='M0 0 L3 3' stroke='red'/></marker>"
         "<pattern id='p' width='4' height='4'><path d='M0 0 L4 4' stroke='red'/></pattern>"
         "<path stroke='red' d='M1 1 L2 2' clip-path='url(#c)'/>",
         {{1, -2, 1, 1}}},
    });
    EXPECT_TRUE(ImportEnv::Messages().isEmpty()); // the clip cut nothing

    // A clip that cuts, written after its use: the path keeps what lies inside it.
    const SvgImport cut = ImportSvg(QStringLiteral(
        "<path stroke='red' d='M0 0 L40 40' clip-path='url(#c)'/>"
        "<clipPath id='c'><rect width='10' height='10'/></clipPath>"));
    ASSERT_EQ(cut.Leaves().size(), 1u);
    EXPECT_NEAR(cut.Leaves()[0]->Bounds().width, 10.0f, 1e-3f);
    EXPECT_TRUE(cut.translator->Warning().isEmpty());
}

// Whether the tree holds what Qt's DOM reader makes of the same bytes (its reading before
// this tree), with the characters the tree keeps: under text elements every node, under
// style elements text and CDATA.
bool SameTree(const QDomNode &dom, const SvgNode &mine, int context, QString &where)
{
    SvgNode m = mine.firstChild();
    for (QDomNode d = dom.firstChild(); !d.isNull(); d = d.nextSibling()) {
        int inner = context;
        if (d.isElement()) {
            const QString tag = d.toElement().tagName();
            const QString local = tag.mid(tag.lastIndexOf(QLatin1Char(':')) + 1);
            inner = context == 2 || local == QLatin1String("text") ? 2
                    : context == 1 || local == QLatin1String("style") ? 1
                                                                      : 0;
        } else if (context == 0 || (context == 1 && !d.isText())) {
            continue;
        }
        if (m.isNull()) {
            where = QStringLiteral("missing ") + d.nodeName();
            return false;
        }
        if (d.isElement() != m.isElement() || d.isCharacterData() != m.isCharacterData()
            || (d.isCharacterData() || d.isCDATASection() ? d.nodeValue() != m.nodeValue()
                                                          : false)) {
            where = QStringLiteral("node ") + d.nodeName() + QLatin1Char(' ') + d.nodeValue();
            return false;
        }
        if (d.isElement()) {
            const QDomElement de = d.toElement();
            const SvgElement me = m.toElement();
            // The characters of an element are kept where they are read.
            if (de.tagName() != me.tagName() || (inner != 0 && de.text() != me.text())) {
                where = QStringLiteral("element ") + de.tagName();
                return false;
            }
            // Values as XML normalises them (the DOM reader keeps tabs and line feeds; each
            // is a space now).
            const auto normal = [](QString v) {
                return v.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            };
            const QDomNamedNodeMap attributes = de.attributes();
            for (int i = 0; i < attributes.count(); ++i) {
                const QDomNode a = attributes.item(i);
                if (!me.hasAttribute(a.nodeName())
                    || normal(me.attribute(a.nodeName())) != normal(a.nodeValue())) {
                    where = de.tagName() + QStringLiteral(" @") + a.nodeName();
                    return false;
                }
            }
        }
        if (!SameTree(d, m, inner, where))
            return false;
        m = m.nextSibling();
    }
    if (!m.isNull()) {
        where = QStringLiteral("extra node ") + m.nodeValue();
        return false;
    }
    return true;
}

SvgDocument::ReadResult ReadTree(const QByteArray &bytes, SvgDocument &doc, QString *message = nullptr)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    SvgDocument::Limits limits;
    limits.text = &data;
    limits.entityCharacters = kSvgMaxEntityCharacters;
    limits.retryBytes = kSvgMaxDomRetryBytes;
    int line = 0, column = 0;
    return doc.Read(buffer, limits, message, &line, &column);
}

const char *const kDomCases[] = {
    // Text, CDATA, comments and processing instructions where they are read and where not.
    "<svg><text x='1'>A<tspan> t </tspan> <tspan>b</tspan>\n <![CDATA[ c ]]>d<!-- e -->f<?pi g?></text>"
    "<g> x <![CDATA[y]]><!-- z --></g><style>/* a */ .k{fill:red}<![CDATA[ .j{fill:blue} ]]><!--c--></style></svg>",
    "<svg><text>  </text><text><![CDATA[  ]]></text><text>&#32;</text><text>a&amp;b&lt;c&#65;&#x42;</text></svg>",
    "<svg xml:space='preserve'><text xml:space='preserve'>  a  b  </text></svg>",
    // Prefixed names without namespace processing, declared or not.
    "<svg:svg xmlns:svg='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
    "<svg:path d='M0 0' xlink:href='#a' foo:bar='1'/><svg:text>q</svg:text></svg:svg>",
    // Attribute values: whitespace normalised, references expanded, characters beyond Latin-1.
    "<svg><path d='M0\n0\tL1&#10;1' font-family='\xe6\x97\xa5\xe6\x9c\xac &quot;x&quot;' title='caf\xc3\xa9'/></svg>",
    // Entities of the document, in text and in attributes, nested, and beyond 4096 characters.
    "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2000/svg'>"
    "<!ENTITY st0 'fill:none;stroke:#000'><!ENTITY two '&st0;&amp;&st0;'>]>"
    "<svg xmlns='&ns;'><path style='&st0;' d='M0 0'/><text>&two;x</text></svg>",
    "<!DOCTYPE svg [<!ENTITY big '%BIG%'>]><svg><text>&big;</text><path d='&big;'/></svg>",
    // An external DTD with an undeclared reference, and an external entity.
    "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>"
    "<svg><text>a&nbsp;b</text></svg>",
    "<!DOCTYPE svg [<!ENTITY ext SYSTEM 'file:///nonexistent/x'>]><svg><text>a&ext;b</text></svg>",
    // Default attributes of the internal subset.
    "<!DOCTYPE svg [<!ATTLIST path stroke CDATA 'red'>]><svg><path d='M0 0'/></svg>",
    // What the DOM reader takes that XML does not allow: repeated attributes, undeclared
    // entities; and faults both refuse.
    "<svg><path d='M0 0' d='M1 1' a:b='1' a:b='2'/><text>a&nbsp;b</text></svg>",
    "<svg><text>a & b</text></svg>", "<svg><path d='a<b'/></svg>", "<svg/><g/>", "<svg>",
    // Latin-1 bytes by their declaration.
    "<?xml version='1.0' encoding='ISO-8859-1'?><svg><text id='\xe9'>\xe9t\xe9</text></svg>",
};

TEST(SvgDocument, TreeReadsAsQtsDomReader)
{
    std::vector<QByteArray> docs;
    for (const char *c : kDomCases)
        docs.push_back(QByteArray(c).replace("%BIG%", QByteArray(5000, 'x')));
    // Long text, read by the stream reader in several pieces.
    docs.push_back("<svg><text>" + QByteArray(70000, 'w') + "&amp;" + QByteArray(70000, 'v')
                   + "</text><style>" + QByteArray(30000, ' ') + ".k{}</style></svg>");
    // Every file the SVG tests read.
    for (const QString &dir : {QStringLiteral(KX_TEST_DATA_DIR), QStringLiteral(KX_TEST_DATA_DIR "/cases")})
        for (const QFileInfo &info : QDir(dir).entryInfoList({QStringLiteral("*.svg")}, QDir::Files)) {
            QFile f(info.filePath());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            docs.push_back(f.readAll());
        }
    ASSERT_GT(docs.size(), 20u);
    for (const QByteArray &bytes : docs) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QDomDocument dom;
        const bool domRead = dom.setContent(&buffer);
        SvgDocument doc;
        const SvgDocument::ReadResult read = ReadTree(bytes, doc);
        ASSERT_EQ(read == SvgDocument::ReadResult::Ok, domRead) << bytes.left(300).constData();
        if (!domRead)
            continue;
        QString where;
        EXPECT_TRUE(SameTree(dom, SvgNode(doc.documentElement().parentNode()), 0, where))
            << where.toStdString() << " in " << bytes.left(300).constData();
    }
}

// A document whose entities grow by the factor at each of the levels.
QByteArray EntityBomb(int levels, int factor, const QByteArray &use)
{
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY l0 \"lol\">\n";
    for (int i = 1; i <= levels; ++i)
        doc += "<!ENTITY l" + QByteArray::number(i) + " \""
               + QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(factor) + "\">\n";
    return doc + "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"
           + QByteArray(use).replace("REF", "&l" + QByteArray::number(levels) + ";") + "</svg>\n";
}

TEST(SvgDocument, EntitiesExpandAsWrittenAndBombsAreRefused)
{
    ImportEnv env;
    // Entities give what their expansion would give, large ones too.
    const QByteArray path = "<path style=\"fill:none;stroke:#ff0000\" d=\"M0 0 L10 0 L10 5\"/>";
    const SvgImport plain = [&] {
        SvgImport imp;
        kxtest::RunImport(imp, "<svg xmlns=\"http://www.w3.org/2000/svg\">" + path.repeated(3) + "</svg>");
        return imp;
    }();
    ASSERT_EQ(plain.Leaves().size(), 3u);
    const QByteArray padded = "M0 0 " + QByteArray(6000, ' ') + "L10 0 L10 5";
    for (const QByteArray &doc : {
             QByteArray("<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\"><!ENTITY st0 "
                        "\"fill:none;stroke:#ff0000\">]><svg xmlns=\"&ns;\">"
                        + QByteArray("<path style=\"&st0;\" d=\"M0 0 L10 0 L10 5\"/>").repeated(3)
                        + "</svg>"),
             QByteArray("<!DOCTYPE svg [<!ENTITY d \"" + padded + "\">]><svg>"
                        + QByteArray("<path style=\"fill:none;stroke:#ff0000\" d=\"&d;\"/>").repeated(3)
                        + "</svg>")}) {
        SvgImport imp;
        kxtest::RunImport(imp, doc);
        const std::vector<Shape *> leaves = imp.Leaves(), expected = plain.Leaves();
        ASSERT_EQ(leaves.size(), expected.size()) << doc.left(120).constData();
        for (size_t i = 0; i < leaves.size(); ++i)
            EXPECT_EQ(kxtest::DocumentPoints(leaves[i]), kxtest::DocumentPoints(expected[i]));
    }
    EXPECT_TRUE(ImportEnv::Messages().isEmpty()) << ImportEnv::Messages().join(QLatin1Char('\n')).toStdString();

    // Billion laughs (in text and in an attribute) and one large entity used many times are
    // refused before they grow, and say so.
    const QByteArray quadratic = "<!DOCTYPE svg [<!ENTITY big \"" + QByteArray(60000, 'x')
                                 + "\">]><svg><text>" + QByteArray("&big;").repeated(5000)
                                 + "</text></svg>";
    for (const QByteArray &doc : {EntityBomb(9, 10, "<text>REF</text>"),
                                  EntityBomb(9, 10, "<path stroke=\"red\" d=\"M0 0 REF\"/>"),
                                  EntityBomb(30, 2, "<text>REF</text>"), quadratic}) {
        ImportEnv::Messages().clear();
        SvgImport imp;
        kxtest::RunImport(imp, doc);
        EXPECT_FALSE(imp.result);
        ASSERT_EQ(ImportEnv::Messages().size(), 1) << doc.left(120).constData();
        EXPECT_TRUE(ImportEnv::Messages()[0].startsWith(QStringLiteral("Error parsing SVG|")))
            << ImportEnv::Messages()[0].toStdString();
    }
}

} // namespace
