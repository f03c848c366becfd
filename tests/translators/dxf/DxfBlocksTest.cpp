/*
 * Feeds small drawings made of blocks and inserts to the DXF import and checks which shapes
 * arrive, where, and in what colour. The helpers write group code and value pairs as text, Import
 * joins them into one drawing and runs the translator, and the tests read the result back as
 * leaves, document-space points, log lines and warnings. Each test creates its ImportEnv and sets
 * the preferences before importing, because the import runs at once and returns a finished result.
 */
#include "core/shapes/EllipseShape.h"
#include "tests/translators/dxf/DxfTestSupport.h"
#include "tests/support/ScopedDebugLogging.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kxtest;

namespace {

// The base point goes into codes 10 and 20. The body is pasted in unchanged between BLOCK and
// ENDBLK, so it must consist of complete entities; an empty body gives a block without content.
QByteArray Block(const QByteArray &name, const QByteArray &body, double bx = 0, double by = 0)
{
    return DxfPairs({{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, QByteArray::number(bx)},
                     {20, QByteArray::number(by)}})
           + body + DxfPairs({{0, "ENDBLK"}, {8, "0"}});
}

// Codes 41 and 42 carry the x and y scale and 50 the rotation in degrees. A negative scale mirrors
// the copy, as the placement test uses it.
QByteArray Insert(const QByteArray &name, double x, double y, double sx = 1, double sy = 1,
                  double rotation = 0)
{
    return DxfPairs({{0, "INSERT"}, {8, "0"}, {2, name}, {10, QByteArray::number(x)},
                     {20, QByteArray::number(y)}, {41, QByteArray::number(sx)},
                     {42, QByteArray::number(sy)}, {50, QByteArray::number(rotation)}});
}

QByteArray Circle(double x, double y, double r)
{
    return DxfPairs({{0, "CIRCLE"}, {8, "0"}, {10, QByteArray::number(x)},
                     {20, QByteArray::number(y)}, {40, QByteArray::number(r)}});
}

// Passing indexed as false selects the other way of resolving nested inserts. A negative limit
// keeps the translator's own copy limit, while 0 would be handed over as a real limit. Both
// options have to be set before RunImport, which does the whole import.
DxfImport Import(const QByteArray &blocks, const QByteArray &entities, bool indexed = true,
                 qint64 limit = -1)
{
    DxfImport imp;
    imp.translator->blockIndex = indexed;
    if (limit >= 0)
        imp.translator->insertCopyLimit = limit;
    RunImport(imp, DxfDrawing(entities, QByteArray(), QByteArray(), blocks));
    return imp;
}

// The document-space end points of every leaf, in order.
std::vector<Point2> Ends(const DxfImport &imp)
{
    std::vector<Point2> out;
    // Each segment adds two points, so segment k has its ends at 2k and 2k + 1. The tests pick
    // points by such indexes and therefore depend on the order of the leaves.
    for (Shape *s : imp.Leaves())
        for (const auto &seg : DocumentSegments(s)) {
            out.push_back(seg.first);
            out.push_back(seg.second);
        }
    return out;
}

bool Near(const Point2 &a, const Point2 &b)
{
    return Point2::Length(a - b) < 1e-4f;
}

// The tree as text: kinds, transforms and vertices, depth first.
void Dump(const Shape *shape, QString &out)
{
    // The transform is written for each node, groups included, so two trees that look alike on
    // screen but nest or place their parts differently give different text.
    const XForm &x = shape->xform;
    out += QStringLiteral("%1[%2 %3 %4 %5 %6 %7]")
               .arg(shape->Type())
               .arg(double(x.m11)).arg(double(x.m12)).arg(double(x.m21)).arg(double(x.m22))
               .arg(double(x.dx)).arg(double(x.dy));
    // Children are written in sibling order between brackets, which makes their order and grouping
    // part of the comparison. Kinds other than groups and paths are represented by type and
    // transform alone.
    if (shape->Type() == Shape::Type_Group) {
        out += QLatin1Char('(');
        const auto *g = static_cast<const GroupShape *>(shape);
        for (const Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
            Dump(c, out);
        out += QLatin1Char(')');
    } else if (shape->Type() == Shape::Type_Path) {
        for (const Vert &v : static_cast<const PathShape *>(shape)->verts)
            out += QStringLiteral("<%1,%2>").arg(double(v.pos.x)).arg(double(v.pos.y));
    }
}

} // namespace

TEST(DxfBlocks, NestedBlocksArriveComplete)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // B inserts A, which is defined after it.
    const QByteArray blocks = Block("B", DxfLine(0, 0, 1, 0) + Insert("A", 10, 0, 2, 2, 90))
                              + Block("A", DxfLine(0, 0, 1, 0));
    // A's line from (0,0) to (1,0) is doubled and turned by 90 degrees, giving (0,0) to (0,2),
    // then moved by 10 inside B and by 100 with B: (110,0) to (110,2). Two inserts of B with two
    // lines each make eight end points, B's own line before the nested one, so the nested copies
    // sit at 2, 3 and 6, 7.
    DxfImport imp = Import(blocks, Insert("B", 100, 0) + Insert("B", 0, 100));
    ASSERT_TRUE(imp.result);
    const std::vector<Point2> ends = Ends(imp);
    ASSERT_EQ(ends.size(), 8u);
    EXPECT_TRUE(Near(ends[2], Point2(110, 0)));
    EXPECT_TRUE(Near(ends[3], Point2(110, 2)));
    EXPECT_TRUE(Near(ends[6], Point2(10, 100)));
    EXPECT_TRUE(Near(ends[7], Point2(10, 102)));
}

