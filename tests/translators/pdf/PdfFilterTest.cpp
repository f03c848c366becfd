/*
 * Checks the PDF stream decoders in two ways: called directly on encoded bytes, and through the
 * translator on small PDF files built in memory. LzwEncode and the compression helpers make the
 * input, so known text can be compared after a round trip. StreamData wraps one stream in a file,
 * has ReadAllObjects collect the objects and then calls Data(), which is when the filters run.
 * Other checks feed in cut-off or corrupt data and exceed size limits, including the budget shared
 * by the streams of one import.
 */
#include "tests/translators/pdf/Compress.h"
#include "tests/translators/pdf/PdfTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>


#include <map>

using namespace kxtest;

namespace {

// LZW with early change as the PDF filter writes it, written apart from the decoder.
QByteArray LzwEncode(const QByteArray &input, bool endCode = true)
{
    QByteArray out;
    // Codes are packed high bit first. Fewer than 8 bits stay held between calls, so at most 7 +
    // 12 are live and whatever shifts off the top has already been written.
    quint64 bits = 0;
    int held = 0;
    int width = 9;
    auto put = [&](int code) {
        bits = (bits << width) | quint64(code);
        held += width;
        while (held >= 8) {
            out.append(char((bits >> (held - 8)) & 0xff));
            held -= 8;
        }
    };
    std::map<QByteArray, int> table;
    for (int i = 0; i < 256; ++i)
        table[QByteArray(1, char(i))] = i;
    int next = 258;
    put(256);
    QByteArray w;
    for (const char c : input) {
        const QByteArray wc = w + c;
        if (table.count(wc)) {
            w = wc;
            continue;
        }
        put(table[w]);
        table[wc] = next++;
        // The width follows the entry just added: storing 511 makes next 512, and the very next
        // code already takes 10 bits. No clear code is written when the table fills, so the input
        // must need no entry past 4095.
        width = next >= 2048 ? 12 : next >= 1024 ? 11 : next >= 512 ? 10 : 9;
        w = QByteArray(1, c);
    }
    if (!w.isEmpty())
        put(table[w]);
    if (endCode)
        put(257);
    // The tail is padded with zero bits. For "A" the codes 256, 65 and 257 make 27 bits: three
    // whole bytes, then three bits moved up into a fourth, giving 80 10 60 20 in hex.
    if (held > 0)
        out.append(char((bits << (8 - held)) & 0xff));
    return out;
}



// The decoded data of object 1 of a file made of one stream.
QByteArray StreamData(const QByteArray &dict, const QByteArray &raw, bool *ok = nullptr)
{
    const QByteArray file = MakePdf({StreamBody(dict, raw)});
    AITranslator t;
    t.data = file.constData();
    t.length = file.size();
    EXPECT_TRUE(t.ReadAllObjects());
    auto it = t.Objects().find(1);
    if (it == t.Objects().end() || it->second->kind != PDFObject::Kind_Stream)
        return "<none>";
    auto *s = static_cast<PDFObject_Stream *>(it->second.get());
    const QByteArray out = s->Data();
    if (ok)
        *ok = s->decoded != 0;
    return out;
}

} // namespace

