#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <cmath>

// Numbers as the DSP controllers take them: 7-bit groups, most significant first, every
// operand byte below 0x80 so that command codes stand out.

// Half away from zero, on single-precision floats.
inline qint32 DspRound(float v)
{
    return qint32(v < 0.0f ? -qint64(-v + 0.5f) : qint64(v + 0.5f));
}

// Millimetres as whole micrometres, half away from zero.
inline qint32 DspMicrons(float mm)
{
    return qint32(std::lround(double(mm) * 1000.0));
}

// 32-bit value in five groups; the first keeps 4 bits.
void PutNumber5(QByteArray &out, qint32 v);
// The same with 7 bits in the first group (negative values keep their sign bits there).
void PutNumber5Wide(QByteArray &out, qint32 v);
// Low 16 bits as a 14-bit value in two groups.
void PutNumber2(QByteArray &out, qint32 v);
void PutNumber2Pair(QByteArray &out, qint32 a, qint32 b);
void PutWord16(QByteArray &out, quint16 v);
// percent x 163.83, raised to 16; a power left to the controller's default is 00 00.
void PutPower(QByteArray &out, float percent, bool controllerDefault = false);
// The 14-bit power value of a percentage, before raising.
quint16 PowerValue(float percent);

// The five groups at bytes[at], shifted together and read as a signed 32-bit value.
qint32 DecodeNumber5(const char *bytes);
qint32 DecodeNumber5(const QByteArray &bytes, int at);

// Scans a TopWisdom or Trocen reply from offset for the 9-byte entries <tag> 01 <address>
// <value>: a wanted entry gives its value (when all five value bytes are inside the reply)
// and advances 9, any other 4-byte header advances 4. found[i] tells whether wanted[i] came.
void ScanRegisterReply(const QByteArray &reply, int offset, quint8 tag,
                       const QVector<quint16> &wanted, QVector<qint32> &values,
                       QVector<bool> &found);
