// Framing: the job's bounds or outline traced at low power, as one command text.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode.h"

#include "core/device/DeviceProfile.h"

#include <QElapsedTimer>
#include <QThread>

#include <cmath>

// Traces a rectangle or an outline as one G-code text, and sends single moves and the focus
// command. Frame and ShowTightFrame both go through SendFrame, which has WriteFrame build the
// text, sends it and, if asked, blocks the calling thread until the machine is done. WriteFrame
// also resets the writer's shared state (position, feed, power, rotary), so it must run before the
// send and its FrameEnds tell SendFrame which points to wait for.
bool Protocol_GCode::Frame(const Rect2 &b, const JobOptions &options, float speed, float power,
                           bool keepLaserOn, bool wait)
{
    const QVector<Point2> corners = {{b.x, b.y}, {b.x + b.width, b.y},
                                     {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}};
    return SendFrame(corners, options, speed, power, keepLaserOn, wait, false);
}

// One point has no line to trace, so fewer than two are refused before WriteFrame, which takes the
// first point unchecked.
bool Protocol_GCode::ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options,
                                    float speed, float power, bool keepLaserOn, bool wait)
{
    if (outline.size() < 2)
        return false;
    return SendFrame(outline, options, speed, power, keepLaserOn, wait, true);
}

// The beam always goes off at the end of a frame: a caller that keeps tracing sends the
// next frame, which switches it on again.
Protocol_GCode::FrameEnds Protocol_GCode::WriteFrame(const QVector<Point2> &points,
                                                     const JobOptions &options, float speed,
                                                     float power, bool keepLaserOn, bool tight,
                                                     const char *head, char unitsEnd,
                                                     QByteArray &out)
{
    const int mode = options.startFrom;
    float qx = 0.0f, qy = 0.0f;
    // The position has to be asked for before any text is built; if the query fails, qx and qy
    // stay 0.
    if (mode == 1 && SendCommandWithTimeout(GetPositionQuery(), true)) {
        qx = reportedX;
        qy = reportedY;
    }
    SetRotaryFromOptions(options);
    relativeMode = false;
    out += head;
    motionKind = 0;
    AppendUnits(out, unitsEnd);
    out += "G54\n";
    if (mode == 2) {
        out += "G90\n";
    } else {
        out += "G91\n";
        relativeMode = true;
    }
    originOffsetX = originOffsetY = 0.0f;
    currentX = currentY = 0.0;
    lastFeed = lastPower = -1.0f;
    currentPower = power;
    currentSpeed = speed;
    Point2 offset(0.0f, 0.0f);
    // The offset is subtracted from each point. In mode 1, with a reported X of 50, originX 10 and
    // userOriginX 0, the offset is 60, so a point at 100 is written from 40. Mode 2 leaves the
    // offset at zero and the points as they are.
    if (mode == 0)
        offset = {options.originX, options.originY};
    else if (mode == 1)
        offset = {qx + options.originX - userOriginX, qy + options.originY - userOriginY};
    FrameEnds ends;
    ends.start = points.first() - offset;
    float px = 0.0f, py = 0.0f;
    GetPositionXY(px, py);
    // A head within 0.1 of the start on both axes gets no travel move.
    ends.movedToStart = std::fabs(px - ends.start.x) > 0.1f || std::fabs(py - ends.start.y) > 0.1f;
    if (ends.movedToStart)
        WriteMove(0, ends.start, out, false, 0.0f, true);
    if (power != 0.0f)
        out += GetLaserCommand(true, tight);
    // The last argument is true for just one move of the frame: the travel to the start or,
    // without one, the first traced side.
    for (int i = 1; i < points.size(); ++i)
        WriteMove(1, points[i] - offset, out, false, 0.0f, i == 1 && !ends.movedToStart);
    // The points don't repeat the first one, so this side closes the shape.
    WriteMove(1, ends.start, out, false, 0.0f, false);
    ends.last = ends.start;
    const bool laserOff = power != 0.0f && !keepLaserOn;
    if (laserOff)
        out += GetLaserCommand(false, true);
    // Frames in G91 end back at 0,0 of the tracked position, and that becomes the last point to
    // wait for.
    if (mode != 2) {
        WriteMove(0, {0.0f, 0.0f}, out, false, 0.0f, false);
        ends.last = {0.0f, 0.0f};
    }
    if (laserOff)
        out += "G0";
    motionKind = 0;
    // Back to absolute, as modes other than 2 switched to G91. The rotary settings below go back
    // to neutral so that they don't carry over into later commands.
    out += "\nG90\n";
    rotaryOn = false;
    rotaryLetter = 'Y';
    rotaryScale = 1.0f;
    return ends;
}

