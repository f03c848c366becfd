#include "laser/galvo/JczCodec.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Jcz {

void AppendWords(QByteArray &out, quint16 code, quint16 a, quint16 b, quint16 c, quint16 d,
                 quint16 e)
{
    char bytes[CommandSize];
    WriteWords(bytes, code, a, b, c, d, e);
    out.append(bytes, CommandSize);
}

QByteArray Words(quint16 code, quint16 a, quint16 b, quint16 c, quint16 d, quint16 e)
{
    QByteArray out;
    AppendWords(out, code, a, b, c, d, e);
    return out;
}

quint16 WordAt(const QByteArray &bytes, int offset, int i)
{
    const int at = offset + 2 * i;
    if (at < 0 || at + 1 >= bytes.size())
        return 0;
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

qint64 RoundFar(double v)
{
    if (!std::isfinite(v))
        return v > 0 ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min();
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.0e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

int ClampUnitFar(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp<qint64>(Round(v), -MaxBoardUnit, MaxBoardUnit));
}

quint16 PositionWord(double v) { return quint16(ClampUnit(v) + 0x8000); }

quint16 PeriodFromKHz(double kHz)
{
    if (!(kHz > 0.0))
        return 32767;
    const double p = std::trunc(10000.0 / kHz);
    return quint16(std::clamp(p, 1.0, 32767.0));
}

void SignedDelayArgs(int us, quint16 &magnitude, quint16 &sign)
{
    const qint64 m = us < 0 ? -qint64(us) : qint64(us);
    magnitude = quint16(std::min<qint64>(m, 0x7FFF));
    sign = us < 0 ? 0x8000 : 0;
}

void AxisStepArgs(qint32 steps, quint16 &low, quint16 &high)
{
    const quint32 m = steps < 0 ? quint32(-qint64(steps)) : quint32(steps);
    low = quint16(m & 0xFFFF);
    high = quint16(((m >> 16) & 0x7FFF) | (steps < 0 ? 0x8000 : 0));
}

bool AxisStepsFromReply(const QByteArray &reply, qint32 &steps)
{
    if (reply.size() < ReplySize)
        return false;
    const qint32 m = qint32(quint8(reply[4])) * 65536 + qint32(quint8(reply[3])) * 256
                     + qint32(quint8(reply[2]));
    steps = (quint8(reply[5]) & 0x80) ? -m : m;
    return true;
}

quint16 SimmerWord(float simmer)
{
    return quint16(std::clamp<qint64>(Round(double(simmer) * 4095.0), 0, 4095));
}

float SpeedFactor(float fieldSize, float galvoScale)
{
    return 65535.0f / fieldSize * 1.278f * galvoScale / 1000.0f;
}

void PadPacket(QByteArray &packet)
{
    while (packet.size() % PacketSize != 0 || packet.isEmpty())
        AppendWords(packet, List_Nop);
}

quint16 CornerWordFar(double cornerDegrees)
{
    const double w = std::trunc(cornerDegrees * 32768.0 / 90.0);
    return quint16(std::clamp(w, 0.0, double(0x8000)));
}

namespace {
const double kDegrees = 57.29578;
} // namespace

const double HeadingEast = std::atan2(0.0, 1.0) * kDegrees;
const double HeadingWest = std::atan2(0.0, -1.0) * kDegrees;
const double HeadingNorth = std::atan2(1.0, 0.0) * kDegrees;
const double HeadingSouth = std::atan2(-1.0, 0.0) * kDegrees;

double HeadingFar(double dy, double dx)
{
    return std::atan2(dy, dx) * kDegrees;
}

int WobblePointCount(double radius)
{
    int n = 4;
    if (radius > 0.025) {
        const double half = std::acos((radius - 0.025) / radius);
        n = std::max(4, int(std::ceil(2.0 * M_PI / (2.0 * half))));
    }
    return (n / 4) * 4 + 4;
}

QString JobTimeText(qint64 ms)
{
    const qint64 s = Round(double(ms) / 1000.0);
    const qint64 h = s / 3600, m = s / 60 - 60 * h, sec = s % 60;
    if (h == 0)
        return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2")
            .arg(m)
            .arg(sec, 2, 10, QLatin1Char('0'));
    return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

} // namespace Jcz
