/*
 * Drives the head directly: moves, jogging, origin and framing. Each operation holds the port open
 * while it builds its packet or code, and SendPacket, SendCode or SendCodeByte carries it out.
 * Packets begin with two zero bytes, the prefix SendPacket requires, and are scrambled last, once
 * their content is complete.
 */
#include "laser/dsp/Protocol_Topwisdom.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/DspFrame.h"
#include "laser/dsp/DspNumbers.h"

#include <cmath>

namespace {

// The speed and the four set-up codes that precede moves and frames.
QByteArray MovePreamble(float speed)
{
    QByteArray p(2, '\0');
    p.append(char(0xC5));
    p.append(char(0x02));
    PutNumber5Wide(p, DspMicrons(speed));
    // Offset 4 is the first byte of the speed, after the two prefix bytes and C5 02; only its top
    // bit is cleared.
    p[4] = char(quint8(p[4]) & 0x7F);
    for (quint8 code : {0x01, 0x02, 0x08, 0x03}) {
        p.append(char(0xC0));
        p.append(char(code));
        p.append('\0');
        p.append('\0');
    }
    return p;
}

// Finds the number's first byte by counting five back from the end, so it must run straight after
// the append.
void PutMasked(QByteArray &p, qint32 v)
{
    PutNumber5Wide(p, v);
    p[p.size() - 5] = char(quint8(p[p.size() - 5]) & 0x7F);
}

// Rows follow DspFrame::JogSlot; column 0 is for a value of zero or more, column 1 for a negative
// one. The lower code is not always first, so compare rows 0 and 1 before changing one.
const quint16 kJogStart[4][2] = {{0xD141, 0xD140}, {0xD142, 0xD143}, {0xD145, 0xD144},
                                 {0xD147, 0xD146}};
const quint16 kJogStop[4] = {0xD160, 0xD161, 0xD162, 0xD163};

} // namespace

// Codes up to 0xFF go out as one byte, larger ones as a word: 0xCE takes SendCodeByte, 0xD101
// takes SendCode.
bool Protocol_Topwisdom::HeldCode(quint16 code)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    return code > 0xFF ? SendCode(code) : SendCodeByte(quint8(code));
}

// Pause and Resume send the same code, and no state is kept here to tell which of them applies.
bool Protocol_Topwisdom::Pause() { return HeldCode(0xCE); }
bool Protocol_Topwisdom::Resume() { return HeldCode(0xCE); }
bool Protocol_Topwisdom::Stop() { return HeldCode(0xD101); }

bool Protocol_Topwisdom::MoveTo(float x, float y, float speed, float, bool absolute)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    if (!DspFrame::AbsoluteTarget(*this, absolute, x, y))
        return false;
    QByteArray p = MovePreamble(speed);
    p.append(char(0x85));
    PutMasked(p, DspMicrons(x));
    PutMasked(p, DspMicrons(y));
    ScrambleBuffer(p);
    QByteArray reply;
    return SendPacket(p, reply, 11);
}

bool Protocol_Topwisdom::StartContinuousJog(char axis, int direction, float)
{
    const int row = DspFrame::JogSlot(axis);
    if (row < 0)
        return false;
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    int value = direction;
    // Only rows 0 and 1 can be mirrored. With MirrorX set, direction 1 on row 0 becomes -1 and
    // selects 0xD140.
    if (profile && ((row == 0 && profile->MirrorX) || (row == 1 && profile->MirrorY)))
        value = -value;
    QByteArray p(2, '\0');
    PutWord16(p, kJogStart[row][value >= 0 ? 0 : 1]);
    p.append('\0');
    ScrambleBuffer(p);
    QByteArray reply;
    return SendPacket(p, reply, 0);
}

bool Protocol_Topwisdom::StopContinuousJog(char axis, int)
{
    const int row = DspFrame::JogSlot(axis);
    if (row < 0)
        return false;
    return HeldCode(kJogStop[row]);
}

bool Protocol_Topwisdom::Home(float speed)
{
    return MoveTo(0.0f, 0.0f, speed, 0.0f, true);
}

bool Protocol_Topwisdom::SetUserOriginHere()
{
    return HeldCode(0xD112);
}

bool Protocol_Topwisdom::ClearUserOrigin()
{
    // The origin is set wherever the head stands, so a failed move must stop here and leave the
    // old origin alone.
    return MoveTo(0.0f, 0.0f, 0.0f, 0.0f, true) && SetUserOriginHere();
}

bool Protocol_Topwisdom::ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options,
                                        float speed, float, bool, bool)
{
    PortOpenGuard hold(connection, 5000, kSettleMs);
    QVector<Point2> points;
    if (!FramePoints(outline, options, true, points))
        return false;
    QByteArray p = MovePreamble(speed);
    ScrambleBuffer(p);
    QByteArray reply;
    if (!SendPacket(p, reply, 0))
        return false;
    // The speed goes out once, ahead of the points. Each point is then a separate move, and the
    // first failure ends the frame without the closing move to the start.
    for (const Point2 &pt : points)
        if (!SendXYMove(DspMicrons(pt.x), DspMicrons(pt.y)))
            return false;
    return SendXYMove(frameStartX, frameStartY);
}
