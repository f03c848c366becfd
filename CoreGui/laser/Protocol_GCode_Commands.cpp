// Machine commands outside a job: origin and finish position, jogs and rotary settings.
#include "CoreGui/laser/RotaryConfig.h"
#include "CoreGui/laser/Protocol_GCode.h"

#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

// Queries the controller and waits for the answer before reading reportedX and reportedY, because
// the streaming thread fills those. When the machine is not ready or the query fails, the earlier
// origin stays in place.
bool Protocol_GCode::SetUserOriginHere()
{
    if (!Ready())
        return false;
    if (!SendCommandWithTimeout(GetPositionQuery() + '\n', true))
        return false;
    StoreUserOrigin(reportedX, reportedY);
    return true;
}

// Keeps the live origin and the profile's copy in step, so change the origin through here and not
// through the fields. Without a profile the values last only as long as this object.
void Protocol_GCode::StoreUserOrigin(float x, float y)
{
    userOriginX = x;
    userOriginY = y;
    if (profile) {
        profile->SetFloat("UserOriginX", x);
        profile->SetFloat("UserOriginY", y);
    }
}

// Stores 0, 0 in the profile as well. Nothing is sent to the controller, so this needs no
// connection.
bool Protocol_GCode::ClearUserOrigin()
{
    StoreUserOrigin(0.0f, 0.0f);
    return true;
}

bool Protocol_GCode::GetUserOrigin(float &x, float &y)
{
    x = userOriginX;
    y = userOriginY;
    return true;
}

// Joins the scripts in a fixed order and leaves out a missing or empty one. With "M8" as
// StartGCode and no EndGCode the text is "StartGCode:", "M8" and a blank line; with neither script
// it is empty.
QString Protocol_GCode::DeviceScriptListing()
{
    QString listing, script;
    for (const char *key : {"StartGCode", "EndGCode"}) {
        if (profile && profile->GetString(key, script) && !script.isEmpty())
            listing += QStringLiteral("%1:\n%2\n\n").arg(QLatin1String(key), script);
    }
    return listing;
}

bool Protocol_GCode::ConfirmDeviceScripts()
{
    const QString listing = DeviceScriptListing();
    // The approval belongs to the exact text: an edited script no longer equals approvedScripts
    // and is asked about again. No scripts means nothing to ask.
    if (listing.isEmpty() || listing == approvedScripts)
        return true;
    const QString text = QCoreApplication::translate("Protocol",
        "This device sends this G-code to the laser exactly as written:\n\n%1Use it?").arg(listing);
    if (!AskYesNo(QCoreApplication::translate("Protocol", "Device G-code"), text, true, false))
        return false;
    // Stored only after a yes, so a refusal leads to the same question at the next job.
    approvedScripts = listing;
    return true;
}

int Protocol_GCode::SendJob(const QByteArray &bytes, bool fromFile, bool command)
{
    // A job read from a file is the file's text, not the device's scripts.
    if (!command && !fromFile && !ConfirmDeviceScripts()) {
        PostMessage(QCoreApplication::translate("Protocol", "The device's G-code was not accepted; the job was not sent"), 2);
        // Any result but 0 counts as not sent; the jog in MoveTo tests for exactly that.
        return 2;
    }
    return Protocol_GCode_Base::SendJob(bytes, fromFile, command);
}

bool Protocol_GCode::SetFinishPositionHere()
{
    return SetFinishPositionFromQuery(GetPositionQuery(), false);
}

bool Protocol_GCode::SetFinishPositionFromQuery(const QByteArray &query, bool generic)
{
    if (!Ready())
        return false;
    if (!SendCommandWithTimeout(query, true))
        return false;
    // Copied once, since the streaming thread can change the reported position while the question
    // is open. The values checked, shown and stored are therefore the same.
    const float x = reportedX, y = reportedY;
    const float w = profile ? profile->Width : 0.0f, h = profile ? profile->Height : 0.0f;
    // The edges count as inside: with a Width of 400, x = 400 passes and x = 400.5 asks. Without a
    // profile both limits are 0, so every position except 0, 0 asks.
    if (x < 0.0f || x > w || y < 0.0f || y > h) {
        // Each protocol's question lives in its own translation context.
        const QString question = generic
            ? QCoreApplication::translate("CoreGui/laser/protocol_gcode_generic",
                                          "The current position (%1 x, %2 y) is outside the workspace.  Are you sure?")
            : QCoreApplication::translate("Protocol",
                                          "The current position (%1 x, %2 y) is outside the workspace.  Are you sure?");
        const QString title = generic
            ? QCoreApplication::translate("CoreGui/laser/protocol_gcode_generic", "Coordinate out of bounds")
            : QCoreApplication::translate("Protocol", "Coordinate out of bounds");
        if (!ShowMessageBoxForProtocol(title, question.arg(double(x)).arg(double(y)), true, false))
            return false;
    }
    StoreFinishPosition(x, y);
    return true;
}

