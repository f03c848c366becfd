// xTool link, machine commands and framing.
#include "laser/xtool/Protocol_XTool.h"

#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/JobOptions.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>

Protocol_XTool::Protocol_XTool()
{
    baudRate = 230400;
    enableDTR = false;
    targetBufferSize = 128;
    sScale = 1000.0f;
    coordDecimals = 3;
    sDecimals = 1;
    variablePowerMode = 1;
    returnToFinish = true;
    relativeZ = true;
    negativeZ = false;
}

// Only an identification ending in "S1" selects M111 S3; any other, an empty one included, gets
// M28.
QByteArray Protocol_XTool::GetHomeCommand()
{
    return ControllerIdentification().endsWith(QLatin1String("S1"))
        ? QByteArrayLiteral("M111 S3\n") : QByteArrayLiteral("M28\n");
}

// M4 needs both a dynamic request and a layer that does not force constant power; otherwise the
// beam is switched on with M3. Switching off also sends the M9 line with which WritePrologue
// begins.
QByteArray Protocol_XTool::GetLaserCommand(bool on, bool dynamic)
{
    if (on)
        return dynamic && !layerForcesConstantPower ? "M4\n" : "M3\n";
    return "M5\nM9 S0 N0\n";
}

QByteArray Protocol_XTool::GetAirAssistCommand(bool on)
{
    if (!on)
        return "M15 S0\n";
    bool m7 = false;
    if (profile)
        profile->GetBool("AirAssistM7", m7);
    // What such a machine takes for air on is not known: it gets no air word.
    return m7 ? QByteArrayLiteral("\n") : QByteArrayLiteral("M15 S4\n");
}

QByteArray Protocol_XTool::GetFocusCommand()
{
    // The move is relative to where the head stands, and absolute mode is back before M368 runs.
    // Nothing here moves the head back.
    return "G91\nG21\nG0 X-21.5 Y12.5\nG90\nM368\n";
}

Protocol_GCode_Thread *Protocol_XTool::CreateStreamingThread()
{
    return new Protocol_GCode_Thread_XTool(this);
}

void Protocol_XTool::SetConnection(Connection *c)
{
    // The base applies "BaudRate" and "EnableDTR" to a serial link, then opens it.
    Protocol_GCode::SetConnection(c);
}

void Protocol_XTool::LoadDeviceSettings()
{
    // The base goes first, so that the fixed values below stand over whatever it loads.
    Protocol_GCode::LoadDeviceSettings();
    sScale = 1000.0f; // "S_Scale" does not apply to these machines
    clustering = false;
}

bool Protocol_XTool::DeviceWorks() const { return thread && thread->deviceRunning; }

// The device can still be working after the last text has been streamed, so its own running state
// counts as busy too. SendFrame waits on this.
bool Protocol_XTool::IsBusy() { return Protocol_GCode::IsBusy() || DeviceWorks(); }

// Only sets a flag for the thread and sends nothing itself. Without a thread there is nothing to
// pause and the answer is true; with an idle thread and an idle device it is false.
bool Protocol_XTool::Pause()
{
    if (!thread)
        return true;
    if (!thread->streaming && !DeviceWorks())
        return false;
    thread->paused = true;
    return true;
}

bool Protocol_XTool::Stop()
{
    if (!thread)
        return true;
    // While a job is streaming, running or waiting as a pending command, the thread is asked to
    // abort. Only when none of these holds is the abort text sent directly.
    if (thread->streaming || DeviceWorks() || (commandPending && commandIsJob)) {
        thread->abortRequested = true;
        return true;
    }
    // The result is dropped, so Stop answers true even if this command fails.
    SendCommandWithTimeout(GetAbortCommand(), true);
    return true;
}

bool Protocol_XTool::Home(float)
{
    if (!Ready())
        return false;
    return SendCommandWithTimeout(GetHomeCommand(), false);
}

// Sends the move as a small job between motor enable and release. The closing G90 matters after a
// relative move, which would otherwise leave the controller in G91.
bool Protocol_XTool::MoveTo(float x, float y, float speed, float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out = "M17 S1\nM106 S1\n";
    AppendUnits(out, '\n');
    out += absolute ? "G90\n" : "G91\n";
    AppendXYMove(x, y, speed, power, out);
    out += "\nG90\nM18\n";
    return SendJob(out, false, true) == 0;
}

// XY and Z go out as two separate lines, XY first, each with its own speed. Unlike MoveTo it
// selects G54 and ends with M2 in place of M18.
bool Protocol_XTool::MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed,
                               float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out = "M17 S1\nM106 S1\n";
    AppendUnits(out, '\n');
    out += "G54\n";
    out += absolute ? "G90\n" : "G91\n";
    AppendXYMove(x, y, xySpeed, power, out);
    out += '\n';
    // The null stands where MoveU passes its power, so the Z line is given none.
    AppendAxisMove('Z', z, zSpeed, " F", nullptr, out);
    out += "\nG90\nM2\n";
    return SendJob(out, false, true) == 0;
}

