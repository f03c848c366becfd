/*
 * Drives a Ruida controller directly: pausing and stopping jobs, moving and jogging axes, setting
 * up the rotary and tracing a frame. A typical method puts a PortOpenGuard on the stack, which
 * lives until the method returns, checks the controller with DetectKey or EnsureReady, and only
 * then sends commands. Moves send speed and power first and coordinates after, and a failed step
 * ends the chain with false. The modelIndex member selects axis codes and rotary rules, and the
 * status word tells whether a job is running, paused or framing.
 */
#include "laser/dsp/Protocol_Ruida.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/DspFrame.h"
#include "laser/dsp/DspNumbers.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

namespace {

constexpr int kSettleMs = 150;

// Lengths go to the controller as whole micrometres, rounded to nearest: 12.3456 mm becomes 12346.
// Widening to double first keeps the multiplication from adding float error.
qint32 Um(float mm)
{
    return qint32(std::lround(double(mm) * 1000.0));
}

// Maps 0 to 100 percent onto 0 to 16383, the largest 14-bit value; 20 percent gives 3276.6, sent
// as 3277. The range is the caller's to keep.
qint32 PowerCode(float percent)
{
    return qint32(std::lround(double(percent) * 163.83));
}

// Start codes (positive, negative) and stop codes by jog row, after D9.
const quint16 kJogStart[4][2] = {{0xD821, 0xD820}, {0xD822, 0xD823}, {0xD824, 0xD825},
                                 {0xD826, 0xD827}};

} // namespace

// A false result also covers a controller that did not answer, so it does not prove that a job is
// running.
bool Protocol_Ruida::IsPaused()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!DetectKey() || !ReadStatus(status))
        return false;
    QString flags;
    if (status & 1)
        flags += QStringLiteral("running:");
    if (status & 2)
        flags += QStringLiteral("paused:");
    if (status & 0x20000)
        flags += QStringLiteral("framing:");
    if (!flags.isEmpty())
        qCDebug(lcKerfXpert).noquote() << flags;
    // Both bits must be set: 3 is a paused job, 1 is a job in motion, and 2 alone is not counted
    // as paused because nothing is running.
    return (status & 3) == 3;
}

// Sends the code only when the job is in the state the command expects. Pause passes wantPaused
// false, so status 1 lets it through and status 3 returns false with nothing sent; Resume is the
// reverse. Setting anyPause drops that comparison but still requires a running job.
bool Protocol_Ruida::PauseCommand(quint16 code, bool wantPaused, bool anyPause)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!DetectKey() || !ReadStatus(status) || !DetectKey())
        return false;
    const bool running = status & 1, paused = status & 2;
    if (!running || (!anyPause && paused != wantPaused))
        return false;
    return SendCode(code);
}

bool Protocol_Ruida::Pause() { return PauseCommand(0xD802, false, false); }
bool Protocol_Ruida::Resume() { return PauseCommand(0xD803, true, false); }
bool Protocol_Ruida::Stop()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!DetectKey() || !ReadStatus(status) || !DetectKey())
        return false;
    // The status alone may miss a job just sent, one the controller has not begun yet.
    if (!(status & (kStatusRunning | kStatusFraming)) && !jobMayRun)
        return false;
    if (!SendCode(0xD801))
        return false;
    // Cleared only once the stop code has gone out. After a failed send jobMayRun stays set, so
    // another Stop still gets past the status test above.
    jobMayRun = jobSeenRunning = false;
    return true;
}

// The same power code goes to both 0xC601 and 0xC621. The chain stops at the first failed send,
// and callers join it to their move with &&, so no move starts under a speed or power that was not
// delivered.
bool Protocol_Ruida::SendSpeedAndPower(float speed, float power)
{
    const qint32 p = PowerCode(power);
    return SendCodeValue(0xC902, Um(speed)) && SendCodeShort(0xC601, p)
        && SendCodeShort(0xC621, p);
}

bool Protocol_Ruida::MoveX(float x, float speed, float power, bool absolute)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // The axis code carries the mode: 0x0000 is an absolute X move and 0x0002 a relative one. The
    // other single-axis moves add the same 2 to their own base code.
    return EnsureReady() && SendSpeedAndPower(speed, power)
        && SendAxisMove(absolute ? 0x0000 : 0x0002, Um(x));
}

bool Protocol_Ruida::MoveY(float y, float speed, float power, bool absolute)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return EnsureReady() && SendSpeedAndPower(speed, power)
        && SendAxisMove(absolute ? 0x0100 : 0x0102, Um(y));
}

