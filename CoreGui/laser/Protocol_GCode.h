#pragma once

#include "CoreGui/laser/Protocol_GCode_Base.h"

#include <QVector>

class CutSetting;
class PathShape;

// The fixed-dialect G-code back-ends. Each variant differs from its parent by constructor
// constants, its connection set-up and a few operations.
class Protocol_GCode : public Protocol_GCode_Base
{
    Q_OBJECT
public:
    Protocol_GCode();
    ~Protocol_GCode() override { StopThread(); }

    virtual bool EndsCommandsWithM2() { return true; }
    virtual bool DwellInMilliseconds() { return true; }
    // Written as each output shape of a job begins (after the layer heading).
    virtual QByteArray ShapeLeadText(bool constantPower) { return QByteArray(); }
    // With "OptimizeZ" the head stays down after the last shape too.
    virtual bool OmitsLastZReturn() { return false; }
    virtual void WriteJobPreamble(CutPlan *plan, int startFrom, QByteArray &out);
    virtual void WriteJobEnding(CutPlan *plan, int startFrom, QByteArray &out);
    virtual void WriteMove(int kind, const Point2 &p, QByteArray &out, bool includeZ, float z,
                           bool force);
    virtual void WriteZMove(float z, QByteArray &out);
    virtual void WriteScanMove(bool laserOn, const Point2 &p, QByteArray &out,
                               bool blankAsRapid);
    virtual void WritePierce(float power, float ms, QByteArray &out);
    virtual void WriteLaserState(bool on, QByteArray &out, bool force);
    // Dwell without pierce: the beam goes off first when a cut was running.
    virtual void WriteDwell(float ms, QByteArray &out);
    // A comment line of the job body ("; " text and a line feed).
    virtual void WriteComment(const QByteArray &text, QByteArray &out);
    // After the layer line of a new layer or pass.
    virtual void WriteLayerStart(const CutSetting *, QByteArray &) {}
    // The job text of output paths in cutting order (each with its layer setting).
    void BuildJobFromShapes(const QVector<PathShape *> &shapes, const JobOptions &options,
                            QByteArray &out);
    // The SnapMaker header's ";thumbnail:" line (nothing when the image cannot be made).
    void AppendSnapMakerThumbnail(const QVector<PathShape *> &shapes, QByteArray &out) const;
    void WriteJobBody(const QVector<PathShape *> &shapes, const JobOptions &options,
                      float originX, float originY, QByteArray &out);
    virtual void WriteScanPass(PathShape *path, int first, float floor, float span,
                               Point2 &reached, QByteArray &out);
    // The travel and burn segments of one scan pass, one scan move each.
    void WriteScanSegments(PathShape *path, int first, float floor, float span,
                           Point2 &reached, QByteArray &out);
    void WriteClusteredScan(PathShape *path, int first, float floor, float span,
                            Point2 &reached, QByteArray &out);
    void WriteClusteredScanMove(bool laserOn, const Point2 &p, int count, const float *values,
                                QByteArray &out, bool blankAsRapid);

