#include "core/base/DspScramble.h"
#include "core/document/CutSetting.h"
#include "core/document/PaletteMatch.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/dsp/RDTranslator.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace kxtest;

namespace {

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A job stream (starting with D8) scrambled under the key as a controller's file holds it.
std::unique_ptr<Shape> ImportStream(const QByteArray &plain, quint8 key = 0x88)
{
    QByteArray file = plain;
    RuidaScrambleAll(file, key);
    RDTranslator t;
    return std::unique_ptr<Shape>(t.Import(file.constData(), file.size()));
}

std::vector<PathShape *> Paths(Shape *group)
{
    std::vector<PathShape *> out;
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c))
        out.push_back(static_cast<PathShape *>(c));
    return out;
}

QStringList Describe(const PathShape *p)
{
    QStringList out;
    for (const Vert &v : p->verts.Data())
        out << QStringLiteral("%1,%2").arg(v.pos.x).arg(v.pos.y);
    for (const Prim &pr : p->prims.Data())
        out << QStringLiteral("%1-%2").arg(pr.start).arg(pr.end);
    return out;
}

} // namespace

TEST(RdImport, ByteReaderValues)
{
    const struct {
        const char *bytes;
        int rel;
    } rels[] = {{"4000", -8192}, {"3F7F", 8191}, {"0000", 0}, {"7F7F", -1}, {"0001", 1}};
    for (const auto &c : rels) {
        const QByteArray b = Hex(c.bytes);
        RdByteReader r;
        r.Init(reinterpret_cast<const quint8 *>(b.constData()), b.size());
        EXPECT_EQ(r.ReadRel(), c.rel) << c.bytes;
        EXPECT_EQ(r.position, 2);
    }
    const QByteArray abs = Hex("0000 0F 0A 08 7F");
    RdByteReader r;
    r.Init(reinterpret_cast<const quint8 *>(abs.constData()), abs.size());
    EXPECT_EQ(r.ReadAbs(), (0x0F << 14) | (0x0A << 7) | 0x08);
    EXPECT_EQ(r.ReadByte(), 0x7F);
    // Past the end: zeros, no movement.
    EXPECT_EQ(r.ReadByte(), 0);
    EXPECT_EQ(r.PeekByte(3), 0);
    EXPECT_EQ(r.ReadAbs(), 0);
    EXPECT_EQ(r.position, abs.size());
}

TEST(RdImport, MovesCutsAndChains)
{
    ImportEnv env;
    const struct {
        const char *stream;
        QStringList path;
    } cases[] = {
        // A cut first draws from the origin.
        {"D8 12 A8 0000000000 0000003E40", {"0,0", "0,8", "0-1"}},
        // A move then three relative cuts: one chain.
        {"D8 12 88 0000003E40 0000000000 AA 0F50 AB 0F50 A9 7030 7030",
         {"8,0", "10,0", "10,2", "8,0", "0-1", "1-2", "2-3"}},
        // Two moves: the first vertex stays alone.
        {"D8 12 88 0000000000 0000000000 8A 0F50 A9 0F50 0000", {"0,0", "2,0", "4,0", "1-2"}},
        // Unknown commands and their parameters are skipped.
        {"D8 12 C9 0102 E601 A8 0000000000 0000003E40", {"0,0", "0,8", "0-1"}},
    };
    for (const auto &c : cases) {
        auto shape = ImportStream(Hex(c.stream));
        ASSERT_TRUE(shape) << c.stream;
        auto paths = Paths(shape.get());
        ASSERT_EQ(paths.size(), 1u) << c.stream;
        EXPECT_EQ(Describe(paths[0]), c.path) << c.stream;
    }
    EXPECT_FALSE(ImportStream(QByteArray()));
    EXPECT_FALSE(ImportStream(Hex("D8 12 88 0000000000 0000000000 8A0F50")));
    // Truncated parameters read as zeros and still end.
    EXPECT_TRUE(ImportStream(Hex("D8 12 A8 0000000000 00")));
    RDTranslator t;
    EXPECT_EQ(t.Import("", 0), nullptr);
}

TEST(RdImport, LayerColoursChooseLayers)
{
    ImportEnv env;
    // Layer 1 is red (red in the low byte), layer 2 has no colour, layer 3 holds only moves.
    const QByteArray stream = Hex("D8 12 CA06 01 000000017F" // colour 0x0000FF of layer 1
                                  "CA02 01 A8 0000000000 0000003E40"
                                  "CA02 02 AA 0F50"
                                  "CA02 03 8A 0F50");
    RDTranslator t;
    QByteArray file = stream;
    RuidaScrambleAll(file, 0x33);
    std::unique_ptr<Shape> shape(t.Import(file.constData(), file.size()));
    ASSERT_TRUE(shape);
    EXPECT_EQ(t.layerColours.at(1), qRgb(255, 0, 0));
    const auto paths = Paths(shape.get());
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->cutSetting->layer->index,
              FindClosestPaletteIndex(QColor(255, 0, 0), true));
    EXPECT_EQ(paths[1]->cutSetting, CutSettingForLayer(0, false));
}

// A relative step that would leave the 32-bit coordinate range is left out with a note; the
// moves around it stay.
TEST(RdImport, RelativeStepsPastTheRangeAreLeftOut)
{
    ImportEnv env;
    // A move to x = 2^31 - 1 µm, a step of +8191 (past the range), then one of -2000.
    auto shape = ImportStream(Hex("D8 12 88 077F7F7F7F 0000000000 A9 3F7F 0000 A9 7030 0000"));
    ASSERT_TRUE(shape);
    auto paths = Paths(shape.get());
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0]->verts.size(), 2);
    EXPECT_NEAR(paths[0]->Bounds().width, 2.0f, 0.5f);
    EXPECT_NEAR(paths[0]->verts[0].pos.x, 2147483.647f, 1.0f);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages()[0].startsWith(QStringLiteral("Ruida import|1 move(s)")))
        << ImportEnv::Messages()[0].toStdString();
}

// Any first byte unscrambles to the start command under some key, so the start record decides:
// bytes that are no job file (random_bytes.rd gave paths once) are refused with a reason, and
// every way the encoder starts a job is read.
TEST(RdImport, FilesWithoutAStartRecordAreRefused)
{
    ImportEnv env;
    const QString reason =
        QStringLiteral("Ruida import|This is not a Ruida job file: it does not begin with a job's "
                       "start record.");
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/random_bytes.rd"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray random = f.readAll();
    RDTranslator t;
    EXPECT_FALSE(std::unique_ptr<Shape>(t.Import(random.constData(), random.size())));
    EXPECT_EQ(ImportEnv::Messages(), QStringList{reason});

    const struct {
        const char *stream;
        bool read;
    } cases[] = {
        {"D8 00 A8 0000000000 0000003E40", true},
        {"D8 10 A8 0000000000 0000003E40", true},
        {"D8 11 A8 0000000000 0000003E40", true},
        {"D8 A8 0000000000 0000003E40", false},
        {"D8 13 A8 0000000000 0000003E40", false},
        {"D8", false},
    };
    for (const auto &c : cases) {
        ImportEnv::Messages().clear();
        EXPECT_EQ(bool(ImportStream(Hex(c.stream))), c.read) << c.stream;
        EXPECT_EQ(ImportEnv::Messages(), c.read ? QStringList() : QStringList{reason}) << c.stream;
    }
}