bool Protocol_Ruida::MoveZ(float z, float speed, float power, bool absolute)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // Model 17 has its Z on the code that MoveU uses elsewhere. MoveToXYZ and JogStartCode make
    // the same swap, so the three must change together.
    const quint16 axis = modelIndex == 17 ? 0x0300 : 0x0200;
    return EnsureReady() && SendSpeedAndPower(speed, power)
        && SendAxisMove(quint16(axis | (absolute ? 0 : 2)), Um(z));
}

bool Protocol_Ruida::MoveU(float u, float speed, float power, bool absolute)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return EnsureReady() && SendSpeedAndPower(speed, power)
        && SendAxisMove(absolute ? 0x0300 : 0x0302, Um(u));
}

// Takes absolute targets only; a relative request is refused before the port is touched.
bool Protocol_Ruida::MoveTo(float x, float y, float speed, float power, bool absolute)
{
    if (!absolute)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!EnsureReady() || !SendSpeedAndPower(speed, power))
        return false;
    // With combinedXYMoves both axes travel in one command. Otherwise X and Y go as two commands,
    // and a failure on Y leaves the X move already sent.
    if (combinedXYMoves)
        return SendXYMove(0x1000, Um(x), Um(y));
    return SendAxisMove(0x0000, Um(x)) && SendAxisMove(0x0100, Um(y));
}

bool Protocol_Ruida::MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed,
                               float power, bool absolute)
{
    if (!absolute)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!EnsureReady() || !SendSpeedAndPower(xySpeed, power))
        return false;
    // Built by hand so that the XY move and the following speed change share one packet. The
    // 0xC902 speed comes after the coordinates because it is meant for the Z move sent next, not
    // for the XY move. Scrambling has to come last, once every byte has been appended.
    QByteArray p(2, '\0');
    p.append(char(0xD9));
    PutWord16(p, 0x1000);
    PutNumber5(p, Um(x));
    PutNumber5(p, Um(y));
    PutWord16(p, 0xC902);
    PutNumber5(p, Um(zSpeed));
    ScrambleBuffer(p);
    if (!SendPacket(p))
        return false;
    return SendAxisMove(modelIndex == 17 ? 0x0300 : 0x0200, Um(z));
}

// Returns 0 for an unknown axis, which callers take as "no code". A mirrored axis swaps the two
// directions: direction -1 on row 0 with MirrorX becomes 1 and yields 0xD821 instead of 0xD820.
// Direction 0 counts as positive.
quint16 Protocol_Ruida::JogStartCode(char axis, int direction) const
{
    int row = DspFrame::JogSlot(axis);
    if (row < 0)
        return 0;
    if (row == 2 && modelIndex == 17)
        row = 3;
    int value = direction;
    if (profile && ((row == 0 && profile->MirrorX) || (row == 1 && profile->MirrorY)))
        value = -value;
    return kJogStart[row][value >= 0 ? 0 : 1];
}

bool Protocol_Ruida::StartContinuousJog(char axis, int direction, float speed)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // The jog start packet carries no speed of its own, so the speed must be sent ahead of it.
    if (!EnsureReady() || !SendCodeValue(0xC902, Um(speed)) || !DetectKey())
        return false;
    const quint16 code = JogStartCode(axis, direction);
    if (!code)
        return false;
    QByteArray p(2, '\0');
    p.append(char(0xD9));
    PutWord16(p, code);
    ScrambleBuffer(p);
    return SendPacket(p);
}

// Needs the same axis and direction sign as the matching StartContinuousJog call, since the stop
// code is derived from the start code.
bool Protocol_Ruida::StopContinuousJog(char axis, int direction)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // Mirrored like the start, so the stop names the code that started the jog.
    const quint16 code = JogStartCode(axis, direction);
    if (!code || !EnsureReady())
        return false;
    QByteArray p(2, '\0');
    p.append(char(0xD9));
    // Each stop code lies 0x10 above its start code: a jog begun with 0xD821 ends with 0xD831.
    PutWord16(p, quint16(code + 0x10));
    ScrambleBuffer(p);
    return SendPacket(p);
}

bool Protocol_Ruida::Home(float speed)
{
    if (speed == 0.0f)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // Homing here is an absolute move to 0,0 at zero power. It uses the combined XY command
    // whatever combinedXYMoves says.
    return EnsureReady() && SendSpeedAndPower(speed, 0.0f) && SendXYMove(0x1000, 0, 0);
}