    QString GetName() override { return QStringLiteral("GCode"); }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    QByteArray GetHomeCommand() override { return QByteArrayLiteral("G28.2\n"); }
    QByteArray GetFinishCommands(int startFrom) override;
    Protocol_GCode_Thread *CreateStreamingThread() override;

    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    bool Connect() override;
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;

    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float power, bool absolute) override;
    bool MoveY(float y, float speed, float power, bool absolute) override;
    bool MoveZ(float z, float speed, float power, bool absolute) override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool Home(float speed) override;
    bool SetUserOriginHere() override;
    bool ClearUserOrigin() override;
    bool GetUserOrigin(float &x, float &y) override;
    bool SetFinishPositionHere() override;
    bool StartContinuousJog(char axis, int direction, float speed) override;
    bool StopContinuousJog(char axis, int direction) override;
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;
    bool MoveToXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                   bool absolute) override;
    bool MoveU(float a, float speed, float power, bool absolute) override;
    bool FocusZ(float value) override;
    // The device's own G-code (start and end scripts) goes into jobs verbatim, so the user
    // sees it (AskYesNo) before it is first sent; false when the user declines. Asked again
    // only when the text changes.
    bool ConfirmDeviceScripts();
    // That G-code as shown to the user; empty when the device has none.
    virtual QString DeviceScriptListing();
    // Built jobs are refused (2) while the device's scripts are not accepted.
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    // Polls the reported position every 50 ms until it is within tolerance of the target.
    bool WaitForPosition(float x, float y, float tolerance, int timeoutMs);

    // Capability answers common to the family.
    bool SupportsUserOrigin() override { return true; }
    bool SupportsFinishPosition() override { return true; }
    bool SupportsZAxis() override { return true; }
    bool SupportsMaterialHeight() override { return true; }
    bool SupportsSkipWhite() override { return true; }
    bool HasConsole() override { return true; }
    bool SupportsStartEndPause() override { return true; }
    bool SupportsOverscan() override { return true; }
    bool SupportsContinuousFrame() override { return true; }
    bool SupportsRotary() override { return true; }
    bool SupportsOutlineFrame() override { return true; }
    bool SupportsAJog() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool SupportsAutoFocus() override { return true; }
    bool SupportsG0Overscan() override { return true; }
    bool UsesDTR() override { return true; }
    bool FindsPortItself() override { return false; }
    bool SupportsTestFire() override { return false; }

