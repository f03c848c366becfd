/*
 * Builds the command text of the G-code device families and opens their connections.
 * Protocol_GCode holds the common path: SetConnection configures and opens the link, Connect
 * reloads the settings and starts a streaming thread, and moves are assembled between
 * BeginMoveCommand and EndMoveCommand and passed to SendJob. The other classes set their own
 * defaults in constructors and replace the laser, air assist, fire and finish commands where their
 * firmware differs. AppendUnits has to come before any number in a text, because it also sets the
 * precision.
 */
#include "CoreGui/laser/Protocol_GCode.h"

#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/prefs/PrefsAppLink.h"

#include <QDebug>

Protocol_GCode::Protocol_GCode()
{
    baudRate = 115200;
    targetBufferSize = 128;
    // S value of full power. The fire commands that use it compute power * sScale * 0.01, so 50
    // percent is 0.5 here and 500 with the 1000 of GRBL.
    sScale = 1.0f;
    variablePowerMode = 1;
}

float Protocol_GCode::DistanceScale() { return DistanceUnitScale; }

// Speeds come in per second and go out per minute, hence the 60. Display units 4 and 5 divide by
// 25.4 to get inches: 100 becomes 100 * 60 / 25.4, about 236.2. The others follow
// DistanceUnitScale, so a scale of 1 gives 6000.
float Protocol_GCode::FeedValue(float v)
{
    return (DisplayUnitIndex == 4 || DisplayUnitIndex == 5) ? v * 60.0f / 25.4f
                                                             : v * 60.0f * DistanceUnitScale;
}

// Feeds get one decimal less than coordinates: 2 after G21, 3 after G20.
void Protocol_GCode::AppendFeed(float v, QByteArray &out)
{
    AppendNumber(FeedValue(v), coordDecimals - 1, out);
}

// Also sets coordDecimals, so numbers written earlier in the same text would have the precision of
// the previous units. Inches get a fourth decimal because the unit is 25.4 times coarser.
void Protocol_GCode::AppendUnits(QByteArray &out, char separator)
{
    const bool inch = DisplayUnitIndex > 1;
    out += inch ? "G20" : "G21";
    out += separator;
    coordDecimals = inch ? 4 : 3;
}

// The second argument has no effect here; the GRBL version uses it to choose between M3 and M4.
QByteArray Protocol_GCode::GetLaserCommand(bool on, bool) { return on ? "M3\n" : "M5\n"; }

// Mode 0 goes back by minus the current position, for example X-30 from 30, which reaches the
// start only while relative mode is in force. Modes 1 and 2 switch to absolute and move just when
// returnToFinish is set. Mode 2 also leaves Z where it is.
QByteArray Protocol_GCode::GetFinishCommands(int mode)
{
    // The power drops to zero ahead of any return move.
    QByteArray out = "G1 S0\n";
    if (variablePowerMode == 1)
        out += GetLaserCommand(false, false);
    bool enableZ = false;
    if (SupportsZAxis() && profile)
        profile->GetBool("EnableZ", enableZ);
    if (enableZ && mode != 2)
        WriteZMove(0.0f, out);
    if (mode == 0) {
        out += "; return to starting pos\nG0 ";
        out += xLetter;
        AppendDistance(float(-currentX) * workspaceSign, out);
        out += yLetter;
        // The rotary scale applies to Y in this relative return; the user-defined finish position
        // below is written without it.
        AppendDistance(float(-currentY) * rotaryScale * workspaceSign, out);
        out += '\n';
    } else if (mode == 1 || mode == 2) {
        out += "G90\n";
        if (returnToFinish) {
            out += "; return to user-defined finish pos\nG0 ";
            out += xLetter;
            AppendDistance(finishX * workspaceSign, out);
            out += yLetter;
            AppendDistance(finishY * workspaceSign, out);
            out += '\n';
        }
    }
    return out;
}

Protocol_GCode_Thread *Protocol_GCode::CreateStreamingThread()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

void Protocol_GCode::ReadSerialProfileSettings()
{
    if (!profile)
        return;
    float baud = float(baudRate);
    if (profile->GetFloat("BaudRate", baud))
        baudRate = int(baud);
    profile->GetBool("EnableDTR", enableDTR);
}

