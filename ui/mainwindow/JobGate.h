#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

template <class T> class QSet;
class CutPlan;
class DeviceProfile;
class GroupShape;
class HullBuilder;
class PreflightUi;
class Prefs;
class PrintCutRegistration;
class ProgressSink;
class Project;
class Protocol;
class Shape;
class ShapeList;
struct JobOptions;
namespace JobGateDetail {
struct PathRects;
}

// The main window's road from a request to the bytes that leave for the machine, without
// widgets: which shapes a job takes, the bounds it covers, the plan, the encoding, and the
// streaming, upload or file it ends in. The window fills the state from its controls
// before each call; tests fill it directly.
class JobGate
{
public:
    enum Mode { PlanOnly = 0, StartJob = 1, SendJob = 2, SaveJob = 3, PreviewJob = 4 };

    JobGate();
    ~JobGate();
    JobGate(const JobGate &) = delete;
    JobGate &operator=(const JobGate &) = delete;
    enum StartFrom { CurrentPosition = 0, UserOrigin = 1, AbsoluteCoords = 2, ControllerSetting = 3 };

    // --- the window's state for a run ---
    Project *project = nullptr;
    const ShapeList *selection = nullptr;
    Protocol *protocol = nullptr;
    DeviceProfile *device = nullptr;
    Prefs *prefs = nullptr;
    Point2 workSize;            // the work area's width and height
    bool cutSelected = false;   // "Cut Selected Graphics"
    bool selectionOrigin = false;
    int startFrom = AbsoluteCoords;
    XForm outputTransform;      // everything that leaves for the machine
    float supportHeight = 0.0f; // mm
    float materialHeight = 0.0f;
    bool shiftOnly = false;     // exactly the Shift key held
    bool fromHere = false;      // restart at a point chosen in the preview
    qint32 fromHereValues[3] = {0, 0, 0};
    QString jobLogFolder;       // where the jobs log goes; empty: the documents folder
    PreflightUi *preflight = nullptr; // null: the questions go to askChoice
    ProgressSink *buildProgress = nullptr;
    // The progress of each build when buildProgress is unset (the window's dialog).
    std::function<std::unique_ptr<ProgressSink>()> makeBuildProgress;

    // --- answers the window (or a test) gives ---
    // OK (true) or the other button (false).
    std::function<bool(const QString &title, const QString &text, const QString &other,
                       bool defaultOk)>
        askConfirm;
    // The chosen path, empty when cancelled.
    std::function<QString(const QString &caption, const QString &filter, const QString &folder,
                          const QString &name)>
        chooseSaveFile;
    // A question of several buttons: the index of the one chosen.
    std::function<int(const QString &title, const QString &text, const QStringList &buttons)>
        askChoice;
    // The preview dialog on the plan: the from-here action (1 start, 2 send, 3 save) or 0.
    std::function<int(CutPlan &plan, const Point2 &anchor, qint32 position[3])> preview;
    // The continuous framing dialog: traces the path until the user closes it.
    std::function<void(const JobOptions &options, float speed, float power, bool fire,
                       const QVector<Point2> &path)>
        continuousFrame;
    // A galvo job with the rotary on runs through the rotary runner instead of being sent:
    // the built plan, the job's shapes, and a rebuild of the plan from those shapes.
    std::function<void(CutPlan &plan, const QVector<Shape *> &shapes,
                       const std::function<bool(CutPlan &)> &rebuild)>
        galvoRotary;
    // A line for the status bar: why a job the user stopped was not sent.
    std::function<void(const QString &text)> statusText;
    // Told after a Start or Send job advanced the variable-text counter.
    std::function<void()> variableTextAdvanced;

    // --- results ---
    bool generating = false;      // set while building, encoding, sending and writing
    bool turnedOffCutSelected = false; // the user chose "Turn off Cut Selected"
    QString lastError;            // why the last run sent nothing, when it says so
    bool refusedRunning = false;  // the controller took no job: it runs one (the caller says so)
    QByteArray lastJob;           // the bytes the last encoding produced
    QString lastSavedPath;
    bool frameSent = false;       // see FrameSent

