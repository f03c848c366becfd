/*
 * Puts the alignment pattern in place of the current project, scales and centres it on the work
 * area, and frames or runs it through the window's ordinary buttons. Frame() and Start() both go
 * through PrepareTargets(), which calls PlaceTargets() to load the pattern on first use and then
 * sets the two layers from the fields. Start() also holds a ForcedJobSettings for the length of
 * the call, so the job is started with known settings. patternProject remembers which project is
 * the pattern, and the methods that touch its shapes compare it with the current one first.
 */
#include "ui/camera/CameraAlignmentPatternJob.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/geometry/XForm.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>

#include <memory>

// Kept outside the unnamed namespace below because Q_INIT_RESOURCE does not work inside one.
static void InitAlignmentResources()
{
    Q_INIT_RESOURCE(CameraAlignmentResources);
}

namespace {

// Every setting the pattern's Start forces, remembered on construction and put back when
// the scope ends, on every way out of it.
class ForcedJobSettings
{
public:
    // Only takes copies; Apply() does the forcing. A further preference to be forced needs a
    // member, a copy here and a line in the destructor, whereas the project's optimization is
    // copied whole and covers new fields by itself.
    ForcedJobSettings(AlignmentPatternWindow &w, Project *p) : window(w), project(p)
    {
        if (Prefs *prefs = Prefs::Singleton()) {
            // Records that the copies are real. Without it the destructor could write the members'
            // default values into preferences that appeared later.
            hasPrefs = true;
            optimizeCuts = prefs->Optimize_OptimizeCuts;
            cutPriority = prefs->Optimize_CutPriority;
            showLaserPosition = prefs->ShowLaserPosition;
            simpleMode = prefs->SimpleMode;
            supportHeightPref = prefs->SupportHeight;
        }
        if (project) {
            optimization = project->optimization;
            materialHeight = project->materialHeight;
        }
        startFrom = window.CurrentStartFromMode();
        if (QDoubleSpinBox *field = window.SupportHeightField())
            supportHeight = field->value();
        if (QDoubleSpinBox *field = window.MaterialHeightField())
            materialField = field->value();
        cutSelected = window.CutSelectedBox() && window.CutSelectedBox()->isChecked();
        optimize = window.OptimizeBox() && window.OptimizeBox()->isChecked();
    }
    ~ForcedJobSettings()
    {
        // The fields go first: should a change handler of theirs write the preference or the
        // project's height, the direct assignments further down still have the last word.
        if (QDoubleSpinBox *field = window.SupportHeightField())
            field->setValue(supportHeight);
        if (QDoubleSpinBox *field = window.MaterialHeightField())
            field->setValue(materialField);
        if (hasPrefs) {
            if (Prefs *prefs = Prefs::Singleton()) {
                prefs->Optimize_OptimizeCuts = optimizeCuts;
                prefs->Optimize_CutPriority = cutPriority;
                prefs->ShowLaserPosition = showLaserPosition;
                prefs->SimpleMode = simpleMode;
                prefs->SupportHeight = supportHeightPref;
            }
        }
        // The project may have gone while the job started (it never should): only a live
        // current project gets its values back.
        if (project && CurrentProject() == project) {
            project->optimization = optimization;
            project->materialHeight = materialHeight;
        }
        if (window.CurrentStartFromMode() != startFrom)
            window.SetStartFromMode(startFrom, true);
        window.SetCutSelected(cutSelected);
        window.SetOptimizeCuts(optimize);
    }
    ForcedJobSettings(const ForcedJobSettings &) = delete;
    ForcedJobSettings &operator=(const ForcedJobSettings &) = delete;

