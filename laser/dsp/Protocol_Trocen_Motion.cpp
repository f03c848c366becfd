/*
 * Turns motion requests into Trocen commands, which are either a code handed to SendCode or an X/Y
 * move in microns. Each sender holds a PortOpenGuard while it works, and the link is tested after
 * the guard is taken. Pause, the moves and the start of a jog also need a readable status word.
 * Bit 0 of that word counts as busy: MoveAxis refuses while it is set, and ShowTightFrame waits
 * for it to clear between points.
 */
#include "laser/dsp/Protocol_Trocen.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspFrame.h"
#include "laser/dsp/DspNumbers.h"

#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace {

// The row comes from DspFrame::JogSlot; column 0 is for a direction above 0, column 1 for the
// rest. The third row has its lower code first, unlike the other two, so a code cannot be computed
// from the axis.
const quint16 kJogStart[3][2] = {{0xD847, 0xD846}, {0xD849, 0xD848}, {0xD850, 0xD851}};

} // namespace

bool Protocol_Trocen::LinkOpen() const
{
    return connection && connection->IsOpen();
}

bool Protocol_Trocen::Pause()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    return LinkOpen() && ReadStatusWord(status) && SendCode(0xD844);
}

bool Protocol_Trocen::Resume()
{
    // Both directions use the code 0xD844, so nothing on the wire tells a resume from a pause.
    return Pause();
}

bool Protocol_Trocen::Stop()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return LinkOpen() && SendCode(0xD845);
}

bool Protocol_Trocen::MoveAxis(bool xAxis, float value, float speed, float power, bool absolute)
{
    // A busy controller is not moved.
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!LinkOpen() || !ReadStatusWord(status) || (status & 1))
        return false;
    return DspScrambledProtocol::MoveAxis(xAxis, value, speed, power, absolute);
}

bool Protocol_Trocen::MoveTo(float x, float y, float, float, bool absolute)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!LinkOpen() || !ReadStatusWord(status))
        return false;
    if (!DspFrame::AbsoluteTarget(*this, absolute, x, y))
        return false;
    return SendXYMove(DspMicrons(x), DspMicrons(y));
}

bool Protocol_Trocen::StartContinuousJog(char axis, int direction, float)
{
    const int row = DspFrame::JogSlot(axis);
    if (row < 0 || row > 2)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!LinkOpen() || !ReadStatusWord(status))
        return false;
    return SendCode(kJogStart[row][direction > 0 ? 0 : 1]);
}

bool Protocol_Trocen::StopContinuousJog(char, int)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return LinkOpen() && SendCode(0xD854);
}

bool Protocol_Trocen::Home(float speed)
{
    // The speed is only compared with zero; it is not sent.
    if (speed == 0.0f)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return LinkOpen() && SendCode(0xD85E);
}

bool Protocol_Trocen::SetUserOriginHere()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return LinkOpen() && SendCode(0xD855);
}

bool Protocol_Trocen::ClearUserOrigin()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // The origin is set only if the move to 0,0 was accepted, so a refused move leaves the old
    // origin in place.
    return MoveTo(0.0f, 0.0f, 0.0f, 0.0f, true) && SetUserOriginHere();
}

// A closed link or a failed read returns true and leaves mode as it was, so the caller must fill
// it beforehand.
bool Protocol_Trocen::ReadOriginMode(int &mode)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!LinkOpen())
        return true;
    QVector<qint32> v;
    QVector<bool> found;
    if (!ReadRegisters({0x0579}, v, found) || !found[0])
        return true;
    // Bits 1 and 2 select the mode: a register value of 4 gives (4 >> 1) & 3 = 2, hence mode 0.
    switch ((v[0] >> 1) & 3) {
    case 0: mode = 2; break;
    case 1: mode = 1; break;
    case 2: mode = 0; break;
    default: return false;
    }
    return true;
}

int Protocol_Trocen::FrameStartMode(const JobOptions &options)
{
    int mode = options.startFrom;
    // Mode 3 asks the controller; if it cannot answer, the result stays 3.
    if (mode == 3)
        ReadOriginMode(mode);
    return mode;
}

bool Protocol_Trocen::ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options,
                                     float, float, bool, bool)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!LinkOpen())
        return false;
    QVector<Point2> points;
    if (!FramePoints(outline, options, false, points))
        return false;
    for (const Point2 &p : points) {
        if (!SendXYMove(DspMicrons(p.x), DspMicrons(p.y)))
            return false;
        QElapsedTimer timer;
        timer.start();
        qint32 status = 0;
        for (;;) {
            if (!ReadStatusWord(status))
                return false;
            // The wait for this point ends when bit 0 clears or once 10 seconds have passed.
            if (!(status & 1) || timer.elapsed() >= 10000)
                break;
            QThread::msleep(50);
        }
    }
    return SendXYMove(frameStartX, frameStartY);
}
