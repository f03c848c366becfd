#include "laser/dsp/DspNumbers.h"

#include <algorithm>

namespace {

void PutGroups(QByteArray &out, qint32 v, int firstMask)
{
    const char b[5] = {char((v >> 28) & firstMask), char((v >> 21) & 0x7F),
                       char((v >> 14) & 0x7F), char((v >> 7) & 0x7F), char(v & 0x7F)};
    out.append(b, 5);
}

} // namespace

void PutNumber5(QByteArray &out, qint32 v)
{
    PutGroups(out, v, 0x0F);
}

void PutNumber5Wide(QByteArray &out, qint32 v)
{
    PutGroups(out, v, 0x7F);
}

void PutNumber2(QByteArray &out, qint32 v)
{
    const qint16 s = qint16(quint16(v & 0xFFFF));
    const char b[2] = {char((s >> 7) & 0x7F), char(s & 0x7F)};
    out.append(b, 2);
}

void PutNumber2Pair(QByteArray &out, qint32 a, qint32 b)
{
    PutNumber2(out, a);
    PutNumber2(out, b);
}

void PutWord16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

quint16 PowerValue(float percent)
{
    return quint16(DspRound(percent * 163.83f));
}

void PutPower(QByteArray &out, float percent, bool controllerDefault)
{
    quint16 p = controllerDefault ? 0 : PowerValue(percent);
    if (!controllerDefault && p < 16)
        p = 16;
    out.append(char((p >> 7) & 0x7F));
    out.append(char(p & 0x7F));
}

qint32 DecodeNumber5(const char *b)
{
    quint32 v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | quint8(b[i]);
    return qint32(v);
}

qint32 DecodeNumber5(const QByteArray &bytes, int at)
{
    if (at < 0 || at + 5 > bytes.size())
        return 0;
    return DecodeNumber5(bytes.constData() + at);
}

void ScanRegisterReply(const QByteArray &reply, int offset, quint8 tag,
                       const QVector<quint16> &wanted, QVector<qint32> &values,
                       QVector<bool> &found)
{
    values.fill(0, wanted.size());
    found.fill(false, wanted.size());
    int at = std::max(0, offset);
    while (at + 4 <= reply.size()) {
        const quint8 *b = reinterpret_cast<const quint8 *>(reply.constData()) + at;
        int which = -1;
        if (b[0] == tag && b[1] == 0x01)
            which = wanted.indexOf(quint16(b[2] << 8 | b[3]));
        if (which < 0) {
            at += 4;
            continue;
        }
        if (at + 9 <= reply.size()) {
            values[which] = DecodeNumber5(reply, at + 4);
            found[which] = true;
        }
        at += 9;
    }
}