TEST(DxfBlocks, PlacementByBasePointRotationAndScale)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // The base point of C equals the circle's centre, and the base point is what lands on the
    // insert position, so the centre must arrive at (20,0) and not at (25,5).
    const QByteArray blocks = Block("C", Circle(5, 5, 1), 5, 5) + Block("L", DxfLine(0, 0, 1, 0));
    // Scale comes before rotation and rotation before the move: the end (1,0) of L becomes (2,0),
    // then (0,2), then (3,6). With x scale -1 it becomes (-1,0) and lands at (29,0).
    DxfImport imp = Import(blocks, Insert("C", 20, 0) + Insert("L", 3, 4, 2, 2, 90)
                                       + Insert("L", 30, 0, -1, 1));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 3u);
    const Rect2 c = leaves[0]->Bounds();
    EXPECT_NEAR(c.x + c.width / 2, 20.0f, 1e-4f);
    EXPECT_NEAR(c.y + c.height / 2, 0.0f, 1e-4f);
    const auto turned = DocumentSegments(leaves[1]);
    EXPECT_TRUE(Near(turned.front().first, Point2(3, 4)));
    EXPECT_TRUE(Near(turned.back().second, Point2(3, 6)));
    const auto mirrored = DocumentSegments(leaves[2]);
    EXPECT_TRUE(Near(mirrored.back().second, Point2(29, 0)));
}

TEST(DxfBlocks, CopiesKeepTheBlocksColourAndLayer)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // The colour, code 62, is set on the line inside the block and not on the insert. Value 1 is
    // pure red in the DXF colour index, and the loose line with value 5 provides a second colour
    // to tell apart.
    DxfImport imp = Import(Block("R", DxfLine(0, 0, 1, 0, DxfPairs({{62, "1"}}))),
                           Insert("R", 0, 0) + Insert("R", 5, 5)
                               + DxfLine(0, 9, 1, 9, DxfPairs({{62, "5"}})));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> leaves = imp.Leaves();
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(imp.ColourOf(leaves[0]).rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(imp.ColourOf(leaves[1]).rgb(), qRgb(255, 0, 0));
    // Copies of one colour must share the very same cut setting object, not two equal ones; the
    // line of the other colour must get a different one.
    EXPECT_EQ(leaves[0]->cutSetting, leaves[1]->cutSetting);
    EXPECT_NE(leaves[0]->cutSetting, leaves[2]->cutSetting);
}

