/*
 * Tests the import of SignCut Pro documents, which are XML. Most tests build a document from small
 * text pieces, import it and check the vertices, primitives and transform that come out; the last
 * one reads files from the test data folder. An ImportEnv must exist before each import, as it
 * supplies the preferences and layer tables and collects the messages.
 */
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/dsp/SCProTranslator.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kxtest;

namespace {

// Wraps the paths in a whole document, with the scale element placed before them inside Image. The
// empty Path under Other lies outside Image and must not add to the path counts. The translator is
// gone when this returns, so the shape has to stand without it.
std::unique_ptr<Shape> ImportSCPro(const QString &paths, const QString &scale = QString(),
                                   const QString &root = QStringLiteral("SignCut"))
{
    const QByteArray doc = QStringLiteral("<%1 Version=\"2.1\"><Other><Path/></Other><Image>%2"
                                          "<Paths>%3</Paths></Image></%1>")
                               .arg(root, scale, paths)
                               .toUtf8();
    SCProTranslator t;
    return std::unique_ptr<Shape>(t.Import(doc.constData(), doc.size()));
}

// The handles belong to the segment that arrives at this node: bez1 is the handle leaving the
// previous node, bez2 the one entering this node. By default bez2 is the node's own point but bez1
// is "0;0", so a straight segment from anywhere but the origin needs bez1 given. The status is
// written in decimal: 0x4000 becomes 16384.
QString Node(const char *point, const char *bez1 = nullptr, const char *bez2 = nullptr, int status = 0)
{
    QString n = QStringLiteral("<Node status=\"%1\" point=\"%2\"").arg(status).arg(QLatin1String(point));
    n += QStringLiteral(" bez1=\"%1\" bez2=\"%2\"/>")
             .arg(QLatin1String(bez1 ? bez1 : "0;0"), QLatin1String(bez2 ? bez2 : point));
    return n;
}

QString PathOf(const QStringList &nodes)
{
    return QStringLiteral("<Path><Nodes>") + nodes.join(QString()) + QStringLiteral("</Nodes></Path>");
}

// Casts each direct child without checking its type, so the argument must be a non-null group that
// holds only paths. The pointers are valid only as long as that group lives.
std::vector<PathShape *> Paths(Shape *group)
{
    std::vector<PathShape *> out;
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c))
        out.push_back(static_cast<PathShape *>(c));
    return out;
}

} // namespace

TEST(SCProImport, NodesLinesCubicsAndClosing)
{
    ImportEnv env;
    // Handles on the points: lines. A handle off the point: a cubic.
    auto shape = ImportSCPro(PathOf({Node("0;0"), Node("10;0", "0;0", "10;0"),
                                     Node("10;10", "12;3", "11;8")}));
    ASSERT_TRUE(shape);
    auto paths = Paths(shape.get());
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0]->prims.size(), 2);
    EXPECT_EQ(paths[0]->prims[0].kind, PRIM_LINE);
    EXPECT_EQ(paths[0]->prims[1].kind, PRIM_CUBIC);
    // The third node's bez1 ends up on the second vertex and its bez2 on the third.
    EXPECT_EQ(paths[0]->verts[1].out, Point2(12, 3));
    EXPECT_EQ(paths[0]->verts[2].in, Point2(11, 8));
    EXPECT_EQ(paths[0]->cutSetting, CutSettingForLayer(0, false));

    // Four nodes back to the start: closed, three vertices and three primitives.
    shape = ImportSCPro(PathOf({Node("0;0"), Node("10;0", "0;0"), Node("10;10", "10;0"),
                                Node("0;0", "10;10")}));
    // The assignment above destroyed the old group, so the paths must be fetched again before use.
    paths = Paths(shape.get());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->verts.size(), 3);
    ASSERT_EQ(paths[0]->prims.size(), 3);
    // The last primitive leads back to vertex 0 instead of to a fourth vertex on the same spot.
    EXPECT_EQ(paths[0]->prims[2].end, 0);
    EXPECT_TRUE(paths[0]->IsClosed());

    // Nodes without handles (bit 14) join by lines whatever their handle attributes say.
    shape = ImportSCPro(PathOf({Node("5;5"), Node("10;0", "3;9", "7;7", 0x4000)}));
    paths = Paths(shape.get());
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->prims[0].kind, PRIM_LINE);
}

