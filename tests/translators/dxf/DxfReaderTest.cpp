/*
 * Checks how whole DXF drawings are read: units, origin, text layout, layers, joining, mirroring
 * and damaged input. Most tests assemble a drawing with DxfDrawing, the damage tests also cut or
 * alter a fixture file, and ImportDxf turns either into a DxfImport whose bounds, leaves and
 * colours are compared. Preferences are set on an ImportEnv before the import. Messages gather in
 * a list reached through the static ImportEnv::Messages(), so a test that counts them per import
 * has to clear it in between.
 */
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "tests/translators/dxf/DxfTestSupport.h"
#include "tests/support/ScopedDebugLogging.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kxtest;

namespace {

QByteArray Header(std::initializer_list<DxfPair> pairs)
{
    return DxfPairs(pairs);
}

// Covers everything imported, in document units after scaling and shifting. Callers assert the
// import's result first.
Rect2 BoundsOf(const DxfImport &imp)
{
    return imp.Group()->Bounds();
}

// A file that cannot be opened gives an empty array instead of a failure, so callers must check
// the size or their loops would test nothing.
QByteArray FixtureBytes(const char *name)
{
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DxfReader, UnitsFromThePreferenceAndTheHeader)
{
    struct Case
    {
        int dxfUnits;
        bool autoDetect;
        int insUnits; // -1: none in the header
        float length;
    };
    // With detection on, a known $INSUNITS overrides the preference: preference 0 with header 1
    // gives 25.4. Header values 0, 3 and 9 leave the preference in force, as in {4, true, 3,
    // 25.4}. With detection off the header is ignored, so {2, false, 1} stays at 1000.
    const Case cases[] = {
        {0, true, -1, 1.0f},    {1, true, -1, 10.0f},    {2, false, 1, 1000.0f},
        {3, true, -1, 0.0254f}, {4, true, -1, 25.4f},    {5, true, -1, 304.8f},
        {6, true, -1, 1e6f},    {9, true, -1, 1.0f},     {0, true, 1, 25.4f},
        {0, false, 1, 1.0f},    {4, true, 0, 25.4f},     {4, true, 3, 25.4f},
        {0, true, 2, 304.8f},   {0, true, 4, 1.0f},      {0, true, 5, 10.0f},
        {0, true, 6, 1000.0f},  {0, true, 7, 1e6f},      {5, true, 9, 304.8f},
        {0, true, 8, 0.0000254f},
    };
    for (const Case &c : cases) {
        ImportEnv env;
        env.prefs.DXFUnits = c.dxfUnits;
        env.prefs.DXFAutoDetectUnits = c.autoDetect;
        const QByteArray header =
            c.insUnits < 0 ? QByteArray()
                           : Header({{9, "$INSUNITS"}, {70, QByteArray::number(c.insUnits)}});
        DxfImport imp = ImportDxf(DxfDrawing(DxfLine(0, 0, 1000, 0), header));
        ASSERT_TRUE(imp.result) << c.dxfUnits << " " << c.insUnits;
        // The tolerance is relative because the expected widths run from 0.0254 to 1e9.
        EXPECT_NEAR(BoundsOf(imp).width, 1000 * c.length, 1000 * c.length * 1e-5f)
            << "DXFUnits " << c.dxfUnits << " $INSUNITS " << c.insUnits;
    }
}

TEST(DxfReader, ExtentsMinimumIsTheOrigin)
{
    ImportEnv env;
    // The line starts exactly on $EXTMIN, so subtracting (10, 20) puts its lower corner at (0, 0).
    const QByteArray valid = Header({{9, "$EXTMIN"}, {10, "10"}, {20, "20"}, {9, "$EXTMAX"},
                                     {10, "110"}, {20, "80"}});
    DxfImport a = ImportDxf(DxfDrawing(DxfLine(10, 20, 30, 25), valid));
    ASSERT_TRUE(a.result);
    EXPECT_FLOAT_EQ(BoundsOf(a).x, 0.0f);
    EXPECT_FLOAT_EQ(BoundsOf(a).y, 0.0f);
    // Inverted or too wide extents shift nothing.
    for (const QByteArray &bad :
         {Header({{9, "$EXTMIN"}, {10, "10"}, {20, "20"}, {9, "$EXTMAX"}, {10, "5"}, {20, "80"}}),
          Header({{9, "$EXTMIN"}, {10, "10"}, {20, "20"}, {9, "$EXTMAX"}, {10, "1e9"},
                  {20, "80"}})}) {
        DxfImport b = ImportDxf(DxfDrawing(DxfLine(10, 20, 30, 25), bad));
        ASSERT_TRUE(b.result);
        EXPECT_FLOAT_EQ(BoundsOf(b).x, 10.0f);
        EXPECT_FLOAT_EQ(BoundsOf(b).y, 20.0f);
    }
}

TEST(DxfReader, LineEndsBlanksAndSectionOrderReadTheSame)
{
    ImportEnv env;
    const QByteArray header = Header({{9, "$INSUNITS"}, {70, "5"}});
    const QByteArray entities = DxfLine(1, 2, 3, 4) + DxfPairs({{0, "INSERT"}, {2, "B"},
                                                                {10, "5"}, {20, "5"}});
    const QByteArray blocks = DxfPairs({{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}})
                              + DxfLine(0, 0, 1, 1) + DxfPairs({{0, "ENDBLK"}});
    const QByteArray usual = DxfDrawing(entities, header, QByteArray(), blocks);
    DxfImport reference = ImportDxf(usual);
    ASSERT_TRUE(reference.result);
    const Rect2 expected = BoundsOf(reference);
    // The line starts at x = 1 and the inserted block ends at 5 + 1 = 6; these 5 units at 10 each
    // make 50. The figure needs both the header and the block, so the reference is known to use
    // them before the variants are compared with it.
    EXPECT_NEAR(expected.width, 50.0f, 1e-4f);

    QByteArray crlf = usual, cr = usual, padded;
    crlf.replace("\n", "\r\n");
    cr.replace("\n", "\r");
    for (const QByteArray &line : usual.split('\n'))
        padded += " \t" + line + "  \n";
    // Splitting at n line ends gives n + 1 pieces, and the loop ends each with a newline; this
    // removes the surplus one.
    padded.chop(1);
    // Here the INSERT comes before the block it names and before the units, so neither may be
    // resolved while the entities are still being read.
    const QByteArray reordered = DxfSection("ENTITIES", entities) + DxfSection("BLOCKS", blocks)
                                 + DxfSection("HEADER", header) + DxfPairs({{0, "EOF"}});
    for (const QByteArray &variant : {crlf, cr, padded, reordered}) {
        DxfImport imp = ImportDxf(variant);
        ASSERT_TRUE(imp.result);
        EXPECT_EQ(imp.Leaves().size(), reference.Leaves().size());
        EXPECT_EQ(BoundsOf(imp), expected);
    }
}

TEST(DxfReader, LayerColoursAndVisibility)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // A negative colour switches the layer off. Code 420 holds a 24-bit colour, 16711680 being
    // pure red, and beats the 5 beside it. 300 is outside the palette: it is logged and drawn
    // black. FROZEN has flag bits 1 and 4 set, yet its line is still expected.
    const QByteArray tables =
        DxfLayerEntry("HID", -1) + DxfLayerEntry("BLACK", 7)
        + DxfLayerEntry("TRUE", 5, DxfPairs({{420, "16711680"}})) + DxfLayerEntry("BIG", 300)
        + DxfLayerEntry("FROZEN", 3, DxfPairs({{70, "5"}})) + DxfLayerEntry("BLUE", 5);
    auto on = [](const char *layer) { return DxfPairs({{8, layer}}); };
    // Both objects must exist before the import, as the message looked for below is logged while
    // it runs.
    kxtest::ScopedDebugLogging debugLines;
    CapturedLog log;
    DxfImport imp = ImportDxf(DxfDrawing(
        DxfLine(0, 0, 1, 0, on("HID")) + DxfLine(0, 1, 1, 1, on("BLACK"))
            + DxfLine(0, 2, 1, 2, on("TRUE")) + DxfLine(0, 3, 1, 3, on("FROZEN"))
            + DxfLine(0, 4, 1, 4, on("BLUE") + DxfPairs({{62, "1"}}))
            + DxfLine(0, 5, 1, 5, DxfPairs({{62, "1"}}) + on("BLUE"))
            + DxfLine(0, 6, 1, 6, DxfPairs({{62, "0"}})) + DxfLine(0, 7, 1, 7, on("BIG"))
            + DxfLine(0, 8, 1, 8, DxfPairs({{60, "1"}}))
            + DxfLine(0, 9, 1, 9, on("HID") + DxfPairs({{60, "0"}}))
            + DxfLine(0, 10, 1, 10, on("blue") + DxfPairs({{62, "3"}})),
        QByteArray(), tables));
    ASSERT_TRUE(imp.result);
    const std::vector<Shape *> leaves = imp.Leaves();
    std::vector<QRgb> colours;
    // Each line is horizontal at a height of its own, so y tells which entity a leaf came from.
    std::vector<float> ys;
    for (Shape *s : leaves) {
        colours.push_back(imp.ColourOf(s).rgb());
        ys.push_back(s->Bounds().y);
    }
    // 0 is missing because its layer is off and 8 because of its code 60. The line at 9 is on the
    // same switched-off layer, but the code 60 of 0 that follows makes it visible again.
    EXPECT_EQ(ys, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 9, 10}));
    // Layer and colour codes act in the order they are read. At y = 4 the colour follows the layer
    // and gives red; at y = 5 the layer comes last and its blue wins.
    EXPECT_EQ(colours, (std::vector<QRgb>{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                          qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0),
                                          qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)}));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("layer color > 255")));

    DxfImport hidden = ImportDxf(DxfDrawing(DxfLine(0, 0, 1, 0, on("HID")), QByteArray(),
                                            DxfLayerEntry("HID", -2)));
    EXPECT_FALSE(hidden.result);
}

