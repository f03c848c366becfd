/*
 * Checks how BitmapShape takes in images and answers geometry, snapping and property queries.
 * Images arrive as a QImage, as encoded bytes, from a file or by registry key; with sharing on,
 * unowned ones end up in the current project's idMap, which counts uses per key. Tests build a
 * BitmapEnvironment first, since it supplies the preferences and the current project that loading
 * depends on. Messages go through a reporter set on the class, not on one shape, so tests that
 * capture them install it and put nullptr back at the end.
 */
#include "BitmapTestSupport.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/resource.h>

#include <zlib.h>

namespace {

// Shared by the tests that install CaptureMessage; each clears it before the calls it counts,
// because entries from earlier tests remain.
QStringList g_messages;
void CaptureMessage(const QString &title, const QString &text)
{
    // Title and text are joined with a bar so that a single string comparison covers both.
    g_messages << title + "|" + text;
}

QByteArray ReadFixture(const char *name)
{
    // A file that cannot be opened gives an empty array, so callers must check the size before
    // relying on the bytes.
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shows every pixel so that a mismatch points at a place.
void ExpectSameGrey(const QImage &a, const QImage &b)
{
    // Sizes come first because the loops below read b at a's coordinates. A failed ASSERT here
    // leaves only this helper, not the calling test.
    ASSERT_EQ(a.size(), b.size());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(qGray(a.pixel(x, y)), qGray(b.pixel(x, y))) << x << "," << y;
}

} // namespace

TEST(BitmapShapeImage, SizeFromResolutionAndTheLowResolutionRule)
{
    BitmapEnvironment env;
    // Declared after the environment and so destroyed before it: the shape can still release its
    // image while the project exists.
    BitmapShape bmp;
    QImage img = RampImage(720, 360);
    // Zero stands for no stated resolution. SetImage then falls back to 2834 dots per metre, so
    // 720 pixels become 720 * 1000 / 2834 = 254.06 mm and 360 become 127.03 mm.
    img.setDotsPerMeterX(0);
    img.setDotsPerMeterY(0);
    ASSERT_TRUE(bmp.SetImage(img, false, false, false));
    EXPECT_EQ(bmp.sourceImage->dotsPerMeterX(), 2834);
    EXPECT_NEAR(bmp.naturalWidth, 254.06f, 0.01f);
    EXPECT_NEAR(bmp.naturalHeight, 127.03f, 0.01f);
    EXPECT_NEAR(bmp.halfWidth, 127.03f, 0.01f);
    // A null image is refused before any field changes, so the size from the first call must
    // survive.
    EXPECT_FALSE(bmp.SetImage(QImage(), false, false, false));
    EXPECT_NEAR(bmp.halfWidth, 127.03f, 0.01f); // refused: unchanged
}

// The second SetImage argument turns on orienting and the third keeps the colours. One pixel with
// its own alpha, 77, serves as a marker that can be followed through both the grey conversion and
// the flip.
TEST(BitmapShapeImage, GreyConversionKeepsAlphaAndOrientFlipsVertically)
{
    BitmapEnvironment env;
    QImage colour(4, 2, QImage::Format_ARGB32);
    colour.fill(qRgba(200, 40, 10, 255));
    colour.setPixel(1, 0, qRgba(10, 200, 30, 77)); // top row, second column
    BitmapShape bmp;
    ASSERT_TRUE(bmp.SetImage(colour, true, false, false));
    const QImage &s = *bmp.sourceImage;
    // An 8-bit grey result would have no room for alpha, so the converted image has to stay in a
    // format with an alpha channel.
    ASSERT_EQ(s.format(), QImage::Format_ARGB32);
    // MirrorX and MirrorY off: flipped top to bottom only.
    const QRgb moved = s.pixel(1, 1);
    EXPECT_EQ(qAlpha(moved), 77);
    EXPECT_EQ(qRed(moved), qGreen(moved));
    EXPECT_EQ(qGreen(moved), qBlue(moved));
    // The marker's old place now holds an opaque pixel, so the rows were swapped and not merely
    // copied.
    EXPECT_EQ(qAlpha(s.pixel(1, 0)), 255);

    BitmapShape keep;
    ASSERT_TRUE(keep.SetImage(colour, false, true, false));
    EXPECT_EQ(keep.sourceImage->pixel(0, 0), colour.pixel(0, 0));
}

TEST(BitmapShapeRegistry, SharedLoadsCountUsesAndLastReleaseDeletes)
{
    BitmapEnvironment env;
    IdMapPair &reg = env.project->idMap;
    const QByteArray png = Encode(RampImage(20, 10), "PNG");
    // Allocated on the heap so that the test chooses the order of deletion and can read the use
    // count between steps.
    auto *a = new BitmapShape;
    auto *b = new BitmapShape;
    ASSERT_TRUE(a->LoadImageData(png, false));
    ASSERT_TRUE(b->LoadImageData(png, false));
    // Pointer equality, not equal pixels: the second load of the same bytes must find the first
    // image and add a use instead of storing another.
    EXPECT_EQ(a->sourceImage, b->sourceImage);
    EXPECT_EQ(reg.images.size(), 1u);
    EXPECT_EQ(reg.UseCount(a->imageKey), 2);
    EXPECT_TRUE(a->hasSourceBytes);
    // Copied out because the shape it comes from is deleted before the key is used for the last
    // time.
    const QString key = a->imageKey;
    EXPECT_EQ(key.size(), 32);

    // A clone counts as a further user of the registered image, so the count goes from 2 to 3;
    // deleting the clone and a then leaves b's single use.
    auto *copy = static_cast<BitmapShape *>(a->Clone());
    EXPECT_EQ(copy->sourceImage, a->sourceImage);
    EXPECT_EQ(reg.UseCount(key), 3);
    delete copy;
    delete a;
    EXPECT_EQ(reg.UseCount(key), 1);
    EXPECT_EQ(reg.images.size(), 1u);
    delete b;
    // The last release must clear both maps; an entry left in keysByImage would refer to a deleted
    // image.
    EXPECT_TRUE(reg.images.empty());
    EXPECT_TRUE(reg.keysByImage.empty());
    reg.ReleaseKey(key); // gone: nothing happens
    reg.ReleaseKey(QString());
}

// A QImage copy shares its pixel data by reference count, which lets the test see the registered
// image being deleted without touching freed memory: isDetached() is false while two images share
// the data and true once the copy is alone.
TEST(BitmapShapeRegistry, AProjectFreesItsImagesWhetherCurrentOrNot)
{
    BitmapEnvironment env; // its project stays current
    Project *current = env.project.get();
    BitmapShape kept;
    ASSERT_TRUE(kept.SetImage(RampImage(6, 6, 9), false, false, false));
    for (bool makeCurrent : {false, true}) {
        SCOPED_TRACE(makeCurrent);
        auto other = std::make_unique<Project>();
        QImage probe;
        {
            // Makes the other project current only for this block, so that SetImage registers
            // there; afterwards the environment's project is current again.
            kxtest::ScopedProject scope(other.get());
            auto *bitmap = new BitmapShape;
            ASSERT_TRUE(bitmap->SetImage(RampImage(8, 8), false, false, false));
            ASSERT_EQ(other->idMap.images.size(), 1u);
            // The shape is handed to the project, which frees it on destruction, so the test never
            // deletes it.
            other->AddShape(bitmap, false);
            probe = *bitmap->sourceImage; // shares the registered image's pixels
        }
        EXPECT_FALSE(probe.isDetached());
        if (makeCurrent)
            CurrentProject() = other.get();
        other.reset();
        EXPECT_TRUE(probe.isDetached()); // the registered image is gone
        // Destroying the current project must reset the global pointer to null, while destroying
        // another one must leave it alone.
        EXPECT_EQ(CurrentProject(), makeCurrent ? nullptr : current);
        // Needed after the round that made the other project current, since the checks below and
        // the environment's teardown expect the original.
        CurrentProject() = current;
    }
    // The current project's images stay.
    EXPECT_EQ(current->idMap.images.size(), 1u);
    EXPECT_EQ(current->idMap.UseCount(kept.imageKey), 1);
}

TEST(BitmapShapeRegistry, ContentKeyDependsOnEveryPixelByte)
{
    // A bare registry is enough here: ContentKey works from the image passed in, with no current
    // project.
    IdMapPair reg;
    const QImage grey = RampImage(5, 3);
    const QString k = reg.ContentKey(grey);
    // copy() allocates new pixels, so equal keys show that the key follows content and not the
    // address.
    EXPECT_EQ(k, reg.ContentKey(grey.copy()));
    QImage changed = grey.copy();
    // The last pixel of the last row, changed by one bit.
    changed.scanLine(2)[4] ^= 1;
    EXPECT_NE(k, reg.ContentKey(changed));
    // 24-bit rows: bytes beyond the first width bytes count as well.
    QImage rgb = RampImage(5, 3, 0, QImage::Format_RGB888);
    QImage rgb2 = rgb.copy();
    // Five pixels of three bytes make 15 bytes per row, so index 14 is the last one. A key that
    // read only width bytes, 0 to 4, would miss this change.
    rgb2.scanLine(0)[14] ^= 1;
    EXPECT_NE(reg.ContentKey(rgb), reg.ContentKey(rgb2));
}

TEST(BitmapShapeRegistry, OwnedAndUnsharedImagesStayPrivate)
{
    // An image is registered only when sharing is on and the shape does not own it; the three
    // cases switch one condition at a time.
    struct Case { bool sharing; bool owns; bool expectRegistered; };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case &c : cases) {
        BitmapEnvironment env(c.sharing);
        auto *bmp = new BitmapShape;
        // Set before the first image, because ownership decides whether SetImage registers it.
        bmp->SetOwnsImage(c.owns, true);
        ASSERT_TRUE(bmp->SetImage(RampImage(8, 8), false, false, false));
        EXPECT_EQ(env.project->idMap.images.size(), c.expectRegistered ? 1u : 0u);
        // Replacing and destroying free the private images (checked by the sanitizer run).
        ASSERT_TRUE(bmp->SetImage(RampImage(8, 8, 3), false, false, false));
        auto *copy = static_cast<BitmapShape *>(bmp->Clone());
        // The clone gets the same pointer whenever sharing is on, even in the owned case, and an
        // image of its own otherwise.
        EXPECT_EQ(copy->sourceImage == bmp->sourceImage, c.sharing);
        delete bmp;
        ASSERT_TRUE(copy->sourceImage);
        // Read after the original is gone, so the clone's image must not depend on it. Pixel (1,
        // 0) of the second ramp is 1 * 7 + 0 * 13 + 3 = 10, which also tells it from the first
        // image's 7.
        EXPECT_EQ(qGray(copy->sourceImage->pixel(1, 0)), (7 + 3) & 255);
        delete copy;
        EXPECT_TRUE(env.project->idMap.images.empty());
    }
}

