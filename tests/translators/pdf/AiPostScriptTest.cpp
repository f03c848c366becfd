// Illustrator's own files cannot be made on this machine: these are small files written
// by hand after the documented comments and operators of the format.
#include "tests/translators/pdf/Compress.h"
#include "tests/translators/pdf/PdfTestSupport.h"
#include "translators/TranslatorRegistry.h"

#include <gtest/gtest.h>


#include <cmath>

using namespace kxtest;

namespace {

// Coordinates in these files are points of 1/72 inch, and 25.4 / 72 gives this factor to
// millimetres: 10 points are about 3.53 mm.
constexpr float kMm = 0.35277778f;

// The two boxes start at different corners so that a test can tell which one was used: with the
// HiRes box a point written as 100 0 is expected at 110 20, still in points. A change to that box
// moves the points expected in the tests below.
const QByteArray kHeader = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n"
                           "%AI5_FileFormat 4.0\n%%BoundingBox: 0 0 300 300\n"
                           "%%HiResBoundingBox: 10 20 200 100\n%%EndComments\n";



// Takes millimetres, so callers multiply points by kMm themselves. The straight distance between
// the two points is compared, not each axis alone.
bool Near(const Point2 &p, float xMm, float yMm)
{
    return std::hypot(p.x - xMm, p.y - yMm) <= 0.01f;
}

} // namespace

TEST(AiPostScript, HeaderSectionsAndOperators)
{
    ImportEnv env;
    // Sections to be skipped hold a line of their own, so one read by mistake raises the path
    // count above two. What counts is the filled path between "u" and "U" and the 30 point line in
    // the second prolog, whose "m" stands on the line after its operands.
    const QByteArray file = kHeader
                            + "%%BeginProlog\n/x { 0 0 m 50 50 l S } def\n0 0 m 9 9 l S\n"
                              "%%EndProlog\n%%BeginSetup\n0 0 m 9 9 l S\n%%EndSetup\n"
                              "u\n1 0 0 0 k\n0 0 m\n100 0 L\n100 50 L\nf\nU\n"
                              "%AI5_BeginPlace\n0 0 m 7 7 l S\n%AI5_EndPlace\n"
                              "%AI14_BeginSymbol\n(star)\n0 0 m 7 7 l S\n%AI14_EndSymbol\n"
                              "0 To\n0 0 m 8 8 l S\n(text) Tx\nTO\n"
                              "%%BeginProlog\n0 0\nm 30 0 l S\n%%EOF\n0 0 m 1 1 l S\n";
    PdfImport import(file);
    ASSERT_TRUE(import.result);
    const std::vector<PathShape *> paths = import.Paths();
    ASSERT_EQ(paths.size(), 2u);
    // The HiResBoundingBox (the later box line) sets the origin offset.
    EXPECT_NEAR(import.translator->OriginOffset().x, 10 * kMm, 1e-4);
    EXPECT_NEAR(import.translator->OriginOffset().y, 20 * kMm, 1e-4);
    ASSERT_EQ(paths[0]->verts.size(), 3);
    // The origin offset is added to the written point: 100 + 10 and 0 + 20.
    EXPECT_TRUE(Near(paths[0]->verts[1].pos, 110 * kMm, 20 * kMm));
    // Three vertices give two drawn lines, and the fill adds the third back to the start.
    EXPECT_EQ(paths[0]->prims.size(), 3); // "f" closes
    EXPECT_EQ(paths[1]->verts.size(), 2); // the second prolog is read
    EXPECT_FLOAT_EQ(import.translator->AIVersion(), 4.0f);
    const std::vector<ColorBucket> &buckets = import.translator->Buckets();
    ASSERT_FALSE(buckets.empty());
    EXPECT_EQ(int(buckets[0].red), 0); // 1 0 0 0 k: cyan
    EXPECT_EQ(int(buckets[0].green), 255);
}

