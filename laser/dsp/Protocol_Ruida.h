#pragma once

#include "CoreGui/laser/Protocol.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/DspProgress.h"
#include "laser/dsp/DspSettings.h"

class CutSetting;
class PathShape;
class Shape;
struct SubLayer;

// Ruida controllers and their relatives: scrambled request-and-acknowledge packets on the
// caller's thread, and the controller's binary job.
class Protocol_Ruida : public Protocol
{
    Q_OBJECT
public:
    // Bits of the status word (register 0x0400).
    static constexpr qint32 kStatusRunning = 0x1;
    static constexpr qint32 kStatusFraming = 0x20000;

    Protocol_Ruida();
    ~Protocol_Ruida() override;

    // --- device type and settings (Protocol_Ruida.cpp) ---
    bool GetUDPPorts(quint16 &localPort, quint16 &remotePort) override;
    bool AppendUsbIds(QVector<quint32> &ids) override;
    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    QString GetName() override { return QStringLiteral("Ruida"); }
    int GetLaserCount() override;
    int GetLaserMask() override;
    bool HasMachineSettings() override { return true; }
    bool CanReadMotionParams() override { return true; }
    bool HasControllerInfo() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool ControllerChecksBounds() override { return true; }
    bool SupportsFrameBoundsCheck() override { return true; }
    bool SupportsZAxis() override { return true; }
    bool SupportsNegativeZ() override { return false; }
    bool SupportsAutoFocus() override { return true; }
    bool SupportsAJog() override { return modelIndex != 1 && modelIndex != 17; }
    bool SupportsUAxis() override { return modelIndex != 1 && modelIndex != 17; }
    bool SupportsMaterialHeight() override { return true; }
    bool SupportsCutThrough() override { return true; }
    bool SupportsDotMode() override { return true; }
    bool SupportsOutlineFrame() override { return true; }
    bool UsesMinPower() override { return true; }
    // The controller scales power between the layer's minimum and maximum on vectors too.
    bool SupportsPowerScale() override { return true; }
    bool SupportsFrequency() override { return true; }
    bool SupportsDefaultSpeed() override { return true; }
    bool SupportsDefaultPower() override { return true; }
    bool SupportsJobStartDelay() override { return true; }
    bool SupportsJobEndDelay() override { return true; }
    bool SupportsNetworkTimeout() override { return true; }
    bool SupportsRotaryAxis(int axis) override;
    int GetRotaryAxisMode(int axis) override;
    bool SupportsFeeder() override { return true; }
    bool FeederHasFeedFirst() override { return true; }
    bool FeederHasFeedPause() override { return true; }
    bool SupportsRotary() override { return modelIndex != 1; }
    bool RotaryNeedsConnection() override { return true; }
    bool InvertZJog() override { return true; }
    bool IsConnected() override;
    int GetConnectionState() override { return keyConfirmed ? 1 : 0; }
    bool IsReady() override { return connection != nullptr; }
    bool LastExchangeUnanswered() override { return unanswered; }
    // From the last status read: Moving while a job runs or the head frames, else Idle;
    // Unknown before the first answer and while the controller does not answer.
    MachineState GetMachineState() override;
    float GetProgress() override { return transferProgress; }
    bool SupportsContinuousFrame() override { return true; }
    bool SupportsContinuousJogXY() override { return true; }
    bool SupportsContinuousJogZ() override { return true; }
    bool SupportsContinuousJogA() override { return true; }
    bool SupportsControllerFiles() override { return true; }
    bool FilesByIndex() override { return true; }
    bool SupportsFileTimeCalc() override { return true; }
    bool SupportsAxisCalibration() override { return true; }
    bool AxisScaleIsStepLength() override { return true; }
    // The controller holds a scanning-offset table (register 0x0544 carries its tag).
    bool HasScanOffsets() override;
    QString GetJobFileType() override { return QStringLiteral("RD file"); }
    QStringList GetJobFileExtensions() override { return {QStringLiteral("rd")}; }