TEST(DxfReader, DimensionsDrawNothingAndLeaveTheirNeighbours)
{
    ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // The line after the dimension is given no colour in its call, yet it must come out red, taken
    // from the code 62 here.
    const QByteArray dimension =
        DxfPairs({{0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "0"}, {20, "-5"}, {11, "20"},
                  {21, "-5"}, {70, "32"}, {1, "<>"}, {3, "Standard"}, {42, "40"}, {62, "1"}});
    DxfImport imp = ImportDxf(DxfDrawing(DxfLine(0, 0, 40, 0) + dimension + DxfLine(0, 3, 40, 3)));
    ASSERT_TRUE(imp.result);
    ASSERT_EQ(imp.Leaves().size(), 2u);
    // The dimension's colour code still applies, as every entity's common code does.
    EXPECT_EQ(imp.ColourOf(imp.Leaves()[1]).rgb(), qRgb(255, 0, 0));
}

TEST(DxfReader, AutoCloseJoinsPathsOfOneLayer)
{
    for (const float tolerance : {0.0f, 0.01f}) {
        ImportEnv env;
        env.prefs.DXFAutoClose = tolerance;
        DxfImport imp = ImportDxf(DxfDrawing(DxfLine(0, 0, 10, 0) + DxfLine(10, 0, 10, 10)
                                             + DxfLine(10, 10, 0, 0)
                                             + DxfLine(0, 0, 5, 5, DxfPairs({{62, "1"}}))));
        ASSERT_TRUE(imp.result);
        const std::vector<Shape *> leaves = imp.Leaves();
        // With a tolerance, the three black lines become one closed triangle. The red line also
        // starts at (0, 0) but has another colour and stays apart, which makes two leaves; without
        // joining there are four.
        ASSERT_EQ(leaves.size(), tolerance > 0 ? 2u : 4u);
        if (tolerance > 0) {
            int closed = 0;
            for (Shape *s : leaves)
                closed += s->IsClosed();
            EXPECT_EQ(closed, 1);
        }
    }
}