TEST(DxfBlocks, CyclesEmptyAndMissingBlocks)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    kxtest::ScopedDebugLogging debugLines;
    CapturedLog log;
    // A needs B and B needs A, so neither can be completed first. E is defined but has no content,
    // and NONE is inserted below without any definition.
    const QByteArray blocks = Block("A", DxfLine(0, 0, 1, 0) + Insert("B", 0, 5))
                              + Block("B", DxfLine(0, 0, 2, 0) + Insert("A", 0, 5))
                              + Block("E", QByteArray());
    DxfImport imp = Import(blocks, Insert("A", 0, 0) + Insert("E", 0, 0) + Insert("NONE", 0, 0)
                                       + Insert("B", 10, 0));
    ASSERT_TRUE(imp.result);
    EXPECT_TRUE(log.Lines().contains(
        QStringLiteral("Not all block insert references could be fixed - possible circular?")));
    // Two lines with an arrow are expected, as many as there are references in the cycle: A to B
    // and B to A.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("=> ")).size(), 2);
    // A and B arrive without their nested copies; E and NONE place nothing.
    const std::vector<Shape *> leaves = imp.Leaves();
    // The widths tell the leaves apart: 1 is A's own line and 2 is B's, in the order of the
    // inserts.
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_NEAR(leaves[0]->Bounds().width, 1.0f, 1e-5f);
    EXPECT_NEAR(leaves[1]->Bounds().width, 2.0f, 1e-5f);
    // A block without content must not be kept in the translator's table after the import.
    EXPECT_EQ(imp.translator->blocks.count("E"), 0u);
}

// Blocks that insert each other ten times a level cannot multiply without bound.
TEST(DxfBlocks, CopiesAreCapped)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    QByteArray blocks = Block("L0", DxfLine(0, 0, 1, 0));
    // Each level inserts the one below ten times, so level n stands for 10 to the power n lines:
    // L8 would need 100 million, L3 just 1000.
    for (int level = 1; level <= 8; ++level) {
        QByteArray body;
        for (int i = 0; i < 10; ++i)
            body += Insert("L" + QByteArray::number(level - 1), i, 0);
        blocks += Block("L" + QByteArray::number(level), body);
    }
    // L8 comes first and far exceeds the limit of 50000. It must not use up the allowance, since
    // the 1000 lines of L3 are still expected after it.
    DxfImport imp = Import(blocks, Insert("L8", 0, 0) + Insert("L3", 0, 0), true, 50000);
    ASSERT_TRUE(imp.result);
    EXPECT_LE(imp.Group()->CountDeep(), 50000);
    EXPECT_GE(imp.Leaves().size(), 1000u); // L3 still fits
    EXPECT_TRUE(imp.translator->Warning().contains(QStringLiteral("50000")));
    // The user is told once, however many copies were dropped.
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages().first().startsWith(QStringLiteral("DXF import|")));
}

// The ordered one-pass resolution places exactly what rescanning every key per step does.
TEST(DxfBlocks, IndexedResolutionMatchesTheLiteralOrder)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // A fixed seed makes a failing round repeatable; the round number is printed with each
    // failure.
    std::mt19937 random(28);
    for (int round = 0; round < 30; ++round) {
        // Gives 3 to 27 blocks per round.
        const int count = 3 + int(random() % 25);
        std::vector<QByteArray> names;
        // The running number at the end keeps names unique even when the random part repeats, as
        // in K17_0 and K17_4. The random part makes the sorted order of the names differ from the
        // order of creation.
        for (int i = 0; i < count; ++i)
            names.push_back("K" + QByteArray::number(int(random() % 1000)) + "_"
                            + QByteArray::number(i));
        std::vector<QByteArray> defs;
        for (int i = 0; i < count; ++i) {
            QByteArray body = DxfLine(i, 0, i + 1, double(random() % 5));
            const int inserts = int(random() % 4);
            for (int k = 0; k < inserts; ++k) {
                // Mostly later blocks (a graph without cycles), now and then any block.
                const int target = random() % 8 == 0 || i + 1 >= count
                                       ? int(random() % count)
                                       : i + 1 + int(random() % (count - i - 1));
                body += Insert(names[size_t(target)], double(random() % 7), 1, 1, 1,
                               double(random() % 90));
            }
            defs.push_back(Block(names[size_t(i)], body));
        }
        // Shuffling the definitions makes blocks refer both to ones already read and to ones still
        // to come.
        std::shuffle(defs.begin(), defs.end(), random);
        QByteArray blocks, entities;
        for (const QByteArray &d : defs)
            blocks += d;
        for (int i = 0; i < count; i += 2)
            entities += Insert(names[size_t(i)], i * 10, 0);

        QStringList logs[2];
        QString dumps[2];
        // Run 0 uses the rescanning resolution and run 1 the indexed one, on identical bytes. The
        // log capture lives inside the loop so that each run keeps its own lines; these are
        // compared too, so unresolved references must be reported alike and in the same order.
        for (int indexed = 0; indexed < 2; ++indexed) {
            CapturedLog log;
            DxfImport imp = Import(blocks, entities, indexed == 1);
            ASSERT_TRUE(imp.result);
            Dump(imp.result.get(), dumps[indexed]);
            logs[indexed] = log.Lines();
        }
        EXPECT_EQ(dumps[0], dumps[1]) << "round " << round;
        EXPECT_EQ(logs[0], logs[1]) << "round " << round;
    }
}

