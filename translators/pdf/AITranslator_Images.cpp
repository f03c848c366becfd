/*
 * Turns the pictures of PDF and Illustrator data into bitmap shapes, reducing raw pixels to 8-bit
 * gray on the way. Image XObjects go from dictionary to ImageInfo, then to a QImage and a placed
 * shape; inline images fill the ImageInfo from their operands and join the same path at the
 * decoding step. Illustrator raster data takes its own route, reading pixels straight from the
 * input at the current position. Placement uses the translator's scale and origin offset, and for
 * the first two kinds the current transform, so these must be set before an image is met. A
 * picture that can't be read is dropped quietly: nothing here sets the failure or warning text.
 */
#include "translators/pdf/AITranslator.h"

#include "core/document/LayerTables.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "translators/pdf/PdfDebug.h"

#include <QBuffer>
#include <QImageReader>

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>

namespace {

// Millimetres in one PostScript point: 25.4 / 72.
constexpr float kPointMm = 0.35277778f;

// Leaves `out` untouched when the entry is missing or not an integer, so optional entries keep the
// default the caller put there.
bool IntEntry(const PDFObject_Dictionary *dict, const QByteArray &key, qint32 &out)
{
    const PDFObject *o = dict ? dict->Value(key) : nullptr;
    if (!o || o->kind != PDFObject::Kind_Int)
        return false;
    out = static_cast<const PDFObject_Int *>(o)->value;
    return true;
}

// Looks at the direct items only; names inside nested arrays are not found.
bool NameInArray(const PDFObject_Array *array, const QByteArray &name)
{
    for (const auto &item : array->items)
        if (item && item->kind == PDFObject::Kind_Name
            && static_cast<const PDFObject_Name *>(item.get())->value == name)
            return true;
    return false;
}

// Encoded image bytes through Qt's readers, refused when the announced size is too large.
QImage LoadEncoded(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The size comes from the header, before pixels are decoded, so an oversized picture is
    // refused without allocating it. A reader that can't tell the size is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || !ImageSizeAllowed(size))
        return QImage();
    QImage image = reader.read();
    // The decoded picture can differ from what the header announced, so its real size is checked
    // again.
    if (!image.isNull() && !ImageSizeAllowed(image.size()))
        return QImage();
    return image;
}

} // namespace

// The weights add up to 1 and the cast cuts off the fraction: pure red (255, 0, 0) gives 76.5 and
// so 76.
int RgbToGray(int r, int g, int b)
{
    return qBound(0, int(0.3 * r + 0.59 * g + 0.11 * b), 255);
}

// Each ink is turned into light left over, (255 - ink) * (255 - k) / 255, and then weighted like
// RGB. Full black ink gives 0 whatever the others are; full cyan alone gives 45517 / 255 = 178.
int CmykToGray(int c, int m, int y, int k)
{
    const int v = int(0.3 * (255 - c) * (255 - k) + 0.59 * (255 - m) * (255 - k)
                      + 0.11 * (255 - y) * (255 - k))
                  / 255;
    return qBound(0, v, 255);
}

// Writes one 12-byte little-endian directory entry: tag, type 3 (SHORT), count 1, then the value
// in the low two bytes of the four-byte value field. Tag 258 becomes the bytes 2, 1.
void AppendTiffShortEntry(QByteArray &bytes, quint16 tag, quint16 value)
{
    const uchar entry[12] = {uchar(tag), uchar(tag >> 8), 3, 0, 1, 0, 0, 0,
                             uchar(value), uchar(value >> 8), 0, 0};
    bytes.append(reinterpret_cast<const char *>(entry), 12);
}

// As the short entry, but with type 4 (LONG), whose value fills all four bytes.
void AppendTiffLongEntry(QByteArray &bytes, quint16 tag, quint32 value)
{
    const uchar entry[12] = {uchar(tag), uchar(tag >> 8), 4, 0, 1, 0, 0, 0,
                             uchar(value), uchar(value >> 8), uchar(value >> 16),
                             uchar(value >> 24)};
    bytes.append(reinterpret_cast<const char *>(entry), 12);
}

