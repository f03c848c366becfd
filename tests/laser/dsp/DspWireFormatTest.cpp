// Numbers, powers and scrambling as the DSP controllers take them.
#include "DspJobDecoder.h"
#include "laser/dsp/DspNumbers.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/RuidaPackets.h"

#include <gtest/gtest.h>

using dspdecode::Hex;

TEST(DspWireFormat, NumberEncodingsMatchTheTable)
{
    struct Row { const char *name; QByteArray bytes; const char *expected; };
    auto five = [](qint32 v) { QByteArray b; PutNumber5(b, v); return b; };
    auto wide = [](qint32 v) { QByteArray b; PutNumber5Wide(b, v); return b; };
    auto two = [](qint32 v) { QByteArray b; PutNumber2(b, v); return b; };
    auto power = [](float p, bool def) { QByteArray b; PutPower(b, p, def); return b; };
    QByteArray pair;
    PutNumber2Pair(pair, 1500, -100);
    QByteArray word;
    PutWord16(word, 0x800B);
    const Row rows[] = {
        {"5: 100000", five(100000), "00 00 06 0D 20"},
        {"5: -2000", five(-2000), "0F 7F 7F 70 30"},
        {"5: 15000", five(15000), "00 00 00 75 18"},
        {"5 wide: -2000", wide(-2000), "7F 7F 7F 70 30"},
        {"5 wide: 100000", wide(100000), "00 00 06 0D 20"},
        {"2: 1500", two(1500), "0B 5C"},
        {"2: -100", two(-100), "7F 1C"},
        {"2: 7999", two(7999), "3E 3F"},
        {"pair", pair, "0B 5C 7F 1C"},
        {"power 50", power(50.0f, false), "40 00"},
        {"power 100", power(100.0f, false), "7F 7F"},
        {"power 12.5", power(12.5f, false), "10 00"},
        {"power 0 raised", power(0.0f, false), "00 10"},
        {"power default", power(80.0f, true), "00 00"},
        {"word", word, "80 0B"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.bytes.toHex(' ').toUpper(), Hex(r.expected).toHex(' ').toUpper()) << r.name;
    // Decoding is the inverse, signs included; the wide form reads back the same.
    for (qint32 v : {0, 1, -1, 7999, -8000, 100000, -2000, 0x7FFFFFFF, qint32(0x80000000)}) {
        EXPECT_EQ(DecodeNumber5(five(v), 0), v);
        EXPECT_EQ(DecodeNumber5(wide(v), 0), v);
        EXPECT_EQ(dspdecode::Number5(five(v).constData()), v);
    }
    EXPECT_EQ(DecodeNumber5(QByteArray(4, '\0'), 0), 0); // short input reads nothing
    EXPECT_EQ(DspRound(2.5f), 3);
    EXPECT_EQ(DspRound(-2.5f), -3);
}

TEST(DspWireFormat, RuidaScramblingAndChecksum)
{
    // Every key maps a zero byte to key + 1 and unscrambling undoes scrambling.
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(RuidaScrambleByte(quint8(k), 0), quint8(k + 1));
        for (int b = 0; b < 256; b += 17)
            EXPECT_EQ(RuidaUnscrambleByte(quint8(k), RuidaScrambleByte(quint8(k), quint8(b))), b);
    }
    // Bits 0 and 7 trade places before the key: 0x01 with key 0 becomes 0x80 + 1.
    EXPECT_EQ(RuidaScrambleByte(0, 0x01), 0x81);
    EXPECT_EQ(RuidaScrambleByte(0, 0x80), 0x02);

    // The key search finds the key that was used; only key 255 itself answers 255.
    for (quint8 key : {quint8(0), quint8(0x11), quint8(0x88), quint8(254)})
        EXPECT_EQ(RuidaFindKeyByte(RuidaScrambleByte(key, DspKeys::RuidaAckCode),
                                   DspKeys::RuidaAckCode), key);
    EXPECT_EQ(RuidaFindKeyByte(RuidaScrambleByte(255, 0x42), 0x42), 255);

    // Checksum: the 16-bit sum of the scrambled bytes after the two reserved ones.
    QByteArray two(2, '\x55');
    RuidaScramblePacket(two, 0x88);
    EXPECT_EQ(two, QByteArray(2, '\0'));
    QByteArray three = Hex("0000DA");
    RuidaScramblePacket(three, 0x88);
    EXPECT_EQ(quint8(three[0]), 0);
    EXPECT_EQ(quint8(three[1]), quint8(three[2]));
    QByteArray packet = Hex("0000 DA00057E");
    RuidaScramblePacket(packet, 0x38);
    quint16 sum = 0;
    for (int i = 2; i < packet.size(); ++i)
        sum = quint16(sum + quint8(packet[i]));
    EXPECT_EQ(sum, quint16(quint8(packet[0]) << 8 | quint8(packet[1])));
    QByteArray big(2 + 600, char(0x7F)); // the sum wraps at 16 bits
    RuidaScramblePacket(big, 0x00);
    EXPECT_EQ(quint16(quint8(big[0]) << 8 | quint8(big[1])), quint16(600 * 0xFF));
    RuidaUnscrambleAll(packet, 0x38);
    EXPECT_EQ(packet.mid(2), Hex("DA00057E"));
}