TEST(AiPostScript, EpsFromOtherProgramsIsRefused)
{
    ImportEnv env;
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n"
                           "0 0 m 5 5 l S\n";
    // Nothing in this header names Illustrator, so the valid box and the drawable line do not
    // help.
    EXPECT_FALSE(PdfImport(eps).result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    // With "%AI5_ArtSize:" it counts as Illustrator's.
    const QByteArray art = "%!PS-Adobe-3.0 EPSF-3.0\n%AI5_ArtSize: 10 10\n%%EndComments\n"
                           "0 0 m 5 5 l S\n";
    PdfImport accepted(art);
    EXPECT_EQ(accepted.Paths().size(), 1u);
    // No "%AI5_FileFormat" line is present, and 0.01 is the version expected then, not 0.
    EXPECT_FLOAT_EQ(accepted.translator->AIVersion(), 0.01f);
}

// PostScript from any program, with or without "-Adobe-" in its first line, is refused
// with the same reason.
TEST(AiPostScript, EveryRefusalSaysWhy)
{
    ImportEnv env;
    const QString notIllustrator = QStringLiteral(
        "Unsupported file type|This PostScript file was not written by Illustrator, and is not "
        "supported by KerfXpert");
    const struct {
        const char *extension;
        QByteArray file;
        QString message;
    } cases[] = {
        {"ps", "%!PS\n0 0 moveto 10 10 lineto stroke\n", notIllustrator},
        {"eps", "%!\n0 0 moveto 10 10 lineto stroke\n", notIllustrator},
        {"ps", "%!PS-Adobe-3.0\n%%EndComments\n0 0 m 5 5 l S\n", notIllustrator},
    };
    for (const auto &c : cases) {
        // The message list is shared by the cases, so it is emptied first: the checks below want
        // exactly one message, at index 0, for the current file.
        ImportEnv::Messages().clear();
        // The translator comes from the registry here, which also proves that "ps" and "eps" are
        // registered for import.
        std::unique_ptr<Translator> t(
            CreateTranslatorForExtension(QString::fromLatin1(c.extension), TranslatorImport));
        ASSERT_TRUE(t);
        std::unique_ptr<Shape> shape(t->Import(c.file.constData(), c.file.size()));
        EXPECT_FALSE(shape) << c.file.constData();
        ASSERT_EQ(ImportEnv::Messages().size(), 1) << c.file.constData();
        EXPECT_EQ(ImportEnv::Messages()[0], c.message) << c.file.constData();
    }
}

TEST(AiPostScript, CompressedSections)
{
    ImportEnv env;
    const QByteArray inner = kHeader + "0 0 m 100 0 l S\n";
    // The compressed bytes follow the marker directly, with no line break between. The outer line
    // from 5 5 to 6 6 is there to be dropped.
    PdfImport zlib("%!PS-Adobe-3.0\n%AI5_FileFormat 14.0\n%%EndComments\n5 5 m 6 6 l S\n"
                   "%AI12_CompressedData"
                   + Deflate(inner));
    ASSERT_EQ(zlib.Paths().size(), 1u); // the nested document replaces what came before
    // The outer file has no box at all, so the shift by 10 and 20 points can come only from the
    // nested header.
    EXPECT_TRUE(Near(zlib.Paths()[0]->verts[1].pos, 110 * kMm, 20 * kMm));

    PdfImport zstd("%!PS-Adobe-3.0\n%AI5_FileFormat 24.0\n%%EndComments\n"
                   "%AI24_ZStandard_Data"
                   + ZstdCompress(inner));
    ASSERT_EQ(zstd.Paths().size(), 1u);

    // A broken section: reading goes on after its marker, the earlier paths stay.
    PdfImport broken("%!PS-Adobe-3.0\n%AI5_FileFormat 14.0\n%%EndComments\n5 5 m 6 6 l S\n"
                     "%AI12_CompressedDatanot zlib\n");
    EXPECT_EQ(broken.Paths().size(), 1u);
    // Falling back after a section that does not unpack is silent: the user gets the paths and no
    // message.
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());

    // Sections nested without end are refused with a message.
    QByteArray doc = inner;
    // Every pass compresses the whole document so far into a new one, so twelve sections must be
    // unpacked before the line in the innermost is reached.
    for (int i = 0; i < 12; ++i)
        doc = "%!PS-Adobe-3.0\n%AI5_FileFormat 14.0\n%%EndComments\n%AI12_CompressedData"
              + Deflate(doc);
    EXPECT_FALSE(PdfImport(doc).result);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    // The title alone is compared, so the wording of the reason may change without breaking the
    // test.
    EXPECT_TRUE(ImportEnv::Messages()[0].startsWith(QStringLiteral("PDF import|")));
}

