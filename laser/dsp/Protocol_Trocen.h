/*
 * Declares the Trocen driver, whose methods are spread over files for controller files, motion,
 * settings, wire and jobs. They meet in a few members: SetConnection marks the key as unknown and
 * LoadDeviceSettings fills in the timeout and the second-laser flag. File operations then use that
 * timeout to hold the port, and job output uses the flag to decide whether second-laser power is
 * written. Scrambling and packet building come from the base class.
 */
#pragma once

#include "laser/dsp/DspScrambledProtocol.h"

class CutSetting;
class PathShape;
struct SubLayer;

// Trocen AWC controllers and relatives: XOR-scrambled packets with a packet word, over
// UDP, USB or serial, and the controller's "ud5" job.
class Protocol_Trocen : public DspScrambledProtocol
{
    Q_OBJECT
public:
    Protocol_Trocen();

    // Hands out the two port members and returns true without touching the connection.
    bool GetUDPPorts(quint16 &localPort, quint16 &remotePort) override;
    // A link that SetUpLink turns down leaves the key state as it was. Otherwise the key is
    // unknown again and replies are read from offset 0.
    void SetConnection(Connection *connection) override;
    // Without a profile, nothing changes. A missing NetworkTimeout is written back to the profile
    // with the current value, while the second laser is switched off first and stays off unless
    // the profile enables it.
    void LoadDeviceSettings() override;
    QString GetName() override { return QStringLiteral("Trocen-AWC"); }
    int GetLaserCount() override { return 2; }
    // One bit per laser: 1 for the first alone, 3 for both. GetLaserCount stays at 2 either way,
    // since it tells what can be configured and not what is switched on.
    int GetLaserMask() override { return laser2Enabled ? 3 : 1; }
    bool CanReadMotionParams() override { return true; }
    // Follows the newFirmware flag, so the answer is false until that flag is set.
    bool SupportsStartFromModes() override { return newFirmware; }
    bool HasControllerOriginMode() override { return true; }
    bool SupportsCutThrough() override { return true; }
    bool SupportsStartEndPause() override { return false; }
    bool SupportsPPI() override { return true; }
    bool SupportsNetworkTimeout() override { return true; }
    bool SupportsFeeder() override { return true; }
    bool FeederHasRepeat() override { return true; }
    bool SupportsJogZ() override { return false; }
    bool SupportsJogA() override { return false; }
    QString GetJobFileType() override { return QStringLiteral("UD5 file"); }
    QStringList GetJobFileExtensions() override { return {QStringLiteral("ud5")}; }

    // --- controller files (Protocol_Trocen_Files.cpp) ---
    bool RunFileByName(const QString &name) override;
    bool DeleteFileByName(const QString &name) override;
    bool DeleteAllFiles() override;
    // bytes: unscrambled in place when they come from a job file.
    int TransferJob(QByteArray &bytes, bool fromFile, bool named) override;
    bool ReadFileList(ControllerFileList &list) override;

    // --- motion and framing (Protocol_Trocen_Motion.cpp) ---
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool StartContinuousJog(char axis, int direction, float speed) override;
    bool StopContinuousJog(char axis, int direction) override;
    bool Home(float speed) override;
    bool SetUserOriginHere() override;
    bool ClearUserOrigin() override;
    // Start-from mode set on the controller; true and unchanged when it gives none.
    bool ReadOriginMode(int &mode);
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;

    // --- controller settings (Protocol_Trocen_Settings.cpp) ---
    bool GetMotionParams(MotionSimParams &params) override;
    bool ReadSettingRegisters(RegisterValueList &registers) override;
    bool WriteSettingRegisters(const RegisterValueList &registers) override;

    bool KeyUnknown() const { return keyUnknown; }
    bool NewFirmware() const { return newFirmware; }
    int NetworkTimeout() const { return networkTimeout; }

    // --- wire (Protocol_Trocen_Wire.cpp) ---
    void UnscrambleBuffer(QByteArray &bytes);
    // The packet is const here, so it must already be scrambled; ReadFileList, for example, calls
    // ScrambleBuffer first.
    bool SendPacket(const QByteArray &packet, QByteArray &reply, int expected) override;
    bool ReadReply(QByteArray &reply, int expected, int timeoutMs);
    bool SendScrambled(QByteArray &packet);
    bool SendXYMove(qint32 x, qint32 y);
    bool Connect() override;
    bool ProbeDevice();
    bool ReadStatusWord(qint32 &status);
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool GetPositionXY(float &x, float &y) override;

    // --- job (Protocol_Trocen_Job.cpp) ---
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;

protected:
    DspSettingsLayout SettingsLayout() const override;
    // Gives the base class the same timeout that the file operations pass to their port holds.
    int LinkTimeout() const override { return networkTimeout; }
    int FrameStartMode(const JobOptions &options) override;

private:
    bool LinkOpen() const;
    bool MoveAxis(bool xAxis, float value, float speed, float power, bool absolute) override;
    bool MachineIdle();
    // Also stores the job's frame in the member, besides writing the bounds.
    void WriteJobBounds(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out);
    void WriteThumbnail(CutPlan *plan, QByteArray &out);
    // Numbers layers from 1 by their place in the plan, the same numbers that BuildJob writes.
    void WriteLayerTable(CutPlan *plan, QByteArray &out);
    void WritePowerBlock(const SubLayer &sub, QByteArray &out);
    // The fraction is relative, 0 to 1, and is compared with lastRasterPower, which BuildJob
    // resets for each path.
    void WriteImmediatePower(float fraction, QByteArray &out);

    quint16 udpLocalPort = 2031;
    quint16 udpRemotePort = 2027;
    bool keyUnknown = true;
    bool newFirmware = false;
    // Needed in addition to a layer's own enableLaser2; with either one off, the second laser gets
    // zero power.
    bool laser2Enabled = false;
    // Milliseconds. This default holds until a profile supplies its own value.
    int networkTimeout = 6000;
};