// The value only decides whether to act: zero is refused, and any other value sends the same focus
// command without being transmitted itself.
bool Protocol_Ruida::FocusZ(float value)
{
    if (value == 0.0f)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return EnsureReady() && SendCode(0xD82E);
}

bool Protocol_Ruida::SetUserOriginHere()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    float x = 0.0f, y = 0.0f;
    GetPositionXY(x, y);
    return false;
}

bool Protocol_Ruida::ClearUserOrigin()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return false;
}

bool Protocol_Ruida::GetUserOrigin(float &x, float &y)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 vx = 0, vy = 0;
    // Both registers are read into locals first, so x and y keep their old values if either read
    // fails.
    if (!DetectKey() || !ReadRegisterValue(0x0424, vx) || !ReadRegisterValue(0x0434, vy))
        return false;
    x = float(vx) / 1000.0f;
    y = float(vy) / 1000.0f;
    return true;
}

bool Protocol_Ruida::GetRotaryEnabled(bool &enabled)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!DetectKey())
        return false;
    // Model 1 is answered as having no rotary enabled, without reading the flag register.
    if (modelIndex == 1) {
        enabled = false;
        return true;
    }
    qint32 v = 0;
    if (!ReadRegisterValue(0x0226, v))
        return false;
    enabled = v & 1;
    return true;
}

// For model 1 this succeeds without setting steps or diameter, so the caller should give them
// values beforehand. On other models the axis is 3 for models 6 and 7 and 1 for the rest, the same
// rule SetRotarySettings checks against.
bool Protocol_Ruida::GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter)
{
    if (modelIndex == 1) {
        enabled = false;
        axis = 1;
        return true;
    }
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    axis = (modelIndex == 6 || modelIndex == 7) ? 3 : 1;
    qint32 flags = 0, s = 0, d = 0;
    if (!DetectKey() || !ReadRegisterValue(0x0226, flags) || !ReadRegisterValue(0x021F, s)
        || !ReadRegisterValue(0x0221, d))
        return false;
    enabled = flags & 1;
    steps = float(s) / 1000.0f;
    diameter = float(d) / 1000.0f;
    return true;
}

// Shared by both rotary setters. With settings false only the enable bit changes, and steps and
// diameter are ignored.
bool Protocol_Ruida::RotaryWrite(bool enabled, bool settings, float steps, float diameter)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (settings && (!EnsureReady()))
        return false;
    qint32 flags = 0;
    // Register 0x0226 also holds other options, so it is read, changed in bit 0 and written back:
    // 0x5 with the rotary turned off becomes 0x4.
    if (!DetectKey() || !ReadRegisterValue(0x0226, flags)
        || !WriteRegister(0x0226, (flags & ~1) | (enabled ? 1 : 0)))
        return false;
    if (settings) {
        // Values are cut, not rounded, to thousandths: 12.3456 becomes 12345. The range test runs
        // on the doubles because converting an out-of-range double to qint32 is undefined.
        const double s = std::trunc(double(steps) * 1000.0), d = std::trunc(double(diameter) * 1000.0);
        if (s > 2147483647.0 || s < -2147483648.0 || d > 2147483647.0 || d < -2147483648.0) {
            PostMessage(QCoreApplication::translate("RuidaProtocol",
                                                    "The rotary setting is too large for the controller."),
                        0);
            return false;
        }
        if (!WriteRegister(0x021F, qint32(s)) || !WriteRegister(0x0221, qint32(d)))
            return false;
    }
    qint32 unused = 0;
    // Only the success of these two reads matters on models 6 and 7; the values are thrown away.
    if ((modelIndex == 6 || modelIndex == 7)
        && (!ReadRegisterValue(0x0207, unused) || !ReadRegisterValue(0x020B, unused)))
        return false;
    return WriteRegister(0x0207, 0) && WriteRegister(0x020B, 0);
}

bool Protocol_Ruida::SetRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    if (axis != ((modelIndex == 6 || modelIndex == 7) ? 3 : 1))
        return false;
    return RotaryWrite(enabled, true, steps, diameter);
}

bool Protocol_Ruida::SetRotaryEnabled(bool enabled)
{
    return RotaryWrite(enabled, false, 0.0f, 0.0f);
}

bool Protocol_Ruida::Frame(const Rect2 &bounds, const JobOptions &options, float speed,
                           float power, bool keepLaserOn, bool wait)
{
    // A rectangle is framed as a four-point outline, so both kinds of frame share the checks and
    // moves of ShowTightFrame.
    const auto c = Rect2::Corners(bounds);
    return ShowTightFrame({c[0], c[1], c[2], c[3]}, options, speed, power, keepLaserOn, wait);
}

