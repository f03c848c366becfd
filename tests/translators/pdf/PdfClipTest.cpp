// Clip paths of PDF pages (W, W*): what is painted under them keeps only what the clip shows.
#include "tests/translators/pdf/PdfTestSupport.h"

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

constexpr float kPt = 25.4f / 72.0f;

struct Box
{
    float x0, y0, x1, y1; // design millimetres
    QRgb colour;
};

void ExpectShapes(const PdfImport &import, const std::vector<Box> &expected, float tolerance)
{
    const std::vector<Shape *> leaves = import.Leaves();
    ASSERT_EQ(leaves.size(), expected.size());
    for (size_t i = 0; i < leaves.size(); ++i) {
        const Rect2 &b = leaves[i]->Bounds();
        const Box &e = expected[i];
        EXPECT_NEAR(b.x, e.x0, tolerance) << "shape " << i;
        EXPECT_NEAR(b.y, e.y0, tolerance) << "shape " << i;
        EXPECT_NEAR(b.x + b.width, e.x1, tolerance) << "shape " << i;
        EXPECT_NEAR(b.y + b.height, e.y1, tolerance) << "shape " << i;
        EXPECT_EQ(BucketColour(*import.translator, leaves[i]).rgb(), e.colour | 0xff000000u)
            << "shape " << i;
    }
}

} // namespace

// Written by cairo (data/make_clip.py) on a 100 mm page: y runs up from the bottom edge.
TEST(PdfClips, ShapesAreCutToTheClipTheyArePaintedUnder)
{
    ImportEnv env;
    PdfImport import(ReadFixture(QStringLiteral("clip_paths.pdf")));
    ASSERT_TRUE(import.result);
    ExpectShapes(import,
                 {
                     {40, 70, 50, 90, qRgb(255, 0, 0)},  // a square cut by the left half
                     {30, 50, 50, 50, qRgb(0, 0, 255)},  // a line: the piece inside
                     {60, 80, 70, 90, qRgb(0, 255, 0)},  // after the restore: whole
                     {70, 10, 90, 30, qRgb(255, 0, 255)}, // a square cut to a circle
                     {10, 20, 30, 30, qRgb(0, 255, 255)}, // inside two clips at once
                 },
                 0.03f);
    EXPECT_TRUE(ImportEnv::Messages().isEmpty());
}

TEST(PdfClips, ClipsStartAfterTheirPaintAndPicturesAreReported)
{
    ImportEnv env;
    const QByteArray pixels("\xff\0\0\0\xff\0\0\0\xff\xff\xff\xff", 12);
    const QByteArray image = "q 10 0 0 10 0 0 cm\nBI\n/W 4 /H 1 /BPC 8 /CS /RGB\nID " + pixels
                             + " EI\nQ\n";
    PdfImport import(OnePagePdf(
        // A path that sets the clip and is painted is painted whole.
        "1 0 0 rg 0 0 100 100 re W f\n"
        "0 0 1 rg 50 50 100 100 re f\n"
        // q and Q save and restore the clip.
        "q 0 0 10 10 re W n Q\n0 1 0 RG 20 20 m 60 20 l S\n"
        // A picture crossing the clip's edge stays whole; one wholly outside goes.
        "q 0 0 5 5 re W n\n" + image + "Q\n"
        "q 100 100 5 5 re W n\n" + image + "Q\n"));
    ASSERT_TRUE(import.result);
    ASSERT_EQ(import.Bitmaps().size(), 1u);
    std::vector<Shape *> paths;
    for (Shape *s : import.Leaves())
        if (s->Type() == Shape::Type_Path)
            paths.push_back(s);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_NEAR(paths[0]->Bounds().width, 100 * kPt, 0.01f);
    EXPECT_NEAR(paths[1]->Bounds().x, 50 * kPt, 0.03f);
    EXPECT_NEAR(paths[1]->Bounds().width, 50 * kPt, 0.03f);
    EXPECT_NEAR(paths[1]->Bounds().height, 50 * kPt, 0.03f);
    EXPECT_NEAR(paths[2]->Bounds().width, 40 * kPt, 0.01f);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("PDF import|Pictures that a clip path cuts are imported whole."));
}