TEST(BitmapShapeRegistry, AttachCachedImage)
{
    BitmapEnvironment env;
    BitmapShape source;
    ASSERT_TRUE(source.SetImage(RampImage(30, 15), false, false, false));
    BitmapShape reader;
    // Attaching by key adds a use and derives the frame size from the image, without any encoded
    // data. An unknown key returns false and leaves the shape without an image.
    EXPECT_TRUE(reader.AttachCachedImage(source.imageKey));
    EXPECT_EQ(reader.sourceImage, source.sourceImage);
    EXPECT_EQ(env.project->idMap.UseCount(source.imageKey), 2);
    EXPECT_NEAR(reader.halfWidth, source.halfWidth, 1e-4f);
    BitmapShape missing;
    EXPECT_FALSE(missing.AttachCachedImage(QStringLiteral("0123")));
    EXPECT_EQ(missing.sourceImage, nullptr);
}

TEST(BitmapShapeImage, LoadDataRejectsGarbageAndReadsMonoBmpFallback)
{
    BitmapEnvironment env;
    BitmapShape bmp;
    // The bytes begin with the BMP signature, so refusal has to come from reading the header and
    // not from format detection alone.
    EXPECT_FALSE(bmp.LoadImageData(QByteArray("BMgarbage"), false));
    EXPECT_FALSE(bmp.LoadImageData(QByteArray(4000, '\x7f'), false));
    QByteArray truncated = Encode(RampImage(64, 64), "PNG");
    // The header survives and announces a good size; only the pixel data runs out, so this fails
    // during decoding.
    truncated.truncate(truncated.size() / 3);
    EXPECT_FALSE(bmp.LoadImageData(truncated, false));
    EXPECT_EQ(bmp.sourceImage, nullptr);
    EXPECT_TRUE(env.project->idMap.images.empty());

    // A PNG whose header claims 100000 x 60000 pixels is refused before decoding.
    QByteArray huge = Encode(RampImage(8, 8), "PNG");
    // Big-endian width and height: 0x000186A0 is 100000 and 0x0000EA60 is 60000.
    const uchar dims[8] = {0, 1, 0x86, 0xA0, 0, 0, 0xEA, 0x60};
    // The IHDR data starts at byte 16, after the 8-byte signature, 4 bytes of length and 4 of
    // type.
    huge.replace(16, 8, reinterpret_cast<const char *>(dims), 8);
    // A PNG checksum covers the chunk type and its data, here 4 + 13 = 17 bytes from byte 12. It
    // must be renewed, or the image would be refused for a bad checksum instead of its size.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(huge.constData() + 12), 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = char(crc >> (24 - 8 * i));
    QBuffer headerOnly(&huge);
    headerOnly.open(QIODevice::ReadOnly);
    // Shows that Qt accepts the header, so the refusal below is about the size.
    EXPECT_EQ(QImageReader(&headerOnly).size(), QSize(100000, 60000)); // a valid header
    EXPECT_FALSE(bmp.LoadImageData(huge, false));
    EXPECT_EQ(bmp.sourceImage, nullptr);
}

