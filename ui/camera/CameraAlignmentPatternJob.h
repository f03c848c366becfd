#pragma once

// The overhead alignment pattern job: the built-in pattern of four numbered corner marks
// placed at the centre of the work area at the chosen scale, its two layers set from the
// wizard's fields, framed, and cut with fixed job options that are put back as soon as the
// window's Start returns, whatever it did. When it goes, the pattern project gives way to a
// new empty project.
#include <QString>

#include <memory>

struct Point2;
class Project;
class QCheckBox;
class QDoubleSpinBox;
class Shape;

// What the pattern job and the alignment wizard ask of the window that runs them.
class AlignmentPatternWindow
{
public:
    virtual ~AlignmentPatternWindow() = default;
    // Asks about unsaved work; true when the project may go (and is closed).
    virtual bool PromptSaveOnClose() = 0;
    virtual void NewProject() = 0;
    // Makes a project built here current, unmodified.
    virtual void AdoptProject(std::unique_ptr<Project> project) = 0;
    virtual int CurrentStartFromMode() = 0;
    virtual void SetStartFromMode(int mode, bool askTrocen) = 0;
    // Both answer what the box was.
    virtual bool SetCutSelected(bool on) = 0;
    virtual bool SetOptimizeCuts(bool on) = 0;
    // The laser dock's fields and boxes the job forces; any may be null.
    virtual QDoubleSpinBox *SupportHeightField() = 0;
    virtual QDoubleSpinBox *MaterialHeightField() = 0;
    virtual QCheckBox *CutSelectedBox() = 0;
    virtual QCheckBox *OptimizeBox() = 0;
    // The laser dock's Frame, Stop and Start buttons.
    virtual void FrameButton() = 0;
    virtual void StopButton() = 0;
    virtual void StartButton() = 0;
    // The head to a point of the bed, and by an offset in mm (speed 0: the move dock's jog
    // speed), both through the window's machine control.
    virtual void MoveLaserTo(const Point2 &position) = 0;
    virtual void MoveLaserBy(float dx, float dy, float speed) = 0;
};

// The wizard's cut fields, in display units.
struct AlignmentPatternFields
{
    double scalePercent = 100.0;
    double supportHeight = 0.0;  // display distance
    double matThickness = 3.0;   // display distance
    double fillSpeed = 100.0;    // display speed
    double fillPower = 20.0;     // %
    double lineSpeed = 20.0;     // display speed
    double linePower = 50.0;     // %
    bool airAssist = true;
};

class CameraAlignmentPatternJob
{
public:
    static constexpr const char *kPatternResource = ":/res/misc/alignmenttargets.kxpt";
    // The pattern reaches 100.5 mm from its centre on each axis at scale 1.
    static constexpr double kPatternHalfExtent = 100.5;

    explicit CameraAlignmentPatternJob(AlignmentPatternWindow &window);
    ~CameraAlignmentPatternJob();
    CameraAlignmentPatternJob(const CameraAlignmentPatternJob &) = delete;
    CameraAlignmentPatternJob &operator=(const CameraAlignmentPatternJob &) = delete;

    AlignmentPatternFields fields;

    // Loads the pattern project (closing the user's through the save prompt) the first
    // time, then places it; false when nothing was placed.
    bool PlaceTargets();
    // PlaceTargets and the layer settings; false (having said why where the user needs to
    // know) when the pattern is not the current project or does not fit the work area.
    bool PrepareTargets();
    void Frame();
    void Start();
    void Stop();

    bool TargetsLoaded() const { return targetsLoaded; }
    double TargetScale() const { return fields.scalePercent / 100.0; }
    // The placed pattern group of the current project, or null.
    Shape *PatternGroup() const;

private:
    AlignmentPatternWindow &window;
    bool targetsLoaded = false;
    Project *patternProject = nullptr;
};