    void Apply(const AlignmentPatternFields &fields)
    {
        Prefs *prefs = Prefs::Singleton();
        if (prefs)
            prefs->Optimize_OptimizeCuts = true;
        if (project)
            project->optimization.innerToOuter = true;
        if (prefs)
            prefs->Optimize_CutPriority = false;
        if (project) {
            OptimizationSettings &o = project->optimization;
            o.reduceTravel = true;
            o.reduceDirChanges = false;
            o.optimalEntryPoint = true;
            o.allowReverse = true;
            o.byLayer = -1;
            o.byGroup = -1;
            o.byPriority = 0;
        }
        if (prefs) {
            prefs->ShowLaserPosition = false;
            prefs->SimpleMode = false;
        }
        window.SetStartFromMode(2, true);
        if (QDoubleSpinBox *field = window.SupportHeightField())
            field->setValue(fields.supportHeight);
        // The project keeps the thickness in the program's own units, while the field below takes
        // the number as the user typed it, in display units.
        const float thickness = float(FromDisplayDistance(fields.matThickness));
        if (project)
            project->materialHeight = thickness;
        if (QDoubleSpinBox *field = window.MaterialHeightField())
            field->setValue(fields.matThickness);
        window.SetCutSelected(false);
        window.SetOptimizeCuts(true);
    }

private:
    AlignmentPatternWindow &window;
    Project *project;
    bool hasPrefs = false;
    bool optimizeCuts = true, cutPriority = true, showLaserPosition = false, simpleMode = false;
    float supportHeightPref = 0.0f;
    OptimizationSettings optimization;
    float materialHeight = 0.0f;
    int startFrom = 2;
    double supportHeight = 0.0, materialField = 0.0;
    bool cutSelected = false, optimize = true;
};

// Layers without a cut setting are skipped silently. Minimum and maximum power are made equal,
// which leaves no range for the power to vary in.
void SetLayer(int index, double power, double shownSpeed, bool air)
{
    CutSetting *cs = CutSettingForLayer(index, false);
    if (!cs)
        return;
    SubLayer &p = cs->Primary();
    p.minPower = p.maxPower = float(power);
    p.speed = float(FromDisplaySpeed(shownSpeed));
    p.runBlower = air;
}

} // namespace

CameraAlignmentPatternJob::CameraAlignmentPatternJob(AlignmentPatternWindow &w) : window(w)
{
    InitAlignmentResources();
}

CameraAlignmentPatternJob::~CameraAlignmentPatternJob()
{
    // Until the pattern has been loaded the user's own project is still the current one and must
    // be left alone.
    if (!targetsLoaded)
        return;
    if (Project *project = CurrentProject())
        project->modified = false;
    window.PromptSaveOnClose();
    window.NewProject();
}

// Gives the pattern only while its project is current and holds exactly one top-level shape, a
// group; a second shape shows as first->next. The remembered pointer is merely compared, never
// followed, so it may outlive its project.
Shape *CameraAlignmentPatternJob::PatternGroup() const
{
    Project *project = CurrentProject();
    if (!targetsLoaded || !project || project != patternProject)
        return nullptr;
    Shape *first = project->FirstShape();
    if (!first || first->Type() != Shape::Type_Group || first->next)
        return nullptr;
    return first;
}

bool CameraAlignmentPatternJob::PlaceTargets()
{
    if (!targetsLoaded) {
        // Asked before anything is replaced, so a refusal leaves the user's project as it is.
        if (!window.PromptSaveOnClose())
            return false;
        QFile file(QString::fromLatin1(kPatternResource));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        // Loaded into a separate object, so a file that fails to load does not cost the user the
        // open project either.
        auto project = std::make_unique<Project>();
        if (!project->Load(file))
            return false;
        // Has to be taken before the move, which leaves the unique_ptr empty.
        patternProject = project.get();
        window.AdoptProject(std::move(project));
        targetsLoaded = true;
    }
    Project *project = CurrentProject();
    // On later calls the user may have opened something else, which must not be transformed as if
    // it were the pattern.
    if (!project || project != patternProject)
        return false;
    Shape *group = project->FirstShape();
    if (!group || group->Type() != Shape::Type_Group || group->next)
        return false;
    window.SetStartFromMode(2, true);
    Point2 mirror(1, 1);
    if (const Prefs *prefs = Prefs::Singleton())
        mirror = prefs->MirrorPoint(mirror);
    const float s = float(TargetScale());
    // Starts from the identity each time, so a new scale replaces the last one instead of
    // multiplying it. With mirror factors (1, -1), a scale of 0.5 and a 400 by 300 area, the point
    // (10, 10) goes to (5, -5) and then to (205, 145), and the pattern's origin lands in the
    // centre.
    XForm xf = XForm::Identity;
    XForm::ScaleXY(xf, mirror.x * s, mirror.y * s);
    const WorkArea &area = ProgramWorkArea();
    XForm::Translate(xf, Point2(area.width / 2, area.height / 2));
    group->SetXForm(xf);
    SendLaserEvent(LE_Redraw);
    return true;
}