TEST(BitmapShapeImage, OverlongSidesAreRefusedBeforeAndAfterDecoding)
{
    BitmapEnvironment env;
    BitmapShape::SetMessageReporter(CaptureMessage);
    struct Case { const char *name; QByteArray bytes; QSize announced; };
    const Case cases[] = {
        // A 54-byte header announcing a million pixels across.
        {"wide bmp", BmpHeader(1000000, 16, 24, 0, 0), QSize(1000000, 16)},
        // Top-down rows: the image reader reports no size for these.
        {"top-down bmp", BmpHeader(40000, -16, 24, 0, 0) + QByteArray(64, '\0'), QSize(40000, 16)},
        {"huge top-down bmp", BmpHeader(16383, -32767, 32, 0, 0).left(52), QSize(16383, 32767)},
        {"tall png", PngHead(16, 1000000) + PngChunk("IDAT", QByteArray(40, 'x')), QSize(16, 1000000)},
    };
    for (const Case &c : cases) {
        g_messages.clear();
        // A negative BMP height means top-down rows; the announced size carries its absolute
        // value.
        EXPECT_EQ(AnnouncedImageSize(c.bytes), c.announced) << c.name;
        BitmapShape bmp;
        EXPECT_FALSE(bmp.LoadImageData(c.bytes, false)) << c.name;
        EXPECT_EQ(bmp.sourceImage, nullptr) << c.name;
        // Exactly one message per refused load, so the user is not told twice by different stages.
        ASSERT_EQ(g_messages.size(), 1) << c.name;
        EXPECT_TRUE(g_messages[0].startsWith("Image too large|The image is ")) << g_messages[0].toStdString();
    }

    // Decoded images are checked again; the largest side allowed still loads.
    g_messages.clear();
    BitmapShape bmp;
    // One pixel over the longest side allowed, 32767, in an image that is tiny by area.
    EXPECT_FALSE(bmp.SetImage(Grey(32768, 1, 0), false, false, false));
    EXPECT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(bmp.SetImage(Grey(32767, 1, 0), false, false, false));
    EXPECT_FALSE(bmp.ReplaceImage(Grey(1, 40000, 0), {1.0f, 1.0f}, false, false, false, false));
    // The refused replacement leaves the earlier image in place.
    EXPECT_EQ(bmp.sourceImage->width(), 32767);
    // 32767 x 8192 is 268,427,264 pixels and passes; one more row makes 268,460,031 and does not,
    // although both sides are within the limit.
    EXPECT_TRUE(ImageSizeAllowed(QSize(32767, 8192)));
    EXPECT_FALSE(ImageSizeAllowed(QSize(32767, 8193))); // pixel count
    BitmapShape::SetMessageReporter(nullptr);
}