TEST(DspWireFormat, XorScramblingPutsTheKeyInThePrefix)
{
    QByteArray p = Hex("1234 0001 D7000421");
    XorScramblePacket(p, 0x3C);
    EXPECT_EQ(p.left(2), QByteArray(2, char(0x3C)));
    EXPECT_EQ(quint8(p[4]), 0xD7 ^ 0x3C);
    XorAll(p, 0x3C);
    EXPECT_EQ(p, Hex("0000 0001 D7000421"));
}

TEST(DspWireFormat, ReplyScanTakesOnlyWholeWantedEntries)
{
    QByteArray reply = Hex("00000002");
    reply += Hex("D7010421") + Hex("0000000102"); // 130
    reply += Hex("AABBCCDD");                     // a stranger header: skipped by 4
    reply += Hex("D7010431") + Hex("000000");     // cut short: not taken
    QVector<qint32> values;
    QVector<bool> found;
    ScanRegisterReply(reply, 4, 0xD7, {0x0421, 0x0431}, values, found);
    EXPECT_TRUE(found[0]);
    EXPECT_EQ(values[0], 130);
    EXPECT_FALSE(found[1]);
}

TEST(DspWireFormat, RuidaPacketsCarryWholeCommandsAndSplitLongOnes)
{
    const QByteArray job = Hex("D812 D800 A9 0102 0304 88 0000000000 0000000000 D7");
    auto slices = [&job](int space) {
        QList<QByteArray> out;
        for (const RuidaSlice &s : RuidaPacketSlices(job, space))
            out.append(job.mid(s.offset, s.length));
        return out;
    };
    EXPECT_EQ(slices(1000), QList<QByteArray>{job});
    // The 11-byte move goes in chunks; what is left of it travels with what follows.
    EXPECT_EQ(slices(9), (QList<QByteArray>{Hex("D812 D800 A9 0102 0304"),
                                             Hex("88 0000000000 000000"), Hex("0000 D7")}));
    EXPECT_EQ(slices(4), (QList<QByteArray>{Hex("D812 D800"), Hex("A9 010203"), Hex("04"),
                                             Hex("88 000000"), Hex("00000000"),
                                             Hex("000000 D7")}));
    // A job of one long command still ends.
    const QByteArray band = Hex("E711") + QByteArray(1008, '\x01');
    EXPECT_EQ(RuidaPacketSlices(band, 1000).size(), 2);
    EXPECT_TRUE(RuidaPacketSlices(QByteArray(), 1000).isEmpty());
}