// False means the picture can't be used: no dictionary, a missing or refused size, or no colour
// space where one is needed. True doesn't promise that it can be decoded; an unknown filter or
// colour space shows up later as a null image from DecodeImage.
bool AITranslator::ReadImageInfo(PDFObject_Dictionary *dict, const QByteArray &bytes,
                                 ImageInfo &info)
{
    info = ImageInfo();
    if (!dict)
        return false;
    const PDFObject *filter = dict->Value("Filter");
    if (filter && filter->kind == PDFObject::Kind_Name) {
        info.filter = static_cast<const PDFObject_Name *>(filter)->value;
    } else if (filter && filter->kind == PDFObject::Kind_Array) {
        // In a filter chain only the image codecs matter to DecodeImage, so [/FlateDecode
        // /DCTDecode] is recorded as DCTDecode. A chain without one leaves the filter empty and
        // the data count as raw pixels.
        for (const auto &item : static_cast<const PDFObject_Array *>(filter)->items)
            if (item && item->kind == PDFObject::Kind_Name) {
                const QByteArray &n = static_cast<const PDFObject_Name *>(item.get())->value;
                if (n == "DCTDecode" || n == "CCITTFaxDecode")
                    info.filter = n;
            }
    }
    if (!IntEntry(dict, "Width", info.width) || !IntEntry(dict, "Height", info.height)
        || !IntEntry(dict, "BitsPerComponent", info.bitsPerComponent))
        return false;
    // Sizes from the file are checked before anything is decoded.
    if (info.width <= 0 || info.height <= 0
        || !ImageSizeAllowed(QSize(info.width, info.height)))
        return false;
    // One-bit pictures may lack a colour space because their bits are decoded without consulting
    // it.
    const PDFObject *space = dict->Value("ColorSpace");
    if (!space && info.bitsPerComponent != 1)
        return false;
    PDFObject *parms = dict->Value("DecodeParms");
    // The parameters may be one dictionary or an array of them, directly or by reference; both
    // forms are brought down to a single dictionary, or to null.
    parms = Resolve(parms);
    if (parms && parms->kind == PDFObject::Kind_Array) {
        auto *array = static_cast<PDFObject_Array *>(parms);
        parms = array->items.empty() ? nullptr : Resolve(array->items[0].get());
    }
    if (parms && parms->kind == PDFObject::Kind_Dictionary) {
        auto *p = static_cast<PDFObject_Dictionary *>(parms);
        // Missing entries keep 0, which DecodeImage takes as no extra row byte for Predictor and
        // as Group 3 coding for K.
        IntEntry(p, "Predictor", info.predictor);
        IntEntry(p, "K", info.k);
        const PDFObject *black = p->Value("BlackIs1");
        if (black && black->kind == PDFObject::Kind_Bool
            && static_cast<const PDFObject_Bool *>(black)->value)
            info.blackIsOne = 1;
    }
    auto *array = static_cast<PDFObject_Array *>(
        GetDictEntry(dict, "ColorSpace", PDFObject::Kind_Array));
    if (space && space->kind == PDFObject::Kind_Name) {
        info.colorSpace = static_cast<const PDFObject_Name *>(space)->value;
    } else if (array && array->items.size() > 1) {
        const PDFObject *head = array->items[0].get();
        const bool named = head && head->kind == PDFObject::Kind_Name;
        const QByteArray kind = named ? static_cast<const PDFObject_Name *>(head)->value
                                      : QByteArray();
        // The profile itself is not interpreted; only the name of its alternate space is used.
        // Without one the colour space stays empty and is guessed from the data size below.
        if (kind == "ICCBased") {
            PDFObject *profile = Resolve(array->items[1].get());
            if (profile && profile->kind == PDFObject::Kind_Stream) {
                auto *ps = static_cast<PDFObject_Stream *>(profile);
                const PDFObject *alt = ps->dict ? ps->dict->Value("Alternate") : nullptr;
                if (alt && alt->kind == PDFObject::Kind_Name)
                    info.colorSpace = static_cast<const PDFObject_Name *>(alt)->value;
            }
        } else if (kind == "Indexed") {
            // The parts are told apart by kind, not position: a name gives the base colours, a
            // reference to a stream gives the colour table. The table is only remembered here;
            // DecodeImage unpacks it when needed.
            for (size_t i = 1; i < array->items.size(); ++i) {
                PDFObject *item = array->items[i].get();
                if (!item)
                    continue;
                if (item->kind == PDFObject::Kind_Reference) {
                    PDFObject *lookup = Resolve(item);
                    if (lookup && lookup->kind == PDFObject::Kind_Stream
                        && info.bitsPerComponent == 8) {
                        info.lookup = static_cast<PDFObject_Stream *>(lookup);
                        info.colorSpace = "Indexed";
                    }
                } else if (item->kind == PDFObject::Kind_Name) {
                    const QByteArray &n = static_cast<PDFObject_Name *>(item)->value;
                    if (n == "DeviceCMYK")
                        info.lookupBase = "CMYK";
                    else if (n == "DeviceRGB")
                        info.lookupBase = "RGB";
                }
            }
        }
    }
    // With no usable colour space, the byte count decides. A 100 x 50 picture with 5000 bytes is
    // taken as gray and with 15000 bytes as RGB; other counts leave the space empty.
    if (info.colorSpace.isEmpty()) {
        const qint64 pixels = qint64(info.width) * info.height;
        if (bytes.size() == pixels) {
            info.colorSpace = "DeviceGray";
            // A separation on black stores amounts of ink, so 255 means black. The flag makes
            // DecodeImage invert the result.
            if (array && NameInArray(array, "Separation") && NameInArray(array, "DeviceCMYK")
                && NameInArray(array, "Black"))
                info.blackSeparation = 1;
        } else if (bytes.size() == pixels * 3) {
            info.colorSpace = "DeviceRGB";
        }
    }
    return true;
}