// The port gets its settings before Open, so that it opens with the right rate. A null connection
// replaces the old one and ends there; one that is not serial goes straight to Open.
void Protocol_GCode::SetConnection(Connection *c)
{
    ReplaceConnection(c);
    if (!c)
        return;
    // Both tests must hold: a Connection_Serial that reports another type is opened without these
    // settings.
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        ReadSerialProfileSettings();
        serial->SetBaudRate(baudRate);
        serial->SetDTREnable(enableDTR);
        serial->SetTextLog(true);
    }
    c->Open();
}

void Protocol_GCode::LoadDeviceSettings()
{
    ReadUserPositionKeys();
    if (profile && UsesSValue())
        profile->GetFloat("S_Scale", sScale);
    ReadJobKeys();
    // Unlike the other settings, these two come from the current device, and only if it has
    // AsyncSerial. Otherwise both stay false and the mapping returns to plain.
    bool negative = false, swap = false;
    DeviceProfile *current = PrefsAppLink::CurrentDevice();
    if (current && current->AsyncSerial) {
        current->GetBool("NegativeWorkspace", negative);
        current->GetBool("SwapXYOutput", swap);
    }
    SetJogAxisMapping(swap, negative);
}

void Protocol_GCode::ReadUserPositionKeys()
{
    if (!profile)
        return;
    profile->GetFloat("UserOriginX", userOriginX);
    profile->GetFloat("UserOriginY", userOriginY);
    profile->GetBool("EnableUserFinish", returnToFinish);
    profile->GetFloat("UserFinishX", finishX);
    profile->GetFloat("UserFinishY", finishY);
}

void Protocol_GCode::ReadJobKeys()
{
    // Cleared first so that values of an earlier load do not survive when there is no profile. The
    // jog, clustering and forced S flags are not cleared here and keep their value in that case.
    skipWhite = false;
    rapidSpeed = 0.0f;
    g0ForOverscan = false;
    if (profile) {
        profile->GetBool("SkipWhiteFlag", skipWhite);
        profile->GetFloat("SkipWhiteSpeed", rapidSpeed);
    }
    // A speed of exactly 0 selects rapid moves for the white gaps; a SkipWhiteSpeed of 100 leaves
    // this flag false.
    skipWhiteAtRapid = skipWhite && rapidSpeed == 0.0f;
    optimizeZ = false;
    int mode = 0;
    if (profile) {
        profile->GetBool("UseG0ForOverscan", g0ForOverscan);
        profile->GetBool("EnableGrblJCommand", grblJogCommand);
        // This key and the next fill the same flag, so GCodeClustering wins when a profile holds
        // both.
        profile->GetBool("SmoothieClustering", clustering);
        profile->GetBool("GCodeClustering", clustering);
        profile->GetBool("ForceSValueOutput", forceSOutput);
        profile->GetBool("OptimizeZ", optimizeZ);
        homeOnConnect = profile->HomeOnStartup;
        float m = 0.0f;
        if (profile->GetFloat("TransferMode", m))
            mode = m != 0.0f ? 1 : 0;
    }
    transferMode = mode;
}

// Settings are loaded even when there is no connection and the result is false. True means that
// the streaming thread was started, not that a controller answered.
bool Protocol_GCode::Connect()
{
    LoadDeviceSettings();
    if (!connection)
        return false;
    // The old thread has to end before the pointer is replaced, or two threads would use one
    // connection.
    StopThread();
    thread = CreateStreamingThread();
    thread->start(QThread::HighPriority);
    return true;
}

bool Protocol_GCode::Home(float)
{
    if (!Ready())
        return false;
    const QByteArray text = GetHomeCommand();
    if (text.isEmpty() || !Ready())
        return false;
    // The claim comes before the hand-over; if it fails, nothing is sent.
    if (!ClaimHandOff(true))
        return false;
    HandOff(text, false, false);
    return true;
}

bool Protocol_GCode::GetPosition(float &x, float &y, float &z, float &u)
{
    if (!Ready())
        return false;
    // The outputs are written after the query succeeds, so a failed call leaves the caller's
    // variables untouched.
    if (!SendCommandWithTimeout(GetPositionQuery(), true))
        return false;
    x = reportedX;
    y = reportedY;
    z = reportedZ;
    u = reportedA;
    return true;
}

