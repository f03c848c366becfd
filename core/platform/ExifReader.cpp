/*
 * Reads resolution and orientation from image bytes with libexif and converts the resolution to
 * dots per metre. The stream hands out a bounds-checked pointer to its remaining bytes, the loader
 * picks the Exif block out of them, and the parsed tags fill an ExifInfo. The conversion is a
 * separate step that needs only that filled structure.
 */
#include "core/platform/ExifReader.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <cmath>

// Returns a pointer into data, not a copy, so it is good only while data stays unchanged. A
// refused request does not move the position: at 8 of 10 bytes Take(3) gives null and Take(2)
// still works.
const unsigned char *EXIFStream::Take(qint64 n)
{
    if (n < 0 || position + n > length)
        return nullptr;
    const auto *at = reinterpret_cast<const unsigned char *>(data.constData()) + position;
    position += n;
    return at;
}

// Moves the position even past the end, and is true only while a byte is left: from 8 of 10,
// Skip(2) lands on the end and gives false.
bool EXIFStream::Skip(qint64 n)
{
    position += n;
    return position < length;
}

namespace {

// The first value of a tag in IFD 0 as a double; false when missing or of another kind.
bool ReadNumber(ExifData *data, ExifTag tag, double &value)
{
    ExifEntry *entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
    if (!entry || entry->components < 1 || !entry->data)
        return false;
    // The block states its own byte order; the bytes 01 00 read as 1 in one order and as 256 in
    // the other.
    const ExifByteOrder order = exif_data_get_byte_order(data);
    const unsigned size = exif_format_get_size(entry->format);
    // The getters below read a fixed number of bytes, so the entry must hold at least one whole
    // value of its format.
    if (size == 0 || entry->size < size)
        return false;
    switch (entry->format) {
    case EXIF_FORMAT_SHORT: value = exif_get_short(entry->data, order); return true;
    case EXIF_FORMAT_SSHORT: value = exif_get_sshort(entry->data, order); return true;
    case EXIF_FORMAT_LONG: value = exif_get_long(entry->data, order); return true;
    case EXIF_FORMAT_SLONG: value = exif_get_slong(entry->data, order); return true;
    case EXIF_FORMAT_RATIONAL: {
        const ExifRational r = exif_get_rational(entry->data, order);
        // A zero denominator gives 0 and still counts as a value that was read.
        value = r.denominator ? double(r.numerator) / r.denominator : 0.0;
        return true;
    }
    case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(entry->data, order);
        value = r.denominator ? double(r.numerator) / r.denominator : 0.0;
        return true;
    }
    default: return false;
    }
}

} // namespace

bool ReadExifInfo(EXIFStream &stream, ExifInfo &info)
{
    // Reset before the first return, so a failed read leaves defaults and not the values of an
    // earlier image.
    info = ExifInfo();
    if (!stream.HasData())
        return false;
    const qint64 remaining = stream.Length() - stream.Position();
    const unsigned char *bytes = stream.Take(remaining);
    // An empty rest still yields a pointer, so its size is tested as well. The upper limit lets
    // the size fit the unsigned int that libexif takes.
    if (!bytes || remaining <= 0 || remaining > 0x7fffffff)
        return false;

    // The loader finds the APP1 segment of a JPEG or takes a bare "Exif" block.
    ExifLoader *loader = exif_loader_new();
    if (!loader)
        return false;
    exif_loader_write(loader, const_cast<unsigned char *>(bytes), unsigned(remaining));
    const unsigned char *block = nullptr;
    unsigned int blockSize = 0;
    exif_loader_get_buf(loader, &block, &blockSize);
    ExifData *data = block && blockSize ? exif_data_new() : nullptr;
    if (data) {
        // Read the block as it stands: no tags filled in with defaults.
        exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_load_data(data, block, blockSize);
    }
    // The block belongs to the loader, so the loader is released only after the data has been
    // parsed from it.
    exif_loader_unref(loader);
    if (!data)
        return false;

    // Set once the data object exists, even when none of the four tags is present; a missing tag
    // keeps its default.
    info.found = true;
    double v = 0.0;
    if (ReadNumber(data, EXIF_TAG_RESOLUTION_UNIT, v))
        info.resolutionUnit = int(v);
    if (ReadNumber(data, EXIF_TAG_X_RESOLUTION, v))
        info.xResolution = v;
    if (ReadNumber(data, EXIF_TAG_Y_RESOLUTION, v))
        info.yResolution = v;
    if (ReadNumber(data, EXIF_TAG_ORIENTATION, v))
        info.orientation = int(v);
    exif_data_unref(data);
    return true;
}

bool ReadExifInfo(const QByteArray &bytes, ExifInfo &info)
{
    EXIFStream stream(bytes);
    return ReadExifInfo(stream, info);
}

void ExifDotsPerMetre(const ExifInfo &info, int &dpmX, int &dpmY)
{
    float rx = 0.0f, ry = 0.0f;
    // Unit 2 is dots per inch and 3 is dots per centimetre, brought to inches by 2.54. Another
    // unit leaves both rates 0, and so both results 0.
    if (info.resolutionUnit == 2) {
        rx = float(info.xResolution);
        ry = float(info.yResolution);
    } else if (info.resolutionUnit == 3) {
        rx = float(info.xResolution * 2.54);
        ry = float(info.yResolution * 2.54);
    }
    dpmX = dpmY = 0;
    if (rx == 0.0f && ry == 0.0f)
        return;
    // Single precision, truncated: 300 dpi gives 11811.
    const float fx = rx / 25.4f * 1000.0f + 0.5f;
    // The added half makes the truncation round to nearest: 72 dpi is 2834.65 dots per metre and
    // gives 2835.
    const float fy = ry / 25.4f * 1000.0f + 0.5f;
    // Out-of-range values from a hostile file become 0 instead of undefined conversions.
    auto toInt = [](float f) { return std::isfinite(f) && f >= 0.0f && f < 2.0e9f ? int(f) : 0; };
    dpmX = toInt(fx);
    dpmY = toInt(fy);
}
