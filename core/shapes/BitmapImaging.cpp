/*
 * Decodes image file bytes into a QImage within size limits, gives it the resolution stored in the
 * file, and copies pixels between QImage and OpenCV matrices. DecodeImageBytes leads the decoding:
 * it tests the announced size, then whether a BMP holds its rows, and only then lets the reader
 * decode, with ReadMonochromeBmp as an optional second try. The resolution comes last, from a
 * parser that StoredDotsPerMetre picks by the file's signature. The small byte readers test no
 * bounds, so their callers must compare the position with the array's size first.
 */
#include "core/shapes/BitmapImaging.h"

#include "core/base/ImageRead.h"

#include <QTransform>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>

namespace {

quint32 ReadU32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by
    // 24 does not fit a signed int. The bytes 2E 0B 00 00 give 0x0B2E, or 2862.
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 ReadU16(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

quint32 ReadU32BE(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint16 ReadU16BE(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint16(p[0] << 8 | p[1]);
}

int NonNegative(qint64 v)
{
    // Clamps to the range of int: an unsigned field of 4294967295 becomes 2147483647, a negative
    // one 0.
    return v < 0 ? 0 : v > 0x7fffffff ? 0x7fffffff : int(v);
}

// BMP info header size; 0 when the bytes are no BMP.
quint32 BmpHeaderSize(const QByteArray &b)
{
    return b.size() >= 18 && b.startsWith("BM") ? ReadU32(b, 14) : 0;
}

// False for an uncompressed BMP too short for the rows it announces (Qt would still allocate
// them all). Qt reads 32-bit fields for headers of 40, 64, 108 and 124 bytes and the old
// 16-bit form for any other size.
bool BmpHoldsItsRows(const QByteArray &b, const QSize &size)
{
    // True also stands for "cannot tell": other formats and headers too short to judge are left to
    // the reader.
    if (b.size() < 30 || !b.startsWith("BM"))
        return true;
    const quint32 header = ReadU32(b, 14);
    const bool wide = header == 40 || header == 64 || header == 108 || header == 124;
    if (wide && b.size() < 34)
        return true;
    const int bits = wide ? ReadU16(b, 28) : ReadU16(b, 24);
    const quint32 compression = wide ? ReadU32(b, 30) : 0;
    if (compression != 0 && compression != 3) // run-length rows may be short
        return true;
    const qint64 rowBits = qint64(size.width()) * qMax(bits, 1);
    // Rows are padded to 4 bytes, but the last one needs only its own pixels. Two rows of 10
    // pixels at 24 bits have a stride of 32 and 30 bytes of pixels, so with a 40-byte header 14 +
    // 40 + 32 + 30 = 116 bytes are needed. A colour table is not counted, which makes this a lower
    // bound.
    const qint64 stride = (rowBits + 31) / 32 * 4;
    const qint64 needed = 14 + header + (qint64(size.height()) - 1) * stride + (rowBits + 7) / 8;
    return b.size() >= needed;
}

void PngDotsPerMetre(const QByteArray &b, int &dpmX, int &dpmY)
{
    qint64 at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes is
    // the smallest. After the signature, a header chunk with 13 data bytes moves the position from
    // 8 to 33.
    while (at + 12 <= b.size()) {
        const quint32 length = ReadU32BE(b, int(at));
        const QByteArray type = b.mid(int(at) + 4, 4);
        // PNG requires pHYs to precede the image data, so the search can end here.
        if (type == "IDAT" || type == "IEND")
            return;
        if (type == "pHYs" && length == 9 && at + 8 + 9 <= b.size()) {
            // With any other unit the two numbers give only the pixel's aspect ratio, and the
            // outputs stay as they were.
            if (uchar(b[int(at) + 16]) == 1) { // unit: metre
                dpmX = NonNegative(ReadU32BE(b, int(at) + 8));
                dpmY = NonNegative(ReadU32BE(b, int(at) + 12));
            }
            return;
        }
        // The sum is 64-bit, so a huge announced length ends the loop instead of wrapping round;
        // inside the loop the position is below the array's size and fits an int.
        at += 12 + qint64(length);
    }
}

void JpegDotsPerMetre(const QByteArray &b, int &dpmX, int &dpmY)
{
    int at = 2;
    while (at + 4 <= b.size()) {
        if (uchar(b[at]) != 0xFF)
            return;
        const uchar marker = uchar(b[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // image data or end: no density before it
            return;
        const int length = ReadU16BE(b, at + 2);
        // The length counts its own two bytes. The 16 are those two, the identifier (5), version
        // (2), units (1), two densities (4) and the thumbnail's size (2), which puts the units at
        // offset 11 from the marker.
        if (marker == 0xE0 && length >= 16 && at + 2 + length <= b.size()
            && b.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            const uchar units = uchar(b[at + 11]);
            const int x = ReadU16BE(b, at + 12), y = ReadU16BE(b, at + 14);
            if (units == 1) { // inches
                // Truncated, not rounded: 72 dots per inch are 2834.6 per metre and become 2834.
                dpmX = int(100.0 * x / 2.54);
                dpmY = int(100.0 * y / 2.54);
            } else if (units == 2) { // centimetres
                dpmX = 100 * x;
                dpmY = 100 * y;
            }
            return;
        }
        // Even a length of 0 moves on by two bytes, so the loop cannot stand still.
        at += 2 + length;
    }
}

// The resolution tags of a TIFF's first directory (XResolution, YResolution, ResolutionUnit,
// inch when absent); none with unit 1 (no absolute unit) or a tag out of the bytes.
void TiffDotsPerMetre(const QByteArray &b, int &dpmX, int &dpmY)
{
    const bool little = b.startsWith("II");
    const auto u16 = [&](qint64 at) { return little ? ReadU16(b, int(at)) : ReadU16BE(b, int(at)); };
    const auto u32 = [&](qint64 at) { return little ? ReadU32(b, int(at)) : ReadU32BE(b, int(at)); };
    const qint64 ifd = u32(4);
    // An offset below 8 would point into the TIFF header itself.
    if (ifd < 8 || ifd + 2 > b.size())
        return;
    const int count = u16(ifd);
    double res[2] = {0.0, 0.0};
    int unit = 2;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > b.size())
            return;
        const int tag = u16(entry), type = u16(entry + 2);
        if ((tag == 282 || tag == 283) && type == 5) { // a rational, stored at an offset
            const qint64 at = u32(entry + 8);
            if (at < 8 || at + 8 > b.size())
                return;
            const quint32 den = u32(at + 4);
            // Tag 282 fills res[0] and tag 283 res[1]; a zero denominator counts as no resolution.
            res[tag - 282] = den ? double(u32(at)) / den : 0.0;
        } else if (tag == 296 && type == 3) {
            // A 16-bit value sits in the first two bytes of the 4-byte value field in either byte
            // order.
            unit = u16(entry + 8);
        }
    }
    const double perMetre = unit == 2 ? 1000.0 / 25.4 : unit == 3 ? 100.0 : 0.0;
    // The range is tested before the cast, since converting a double outside int's range is
    // undefined; NaN fails the test too. 300 per inch gives 11811.02 and so 11811.
    const auto toInt = [](double v) { return v >= 0.0 && v < 2.0e9 ? int(v + 0.5) : 0; };
    dpmX = toInt(res[0] * perMetre);
    dpmY = toInt(res[1] * perMetre);
}

} // namespace

bool ImageSizeAllowed(const QSize &size)
{
    // The product is taken in 64 bits because two int sides can overflow. Only upper limits are
    // tested: an invalid QSize of -1 by -1 passes, so validity has to be asked separately.
    return size.width() <= kMaxImageSide && size.height() <= kMaxImageSide
           && qint64(size.width()) * size.height() <= kMaxImagePixels;
}

QSize AnnouncedImageSize(const QByteArray &bytes)
{
    const quint32 header = BmpHeaderSize(bytes);
    if (header == 12 && bytes.size() >= 22) // OS/2 core header: 16-bit sizes
        return QSize(ReadU16(bytes, 18), ReadU16(bytes, 20));
    // Widened before taking the absolute value, because -2147483648 has no positive counterpart in
    // 32 bits; NonNegative then brings the result back into range.
    if (header >= 16 && bytes.size() >= 26) {
        // Negative heights mark top-down rows; the image reader reports no size for them.
        const qint64 w = std::llabs(qint64(qint32(ReadU32(bytes, 18))));
        const qint64 h = std::llabs(qint64(qint32(ReadU32(bytes, 22))));
        return QSize(NonNegative(w), NonNegative(h));
    }
    // Other headers (a header size of 0 among them) are Qt's to read.
    return ReaderImageSize(bytes);
}

void StoredDotsPerMetre(const QByteArray &bytes, int &dpmX, int &dpmY)
{
    // Zero means that no resolution was found. The parsers write only when they find one.
    dpmX = dpmY = 0;
    if (BmpHeaderSize(bytes) >= 40 && bytes.size() >= 46) {
        dpmX = NonNegative(qint32(ReadU32(bytes, 38)));
        dpmY = NonNegative(qint32(ReadU32(bytes, 42)));
    } else if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        PngDotsPerMetre(bytes, dpmX, dpmY);
    } else if (bytes.startsWith("\xFF\xD8")) {
        JpegDotsPerMetre(bytes, dpmX, dpmY);
    } else if (bytes.size() >= 8
               && (bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4)))) {
        TiffDotsPerMetre(bytes, dpmX, dpmY);
    }
}