protected:
    void StoreUserOrigin(float x, float y);
    void StoreFinishPosition(float x, float y);
    // Units prologue: "G21" (3 decimals) or "G20" (4) and the separator; sets the
    // coordinate decimals.
    void AppendUnits(QByteArray &out, char separator = ' ');
    void AppendDistance(float mm, QByteArray &out) { AppendNumber(mm * DistanceScale(), coordDecimals, out); }
    void AppendFeed(float mmPerSec, QByteArray &out);
    void AppendS(float percent, QByteArray &out) { AppendNumber(percent / 100.0f * sScale, sDecimals, out); }
    // A move of one axis: "G1  <axis>" with the distance, feedWord and the feed, then " S" and
    // the power when given; "G0  <axis>" and the distance alone when speed is 0.
    void AppendAxisMove(char axis, float value, float speed, const char *feedWord, const float *power,
                        QByteArray &out);
    static float DistanceScale();
    static float FeedValue(float mmPerSec);
    bool Ready() { return !IsBusy() && IsConnected(); }
    virtual float StepTolerance() { return 0.0025f; }
    // What a dialect changes in the move and scan writers; the defaults are plain G-code's.
    struct MoveForm
    {
        enum Power { PowerBeforeFeed, PowerInline, PowerNone };
        double sameTolerance = 0.0025f;     // a target nearer the head than this is no move
        double stepTolerance = 0.0025f;     // an axis that moves less writes no word: relative
        double absoluteTolerance = 0.0025f; // moves, absolute moves
        double scanTolerance = 0.0025f;     // and scan moves
        bool mappedAxes = true;        // move letters and signs follow the swapped / negative output
        bool spacedAxes = false;       // a space before the Y word of a move
        bool writesZ = true;           // moves carry Z; Z moves within the tolerance are skipped
        bool rapidFeed = false;        // rapids carry the rapid feed
        bool scanRotaryInUnits = true; // scans write axis A in rotary units, as moves do
        bool rotaryForX = false;       // the rotary turns with the X travel, Y stays linear
        char rotaryFeedAxis = 'A';     // cuts that turn this rotary axis get the surface feed
        Power power = PowerBeforeFeed; // a cut's power word: "S.." before the feed, " I S.." after
    };
    virtual MoveForm Form();
    // A scan move's beam state and motion word, then (after the axes) its feed and power.
    virtual void BeginScanMove(bool laserOn, bool blankAsRapid, QByteArray &out);
    virtual void EndScanMove(bool laserOn, double dx, double dy, QByteArray &out);
    // The feed word of a scan step when the feed changed, unless the step is a blank one of
    // over 1 mm that white skipping runs at the rapid speed (rapid above reference): true then.
    bool WriteScanFeed(bool laserOn, double dx, double dy, float reference, const char *word,
                       QByteArray &out);
    // The X word of a scan step; the step as written.
    double AppendScanX(double dx, float scale, QByteArray &out);
    // Feed of a cut that turns the rotary: linear step u (mm) and rotary step g (rotary
    // units) share the speed by their length on the cylinder surface.
    float RotaryFeed(double u, double g) const;
    void ReadSerialProfileSettings();
    // The keys every G-code device reads for its jobs: white skipping, overscan, jog
    // command, clustering, forced S words, Z optimisation, home on start-up, transfer mode.
    void ReadJobKeys();
    // The user origin and the user finish position of the profile.
    void ReadUserPositionKeys();
    // tolerant: a Z within the coordinate tolerance counts as no move.
    bool BeginZMove(float z, bool tolerant, double &value, QByteArray &out);
    void FinishZMove(float z, double value, QByteArray &out);
    // Leaves a cut move before a dwell: the laser off where its power is not in the moves,
    // then G0.
    void LeaveCutMotion(QByteArray &out);
    void BeginMoveCommand(bool absolute, float power, QByteArray &out);
    void EndMoveCommand(float power, QByteArray &out);
    void AppendXYWords(float x, float y, QByteArray &out);
    // "G1 X.. Y.. F.. S.." at speed, "G0 X.. Y.." without.
    void AppendXYMove(float x, float y, float speed, float power, QByteArray &out);
    int ProfileBaudRate();
    void StoreBaudRate(int rate);
    float ProfileSMax();
    void StoreSMax(float value);
    // The output paths of a plan, and the union of their bounds.
    static QVector<PathShape *> PlanPaths(const CutPlan *plan);
    static Rect2 PathBounds(const QVector<PathShape *> &shapes);
    // Rotary axis, circumference and scale of a job or frame (off: Y and scale 1).
    void SetRotaryFromOptions(const JobOptions &options);
    // Where a job's text starts: the origin less the process offset, the bounds of the
    // shapes, and their low corner as the header reports it in the start-from mode.
    struct JobStart
    {
        float originX, originY;
        Rect2 bounds;
        float bx, by;
    };
    // Takes the cluster size and the rotary for a job, makes room in out, and reports
    // where the job starts.
    JobStart BeginJobText(const QVector<PathShape *> &shapes, const JobOptions &options,
                          QByteArray &out);
    // "X.. Y.. to X.. Y..": the header's bounds of the job.
    void AppendBounds(const JobStart &start, QByteArray &out);
    // Asks the controller where the head is (query) and makes that the finish position,
    // asking first when it lies outside the work area; generic: the question in the generic
    // protocol's translation context.
    bool SetFinishPositionFromQuery(const QByteArray &query, bool generic);
    QString approvedScripts; // the device G-code the user has seen and accepted
    // The frame text of a closed outline, sent as one command; Frame and ShowTightFrame come
    // here. The beam goes off at the end whatever keepLaserOn says.
    virtual bool SendFrame(const QVector<Point2> &points, const JobOptions &options, float speed,
                           float power, bool keepLaserOn, bool wait, bool tight);
    // Where the head starts a frame and where it ends.
    struct FrameEnds
    {
        Point2 start;
        Point2 last;
        bool movedToStart = false;
    };
    // The frame's moves after head: the start-from mode (the head is asked where it is
    // for the user origin), the trip round points from the first and back to it with the
    // beam on unless power is 0, off again at the end unless keepLaserOn, and back to the
    // job origin unless absolute; ends with "G90". Resets the rotary state.
    FrameEnds WriteFrame(const QVector<Point2> &points, const JobOptions &options, float speed,
                         float power, bool keepLaserOn, bool tight, const char *head,
                         char unitsEnd, QByteArray &out);
};