bool Protocol_GCode::MoveTo(float x, float y, float speed, float power, bool absolute)
{
    if (!Ready())
        return false;
    QByteArray out;
    // A move at power burns only while it runs: the beam goes on before it and off after.
    BeginMoveCommand(absolute, power, out);
    AppendXYMove(x, y, speed, power, out);
    EndMoveCommand(power, out);
    qCDebug(lcKerfXpert).noquote() << out;
    return SendJob(out, false, true) == 0;
}

// The other axis is passed as 0: in a relative move it stays put, in an absolute move 0 is its
// target.
bool Protocol_GCode::MoveX(float x, float speed, float power, bool absolute)
{
    return MoveTo(x, 0.0f, speed, power, absolute);
}

bool Protocol_GCode::MoveY(float y, float speed, float power, bool absolute)
{
    return MoveTo(0.0f, y, speed, power, absolute);
}

bool Protocol_GCode::MoveZ(float z, float speed, float power, bool absolute)
{
    if (!Ready())
        return false;
    // Read at each move, so a changed setting works without a new Connect. With it on, Z 5 is sent
    // as -5.
    if (profile)
        profile->GetBool("NegativeZ", negativeZ);
    QByteArray out;
    BeginMoveCommand(absolute, power, out);
    out += speed != 0.0f ? "G1 " : "G0 ";
    out += "Z ";
    AppendDistance(negativeZ ? -z : z, out);
    if (speed != 0.0f) {
        out += "F";
        AppendFeed(speed, out);
        out += " S";
        AppendS(power, out);
    }
    EndMoveCommand(power, out);
    return SendJob(out, false, true) == 0;
}

// Units, work offset and distance mode, then the beam on for a move at power.
void Protocol_GCode::BeginMoveCommand(bool absolute, float power, QByteArray &out)
{
    // Comes first because it fixes the precision of the numbers that follow.
    AppendUnits(out);
    // G91 stays in force until EndMoveCommand writes G90, so the two functions belong together.
    out += absolute ? "G54\nG90\n" : "G54\nG91\n";
    if (power != 0.0f)
        out += GetFireOnCommand(power);
}

// Back to absolute mode, the beam off after a move at power, and the closing M2.
void Protocol_GCode::EndMoveCommand(float power, QByteArray &out)
{
    // The leading line break ends the move line, which the callers leave open.
    out += "\nG90\n";
    // Uses the same test as BeginMoveCommand, so a beam switched on there is switched off here.
    if (power != 0.0f)
        out += GetFireOffCommand();
    if (EndsCommandsWithM2())
        out += "M2\n";
}

// " X<x> Y<y>" in the machine's axis letters and workspace direction.
void Protocol_GCode::AppendXYWords(float x, float y, QByteArray &out)
{
    out += ' ';
    out += xLetter;
    // workspaceSign mirrors both axes: with -1, an x of 10 goes out as -10.
    AppendDistance(x * workspaceSign, out);
    out += ' ';
    out += yLetter;
    AppendDistance(y * workspaceSign, out);
}

void Protocol_GCode::AppendXYMove(float x, float y, float speed, float power, QByteArray &out)
{
    // Speed 0 means a rapid G0 without F and S; other speeds give a G1 that carries both.
    out += speed != 0.0f ? "G1 " : "G0 ";
    AppendXYWords(x, y, out);
    if (speed != 0.0f) {
        out += " F";
        AppendFeed(speed, out);
        out += " S";
        AppendS(power, out);
    }
}

// Baud rate and S maximum kept in the device profile ("BaudRate", "S_Scale").
int Protocol_GCode::ProfileBaudRate()
{
    float v = float(baudRate);
    if (profile && profile->GetFloat("BaudRate", v))
        baudRate = int(v);
    return baudRate;
}

// Changes the member and the profile but not an open port; the new rate reaches a port at the next
// SetConnection.
void Protocol_GCode::StoreBaudRate(int rate)
{
    baudRate = rate;
    if (profile)
        profile->SetInt("BaudRate", rate);
}

float Protocol_GCode::ProfileSMax()
{
    // Reads into the member itself, so later S values use the profile's maximum too.
    if (profile)
        profile->GetFloat("S_Scale", sScale);
    return sScale;
}

void Protocol_GCode::StoreSMax(float value)
{
    sScale = value;
    if (profile)
        profile->SetFloat("S_Scale", value);
}

// --- GRBL ---