    // --- controller files (Protocol_Ruida_Files.cpp) ---
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    int UploadJob(const QByteArray &bytes, int fromFile, int startAfter) override;
    bool ListFiles(ControllerFileList &files, int flags) override;
    bool RunFileByIndex(int index) override;
    bool RunFileByName(const QString &name) override;
    bool CalcFileTimeByIndex(int index) override;
    bool CalcFileTimeByName(const QString &name) override;
    bool DeleteFileByIndex(int index) override;
    bool DeleteFileByName(const QString &name) override;
    bool DeleteAllFiles() override;
    bool ReadScanOffsets(QVector<ReverseInterval> &rows) override;
    // bytes: unscrambled in place when they come from a job file.
    int TransferJob(QByteArray &bytes, bool fromFile, bool named, bool startAfter);
    bool ReadFileList(ControllerFileList &list, bool times);
    // position -1 when no file has the name; the lookup's dialog stays open on a match.
    bool FindFile(const QByteArray &name, int &position);
    // How long a deletion waits for the controller to answer again.
    void SetDeletionWaitLimit(int ms) { deletionWaitMs = ms; }

    // --- status, motion, jog and framing (Protocol_Ruida_Motion.cpp) ---
    bool IsPaused() override;
    bool Pause() override;
    bool Resume() override;
    // Sends the stop while the controller runs or frames, and while a job this program sent
    // may still run (its running was never seen end); false when nothing was running.
    bool Stop() override;
    bool MoveX(float x, float speed, float power, bool absolute) override;
    bool MoveY(float y, float speed, float power, bool absolute) override;
    bool MoveZ(float z, float speed, float power, bool absolute) override;
    bool MoveU(float u, float speed, float power, bool absolute) override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                   bool absolute) override;
    bool StartContinuousJog(char axis, int direction, float speed) override;
    bool StopContinuousJog(char axis, int direction) override;
    bool Home(float speed) override;
    bool FocusZ(float value) override;
    bool SetUserOriginHere() override;
    bool ClearUserOrigin() override;
    bool GetUserOrigin(float &x, float &y) override;
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;

    // --- controller settings (Protocol_Ruida_Settings.cpp) ---
    void GetMachineSettingsTable(MachineSettingTable &table) override;
    bool ReadMachineSettings(MachineSettingValues &values) override;
    bool WriteMachineSettings(const MachineSettingValues &values) override;
    bool GetMotionParams(MotionSimParams &params) override;
    bool GetControllerInfo(QString &text) override;
    bool WriteScanOffsets(const QVector<ReverseInterval> &rows) override;
    QMap<char, qint32> GetAxisStepSettings(const MachineSettingValues &values) override;
    bool ReadSettingRegisters(RegisterValueList &registers);
    bool WriteSettingRegisters(const RegisterValueList &registers);

    // Indexes 3 to 10 and 12 to 18; indexes 11, 13 to 16 and 18.
    bool ModelInGroupA() const;
    bool ModelInGroupB() const;
    // Model index for a hardware id (bits 16 to 31 of register 0x057E); -1 when unknown.
    static int ModelForHardwareId(quint32 hardwareId);
    static QString ModelCodeFor(int index);
    static QString FoundMessageFor(int index, bool voccellKey);
    int ModelIndex() const { return modelIndex; }
    void SetModelIndex(int index) { modelIndex = index; }
    QString ModelCode() const { return modelCode; }
    bool KeySearchPending() const { return keySearchPending; }
    quint8 KeyByte() const { return keyByte; }
    void SetKeyByte(quint8 key);
    quint8 ExpectedAck() const { return expectedAck; }
    float BedWidth() const { return bedWidth; }
    float BedHeight() const { return bedHeight; }
    int NetworkTimeout() const { return networkTimeout; }
    bool CombinedXYMoves() const { return combinedXYMoves; }

    // --- wire exchange and detection (Protocol_Ruida_Wire.cpp) ---
    void ScrambleBuffer(QByteArray &packet);
    void UnscrambleBuffer(QByteArray &bytes);
    bool SendPacket(const QByteArray &packet);
    bool SendPacketAck(const QByteArray &packet, quint8 &replyByte);
    bool ReadReply(QByteArray &reply, int expected);
    bool ReadTextReply(QByteArray &reply);
    bool RequestRegister(quint16 address);
    bool QueryRegister(quint16 address, QByteArray &reply, int expected, quint8 &replyByte);
    bool WriteRegister(quint16 address, qint32 value);
    bool SendCode(quint16 code);
    bool SendCodeShort(quint16 code, qint32 value);
    bool SendCodeValue(quint16 code, qint32 value);
    bool SendAxisMove(quint16 selector, qint32 coordinate);
    bool SendXYMove(quint16 selector, qint32 x, qint32 y);
    bool DetectKey();
    bool EnsureReady();
    bool Connect() override;
    bool ReadStatusWord(qint32 &status);
    bool ReadStatus(qint32 &status);
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool GetPositionXY(float &x, float &y) override;
    // Register read in one call: request, 9-byte reply, decoded value.
    bool ReadRegisterValue(quint16 address, qint32 &value);

    // --- job encoding (Protocol_Ruida_Job.cpp) ---
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;