// Gives a null image for anything it can't decode. Filters are tested before the raw layouts,
// since the length of encoded data says nothing about rows and pixels. The size is checked here as
// well because inline images arrive without passing through ReadImageInfo.
QImage AITranslator::DecodeImage(const ImageInfo &info, const QByteArray &bytes)
{
    const int w = info.width, h = info.height;
    if (w <= 0 || h <= 0 || !ImageSizeAllowed(QSize(w, h)))
        return QImage();
    QImage image;
    const uchar *src = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    // Bytes past the data read as 0.
    auto at = [&](qint64 i) -> int { return i >= 0 && i < size ? src[i] : 0; };
    if (info.filter == "DCTDecode") {
        image = LoadEncoded(bytes, "jpeg");
    } else if (info.filter == "CCITTFaxDecode") {
        // Fax data have no header of their own, so they are wrapped in a minimal one-strip TIFF
        // for Qt to read. It starts with the little-endian mark, the number 42 and the directory
        // offset 8.
        QByteArray tiff("II", 2);
        tiff.append(char(42)).append(char(0));
        tiff.append(char(8)).append(3, '\0');
        // The number of directory entries. It must match the nine appended below, which TIFF wants
        // in ascending tag order.
        tiff.append(char(9)).append(char(0));
        AppendTiffLongEntry(tiff, 256, quint32(w));
        AppendTiffLongEntry(tiff, 257, quint32(h));
        AppendTiffShortEntry(tiff, 258, 1);
        // A negative K means Group 4 coding, TIFF compression 4; otherwise Group 3, compression 3.
        AppendTiffShortEntry(tiff, 259, info.k < 0 ? 4 : 3);
        // Photometric 0 shows 0 bits as white, 1 shows them as black.
        AppendTiffShortEntry(tiff, 262, info.blackIsOne ? 1 : 0);
        // Where the strip begins: 8 header bytes + 2 for the count + 9 * 12 for the entries + 4
        // for the closing offset = 122. Adding or removing an entry changes this number.
        AppendTiffLongEntry(tiff, 273, 122);
        AppendTiffShortEntry(tiff, 277, 1);
        AppendTiffLongEntry(tiff, 278, quint32(h));
        AppendTiffLongEntry(tiff, 279, quint32(bytes.size()));
        // A zero offset says that no further directory follows.
        tiff.append(4, '\0');
        tiff.append(bytes);
        image = LoadEncoded(tiff, "tiff");
    } else if (info.filter == "JPXDecode" || info.filter == "JBIG2Decode") {
        return QImage();
    } else if (info.bitsPerComponent == 1) {
        image = QImage(w, h, QImage::Format_Grayscale8);
        // Rows are padded to whole bytes and the leftmost pixel is the highest bit. With w = 10 a
        // row takes 2 bytes, and x = 9 is bit 6 of the second.
        const qint64 stride = (qint64(w) + 7) / 8;
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                row[x] = (at(y * stride + x / 8) >> (7 - x % 8)) & 1 ? 255 : 0;
        }
    } else if (info.colorSpace == "DeviceRGB" && info.bitsPerComponent == 8) {
        image = QImage(w, h, QImage::Format_Grayscale8);
        // With a predictor above 9 each row is led by one byte that is not a pixel. For w = 100
        // the stride is then 301, and the pixels of row 2 start at byte 2 * 301 + 1 = 603.
        const qint64 skip = info.predictor > 9 ? 1 : 0;
        const qint64 stride = qint64(w) * 3 + skip;
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            const qint64 base = y * stride + skip;
            for (int x = 0; x < w; ++x)
                row[x] = uchar(RgbToGray(at(base + 3 * x), at(base + 3 * x + 1),
                                         at(base + 3 * x + 2)));
        }
    } else if (info.colorSpace == "DeviceGray" && info.bitsPerComponent == 8) {
        image = QImage(w, h, QImage::Format_Grayscale8);
        // Rows may be longer than the picture is wide, which the total size reveals. For w = 10
        // and h = 5, 50 bytes mean tight rows and 60 bytes mean rows padded to 12. For w = 8, 9
        // bytes per row mean one extra byte in each.
        qint64 stride = w;
        const qint64 pixels = qint64(w) * h;
        if (size != pixels
            && (size >= qint64(h) * ((w / 4) * 4 + 4) || size == qint64(h) * (w + 1))) {
            if (w % 4 != 0)
                stride = (qint64(w) + 3) / 4 * 4;
            else if (size == qint64(w + 1) * h)
                stride = qint64(w) + 1;
        }
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                row[x] = uchar(at(y * stride + x));
        }
    } else if (info.colorSpace == "DeviceCMYK" && info.bitsPerComponent == 8
               && size == qint64(w) * h * 4) {
        // The branch is entered only when the size matches exactly, which is why `src` can be read
        // here without the bounds check of `at`.
        image = QImage(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            const qint64 base = qint64(y) * w * 4;
            for (int x = 0; x < w; ++x)
                row[x] = uchar(CmykToGray(src[base + 4 * x], src[base + 4 * x + 1],
                                          src[base + 4 * x + 2], src[base + 4 * x + 3]));
        }
    } else if (info.colorSpace == "Indexed" && info.bitsPerComponent == 8 && info.lookup) {
        // The table holds 4 bytes per colour for CMYK and otherwise 3, so index 5 reads bytes 20
        // to 23 or 15 to 17. Entries past the end of a short table read as 0.
        const QByteArray &table = StreamData(info.lookup);
        const uchar *lut = reinterpret_cast<const uchar *>(table.constData());
        const qint64 lutSize = table.size();
        auto entry = [&](qint64 i) -> int { return i < lutSize ? lut[i] : 0; };
        const bool cmyk = info.lookupBase == "CMYK";
        image = QImage(w, h, QImage::Format_Grayscale8);
        // Gathered for the debug output only; it has no effect on the pixels.
        int maxIndex = 0;
        for (int y = 0; y < h; ++y) {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const int index = at(qint64(y) * w + x);
                maxIndex = qMax(maxIndex, index);
                row[x] = uchar(cmyk ? CmykToGray(entry(4 * index), entry(4 * index + 1),
                                                 entry(4 * index + 2), entry(4 * index + 3))
                                    : RgbToGray(entry(3 * index), entry(3 * index + 1),
                                                entry(3 * index + 2)));
            }
        }
        PdfDebug("maxIndex " + QByteArray::number(maxIndex));
    } else {
        return QImage();
    }
    if (!image.isNull() && info.blackSeparation)
        image.invertPixels();
    return image;
}

