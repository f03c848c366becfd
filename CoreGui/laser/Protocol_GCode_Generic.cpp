// The template-driven G-code device: settings, flavour, single commands and jog moves.
#include "CoreGui/laser/Protocol_GCode_Generic.h"

#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QThread>

// Drives a G-code device whose commands come from named text templates, which the flavour and the
// device profile can change. Settings are loaded first, since they choose the flavour, the
// templates and the number formats; after that, commands fill template variables, render a block
// and send the text. The move methods share commandVars, so they reset it before setting their own
// values, and they end through EndJogText, which restores absolute mode and switches the beam off.
// Sending a job, and the commands that check CanSend, also depend on ConfirmDeviceScripts
// accepting the profile's templates.
Protocol_GCode_Generic::Protocol_GCode_Generic() : profiles(engine)
{
    sScale = 1000.0f;
    baudRate = 115200;
    targetBufferSize = 128;
    variablePowerMode = 2; // variable power until the settings say otherwise
    variableLaserPower = true;
    profiles.currentFlavor = 1;
    flavor = profiles.flavorSettings.value(1);
    profiles.LoadDefaults();
    profiles.ApplyFlavor(true);
}

QByteArray Protocol_GCode_Generic::Render(const char *block, TemplateVarSet &vars,
                                          bool forceAll) const
{
    QByteArray out;
    engine.Render(QLatin1String(block), out, vars, forceAll);
    return out;
}

// Power is a percentage: 25 with an sScale of 1000 sets the variable to 250. A negative power
// leaves it unset, for blocks that don't need one. The variables are local, so commandVars is not
// disturbed.
QByteArray Protocol_GCode_Generic::CommandText(const char *block, float power) const
{
    TemplateVarSet vars;
    if (power >= 0.0f)
        vars.Set(TemplateVarSet::Power, power / 100.0f * sScale);
    return Render(block, vars);
}

QByteArray Protocol_GCode_Generic::GetFireOnCommand(float power)
{
    return CommandText("fire_on", power);
}

// Both blocks are needed: a beam that can be switched on must also have a command to switch it
// off.
bool Protocol_GCode_Generic::SupportsTestFire()
{
    return engine.HasBlock(QStringLiteral("fire_on")) && engine.HasBlock(QStringLiteral("fire_off"));
}

// Falls back to "grbl" when there is no profile or the key holds no string. Runs before
// ReadGenericSettings, whose jog defaults depend on the flavour.
void Protocol_GCode_Generic::SelectFlavor()
{
    QString name = QStringLiteral("grbl");
    if (profile && profile->Settings.value(QLatin1String("GCodeFlavor")).isString())
        name = profile->Settings.value(QLatin1String("GCodeFlavor")).toString();
    profiles.currentFlavor = profiles.FlavorIndex(name);
    flavor = profiles.flavorSettings.value(profiles.currentFlavor);
}

void Protocol_GCode_Generic::ReadGenericSettings()
{
    const bool grbl = Flavor() == 1;
    jogXY = jogZ = jogA = grbl;
    QJsonObject settings = profile ? profile->Settings : QJsonObject();
    // A key that is missing or not a boolean leaves the variable alone, so whatever it held before
    // the call acts as the default.
    auto readBool = [&](const char *key, bool &v) {
        const QJsonValue x = settings.value(QLatin1String(key));
        if (x.isBool())
            v = x.toBool();
    };
    readBool("SupportsContinuousJogXY", jogXY);
    readBool("SupportsContinuousJogZ", jogZ);
    readBool("SupportsContinuousJogA", jogA);
    readBool("DwellIsMilliseconds", dwellMs);
    readBool("ToolStateIsAutomatic", toolStateAutomatic);

    // Reset first, so that a profile without CommentChars doesn't inherit the previous one's. "()"
    // gives an opening and a closing character; a single character leaves the closing one null,
    // which means the comment runs to the end of the line.
    commentOpen = QLatin1Char(';');
    commentClose = QChar();
    const QJsonValue chars = settings.value(QLatin1String("CommentChars"));
    if (chars.isString()) {
        const QString text = chars.toString();
        if (!text.isEmpty())
            commentOpen = text[0];
        if (text.size() > 1)
            commentClose = text[1];
    }
    readBool("SuppressComments", suppressComments);
    engine.SetCommentChars(commentOpen, commentClose, suppressComments);
    variableLaserPower = false;
    readBool("VariableLaserPower", variableLaserPower);
    variablePowerMode = variableLaserPower ? 2 : 0;

    // Cleared so that blocks of an earlier profile don't survive. Values that aren't strings are
    // skipped.
    profiles.blockOverrides.clear();
    const QJsonObject blocks = settings.value(QLatin1String("GCodeBlocks")).toObject();
    for (auto it = blocks.constBegin(); it != blocks.constEnd(); ++it)
        if (it.value().isString())
            profiles.blockOverrides.insert(it.key(), it.value().toString());
    // Comes after the overrides are filled: ApplyFlavor has to run again whenever they change, as
    // in StoreBlocks.
    profiles.LoadDefaults();
    profiles.ApplyFlavor(false);
}