Protocol_GRBL::Protocol_GRBL()
{
    targetBufferSize = 127;
    sScale = 1000.0f;
}

int Protocol_GRBL::GetBaudRate() { return ProfileBaudRate(); }

void Protocol_GRBL::SetBaudRate(int rate) { StoreBaudRate(rate); }

float Protocol_GRBL::GetSMax() { return ProfileSMax(); }

void Protocol_GRBL::SetSMax(float value) { StoreSMax(value); }

QByteArray Protocol_GRBL::GetLaserCommand(bool on, bool dynamic)
{
    if (!on)
        return "M5\n";
    // M4, where GRBL scales power with speed, needs all three conditions; failing one gives
    // constant power M3. With variablePowerMode 0 the answer is thus M3 for each layer.
    return dynamic && variablePowerMode == 1 && !layerForcesConstantPower ? "M4\n" : "M3\n";
}

QByteArray Protocol_GRBL::GetLaserOnWord() { return layerForcesConstantPower ? "M3" : "M4"; }

QByteArray Protocol_GRBL::GetAirAssistCommand(bool on)
{
    // M9 stops both M7 and M8, so switching off needs no look at the profile.
    if (!on)
        return "M9\n";
    bool m7 = false;
    if (profile)
        profile->GetBool("AirAssistM7", m7);
    return m7 ? "M7\n" : "M8\n";
}

// GRBL acts on the single characters ! (hold) and ~ (resume) at once, without a line end. In the
// other mode the text is empty.
QByteArray Protocol_GRBL::GetPauseCommand() { return variablePowerMode == 1 ? "!" : ""; }
QByteArray Protocol_GRBL::GetResumeCommand() { return variablePowerMode == 1 ? "~" : ""; }

QByteArray Protocol_GRBL::GetFireOnCommand(float power)
{
    // M3 because in laser mode M4 gives no beam while the head stands still, and G1 because the
    // beam is also off in G0. A power of 20 with sScale 1000 gives S200.
    QByteArray out = "M3\nG1 F100 S";
    AppendNumber(power * sScale * 0.01f, 1, out);
    out += '\n';
    return out;
}

// G10 L20 P1 shifts the G54 offset so that the current position reads 0 on the axis. Axis 0 to 2
// maps to the consecutive letters X, Y and Z; with swapped axes, 0 becomes 1 and the text ends in
// Y0.
bool Protocol_GRBL::ZeroWorkOffset(int axis)
{
    if (axis > 2 || axis < 0 || !Ready())
        return false;
    if (swapXY && axis < 2)
        axis = 1 - axis;
    QByteArray out = "G10 L20 P1 ";
    out += char('X' + axis);
    out += '0';
    return SendJob(out, false, true) == 0;
}

namespace {

// GRBL's override bytes follow one order from their base: reset, +10, -10, +1 and -1 percent. Step
// 2 is the coarse increase, so base 0x90 gives 0x91, and step -1 gives 0x94. Other steps return 0,
// which the callers take as unsupported.
char OverrideByte(int step, char base)
{
    switch (step) {
    case 0: return base;
    case 2: return char(base + 1);
    case -2: return char(base + 2);
    case 1: return char(base + 3);
    case -1: return char(base + 4);
    default: return 0;
    }
}

} // namespace

bool Protocol_GRBL::AdjustSpeedOverride(int step)
{
    const char b = OverrideByte(step, char(0x90));
    // Asks for a thread but not for Ready, since realtime bytes are meant to act while a job runs.
    if (!thread || !b)
        return false;
    thread->AppendRealtime(b);
    return true;
}

bool Protocol_GRBL::AdjustPowerOverride(int step)
{
    const char b = OverrideByte(step, char(0x99));
    if (!thread || !b)
        return false;
    thread->AppendRealtime(b);
    return true;
}

Protocol_GRBL_LPC::Protocol_GRBL_LPC()
{
    targetBufferSize = 512;
    compactNumbers = true;
    modalMotionWords = true;
}

Protocol_GRBL_M3::Protocol_GRBL_M3()
{
    sScale = 255.0f;
    variablePowerMode = 0;
}

Protocol_Gerbil_STM::Protocol_Gerbil_STM() { targetBufferSize = 250; }