// Returns the shape without adding it to a group; placing it is left to the caller. Null when the
// picture itself can't be read.
std::unique_ptr<BitmapShape> AITranslator::ImportImageXObject(PDFObject_Dictionary *dict, const QByteArray &bytes)
{
    ImageInfo info;
    if (!ReadImageInfo(dict, bytes, info))
        return nullptr;
    QImage mask;
    // ReadImageInfo has refused a null dictionary by now. A soft mask that can't be read leaves
    // `mask` null, and the picture is then imported opaque instead of being lost.
    PDFObject *smask = Resolve(dict->Value("SMask"));
    if (smask && smask->kind == PDFObject::Kind_Stream) {
        auto *ms = static_cast<PDFObject_Stream *>(smask);
        ImageInfo maskInfo;
        if (ReadImageInfo(ms->dict.get(), StreamData(ms), maskInfo))
            mask = DecodeImage(maskInfo, StreamData(ms));
    }
    QImage image = DecodeImage(info, bytes);
    if (image.isNull())
        return nullptr;
    // The mask is not scaled: it applies only when it has exactly the picture's size and is gray.
    // Its values become the alpha channel, so 0 is fully transparent and 255 opaque.
    if (!mask.isNull() && mask.size() == image.size() && mask.allGray()) {
        // The picture needs a format with an alpha byte, and the mask one byte per pixel, before
        // the rows can be walked side by side.
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QImage alpha = mask.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < image.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            const uchar *a = alpha.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), a[x]);
        }
    }
    return MakeImageShape(image, originOffset);
}

