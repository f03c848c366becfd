/*
 * Holds the answers a back-end gives for operations it does not override: mostly a refusal that
 * leaves the reference arguments as the caller had them. A few defaults do real work by calling
 * other virtuals, so overriding MoveX, MoveY, MoveZ, GetPosition or GenerateCuts also changes the
 * combined operations built on them. Cylinder correction keeps its state partly in this object and
 * partly in the device profile. The rest turns machine and link states into translated texts and
 * routes questions from protocol code to a handler or to AskYesNo.
 */
#include "CoreGui/laser/Protocol.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "jobs/MotionSimParams.h"

#include <QCoreApplication>

#include <atomic>

Protocol::Protocol() = default;
// The profile, callback and connection are plain pointers that are not deleted here, so their
// owners have to release them.
Protocol::~Protocol() = default;

bool Protocol::GetUDPPorts(quint16 &, quint16 &) { return false; }
bool Protocol::GetTCPPort(quint16 &) { return false; }
bool Protocol::AppendUsbIds(QVector<quint32> &) { return false; }
void Protocol::SetJogAxisMapping(bool, bool) {}
void Protocol::GetMachineSettingsTable(MachineSettingTable &) {}
bool Protocol::ReadMachineSettings(MachineSettingValues &) { return false; }
bool Protocol::WriteMachineSettings(const MachineSettingValues &) { return false; }

// Groups the values by setting number: an id of 65536 or more belongs to setting id >> 16, a
// smaller one is its own setting. Ids 5, 196609 and 196610 give two steps, first {196609, 196610}
// for setting 3, then {5}. A plain id 3 would join the first step. Empty input gives no steps.
QVector<MachineSettingValues> Protocol::MachineSettingWriteSteps(const MachineSettingValues &values)
{
    // The map's key order makes the steps run by ascending setting number, whatever the ids of the
    // parts are.
    QMap<qint32, MachineSettingValues> bySetting;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        bySetting[it.key() >= 65536 ? it.key() >> 16 : it.key()].insert(it.key(), it.value());
    return bySetting.values().toVector();
}
bool Protocol::GetMotionParams(MotionSimParams &) { return false; }
bool Protocol::GetControllerInfo(QString &) { return false; }
void Protocol::SetBaudRate(int) {}
bool Protocol::GetUserOrigin(float &, float &) { return false; }
bool Protocol::SendRawCommand(const QByteArray &, bool) { return false; }
bool Protocol::ExternalStopPressed(int &, int &, int &) { return false; }
void Protocol::SetSMax(float) {}
QByteArray Protocol::GetFireOnCommand(float) { return QByteArray(); }
bool Protocol::GetRotarySettings(bool &, int &, float &, float &) { return false; }
bool Protocol::SetRotarySettings(bool, int, float, float) { return false; }
bool Protocol::GetRotaryEnabled(bool &) { return false; }
bool Protocol::SetRotaryEnabled(bool) { return false; }
bool Protocol::GetGalvoRotary(GalvoRotarySettings &) { return false; }
bool Protocol::SetGalvoRotary(const GalvoRotarySettings &) { return false; }
bool Protocol::MoveExternalAxis(int, int, int, int, int, bool) { return false; }
int Protocol::GetExternalAxisPosition(int, int, float &) { return 0; }
bool Protocol::GetExternalAxis(ExternalAxisSettings &, int) { return false; }
bool Protocol::SetExternalAxis(const ExternalAxisSettings &, int) { return false; }

bool Protocol::GetCylinderCorrection(bool &enabled, int &axis, float &diameter, float &focus,
                                     bool &convex)
{
    if (!profile)
        return false;
    enabled = cylinderCorrectionEnabled;
    // The defaults go in before the profile reads, whose results are not checked: a key the
    // profile does not have keeps the value set here.
    axis = 0;
    diameter = 50.0f;
    focus = 100.0f;
    convex = true;
    profile->GetInt("ccAxis", axis);
    profile->GetFloat("ccDiameter", diameter);
    profile->GetFloat("ccFocus", focus);
    profile->GetBool("ccConvex", convex);
    return true;
}

// Only the four geometry values reach the profile. The switch stays in this object, so a newly
// made protocol starts with the correction off even when the profile has an axis and diameter
// stored.
bool Protocol::SetCylinderCorrection(bool enabled, int axis, float diameter, float focus,
                                     bool convex)
{
    if (!profile)
        return false;
    cylinderCorrectionEnabled = enabled;
    profile->SetInt("ccAxis", axis);
    profile->SetFloat("ccDiameter", diameter);
    profile->SetFloat("ccFocus", focus);
    profile->SetBool("ccConvex", convex);
    return true;
}

bool Protocol::GetCylinderCorrectionEnabled(bool &enabled)
{
    if (!profile)
        return false;
    enabled = cylinderCorrectionEnabled;
    return true;
}