ImageDecodeResult DecodeImageBytes(const QByteArray &bytes, QImage &image, bool monoBmpFallback,
                                   QSize *size)
{
    image = QImage();
    const QSize announced = AnnouncedImageSize(bytes);
    if (announced.isValid() && !ImageSizeAllowed(announced)) {
        if (size)
            *size = announced;
        return ImageDecodeResult::TooLarge;
    }
    // Qt's readers decode only what announces a size within the limits, and a BMP only when
    // the file holds its rows.
    const QSize byReader = ReaderImageSize(bytes);
    if (byReader.isValid() && !BmpHoldsItsRows(bytes, byReader))
        return ImageDecodeResult::NotAnImage;
    QSize found;
    const ImageReadResult read =
        ReadImageWithin(bytes, ImageReadLimits{kMaxImageSide, kMaxImagePixels}, image, nullptr, &found);
    if (read == ImageReadResult::TooLarge) {
        if (size)
            *size = found;
        image = QImage();
        return ImageDecodeResult::TooLarge;
    }
    if (read != ImageReadResult::Ok) {
        image = QImage();
        // ReadMonochromeBmp answers 0 with a null image for top-down files, so its return value
        // alone does not prove that there is a picture.
        if (!monoBmpFallback || bytes.size() < 3 || !bytes.startsWith("BM")
            || ReadMonochromeBmp(bytes, image) != 0 || image.isNull()) {
            image = QImage();
            return ImageDecodeResult::NotAnImage;
        }
    }
    // Tested again on the decoded image, because the size announced earlier may have been unknown.
    if (!ImageSizeAllowed(image.size())) {
        if (size)
            *size = image.size();
        image = QImage();
        return ImageDecodeResult::TooLarge;
    }
    // Decoders leave a missing resolution at the screen's; only the file's own counts.
    int dpmX = 0, dpmY = 0;
    StoredDotsPerMetre(bytes, dpmX, dpmY);
    // One low axis replaces both, so 11811 by 0 becomes 2834 by 2834 and the pixels stay square.
    if (dpmX < 50 || dpmY < 50)
        dpmX = dpmY = 2834;
    image.setDotsPerMeterX(dpmX);
    image.setDotsPerMeterY(dpmY);
    return ImageDecodeResult::Ok;
}