// A BMP of header size 0 (which Qt reads in the old 16-bit form) with its rows top-down: its
// size comes from Qt's reader all the same, and 64 bytes announcing 16384 x 16384 pixels are
// refused before Qt allocates a gigabyte for them.
TEST(BitmapShapeImage, ShortBmpsAreRefusedBeforeDecoding)
{
    BitmapEnvironment env;
    const QByteArray fixture = ReadFixture("header_size_0.bmp");
    // Also stops the test when the fixture could not be read, which would give 0 bytes.
    ASSERT_EQ(fixture.size(), 64);
    EXPECT_EQ(AnnouncedImageSize(fixture), QSize(16384, 16384));
    rusage before{};
    // ru_maxrss is a peak that never falls, so the difference between the two readings is what the
    // load added. Decoding at 4 bytes per pixel would take 1 GiB, against the 256 MiB allowed
    // here.
    getrusage(RUSAGE_SELF, &before);
    BitmapShape bmp;
    EXPECT_FALSE(bmp.LoadImageData(fixture, true));
    EXPECT_EQ(bmp.sourceImage, nullptr);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kB of peak memory";
    // The same header holding its rows (8 x 8, 32 bits) still loads.
    QByteArray small = fixture.left(26);
    small[18] = 8;
    small[19] = 0;
    // Height -8 in 16-bit two's complement is 0xFFF8, stored low byte first; the minus sign keeps
    // the rows top-down.
    small[20] = char(-8);
    small[21] = char(0xFF);
    small += QByteArray(8 * 8 * 4, '\x40');
    EXPECT_TRUE(bmp.LoadImageData(small, false));
    ASSERT_NE(bmp.sourceImage, nullptr);
    EXPECT_EQ(bmp.sourceImage->size(), QSize(8, 8));
}