bool Protocol_XTool::MoveZ(float z, float speed, float power, bool absolute)
{
    if (!Ready())
        return false;
    // Read again at each move, so a changed profile takes effect at once; without a profile the
    // last value stays.
    if (profile)
        profile->GetBool("NegativeZ", negativeZ);
    QByteArray out;
    AppendUnits(out, '\n');
    out += "G54\n";
    out += absolute ? "G90\n" : "G91\n";
    // Speed 0 asks for a rapid move: G0 without feed or power. Any other speed gives G1 followed
    // by F and S.
    out += speed != 0.0f ? "G1 Z " : "G0 Z ";
    // On a machine with negative Z, a request for 5 is written as -5.
    AppendDistance(negativeZ ? -z : z, out);
    if (speed != 0.0f) {
        out += "F";
        AppendFeed(speed, out);
        out += " S";
        AppendS(power, out);
    }
    out += "\nG90\n";
    qCDebug(lcKerfXpert).noquote() << out;
    return SendJob(out, false, true) == 0;
}

// Drives the A axis. Units are fixed at G21 with three decimals, where the linear moves follow
// AppendUnits.
bool Protocol_XTool::MoveU(float a, float speed, float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out = "G21\nG54\n";
    coordDecimals = 3;
    out += absolute ? "G90\n" : "G91\n";
    AppendAxisMove('A', a, speed, "F", &power, out);
    out += "\nG90\n";
    return SendJob(out, false, true) == 0;
}

// With wait set, it blocks until the device is idle, the link is gone or ReplyTimeout has passed.
// The result tells only whether the frame was sent, not whether it was finished.
bool Protocol_XTool::SendFrame(const QVector<Point2> &points, const JobOptions &options, float speed,
                               float power, bool keepLaserOn, bool wait, bool tight)
{
    if (!Ready())
        return false;
    QByteArray out = "M17 S1\nM106 S1\n";
    WriteFrame(points, options, speed, power, keepLaserOn, tight, "G0\n", '\n', out);
    out += "M18\n";
    const bool sent = SendJob(out, false, true) == 0;
    if (!wait || !sent)
        return sent;
    // Gives the busy state time to show; without the pause the loop could find the device still
    // idle and end at once.
    QThread::msleep(500);
    QElapsedTimer t;
    t.start();
    while (IsBusy() && IsConnected() && t.elapsed() < ReplyTimeout())
        QThread::msleep(100);
    return sent;
}

// "<Run|MPos:10.5,20,3>" loses its brackets, splits into two fields and stores X 10.5, Y 20 and Z
// 3; A keeps its old value.
void Protocol_GCode_Thread_XTool::ParseStatus(const QByteArray &report)
{
    QByteArray line = report;
    if (line.startsWith('<'))
        line.remove(0, 1);
    if (line.endsWith('>'))
        line.chop(1);
    QList<QByteArray> fields;
    // Without separators the position is looked for anywhere in the text, "wpos:" only if there is
    // no "mpos:". The search runs on a lower-case copy of the same length, so the offset also fits
    // the original.
    if (!line.contains('|')) {
        const QByteArray lower = line.toLower();
        int at = lower.indexOf("mpos:");
        if (at < 0)
            at = lower.indexOf("wpos:");
        if (at < 0)
            return;
        fields << line.mid(at);
    } else {
        fields = line.split('|');
    }
    for (const QByteArray &field : fields) {
        const QByteArray head = field.left(5).toLower();
        if (head != "mpos:" && head != "wpos:")
            continue;
        const QList<QByteArray> values = field.mid(5).split(',');
        // Fewer than two values end the parsing with the reported position unchanged.
        if (values.size() < 2)
            return;
        // In the order of the values in the report. Each store is atomic by itself, but the four
        // are not updated as one, so a reader may see a mix of two reports.
        std::atomic<float> *targets[4] = {&owner->reportedX, &owner->reportedY,
                                          &owner->reportedZ, &owner->reportedA};
        for (int i = 0; i < values.size() && i < 4; ++i) {
            QByteArray v = values[i].trimmed();
            if (v.startsWith(','))
                v.remove(0, 1);
            if (v.endsWith('>'))
                v.chop(1);
            bool ok = false;
            const float f = v.toFloat(&ok);
            // A value that does not parse keeps the last good one for that axis, and the others
            // are still stored.
            if (ok)
                *targets[i] = f;
        }
        return;
    }
}