void Protocol_GCode_Generic::SetDeviceProfile(DeviceProfile *p)
{
    profile = p;
    SelectFlavor();
    ReadGenericSettings();
}

// Connect calls this each time, so changes made to the profile take effect at the next connection.
void Protocol_GCode_Generic::LoadDeviceSettings()
{
    SelectFlavor();
    ReadGenericSettings();
    ReadUserPositionKeys();
    if (profile)
        profile->GetFloat("S_Scale", sScale);
    ReadJobKeys();
    // Flavour 4 writes power with three decimals and leaves the distance decimals as they are; the
    // others get three for distance and one for power.
    if (Flavor() == 4) {
        engine.powerDecimals = 3;
    } else {
        engine.distanceDecimals = 3;
        engine.powerDecimals = 1;
    }
}

// The flavour and the profile must both agree; without a profile only the flavour decides.
bool Protocol_GCode_Generic::AllowsComms()
{
    bool allowed = true;
    if (profile)
        profile->GetBool("AllowComms", allowed);
    return flavor.AllowComms && allowed;
}

// The old connection is replaced even when the new one is null or communication is not allowed; in
// those cases nothing is opened.
void Protocol_GCode_Generic::SetConnection(Connection *c)
{
    ReplaceConnection(c);
    if (!c || !AllowsComms())
        return;
    if (profile) {
        // GetFloat works on floats, so the integer settings pass through copies and are written
        // back only when it reports success.
        float baud = float(baudRate), buffer = float(targetBufferSize);
        if (profile->GetFloat("BaudRate", baud))
            baudRate = int(baud);
        profile->GetBool("EnableDTR", enableDTR);
        profile->GetBool("IsTextBased", textBased);
        profile->GetBool("UseHardwareFlow", useHardwareFlow);
        if (profile->GetFloat("TargetBufferSize", buffer))
            targetBufferSize = int(buffer);
        const QJsonValue port = profile->Settings.value(QLatin1String("TargetPort"));
        if (port.isString())
            targetPort = port.toString();
    }
    if (auto *serial = qobject_cast<Connection_Serial *>(c); serial && c->GetType() == 0) {
        serial->SetBaudRate(baudRate);
        serial->SetDTREnable(enableDTR);
        serial->SetTextLog(textBased);
        if (!targetPort.isEmpty())
            serial->SetPortOrIds(targetPort);
        serial->SetHardwareFlow(useHardwareFlow);
    }
    // Opened last, so that the port, baud rate and flow control set above are in place by then.
    c->Open();
}

// Can return null, and Connect starts the result without a check. The flavours handled here must
// therefore match the range 1 to 6 in CreateStreamingThreadAllowed; a new flavour has to be added
// to both.
Protocol_GCode_Thread *Protocol_GCode_Generic::CreateStreamingThread()
{
    switch (Flavor()) {
    case 1:
    case 2:
    case 3:
        return new Protocol_GCode_Thread_Grbl(this);
    case 4:
        return new Protocol_GCode_Thread_Smoothie(this);
    case 5:
    case 6:
        return new Protocol_GCode_Thread_Marlin(this);
    default:
        return nullptr; // the base flavour names no controller to talk to
    }
}

