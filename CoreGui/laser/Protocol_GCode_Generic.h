#pragma once

#include "CoreGui/laser/GCodeProfileSet.h"
#include "CoreGui/laser/GCodeTemplateEngine.h"
#include "CoreGui/laser/Protocol_GCode.h"

// "Custom GCode": a G-code machine whose every command comes from editable templates. The
// flavour gives default templates and the streaming thread; the device's "GCodeBlocks"
// override single templates. It shares the fixed dialects' job walk, streaming thread and
// safety rules; only the words written differ.
class Protocol_GCode_Generic : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_GCode_Generic();
    ~Protocol_GCode_Generic() override { StopThread(); }

    QString FlavorKey(int index) const { return profiles.FlavorKey(index); }
    QString FlavorLabel(int index) const { return profiles.FlavorLabel(index); }
    int Flavor() const { return profiles.currentFlavor; }
    GCodeTemplateEngine &Engine() { return engine; }

    // The block editor's templates: only real overrides are kept and stored in the device.
    void StoreBlocks(const QMap<QString, QString> &blocks);
    // The templates it holds that differ from the flavour's: block name to text.
    QMap<QString, QString> CustomBlocks() const;
    // The templates that differ from the flavour's: they came from the device file.
    QString DeviceScriptListing() override;
    QByteArray CommentLine(const QString &text) const;

    // --- job writers ---
    void EmitMove(int kind, const Point2 &p, QByteArray &out, bool hasZ, float z, bool force);
    void EmitScanMove(int kind, const Point2 &p, QByteArray &out, bool travelAsRapid,
                      bool raster);
    void EmitZMove(float z, QByteArray &out);
    void EmitPierce(float power, float ms, QByteArray &out);
    void EmitDwell(float ms, QByteArray &out);
    void WriteJobPreamble(CutPlan *plan, int startFrom, QByteArray &out) override;
    void WriteJobEnding(CutPlan *plan, int startFrom, QByteArray &out) override;
    void WriteMove(int kind, const Point2 &p, QByteArray &out, bool includeZ, float z,
                   bool force) override { EmitMove(kind, p, out, includeZ, z, force); }
    void WriteZMove(float z, QByteArray &out) override { EmitZMove(z, out); }
    void WritePierce(float power, float ms, QByteArray &out) override { EmitPierce(power, ms, out); }
    void WriteDwell(float ms, QByteArray &out) override { EmitDwell(ms, out); }
    void WriteComment(const QByteArray &text, QByteArray &out) override;
    void WriteLayerStart(const CutSetting *layer, QByteArray &out) override;
    void WriteScanPass(PathShape *path, int first, float floor, float span, Point2 &reached,
                       QByteArray &out) override;
    void WriteScanMove(bool laserOn, const Point2 &p, QByteArray &out, bool blankAsRapid) override
    {
        EmitScanMove(laserOn ? 1 : 0, p, out, blankAsRapid, scanIsRaster);
    }

    // --- Protocol ---
    void SetDeviceProfile(DeviceProfile *profile) override;
    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    bool Connect() override;
    bool AllowsComms() override;
    bool HasConsole() override { return AllowsComms(); }
    QString GetName() override { return QStringLiteral("Custom GCode"); }
    bool IsGrblDialect() override { return Flavor() == 1 || Flavor() == 2; }
    bool IsTemplateDriven() override { return true; }
    bool HasBaudRateSetting() override { return true; }
    bool UsesSValue() override { return true; }
    bool SupportsAutoFocus() override { return false; }
    bool SupportsConstantPower() override { return Flavor() == 1; }
    bool SupportsCutThrough() override { return Flavor() == 1; }
    bool SupportsGrblJog() override { return Flavor() == 1; }
    bool SupportsTestFire() override;
    bool SupportsContinuousJogXY() override { return jogXY; }
    bool SupportsContinuousJogZ() override { return jogZ; }
    bool SupportsContinuousJogA() override { return jogA; }
    bool SupportsWorkOffsetZero(int axis) override { return IsGrblDialect() && axis >= 0 && axis <= 2; }
    bool DwellInMilliseconds() override { return dwellMs; }

    QByteArray GetHomeCommand() override { return CommandText("home"); }
    // Like the family's, these three come without their last line feed: the callers tell a
    // real-time byte (sent as it is) from a line (sent with one).
    QByteArray GetAbortCommand() override { return WithoutLastLineFeed(CommandText("abort")); }
    QByteArray GetPauseCommand() override { return WithoutLastLineFeed(CommandText("pause")); }
    QByteArray GetResumeCommand() override { return WithoutLastLineFeed(CommandText("resume")); }
    QByteArray GetPositionQuery() override { return CommandText("get_pos"); }
    // Outside a job the power is 0, never left out: a "tool on" template without its power
    // word can mean full power (Marlin's bare "M106").
    QByteArray GetLaserCommand(bool on, bool) override
    {
        return on ? CommandText("tool_on", 0.0f) : CommandText("tool_off");
    }
    QByteArray GetAirAssistCommand(bool on) override { return CommandText(on ? "air_on" : "air_off"); }
    QByteArray GetLaserOnWord() override { return QByteArray(); }
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return CommandText("fire_off"); }
    QByteArray GetFinishCommands(int startFrom) override;
    void OnIdleAfterConnect() override;
    Protocol_GCode_Thread *CreateStreamingThread() override;
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;

    bool Home(float speed) override;
    bool FocusZ(float value) override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool ProbeZ() override;
    bool ZeroWorkOffset(int axis) override;
    bool MoveZ(float z, float speed, float power, bool absolute) override;
    bool MoveU(float a, float speed, float power, bool absolute) override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                   bool absolute) override;
    bool SetFinishPositionHere() override;
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;

    // What moves and single commands render from; the streaming thread renders from sets
    // of its own.
    TemplateVarSet jobVars, commandVars;
    bool variableLaserPower = false;
    bool toolStateAutomatic = false;
    bool scanIsRaster = false; // the pass being written engraves an image

private:
    static QByteArray WithoutLastLineFeed(QByteArray text)
    {
        if (text.endsWith('\n'))
            text.chop(1);
        return text;
    }
    // A block rendered in a fresh variable set: safe from any thread.
    QByteArray CommandText(const char *block, float power = -1.0f) const;
    QByteArray Render(const char *block, TemplateVarSet &vars, bool forceAll = false) const;
    void SelectFlavor();
    void ReadGenericSettings();
    bool CanSend();
    // False, with a message, for the base flavour: it names no controller to talk to.
    bool CreateStreamingThreadAllowed();
    // "G21 " (3 decimals) or "G20 " (4) and "G54"; the engine takes the decimals.
    void AppendUnitsLine(QByteArray &out, bool metricOnly = false);
    bool SendJogText(const QByteArray &text);
    // A move of one axis (the Z or the rotary variable) from the jog controls.
    bool JogOneAxis(int id, float value, bool metricOnly, float speed, float power,
                    bool absolute);
    // "G90", the beam off after a powered move, and "end_cmd".
    void EndJogText(float power, QByteArray &out);
    float Tracked(int id) const;

    GCodeTemplateEngine engine;
    GCodeProfileSet profiles;
    GCodeFlavorSettings flavor;
    QChar commentOpen = QLatin1Char(';');
    QChar commentClose;
    bool suppressComments = false;
    bool jogXY = false, jogZ = false, jogA = false;
    bool dwellMs = false;
    bool useHardwareFlow = false, textBased = false;
    QString targetPort;
};
