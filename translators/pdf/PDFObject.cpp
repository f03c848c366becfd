/*
 * Turns the encoded bytes of PDF streams into plain data and offers checked lookups in PDF
 * dictionaries. PDFObject_Stream::Decode takes the filter names from the stream's dictionary and
 * passes the data through the matching decoders, each working on the output of the one before.
 * Decoders that can expand their input take a byte limit and report when it was passed, so a
 * caller can tell oversized data from damaged data. The inflate and Zstandard routines also serve
 * the PostScript importer directly, for compressed sections inside its text.
 */
#include "translators/pdf/PDFObject.h"

#include "core/geometry/DebugFlag.h"
#include "core/platform/DebugLog.h"
#include "translators/pdf/PdfDebug.h"
#include "translators/pdf/PdfLimits.h"
#include "translators/pdf/PdfSyntax.h"

#include <zlib.h>
#include <zstd.h>

#include <cctype>
#include <cstring>

void PdfDebug(const QByteArray &text)
{
    if (DebugLogging)
        AppendToDebugLog(text + '\n');
}

PDFObject::~PDFObject() = default;

// Null means that the key is absent. The dictionary keeps ownership, so the pointer is good only
// as long as the entry exists.
PDFObject *PDFObject_Dictionary::Value(const QByteArray &key) const
{
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : it->second.get();
}

// The kind is checked before the cast. A reference is not followed, so a name stored indirectly
// gives false.
bool PDFObject_Dictionary::HasNameValue(const QByteArray &key, const QByteArray &name) const
{
    const PDFObject *v = Value(key);
    return v && v->kind == Kind_Name && static_cast<const PDFObject_Name *>(v)->value == name;
}

// Stops at the first byte that is neither white space nor a hex digit, such as the closing ">". An
// odd last digit becomes the high half of a byte: "4A6>" gives 0x4A and 0x60.
QByteArray DecodeAsciiHex(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() / 2 + 1);
    const int n = data.size();
    int i = 0;
    while (i < n) {
        const uchar c = uchar(data[i]);
        if (IsPdfSpace(c)) {
            ++i;
            continue;
        }
        const int high = PdfHexValue(c);
        if (high < 0)
            break;
        int low = 0;
        if (i + 1 < n) {
            low = PdfHexValue(uchar(data[i + 1]));
            if (low < 0)
                low = 0;
        }
        out.append(char(high * 16 + low));
        i += 2;
    }
    return out;
}

// count is the number of base-85 digits, not of bytes. A group of n digits carries n - 1 bytes, so
// 5 writes all four and 2 writes only the top one.
void AppendBigEndianBytes(quint32 value, int count, QByteArray &out)
{
    for (int i = 0; i < count - 1 && i < 4; ++i)
        out.append(char((value >> (24 - 8 * i)) & 0xff));
}

QByteArray DecodeAscii85(const QByteArray &data, bool *ok, qint64 limit)
{
    if (ok)
        *ok = true;
    QByteArray out;
    out.reserve(data.size() / 5 * 4 + 4);
    quint32 digits[5];
    int count = 0;
    for (const char ch : data) {
        const uchar c = uchar(ch);
        if (IsPdfSpace(c))
            continue;
        if (c >= '!' && c <= 'u') {
            digits[count++] = c - '!';
            if (count == 5) {
                // The first digit weighs most: "87cUR" has the digits 23, 22, 66, 52 and 49, which
                // make 0x48656C6C, the bytes of "Hell".
                quint64 v = 0;
                for (int k = 0; k < 5; ++k)
                    v = v * 85 + digits[k];
                AppendBigEndianBytes(quint32(v), 5, out);
                count = 0;
            }
            continue;
        }
        if (c == 'z') {
            // One "z" stands for four zero bytes, so here the output can outgrow the input.
            // Ordinary groups shrink from five characters to four bytes and are not measured
            // against the limit.
            if (out.size() + 4 > limit) {
                if (ok)
                    *ok = false;
                return QByteArray();
            }
            out.append(4, '\0');
            count = 0;
            continue;
        }
        // End of data: a partial group of 2 to 4 digits is completed with "u".
        if (count >= 2) {
            quint64 v = 0;
            // Padding with the highest digit, 84, makes up for the low bytes that are then cut
            // off. "8,~>" has the digits 23 and 11 and gives 0x48, where padding with zeros would
            // give 0x47.
            for (int k = 0; k < 5; ++k)
                v = v * 85 + (k < count ? digits[k] : 84);
            AppendBigEndianBytes(quint32(v), count, out);
        }
        return out;
    }
    return out;
}