TEST(BitmapShapeImage, ResolutionComesFromTheFileNotTheScreen)
{
    // A row of 4 pixels takes 12 bytes, already a multiple of 4, so the BMP needs no row padding.
    QByteArray bmpPixels(48, '\x40'); // 4 x 4, 24 bits
    QImage ramp = RampImage(8, 8);
    ramp.setDotsPerMeterX(3000);
    ramp.setDotsPerMeterY(3000);
    QByteArray jpeg = Encode(ramp, "JPG"); // JFIF density 30 per cm
    QByteArray jpegNoUnit = jpeg;
    // Byte 13 follows the start marker (2), the segment marker and length (4), the JFIF name with
    // its zero (5) and the version (2).
    jpegNoUnit[13] = 0; // JFIF units: aspect ratio only
    ASSERT_EQ(jpeg.mid(6, 4), QByteArray("JFIF"));
    const int app0 = 2 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    const QByteArray jpegNoApp0 = jpeg.left(2) + jpeg.mid(app0);
    const QByteArray tiffCm = Encode(ramp, "TIFF"); // Qt writes 30 per centimetre
    // Changed only after the JPEG and the first TIFF were encoded, so those keep 3000. The two
    // axes differ here so that a swap would show.
    ramp.setDotsPerMeterX(3937);
    ramp.setDotsPerMeterY(7874);
    const QByteArray tiffInch = Encode(ramp, "TIFF"); // 100 and 200 per inch
    struct Case { const char *name; QByteArray bytes; int dpmX, dpmY; };
    // A file gives its resolution only when both axes and a physical unit are present; otherwise
    // both axes fall back to 2834.
    const Case cases[] = {
        {"bmp without resolution", BmpHeader(4, 4, 24, 0, 0) + bmpPixels, 2834, 2834},
        {"bmp with resolution", BmpHeader(4, 4, 24, 5000, 6000) + bmpPixels, 5000, 6000},
        {"bmp with one axis", BmpHeader(4, 4, 24, 5000, 0) + bmpPixels, 2834, 2834},
        {"png without pHYs", GreyPng(4, 4, -1), 2834, 2834},
        {"png in metres", GreyPng(4, 4, 1, 11811, 11811), 11811, 11811},
        {"png aspect only", GreyPng(4, 4, 0, 3, 3), 2834, 2834},
        {"jpeg in centimetres", jpeg, 3000, 3000},
        {"jpeg aspect only", jpegNoUnit, 2834, 2834},
        {"jpeg without JFIF", jpegNoApp0, 2834, 2834},
        {"tiff in centimetres", tiffCm, 3000, 3000},
        {"tiff in inches", tiffInch, 3937, 7874},
    };
    for (const Case &c : cases) {
        BitmapEnvironment env;
        BitmapShape bmp;
        ASSERT_TRUE(bmp.LoadImageData(c.bytes, false)) << c.name;
        EXPECT_EQ(bmp.sourceImage->dotsPerMeterX(), c.dpmX) << c.name;
        EXPECT_EQ(bmp.sourceImage->dotsPerMeterY(), c.dpmY) << c.name;
    }
}