// True means that the streaming thread was started, not that the device has answered.
bool Protocol_GCode_Generic::Connect()
{
    LoadDeviceSettings();
    if (!connection)
        return false;
    // The old thread is stopped before the checks below, so a refused connection leaves no thread
    // streaming.
    StopThread();
    if (!CreateStreamingThreadAllowed())
        return false;
    if (!ConfirmDeviceScripts()) {
        PostMessage(QCoreApplication::translate("CoreGui/laser/protocol_gcode_generic", "The device's G-code templates were not accepted; not connecting"), 2);
        return false;
    }
    thread = CreateStreamingThread();
    thread->start(QThread::HighPriority);
    return true;
}

bool Protocol_GCode_Generic::CreateStreamingThreadAllowed()
{
    if (Flavor() >= 1 && Flavor() <= 6)
        return true;
    PostMessage(QCoreApplication::translate("CoreGui/laser/protocol_gcode_generic", "Choose a G-code flavour for this device before connecting"), 2);
    return false;
}

// Lists only the overrides that the engine knows and whose text differs from the default. The map
// is ordered by key, so the same set of blocks gives the same text, whatever order they were added
// in.
QString Protocol_GCode_Generic::DeviceScriptListing()
{
    QString listing;
    for (auto it = profiles.blockOverrides.cbegin(); it != profiles.blockOverrides.cend(); ++it) {
        GCodeBlock block;
        if (!engine.FindBlock(it.key(), block) || block.text == block.defaultText)
            continue;
        // Both values go into one arg call, so a "%1" or "%2" inside a template is kept as text
        // and not taken for a placeholder.
        listing += QStringLiteral("%1:\n%2\n\n").arg(it.key(), block.text);
    }
    return listing;
}

// Returns 2 when the templates are refused; the callers here take anything but 0 as a failure.
int Protocol_GCode_Generic::SendJob(const QByteArray &bytes, bool fromFile, bool command)
{
    // Commands are made of the templates too.
    if (!ConfirmDeviceScripts())
        return 2;
    return Protocol_GCode_Base::SendJob(bytes, fromFile, command);
}

// The order matters: the templates are put to ConfirmDeviceScripts only once the device is idle
// and connected.
bool Protocol_GCode_Generic::CanSend()
{
    return !IsBusy() && IsConnected() && ConfirmDeviceScripts();
}

// Keeps only real changes. An empty text or one equal to the default is dropped, so that block
// goes back to its default; a name the engine doesn't know is kept if it has text. The profile and
// the override map receive the same set.
void Protocol_GCode_Generic::StoreBlocks(const QMap<QString, QString> &edited)
{
    QMap<QString, QVariant> kept;
    QJsonObject stored;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        GCodeBlock block;
        if (it.value().isEmpty()
            || (engine.FindBlock(it.key(), block) && block.defaultText == it.value()))
            continue;
        kept.insert(it.key(), it.value());
        stored.insert(it.key(), it.value());
    }
    profiles.blockOverrides = kept;
    if (profile)
        profile->Settings.insert(QStringLiteral("GCodeBlocks"), stored);
    profiles.ApplyFlavor(false);
    // Taken after ApplyFlavor, because the listing reads the texts held by the engine and not the
    // edited map.
    approvedScripts = DeviceScriptListing(); // written by the user in the block editor
}