// On failure out is empty. capped is set only when the limit was passed, not for damaged data.
bool InflateBytes(const char *bytes, qint64 length, QByteArray &out, qint64 limit, bool *capped)
{
    if (capped)
        *capped = false;
    out.clear();
    if (!bytes || length <= 0)
        return false;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit_(&zs, "1.2.11", int(sizeof(z_stream))) != Z_OK)
        return false;
    const qint64 total = length;
    qint64 fed = 0;
    auto feed = [&]() {
        // zlib counts its input in an unsigned int, so long input is handed over in pieces of at
        // most 1 GiB, each after the previous one is used up.
        if (zs.avail_in == 0 && fed < total) {
            const qint64 chunk = qMin<qint64>(total - fed, 1 << 30);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes + fed));
            zs.avail_in = uInt(chunk);
            fed += chunk;
        }
    };
    unsigned char window[2048];
    int status = Z_OK;
    uInt produced = 0;
    bool tooLarge = false;
    for (;;) {
        feed();
        zs.next_out = window;
        zs.avail_out = sizeof window;
        status = inflate(&zs, Z_SYNC_FLUSH);
        produced = uInt(sizeof window) - zs.avail_out;
        if (status == Z_OK || status == Z_STREAM_END) {
            // Tested before appending, so out does not grow past the limit even for a moment.
            if (out.size() + qint64(produced) > limit) {
                tooLarge = true;
                break;
            }
            out.append(reinterpret_cast<const char *>(window), int(produced));
        }
        // When the input runs out early, inflate can make no progress and returns Z_BUF_ERROR,
        // which ends the loop for truncated data.
        if (status != Z_OK)
            break;
    }
    bool ok = status == Z_STREAM_END;
    // A stream cut off before its end marker keeps what was inflated.
    if (status == Z_BUF_ERROR && zs.avail_in == 0 && fed >= total && produced == 0)
        ok = true;
    if (tooLarge) {
        ok = false;
        if (capped)
            *capped = true;
    }
    if (zs.msg)
        PdfDebug(QByteArray(zs.msg));
    inflateEnd(&zs);
    if (!ok) {
        out.clear();
        return false;
    }
    out.squeeze();
    return true;
}

// Unlike InflateBytes, this rejects a stream that is cut short and one that unpacks to nothing, so
// true means that out holds data.
bool ZStdDecompress(const QByteArray &input, QByteArray &out, qint64 limit, bool *capped)
{
    if (capped)
        *capped = false;
    out.clear();
    ZSTD_DCtx *ctx = ZSTD_createDCtx();
    if (!ctx) {
        PdfDebug("ZSTD_createDCtx() failed!");
        return false;
    }
    const size_t inChunk = ZSTD_DStreamInSize();
    const size_t outChunk = ZSTD_DStreamOutSize();
    std::vector<char> buffer(outChunk);
    // Holds the decoder's latest return value, which is 0 once a frame is complete. Starting at 1
    // makes empty input fail the check after the loop.
    size_t last = 1;
    bool ok = true;
    const size_t total = size_t(input.size());
    for (size_t at = 0; at < total && ok;) {
        const size_t n = qMin(inChunk, total - at);
        ZSTD_inBuffer in{input.constData() + at, n, 0};
        at += n;
        while (in.pos < in.size) {
            ZSTD_outBuffer o{buffer.data(), outChunk, 0};
            last = ZSTD_decompressStream(ctx, &o, &in);
            if (ZSTD_isError(last)) {
                PdfDebug(QByteArray("Error decompressing ZStd stream: ")
                         + ZSTD_getErrorName(last));
                ok = false;
                break;
            }
            if (out.size() + qint64(o.pos) > limit) {
                ok = false;
                if (capped)
                    *capped = true;
                break;
            }
            out.append(buffer.data(), int(o.pos));
        }
    }
    ZSTD_freeDCtx(ctx);
    if (ok && last != 0) {
        PdfDebug("ZStd EOF before end of stream: " + QByteArray::number(qulonglong(last)));
        ok = false;
    }
    if (!ok || out.isEmpty()) {
        out.clear();
        return false;
    }
    return true;
}

// Codes 0 to 255 stand for single bytes. The clear code 256 and the end code 257 get empty
// entries, so that a code is also its table index and the first learned string lands at 258.
void LzwDecoder::Reset()
{
    table.resize(258);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = QByteArray(1, char(i));
    table[256].clear();
    table[257].clear();
}

