#pragma once

#include "CoreGui/laser/MachineSetting.h"
#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class Connection;
class CutPlan;
class DeviceProfile;
class ProtocolMsgCallback;
struct ExternalAxisSettings;
struct FramePath;
struct GalvoRotarySettings;
struct JobOptions;
struct MotionSimParams;
struct ReverseInterval;

// One job file kept in a controller's memory: its name and an information text (a running
// time, or empty where the controller gives none), both as the controller's bytes.
struct ControllerFile
{
    QByteArray name;
    QByteArray info;
};
using ControllerFileList = QVector<ControllerFile>;

// One machine back-end per selected device. Callers decide from the answers of these
// operations, never from the concrete class; every operation has a default, so a
// back-end overrides only what its device has. All calls come from the GUI thread.
class Protocol : public QObject
{
    Q_OBJECT
public:
    Protocol();
    ~Protocol() override;

    // Ports of a UDP link: the local one is bound, replies come from the remote one.
    virtual bool GetUDPPorts(quint16 &localPort, quint16 &remotePort);
    virtual bool GetTCPPort(quint16 &port);
    // Appends vendor * 65536 + product for each USB id the device type answers on.
    virtual bool AppendUsbIds(QVector<quint32> &ids);
    // Stores the link and configures it for the device; null configures nothing.
    virtual void SetConnection(Connection *connection) = 0;
    virtual void LoadDeviceSettings() {}
    virtual void SetDeviceProfile(DeviceProfile *profile) { this->profile = profile; }
    virtual void SetJogAxisMapping(bool swapXY, bool negativeWorkspace);
    virtual bool AllowsComms() { return true; }
    virtual bool Connect() = 0;
    // The registered device-type name.
    virtual QString GetName() = 0;
    virtual bool IsGrblDialect() { return false; }
    virtual bool IsTemplateDriven() { return false; }
    virtual bool IsXToolDevice() { return false; }
    virtual int GetLaserCount() { return 1; }
    // Tubes in use: bit 0 the first, bit 1 the second.
    virtual int GetLaserMask() { return 1; }
    virtual bool HasMachineSettings() { return false; }
    virtual void GetMachineSettingsTable(MachineSettingTable &table);
    virtual bool ReadMachineSettings(MachineSettingValues &values);
    virtual bool WriteMachineSettings(const MachineSettingValues &values);
    // The values of one write cut into the steps that go to WriteMachineSettings one after
    // another, in order: each step one setting with its parts (an id >> 16 names the part's
    // setting). A caller that stops at a refused step knows what the controller took.
    virtual QVector<MachineSettingValues> MachineSettingWriteSteps(const MachineSettingValues &values);
    virtual bool CanReadMotionParams() { return false; }
    // Fills the record from the controller or the type's limits; false leaves it unchanged.
    virtual bool GetMotionParams(MotionSimParams &params);
    virtual bool UsesDTR() { return false; }
    virtual bool HasControllerInfo() { return false; }
    virtual bool GetControllerInfo(QString &text);
    virtual bool HasBaudRateSetting() { return false; }
    virtual int GetBaudRate() { return 0; }
    virtual void SetBaudRate(int rate);
    virtual bool FindsPortItself() { return true; }
    virtual bool SupportsGCodeClustering() { return false; }
    virtual bool SupportsStartFromModes() { return true; }
    virtual bool HasControllerOriginMode() { return false; }
    virtual bool SupportsUserOrigin() { return false; }
    virtual bool SetUserOriginHere() { return false; }
    virtual bool ClearUserOrigin() { return false; }
    virtual bool SupportsGoToOrigin() { return false; }
    virtual bool GetUserOrigin(float &x, float &y);
    virtual bool SupportsFinishPosition() { return false; }
    virtual bool SetFinishPositionHere() { return false; }
    virtual bool ControllerChecksBounds() { return false; }
    virtual bool SupportsFrameBoundsCheck() { return false; }
    virtual bool SupportsZAxis() { return false; }
    virtual bool SupportsZJog() { return SupportsZAxis(); }
    virtual bool DefaultRelativeZOnly() { return SupportsZAxis(); }
    virtual bool SupportsNegativeZ() { return true; }
    virtual bool SupportsAutoFocus() { return SupportsZAxis(); }
    virtual bool SupportsAJog() { return false; }
    virtual bool SupportsUAxis() { return false; }
    virtual bool SupportsMaterialHeight() { return false; }
    virtual bool SupportsSupportHeight() { return false; }
    virtual bool SupportsSkipWhite() { return false; }
    virtual bool HasConsole() { return false; }
    virtual bool SendRawCommand(const QByteArray &bytes, bool wait);
    // Whether the serial link should run its own I/O thread.
    virtual bool UsesAsyncSerial() { return HasConsole(); }
    virtual bool IsGalvo() { return false; }
    virtual bool HasFinePulseWidth() { return false; }
    virtual bool ExternalFramePressed() { return false; }
    virtual bool ExternalStartPressed() { return false; }
    virtual bool ExternalStopPressed(int &a, int &b, int &c);
    virtual bool SupportsConstantPower() { return false; }
    virtual bool SupportsCutThrough() { return false; }
    virtual bool SupportsStartEndPause() { return SupportsCutThrough(); }
    virtual bool SupportsDotMode() { return false; }
    virtual bool SupportsOverscan() { return false; }
    virtual bool SupportsG0Overscan() { return false; }
    virtual bool SupportsOutlineFrame() { return false; }
    virtual bool UsesMinPower() { return false; }
    virtual bool SupportsFrequency() { return false; }
    virtual bool SupportsPulseWidth() { return false; }
    virtual bool PowerAdjustable() { return true; }
    virtual bool SupportsPPI() { return false; }
    virtual bool SupportsAirAssistPower() { return false; }
    virtual bool SupportsAutoAirAssist() { return false; }
    virtual bool NoFastPause() { return true; }
    virtual bool SupportsDefaultSpeed() { return false; }
    virtual bool SupportsDefaultPower() { return false; }
    virtual bool SupportsJobStartDelay() { return false; }
    virtual bool SupportsJobEndDelay() { return false; }
    virtual bool SupportsNetworkTimeout() { return false; }
    virtual bool SupportsFloodFill() { return true; }
    virtual bool UsesSValue() { return false; }
    virtual float GetSMax() { return 1.0f; }
    virtual void SetSMax(float value);
    virtual bool HasToolIndex() { return false; }
    virtual bool HasLaserControlChoice() { return false; }
    virtual bool HasInlinePower() { return false; }
    virtual bool SupportsTestFire() { return false; }
    virtual bool SupportsAirAssistCodes() { return false; }
    virtual QByteArray GetFireOnCommand(float power);
    virtual QByteArray GetFireOffCommand() { return QByteArray(); }
    virtual bool SupportsRotaryAxis(int axis) { return axis >= 1 && axis <= 3; }
    // 0 unusable, 1 fixed, 2 configurable.
    virtual int GetRotaryAxisMode(int axis) { return axis == 3 ? 1 : 0; }
    virtual bool SupportsFeeder() { return false; }
    virtual bool FeederHasFeedFirst() { return false; }
    virtual bool FeederHasFeedPause() { return false; }
    virtual bool FeederHasRepeat() { return false; }
    virtual bool SupportsRotary() { return true; }
    virtual bool RotaryNeedsConnection() { return false; }
    virtual bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter);
    virtual bool SetRotarySettings(bool enabled, int axis, float steps, float diameter);
    virtual bool GetRotaryEnabled(bool &enabled);
    virtual bool SetRotaryEnabled(bool enabled);
    virtual bool GetGalvoRotary(GalvoRotarySettings &settings);
    virtual bool SetGalvoRotary(const GalvoRotarySettings &settings);
    virtual bool MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTimeMs,
                                  int steps, bool reset);
    virtual int GetExternalAxisPosition(int axis, int unit, float &value);
    virtual bool ExternalAxisBusy() { return false; }
    virtual bool GetExternalAxis(ExternalAxisSettings &settings, int axis);
    virtual bool SetExternalAxis(const ExternalAxisSettings &settings, int axis);
    virtual bool SupportsCylinderCorrection() { return false; }
    // Enabled from the protocol's switch, the rest from "ccAxis", "ccDiameter", "ccFocus",
    // "ccConvex" (defaults 0, 50, 100, true). The four calls are false without a profile.
    virtual bool GetCylinderCorrection(bool &enabled, int &axis, float &diameter, float &focus,
                                       bool &convex);
    virtual bool SetCylinderCorrection(bool enabled, int axis, float diameter, float focus,
                                       bool convex);
    virtual bool GetCylinderCorrectionEnabled(bool &enabled);
    virtual bool SetCylinderCorrectionEnabled(bool enabled);
    virtual bool InvertZJog() { return false; }
    virtual bool IsConnected() { return true; }
    // Counts the links made to a controller since this protocol was made. Another value means
    // the link dropped and was made again: the controller may have restarted, or be another
    // one on the same port.
    virtual quint64 LinksMade() { return 0; }
    // 0 for the status strip's Disconnected.
    virtual int GetConnectionState() { return IsConnected() ? 1 : 0; }
    virtual bool IsBusy() { return false; }
    virtual bool IsReady() { return IsConnected(); }
    // What the controller last said of itself. Devices that report nothing stay Unknown.
    enum class MachineState { Unknown, NoReplyYet, NotAnswering, Idle, Moving, Hold, Door, Alarm, Sleep };
    virtual MachineState GetMachineState() { return MachineState::Unknown; }
    // Why no job can start in that state, as a title and a text for the user; false when
    // one can.
    static bool JobRefusal(MachineState state, QString *title, QString *text);
    // True while the last packet sent to the controller got no answer at all (a network
    // controller that is off or at another address); links that know their peer say false.
    virtual bool LastExchangeUnanswered() { return false; }
    // Not connected, or the controller not answering.
    bool ControllerUnreachable();
    // Why a machine command could not reach the laser, and how to connect it, for the link
    // the protocol has.
    QString NotConnectedText();
    // -1 while unknown.
    virtual float GetProgress() { return -1.0f; }
    virtual float GetElapsedSeconds() { return -1.0f; }
    virtual float GetRemainingSeconds() { return -1.0f; }
    virtual bool IsPaused() { return false; }
    virtual bool Pause() { return false; }
    virtual bool Resume() { return false; }
    virtual bool Stop() { return false; }
    virtual bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
                       bool keepLaserOn, bool wait);
    virtual bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options,
                                float speed, float power, bool keepLaserOn, bool wait);
    virtual bool SupportsContinuousFrame() { return false; }
    // Live framing: the pointer traces the path over and over, each polyline shifted by the
    // offset (mm). Only galvo back-ends trace; the base class does nothing.
    virtual void BeginLiveFrame() {}
    virtual void SetLiveFramePath(const FramePath &path, const Point2 &offset);
    virtual void RunLiveFrame() {}
    virtual void EndLiveFrame() {}
    virtual bool UsesRedLightFrame() { return false; }
    virtual void StartRedLightFrame() {}
    virtual float UpdateRedLightFrame(const QString &text, const QVector<float> &values);
    virtual void RestartRedLightFrame() {}
    virtual void StopRedLightFrame() {}
    virtual void SetRedLight(bool on);
    virtual bool GetPosition(float &x, float &y, float &z, float &u) = 0;
    virtual bool GetPositionXY(float &x, float &y);
    // Absolute: to the value; otherwise by it.
    virtual bool MoveX(float x, float speed, float power, bool absolute) = 0;
    virtual bool MoveY(float y, float speed, float power, bool absolute) = 0;
    virtual bool MoveZ(float z, float speed, float power, bool absolute) = 0;
    virtual bool MoveU(float a, float speed, float power, bool absolute);
    virtual bool SupportsJogXY() { return true; }
    virtual bool SupportsJogZ() { return true; }
    virtual bool SupportsJogA() { return true; }
    virtual bool SupportsContinuousJogXY() { return false; }
    virtual bool SupportsContinuousJogZ() { return false; }
    virtual bool SupportsContinuousJogA() { return false; }
    virtual bool SupportsContinuousJog();
    // axis 'X', 'Y', 'Z' or 'A'.
    virtual bool StartContinuousJog(char axis, int direction, float speed);
    virtual bool StopContinuousJog(char axis, int direction);
    virtual bool MoveTo(float x, float y, float speed, float power, bool absolute);
    virtual bool MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                           bool absolute);
    virtual bool SupportsWorkOffsetZero(int axis);
    virtual bool ZeroWorkOffset(int axis);
    virtual bool HasOverrideControls() { return false; }
    virtual bool AdjustSpeedOverride(int step);
    virtual bool AdjustPowerOverride(int step);
    virtual bool CanSaveJobFile() { return true; }
    virtual QString GetJobFileType() = 0;
    virtual QStringList GetJobFileExtensions() = 0;
    virtual bool Home(float speed) = 0;
    virtual bool FocusZ(float value);
    virtual void SetJobTimeEstimate(float seconds);
    // 0 sent, 1 stopped by the user, 2 failed or busy. command: a machine command, not a job.
    virtual int SendJob(const QByteArray &bytes, bool fromFile, bool command) = 0;
    virtual bool GenerateCutsGalvo(CutPlan *plan, const JobOptions &options, QByteArray &out,
                                   bool forFile);
    // Appends the plan encoded as device bytes; forFile: the form saved as a job file.
    virtual bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                              bool forFile) = 0;
    virtual bool HasScanOffsets() { return false; }
    virtual bool ReadScanOffsets(QVector<ReverseInterval> &rows);
    virtual bool WriteScanOffsets(const QVector<ReverseInterval> &rows);
    virtual bool SupportsControllerFiles() { return false; }
    virtual bool SupportsFileDownload() { return false; }
    virtual bool SupportsFileTimeCalc() { return false; }
    // flags nonzero: with the running times where the controller keeps them.
    virtual bool ListFiles(ControllerFileList &files, int flags);
    // 0 stored, 1 stopped by the user, 2 failed. fromFile: the bytes come from a saved job
    // file; startAfter: run the stored file once it is complete.
    virtual int UploadJob(const QByteArray &bytes, int fromFile, int startAfter);
    virtual bool FilesByIndex() { return false; }
    virtual bool RunFileByIndex(int index);
    virtual bool RunFileByName(const QString &name);
    virtual bool CalcFileTimeByIndex(int index);
    virtual bool CalcFileTimeByName(const QString &name);
    virtual bool DeleteFileByIndex(int index);
    virtual bool DeleteFileByName(const QString &name);
    virtual bool DeleteAllFiles() { return false; }
    // An error reply that must not raise the console.
    virtual bool IsQuietError(const QString &text);
    virtual bool SupportsAxisCalibration() { return false; }
    virtual QMap<char, qint32> GetAxisStepSettings(const MachineSettingValues &values);
    virtual bool AxisScaleIsStepLength() { return false; }
    virtual bool SupportsZFocusOffset() { return false; }
    virtual float GetDefaultZFocusOffset() { return 0.0f; }
    virtual void ApplyZFocusOffset() {}
    virtual bool ProbeZ() { return false; }
    virtual int GetBoardStatusBits() { return 0; }
    // The controller's last 16-bit input word, a set bit an active input; 0 where none is read.
    virtual quint16 GetInputLevels() { return 0; }
    virtual bool DoorOpen() { return false; }

    // Protocol family answers that the job builder reads.
    virtual bool IsGCodeProtocol() { return false; }
    virtual bool SupportsPowerScale() { return false; }
    virtual bool IgnoresFastPausing() { return NoFastPause(); }

    // The link exists and reports a device present.
    bool IsConnectionReady();

    // Whether the protocol reports every command it sends; the caller then stores the flag.
    virtual bool SetVerbose(bool) { return HasConsole(); }
    std::atomic<bool> verboseConsole{false};

    void SetMessageCallback(ProtocolMsgCallback *callback) { messageCallback = callback; }
    ProtocolMsgCallback *MessageCallback() const { return messageCallback; }
    DeviceProfile *Profile() const { return profile; }
    Connection *GetConnection() const { return connection; }
    // To the callback when one is set; otherwise nowhere.
    void PostMessage(const QString &text, int kind);

protected:
    bool continuousJogActive = false;
    DeviceProfile *profile = nullptr;
    ProtocolMsgCallback *messageCallback = nullptr;
    Connection *connection = nullptr;
    bool cylinderCorrectionEnabled = false;
};

// Lets the protocol fill the record with its device type's limits; false leaves it as it was.
bool GetProtocolMotionDefaults(MotionSimParams &params, Protocol *protocol);

// A question or notice from protocol code. A handler set here answers it; without one it
// goes to the application's message box (AskYesNo), whose answer without a box (tests,
// headless runs) is the default: defaultYes for a question, true for a notice.
using ProtocolMessageBoxHandler = bool (*)(const QString &title, const QString &text,
                                           bool question, bool defaultYes);
void SetProtocolMessageBoxHandler(ProtocolMessageBoxHandler handler);
bool ShowMessageBoxForProtocol(const QString &title, const QString &text, bool question,
                               bool defaultYes);