TEST(PdfFilters, TextFilters)
{
    EXPECT_EQ(DecodeAsciiHex("4142>"), QByteArray("AB"));
    EXPECT_EQ(DecodeAsciiHex("414>"), QByteArray("A\x40"));
    EXPECT_EQ(DecodeAsciiHex(" 41\n42"), QByteArray("AB"));
    EXPECT_EQ(DecodeAscii85("z~>"), QByteArray(4, '\0'));
    // The 22 characters are four groups of five, worth 16 bytes, and a last pair that carries the
    // "!".
    EXPECT_EQ(DecodeAscii85("87cURD_*#-6q/;CDfTZ)+T~>"), QByteArray("Hello, PDF world!"));
    // Without "~>" the last partial group is lost.
    EXPECT_EQ(DecodeAscii85("87cURD_*#-6q/;CDfTZ)+T"), QByteArray("Hello, PDF world"));
    bool ok = true;
    EXPECT_TRUE(DecodeAscii85(QByteArray(1000, 'z'), &ok, 400).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(PdfFilters, LzwWithEarlyChange)
{
    QByteArray input;
    QRandomGenerator rng(7);
    for (int i = 0; i < 3000; ++i)
        input.append(char('a' + rng.bounded(20)));
    // x lies outside the random letters a to t. In a run of it the encoder uses an entry right
    // after adding it (x, then xx, then xxx), so the decoder meets a code it has not stored yet.
    input += QByteArray(500, 'x');
    QByteArray out;
    LzwDecoder lzw;
    // The table passes 511, 1023 and 2047 entries: all three width changes are read.
    ASSERT_TRUE(lzw.Decode(LzwEncode(input).constData(), LzwEncode(input).size(), out));
    EXPECT_EQ(out, input);
    // Without the end code the output is kept.
    const QByteArray cut = LzwEncode("hello hello hello", false);
    ASSERT_TRUE(lzw.Decode(cut.constData(), cut.size(), out));
    EXPECT_EQ(out, QByteArray("hello hello hello"));
    // The output is capped.
    const QByteArray big = LzwEncode(QByteArray(100000, 'q'));
    EXPECT_FALSE(lzw.Decode(big.constData(), big.size(), out, 1000));
    // Codes that name no entry fail instead of reading outside the table.
    const QByteArray junk("\xff\xff\xff\xff\xff\xff", 6);
    lzw.Decode(junk.constData(), junk.size(), out);
}

TEST(PdfFilters, InflateAndZstd)
{
    const QByteArray text = QByteArray("0 0 m 100 0 l S\n").repeated(1000);
    QByteArray out;
    const QByteArray z = Deflate(text);
    ASSERT_TRUE(InflateBytes(z.constData(), z.size(), out));
    EXPECT_EQ(out, text);
    // Cut off in the middle: what was inflated counts.
    ASSERT_TRUE(InflateBytes(z.constData(), z.size() / 2, out));
    EXPECT_FALSE(out.isEmpty());
    EXPECT_TRUE(text.startsWith(out));
    // A bomb stops at the limit.
    const QByteArray bomb = Deflate(QByteArray(4 << 20, '\0'));
    // 4 MiB against a limit of 1 MiB. Unlike a cut-off stream, one that exceeds the limit leaves
    // no partial output.
    EXPECT_FALSE(InflateBytes(bomb.constData(), bomb.size(), out, 1 << 20));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(InflateBytes("garbage!", 8, out));

    const QByteArray zs = ZstdCompress(text);
    ASSERT_TRUE(ZStdDecompress(zs, out));
    EXPECT_EQ(out, text);
    EXPECT_FALSE(ZStdDecompress(zs.left(zs.size() - 3), out));
    EXPECT_FALSE(ZStdDecompress(ZstdCompress(QByteArray(4 << 20, '\0')), out, 1 << 20));
    EXPECT_FALSE(ZStdDecompress("not zstd", out));
}

TEST(PdfFilters, FilterChainsOfStreams)
{
    EXPECT_EQ(StreamData("/Filter [/ASCII85Decode /FlateDecode]", "GapQd0Mohj0Jid'*/.c#(BagN~>"),
              QByteArray("0 0 m 10 10 l S"));
    EXPECT_EQ(StreamData("/Filter /ASCIIHexDecode", "414243>"), QByteArray("ABC"));
    const QByteArray jpegish("\xff\xd8 not inflated");
    const QByteArray z = Deflate(jpegish);
    EXPECT_EQ(StreamData("/Filter [/FlateDecode /DCTDecode]", z), jpegish);
    bool ok = true;
    // A filter that is not handled gives back the raw bytes, while broken data under a known
    // filter gives nothing; ok is false in both cases.
    EXPECT_EQ(StreamData("/Filter /RunLengthDecode", "raw bytes", &ok), QByteArray("raw bytes"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(StreamData("/Filter /FlateDecode", "not zlib", &ok), QByteArray());
    EXPECT_FALSE(ok);
}

TEST(PdfFilters, StreamsAreDecodedWhenFirstRead)
{
    const QByteArray z = Deflate("1 0 0 RG");
    const QByteArray file = MakePdf({StreamBody("/Filter /FlateDecode", z)});
    AITranslator t;
    t.data = file.constData();
    t.length = file.size();
    ASSERT_TRUE(t.ReadAllObjects());
    auto *s = static_cast<PDFObject_Stream *>(t.Objects().at(1).get());
    EXPECT_EQ(s->data, z); // not decoded yet
    EXPECT_EQ(s->Data(), QByteArray("1 0 0 RG"));
    EXPECT_EQ(s->Data(), QByteArray("1 0 0 RG")); // decoded once
}

TEST(PdfFilters, AllStreamsOfAnImportShareOneLimit)
{
    ImportEnv env;
    const QByteArray part = Deflate(QByteArray("0 0 m 1 0 l S\n").repeated(4000)); // 56 000 bytes
    const QByteArray doc = MakePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Contents [4 0 R 5 0 R 6 0 R] >>",
                                    StreamBody("/Filter /FlateDecode", part),
                                    StreamBody("/Filter /FlateDecode", part),
                                    StreamBody("/Filter /FlateDecode", part)});
    AITranslator roomy;
    std::unique_ptr<Shape> all(roomy.Import(doc.constData(), doc.size()));
    EXPECT_TRUE(all);
    AITranslator tight;
    // One part of 56000 bytes fits this budget, but the second brings the total to 112000, so a
    // limit counted per stream would let the file through.
    tight.decodeBudget = 100000;
    std::unique_ptr<Shape> none(tight.Import(doc.constData(), doc.size()));
    EXPECT_FALSE(none);
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages()[0].startsWith(QStringLiteral("PDF import|The file unpacks to more bytes")));
}
