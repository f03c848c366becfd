// Framing: the job's bounds or outline traced at low power, as one command text.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode.h"

#include "core/device/DeviceProfile.h"

#include <QElapsedTimer>
#include <QThread>

#include <cmath>

bool Protocol_GCode::Frame(const Rect2 &b, const JobOptions &options, float speed, float power,
                           bool, bool wait)
{
    const QVector<Point2> corners = {{b.x, b.y}, {b.x + b.width, b.y},
                                     {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}};
    return SendFrame(corners, options, speed, power, wait, false);
}

bool Protocol_GCode::ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options,
                                    float speed, float power, bool, bool wait)
{
    if (outline.size() < 2)
        return false;
    return SendFrame(outline, options, speed, power, wait, true);
}

// The beam always goes off at the end of a frame: a caller that keeps tracing sends the
// next frame, which switches it on again.
bool Protocol_GCode::SendFrame(const QVector<Point2> &points, const JobOptions &options,
                               float speed, float power, bool wait, bool tight)
{
    if (!Ready())
        return false;
    const int mode = options.startFrom;
    float qx = 0.0f, qy = 0.0f;
    if (mode == 1) {
        if (SendCommandWithTimeout(GetPositionQuery(), true)) {
            qx = reportedX;
            qy = reportedY;
        }
    }
    ApplyRotaryOptions(options);
    relativeMode = false;
    QByteArray out = "G00 G17 G40 ";
    motionKind = 0;
    AppendUnits(out);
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
    if (mode == 0)
        offset = {options.originX, options.originY};
    else if (mode == 1)
        offset = {qx + options.originX - userOriginX, qy + options.originY - userOriginY};
    const Point2 start = points.first() - offset;
    float px = 0.0f, py = 0.0f;
    GetPositionXY(px, py);
    const bool movedToStart = std::fabs(px - start.x) > 0.1f || std::fabs(py - start.y) > 0.1f;
    if (movedToStart)
        WriteMove(0, start, out, false, 0.0f, true);
    if (power != 0.0f)
        out += GetLaserCommand(true, tight);
    Point2 last = start;
    for (int i = 1; i < points.size(); ++i) {
        last = points[i] - offset;
        WriteMove(1, last, out, false, 0.0f, i == 1 && !movedToStart);
    }
    last = start;
    WriteMove(1, start, out, false, 0.0f, false);
    if (power != 0.0f)
        out += GetLaserCommand(false, true);
    if (mode != 2) {
        WriteMove(0, {0.0f, 0.0f}, out, false, 0.0f, false);
        last = {0.0f, 0.0f};
    }
    if (power != 0.0f)
        out += "G0";
    motionKind = 0;
    out += "\nG90\n";
    const bool m2 = wait && EndsCommandsWithM2();
    if (m2)
        out += "M2\n";
    rotaryOn = false;
    rotaryLetter = 'Y';
    rotaryScale = 1.0f;
    const bool sent = SendJob(out, false, true) == 0;
    if (!wait || !sent)
        return sent;
    if (m2) {
        QThread::msleep(500);
        QElapsedTimer t;
        t.start();
        while (IsBusy() && IsConnected() && t.elapsed() < 600000)
            QThread::msleep(100);
    } else {
        if (movedToStart)
            WaitForPosition(start.x, start.y, 0.1f, 30000);
        WaitForPosition(last.x, last.y, 0.1f, 30000);
    }
    return sent;
}

void Protocol_GCode::ApplyRotaryOptions(const JobOptions &options)
{
    if (options.rotaryOn) {
        rotaryOn = true;
        rotaryLetter = options.rotaryAxis >= 0 && options.rotaryAxis < axisLetters.size()
            ? axisLetters.at(options.rotaryAxis) : 'Y';
        rotaryCircumference = options.rotaryDiameter * 3.1415927f;
        rotaryScale = options.rotarySteps / rotaryCircumference;
    } else {
        rotaryOn = false;
        rotaryLetter = 'Y';
        rotaryScale = 1.0f;
    }
}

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

bool Protocol_GCode::MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed,
                               float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out;
    BeginMoveCommand(absolute, power, out);
    AppendXYMove(x, y, xySpeed, power, out);
    out += '\n';
    out += zSpeed != 0.0f ? "G1  Z" : "G0  Z";
    AppendDistance(z, out);
    if (zSpeed != 0.0f) {
        out += " F";
        AppendFeed(zSpeed, out);
    }
    EndMoveCommand(power, out);
    return SendJob(out, false, true) == 0;
}

bool Protocol_GCode::MoveU(float a, float speed, float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out;
    BeginMoveCommand(absolute, power, out);
    out += speed != 0.0f ? "G1  A" : "G0  A";
    AppendDistance(a, out);
    if (speed != 0.0f) {
        out += "F";
        AppendFeed(speed, out);
        out += " S";
        AppendS(power, out);
    }
    EndMoveCommand(power, out);
    return SendJob(out, false, true) == 0;
}

bool Protocol_GCode::FocusZ(float)
{
    if (!Ready())
        return false;
    ApplyZFocusOffset();
    const QByteArray text = GetFocusCommand();
    if (text.isEmpty())
        return false;
    return SendCommandWithTimeout(text, false);
}