// Changes the switch alone; the stored axis, diameter, focus and direction stay for the next time
// it is turned on.
bool Protocol::SetCylinderCorrectionEnabled(bool enabled)
{
    if (!profile)
        return false;
    cylinderCorrectionEnabled = enabled;
    return true;
}

bool Protocol::Frame(const Rect2 &, const JobOptions &, float, float, bool, bool) { return false; }

bool Protocol::ShowTightFrame(const QVector<Point2> &, const JobOptions &, float, float, bool,
                              bool)
{
    return false;
}

float Protocol::UpdateRedLightFrame(const QString &, const QVector<float> &) { return 0.0f; }
void Protocol::SetRedLight(bool) {}

// Goes through the back-end's full position read and drops z and u. A failed read returns false,
// and x and y are then whatever GetPosition left in them.
bool Protocol::GetPositionXY(float &x, float &y)
{
    float z = 0.0f, u = 0.0f;
    return GetPosition(x, y, z, u);
}

bool Protocol::MoveU(float, float, float, bool) { return false; }

// One capable axis group is enough, so true does not mean that a particular axis can jog
// continuously; ask the XY, Z or A query for that.
bool Protocol::SupportsContinuousJog()
{
    return SupportsContinuousJogXY() || SupportsContinuousJogZ() || SupportsContinuousJogA();
}

bool Protocol::StartContinuousJog(char, int, float) { return false; }
bool Protocol::StopContinuousJog(char, int) { return false; }

// A failed move stops the sequence: the later axes are not sent.
bool Protocol::MoveTo(float x, float y, float speed, float power, bool absolute)
{
    return MoveX(x, speed, power, absolute) && MoveY(y, speed, power, absolute);
}

// X goes first, then Y, then Z at its own speed. If Y is refused, Z is not sent, but the X move
// already accepted is not taken back, so false can leave the head partly moved.
bool Protocol::MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                         bool absolute)
{
    return MoveX(x, xySpeed, power, absolute) && MoveY(y, xySpeed, power, absolute)
        && MoveZ(z, zSpeed, power, absolute);
}

bool Protocol::SupportsWorkOffsetZero(int) { return false; }
bool Protocol::ZeroWorkOffset(int) { return false; }
bool Protocol::AdjustSpeedOverride(int) { return false; }
bool Protocol::AdjustPowerOverride(int) { return false; }
bool Protocol::FocusZ(float) { return false; }
void Protocol::SetJobTimeEstimate(float) {}

// A back-end without a separate galvo encoder produces the same bytes as for GenerateCuts.
bool Protocol::GenerateCutsGalvo(CutPlan *plan, const JobOptions &options, QByteArray &out,
                                 bool forFile)
{
    return GenerateCuts(plan, options, out, forFile);
}

bool Protocol::ReadScanOffsets(QVector<ReverseInterval> &) { return false; }
bool Protocol::WriteScanOffsets(const QVector<ReverseInterval> &) { return false; }
bool Protocol::ListFiles(ControllerFileList &, int) { return false; }
// 2 means failed here; 0 would tell the caller that the job was stored.
int Protocol::UploadJob(const QByteArray &, int, int) { return 2; }
bool Protocol::RunFileByIndex(int) { return false; }
bool Protocol::RunFileByName(const QString &) { return false; }
bool Protocol::CalcFileTimeByIndex(int) { return false; }
bool Protocol::CalcFileTimeByName(const QString &) { return false; }
bool Protocol::DeleteFileByIndex(int) { return false; }
bool Protocol::DeleteFileByName(const QString &) { return false; }
bool Protocol::IsQuietError(const QString &) { return false; }

QMap<char, qint32> Protocol::GetAxisStepSettings(const MachineSettingValues &)
{
    return {};
}

// Asks the link itself, unlike IsReady, which by default follows IsConnected and is true even
// without a connection.
bool Protocol::IsConnectionReady()
{
    return connection && connection->IsReady();
}

void Protocol::PostMessage(const QString &text, int kind)
{
    if (messageCallback)
        messageCallback->PostMessage(text, kind);
}