TEST(AiPostScript, RasterImages)
{
    ImportEnv env;
    // Four by two pixels of one 8-bit value need 8 bytes, and the two hex lines give 4 each. The
    // line after "%%EndData" shows that reading goes on behind the raster.
    const QByteArray file = kHeader
                            + "[ 1 0 0 1 0 0 ] 0 0 4 2 4 2 8 1 0 0 0 XI\n%00112233\n%44556677\n"
                              "%%EndData\n0 0 m 1 0 l S\n";
    PdfImport import(file);
    ASSERT_EQ(import.Bitmaps().size(), 1u);
    EXPECT_EQ(import.Bitmaps()[0]->sourceImage->size(), QSize(4, 2));
    EXPECT_EQ(import.Paths().size(), 1u);
    // Too little data: nothing placed.
    PdfImport little(kHeader + "[ 1 0 0 1 0 0 ] 0 0 4 2 4 2 8 1 0 0 0 XI\n%0011\n%%EndData\n");
    // "%0011" holds 2 of the 8 bytes needed, and with no other shape in the file the import has no
    // result.
    EXPECT_FALSE(little.result);
    // A raster that claims a huge size is refused before anything is allocated.
    PdfImport huge(kHeader + "[ 1 0 0 1 0 0 ] 0 0 4 2 99999 99999 8 1 0 0 1 XI\nxx%%EndData\n"
                             "0 0 m 1 0 l S\n");
    // 99999 by 99999 is about ten thousand million pixels, a count that does not fit in 32 bits,
    // against two bytes of data.
    EXPECT_TRUE(huge.Bitmaps().empty());
}

TEST(AiPostScript, PrivateDataOfAPdfPage)
{
    ImportEnv env;
    // Objects are numbered from 1 in the order of the bodies: the page is 3, its own content 4,
    // and the given streams start at 5. The page's own line is 10 points long and the private ones
    // are 20, 30 and 40, so an end point tells which source was read.
    auto page = [](const QByteArray &priv, const std::vector<QByteArray> &streams) {
        std::vector<QByteArray> bodies = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Contents 4 0 R /PieceInfo << /Illustrator << /Private << " + priv
                + " >> >> >> >>",
            StreamBody("", "0 0 m 10 0 l S")};
        for (const QByteArray &s : streams)
            bodies.push_back(StreamBody("", s));
        return MakePdf(bodies);
    };
    const QByteArray meta = "%!PS-Adobe-3.0\n%AI5_FileFormat 14.0\n%%EndComments\n";
    const QByteArray one = "0 0 m 20 0 l S\n", two = "0 0 m 30 0 l S\n", three = "0 0 m 40 0 l S\n";
    // Metadata and numbered parts are read as one document, in the order of their numbers.
    PdfImport joined(page("/AIMetaData 5 0 R /AIPrivateData1 6 0 R /AIPrivateData2 7 0 R",
                          {meta, one, two}));
    ASSERT_EQ(joined.Paths().size(), 2u);
    EXPECT_TRUE(Near(joined.Paths()[1]->verts[1].pos, 30 * kMm, 0));
    // Part 2 is missing, so reading ends after part 1 and the 40 point line of part 3 must not
    // appear.
    PdfImport gap(page("/AIMetaData 5 0 R /AIPrivateData1 6 0 R /AIPrivateData3 7 0 R",
                       {meta, one, three}));
    ASSERT_EQ(gap.Paths().size(), 1u);
    EXPECT_TRUE(Near(gap.Paths()[0]->verts[1].pos, 20 * kMm, 0));
    // Private data that cannot be imported: the page's own content.
    PdfImport fallback(page("/AIMetaData 9 0 R", {}));
    ASSERT_EQ(fallback.Paths().size(), 1u);
    EXPECT_TRUE(Near(fallback.Paths()[0]->verts[1].pos, 10 * kMm, 0));
}

TEST(AiPostScript, DosEpsHeaderLeadsToThePostScript)
{
    ImportEnv env;
    const QByteArray body = kHeader + "0 0 m 100 0 l S\n";
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. After four signature bytes comes the offset, lowest byte first: 0x20, or 32.
    QByteArray file("\xC5\xD0\xD3\xC6\x20\0\0\0", 8);
    // 24 filler bytes after the 8 of the header put the PostScript exactly at offset 32.
    file += QByteArray(0x20 - 8, '\xff') + body;
    PdfImport import(file);
    EXPECT_EQ(import.Paths().size(), 1u);
    // An offset past the data: reading starts after the eight header bytes.
    QByteArray beyond("\xC5\xD0\xD3\xC6\xff\xff\0\0", 8);
    // The offset bytes ff ff 00 00 read as 65535, far more than the few hundred bytes present.
    PdfImport fallback(beyond + body);
    EXPECT_EQ(fallback.Paths().size(), 1u);
}
