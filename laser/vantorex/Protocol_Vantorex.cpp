// The Vantorex generations: link set-up, texts and the job finish.
#include "laser/vantorex/Protocol_Vantorex.h"

#include "core/document/SubLayer.h"

#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "jobs/MotionSimParams.h"

// Opens the link last, once the fallback port and the text log are set. A null connection still
// replaces the old one, then nothing is opened.
void Protocol_Vantorex::SetConnection(Connection *c)
{
    ReplaceConnection(c);
    if (!c)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        // A port name that is already set wins; the ids only fill an empty one.
        if (serial->WantedPortName().isEmpty())
            serial->SetPortOrIds(QStringLiteral("9025:67"));
        serial->SetTextLog(true);
    }
    c->Open();
}

Protocol_Vantorex2::Protocol_Vantorex2()
{
    targetBufferSize = 248;
    sScale = 1.0f;
    sDecimals = 3;
    compactNumbers = true;
    // The point GetFinishCommands returns to when returnToFinish is set. It is in millimetres, as
    // G21 goes out ahead of it there.
    finishX = 0.0f;
    finishY = 300.0f;
    focusCalibrationPending = true;
}

bool Protocol_Vantorex2::GetTCPPort(quint16 &port)
{
    port = 23;
    return true;
}

// Flow control, DTR and baud rate have to be in place before Open, so that the port starts with
// them. Other kinds of link are opened as they come.
void Protocol_Vantorex2::SetConnection(Connection *c)
{
    ReplaceConnection(c);
    if (!c)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        serial->SetHardwareFlow(true);
        serial->SetDTREnable(true);
        serial->SetBaudRate(250000);
        serial->SetTextLog(true);
        if (serial->WantedPortName().isEmpty())
            serial->SetPortOrIds(QStringLiteral("33241:8137,24597:7504"));
    }
    c->Open();
}

void Protocol_Vantorex2::SetDeviceProfile(DeviceProfile *p)
{
    Protocol_GCode::SetDeviceProfile(p);
    if (!p)
        return;
    // Written at each profile assignment, so these three replace whatever the profile held for
    // them.
    p->SetBool("EnableZ", true);
    p->SetBool("RelativeZOnly", false);
    p->SetBool("NegativeZ", false);
}

bool Protocol_Vantorex2::GetMotionParams(MotionSimParams &params)
{
    // Starting from a fresh object drops anything the caller left in fields that are not set
    // below.
    params = MotionSimParams();
    params.maxSpeedX = params.maxSpeedY = 166.66667f;
    params.rapidSpeed = 58.333332f;
    params.maxAccelX = params.maxAccelY = 1200.0f;
    params.scanAccelX = params.scanAccelY = 1200.0f;
    return true;
}

bool Protocol_Vantorex2::SendRawCommand(const QByteArray &bytes, bool wait)
{
    return Protocol_GCode::SendRawCommand(bytes + '\n', wait);
}

// The power goes in as given: sScale is not applied here, since this is a console command and not
// an S word.
QByteArray Protocol_Vantorex2::GetFireOnCommand(float power)
{
    QByteArray out = "fire ";
    AppendNumber(power, 2, out);
    out += '\n';
    return out;
}

namespace {

const char kBeep[] = "M911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n";

} // namespace

QByteArray Protocol_Vantorex2::GetHomeCommand()
{
    // Z is not homed here: it is driven up, and G28.3 then declares that place to be 50 without
    // moving. The XY homing follows with the head already raised.
    QByteArray out = "G21 G90 ; mm, absolute\nG1 Z60 F1250 S0 ; Z to top\n"
                     "G28.3Z50 ; set Z pos\nG28.2XY ; Home XY\n";
    // The text above needs millimetres; G20 puts the controller back to inches when the display
    // units call for it.
    if (DisplayUnitIndex > 1)
        out += "G20\n";
    return out + kBeep;
}

// Homes Z with G28.2Z, where the second generation drives up and sets the position by hand.
QByteArray Protocol_Vantorex3::GetHomeCommand()
{
    QByteArray out = "G21 G90 ; mm, absolute\nG28.2Z  ; Home Z\nG28.2XY ; Home XY\n";
    if (DisplayUnitIndex > 1)
        out += "G20\n";
    return out + kBeep;
}

// The dynamic flag is unnamed because it makes no difference: M3 goes out either way.
QByteArray Protocol_Vantorex2::GetLaserCommand(bool on, bool) { return on ? "M3\n" : "M5\n"; }

QByteArray Protocol_Vantorex2::GetAirAssistCommand(bool on)
{
    return on ? "M08\n" : "M09\n";
}

// Without an override this is plain air on or off. With one, 60 percent gives 60 * 2.55 = 153, so
// "M08 S153"; Protocol_Vantorex3 has a scale of 1 and sends "M08 S60".
QByteArray Protocol_Vantorex2::GetLayerAirAssistCommand(const SubLayer &layer)
{
    if (!layer.runBlower || !layer.blowerSpeedOverride)
        return GetAirAssistCommand(layer.runBlower);
    return "M08 S" + QByteArray::number(qRound(layer.blowerSpeedPercent * BlowerSpeedScale())) + '\n';
}

// The text is empty unless the profile marks the device as a third generation one; with no profile
// it stays empty.
QByteArray Protocol_Vantorex2::GetPauseCommand()
{
    bool third = false;
    if (profile)
        profile->GetBool("IsVantorex3", third);
    return third ? "!" : "";
}

// Reads the same flag as GetPauseCommand, so "!" and "~" are used together or not at all.
QByteArray Protocol_Vantorex2::GetResumeCommand()
{
    bool third = false;
    if (profile)
        profile->GetBool("IsVantorex3", third);
    return third ? "~" : "";
}

QByteArray Protocol_Vantorex2::GetFinishCommands(int mode)
{
    QByteArray out = "G1 S0\n";
    out += GetLaserCommand(false, false);
    out += "M2\n";
    // A mode outside 0 to 2 gets beam off, M2 and the beeps, but no move and no unit change.
    if (mode >= 0 && mode <= 2) {
        out += "G21\nG0 Z50\n";
        if (returnToFinish) {
            // coordDecimals is shared with the other writers, so it is set to three places for
            // this millimetre move and then put back.
            const int decimals = coordDecimals;
            coordDecimals = 3;
            out += "; return to user-defined finish pos\nG0 X";
            AppendNumber(finishX, coordDecimals, out);
            out += " Y";
            AppendNumber(finishY, coordDecimals, out);
            out += '\n';
            coordDecimals = decimals;
        }
        if (DisplayUnitIndex > 1)
            out += "G20\n";
    }
    out += "; beeeep-beep-beep\nM911 G4P0.5\nM912 G4P0.1\nM911 G4P0.1\nM912 G4P0.05\n"
           "M911 G4P0.1\nM912\n";
    return out;
}

Protocol_GCode_Thread *Protocol_Vantorex2::CreateStreamingThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

void Protocol_Vantorex3::LoadDeviceSettings()
{
    // The base loads first, so that the fixed scale stands over whatever it read.
    Protocol_GCode::LoadDeviceSettings();
    sScale = 100.0f;
}