// maxBytes caps the output, while limit in this method is the decoder's own cap on table entries.
// Empty input gives false.
bool LzwDecoder::Decode(const char *bytes, qint64 length, QByteArray &out, qint64 maxBytes,
                        bool *capped)
{
    if (capped)
        *capped = false;
    auto cap = [capped]() {
        if (capped)
            *capped = true;
        return false;
    };
    out.clear();
    input = reinterpret_cast<const uchar *>(bytes);
    size = bytes ? length : 0;
    position = 0;
    bitsHeld = 0;
    buffer = 0;
    width = 9;
    table.clear();
    table.reserve(size_t(limit));
    Reset();
    auto readCode = [&](quint32 &code) {
        // Bits sit left-aligned in the 32-bit buffer, and bytes are added while a whole one still
        // fits. From 0x80 0x0B at width 9, the first code is the top nine bits, 256, and the other
        // seven then move up.
        while (bitsHeld <= 24 && position < size) {
            buffer |= quint32(input[position++]) << (24 - bitsHeld);
            bitsHeld += 8;
        }
        if (bitsHeld < width)
            return false;
        code = buffer >> (32 - width);
        buffer <<= width;
        bitsHeld -= width;
        return true;
    };
    quint32 p = 0;
    char f = 0;
    for (;;) {
        quint32 c = 0;
        if (!readCode(c))
            return false;
        if (c == 256) {
            table.resize(258);
            width = 9;
            // The first code after a clear is copied out without learning an entry, because there
            // is no previous string to extend yet.
            if (!readCode(c))
                return false;
            if (c == 257)
                return true;
            if (c >= table.size())
                return false;
            if (out.size() + qint64(table[c].size()) > maxBytes)
                return cap();
            out.append(table[c]);
            f = table[c].isEmpty() ? 0 : table[c][0];
            p = c;
        } else if (c == 257) {
            return true;
        } else {
            QByteArray entry;
            if (c < table.size()) {
                entry = table[c];
            } else {
                if (p >= table.size()) {
                    PdfDebug("oops - LZW decode OOB error");
                    return false;
                }
                // An encoder may use a string that the decoder learns only in this same step. It
                // is the previous string plus its own first byte: after "A" (65), code 258 with
                // 258 entries in the table gives "AA".
                entry = table[p] + f;
            }
            if (out.size() + qint64(entry.size()) > maxBytes)
                return cap();
            out.append(entry);
            if (qint32(table.size()) < limit) {
                f = entry.isEmpty() ? 0 : entry[0];
                if (p >= table.size()) {
                    PdfDebug("oops - LZW decode OOB error");
                    return false;
                }
                table.push_back(table[p] + f);
                int bits = 0;
                // Counting one past the table size widens the codes one entry early. With 510
                // entries the value is 511 and fits 9 bits; with 511 it is 512 and needs 10.
                for (quint32 v = quint32(table.size()) + 1; v; v >>= 1)
                    ++bits;
                width = quint8(qMin<int>(bits, maxWidth));
                p = c;
            }
        }
        // Input is used up and too few bits remain for another code. The missing end code is
        // tolerated and the output kept.
        if (!(position < size || bitsHeld >= width)) {
            PdfDebug("Problem decoding LZ data - EOB not encountered");
            return true;
        }
    }
}

// Works on data in place, and the decoded check keeps a second call from running the filters over
// plain bytes. decodeTried is set before any filter runs, so it is also true after a failed
// attempt.
bool PDFObject_Stream::Decode(qint64 limit)
{
    if (decoded)
        return true;
    decodeTried = true;
    std::vector<QByteArray> filters;
    const PDFObject *filter = dict ? dict->Value("Filter") : nullptr;
    if (filter && filter->kind == Kind_Name) {
        filters.push_back(static_cast<const PDFObject_Name *>(filter)->value);
    } else if (filter && filter->kind == Kind_Array) {
        for (const auto &item : static_cast<const PDFObject_Array *>(filter)->items) {
            if (item && item->kind == Kind_Name)
                filters.push_back(static_cast<const PDFObject_Name *>(item.get())->value);
            else if (item && item->kind == Kind_String)
                filters.push_back(static_cast<const PDFObject_String *>(item.get())->value);
        }
    } else {
        decoded = 1;
        return true;
    }
    bool ok = true;
    // Filters run in array order: with ASCII85Decode before FlateDecode, the text layer is undone
    // first and its bytes are then inflated. Image filters leave data alone, so decoded can be 1
    // while data still holds a JPEG.
    for (const QByteArray &name : filters) {
        if (name == "FlateDecode") {
            if (!ok)
                continue;
            QByteArray out;
            bool capped = false;
            ok = InflateBytes(data.constData(), data.size(), out, limit, &capped);
            tooLarge = tooLarge || capped;
            data = out;
            if (!ok)
                PdfDebug("Error: Failed to inflate stream");
        } else if (name == "ASCIIHexDecode") {
            data = DecodeAsciiHex(data);
        } else if (name == "ASCII85Decode") {
            bool fits = true;
            data = DecodeAscii85(data, &fits, limit);
            ok = ok && fits;
            tooLarge = tooLarge || !fits;
        } else if (name == "DCTDecode" || name == "CCITTFaxDecode") {
            // left for the image decoder
        } else if (name == "LZWDecode") {
            LzwDecoder lzw;
            QByteArray out;
            bool capped = false;
            ok = lzw.Decode(data.constData(), data.size(), out, limit, &capped);
            tooLarge = tooLarge || capped;
            data = out;
        } else {
            PdfDebug("Unknown stream filter: " + name);
            ok = false;
        }
    }
    decoded = ok ? 1 : 0;
    return ok;
}
