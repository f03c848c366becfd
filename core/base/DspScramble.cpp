/*
 * Scrambles and unscrambles byte buffers in place with a one-byte key, in two schemes: a bit swap
 * with XOR and an increment, and a plain XOR. The packet functions overwrite the first two bytes
 * as a header, so callers put the payload from index 2 on.
 */
#include "core/base/DspScramble.h"

namespace DspKeys {
const quint8 RuidaCandidates[RuidaCandidateCount] = {0x88, 0x11, 0x38, 0x5D, 0x33, 0x9A,
                                                     0x27, 0xC4, 0x6B, 0x52, 0xE1, 0x7E};
const quint8 TopwisdomCandidates[TopwisdomCandidateCount] = {0xA5};
const quint8 TrocenCandidates[TrocenCandidateCount] = {0x3C, 0x69};
} // namespace DspKeys

namespace {

// Exchanges bits 0 and 7 and keeps the six between. Applied twice it gives the byte back, so both
// directions use it.
quint8 SwapEnds(quint8 b)
{
    return quint8((b & 0x7E) | ((b & 0x01) << 7) | ((b & 0x80) >> 7));
}

} // namespace

quint8 RuidaScrambleByte(quint8 key, quint8 plain)
{
    // Key 0x10 and plain 0x01: 0x80 ^ 0x10 = 0x90, plus 1 is 0x91. The cast wraps 0xFF + 1 to 0.
    return quint8((SwapEnds(plain) ^ key) + 1);
}

quint8 RuidaUnscrambleByte(quint8 key, quint8 scrambled)
{
    return SwapEnds(quint8(quint8(scrambled - 1) ^ key));
}

quint8 RuidaFindKeyByte(quint8 scrambled, quint8 plain)
{
    // Each step is reversible, so exactly one key fits a given pair of bytes.
    for (int k = 0; k < 256; ++k)
        if (RuidaUnscrambleByte(quint8(k), scrambled) == plain)
            return quint8(k);
    return 255;
}

quint8 RuidaFileKey(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return DspKeys::RuidaCandidates[0];
    // Relies on the file's first plain byte being RuidaJobStartCode.
    return RuidaFindKeyByte(quint8(data[0]), RuidaJobStartCode);
}

void RuidaScramblePacket(QByteArray &packet, quint8 key)
{
    if (packet.size() < 2)
        packet.resize(2);
    char *d = packet.data();
    quint16 sum = 0;
    for (int i = 2; i < packet.size(); ++i) {
        d[i] = char(RuidaScrambleByte(key, quint8(d[i])));
        // Summed after scrambling, modulo 65536; the header itself stays unscrambled, high byte
        // first. Two scrambled bytes of 0x91 give 0x01, 0x22.
        sum = quint16(sum + quint8(d[i]));
    }
    d[0] = char(sum >> 8);
    d[1] = char(sum & 0xFF);
}

void RuidaScrambleAll(QByteArray &bytes, quint8 key)
{
    char *d = bytes.data();
    for (int i = 0; i < bytes.size(); ++i)
        d[i] = char(RuidaScrambleByte(key, quint8(d[i])));
}

void RuidaUnscrambleAll(QByteArray &bytes, quint8 key)
{
    char *d = bytes.data();
    for (int i = 0; i < bytes.size(); ++i)
        d[i] = char(RuidaUnscrambleByte(key, quint8(d[i])));
}

void XorScramblePacket(QByteArray &packet, quint8 key)
{
    if (packet.size() < 2)
        packet.resize(2);
    // Zeroed before the XOR, so both header bytes end up equal to the key.
    packet[0] = 0;
    packet[1] = 0;
    XorAll(packet, key);
}

void XorAll(QByteArray &bytes, quint8 key)
{
    char *d = bytes.data();
    for (int i = 0; i < bytes.size(); ++i)
        d[i] = char(quint8(d[i]) ^ key);
}