namespace {

// The texts are untranslated literals, marked for extraction and translated only when JobRefusal
// returns them, so they follow the language in use at that moment. The context in the marks has to
// match the one used there.
struct Refusal
{
    Protocol::MachineState state;
    const char *title;
    const char *text;
};

// The states that block a job. Unknown, Idle and Moving have no row and so do not refuse one; a
// state added to MachineState without a row here would not either.
const Refusal kJobRefusals[] = {
    {Protocol::MachineState::NoReplyYet, QT_TRANSLATE_NOOP("protocol", "Controller not answering"),
     QT_TRANSLATE_NOOP("protocol", "The port is open, but the controller has not answered.\nCheck "
                                   "that it is switched on and that the baud rate of the device is right.")},
    {Protocol::MachineState::NotAnswering, QT_TRANSLATE_NOOP("protocol", "Controller not answering"),
     QT_TRANSLATE_NOOP("protocol", "The controller stopped answering.\nCheck the machine; it may have "
                                   "to be switched off and on again.")},
    {Protocol::MachineState::Alarm, QT_TRANSLATE_NOOP("protocol", "Machine in alarm"),
     QT_TRANSLATE_NOOP("protocol", "The controller is in alarm and runs no job.\nCheck the machine, "
                                   "then home it, or unlock it with Unlock (or by sending $X from the console).")},
    {Protocol::MachineState::Hold, QT_TRANSLATE_NOOP("protocol", "Machine on hold"),
     QT_TRANSLATE_NOOP("protocol", "The controller is holding its moves.\nResume it by sending ~ "
                                   "from the console, or reset it with Stop.")},
    {Protocol::MachineState::Door, QT_TRANSLATE_NOOP("protocol", "Cannot start with door open"),
     QT_TRANSLATE_NOOP("protocol", "The controller reports the safety door open.\nClose the door, "
                                   "then resume it by sending ~ from the console.")},
    {Protocol::MachineState::Sleep, QT_TRANSLATE_NOOP("protocol", "Machine asleep"),
     QT_TRANSLATE_NOOP("protocol", "The controller is asleep.\nWake it with Stop (a reset) before "
                                   "starting a job.")},
};

} // namespace

// Any one of the three signs is enough. With the base answers (connected, state 1, no unanswered
// exchange) the controller counts as reachable.
bool Protocol::ControllerUnreachable()
{
    // The connection state, not the open link: a DSP link is open only while a command
    // holds it, and its last answer says whether the controller is there.
    return !IsReady() || GetConnectionState() == 0 || LastExchangeUnanswered();
}

// The galvo test comes before the link kind, so a galvo back-end gets its own text whatever
// connection it holds.
QString Protocol::NotConnectedText()
{
    if (IsGalvo())
        return QCoreApplication::translate("protocol", "The galvo board is not connected. Connect it by USB to this "
                                                       "computer, switch the laser on and make sure any required "
                                                       "drivers are installed.");
    // Without a connection the kind is -1, which matches no case and ends in the USB text of the
    // default branch.
    const int kind = connection ? connection->GetType() : -1;
    const char *text = nullptr;
    switch (kind) {
    case 2: case 3: case 4: case 7:
        text = QT_TRANSLATE_NOOP("protocol", "The laser is not connected: it does not answer at its network "
                                             "address. Switch it on, check its network cable and the address "
                                             "in the device's settings (Devices in the Laser window).");
        break;
    case 0: case 1:
        text = QT_TRANSLATE_NOOP("protocol", "The laser is not connected. Plug it in, switch it on and choose "
                                             "its port in the Laser window.");
        break;
    default:
        text = QT_TRANSLATE_NOOP("protocol", "The laser is not connected. Plug it in by USB, switch it on and "
                                             "make sure any required drivers are installed.");
        break;
    }
    return QCoreApplication::translate("protocol", text);
}

// Either pointer may be null when the caller wants only the answer or one of the texts. Alarm
// fills in "Machine in alarm" and returns true; Idle matches no row, returns false and leaves both
// strings unchanged.
bool Protocol::JobRefusal(MachineState state, QString *title, QString *text)
{
    for (const Refusal &r : kJobRefusals) {
        if (r.state != state)
            continue;
        if (title)
            *title = QCoreApplication::translate("protocol", r.title);
        if (text)
            *text = QCoreApplication::translate("protocol", r.text);
        return true;
    }
    return false;
}

// A null protocol counts as having no limits to offer: false, with the record unchanged.
bool GetProtocolMotionDefaults(MotionSimParams &params, Protocol *protocol)
{
    return protocol && protocol->GetMotionParams(params);
}

namespace {

// Atomic, so that setting the handler while another thread asks a question is not a data race.
std::atomic<ProtocolMessageBoxHandler> messageBoxHandler{nullptr};
}

// Setting null sends later questions to AskYesNo again.
void SetProtocolMessageBoxHandler(ProtocolMessageBoxHandler handler)
{
    messageBoxHandler = handler;
}

bool ShowMessageBoxForProtocol(const QString &title, const QString &text, bool question,
                               bool defaultYes)
{
    // Read once into a local, so the pointer tested is the one called even if the handler is
    // replaced in between.
    const ProtocolMessageBoxHandler handler = messageBoxHandler;
    if (handler)
        return handler(title, text, question, defaultYes);
    return AskYesNo(title, text, question, defaultYes);
}

void Protocol::SetLiveFramePath(const FramePath &, const Point2 &)
{
}