std::unique_ptr<BitmapShape> AITranslator::MakeImageShape(const QImage &source, const Point2 &offset)
{
    // Image rows run from the top down while y grows upwards in PDF user space, so the picture is
    // flipped first.
    QImage image = source.mirrored(false, true);
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);
    auto shape = std::make_unique<BitmapShape>();
    if (!shape->SetImage(image, false, false, false))
        return nullptr;
    shape->cutSetting = CutSettingForLayer(0, true);
    const float w = shape->halfWidth * 2, h = shape->halfHeight * 2;
    // Written so that NaN fails as well as zero; both sides are divisors below.
    if (!(w > 0) || !(h > 0))
        return nullptr;
    // The order matters. The shape is moved so that its corner lies at the origin, shrunk to the
    // unit square in which PDF defines images, mapped by the current transform, turned from points
    // to millimetres and shifted last. With a transform scaling by 200 x 100 and sx = sy = 1, the
    // result is about 70.6 x 35.3 mm whatever the pixel count.
    XForm xf = XForm::Identity;
    XForm::Translate(xf, Point2(shape->halfWidth, shape->halfHeight));
    XForm::ScaleXY(xf, 1.0f / w, 1.0f / h);
    xf = XForm::Multiply(xf, transform);
    XForm::ScaleXY(xf, sx * kPointMm, sy * kPointMm);
    XForm::Translate(xf, offset);
    shape->SetXForm(xf);
    return shape;
}