void Protocol_GCode::StoreFinishPosition(float x, float y)
{
    finishX = x;
    finishY = y;
    // Setting a position also turns on the return to it, here and in the profile.
    returnToFinish = true;
    if (profile) {
        profile->SetBool("EnableUserFinish", true);
        profile->SetFloat("UserFinishX", x);
        profile->SetFloat("UserFinishY", y);
    }
}

bool Protocol_GCode::StartContinuousJog(char axis, int direction, float speed)
{
    if (axis != 'X' && axis != 'Y')
        return false;
    if (!Ready())
        return false;
    QByteArray out = "$J=";
    // In Grbl the G20, G21 and G90 of a "$J=" line apply to that jog alone and leave the
    // controller's modes as they were. coordDecimals is a member, however, and keeps the new value
    // after the jog.
    if (DisplayUnitIndex > 1) {
        out += "G20 ";
        coordDecimals = 4;
    } else {
        out += "G21 ";
        coordDecimals = 2;
    }
    out += "G90 ";
    // The letter follows the axis mapping, while the travel limit below is chosen by the axis the
    // caller named.
    out += axis == 'X' ? xLetter : yLetter;
    if (direction >= 0) {
        // A continuous jog is one long move to the edge of the workspace, cut short by
        // StopContinuousJog. With a Width of 400, a scale of 1 and a workspaceSign of -1 the
        // target is -400; the other direction aims at 0.
        const float edge = profile ? (axis == 'X' ? profile->Width : profile->Height) : 0.0f;
        AppendNumber(edge * DistanceScale() * workspaceSign, coordDecimals, out);
    } else {
        out += '0';
    }
    out += " F";
    AppendFeed(speed, out);
    out += '\n';
    qCDebug(lcKerfXpert).noquote() << out;
    // Set before sending, so that a later StopContinuousJog sends its cancel.
    continuousJogActive = true;
    SendCommandWithTimeout(out, true);
    return true;
}

bool Protocol_GCode::StopContinuousJog(char, int)
{
    // Without a jog started here nothing is sent. Byte 0x85 is Grbl's real-time jog cancel, and
    // clearing the flag first makes a second stop do nothing.
    if (continuousJogActive) {
        continuousJogActive = false;
        SendCommandWithTimeout(QByteArray("\x85\n", 2), true);
    }
    return true;
}

bool Protocol_GCode::GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter)
{
    return ReadRotaryConfig(profile, enabled, axis, steps, diameter);
}

bool Protocol_GCode::SetRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    return WriteRotaryConfig(profile, enabled, axis, steps, diameter);
}

bool Protocol_GCode::GetRotaryEnabled(bool &enabled) { return ReadRotaryEnabled(profile, enabled); }

bool Protocol_GCode::SetRotaryEnabled(bool enabled) { return WriteRotaryEnabled(profile, enabled); }

// "$J=" jog when the controller takes it and the profile asks for it; otherwise a move.
bool Protocol_GRBL::MoveTo(float x, float y, float speed, float power, bool absolute)
{
    if (!SupportsGrblJog() || !grblJogCommand)
        return Protocol_GCode::MoveTo(x, y, speed, power, absolute);
    if (!Ready())
        return false;
    const float w = profile ? profile->Width : 0.0f, h = profile ? profile->Height : 0.0f;
    QByteArray out = "$J=";
    AppendUnits(out);
    if (absolute) {
        out += "G90";
        x = std::clamp(x, 0.0f, w);
        y = std::clamp(y, 0.0f, h);
    } else {
        out += "G91";
        float cx = 0.0f, cy = 0.0f, cz = 0.0f, ca = 0.0f;
        // With no known position the limits are worked out as if the head stood at 0, 0.
        if (!GetPosition(cx, cy, cz, ca))
            cx = cy = 0.0f;
        // Shortens the step so that it ends at the edge: with w = 400 and cx = 390, a step of 20
        // becomes 10; at cx = 10, a step of -30 becomes -10.
        if (x > 0.0f && cx + x > w)
            x = w - cx;
        else if (x < 0.0f && cx + x < 0.0f)
            x = -cx;
        if (y > 0.0f && cy + y > h)
            y = h - cy;
        else if (y < 0.0f && cy + y < 0.0f)
            y = -cy;
    }
    AppendXYWords(x, y, out);
    if (speed != 0.0f) {
        out += " F";
        AppendFeed(speed, out);
    }
    qCDebug(lcKerfXpert).noquote() << out;
    // Sent as a command, so SendJob does not ask about the device scripts.
    return SendJob(out, false, true) == 0;
}