TEST(PdfClips, ASubpathInsideAnotherIsAHole)
{
    ImportEnv env;
    PdfImport import(OnePagePdf("q 0 0 m 100 0 l 100 100 l 0 100 l h 25 25 m 25 75 l 75 75 l "
                                "75 25 l h W* n\n0 50 m 100 50 l S Q\n"));
    ASSERT_TRUE(import.result);
    const std::vector<Shape *> pieces = import.Leaves();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0]->Bounds().x, 0.0f, 0.03f);
    EXPECT_NEAR(pieces[0]->Bounds().width, 25 * kPt, 0.03f);
    EXPECT_NEAR(pieces[1]->Bounds().x, 75 * kPt, 0.03f);
    EXPECT_NEAR(pieces[1]->Bounds().width, 25 * kPt, 0.03f);
}

// A path wholly inside rectangular clips stays the very path drawn without them, whether its
// points show it at once or its bounds have to (controls outside, the curve inside, or on the
// edge); one crossing an edge is cut and one outside goes.
TEST(PdfClips, PathsInsideRectangularClipsStayAsDrawn)
{
    struct Case
    {
        const char *path;
        int kept; // -1: cut, 0: gone, 1: as drawn
    };
    const Case cases[] = {
        {"10 10 m 90 10 l 90 90 l h S", 1},
        {"0 0 m 100 0 l 100 100 l 0 100 l h S", 1},
        {"10 10 m 10 120 90 120 90 10 c S", 1},
        {"10 10 m 99.999 10 l 99.999 99.999 l S", 1},
        {"0.001 50 m 50 0.001 l S", 1},
        {"50 50 m 150 50 l S", -1},
        {"10 10 m 10 140 90 140 90 10 c S", -1},
        {"200 200 m 300 200 l S", 0},
    };
    const char *clips[] = {"0 0 100 100 re W n\n", "0 0 100 100 re W n -10 -10 150 150 re W n\n",
                           "-10 -10 150 150 re W n 0 0 100 100 re W n\n"};
    for (const Case &c : cases) {
        ImportEnv env;
        PdfImport plain(OnePagePdf(c.path));
        ASSERT_EQ(plain.Paths().size(), 1u) << c.path;
        for (const char *clip : clips) {
            PdfImport clipped(OnePagePdf(QByteArray(clip) + "1 0 0 RG " + c.path));
            const std::vector<PathShape *> paths = clipped.Paths();
            const std::string where = std::string(clip) + c.path;
            if (c.kept == 0) {
                EXPECT_TRUE(paths.empty()) << where;
                continue;
            }
            ASSERT_FALSE(paths.empty()) << where;
            if (c.kept == 1) {
                ASSERT_EQ(paths.size(), 1u) << where;
                EXPECT_TRUE(SamePath(*paths[0], *plain.Paths()[0])) << where;
            }
            for (PathShape *p : paths) {
                EXPECT_EQ(BucketColour(*clipped.translator, p).rgb(), qRgb(255, 0, 0)) << where;
                if (c.kept == -1) {
                    EXPECT_FALSE(SamePath(*p, *plain.Paths()[0])) << where;
                    EXPECT_LE(p->Bounds().x + p->Bounds().width, 100 * kPt + 0.03f) << where;
                    EXPECT_LE(p->Bounds().y + p->Bounds().height, 100 * kPt + 0.03f) << where;
                }
            }
        }
    }
    // A clip that is no rectangle is not judged by its bounds: a path inside them but outside
    // the triangle goes.
    ImportEnv env;
    PdfImport plain(OnePagePdf("45 50 m 55 50 l S"));
    PdfImport triangle(OnePagePdf("50 0 m 100 100 l 0 100 l h W n 5 5 m 10 10 l S 45 50 m 55 50 l S"));
    ASSERT_EQ(triangle.Paths().size(), 1u);
    EXPECT_TRUE(SamePath(*triangle.Paths()[0], *plain.Paths()[0]));
    // A right triangle's corners are all corners of its bounds: still no rectangle.
    PdfImport right(OnePagePdf("0 0 m 100 0 l 0 100 l h W n 5 5 m 10 10 l S 70 70 m 80 70 l S"));
    ASSERT_EQ(right.Paths().size(), 1u);
    EXPECT_LE(right.Paths()[0]->Bounds().x + right.Paths()[0]->Bounds().width, 10 * kPt + 0.03f);
}