// On entry `offset` stands in the image's parameters; on return it is just past EI, or at the end
// of the content when ID or EI is missing. The parameters are added to the shared operand stack
// and read back from there.
void AITranslator::ReadInlineImage(PDFObject_Dictionary * /*owner*/, const QByteArray &content,
                                   qint64 &offset)
{
    const qint64 n = content.size();
    const char *bytes = content.constData();
    qint64 dataStart = -1;
    while (offset < n && dataStart < 0) {
        const qint64 lineStart = offset;
        qint64 end = offset;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        // Moves past the line end, counting CR LF as one; `offset` therefore advances on each pass
        // and the loop ends.
        offset = end;
        if (offset < n)
            offset += (bytes[offset] == '\r' && offset + 1 < n && bytes[offset + 1] == '\n') ? 2
                                                                                             : 1;
        QList<QByteArray> tokens;
        SplitOperatorTokens(TrimLineEnds(QByteArray::fromRawData(bytes + lineStart,
                                                                 int(end - lineStart))),
                            tokens);
        for (const QByteArray &token : tokens) {
            const uchar c = uchar(token[0]);
            if (std::isalpha(c) || c == '*') {
                if (token == "ID") {
                    // Skips the two letters and the single white-space byte after them, counted
                    // from the line start, so ID has to open its line.
                    dataStart = lineStart + 3;
                    break;
                }
                continue;
            }
            if (token == ";")
                operands.clear();
            else
                operands.append(token);
        }
    }
    if (dataStart < 0) {
        offset = n;
        return;
    }
    qint64 ei = -1;
    // The pixel data may contain the letters EI by chance, so a match counts only when white space
    // or the end of the content follows. After a rejected match the search goes on one byte
    // further.
    for (qint64 i = dataStart; i + 1 < n; ++i) {
        i = content.indexOf("EI", int(i));
        if (i < 0)
            break;
        if (i + 2 >= n || std::isspace(uchar(bytes[i + 2]))) {
            ei = i;
            break;
        }
    }
    if (ei < 0) {
        offset = n;
        return;
    }
    // Leaves out the separator byte before EI: with data from 40 and EI at 141, the 100 bytes 40
    // to 139 are taken. The lower bound of 0 covers an EI that follows at once.
    const QByteArray imageData = content.mid(int(dataStart), int(qMax<qint64>(ei - 1 - dataStart, 0)));
    // Set before decoding, so the operators after the picture are still run when it can't be used.
    offset = ei + 2;
    ImageInfo info;
    // Steps by one operand rather than by pairs, so an odd operand in front doesn't put keys and
    // values out of step. Only the abbreviated keys are known, and values not listed here leave
    // the defaults.
    for (int i = 0; i + 1 < operands.size(); ++i) {
        const QByteArray &key = operands[i];
        const QByteArray &value = operands[i + 1];
        if (key == "/W")
            info.width = value.toInt();
        else if (key == "/H")
            info.height = value.toInt();
        else if (key == "/BPC")
            info.bitsPerComponent = value.toInt();
        else if (key == "/CS" && value == "/RGB")
            info.colorSpace = "DeviceRGB";
        else if (key == "/F" && value == "/DCT")
            info.filter = "DCTDecode";
    }
    const QImage image = DecodeImage(info, imageData);
    if (image.isNull())
        return;
    if (std::unique_ptr<BitmapShape> shape = MakeImageShape(image, originOffset)) {
        // In a layer that is not shown the shape is not released, and the unique_ptr deletes it.
        if (current && !(inLayer && !layerShown))
            PlaceClipped(shape.release(), nullptr);
    }
}