void Protocol_Gerbil_STM::SetConnection(Connection *c)
{
    ReplaceConnection(c);
    if (!c)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        // The rate is fixed: the profile's BaudRate is not read here.
        serial->SetBaudRate(230400);
        serial->SetDTREnable(true);
        serial->SetTextLog(true);
        // These ids are a fallback and must not replace a port already chosen.
        if (serial->WantedPortName().isEmpty())
            serial->SetPortOrIds(QStringLiteral("22336:1155"));
    }
    c->Open();
}

// --- Marlin ---

Protocol_Marlin::Protocol_Marlin()
{
    baudRate = 250000;
    targetBufferSize = 127;
    sScale = 255.0f;
    homeOnConnect = false;
    rapidSpeed = 100.0f;
}

int Protocol_Marlin::GetBaudRate() { return ProfileBaudRate(); }

void Protocol_Marlin::SetBaudRate(int rate) { StoreBaudRate(rate); }

float Protocol_Marlin::GetSMax() { return ProfileSMax(); }

void Protocol_Marlin::SetSMax(float value) { StoreSMax(value); }

void Protocol_Marlin::AppendTool(QByteArray &out, bool leadingP)
{
    // Index 0 writes nothing. Others add one character, so the form holds for 1 to 9: index 2
    // gives P2.
    if (toolIndex == 0)
        return;
    out += leadingP ? " P" : "P";
    out += char('0' + toolIndex);
}

QByteArray Protocol_Marlin::GetLaserCommand(bool on, bool)
{
    // Switching on writes nothing here; GetFireOnCommand is what emits the M03 or M106.
    if (on)
        return QByteArray();
    if (snapMakerPower)
        return "M05\n";
    // Off has to match the form used for firing: M05 answers M03, and M106 S0 answers M106, with
    // the same tool.
    QByteArray out = useM3 || inlinePower ? "M05" : "M106 S0";
    AppendTool(out, true);
    out += '\n';
    return out;
}

QByteArray Protocol_Marlin::GetAirAssistCommand(bool on) { return on ? "M8\n" : "M9\n"; }

// With tool 2 and the M106 form, 50 percent of 255 gives M106 P2 S127.5. In the snapMakerPower
// form P carries the percentage instead of the tool, and S still has the scaled value.
QByteArray Protocol_Marlin::GetFireOnCommand(float power)
{
    QByteArray out;
    if (snapMakerPower) {
        out = "M03 P";
        AppendNumber(power, 1, out);
        out += ' ';
    } else {
        out = useM3 || inlinePower ? "M03 " : "M106 ";
        if (toolIndex != 0) {
            AppendTool(out, false);
            out += ' ';
        }
    }
    out += 'S';
    AppendNumber(power * sScale * 0.01f, 1, out);
    out += '\n';
    return out;
}

QByteArray Protocol_Marlin::GetFinishCommands(int mode)
{
    QByteArray out = GetLaserCommand(false, false);
    if (mode == 0) {
        out += "; return to starting pos\nG0 X";
        AppendDistance(float(-currentX), out);
        out += " Y";
        AppendDistance(float(-currentY), out);
    } else {
        out += "G90\n";
        // Without a finish move there is no line to carry a feed, so lastFeed stays as it was.
        if (!returnToFinish)
            return out;
        out += "; return to user-defined finish pos\nG0 X";
        AppendDistance(finishX, out);
        out += " Y";
        AppendDistance(finishY, out);
    }
    out += " F";
    AppendFeed(rapidSpeed, out);
    // The feed is modal, so the record has to follow the F just written.
    lastFeed = rapidSpeed;
    out += '\n';
    return out;
}

Protocol_GCode_Thread *Protocol_Marlin::CreateStreamingThread()
{
    return new Protocol_GCode_Thread_Marlin(this);
}

void Protocol_Marlin::LoadDeviceSettings()
{
    Protocol_GCode::LoadDeviceSettings();
    toolIndex = 0;
    // Goes back to the class default before the profile is read, so that a choice made for an
    // earlier device does not stick.
    useM3 = defaultUseM3;
    inlinePower = false;
    if (profile) {
        float tool = 0.0f;
        if (profile->GetFloat("MarlinToolIndex", tool))
            toolIndex = int(tool);
        profile->GetBool("MarlinUseM3", useM3);
        profile->GetBool("MarlinUseInlinePower", inlinePower);
    }
    // Must come after the base call, which has just copied HomeOnStartup from the profile.
    homeOnConnect = false;
}