TEST(BitmapShapeImage, LoadFileFromBesideTheProjectAndReportsMissingFiles)
{
    BitmapEnvironment env;
    BitmapShape::SetMessageReporter(CaptureMessage);
    g_messages.clear();
    const QString dir = kxtest::MakeTempFolder("bitmap");
    // Only the folder of this path matters; no project file is written.
    env.project->filePath = dir + "/design.kxpt";
    kxtest::WriteFileBytes(dir + "/photo.png", Encode(RampImage(10, 10), "PNG"));

    BitmapShape moved;
    // The given folder does not exist, so the file name alone is looked up beside the project. On
    // success sourcePath takes the place where the file was found, and nothing is reported.
    EXPECT_TRUE(moved.LoadImageFile("/nonexistent/elsewhere/photo.png"));
    EXPECT_EQ(moved.sourcePath, dir + "/photo.png");
    EXPECT_TRUE(g_messages.isEmpty());
    EXPECT_FALSE(moved.hasSourceBytes); // loaded with orient

    BitmapShape missing;
    EXPECT_FALSE(missing.LoadImageFile("/nonexistent/other.png"));
    ASSERT_EQ(g_messages.size(), 1);
    EXPECT_EQ(g_messages[0],
              "Image not found|The image file '/nonexistent/other.png' could not be found");
    EXPECT_EQ(missing.sourcePath, "/nonexistent/other.png"); // the fallback was only tried
    // The readers pass the bitmap's own path.
    g_messages.clear();
    BitmapShape own;
    // The argument is the field that loading updates. Both the message and the field must still
    // show the requested path after the failed search.
    own.sourcePath = "/nonexistent/third.png";
    EXPECT_FALSE(own.LoadImageFile(own.sourcePath));
    EXPECT_EQ(g_messages,
              QStringList{"Image not found|The image file '/nonexistent/third.png' could not be found"});
    EXPECT_EQ(own.sourcePath, "/nonexistent/third.png");
    BitmapShape unnamed;
    EXPECT_FALSE(unnamed.LoadImageFile(QString()));
    EXPECT_EQ(unnamed.sourcePath, QString()); // not the project's folder
    BitmapShape::SetMessageReporter(nullptr);
}

TEST(BitmapShapeGeometry, FrameBoundsAndOutputExtents)
{
    BitmapEnvironment env;
    CutSetting layer;
    BitmapShape bmp;
    bmp.cutSetting = &layer;
    // The frame is built from the half sizes alone, so no image is needed.
    bmp.halfWidth = 10.0f;
    bmp.halfHeight = 5.0f;
    bmp.cutOrderPriority = 7;
    bmp.SetXForm(XForm(1, 0, 0, 1, 100, 50));
    PathShape *frame = bmp.OutlinePath();
    ASSERT_EQ(frame->verts.size(), 4);
    ASSERT_EQ(frame->prims.size(), 4);
    // Vertices stay in the shape's own coordinates, while bounds include the transform: x from 100
    // - 10 = 90 and y from 50 - 5 = 45, with size 20 x 10.
    EXPECT_EQ(frame->verts[0].pos, Point2(10.0f, -5.0f));
    EXPECT_EQ(frame->verts[2].pos, Point2(-10.0f, 5.0f));
    EXPECT_EQ(frame->verts[1].out, Point2(1.0f, 0.0f));
    // The bitmap's priority of 7 is not passed on to its frame.
    EXPECT_EQ(frame->cutOrderPriority, 0);
    EXPECT_EQ(frame->bounds, Rect2(90, 45, 20, 10));
    EXPECT_TRUE(frame->IsClosed());

    Rect2 r;
    bool found = false;
    bmp.AddOutputBounds(XForm(), r, found, false, false);
    EXPECT_TRUE(found);
    EXPECT_EQ(r, Rect2(90, 45, 20, 10));

    // With a mask only the mask's extents count.
    PathShape crop;
    crop.cutSetting = &layer;
    crop.AddLine({0, 0}, {2, 0});
    crop.AddLine({2, 0}, {2, 3});
    crop.AddLine({2, 3}, {0, 0});
    bmp.mask = &crop;
    // r still holds the bitmap's extents; clearing found makes the next call start afresh instead
    // of uniting with them.
    found = false;
    bmp.AddOutputBounds(XForm(), r, found, false, false);
    EXPECT_TRUE(found);
    EXPECT_EQ(r, Rect2(0, 0, 2, 3));
    // crop is destroyed before bmp, so the shape must let go of it first.
    bmp.mask = nullptr;
}