bool CameraAlignmentPatternJob::PrepareTargets()
{
    if (!PlaceTargets())
        return false;
    // Centred on the work area, the pattern fits when its extent does: a larger one would
    // send the head beyond the bed, so nothing is framed or cut.
    const WorkArea &area = ProgramWorkArea();
    // The half extent counts from the centre to one side, hence the doubling. With a half extent
    // of 100 and a scale of 1.5 the pattern needs 300, and an area of exactly 300 still passes.
    const double extent = 2 * kPatternHalfExtent * TargetScale();
    // Written as a negated comparison so that a scale that is not a number is refused along with
    // zero and negative ones. The pattern has already been placed by now, so the user sees the
    // size that was turned down.
    if (!(TargetScale() > 0) || extent > double(area.width) || extent > double(area.height)) {
        AskYesNo(QCoreApplication::translate("CameraAlignmentWizard", "Pattern too large"),
                 QCoreApplication::translate("CameraAlignmentWizard", "At %1 % the alignment pattern does not fit the work area.\nPlease choose a "
                    "smaller scale.").arg(fields.scalePercent),
                 false, true);
        return false;
    }
    SetLayer(0, fields.fillPower, fields.fillSpeed, fields.airAssist);
    SetLayer(1, fields.linePower, fields.lineSpeed, fields.airAssist);
    return true;
}

void CameraAlignmentPatternJob::Frame()
{
    if (!PrepareTargets())
        return;
    const int startFrom = window.CurrentStartFromMode();
    // The call hands back a state that is passed in again once framing has been requested.
    const bool cutSelected = window.SetCutSelected(false);
    window.SetStartFromMode(2, true);
    window.FrameButton();
    window.SetCutSelected(cutSelected);
    if (window.CurrentStartFromMode() != startFrom)
        window.SetStartFromMode(startFrom, true);
}

void CameraAlignmentPatternJob::Stop()
{
    window.StopButton();
}

void CameraAlignmentPatternJob::Start()
{
    if (!PrepareTargets())
        return;
    // Created before the rotary question, so the early return below also runs its destructor; as
    // Apply() has not been called by then, the same values are simply written back.
    ForcedJobSettings forced(window, CurrentProject());
    Protocol *p = App().CurrentProtocol;
    bool rotary = false;
    // The call must succeed and also report rotary as on. If the user answers no, the job goes
    // ahead with rotary still enabled; only a failed attempt to disable it stops the start.
    if (p && p->SupportsRotary() && p->GetRotaryEnabled(rotary) && rotary) {
        if (AskYesNo(QCoreApplication::translate("CameraAlignmentWizard", "Rotary mode enabled"),
                     QCoreApplication::translate("CameraAlignmentWizard", "You have rotary mode enabled. Would you like me to disable it?"), true, true)
            && !p->SetRotaryEnabled(false)) {
            AskYesNo(QCoreApplication::translate("CameraAlignmentWizard", "Rotary mode enabled"), QCoreApplication::translate("CameraAlignmentWizard", "Disabling of rotary mode did not work"), false, true);
            return;
        }
    }
    forced.Apply(fields);
    // The forced values last only until this method returns, so StartButton() has to take what it
    // needs from them before it returns.
    window.StartButton();
}