// The result only says whether the text was sent: a wait that runs out of time doesn't change it.
bool Protocol_GCode::SendFrame(const QVector<Point2> &points, const JobOptions &options,
                               float speed, float power, bool, bool wait, bool tight)
{
    if (!Ready())
        return false;
    QByteArray out;
    const FrameEnds ends = WriteFrame(points, options, speed, power, false, tight, "G00 G17 G40 ", ' ', out);
    const bool m2 = wait && EndsCommandsWithM2();
    if (m2)
        out += "M2\n";
    const bool sent = SendJob(out, false, true) == 0;
    if (!wait || !sent)
        return sent;
    if (m2) {
        // The pause gives the machine time to report busy, or the loop could end before the frame
        // has begun. The loop itself gives up after ten minutes.
        QThread::msleep(500);
        QElapsedTimer t;
        t.start();
        while (IsBusy() && IsConnected() && t.elapsed() < 600000)
            QThread::msleep(100);
    } else {
        if (ends.movedToStart)
            WaitForPosition(ends.start.x, ends.start.y, 0.1f, 30000);
        WaitForPosition(ends.last.x, ends.last.y, 0.1f, 30000);
    }
    return sent;
}

// Polls every 50 ms and succeeds only when the machine is idle and both axes are strictly within
// the tolerance. A lost connection or the timeout ends it with false.
bool Protocol_GCode::WaitForPosition(float x, float y, float tolerance, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (!IsConnectionReady() || t.elapsed() > timeoutMs)
            return false;
        float px = 0.0f, py = 0.0f;
        if (!IsBusy() && GetPositionXY(px, py) && std::fabs(px - x) < tolerance
            && std::fabs(py - y) < tolerance)
            return true;
        QThread::msleep(50);
    }
}

// A speed of 0 means a rapid G0 move, which carries neither feed nor power. A null power leaves
// out the S word of a G1 move.
void Protocol_GCode::AppendAxisMove(char axis, float value, float speed, const char *feedWord,
                                    const float *power, QByteArray &out)
{
    out += speed != 0.0f ? "G1  " : "G0  ";
    out += axis;
    AppendDistance(value, out);
    if (speed == 0.0f)
        return;
    out += feedWord;
    AppendFeed(speed, out);
    if (power) {
        out += " S";
        AppendS(*power, out);
    }
}

// Both moves travel in one text, XY on the first line and Z on the second, so Z starts after XY.
// The Z line gets no S word.
bool Protocol_GCode::MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed,
                               float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out;
    BeginMoveCommand(absolute, power, out);
    AppendXYMove(x, y, xySpeed, power, out);
    out += '\n';
    AppendAxisMove('Z', z, zSpeed, " F", nullptr, out);
    EndMoveCommand(power, out);
    return SendJob(out, false, true) == 0;
}

bool Protocol_GCode::MoveU(float a, float speed, float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out;
    BeginMoveCommand(absolute, power, out);
    AppendAxisMove('A', a, speed, "F", &power, out);
    EndMoveCommand(power, out);
    return SendJob(out, false, true) == 0;
}

bool Protocol_GCode::FocusZ(float)
{
    if (!Ready())
        return false;
    // The offset has been applied even when the focus text turns out empty and the call returns
    // false.
    ApplyZFocusOffset();
    const QByteArray text = GetFocusCommand();
    if (text.isEmpty())
        return false;
    return SendCommandWithTimeout(text, false);
}
