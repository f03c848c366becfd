#pragma once

#include "CoreGui/laser/Protocol.h"
#include "laser/dsp/DspJobCommon.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/DspProgress.h"
#include "laser/dsp/DspSettings.h"

class CutSetting;
class PathShape;

// TopWisdom controllers: XOR-scrambled packets on a serial or USB link, and the
// controller's "out" job.
class Protocol_Topwisdom : public Protocol
{
    Q_OBJECT
public:
    Protocol_Topwisdom() = default;

    bool GetTCPPort(quint16 &port) override;
    bool AppendUsbIds(QVector<quint32> &ids) override;
    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    QString GetName() override { return QStringLiteral("TopWisdom"); }
    bool HasMachineSettings() override { return true; }
    bool SupportsUserOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool ControllerChecksBounds() override { return true; }
    bool SupportsAutoFocus() override { return false; }
    bool SupportsOutlineFrame() override { return true; }
    bool UsesMinPower() override { return true; }
    // The controller scales power between the layer's minimum and maximum on vectors too.
    bool SupportsPowerScale() override { return true; }
    bool SupportsAutoAirAssist() override { return true; }
    bool SupportsRotaryAxis(int) override { return false; }
    int GetRotaryAxisMode(int axis) override { return axis == 1 ? 2 : 0; }
    bool SupportsRotary() override { return false; }
    bool IsConnected() override;
    int GetConnectionState() override { return identified ? 1 : 0; }
    bool IsReady() override { return connection != nullptr; }
    float GetProgress() override { return transferProgress; }
    bool SupportsContinuousFrame() override { return true; }
    bool SupportsContinuousJogXY() override { return true; }
    bool SupportsContinuousJogZ() override { return true; }
    bool SupportsContinuousJogA() override { return true; }
    bool SupportsControllerFiles() override { return true; }
    bool FilesByIndex() override { return true; }
    bool SupportsAxisCalibration() override { return true; }
    bool AxisScaleIsStepLength() override { return true; }
    QString GetJobFileType() override { return QStringLiteral("OUT file"); }
    QStringList GetJobFileExtensions() override { return {QStringLiteral("out")}; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool FocusZ(float) override { return true; }

    // --- controller files (Protocol_Topwisdom_Files.cpp) ---
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    int UploadJob(const QByteArray &bytes, int fromFile, int startAfter) override;
    bool ListFiles(ControllerFileList &files, int flags) override;
    bool RunFileByIndex(int index) override;
    bool RunFileByName(const QString &name) override;
    bool DeleteFileByIndex(int index) override;
    bool DeleteFileByName(const QString &name) override;
    bool DeleteAllFiles() override;
    // bytes: unscrambled in place when from a job file; the name goes into its header.
    int TransferJob(QByteArray &bytes, bool fromFile, bool named);
    bool ReadFileList(ControllerFileList &list);
    bool ReadFileName(int position, QByteArray &name);
    bool FindFile(const QByteArray &name, int &position);

    // --- motion and framing (Protocol_Topwisdom_Motion.cpp) ---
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
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;

    // --- controller settings (Protocol_Topwisdom_Settings.cpp) ---
    void GetMachineSettingsTable(MachineSettingTable &table) override;
    bool ReadMachineSettings(MachineSettingValues &values) override;
    bool WriteMachineSettings(const MachineSettingValues &values) override;
    QMap<char, qint32> GetAxisStepSettings(const MachineSettingValues &values) override;
    bool ReadSettingRegisters(RegisterValueList &registers);
    bool WriteSettingRegisters(const RegisterValueList &registers);

    quint8 KeyByte() const { return keyByte; }
    bool NeedsConnect() const { return needsConnect; }
    float BedWidth() const { return bedWidth; }
    float BedHeight() const { return bedHeight; }
    int ReplyDataOffset() const { return replyDataOffset; }

    // --- wire (Protocol_Topwisdom_Wire.cpp) ---
    void ScrambleBuffer(QByteArray &packet);
    bool SendPacket(const QByteArray &packet, QByteArray &reply, int expected);
    bool ReadReply(QByteArray &reply, int expected, int timeoutMs);
    bool SendCodeByte(quint8 code);
    bool SendCode(quint16 code);
    bool SendXYMove(qint32 x, qint32 y);
    bool Connect() override;
    bool ReadBedSize();
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool GetPositionXY(float &x, float &y) override;

    // --- job (Protocol_Topwisdom_Job.cpp) ---
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;

private:
    bool SendCommand(QByteArray packet);
    // A one- or two-byte code on a held link.
    bool HeldCode(quint16 code);
    bool MoveAxis(bool xAxis, float value, float speed, float power, bool absolute);
    // Two registers read in one request, in millimetres; a missing one leaves its output.
    bool ReadXY(quint16 xRegister, quint16 yRegister, float &x, float &y);
    bool ByName(const QString &name, bool (Protocol_Topwisdom::*byIndex)(int));
    void WriteJobHeader(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void WriteMove(bool cut, const Point2 &point, QByteArray &out);
    void WriteTravel(const Point2 &point, QByteArray &out);

    float bedWidth = 0.0f, bedHeight = 0.0f;
    DspProgress progress;
    bool needsConnect = true;
    bool longOperation = false;
    bool enableZ = false;
    bool relativeZOnly = true;
    bool optimizeZ = false;
    bool identified = false;
    quint8 keyByte = DspKeys::TopwisdomCandidates[0];
    quint16 ackKeyWord = quint16(DspKeys::TopwisdomCandidates[0] * 0x101);
    int candidateIndex = 0;
    int replyDataOffset = 0;
    int openTimeout = 5000;
    float transferProgress = -1.0f;
    // Job-encoding state.
    DspJob::JobFrame frame;
    qint32 currentX = -100000, currentY = -100000;
    qint32 lastRasterPower = -1;
    qint32 frameStartX = 0, frameStartY = 0;
};