QMap<QString, QString> Protocol_GCode_Generic::CustomBlocks() const
{
    QMap<QString, QString> out;
    for (auto it = profiles.blockOverrides.cbegin(); it != profiles.blockOverrides.cend(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

// With "(" and ")" the text "Layer 1" becomes "(Layer 1)" and a newline; with the default
// characters it becomes ";Layer 1". Suppressed comments give no bytes at all, not even an empty
// line.
QByteArray Protocol_GCode_Generic::CommentLine(const QString &text) const
{
    if (suppressComments)
        return QByteArray();
    QString line = commentOpen + text;
    if (!commentClose.isNull())
        line += commentClose;
    return line.toUtf8() + '\n';
}

void Protocol_GCode_Generic::OnIdleAfterConnect()
{
    const QByteArray text = CommandText("on_connect");
    if (!text.isEmpty())
        SendRawCommand(text, false);
}

bool Protocol_GCode_Generic::Home(float speed)
{
    if (!CanSend())
        return false;
    commandVars.Set(TemplateVarSet::Speed, speed);
    // An empty template sends nothing and makes the call return false.
    const QByteArray text = Render("home", commandVars, true);
    return !text.isEmpty() && SendCommandWithTimeout(text, false);
}

bool Protocol_GCode_Generic::FocusZ(float speed)
{
    if (!CanSend())
        return false;
    ApplyZFocusOffset();
    commandVars.Set(TemplateVarSet::Speed, speed);
    const QByteArray text = Render("focus_z", commandVars, true);
    return !text.isEmpty() && SendCommandWithTimeout(text, false);
}

// The values come from the reported position that the query's reply updates, so they are copied
// only after the command succeeds. On failure the caller's variables stay untouched.
bool Protocol_GCode_Generic::GetPosition(float &x, float &y, float &z, float &u)
{
    if (!CanSend())
        return false;
    ResetTemplateVars(commandVars);
    const QByteArray text = Render("get_pos", commandVars, true);
    if (text.isEmpty() || !SendCommandWithTimeout(text, true))
        return false;
    x = reportedX;
    y = reportedY;
    z = reportedZ;
    u = reportedA;
    return true;
}

bool Protocol_GCode_Generic::ProbeZ()
{
    if (!CanSend())
        return false;
    ResetTemplateVars(commandVars);
    commandVars.Set(TemplateVarSet::ZProbe, ZProbeOffset());
    return SendJob(Render("probe_z", commandVars), false, true) == 0;
}

bool Protocol_GCode_Generic::ZeroWorkOffset(int axis)
{
    qCDebug(lcKerfXpert) << "zero" << axis;
    // axis + 1 is the index into names: -1 gives zero_all, 0 gives zero_x and 2 gives zero_z. The
    // range check keeps the index inside the array.
    if (axis < -1 || axis > 2 || !CanSend())
        return false;
    static const char *const names[] = {"zero_all", "zero_x", "zero_y", "zero_z"};
    ResetTemplateVars(commandVars);
    return SendJob(Render(names[axis + 1], commandVars), false, true) == 0;
}

// Must come before a move is rendered, because it also sets the number of decimals the engine
// writes. Inches (G20) get four and millimetres (G21) three, since 0.001 inch would be a coarse
// step of 0.0254 mm. metricOnly keeps G21 whatever units are displayed.
void Protocol_GCode_Generic::AppendUnitsLine(QByteArray &out, bool metricOnly)
{
    if (!metricOnly && DisplayUnitIndex > 1) {
        out += "G20 ";
        coordDecimals = 4;
    } else {
        out += "G21 ";
        coordDecimals = 3;
    }
    engine.distanceDecimals = coordDecimals;
    out += "G54\n";
}

void Protocol_GCode_Generic::EndJogText(float power, QByteArray &out)
{
    out += "G90\n";
    // Set along with the G90 above, so the closing templates see the mode the machine is really
    // in.
    commandVars.Set(TemplateVarSet::Mode, 1);
    // A move made with the beam on ends with it off: nothing may leave the laser firing.
    if (power != 0.0f) {
        out += Render("fire_off", commandVars);
        out += Render("tool_off", commandVars);
    }
    out += Render("end_cmd", commandVars);
}

bool Protocol_GCode_Generic::SendJogText(const QByteArray &text)
{
    qCDebug(lcKerfXpert).noquote() << text;
    return SendJob(text, false, true) == 0;
}

bool Protocol_GCode_Generic::MoveZ(float z, float speed, float power, bool absolute)
{
    // With GRBL's own jog command the base class does the move; the templates are used otherwise,
    // and so is the sign change below, which turns a Z of 5 into -5.
    if (SupportsGrblJog() && grblJogCommand)
        return Protocol_GCode::MoveZ(z, speed, power, absolute);
    bool negative = false;
    if (profile)
        profile->GetBool("NegativeZ", negative);
    return JogOneAxis(TemplateVarSet::Z, negative ? -z : z, false, speed, power, absolute);
}

bool Protocol_GCode_Generic::MoveU(float a, float speed, float power, bool absolute)
{
    if (SupportsGrblJog() && grblJogCommand)
        return Protocol_GCode::MoveU(a, speed, power, absolute);
    return JogOneAxis(TemplateVarSet::Rotary, a, true, speed, power, absolute);
}

// A speed of 0 picks move_rapid and leaves speed and power unset; any other speed picks move_cut
// with both. At an sScale of 1000, a power of 20 percent is passed as 200.
bool Protocol_GCode_Generic::JogOneAxis(int id, float value, bool metricOnly, float speed,
                                        float power, bool absolute)
{
    if (!CanSend())
        return false;
    ResetTemplateVars(commandVars);
    QByteArray out;
    AppendUnitsLine(out, metricOnly);
    out += absolute ? "G90\n" : "G91\n";
    commandVars.Set(TemplateVarSet::Mode, absolute ? 1 : 0);
    commandVars.Set(id, value);
    if (speed != 0.0f) {
        commandVars.Set(TemplateVarSet::Speed, speed);
        commandVars.Set(TemplateVarSet::Power, power / 100.0f * sScale);
    }
    out += Render(speed != 0.0f ? "move_cut" : "move_rapid", commandVars);
    EndJogText(power, out);
    return SendJogText(out);
}

bool Protocol_GCode_Generic::MoveTo(float x, float y, float speed, float power, bool absolute)
{
    if (SupportsGrblJog() && grblJogCommand)
        return Protocol_GCode::MoveTo(x, y, speed, power, absolute);
    // The negative Z speed is the mark for "no Z move", so the Z of 0 passed along with it is
    // never written.
    return MoveToXYZ(x, y, 0.0f, speed, -1.0f, power, absolute);
}

bool Protocol_GCode_Generic::MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed,
                                       float power, bool absolute)
{
    if (!CanSend())
        return false;
    const bool withZ = zSpeed >= 0.0f; // MoveTo passes no Z move
    ResetTemplateVars(commandVars);
    QByteArray out;
    AppendUnitsLine(out);
    out += absolute ? "G90\n" : "G91\n";
    commandVars.Set(TemplateVarSet::Mode, absolute ? 1 : 0);
    const float s = power / 100.0f * sScale;
    // A call without Z writes its XY move even for 0,0, as otherwise the text would hold no move.
    if (!withZ || x != 0.0f || y != 0.0f) {
        commandVars.Set(TemplateVarSet::X, x);
        commandVars.Set(TemplateVarSet::Y, y);
        if (xySpeed != 0.0f) {
            commandVars.Set(TemplateVarSet::Speed, xySpeed);
            commandVars.Set(TemplateVarSet::Power, s);
        }
        out += Render(xySpeed != 0.0f ? "move_cut" : "move_rapid", commandVars);
    }
    if (withZ) {
        // The reset drops the X, Y, speed and power of the first move, so that the second one
        // carries only Z. The mode is saved across it, because the G90 or G91 written above still
        // applies.
        const float mode = commandVars.vars[TemplateVarSet::Mode].value;
        ResetTemplateVars(commandVars);
        commandVars.Set(TemplateVarSet::Mode, mode);
        commandVars.Set(TemplateVarSet::Z, z);
        if (zSpeed != 0.0f)
            commandVars.Set(TemplateVarSet::Speed, zSpeed);
        out += Render(zSpeed != 0.0f ? "move_cut" : "move_rapid", commandVars);
    }
    // Called once after both moves, so the beam-off blocks follow the last of them.
    EndJogText(power, out);
    return SendJogText(out);
}

bool Protocol_GCode_Generic::SetFinishPositionHere()
{
    // The literal status query, whatever the "get_pos" template says.
    return SetFinishPositionFromQuery(QByteArrayLiteral("?\n"), true);
}