// The operands must still be on the stack: the matrix in 0 to 5, then width, height, bits, colour
// type and alpha in 10 to 14, and the encoding in 16. The pixels are read from the input at the
// current position, which moves past what is consumed.
void AITranslator::ReadRasterImage()
{
    const XForm matrix{Number(0), Number(1), Number(2), Number(3), Number(4), Number(5)};
    const int w = int(Number(10)), h = int(Number(11)), bits = int(Number(12));
    const int type = int(Number(13)), alpha = int(Number(14)), encoding = int(Number(16));
    QByteArray bytes;
    if (encoding == 0) {
        QByteArray line;
        for (;;) {
            const bool more = ReadLine(line);
            if (line.startsWith("%%EndData"))
                break;
            // Each hex line starts with a comment mark, which is dropped before conversion:
            // "%00FF" adds two bytes.
            bytes += QByteArray::fromHex(line.mid(1));
            // Four bytes for each pixel of the largest allowed picture are enough for CMYK; the
            // limit keeps data without an end marker from growing the buffer further.
            if (!more || bytes.size() > kMaxImagePixels * 4)
                break;
        }
    } else if (encoding == 1) {
        // Wraps the input without copying, for the search alone; QByteArray sizes are passed as
        // int here, hence the cap.
        const QByteArray all = QByteArray::fromRawData(data, int(qMin<qint64>(length, INT_MAX)));
        const qint64 end = all.indexOf("%%EndData", int(pos));
        if (end >= 0 && end < length - 9) {
            bytes = QByteArray(data + pos, int(end - pos));
            // Steps over the nine characters of the end marker, so that reading goes on behind it.
            pos = end + 9;
            rasterMode = 0;
        }
    }
    if (w <= 0 || h <= 0 || bits <= 0 || !ImageSizeAllowed(QSize(w, h)))
        return;
    const int channels = type == 3 ? 3 : type == 4 ? 4 : 1;
    // Counts bits without row padding, so it is only a lower bound. A 10 x 3 one-bit picture
    // passes with 3 bytes.
    if (qint64(bytes.size()) < qint64(channels) * bits * h * w / 8)
        return;
    PdfDebug("valid format: ct " + QByteArray::number(type) + " w " + QByteArray::number(w)
             + " h " + QByteArray::number(h) + " ch " + QByteArray::number(channels) + " bpp "
             + QByteArray::number(bits) + " al " + QByteArray::number(alpha));
    // What the pixels read; missing bytes read as 0.
    const qint64 needed = type == 1 && bits == 1 ? (qint64(w) + 7) / 8 * h : qint64(w) * h * channels;
    // Makes up the difference to padded rows, because the loops below read `src` unchecked. The 10
    // x 3 one-bit picture needs 2 * 3 = 6 bytes, so 3 zero bytes are added to 3.
    if (bytes.size() < needed)
        bytes.append(int(needed - bytes.size()), '\0');
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(255);
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);
    const uchar *src = reinterpret_cast<const uchar *>(bytes.constData());
    if (type == 1 && bits == 1) {
        const qint64 stride = (qint64(w) + 7) / 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.scanLine(y)[x] = (src[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    } else if (type == 1) {
        // Copied row by row because QImage pads its rows to four bytes while the source rows are
        // tight.
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), src + qint64(y) * w, size_t(w));
    } else if (type == 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uchar *p = src + (qint64(y) * w + x) * 3;
                image.scanLine(y)[x] = uchar(RgbToGray(p[0], p[1], p[2]));
            }
    } else if (type == 4) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uchar *p = src + (qint64(y) * w + x) * 4;
                image.scanLine(y)[x] = uchar(CmykToGray(p[0], p[1], p[2], p[3]));
            }
    }
    auto shape = std::make_unique<BitmapShape>();
    shape->cutSetting = CutSettingForLayer(0, true);
    // Tested only after the data were read, so a hidden layer's pixels are consumed and not taken
    // for operators.
    if (inLayer && !layerShown)
        return;
    if (!shape->SetImage(image, false, false, false))
        return;
    // Unlike MakeImageShape, this doesn't shrink to the unit square: the operator's own matrix is
    // applied to the shape's full size, and the current transform is not used. Scaling y by -1
    // takes the place of mirroring the pixels.
    XForm xf = XForm::Identity;
    XForm::Translate(xf, Point2(shape->halfWidth, shape->halfHeight));
    XForm::ScaleXY(xf, 1.0f, -1.0f);
    xf = XForm::Multiply(xf, matrix);
    XForm::ScaleXY(xf, sx * kPointMm, sy * kPointMm);
    XForm::Translate(xf, originOffset);
    shape->SetXForm(xf);
    if (current) {
        // The shape goes to the group directly, without PlaceClipped, so the finished page has to
        // be walked for numbers out of range.
        placedUnchecked = true;
        current->AddChild(shape.release(), false);
    }
}