class Protocol_GRBL : public Protocol_GCode
{
public:
    Protocol_GRBL();
    ~Protocol_GRBL() override { StopThread(); }
    QString GetName() override { return QStringLiteral("GRBL"); }
    bool IsGrblDialect() override { return true; }
    bool HasMachineSettings() override { return true; }
    bool CanReadMotionParams() override { return true; }
    bool SupportsAxisCalibration() override { return true; }
    bool HasBaudRateSetting() override { return true; }
    bool SupportsGCodeClustering() override { return true; }
    bool SupportsAutoFocus() override { return false; }
    bool SupportsConstantPower() override { return true; }
    bool SupportsCutThrough() override { return true; }
    bool UsesSValue() override { return true; }
    bool SupportsTestFire() override { return true; }
    bool SupportsAirAssistCodes() override { return true; }
    bool SupportsContinuousJogXY() override { return true; }
    bool SupportsGrblJog() override { return true; }
    bool DwellInMilliseconds() override { return false; }
    bool HasOverrideControls() override { return transferIsJob; }
    int MaxLineLength() override { return 80; }
    int GetBaudRate() override;
    void SetBaudRate(int rate) override;
    float GetSMax() override;
    void SetSMax(float value) override;

    QByteArray GetHomeCommand() override { return QByteArrayLiteral("$H\n"); }
    QByteArray GetAbortCommand() override { return QByteArray(1, '\x18'); }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    QByteArray GetLaserOnWord() override;
    QByteArray GetAirAssistCommand(bool on) override;
    QByteArray GetPauseCommand() override;
    QByteArray GetResumeCommand() override;
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return QByteArrayLiteral("S0\nG0\nM5\n"); }
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool SupportsWorkOffsetZero(int axis) override { return axis >= 0 && axis <= 2; }
    bool ZeroWorkOffset(int axis) override;
    bool AdjustSpeedOverride(int step) override;
    bool AdjustPowerOverride(int step) override;
    void GetMachineSettingsTable(MachineSettingTable &table) override;
    bool ReadMachineSettings(MachineSettingValues &values) override;
    bool WriteMachineSettings(const MachineSettingValues &values) override;
    QVector<MachineSettingValues> MachineSettingWriteSteps(const MachineSettingValues &values) override;
    bool GetMotionParams(MotionSimParams &params) override;
    QMap<char, qint32> GetAxisStepSettings(const MachineSettingValues &values) override;
};

class Protocol_GRBL_LPC : public Protocol_GRBL
{
public:
    Protocol_GRBL_LPC();
    ~Protocol_GRBL_LPC() override { StopThread(); }
    QString GetName() override { return QStringLiteral("GRBL-LPC"); }
    bool HasBaudRateSetting() override { return false; }
    bool FindsPortItself() override { return true; }
    bool SupportsGCodeClustering() override { return false; }
    bool SupportsConstantPower() override { return false; }
    bool DwellInMilliseconds() override { return false; }
    int GetBaudRate() override { return 0; }
    void SetBaudRate(int) override {}
};

class Protocol_GRBL_M3 : public Protocol_GRBL
{
public:
    Protocol_GRBL_M3();
    ~Protocol_GRBL_M3() override { StopThread(); }
    QString GetName() override { return QStringLiteral("GRBL-M3 (1.1e or earlier)"); }
    bool SupportsGCodeClustering() override { return false; }
    bool SupportsConstantPower() override { return false; }
    bool SupportsContinuousJogXY() override { return false; }
};