int ReadMonochromeBmp(const QByteArray &bytes, QImage &image)
{
    // Answers 0 when done, 3 when the pixels are not uncompressed 1-bit ones, and 4 for other or
    // short bytes, a refused size or a failed allocation.
    if (bytes.size() < 50 || !bytes.startsWith("BM"))
        return 4;
    const quint32 offset = ReadU32(bytes, 10);
    const qint32 width = qint32(ReadU32(bytes, 18));
    const qint32 height = qint32(ReadU32(bytes, 22));
    const quint16 bits = ReadU16(bytes, 28);
    const quint32 compression = ReadU32(bytes, 30);
    const qint32 resX = qint32(ReadU32(bytes, 38));
    const qint32 resY = qint32(ReadU32(bytes, 42));
    if (bits != 1 || compression != 0)
        return 3;
    if (height <= 0) { // top-down files are not read
        image = QImage();
        return 0;
    }
    // A row of 33 pixels takes 8 bytes in the file, of which rowBytes, 5, hold pixels.
    const qint64 stride = (qint64(width) + 31) / 32 * 4;
    if (width <= 0 || !ImageSizeAllowed(QSize(width, height)))
        return 4;
    const qint64 rowBytes = (qint64(width) + 7) / 8;
    // A short file announcing a large image must not allocate it.
    if (bytes.size() < qint64(offset) + (height - 1) * stride + rowBytes)
        return 4;
    QImage out(width, height, QImage::Format_Mono);
    if (out.isNull())
        return 4;
    // Bit 0 is shown black and bit 1 white; the file's own colour table is not read.
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    out.setDotsPerMeterX(resX);
    out.setDotsPerMeterY(resY);
    for (qint32 i = 0; i < height; ++i) {
        const qint64 start = qint64(offset) + i * stride;
        if (bytes.size() < start || bytes.size() < start + rowBytes) {
            image = out; // rows already copied stay
            return 4;
        }
        // The file stores the bottom row first, so its row 0 goes to the last scan line.
        std::memcpy(out.scanLine(height - 1 - i), bytes.constData() + start, size_t(rowBytes));
    }
    image = out;
    return 0;
}

