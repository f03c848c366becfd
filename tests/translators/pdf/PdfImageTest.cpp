#include "tests/translators/pdf/Compress.h"
#include "tests/translators/pdf/PdfTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>


using namespace kxtest;

namespace {

const QByteArray kImageResources = "/Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >>";

// The gray pixels of the one bitmap a page places, top row first as the design shows it.
QImage PlacedImage(const PdfImport &import)
{
    const std::vector<BitmapShape *> bitmaps = import.Bitmaps();
    if (bitmaps.size() != 1 || !bitmaps[0]->sourceImage)
        return QImage();
    return *bitmaps[0]->sourceImage;
}

QByteArray ImagePage(const QByteArray &dict, const QByteArray &bytes,
                     const QByteArray &second = {}, const QByteArray &content = "/Im1 Do")
{
    std::vector<QByteArray> extra = {StreamBody("/Subtype /Image " + dict, bytes)};
    extra.push_back(second.isEmpty() ? QByteArray("1") : second);
    return OnePagePdf(content, kImageResources, extra);
}


int Gray(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

TEST(PdfImages, GrayConversions)
{
    EXPECT_EQ(RgbToGray(255, 0, 0), 76);
    EXPECT_EQ(RgbToGray(0, 255, 0), 150);
    EXPECT_EQ(RgbToGray(0, 0, 255), 28);
    EXPECT_EQ(RgbToGray(255, 255, 255), 255);
    EXPECT_EQ(CmykToGray(0, 0, 0, 0), 255);
    EXPECT_EQ(CmykToGray(0, 0, 0, 255), 0);
}

TEST(PdfImages, XObjectsOfEveryColourSpace)
{
    ImportEnv env;
    // 2x2 RGB: red, green / blue, white. The image is flipped so that the design's rows run
    // upwards; the first row of the data is the top.
    const QByteArray rgb("\xff\0\0\0\xff\0\0\0\xff\xff\xff\xff", 12);
    PdfImport a(ImagePage("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB", rgb));
    const QImage ia = PlacedImage(a);
    ASSERT_EQ(ia.size(), QSize(2, 2));
    const int top = ia.height() - 1;
    std::vector<int> grays = {Gray(ia, 0, 0), Gray(ia, 1, 0), Gray(ia, 0, 1), Gray(ia, 1, 1)};
    std::sort(grays.begin(), grays.end());
    EXPECT_EQ(grays, (std::vector<int>{28, 76, 150, 255}));
    (void)top;

    // Gray 3x2 with 8 bytes: rows padded to 4.
    PdfImport b(ImagePage("/Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                          QByteArray("\x01\x02\x03\x00\x0a\x0b\x0c\x00", 8)));
    const QImage ib = PlacedImage(b);
    ASSERT_EQ(ib.size(), QSize(3, 2));
    std::vector<int> row;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            row.push_back(Gray(ib, x, y));
    std::sort(row.begin(), row.end());
    EXPECT_EQ(row, (std::vector<int>{1, 2, 3, 10, 11, 12}));

    // Indexed with an RGB table, and an ICC space without Alternate guessed from the size.
    PdfImport c(ImagePage("/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed "
                          "/DeviceRGB 1 6 0 R]",
                          QByteArray("\x00\x01", 2), StreamBody("", QByteArray("\xff\0\0\0\0\xff", 6))));
    const QImage ic = PlacedImage(c);
    ASSERT_EQ(ic.size(), QSize(2, 1));
    EXPECT_EQ(Gray(ic, 0, 0) + Gray(ic, 1, 0), 76 + 28);
    PdfImport d(ImagePage("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace [/ICCBased 6 0 R]",
                          QByteArray("\x10\x20\x30\x40", 4), StreamBody("/N 1", "profile")));
    EXPECT_EQ(PlacedImage(d).size(), QSize(2, 2));

    // A JPEG inside a Flate stream.
    QImage jpeg(8, 8, QImage::Format_RGB32);
    jpeg.fill(Qt::white);
    QByteArray jpegBytes;
    QBuffer buffer(&jpegBytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(jpeg.save(&buffer, "JPG"));
    PdfImport e(ImagePage("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                          "/Filter [/FlateDecode /DCTDecode]",
                          Deflate(jpegBytes)));
    EXPECT_EQ(PlacedImage(e).size(), QSize(8, 8));
}

TEST(PdfImages, SoftMasksOfTheSameSizeOnly)
{
    ImportEnv env;
    const QByteArray gray(4, '\x80');
    PdfImport same(ImagePage("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                             "/SMask 6 0 R",
                             gray,
                             StreamBody("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace "
                                        "/DeviceGray",
                                        QByteArray("\x00\xff\x00\xff", 4))));
    const QImage a = PlacedImage(same);
    ASSERT_FALSE(a.isNull());
    EXPECT_TRUE(a.hasAlphaChannel());
    PdfImport other(ImagePage("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                              "/SMask 6 0 R",
                              gray,
                              StreamBody("/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace "
                                         "/DeviceGray",
                                         QByteArray("\x00", 1))));
    const QImage b = PlacedImage(other);
    ASSERT_FALSE(b.isNull());
    EXPECT_FALSE(b.hasAlphaChannel());
}

TEST(PdfImages, PlacementAndSizeChecks)
{
    ImportEnv env;
    // 100 px wide under 72 0 0 72 0 0 cm: one inch.
    PdfImport placed(ImagePage("/Width 100 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                               QByteArray(100, '\x40'), {}, "72 0 0 72 0 0 cm /Im1 Do"));
    const std::vector<BitmapShape *> bitmaps = placed.Bitmaps();
    ASSERT_EQ(bitmaps.size(), 1u);
    const Point2 left = bitmaps[0]->xform.Map(Point2(-bitmaps[0]->halfWidth, 0));
    const Point2 right = bitmaps[0]->xform.Map(Point2(bitmaps[0]->halfWidth, 0));
    EXPECT_NEAR(right.x - left.x, 25.4, 0.01);

    // Sizes the file announces are checked before anything is allocated.
    for (const char *size : {"/Width 100000 /Height 100000", "/Width -4 /Height 4",
                             "/Width 2147483647 /Height 2"}) {
        PdfImport huge(ImagePage(QByteArray(size) + " /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                 "tiny"));
        EXPECT_TRUE(huge.Bitmaps().empty()) << size;
    }
    // Data shorter than the image: read inside the data only.
    PdfImport shortData(ImagePage("/Width 64 /Height 64 /BitsPerComponent 8 /ColorSpace /DeviceRGB",
                                  "abc"));
    EXPECT_EQ(PlacedImage(shortData).size(), QSize(64, 64));
}

TEST(PdfImages, InlineImages)
{
    ImportEnv env;
    const QByteArray pixels("\xff\0\0\0\xff\0\0\0\xff\xff\xff\xff", 12);
    PdfImport inlineImage(OnePagePdf("q 4 0 0 1 0 0 cm\nBI\n/W 4 /H 1 /BPC 8 /CS /RGB\nID "
                                     + pixels + " EI\nQ\n0 0 m 10 0 l S"));
    EXPECT_EQ(PlacedImage(inlineImage).size(), QSize(4, 1));
    EXPECT_EQ(inlineImage.Paths().size(), 1u); // the content goes on after "EI"
    // The same on one line is not an inline image.
    PdfImport oneLine(OnePagePdf("BI /W 4 /H 1 /BPC 8 /CS /RGB ID " + pixels + " EI\n0 0 m 10 0 l S"));
    EXPECT_TRUE(oneLine.Bitmaps().empty());
    // Without "EI" the rest of the content is taken as data.
    PdfImport open(OnePagePdf("BI\n/W 4 /H 1 /BPC 8 /CS /RGB\nID " + pixels + "\n0 0 m 10 0 l S"));
    EXPECT_FALSE(open.result);
}
