#pragma once

#include "CoreGui/laser/Protocol.h"
#include "laser/dsp/DspJobCommon.h"
#include "core/base/DspScramble.h"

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
    bool MoveX(float, float, float, bool) override { return false; }
    bool MoveY(float, float, float, bool) override { return false; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool FocusZ(float) override { return true; }
    bool Home(float) override { return false; }
    int SendJob(const QByteArray &, bool, bool) override { return 2; }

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
    void WriteJobHeader(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void WriteMove(bool cut, const Point2 &point, QByteArray &out);
    void WriteTravel(const Point2 &point, QByteArray &out);

    float bedWidth = 0.0f, bedHeight = 0.0f;
    int progressMaximum = 0;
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