void MatToQImage(const cv::Mat &mat, QImage &image, bool colour)
{
    // Rows are copied as 1 or 4 bytes per pixel; a matrix of the other kind would be read
    // past its rows.
    const int want = colour ? CV_8UC4 : CV_8UC1;
    cv::Mat converted;
    const cv::Mat *src = &mat;
    if (!mat.empty() && mat.type() != want) {
        if (mat.type() == CV_8UC1 && colour)
            cv::cvtColor(mat, converted, cv::COLOR_GRAY2BGRA);
        else if (mat.type() == CV_8UC4 && !colour)
            cv::cvtColor(mat, converted, cv::COLOR_BGRA2GRAY);
        else if (mat.type() == CV_8UC3)
            cv::cvtColor(mat, converted, colour ? cv::COLOR_BGR2BGRA : cv::COLOR_BGR2GRAY);
        else {
            image = QImage();
            return;
        }
        src = &converted;
    }
    // On a little-endian machine ARGB32 lies in memory as blue, green, red, alpha, which is
    // OpenCV's BGRA order, so the bytes need no swapping.
    image = QImage(src->cols, src->rows, colour ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    if (image.isNull() || src->empty())
        return;
    const size_t rowBytes = size_t(src->cols) * (colour ? 4 : 1);
    // Copied row by row because the row lengths can differ: QImage pads a grey row of 5 pixels to
    // 8 bytes, while the matrix has its own step.
    for (int i = 0; i < src->rows; ++i)
        std::memcpy(image.scanLine(i), src->data + size_t(i) * src->step[0], rowBytes);
}

void QImageToMat(const QImage &input, cv::Mat &mat, QSize &size, bool colour, bool rotate)
{
    const QImage turned = rotate ? input.transformed(QTransform().rotate(90.0)) : input;
    // The size is that of the turned image, so with rotate width and height are swapped against
    // the input.
    size = turned.size();
    QImage src;
    int type;
    if (colour) {
        src = turned.convertToFormat(QImage::Format_RGB32); // alpha byte 255
        type = CV_8UC4;
    } else {
        src = turned.format() == QImage::Format_Grayscale8
                  ? turned
                  : turned.convertToFormat(QImage::Format_Grayscale8);
        type = CV_8UC1;
    }
    // A matrix that already fits is written in place, so other matrices sharing its data see the
    // new pixels.
    if (mat.rows != src.height() || mat.cols != src.width() || mat.type() != type || mat.empty())
        mat.create(src.height(), src.width(), type);
    if (src.isNull())
        return;
    const size_t rowBytes = size_t(src.width()) * (colour ? 4 : 1);
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(mat.ptr(y), src.constScanLine(y), rowBytes);
}