TEST(DxfReader, MirrorPreferenceFlipsTheResult)
{
    ImportEnv env;
    // Mirroring negates x, so the span from 2 to 5 becomes -5 to -2 and the left edge is -5.
    env.prefs.MirrorX = true;
    DxfImport imp = ImportDxf(DxfDrawing(DxfLine(2, 0, 5, 1)));
    ASSERT_TRUE(imp.result);
    EXPECT_FLOAT_EQ(BoundsOf(imp).x, -5.0f);
}

// Binary and cut-short files give a message and no shapes, and leave the project as it was.
TEST(DxfReader, BinaryAndTruncatedFilesAreRefused)
{
    ImportEnv env;
    Project project;
    // Declared after project so that it is destroyed first, while the project it points to still
    // exists.
    ScopedProject scoped(&project);

    // The length is given because the signature ends in a zero byte, which a plain C string would
    // lose: 18 letters and spaces, CR, LF, 0x1a and 0 make 22.
    const QByteArray binary = QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(64, 'x');
    DxfImport b = ImportDxf(binary);
    EXPECT_FALSE(b.result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages().first().startsWith(QStringLiteral("Error reading DXF|")));
    EXPECT_TRUE(ImportEnv::Messages().first().contains(QStringLiteral("binary")));

    const QByteArray full = FixtureBytes("ezdxf_r2000.dxf");
    ASSERT_FALSE(full.isEmpty());
    const int entitiesEnd = full.indexOf("ENDSEC", full.indexOf("ENTITIES"));
    int refused = 0;
    for (int cut = 1; cut < full.size(); cut += 97) {
        // The list keeps growing across imports, and the check below expects exactly one message
        // for each cut.
        ImportEnv::Messages().clear();
        DxfImport imp = ImportDxf(full.left(cut));
        // Only cuts inside the ENTITIES section must be refused. For the others it is enough that
        // the import returns.
        if (cut < entitiesEnd && full.indexOf("ENTITIES") < cut) {
            EXPECT_FALSE(imp.result) << cut;
            ASSERT_EQ(ImportEnv::Messages().size(), 1) << cut;
            EXPECT_TRUE(ImportEnv::Messages().first().contains(QStringLiteral("incomplete")));
            ++refused;
        }
    }
    // Guards against a loop that checked nothing, for instance if the section were not found in
    // the fixture.
    EXPECT_GT(refused, 10);
    // A code line that is no number is damage too.
    QByteArray garbled = DxfDrawing(DxfLine(0, 0, 1, 0) + "xx\nLINE\n" + DxfLine(0, 1, 1, 1));
    // Code and value lines alternate, and "xx" stands where a code is due, so the whole file is
    // refused even though valid lines surround it.
    EXPECT_FALSE(ImportDxf(garbled).result);
    EXPECT_EQ(project.ShapeCount(), 0);
}