class Protocol_Gerbil_STM : public Protocol_GRBL
{
public:
    Protocol_Gerbil_STM();
    ~Protocol_Gerbil_STM() override { StopThread(); }
    QString GetName() override { return QStringLiteral("Gerbil-STM"); }
    bool HasBaudRateSetting() override { return false; }
    bool FindsPortItself() override { return true; }
    bool SupportsGCodeClustering() override { return false; }
    bool SupportsConstantPower() override { return false; }
    bool UsesDTR() override { return false; }
    bool DwellInMilliseconds() override { return true; }
    int GetBaudRate() override { return 0; }
    void SetBaudRate(int) override {}
    void SetConnection(Connection *connection) override;
};

class Protocol_Marlin : public Protocol_GCode
{
public:
    Protocol_Marlin();
    ~Protocol_Marlin() override { StopThread(); }
    QString GetName() override { return QStringLiteral("Marlin"); }
    bool HasMachineSettings() override { return true; }
    bool HasBaudRateSetting() override { return true; }
    bool SupportsG0Overscan() override { return false; }
    bool UsesSValue() override { return true; }
    bool HasToolIndex() override { return true; }
    bool HasLaserControlChoice() override { return true; }
    bool HasInlinePower() override { return true; }
    bool SupportsTestFire() override { return true; }
    bool SupportsAirAssistCodes() override { return true; }
    bool EndsCommandsWithM2() override { return false; }
    int GetBaudRate() override;
    void SetBaudRate(int rate) override;
    float GetSMax() override;
    void SetSMax(float value) override;

    QByteArray GetHomeCommand() override { return QByteArrayLiteral("G28\n"); }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    QByteArray GetAirAssistCommand(bool on) override;
    QByteArray GetPositionQuery() override { return QByteArrayLiteral("M114\n"); }
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return GetLaserCommand(false, true); }
    QByteArray GetFinishCommands(int startFrom) override;
    Protocol_GCode_Thread *CreateStreamingThread() override;
    void LoadDeviceSettings() override;
    void SetConnection(Connection *connection) override;
    void WriteJobPreamble(CutPlan *plan, int startFrom, QByteArray &out) override;
    void WriteLaserState(bool on, QByteArray &out, bool force) override;
    void GetMachineSettingsTable(MachineSettingTable &table) override;
    bool ReadMachineSettings(MachineSettingValues &values) override;
    // Every changed group goes out; the settings are stored ("M500") only when the
    // controller took all of them. False when it refused one.
    bool WriteMachineSettings(const MachineSettingValues &values) override;

    bool useM3 = false;
    bool inlinePower = false;
    int toolIndex = 0;

protected:
    // What useM3 is when the profile has no "MarlinUseM3" key.
    bool defaultUseM3 = false;
    float StepTolerance() override { return 0.005f; }
    // Plain letters, spaced words, feeds on rapids, inline power; no Z in moves.
    MoveForm Form() override;
    void BeginScanMove(bool laserOn, bool blankAsRapid, QByteArray &out) override;
    void EndScanMove(bool laserOn, double dx, double dy, QByteArray &out) override;
    void AppendTool(QByteArray &out, bool leadingP);
};

class Protocol_LinuxCNC : public Protocol_Marlin
{
public:
    Protocol_LinuxCNC();
    ~Protocol_LinuxCNC() override { StopThread(); }
    QString GetName() override { return QStringLiteral("LinuxCNC"); }
    bool AllowsComms() override { return false; }
    bool SupportsGoToOrigin() override { return false; }
    bool HasToolIndex() override { return false; }
    bool HasLaserControlChoice() override { return false; }
    bool HasInlinePower() override { return false; }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return QByteArrayLiteral("M67 E0 Q0\n"); }
    void WriteLaserState(bool on, QByteArray &out, bool force) override;
};