void Protocol_Marlin::SetConnection(Connection *c)
{
    ReadSerialProfileSettings();
    ReplaceConnection(c);
    if (!c)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        serial->SetBaudRate(baudRate);
        serial->SetDTREnable(enableDTR);
        serial->SetTextLog(true);
    }
    c->Open();
}

Protocol_LinuxCNC::Protocol_LinuxCNC() { sScale = 1.0f; }

QByteArray Protocol_LinuxCNC::GetLaserCommand(bool on, bool)
{
    // M67 sets a LinuxCNC analog output in step with motion, so Q0 is the off state; on writes
    // nothing because the power itself comes with the Q value.
    return on ? QByteArray() : QByteArrayLiteral("M67 E0 Q0\n");
}

QByteArray Protocol_LinuxCNC::GetFireOnCommand(float power)
{
    QByteArray out = "M67 E0 Q";
    // At the default sScale of 1, 50 percent becomes Q0.5.
    AppendNumber(power * sScale * 0.01f, 1, out);
    out += '\n';
    return out;
}

Protocol_SnapMaker::Protocol_SnapMaker()
{
    // Both are needed: LoadDeviceSettings restores useM3 from defaultUseM3 at each connect.
    useM3 = defaultUseM3 = true;
    toolIndex = 0;
    snapMakerPower = true;
}

// M106 is free for the air assist because this class fires with M03.
QByteArray Protocol_SnapMaker::GetAirAssistCommand(bool on) { return on ? "M106 P0 S255\n" : "M107\n"; }

// --- Smoothie ---

Protocol_Smoothie::Protocol_Smoothie()
{
    targetBufferSize = 248;
    sScale = 1.0f;
    sDecimals = 3;
    pulseZStep = 0.01f;
}

QByteArray Protocol_Smoothie::GetLaserCommand(bool on, bool) { return on ? "M3\n" : "M5\n"; }
QByteArray Protocol_Smoothie::GetAirAssistCommand(bool on) { return on ? "M106\n" : "M107\n"; }

QByteArray Protocol_Smoothie::GetFireOnCommand(float power)
{
    QByteArray out = "fire ";
    // The percentage goes out without sScale: 20 stays 20.
    AppendNumber(power, 2, out);
    out += '\n';
    return out;
}

Protocol_GCode_Thread *Protocol_Smoothie::CreateStreamingThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

void Protocol_Smoothie::LoadDeviceSettings()
{
    Protocol_GCode::LoadDeviceSettings();
    // Undoes any S_Scale that the base call read from the profile.
    sScale = 1.0f;
}

void Protocol_Smoothie::SetConnection(Connection *c)
{
    ReplaceConnection(c);
    if (!c)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        serial->SetHardwareFlow(true);
        serial->SetDTREnable(true);
        serial->SetTextLog(true);
        // Set on every serial connection, whatever port was wanted before.
        serial->SetPortOrIds(QStringLiteral("24597:7504"));
    }
    c->Open();
}

bool Protocol_Smoothie::SendRawCommand(const QByteArray &bytes, bool wait)
{
    // Adds the line end, so callers pass the bytes without one.
    return Protocol_GCode::SendRawCommand(bytes + '\n', wait);
}

// --- CanCam ---

Protocol_CanCam::Protocol_CanCam()
{
    targetBufferSize = 127;
    sScale = 1.0f;
    variablePowerMode = 0;
}

int Protocol_CanCam::GetBaudRate() { return ProfileBaudRate(); }

void Protocol_CanCam::SetBaudRate(int rate) { StoreBaudRate(rate); }

float Protocol_CanCam::GetSMax() { return ProfileSMax(); }

void Protocol_CanCam::SetSMax(float value) { StoreSMax(value); }

QByteArray Protocol_CanCam::GetLaserCommand(bool on, bool) { return on ? "M03\n" : "M05\n"; }

// Follows the base version except for DTR: EnableDTR is not read and the port's DTR setting is
// left alone.
void Protocol_CanCam::SetConnection(Connection *c)
{
    ReplaceConnection(c);
    if (!c)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        float baud = float(baudRate);
        if (profile && profile->GetFloat("BaudRate", baud))
            baudRate = int(baud);
        serial->SetBaudRate(baudRate);
        serial->SetTextLog(true);
    }
    c->Open();
}