    // Steps 2 to 9 of the gate: device, shapes, bounds, generation. The variable-text flag is
    // set around the generation. True when the job was output (or planned).
    bool Run(int mode, CutPlan *plan = nullptr);

    // The job's shapes (the selection with its arrays, or the project's output shapes);
    // false, after saying why, when the job must not start.
    bool GatherJobShapes(QVector<Shape *> &list);
    // Grows bounds by what will be output; whether anything contributed.
    bool CollectOutputShapes(Rect2 &bounds, bool includeAll, bool insideWorkAreaOnly) const;
    // "No Layers set to Output", or "Nothing Selected" with the choice to turn off Cut Selected.
    void ExplainNothingToOutput();
    // Galvo cylinder correction: 0 nothing to say, 1 the design does not fit (no question),
    // 2 continue, 3 cancel, 4 show the valid area (written to validArea).
    int CheckCylinderCorrection(const QVector<Shape *> &shapes, Rect2 &validArea, bool ask,
                                bool force);
    // One undo step that adds the area as a rectangle on tool layer T1 and selects it.
    static void ShowValidCorrectionArea(const Rect2 &area);
    bool GenerateJob(QVector<Shape *> shapes, const Rect2 &bounds, int mode, int startFrom,
                     CutPlan *plan);
    // The build itself: options, context and CutBuilder; false (error set) when it failed.
    bool BuildPlan(CutPlan &plan, const QVector<Shape *> &shapes, const Point2 &anchor, int mode,
                   QString *error);
    void FillJobOptions(JobOptions &options, const Point2 &anchor, float zStart,
                        const Rect2 &bounds) const;
    // The discard preference as the gate applies it in absolute-coordinates mode.
    bool DiscardsOutOfBounds() const;
    // The area jobs may cover: the work area, opened along the rotary axis when it is on.
    Rect2 AllowedArea() const;
    // Drops the shapes outside allowed (0.0002 mm of tolerance), replaces crossing groups by
    // their members inside and asks about shapes crossing the edge; false when refused.
    bool DiscardOutOfBounds(QVector<Shape *> &shapes, const Rect2 &allowed);

    // Variable text: the project's data file reloaded; while output is on, text and QR
    // codes show what will be output.
    void LoadVariableText() const;
    void SetVariableTextOutput(bool on) const;

    // A controller job file from disk, sent as it is (or stored with upload) under the file's
    // base name in capitals; false, after saying why, when it cannot be read or sent.
    bool SendMachineFile(const QString &path, bool upload);

    // "type (*.a *.b)" of a protocol's job files.
    static QString JobFileFilter(const QString &type, const QStringList &extensions);

    void AppendJobLog(const QString &sentFile) const;
    QString JobLogPath() const;
    // Writes bytes in 256 KiB chunks with the write progress; false with lastError set.
    bool WriteJobFile(const QString &path, const QByteArray &bytes);

    // A shape the user pulled out of a ruler: it is never output, framed or bounds-checked.
    static bool IsGuideLine(const Shape *shape);
    static void CollectChildrenInside(GroupShape *group, const Rect2 &area,
                                      QVector<Shape *> &list, int &count);
    static QByteArray IncrementTrailingNumber(const QByteArray &name);
    // The print-and-cut alignment: d1 lands on m1 + offset and the direction d1 -> d2 turns
    // into m1 -> m2, scaled by |m2 - m1| / |d2 - d1| when scale is set.
    static XForm AlignmentTransform(const Point2 &d1, const Point2 &d2, const Point2 &m1,
                                    const Point2 &m2, const Point2 &offset, bool scale);
    // The rotary mirror: y' = height - y.
    static XForm RotaryMirrorTransform(float workHeight);

