#pragma once

#include "CoreGui/laser/Protocol.h"
#include "laser/dsp/DspJobCommon.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/DspProgress.h"
#include "laser/dsp/DspSettings.h"

#include <initializer_list>

class CutSetting;
class PathShape;
struct SubLayer;

// Trocen AWC controllers and relatives: XOR-scrambled packets with a packet word, over
// UDP, USB or serial, and the controller's "ud5" job.
class Protocol_Trocen : public Protocol
{
    Q_OBJECT
public:
    Protocol_Trocen() = default;

    bool GetUDPPorts(quint16 &localPort, quint16 &remotePort) override;
    bool AppendUsbIds(QVector<quint32> &ids) override;
    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    QString GetName() override { return QStringLiteral("Trocen-AWC"); }
    int GetLaserCount() override { return 2; }
    int GetLaserMask() override { return laser2Enabled ? 3 : 1; }
    bool HasMachineSettings() override { return true; }
    bool CanReadMotionParams() override { return true; }
    bool SupportsStartFromModes() override { return newFirmware; }
    bool HasControllerOriginMode() override { return true; }
    bool SupportsUserOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool ControllerChecksBounds() override { return true; }
    bool SupportsAutoFocus() override { return false; }
    bool SupportsCutThrough() override { return true; }
    bool SupportsStartEndPause() override { return false; }
    bool SupportsOutlineFrame() override { return true; }
    bool UsesMinPower() override { return true; }
    // The controller scales power between the layer's minimum and maximum on vectors too.
    bool SupportsPowerScale() override { return true; }
    bool SupportsPPI() override { return true; }
    bool SupportsNetworkTimeout() override { return true; }
    bool SupportsRotaryAxis(int) override { return false; }
    int GetRotaryAxisMode(int axis) override { return axis == 1 ? 2 : 0; }
    bool SupportsFeeder() override { return true; }
    bool FeederHasRepeat() override { return true; }
    bool SupportsRotary() override { return false; }
    bool IsConnected() override;
    int GetConnectionState() override { return identified ? 1 : 0; }
    bool IsReady() override { return connection != nullptr; }
    float GetProgress() override { return transferProgress; }
    bool SupportsContinuousFrame() override { return true; }
    bool SupportsJogZ() override { return false; }
    bool SupportsJogA() override { return false; }
    bool SupportsContinuousJogXY() override { return true; }
    bool SupportsContinuousJogZ() override { return true; }
    bool SupportsControllerFiles() override { return true; }
    bool FilesByIndex() override { return true; }
    bool SupportsAxisCalibration() override { return true; }
    bool AxisScaleIsStepLength() override { return true; }
    QString GetJobFileType() override { return QStringLiteral("UD5 file"); }
    QStringList GetJobFileExtensions() override { return {QStringLiteral("ud5")}; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool FocusZ(float) override { return true; }

    // --- controller files (Protocol_Trocen_Files.cpp) ---
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    int UploadJob(const QByteArray &bytes, int fromFile, int startAfter) override;
    bool ListFiles(ControllerFileList &files, int flags) override;
    bool RunFileByIndex(int index) override;
    bool RunFileByName(const QString &name) override;
    bool DeleteFileByIndex(int index) override;
    bool DeleteFileByName(const QString &name) override;
    bool DeleteAllFiles() override;
    // bytes: unscrambled in place when they come from a job file.
    int TransferJob(QByteArray &bytes, bool fromFile, bool named);
    bool ReadFileList(ControllerFileList &list);

    // --- motion and framing (Protocol_Trocen_Motion.cpp) ---
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool MoveX(float x, float speed, float power, bool absolute) override;
    bool MoveY(float y, float speed, float power, bool absolute) override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool StartContinuousJog(char axis, int direction, float speed) override;
    bool StopContinuousJog(char axis, int direction) override;
    bool Home(float speed) override;
    bool SetUserOriginHere() override;
    bool ClearUserOrigin() override;
    bool GetUserOrigin(float &x, float &y) override;
    // Start-from mode set on the controller; true and unchanged when it gives none.
    bool ReadOriginMode(int &mode);
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;

    // --- controller settings (Protocol_Trocen_Settings.cpp) ---
    void GetMachineSettingsTable(MachineSettingTable &table) override;
    bool ReadMachineSettings(MachineSettingValues &values) override;
    bool WriteMachineSettings(const MachineSettingValues &values) override;
    bool GetMotionParams(MotionSimParams &params) override;
    QMap<char, qint32> GetAxisStepSettings(const MachineSettingValues &values) override;
    bool ReadSettingRegisters(RegisterValueList &registers);
    bool WriteSettingRegisters(const RegisterValueList &registers);

    quint8 KeyByte() const { return keyByte; }
    bool KeyUnknown() const { return keyUnknown; }
    bool NewFirmware() const { return newFirmware; }
    int ReplyDataOffset() const { return replyDataOffset; }
    int NetworkTimeout() const { return networkTimeout; }
    float BedWidth() const { return bedWidth; }
    float BedHeight() const { return bedHeight; }

    // --- wire (Protocol_Trocen_Wire.cpp) ---
    void ScrambleBuffer(QByteArray &packet);
    void UnscrambleBuffer(QByteArray &bytes);
    bool SendPacket(const QByteArray &packet, QByteArray &reply, int expected);
    bool ReadReply(QByteArray &reply, int expected, int timeoutMs);
    bool SendScrambled(QByteArray &packet);
    bool SendCode(quint16 code);
    bool SendXYMove(qint32 x, qint32 y);
    bool Connect() override;
    bool ProbeDevice();
    bool ReadStatusWord(qint32 &status);
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool GetPositionXY(float &x, float &y) override;

    // --- job (Protocol_Trocen_Job.cpp) ---
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;

private:
    bool SendAck(QByteArray packet);
    bool LinkOpen() const;
    bool MoveAxis(bool xAxis, float value, bool absolute);
    bool MachineIdle();
    // Sends the register reads and scans the reply for their entries; values by address.
    bool ReadRegisters(std::initializer_list<quint16> addresses, int expected,
                       QVector<qint32> &values, QVector<bool> &found);
    void WriteJobBounds(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void WriteThumbnail(CutPlan *plan, QByteArray &out);
    void WriteLayerTable(CutPlan *plan, QByteArray &out);
    void WriteMove(bool cut, const Point2 &point, QByteArray &out);
    void WritePowerBlock(const SubLayer &sub, QByteArray &out);
    void WriteImmediatePower(float fraction, QByteArray &out);

    quint16 udpLocalPort = 2031;
    quint16 udpRemotePort = 2027;
    float bedWidth = 0.0f, bedHeight = 0.0f;
    // Job-encoding state.
    DspJob::JobFrame frame;
    qint32 currentX = -100000, currentY = -100000;
    qint32 lastRasterPower = -1;
    qint32 moveCount = 0;
    DspProgress progress;
    bool keyUnknown = true;
    bool identified = false;
    bool longOperation = false;
    bool newFirmware = false;
    bool laser2Enabled = false;
    quint8 keyByte = DspKeys::TrocenCandidates[0];
    quint16 ackKeyWord = quint16(DspKeys::TrocenCandidates[0] * 0x101);
    int candidateIndex = 0;
    int replyDataOffset = 4;
    int networkTimeout = 6000;
    float transferProgress = -1.0f;
    qint32 frameStartX = 0, frameStartY = 0;
};
