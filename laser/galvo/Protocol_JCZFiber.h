#pragma once

#include "CoreGui/laser/Protocol.h"
#include "laser/galvo/GalvoAxisSettings.h"
#include "laser/galvo/GalvoCorrectionTables.h"
#include "core/geometry/XForm.h"

#include <QMutex>
#include <QVector>

#include <atomic>
#include <memory>

class PathShape;
class Protocol_JCZFiber_Thread;

// Galvo devices share this base; it adds nothing.
class Protocol_Galvo : public Protocol
{
    Q_OBJECT
};

// JCZ LMC galvo boards over USB. Lives on the GUI thread; every board exchange goes
// through its single board thread.
class Protocol_JCZFiber : public Protocol_Galvo
{
    Q_OBJECT
public:
    Protocol_JCZFiber();
    ~Protocol_JCZFiber() override;

    bool AppendUsbIds(QVector<quint32> &ids) override;
    void SetConnection(Connection *connection) override;
    void LoadDeviceSettings() override;
    bool Connect() override;
    QString GetName() override { return QStringLiteral("JCZFiber"); }
    bool IsGalvo() override { return true; }
    bool HasFinePulseWidth() override { return laserType == 2; }
    bool ExternalFramePressed() override;
    bool ExternalStartPressed() override;
    bool ExternalStopPressed(int &a, int &b, int &c) override;
    bool SupportsPulseWidth() override;
    bool PowerAdjustable() override { return laserType != 2; }
    bool SupportsFrequency() override { return true; }
    bool SupportsOutlineFrame() override { return true; }
    bool SupportsUserOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool SupportsCylinderCorrection() override { return true; }
    bool SupportsRotaryAxis(int axis) override { return axis < 2; }
    int GetRotaryAxisMode(int) override { return 2; }
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;
    bool GetGalvoRotary(GalvoRotarySettings &settings) override;
    bool SetGalvoRotary(const GalvoRotarySettings &settings) override;
    bool MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTimeMs, int steps,
                          bool reapply) override;
    // 1 with the position in steps in value, 0 without an answer within a second.
    int GetExternalAxisPosition(int axis, int unit, float &value) override;
    bool ExternalAxisBusy() override;
    bool GetExternalAxis(ExternalAxisSettings &settings, int axis) override;
    bool SetExternalAxis(const ExternalAxisSettings &settings, int axis) override;
    bool IsConnected() override;
    bool IsBusy() override;
    bool IsReady() override { return true; }
    float GetProgress() override;
    float GetElapsedSeconds() override;
    bool IsPaused() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobOptions &options, float speed,
                        float power, bool keepLaserOn, bool wait) override;
    bool UsesRedLightFrame() override { return true; }
    void StartRedLightFrame() override { BeginFrameLoop(); }
    // values: the outline as x, y pairs.
    float UpdateRedLightFrame(const QString &text, const QVector<float> &values) override;
    void RestartRedLightFrame() override { RunFrameLoop(); }
    void StopRedLightFrame() override { EndFrameLoop(); }
    // Live framing: the loop below with the path's own polyline starts.
    void BeginLiveFrame() override { BeginFrameLoop(); }
    void SetLiveFramePath(const FramePath &path, const Point2 &offset) override;
    void RunLiveFrame() override { RunFrameLoop(); }
    void EndLiveFrame() override { EndFrameLoop(); }
    void SetRedLight(bool on) override;
    bool GetPosition(float &, float &, float &, float &) override { return false; }
    bool MoveX(float x, float, float, bool) override { return MoveTo(x, 0, 0, 0, true); }
    bool MoveY(float y, float, float, bool) override { return MoveTo(0, y, 0, 0, true); }
    bool MoveZ(float, float, float, bool) override { return false; }
    bool MoveTo(float, float, float, float, bool) override { return true; }
    bool CanSaveJobFile() override { return false; }
    QString GetJobFileType() override { return QString(); }
    QStringList GetJobFileExtensions() override { return QStringList{QString()}; }
    bool Home(float) override { return false; }
    // 0 when the job went to a started board; 2 when nothing was queued or no board runs.
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    bool GenerateCutsGalvo(CutPlan *plan, const JobOptions &options, QByteArray &out,
                           bool forFile) override;
    bool GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                      bool forFile) override;
    int GetBoardStatusBits() override;
    quint16 GetInputLevels() override { return ReadInputPort(); }
    bool DoorOpen() override;

    // Encodes the plan with the design point origin at the field's offset position and
    // queues it on the board thread. False (and nothing queued) without a board thread
    // or for a plan the board cannot run; the reason goes to the message callback.
    bool GenerateCutsAt(CutPlan *plan, const JobOptions &options, const Point2 &origin);
    // The encoding itself, without the checks: queues the plan on the board thread.
    void EncodePlan(CutPlan *plan, const JobOptions &options, const Point2 &origin);
    void ResetFieldCalibration();
    int BoardKind() const;
    quint16 ReadInputPort() const;
    bool IsDoorOpen() { return DoorOpen(); }

    // Framing with the red light.
    void BeginFrameLoop();
    // A point stored negated (x below 0) starts a polyline at (-x, -y).
    float SetFrameOutline(const QVector<Point2> &outline, const Point2 &origin);
    float SetFrameOutline(const QVector<Point2> &outline, const QVector<bool> &starts,
                          const Point2 &origin);
    void RunFrameLoop();
    void EndFrameLoop();
    // Traces the outline for the given time (2000 ms for the user's tight frame).
    bool TraceOutline(const QVector<Point2> &outline, int durationMs);
    bool MoveAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int steps, bool reapply);
    bool ReadAxisPosition(int axis, int timeoutMs, qint32 &out);

    // Field transform: design mm relative to the job origin to signed board units.
    const XForm &FieldTransform() const { return fieldTransform; }
    void UpdateFieldTransform();
    float FieldSize() const { return fieldSize; }
    Protocol_JCZFiber_Thread *Worker() const { return worker; }
    // Reads the correction file into the tables (and the valid and has-tables flags).
    void LoadCorrectionTables();
    // The file's tables, else tables computed from the six factors, else none; then the
    // field transform and the worker's settings, and the tables handed to the worker.
    void UpdateCorrectionTables();
    bool HasCorrectionTables() const;
    // The tables as they are now; they stay alive as long as the caller holds them.
    std::shared_ptr<const GalvoCorrectionTables> CorrectionTables() const;
    // The worker's snapshot for an upload: the tables, with the pending flag cleared in the
    // same step, so that a later update is never taken for sent.
    std::shared_ptr<const GalvoCorrectionTables> TakeCorrectionTables();
    std::atomic<bool> correctionPending{true};

    // The USB controller firmware that boards without it receive; empty: the file beside
    // the program.
    QString firmwarePath;

    // Settings (device keys and their defaults).
    QString correctionFile;
    bool corScaleOverride = false;
    float fieldOffsetX = 0, fieldOffsetY = 0, fieldAngle = 0;
    bool galvo1IsX = true;
    float galvo1Sign = 1, galvo2Sign = 1, galvo1Scale = 1, galvo2Scale = 1;
    float galvo1Bulge = 1, galvo2Bulge = 1, galvo1Skew = 1, galvo2Skew = 1;
    float galvo1Trapezoid = 1, galvo2Trapezoid = 1;
    float frameSpeed = 4000;
    int defaultLaserOn = 100, defaultLaserOff = 100, defaultEnd = 100, defaultPolygon = 100;
    float defaultJumpSpeed = 4000;
    int defaultMinJumpDelay = 200, defaultMaxJumpDelay = 400;
    float defaultMaxJumpDistance = 10;
    int laserType = 1, fiberType = 0;
    float minFreq = 20, maxFreq = 80, openMODelay = 8000, ticklePulse = 1, tickleFreq = 5;
    bool tickleEnable = true, pwmEnabled = true, qPulseWidthEnabled = false,
         oscillatorOnDemand = false;
    float uvMinPulse = 1, uvMaxPulse = 20, spiSimmer = 0;
    bool co2FpkEnable = false;
    float co2FpkStart = 10, co2FpkIncrement = 10;
    int readyBit = -1, busyBit = -1, redLightBit = -1, startFrameBit = -1, startMarkBit = -1,
        stopMarkBit = -1, doorBit = -1, doneMarkBit = -1;
    bool readyHigh = true, busyHigh = true, redLightHigh = true, startFrameHigh = true,
         startMarkHigh = true, stopMarkHigh = true, doorHigh = true, doneMarkHigh = true;
    bool startMarkPulseMode = true;
    int doneMarkDuration = 50;
    bool redLightAlways = false, redLightBlanking = false;
    int redLightJumpDelay = 100;
    float redDotOffsetX = 0, redDotOffsetY = 0, redDotScaleX = 1, redDotScaleY = 1;
    float redDotRestX = 0, redDotRestY = 0;
    bool correctionFileValid = false;
    bool correctionFileHasTables = false;

    // Frame-loop state.
    bool frameLoopRunning = false;
    float frameOffsetX = 0, frameOffsetY = 0;
    int frameNext = 0;
    QVector<Point2> frameOutline;
    QVector<bool> frameStarts; // per point: reached with the light off

private:
    void CopySettingsToWorker();
    void PostPause(); // pause request that overwrites what is pending
    // Posts a stop and waits while the list still runs (at most maxMs).
    void StopRunningList(int maxMs);
    void QueueFramePrologue();
    Point2 Board(const Point2 &mm) const { return fieldTransform.Map(mm); }

    Protocol_JCZFiber_Thread *worker = nullptr;
    XForm fieldTransform;
    float fieldSize = 100.0f;
    bool jobQueued = false;
    // Replaced whole under the lock, never changed in place, so an upload in progress
    // keeps reading the tables it started with.
    mutable QMutex tablesMutex;
    std::shared_ptr<const GalvoCorrectionTables> tables;
    void InstallTables(std::shared_ptr<const GalvoCorrectionTables> next);
    // The file's tables, else tables computed from the six factors, else none.
    void RebuildCorrectionTables();
    void HandOverCorrectionTables();
};

Protocol *CreateJCZFiberProtocol();
// Installs the galvo factory on the "JCZFiber" device type.
bool RegisterJCZFiberProtocol();