TEST(BitmapShapeGeometry, PointHitOnRotatedFrame)
{
    BitmapEnvironment env;
    CutSetting layer;
    BitmapShape bmp;
    bmp.cutSetting = &layer;
    bmp.halfWidth = 20.0f;
    bmp.halfHeight = 10.0f;
    XForm t;
    XForm::SetRotation(t, float(M_PI / 6));
    t.dx = 50.0f;
    t.dy = 30.0f;
    bmp.SetXForm(t);
    // The top side lies at 10 in local coordinates. A point at 10.5 is within the tolerance of 1,
    // one at 14 is not, and points well inside hit although they are far from the sides.
    const Point2 outsideSide = t.Map({0.0f, 10.5f});
    const Point2 far = t.Map({0.0f, 14.0f});
    struct Case { Point2 p; bool hit; };
    const Case cases[] = {{{50, 30}, true}, {t.Map({19, -9}), true}, {outsideSide, true}, {far, false}};
    for (const Case &c : cases) {
        PathShape *out = nullptr;
        EXPECT_EQ(bmp.HitTestPoint(c.p, 1.0f, &out, false), c.hit) << c.p.x << "," << c.p.y;
    }
    layer.hide = true;
    // A hidden layer makes the shape unhittable unless the last argument overrides it; a null
    // result pointer is accepted in both cases.
    EXPECT_FALSE(bmp.HitTestPoint({50, 30}, 1.0f, nullptr, false));
    EXPECT_TRUE(bmp.HitTestPoint({50, 30}, 1.0f, nullptr, true));
}

TEST(BitmapShapeGeometry, SnapCentreCornersAndSides)
{
    BitmapEnvironment env;
    BitmapShape bmp;
    bmp.halfWidth = 10.0f;
    bmp.halfHeight = 5.0f;
    QVector<SnapPoint> out;
    bmp.FindSnapPoints({0.1f, 0.0f}, 1.0f, out, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, SnapPoint::Centre);
    out.clear();
    // About 0.22 from the corner (10, 5), so the corner is the one match.
    bmp.FindSnapPoints({9.8f, 4.9f}, 1.0f, out, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, SnapPoint::Vertex);
    // Sides only once the frame exists.
    out.clear();
    // 0.4 above the side y = 5 but about 7 from the nearest corner, so only a side could match.
    bmp.FindSnapPoints({3.0f, 5.4f}, 1.0f, out, 0);
    EXPECT_TRUE(out.isEmpty());
    // Called for its side effect: the shape keeps the frame, and later snapping can use its sides.
    bmp.OutlinePath();
    bmp.FindSnapPoints({3.0f, 5.4f}, 1.0f, out, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, SnapPoint::Nearest);
    EXPECT_NEAR(out[0].y, 5.0f, 1e-5f);
    out.clear();
    bmp.FindSnapPoints({3.0f, 5.4f}, 1.0f, out, Snap_NoNearest);
    EXPECT_TRUE(out.isEmpty());
    bmp.SetLocked(true);
    // The centre would otherwise match, so the empty result comes from the lock.
    bmp.FindSnapPoints({0.0f, 0.0f}, 1.0f, out, Snap_SkipLocked);
    EXPECT_TRUE(out.isEmpty());
}

TEST(BitmapShapeProperties, ScaledValuesAndDirtyFlags)
{
    BitmapEnvironment env;
    BitmapShape bmp;
    EXPECT_EQ(bmp.PropertyCount(), 9);
    ShapePropertyInfo info;
    ASSERT_TRUE(bmp.PropertyInfo(3, info));
    EXPECT_EQ(info.name, "Gamma");
    EXPECT_TRUE(info.description.contains("\nlower values brightnen"));
    ASSERT_TRUE(bmp.PropertyInfo(8, info));
    EXPECT_EQ(info.name, "Enhance denoise");
    EXPECT_EQ(info.maxInt, 255);
    EXPECT_FALSE(bmp.PropertyInfo(9, info));

    // Cleared first so that the check below proves the setter raised all three.
    bmp.adjustDirty = bmp.blurDirty = bmp.previewDirty = false;
    // Percentages outside, fractions inside: 50 is stored as 0.5.
    ASSERT_TRUE(bmp.SetFloatProperty(4, 50.0f));
    EXPECT_FLOAT_EQ(bmp.contrast, 0.5f);
    EXPECT_TRUE(bmp.adjustDirty && bmp.blurDirty && bmp.previewDirty);
    ASSERT_TRUE(bmp.SetFloatProperty(7, 100.0f));
    EXPECT_FLOAT_EQ(bmp.enhanceAmount, 1.0f);
    float f = 0;
    ASSERT_TRUE(bmp.GetFloatProperty(5, f));
    EXPECT_FLOAT_EQ(f, 0.0f);
    ASSERT_TRUE(bmp.SetIntProperty(6, 3));
    EXPECT_EQ(bmp.enhanceRadius, 3);
    EXPECT_FLOAT_EQ(bmp.lastBrightness, -1.0f);
    int i = 0;
    ASSERT_TRUE(bmp.GetIntProperty(6, i));
    EXPECT_EQ(i, 3);
    // Each index answers only to the accessor of its own type: 4 is a float and 6 an integer, and
    // the wrong setter returns false.
    EXPECT_FALSE(bmp.SetIntProperty(4, 1));
    EXPECT_FALSE(bmp.SetFloatProperty(6, 1.0f));
}

