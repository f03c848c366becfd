#pragma once

#include "laser/dsp/DspScrambledProtocol.h"

class CutSetting;
class PathShape;

// TopWisdom controllers: XOR-scrambled packets on a serial or USB link, and the
// controller's "out" job.
class Protocol_Topwisdom : public DspScrambledProtocol
{
    Q_OBJECT
public:
    Protocol_Topwisdom();

    bool GetTCPPort(quint16 &port) override;
    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    QString GetName() override { return QStringLiteral("TopWisdom"); }
    bool SupportsAutoAirAssist() override { return true; }
    bool SupportsContinuousJogA() override { return true; }
    QString GetJobFileType() override { return QStringLiteral("OUT file"); }
    QStringList GetJobFileExtensions() override { return {QStringLiteral("out")}; }

    // --- controller files (Protocol_Topwisdom_Files.cpp) ---
    bool RunFileByName(const QString &name) override;
    bool DeleteFileByName(const QString &name) override;
    bool DeleteAllFiles() override;
    // bytes: unscrambled in place when from a job file; the name goes into its header.
    int TransferJob(QByteArray &bytes, bool fromFile, bool named) override;
    bool ReadFileList(ControllerFileList &list) override;
    bool ReadFileName(int position, QByteArray &name);
    bool FindFile(const QByteArray &name, int &position);

    // --- motion and framing (Protocol_Topwisdom_Motion.cpp) ---
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool StartContinuousJog(char axis, int direction, float speed) override;
    bool StopContinuousJog(char axis, int direction) override;
    bool Home(float speed) override;
    bool SetUserOriginHere() override;
    bool ClearUserOrigin() override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;

    // --- controller settings (Protocol_Topwisdom_Settings.cpp) ---
    bool ReadSettingRegisters(RegisterValueList &registers) override;
    bool WriteSettingRegisters(const RegisterValueList &registers) override;

    bool NeedsConnect() const { return needsConnect; }

    // --- wire (Protocol_Topwisdom_Wire.cpp) ---
    bool SendPacket(const QByteArray &packet, QByteArray &reply, int expected) override;
    bool ReadReply(QByteArray &reply, int expected, int timeoutMs);
    bool SendCodeByte(quint8 code);
    bool SendXYMove(qint32 x, qint32 y);
    bool Connect() override;
    bool ReadBedSize();
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool GetPositionXY(float &x, float &y) override;

    // --- job (Protocol_Topwisdom_Job.cpp) ---
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;

protected:
    DspSettingsLayout SettingsLayout() const override;
    int LinkTimeout() const override { return openTimeout; }

private:
    // A one- or two-byte code on a held link.
    bool HeldCode(quint16 code);
    // Two registers read in one request, in millimetres; a missing one leaves its output.
    bool ReadXY(quint16 xRegister, quint16 yRegister, float &x, float &y);
    bool ByName(const QString &name, bool (DspScrambledProtocol::*byIndex)(int));
    void WriteJobHeader(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void WriteTravel(const Point2 &point, QByteArray &out);

    bool needsConnect = true;
    bool enableZ = false;
    bool relativeZOnly = true;
    bool optimizeZ = false;
    int openTimeout = 5000;
};