private:
    bool SendCommand(const QByteArray &packet);
    bool ReadyForFileCommand();
    bool WaitForDeletion();
    bool ByName(const QString &name, bool (Protocol_Ruida::*byIndex)(int));
    bool PauseCommand(quint16 code, bool wantPaused, bool anyPause);
    bool SendSpeedAndPower(float speed, float power);
    // D8 2x of a continuous jog after the mirror flags; 0 for an unknown axis letter.
    quint16 JogStartCode(char axis, int direction) const;
    bool RotaryWrite(bool enabled, bool settings, float steps, float diameter);
    bool NetworkLink() const;
    // One write and, on UDP and the relay, the wait for the one-byte acknowledgment.
    bool Exchange(const QByteArray &packet, bool endOnNonAck, quint8 *replyByte);
    bool SendScrambled(QByteArray packet);
    bool Identify(const QByteArray &reply);
    // Every status word read: the machine state, and the end of a job this program sent.
    void NoteStatus(qint32 status);
    void NoteJobStarted();

    void WriteJobBounds(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void WriteLayerTable(CutPlan *plan, QByteArray &out);
    void BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void WriteJobEnd(CutPlan *plan, QByteArray &out);
    int WriteLayerBlock(const JobOptions &options, const CutSetting *s,
                        const CutSetting *previous, PathShape *shape, QByteArray &out);
    void WritePowerBlock(const SubLayer &sub, float fraction, QByteArray &out);
    void WriteImmediatePower(int laserBits, float fraction, QByteArray &out);
    void WriteSegmentPower(PathShape *shape, int primitive, int layer, int laserBits,
                           float &lastPower, QByteArray &out);
    void WriteAxisPrelude(const JobOptions &options, QByteArray &out);
    void WriteZMove(float z, QByteArray &out);
    void WriteUMove(float u, QByteArray &out);
    void WriteThumbnails(CutPlan *plan, QByteArray &out);
    void WriteMove(bool cut, const Point2 &vertex, bool firstStep, QByteArray &out,
                   bool force = false);
    void WriteDelayChunks(float seconds, QByteArray &out);
    void WriteLayerRect(CutPlan *plan, const CutSetting *s, qint8 layer, QByteArray &out);
    bool NewerModel() const { return ModelInGroupA() || ModelInGroupB(); }

    // Fields in order.
    quint16 udpLocalPort = 40200;
    quint16 udpRemotePort = 50200;
    float bedWidth = 0.0f, bedHeight = 0.0f;
    QString modelCode;
    DspProgress progress;
    int deletionWaitMs = 60000;
    bool keySearchPending = true;
    bool transferInProgress = false;
    bool enableZ = false;
    bool relativeZOnly = true;
    bool optimizeZ = false;
    bool enableU = false;
    bool ravlekPolar = false;
    bool frameBoundsCheck = true;
    bool laser2Enabled = false;
    bool combinedXYMoves = true;
    int candidateIndex = 0;
    bool keyConfirmed = false;
    quint8 keyByte = DspKeys::RuidaCandidates[0];
    quint8 expectedAck = 0;
    // The last packet sent got no reply at all.
    bool unanswered = false;
    bool statusKnown = false;
    qint32 lastStatus = 0;
    // A job this program sent or started may run: set when it went, cleared when the
    // controller was seen running it and then idle, or when it was stopped.
    bool jobMayRun = false;
    bool jobSeenRunning = false;
    int modelIndex = 5;
    int networkTimeout = 5000;
    float transferProgress = -1.0f;
    qint32 frameStartX = 0, frameStartY = 0;

    // Job-encoding state, from one GenerateCuts call to the next.
    float originX = 0.0f, originY = 0.0f;
    qint32 originUmX = 0, originUmY = 0;
    float zStart = 0.0f;
    Rect2 jobBounds;
    qint32 currentX = 0, currentY = 0, currentZ = 0, currentU = 0;
    float laser2OffsetX = 0.0f, laser2OffsetY = 0.0f;
    bool frequenciesWanted = false;
    qint32 laserFrequency = 20000;
    qint64 cutLengthX = 0, cutLengthY = 0;
    Point2 laser2Shift;
    bool feederFeedFirst = false;
    int jobStartOffset = 0; // where this job's bytes begin in the output

    float jobStartDelay = 0.0f, jobEndDelay = 0.0f;
};