// Copies whose numbers leave the float range are left out, nested or not.
TEST(DxfBlocks, CopiesBeyondTheFloatRangeAreLeftOut)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // A float ends near 3.4e38. The line's 1e30 and the scales 1e10 and 1e20 each fit, but the
    // products 1e40 and 1e50 do not, and the insert position 1e300 does not fit by itself. That
    // leaves N's own short line and the loose one.
    const QByteArray blocks = Block("L", DxfLine(0, 0, 1e30, 0))
                              + Block("N", Insert("L", 0, 0, 1e20, 1) + DxfLine(0, 0, 1, 1));
    DxfImport imp = Import(blocks, Insert("L", 0, 0, 1e10, 1) + Insert("N", 0, 0)
                                       + Insert("L", 1e300, 0) + DxfLine(0, 0, 2, 0));
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.Leaves().size(), 2u);
    for (Shape *s : imp.Leaves())
        EXPECT_TRUE(FiniteBounds(s));
}

// Blocks that are dropped (never closed, unnamed, redefined, renamed before their end) take
// their shapes along: nothing of them stays filed by colour for the layer assignment.
TEST(DxfBlocks, DroppedBlocksLeaveNothingFiled)
{
    QFile fixture(QStringLiteral(KX_TEST_DATA_DIR "/open_block.dxf"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray red = DxfPairs({{62, "1"}});
    // Has no ENDBLK, so the next BLOCK in the last drawing begins while R is still open.
    const QByteArray open = DxfPairs({{0, "BLOCK"}, {8, "0"}, {2, "R"}});
    const QByteArray drawings[] = {
        fixture.readAll(),
        DxfDrawing(DxfLine(0, 5, 1, 5), {}, {}, Block("", DxfLine(0, 0, 1, 0, red))),
        DxfDrawing(Insert("R", 0, 0), {}, {},
                   Block("R", DxfLine(0, 0, 1, 0, red)) + Block("R", DxfLine(0, 0, 2, 0))),
        DxfDrawing(Insert("S", 0, 0), {}, {},
                   open + DxfLine(0, 0, 1, 0, red) + Block("S", DxfLine(0, 0, 2, 0))),
    };
    // Each drawing is built so that exactly one shape survives, whichever way its other block is
    // dropped.
    for (const QByteArray &drawing : drawings) {
        ImportEnv env;
        env.prefs.DXFAutoClose = 0.0f;
        DxfImport imp = ImportDxf(drawing);
        ASSERT_TRUE(imp.result);
        const std::vector<Shape *> leaves = imp.Leaves();
        ASSERT_EQ(leaves.size(), 1u);
        std::vector<Shape *> filed;
        for (const ColorBucket &b : imp.translator->Buckets())
            filed.insert(filed.end(), b.shapes.begin(), b.shapes.end());
        // Pointers are compared, so a shape of a dropped block that is still filed shows up as an
        // extra entry, and a leaf filed twice fails as well.
        EXPECT_EQ(filed, leaves);
        EXPECT_NE(leaves[0]->cutSetting, nullptr);
    }
}

namespace {

// An INSERT with rows and columns (MINSERT).
QByteArray Array(const QByteArray &name, double x, double y, int columns, int rows,
                 double columnSpacing, double rowSpacing, double rotation = 0)
{
    // No scale codes are written, so the copies rely on the importer's default scale.
    return DxfPairs({{0, "INSERT"}, {8, "0"}, {2, name}, {10, QByteArray::number(x)},
                     {20, QByteArray::number(y)}, {50, QByteArray::number(rotation)},
                     {70, QByteArray::number(columns)}, {71, QByteArray::number(rows)},
                     {44, QByteArray::number(columnSpacing)},
                     {45, QByteArray::number(rowSpacing)}});
}

} // namespace

// Every cell of an array is placed, turned with the insert, nested or not; an array too
// large for the copy limit places what fits and says so, without walking every cell.
TEST(DxfBlocks, ArraysPlaceEveryCellUpToTheCopyLimit)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    const QByteArray blocks = Block("L", DxfLine(0, 0, 1, 0)) + Block("N", Array("L", 0, 0, 2, 1, 5, 0));
    // The rotation turns the steps between cells as well: the column step (10,0) becomes (0,10)
    // and the row step (0,4) becomes (-4,0). Columns run fastest, which gives the order of the
    // first six points below. Counts of 0 and -3 still place a single cell, the last point.
    DxfImport imp = Import(blocks, Array("L", 0, 0, 2, 3, 10, 4, 90) + Insert("N", 0, 50)
                                       + Array("L", 0, 0, 0, -3, 1, 1));
    ASSERT_TRUE(imp.result);
    std::vector<Point2> starts;
    for (Shape *s : imp.Leaves())
        starts.push_back(DocumentSegments(s).front().first);
    const std::vector<Point2> want = {{0, 0},  {0, 10}, {-4, 0}, {-4, 10}, {-8, 0},
                                      {-8, 10}, {0, 50}, {5, 50}, {0, 0}};
    ASSERT_EQ(starts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(Near(starts[i], want[i])) << i << ": " << starts[i].x << ", " << starts[i].y;
    EXPECT_TRUE(imp.translator->Warning().isEmpty());

    // 32767 by 32767 is over a thousand million cells, so the import has to stop at the limit
    // instead of visiting them all. The lower bound of 400 leaves makes sure the limit is not kept
    // by placing nothing.
    DxfImport huge = Import(blocks, Array("L", 0, 0, 32767, 32767, 1, 1)
                                        + Array("N", 0, 0, 32767, 32767, 1, 1), true, 1000);
    ASSERT_TRUE(huge.result);
    EXPECT_LE(huge.Group()->CountDeep(), 1000);
    EXPECT_GE(huge.Leaves().size(), 400u);
    EXPECT_TRUE(huge.translator->Warning().contains(QStringLiteral("1000")));
}

// The report counts what placed copies would have drawn: once per copy, nested copies
// included, and nothing of a block that no insert places.
TEST(DxfBlocks, LeftOutEntitiesCountPerPlacedCopy)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    const QByteArray solid = DxfPairs({{0, "SOLID"}, {8, "0"}, {10, "0"}, {20, "0"}});
    const QByteArray blocks = Block("ARROW", solid + DxfLine(0, 0, 1, 0))
                              + Block("MARK", solid + DxfLine(0, 0, 1, 0))
                              + Block("NEST", Insert("MARK", 0, 0) + Insert("ARROW", 0, 0))
                              + Block("UNUSED", Insert("ARROW", 0, 0) + DxfLine(0, 0, 1, 0));
    // The array places MARK twice and NEST places MARK and ARROW once each, which makes four
    // SOLID. UNUSED also inserts ARROW but is never placed, so it adds nothing; the HATCH stands
    // directly in the drawing and counts once.
    DxfImport imp = Import(blocks, Array("MARK", 0, 0, 2, 1, 5, 0) + Insert("NEST", 0, 20)
                                       + DxfPairs({{0, "HATCH"}, {8, "0"}}));
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.translator->Warning(), QStringLiteral("Entities not imported: 1 HATCH, 4 SOLID."));
    // The same blocks without any insert must leave the report empty, although they contain SOLID
    // entities.
    DxfImport none = Import(blocks, DxfLine(0, 0, 1, 0));
    ASSERT_TRUE(none.result);
    EXPECT_TRUE(none.translator->Warning().isEmpty()) << none.translator->Warning().toStdString();
}