class Protocol_SnapMaker : public Protocol_Marlin
{
public:
    Protocol_SnapMaker();
    ~Protocol_SnapMaker() override { StopThread(); }
    QString GetName() override { return QStringLiteral("SnapMaker"); }
    bool HasToolIndex() override { return false; }
    bool SupportsSupportHeight() override { return true; }
    QByteArray GetAirAssistCommand(bool on) override;
    bool SupportsRotaryAxis(int axis) override { return axis == 1 || axis == 4; }
    int GetRotaryAxisMode(int axis) override { return axis == 4 ? 1 : 0; }
};

class Protocol_Smoothie : public Protocol_GCode
{
public:
    Protocol_Smoothie();
    ~Protocol_Smoothie() override { StopThread(); }
    QString GetName() override { return QStringLiteral("Smoothieware"); }
    bool UsesDTR() override { return false; }
    bool FindsPortItself() override { return true; }
    bool SupportsGCodeClustering() override { return true; }
    bool SupportsCutThrough() override { return true; }
    bool NoFastPause() override { return false; }
    bool SupportsTestFire() override { return true; }
    bool DwellInMilliseconds() override { return false; }
    QByteArray GetHomeCommand() override { return QByteArrayLiteral("$X\nG28.2 XY\n"); }
    QByteArray GetAbortCommand() override { return QByteArray(1, '\x18'); }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    QByteArray GetAirAssistCommand(bool on) override;
    QByteArray GetPositionQuery() override { return QByteArrayLiteral("G21\n?\n"); }
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return QByteArrayLiteral("fire 0\n"); }
    Protocol_GCode_Thread *CreateStreamingThread() override;
    void LoadDeviceSettings() override;
    void SetConnection(Connection *connection) override;
    bool SendRawCommand(const QByteArray &bytes, bool wait) override;
    void WritePierce(float power, float ms, QByteArray &out) override;

    float pierceLift = 0.01f;
};

class Protocol_CanCam : public Protocol_GCode
{
public:
    Protocol_CanCam();
    ~Protocol_CanCam() override { StopThread(); }
    QString GetName() override { return QStringLiteral("CanCam"); }
    bool HasBaudRateSetting() override { return true; }
    bool SupportsAutoFocus() override { return false; }
    bool UsesSValue() override { return true; }
    int GetBaudRate() override;
    void SetBaudRate(int rate) override;
    float GetSMax() override;
    void SetSMax(float value) override;
    QByteArray GetHomeCommand() override { return QByteArray(); }
    QByteArray GetLaserCommand(bool on, bool dynamic) override;
    void SetConnection(Connection *connection) override;
    void WriteMove(int kind, const Point2 &p, QByteArray &out, bool includeZ, float z,
                   bool force) override;

protected:
    float StepTolerance() override { return 0.005f; }
};

// The job header's name of an origin mode ("current position", "user origin", ...).
const char *OriginModeText(int mode);
inline bool SamePoint(const Point2 &a, const Point2 &b) { return a.x == b.x && a.y == b.y; }

// Extends a cluster of equal sub-segments in a straight run by one segment at a power;
// false when the segment cannot join it (the caller writes the cluster and starts anew).
bool AddToCluster(int &count, float *values, Point2 &unit, const Point2 &newPoint,
                  const Point2 &previousPoint, float power, int clusterSize);

// The settings tables and value conversions of the GRBL and Marlin families.
void GetGrblMachineSettingsTable(MachineSettingTable &table);
void GetMarlinMachineSettingsTable(MachineSettingTable &table);
// "$n=value" replies (number -> value) as the table's values, bit rows included.
void GrblSettingsToValues(const QMap<int, float> &settings, MachineSettingValues &values);
// The "$n=value" lines that write the changed values, the homing cycle ($22) first.
QList<QByteArray> GrblSettingLines(const MachineSettingValues &changed);
// An "M503" report as the table's values; id 1 holds the unit type.
void MarlinReportToValues(const QByteArray &report, MachineSettingValues &values);
// One "M92", "M201" ... line per group with a changed value.
QList<QByteArray> MarlinSettingLines(const MachineSettingValues &changed, int decimals,
                                     const Protocol_GCode_Base &writer);