// A pixel stays 0 only if it lies within the dark span of both its row and its column. For example
// (2, 0) is within column 2's empty span 0 to 0 but outside row 0's, so it is marked 255.
TEST(BitmapShapeImage, EnvelopeMaskMarksOutsideTheDarkSpans)
{
    BitmapEnvironment env;
    QImage img(5, 4, QImage::Format_Grayscale8);
    img.fill(255);
    img.scanLine(1)[1] = 0;
    img.scanLine(2)[3] = 0;
    BitmapShape bmp;
    // Assigned directly, so the registry knows nothing of it; the test has to delete it and null
    // the pointer before the shape is destroyed.
    bmp.sourceImage = new QImage(img);
    const QImage m = bmp.EnvelopeMask(224, false);
    // Rows and columns without dark pixels count the span 0 to 0, so (0, 0) stays inside.
    const char *expected[4] = {".xxxx", "x.xxx", "xxx.x", "xxxxx"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(m.constScanLine(y)[x], expected[y][x] == 'x' ? 255 : 0) << x << "," << y;
    delete bmp.sourceImage;
    bmp.sourceImage = nullptr;
}

TEST(BitmapShapeImage, ReplaceToFitKeepsTheNewAspectInsideTheOldBounds)
{
    BitmapEnvironment env;
    BitmapShape bmp;
    QImage square = RampImage(100, 100);
    square.setDotsPerMeterX(1000); // 1 px per mm
    square.setDotsPerMeterY(1000);
    ASSERT_TRUE(bmp.SetImage(square, false, false, false));
    EXPECT_EQ(bmp.Bounds(), Rect2(-50, -50, 100, 100));
    QImage wide = RampImage(400, 200);
    wide.setDotsPerMeterX(1000);
    wide.setDotsPerMeterY(1000);
    // The new image measures 400 x 200 mm and the old bounds 100 x 100, so the smaller ratio, 100
    // / 400 = 0.25, applies to both sides and gives 100 x 50.
    ASSERT_TRUE(bmp.ReplaceImage(wide, {1, 1}, true, false, true, false));
    const Rect2 b = bmp.Bounds();
    EXPECT_NEAR(b.width, 100.0f, 1e-3f);
    EXPECT_NEAR(b.height, 50.0f, 1e-3f);
    EXPECT_FALSE(bmp.hasSourceBytes);
    // Fitting changes the size on the page only; the 400 x 200 pixels are stored as they came.
    ExpectSameGrey(*bmp.sourceImage, wide);
}

TEST(BitmapShapeImage, OrientFollowsTheMirrorPreferences)
{
    struct Case { bool mirrorX, mirrorY; QPoint marked; };
    // Mirror Y off flips rows (design space is y-up); mirror X on flips columns.
    const Case cases[] = {{false, false, {0, 2}}, {true, false, {3, 2}}, {false, true, {0, 0}},
                          {true, true, {3, 0}}};
    QImage img(4, 3, QImage::Format_Grayscale8);
    img.fill(255);
    // One black corner pixel shows both flips: in a 4 x 3 image row 0 moves to row 2 and column 0
    // to column 3.
    img.scanLine(0)[0] = 0;
    for (const Case &c : cases) {
        BitmapEnvironment env;
        // Set before SetImage, which reads the preferences when it orients the image.
        env.prefs.MirrorX = c.mirrorX;
        env.prefs.MirrorY = c.mirrorY;
        BitmapShape bmp;
        ASSERT_TRUE(bmp.SetImage(img, true, false, false));
        EXPECT_EQ(qGray(bmp.sourceImage->pixel(c.marked)), 0) << c.mirrorX << c.mirrorY;
        BitmapShape plain;
        // Without orienting, the mirror preferences have no effect and the mark stays at (0, 0).
        ASSERT_TRUE(plain.SetImage(img, false, false, false));
        EXPECT_EQ(qGray(plain.sourceImage->pixel(0, 0)), 0);
    }
}