TEST(SCProImport, DroppedPathsBadPairsScaleAndRoot)
{
    ImportEnv env;
    auto shape = ImportSCPro(PathOf({Node("3;4")}));
    ASSERT_TRUE(shape); // the group, even without a path
    EXPECT_TRUE(Paths(shape.get()).empty());

    // Three numbers are not a pair: the point is read as (0, 0) and the path is kept.
    shape = ImportSCPro(PathOf({Node("1;2;3"), Node("10;0", "0;0")}));
    ASSERT_EQ(Paths(shape.get()).size(), 1u);
    EXPECT_EQ(Paths(shape.get())[0]->verts[0].pos, Point2(0, 0));

    // Must be set before the import. It turns the y scale of 0.1 into -0.1 in the group's
    // transform and leaves x alone.
    env.prefs.MirrorY = true;
    shape = ImportSCPro(PathOf({Node("0;0"), Node("10;0", "0;0")}),
                        QStringLiteral("<Scale x=\"0.1\" y=\"0.1\"/>"));
    EXPECT_FLOAT_EQ(shape->xform.m11, 0.1f);
    EXPECT_FLOAT_EQ(shape->xform.m22, -0.1f);

    EXPECT_FALSE(ImportSCPro(PathOf({Node("0;0"), Node("1;1")}), QString(), QStringLiteral("Other")));
    // Cut short inside a node: what was read stays, nothing breaks.
    SCProTranslator t;
    const QByteArray cut("<SignCut><Image><Paths><Path><Nodes><Node point=\"0;0\"/><Node point=\"5;");
    std::unique_ptr<Shape> partial(t.Import(cut.constData(), cut.size()));
    EXPECT_TRUE(partial);
    EXPECT_EQ(t.Import("x", 1), nullptr);
}

// Coordinates beyond the float range (or not numbers) leave their paths out; a scale beyond
// it leaves out all it scales. The import says how many.
TEST(SCProImport, NumbersTooLargeAreLeftOutWithANote)
{
    const struct {
        const char *file;
        size_t kept;
        const char *note;
    } cases[] = {
        {"huge_numbers.scpro2", 1, "2 shape(s)"},
        {"huge_scale.scpro2", 0, "1 shape(s)"},
    };
    for (const auto &c : cases) {
        // A new environment for each file empties the shared message list, so the single message
        // expected below comes from this import.
        ImportEnv env;
        QFile f(QStringLiteral(KX_TEST_DATA_DIR "/") + QLatin1String(c.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray bytes = f.readAll();
        SCProTranslator t;
        std::unique_ptr<Shape> shape(t.Import(bytes.constData(), bytes.size()));
        // When everything is left out the result is null, unlike the path of one node above, which
        // still gives an empty group.
        if (c.kept == 0) {
            EXPECT_FALSE(shape) << c.file;
        } else {
            ASSERT_TRUE(shape) << c.file;
            ASSERT_EQ(Paths(shape.get()).size(), c.kept) << c.file;
            // A single infinite or NaN coordinate that slipped through would be likely to show in
            // the bounds.
            const Rect2 b = shape->Bounds();
            EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width)
                        && std::isfinite(b.height));
        }
        ASSERT_EQ(ImportEnv::Messages().size(), 1) << c.file;
        EXPECT_TRUE(ImportEnv::Messages()[0].startsWith(
            QStringLiteral("SignCut import|") + QLatin1String(c.note)))
            << ImportEnv::Messages()[0].toStdString();
    }
}
