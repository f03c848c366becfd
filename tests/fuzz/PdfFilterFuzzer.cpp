// libFuzzer target for the stream decoders; the first byte picks the decoder.
#include "tests/fuzz/FuzzSupport.h"
#include "translators/pdf/PDFObject.h"

#include <cstdint>
#include <cstdlib>

// Runs one of five stream decoders on the bytes after the first and aborts when one that takes a
// limit gives more than 1048576 bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray in(reinterpret_cast<const char *>(bytes) + 1, int(size - 1));
    QByteArray out;
    constexpr qint64 limit = 1 << 20;
    switch (bytes[0] % 5) {
    case 0:
        // The size counts only when decoding succeeds; the LZW and Ascii85 cases check it whatever
        // the outcome.
        if (InflateBytes(in.constData(), in.size(), out, limit) && out.size() > limit)
            std::abort();
        break;
    case 1: {
        LzwDecoder lzw;
        lzw.Decode(in.constData(), in.size(), out, limit);
        if (out.size() > limit)
            std::abort();
        break;
    }
    case 2:
        if (ZStdDecompress(in, out, limit) && out.size() > limit)
            std::abort();
        break;
    case 3:
        out = DecodeAscii85(in, nullptr, limit);
        if (out.size() > limit)
            std::abort();
        break;
    default:
        // Two hex digits make one byte, so the output cannot outgrow the input and no limit is
        // passed.
        DecodeAsciiHex(in);
        break;
    }
    return 0;
}
