#pragma once

#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"

// xTool engravers: a G-code dialect of their own at 230400 baud, with their own texts for
// homing, abort, laser, air assist and auto focus. Jobs use the shared G-code writers with
// the xTool prologue and finish text.
class Protocol_XTool : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_XTool();
    ~Protocol_XTool() override { StopThread(); }

    QString GetName() override { return QStringLiteral("xTool"); }
    bool IsXToolDevice() override { return true; }
    bool EndsCommandsWithM2() override { return false; }
    bool SupportsZJog() override { return false; }
    bool SupportsMaterialHeight() override { return false; }
    bool SupportsContinuousFrame() override { return false; }
    bool UsesDTR() override { return false; }

    QByteArray GetHomeCommand() override;
    QByteArray GetAbortCommand() override { return QByteArrayLiteral("M108\n"); }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    QByteArray GetAirAssistCommand(bool on) override;
    QByteArray GetFocusCommand() override;
    QByteArray GetFinishCommands(int startFrom) override;
    Protocol_GCode_Thread *CreateStreamingThread() override;

    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    bool IsBusy() override;
    bool Pause() override;
    bool Stop() override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                   bool absolute) override;
    bool MoveZ(float z, float speed, float power, bool absolute) override;
    bool MoveU(float a, float speed, float power, bool absolute) override;
    bool Home(float speed) override;
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;
    void WriteJobPreamble(CutPlan *plan, int startFrom, QByteArray &out) override;
    void WritePrologue(int startFrom, QByteArray &out);

protected:
    // The frame between motor enable and release; the beam stays on when keepLaserOn.
    bool SendFrame(const QVector<Point2> &points, const JobOptions &options, float speed,
                   float power, bool keepLaserOn, bool wait, bool tight) override;

private:
    bool DeviceWorks() const;
};

// The xTool status report: the first "mpos:" or "wpos:" field, with or without "|".
class Protocol_GCode_Thread_XTool : public Protocol_GCode_Thread_Grbl
{
public:
    using Protocol_GCode_Thread_Grbl::Protocol_GCode_Thread_Grbl;
    void ParseStatus(const QByteArray &line) override;
};