    // --- framing ---
    struct FrameControls
    {
        float jogSpeed = 0.0f;  // mm/s, the move panel's jog speed
        float firePower = 0.0f; // the fire power field
        bool fireOn = false;    // the fire toggle
        bool frameWithFire = false;
        bool shiftHeld = false;
    };
    // What the last frame did: nothing yet, went to the laser, went to the continuous
    // framing dialog, or the protocol refused it.
    enum class FrameOutcome { None, Sent, Continuous, Refused };
    FrameOutcome lastFrame = FrameOutcome::None;
    // Frames the rectangle (or, with outline points, the hull) through the protocol.
    bool FrameJob(const Rect2 &placement, const Rect2 &frameRect, float speed, float power,
                  bool keepFire, const FrameControls &controls);
    bool FrameOutline(const QVector<Point2> &points, const Rect2 &placement,
                      const FrameControls &controls);
    // The frame button's road on a non-galvo device (the variable-text data loaded): false,
    // after saying why, when there is nothing to frame (silently for an empty project).
    bool FrameCurrentJob(const FrameControls &controls);
    // The outline-frame button's road: the hull of the selection (with its arrays) or of
    // the framed output layers, traced through the protocol.
    bool FrameCurrentOutline(const FrameControls &controls);
    // Whether the last thing sent to the protocol was a frame, until a job is sent or the
    // frame is forgotten (the laser status strip says Framing while the protocol runs it).
    bool FrameSent() const { return frameSent; }
    void ForgetFrame() { frameSent = false; }

    // --- galvo live framing (JobGate_Galvo.cpp) ---
    // The shapes the live framing traces: the selection (groups give their members) with
    // Cut Selected, else every non-group shape of the project; each must lie inside the
    // allowed area, on an output layer or a framed tool layer. Arrays give their copies,
    // which go to arrays and copies (the caller frees them after framing).
    void GalvoFrameShapes(QVector<Shape *> &list, QSet<Shape *> &arrays,
                          std::vector<std::unique_ptr<Shape>> &copies) const;
    static void AddFrameShapes(Shape *shape, const Rect2 &area, QVector<Shape *> &list,
                               QSet<Shape *> &arrays, std::vector<std::unique_ptr<Shape>> &copies);
    // Encodes a plan built for the live framing dialog (the galvo queues it on its board).
    bool GenerateFrameJob(CutPlan &plan);
    // After a rotary run: the layers' fill angles move on; true when a layer turns its angle
    // (the plan must then be built again). The window advances the variable text.
    bool AdvanceAfterRotaryRun();

private:
    // Deletes a plan the gate made; the point lists of its paths that nothing else holds and
    // its cut-order graph are freed on a worker thread (joined before the next one and with
    // the gate).
    void ReleasePlan(std::unique_ptr<CutPlan> plan);
    Point2 JobAnchor(const Rect2 &bounds) const;
    bool Ask(const QString &title, const QString &text, bool defaultYes) const;
    void Tell(const QString &title, const QString &text) const;
    void FramePower(float &power, bool &fire, const FrameControls &controls) const;
    bool FramesContinuously(const JobOptions &options, float speed, float power, bool fire,
                            const QVector<Point2> &path);
    bool AddSelectionToHull(HullBuilder &hull, float tolerance) const;
    bool AddOutputToHull(HullBuilder &hull, bool discard) const;
    float ZStart(int mode, int startFrom, bool &go);
    bool BoundsCheck(const CutPlan &plan, int mode, int startFrom, bool discard);
    bool Output(int mode, CutPlan &plan, const Point2 &anchor, const QVector<Shape *> &shapes,
                const Rect2 &bounds);
    // False, after saying so, for a transfer the controller refused.
    bool Transferred(int result);
    void AfterJob(int mode);

    std::thread releasing;
    // What the output walk worked out per path (its extent and, for the discard after it, its
    // own output rectangle), by shape; set by Run around its walk and the generation.
    mutable JobGateDetail::PathRects *keptRects = nullptr;
};