// Moves the head along the outline and back to where it began. True means the moves were sent, or
// that the user declined the bounds warning; it does not promise that the frame has finished.
bool Protocol_Ruida::ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options,
                                    float speed, float power, bool, bool wait)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!DetectKey() || !ReadStatus(status))
        return false;
    qCDebug(lcKerfXpert).noquote() << "Pre-frame state:" << QString::number(quint32(status), 16);
    if (status & 1)
        return false;
    qint32 v = 0;
    if ((modelIndex == 6 || modelIndex == 7) && !ReadRegisterValue(0x0226, v))
        return false;
    // The start position is kept in raw micrometres, both to skip needless moves and to return to
    // exactly the same spot.
    if (!ReadRegisterValue(0x0421, frameStartX) || !ReadRegisterValue(0x0431, frameStartY))
        return false;
    const Point2 head(float(frameStartX) / 1000.0f, float(frameStartY) / 1000.0f);
    Point2 offset(0.0f, 0.0f);
    // For startFrom 0 the job origin is carried to the head: with the head at 100 and originX 20
    // the offset is 80. Value 1 does the same with the stored user origin, and other values leave
    // the offset at zero.
    if (options.startFrom == 0) {
        offset = Point2(head.x - options.originX, head.y - options.originY);
    } else if (options.startFrom == 1) {
        qint32 ux = 0, uy = 0;
        if (!ReadRegisterValue(0x0424, ux) || !ReadRegisterValue(0x0434, uy))
            return false;
        offset = Point2(float(ux) / 1000.0f - options.originX, float(uy) / 1000.0f - options.originY);
    }
    const QVector<Point2> points = DspFrame::Prepare(outline, offset, head);
    if (points.isEmpty())
        return false;
    if (frameBoundsCheck && profile) {
        for (const Point2 &p : points) {
            if (p.x < 0.0f || p.y < 0.0f || p.x > profile->Width || p.y > profile->Height) {
                if (!ShowMessageBoxForProtocol(
                        QCoreApplication::translate("RuidaProtocol", "Out of bounds"),
                        QCoreApplication::translate(
                            "RuidaProtocol",
                            "Running this frame might exceed the bounds of your machine - are you sure?"),
                        true, false))
                    return true;
                // One point outside is enough to ask, so the user sees the question once however
                // many points lie outside.
                break;
            }
        }
    }
    const qint32 pw = PowerCode(power);
    if (!SendCodeValue(0xC902, 0) || !SendCodeShort(0xC601, pw) || !SendCodeShort(0xC602, pw)
        || !SendCodeShort(0xC621, pw) || !SendCodeShort(0xC622, pw))
        return false;
    qint32 lastX = frameStartX, lastY = frameStartY;
    // Skips moves that change nothing. Without combined moves each axis is compared separately, so
    // going from 1000,2000 to 1000,5000 sends only a Y move.
    auto moveTo = [&](qint32 x, qint32 y) {
        bool ok = true;
        if (combinedXYMoves) {
            if (x != lastX || y != lastY)
                ok = SendXYMove(0x1000, x, y);
        } else {
            if (x != lastX)
                ok = SendAxisMove(0x0000, x);
            if (ok && y != lastY)
                ok = SendAxisMove(0x0100, y);
        }
        lastX = x;
        lastY = y;
        return ok;
    };
    for (int i = 0; i < points.size(); ++i) {
        if (!moveTo(Um(points[i].x), Um(points[i].y)))
            return false;
        // The requested speed is set after the first point has been sent, so it applies to the
        // outline. The approach and the return go out under speed value 0.
        if (i == 0 && !SendCodeValue(0xC902, Um(speed)))
            return false;
    }
    if (!SendCodeValue(0xC902, 0) || !moveTo(frameStartX, frameStartY))
        return false;
    if (!wait)
        return true;
    // Gives the controller time to raise its status bits; a status read too early could look idle
    // and end the wait at once.
    QThread::msleep(500);
    if (!ReadStatusWord(status))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Waits while either the running bit or the framing bit is set, for at most 60 seconds.
    // Reaching that limit or losing the connection still returns true.
    while (IsConnected() && (status & 0x20001) && timer.elapsed() < 60000) {
        QThread::msleep(200);
        if (!ReadStatusWord(status))
            return false;
    }
    return true;
}
