/*
 * Tells the shared G-code layer how to talk to several generations of one laser family: the early
 * A3 and A4 models build on the GRBL protocol, the later ones on the plain G-code protocol. The
 * overrides either answer what a device can do or return the text to send, and SetConnection
 * prepares and opens the link. Protocol_Vantorex3 takes most of its behaviour from
 * Protocol_Vantorex2, changes the power scale, homing and blower scale, and adds job files stored
 * on the controller. Each class stops the thread in its own destructor.
 */
#pragma once

#include "CoreGui/laser/Protocol_GCode.h"

// First Vantorex generation: GRBL firmware found by its USB id.
class Protocol_Vantorex : public Protocol_GRBL
{
    Q_OBJECT
public:
    // The thread has to stop while this class's overrides are still in place: once this body and
    // the members are done, virtual calls reach only the base class.
    ~Protocol_Vantorex() override { StopThread(); }
    void SetConnection(Connection *connection) override;
    QByteArray GetConnectText() override { return QByteArrayLiteral("\n"); }
    bool SupportsGCodeClustering() override { return false; }
    bool SupportsConstantPower() override { return false; }
    bool SupportsGrblJog() override { return false; }
    bool SupportsRotaryAxis(int axis) override { return axis == 1; }
};

class Protocol_Vantorex1A3 : public Protocol_Vantorex
{
    Q_OBJECT
public:
    // Repeated here because this body runs before the one in Protocol_Vantorex, while GetName
    // still resolves to this class.
    ~Protocol_Vantorex1A3() override { StopThread(); }
    QString GetName() override { return QStringLiteral("Vantorex 1 A3"); }
};

class Protocol_Vantorex1A4 : public Protocol_Vantorex
{
    Q_OBJECT
public:
    ~Protocol_Vantorex1A4() override { StopThread(); }
    QString GetName() override { return QStringLiteral("Vantorex 1 A4"); }
};

// Later generations: Smoothie-style firmware with console commands, at 250000 baud with
// hardware flow control, or over TCP port 23.
class Protocol_Vantorex2 : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_Vantorex2();
    ~Protocol_Vantorex2() override { StopThread(); }

    QString GetName() override { return QStringLiteral("Vantorex 2 / Core"); }
    bool GetTCPPort(quint16 &port) override;
    void SetConnection(Connection *connection) override;
    void SetDeviceProfile(DeviceProfile *profile) override;
    // Goes with GetMotionParams, which answers from constants and does not ask the device.
    bool CanReadMotionParams() override { return true; }
    bool GetMotionParams(MotionSimParams &params) override;
    bool FindsPortItself() override { return true; }
    bool SupportsGCodeClustering() override { return true; }
    bool SupportsAirAssistPower() override { return true; }
    bool SupportsTestFire() override { return true; }
    bool SupportsAutoFocus() override { return false; }
    bool NoFastPause() override { return true; }
    bool SupportsRotaryAxis(int axis) override { return axis == 1; }
    bool SendRawCommand(const QByteArray &bytes, bool wait) override;
    QByteArray GetFireOnCommand(float power) override;
    // Uses the same console word as GetFireOnCommand, with power 0; the two have to stay in step.
    QByteArray GetFireOffCommand() override { return QByteArrayLiteral("fire 0\n"); }
    QByteArray GetHomeCommand() override;
    // A single control byte, Ctrl-X, and not a line of text.
    QByteArray GetAbortCommand() override { return QByteArray(1, '\x18'); }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    QByteArray GetAirAssistCommand(bool on) override;
    QByteArray GetLayerAirAssistCommand(const SubLayer &layer) override;
    // Puts the controller in millimetres before the query and leaves it there.
    QByteArray GetPositionQuery() override { return QByteArrayLiteral("G21\n?\n"); }
    QByteArray GetPauseCommand() override;
    QByteArray GetResumeCommand() override;
    QByteArray GetFinishCommands(int startFrom) override;
    Protocol_GCode_Thread *CreateStreamingThread() override;
    bool OmitsLastZReturn() override { return true; }

protected:
    // S value of M08 per percent of blower speed.
    virtual float BlowerSpeedScale() const { return 2.55f; }
};

// The third generation keeps job files in "/jobs" on its controller.
class Protocol_Vantorex3 : public Protocol_Vantorex2
{
    Q_OBJECT
public:
    // Runs after the Protocol_Vantorex2 constructor, so these two values replace its 1.0 and 3,
    // while its other defaults stay.
    Protocol_Vantorex3()
    {
        sScale = 100.0f;
        sDecimals = 1;
    }
    ~Protocol_Vantorex3() override { StopThread(); }
    QString GetName() override { return QStringLiteral("Vantorex 3"); }
    void LoadDeviceSettings() override;
    // Fixed text: unlike the inherited version it does not depend on a profile being set.
    QByteArray GetPauseCommand() override { return QByteArrayLiteral("!"); }
    QByteArray GetResumeCommand() override { return QByteArrayLiteral("~"); }
    // The blower speed goes as a percentage, not on the 0-255 scale.
    float BlowerSpeedScale() const override { return 1.0f; }
    QByteArray GetHomeCommand() override;
    QByteArray ShapeLeadText(bool constantPower) override
    {
        return constantPower ? QByteArrayLiteral("M902\n") : QByteArrayLiteral("M901\n");
    }

    bool SupportsControllerFiles() override { return true; }
    bool ListFiles(ControllerFileList &files, int flags) override;
    int UploadJob(const QByteArray &bytes, int fromFile, int startAfter) override;
    // Files are addressed by name. The index methods still work, by listing the directory and
    // looking the name up.
    bool FilesByIndex() override { return false; }
    bool RunFileByIndex(int index) override;
    bool RunFileByName(const QString &name) override;
    bool DeleteFileByIndex(int index) override;
    bool DeleteFileByName(const QString &name) override;
    bool DeleteAllFiles() override;

protected:
    // The console command for one stored job; false for a name that is not plain.
    bool JobCommand(const char *verb, const QByteArray &name);
};
