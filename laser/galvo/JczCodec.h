#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <cmath>

// Words and packets that cross the USB cable to a JCZ LMC board, and the unit conversions
// the board thread and the job encoder share. Everything here is pure.
namespace Jcz {

constexpr quint16 VendorId = 0x9588;
constexpr quint16 ProductId = 0x9899;
constexpr quint16 BootProductId = 0x9980; // the board's USB controller still needs firmware
constexpr quint8 EndpointOut = 0x02;
constexpr quint8 EndpointIn = 0x88;
constexpr int TransferTimeoutMs = 300;

constexpr int CommandSize = 12; // a single command: six little-endian words
constexpr int ReplySize = 8;
constexpr int EntrySize = 12;   // one list entry
constexpr int PacketSize = 3072;
constexpr int EntriesPerPacket = PacketSize / EntrySize;

// Bits of reply byte 6.
enum StatusBit : quint8 {
    Status_Busy = 0x04,
    Status_Paused = 0x08,
    Status_Ready = 0x20,
    Status_AxisMoving = 0x40,
};

// Single commands.
enum Command : quint16 {
    Cmd_Reset = 0x0003,
    Cmd_EndCorrection = 0x0004,
    Cmd_ExecuteList = 0x0005,
    Cmd_PwmPeriodB = 0x0006,
    Cmd_Status = 0x0007,
    Cmd_BoardInfo = 0x0009,
    Cmd_GetPosition = 0x000C,
    Cmd_GotoXY = 0x000D,
    Cmd_CorrectionEntry = 0x0010,
    Cmd_ResetList = 0x0012,
    Cmd_Resume = 0x0013,
    Cmd_CorrectionFollows = 0x0015,
    Cmd_ListEnd = 0x0016,
    Cmd_Param17 = 0x0017,
    Cmd_PacketDone = 0x0019,
    Cmd_Param1A = 0x001A,
    Cmd_LaserMode = 0x001B,
    Cmd_Param1C = 0x001C,
    Cmd_Tickle = 0x001D,
    Cmd_PwmPeriod = 0x001E,
    Cmd_StopList = 0x001F,
    Cmd_Pause = 0x0020,
    Cmd_WritePort = 0x0021,
    Cmd_Param22 = 0x0022,
    Cmd_Param23 = 0x0023,
    Cmd_ReadPort = 0x0025,
    Cmd_AxisSpeeds = 0x0026,
    Cmd_AxisAccel = 0x0027,
    Cmd_AxisMove = 0x0029,
    Cmd_AxisPosition = 0x002A,
    Cmd_Param2E = 0x002E,
    Cmd_Fiber2F = 0x002F,
    Cmd_Fiber30 = 0x0030,
    Cmd_Param31 = 0x0031,
    Cmd_FieldParams = 0x0032,
    Cmd_Oscillator = 0x0033,
    Cmd_Fiber34 = 0x0034,
    Cmd_Param3A = 0x003A,
    Cmd_Simmer = 0x003C,
    Cmd_Param40 = 0x0040,
    Cmd_Param41 = 0x0041,
    Cmd_Param66 = 0x0066,
    Cmd_ReadRegister = 0x0069,
};

// List commands.
enum ListCommand : quint16 {
    List_Jump = 0x8001,
    List_Nop = 0x8002,
    List_Dot = 0x8003,
    List_Delay = 0x8004,
    List_Mark = 0x8005,
    List_JumpSpeed = 0x8006,
    List_LaserOnDelay = 0x8007,
    List_LaserOffDelay = 0x8008,
    List_Period = 0x800A,
    List_PulseWidth = 0x800B,
    List_MarkSpeed = 0x800C,
    List_JumpDelay = 0x800D,
    List_CornerDelay = 0x800F,
    List_WritePort = 0x8011,
    List_Power = 0x8012,
    List_FiberPeriod = 0x801B,
    List_PointPower = 0x801C,
    List_FirstPulseKiller = 0x801E,
    List_Oscillator = 0x8021,
    List_MopaPulse = 0x8026,
    List_Begin = 0x8051,
};

constexpr int MaxDelayWords = 65000; // per 0x8004 entry, in 10 µs
constexpr int MaxBoardUnit = 32767;

// Six little-endian words appended to out (a command or a list entry).
void AppendWords(QByteArray &out, quint16 code, quint16 a = 0, quint16 b = 0, quint16 c = 0,
                 quint16 d = 0, quint16 e = 0);
QByteArray Words(quint16 code, quint16 a = 0, quint16 b = 0, quint16 c = 0, quint16 d = 0,
                 quint16 e = 0);
// Word i (0 to 5) of a 12-byte record at offset.
quint16 WordAt(const QByteArray &bytes, int offset, int i);

// Round beyond ±1e18 (and for NaN and infinities).
qint64 RoundFar(double v);
// Nearest integer, halves away from zero; values beyond the int range saturate.
inline qint64 Round(double v)
{
    // The floor of |v| + 0.5 (positive) is its truncation.
    if (v > -1.0e18 && v < 1.0e18) {
        const qint64 r = qint64((v < 0 ? -v : v) + 0.5);
        return v < 0 ? -r : r;
    }
    return RoundFar(v);
}
// ClampUnit and CornerWord beyond their common range (and for NaN).
int ClampUnitFar(double v);
quint16 CornerWordFar(double cornerDegrees);
// A coordinate in signed board units, rounded and clamped to -32767..32767.
inline int ClampUnit(double v)
{
    // Inside the field the rounding is a truncation of v ± 0.5 (as Round's floor of |v| + 0.5)
    // and needs no clamp; the field's edges, what lies beyond and NaN take the far path.
    if (v > -double(MaxBoardUnit) && v < double(MaxBoardUnit))
        return int(v + std::copysign(0.5, v));
    return ClampUnitFar(v);
}
// Six little-endian words written at out (EntrySize bytes).
inline void WriteWords(char *out, quint16 code, quint16 a, quint16 b, quint16 c, quint16 d,
                       quint16 e)
{
    // Two stores of whole registers.
    const quint64 low = quint64(code) | quint64(a) << 16 | quint64(b) << 32 | quint64(c) << 48;
    const quint32 high = quint32(d) | quint32(e) << 16;
    qToLittleEndian(low, out);
    qToLittleEndian(high, out + 8);
}
// The position word of a coordinate: ClampUnit(v) + 0x8000.
quint16 PositionWord(double v);
// trunc(10000 / kHz) clamped to 1..32767; a frequency of 0 or less gives 32767.
quint16 PeriodFromKHz(double kHz);
// min(|us|, 0x7FFF) and 0x8000 for a negative value.
void SignedDelayArgs(int us, quint16 &magnitude, quint16 &sign);
// Low word of |steps|, then 0x8000 for negative steps ORed with bits 16 to 30.
void AxisStepArgs(qint32 steps, quint16 &low, quint16 &high);
// Steps from the reply bytes of 0x002A; false without all 8 bytes.
bool AxisStepsFromReply(const QByteArray &reply, qint32 &steps);
// round(simmer × 4095) clamped to 0..4095.
quint16 SimmerWord(float simmer);
// mm/s to the board's speed word: 65535 / field size × 1.278 × galvo scale / 1000.
float SpeedFactor(float fieldSize, float galvoScale);
// Pads the packet with 0x8002 entries up to a whole packet (nothing when already whole).
void PadPacket(QByteArray &packet);
// trunc(hypot(dx, dy)) for whole board units (|dx|, |dy| up to 65535): the square root of
// the exact sum of squares, which hypot matches at every whole result.
inline qint64 UnitDistance(int dx, int dy)
{
    // Along an axis it is the other difference itself: no square root to wait for.
    if (dy == 0)
        return dx < 0 ? -qint64(dx) : qint64(dx);
    if (dx == 0)
        return dy < 0 ? -qint64(dy) : qint64(dy);
    return qint64(std::sqrt(double(qint64(dx) * dx + qint64(dy) * dy)));
}
// The corner word of a mark: corner degrees × 32768 / 90, at most 0x8000.
inline quint16 CornerWord(double cornerDegrees)
{
    // Straight on and the full corner are exact words; from 0 to 90 degrees the word is a
    // truncation of a value from 0 to 32768.
    if (cornerDegrees == 0.0)
        return 0;
    if (cornerDegrees == 90.0)
        return 0x8000;
    if (cornerDegrees > 0.0 && cornerDegrees < 90.0)
        return quint16(qint64(cornerDegrees * 32768.0 / 90.0));
    return CornerWordFar(cornerDegrees);
}
// atan2(dy, dx) in degrees (× 57.29578) beyond the four axis directions.
double HeadingFar(double dy, double dx);
// The four axis directions in degrees, as atan2 gives them.
extern const double HeadingEast, HeadingWest, HeadingNorth, HeadingSouth;
// atan2(dy, dx) in degrees; straight along an axis it is one of four values whatever the
// length (a zero dy being +0: a difference of equal whole numbers).
inline double Heading(double dy, double dx)
{
    if (dy == 0.0 && !std::signbit(dy) && dx != 0.0)
        return dx > 0.0 ? HeadingEast : HeadingWest;
    if (dx == 0.0 && dy != 0.0)
        return dy > 0.0 ? HeadingNorth : HeadingSouth;
    return HeadingFar(dy, dx);
}
// Points of one wobble circle of radius r mm (a multiple of 4, more than the least count
// that keeps every chord within 0.025 mm of the circle).
int WobblePointCount(double radius);
// "Job completed in m:ss" or "Job completed in h:mm:ss" for a job time in milliseconds.
QString JobTimeText(qint64 ms);

} // namespace Jcz