// Damaged copies of a real drawing (lines dropped, repeated or garbled) import or are
// refused, and never crash or hang.
TEST(DxfReader, DamagedFilesNeverCrash)
{
    ImportEnv env;
    const QList<QByteArray> lines = FixtureBytes("ezdxf_r2000.dxf").split('\n');
    ASSERT_GT(lines.size(), 100);
    // The fixed seed gives the same sequence of edits on every run, so a failing round can be
    // repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 150; ++round) {
        QList<QByteArray> copy = lines;
        // The limit is drawn again on each pass. The first pass always runs and a seventh never
        // can, so a copy gets one to six edits and cannot run out of lines.
        for (int edit = 0; edit < 1 + int(random() % 6); ++edit) {
            const int at = int(random() % unsigned(copy.size()));
            switch (random() % 4) {
            case 0: copy.removeAt(at); break;
            case 1: copy.insert(at, copy.at(int(random() % unsigned(copy.size())))); break;
            case 2: copy[at] = QByteArray::number(int(random() % 2000) - 1000); break;
            // Close to the largest double and far beyond the range of float, so further arithmetic
            // or a narrowing can overflow to infinity, which the bounds check below would show.
            default: copy[at] = "1e308"; break;
            }
        }
        DxfImport imp = ImportDxf(copy.join('\n'));
        for (Shape *s : imp.Leaves())
            EXPECT_TRUE(FiniteBounds(s));
    }
}
