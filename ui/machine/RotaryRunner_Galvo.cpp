/*
 * Marks a job around a cylinder by cutting it into slices, turning the rotary to each and marking
 * it before the next. Start reads the form, derives the slice geometry and builds the slices; from
 * then on a timer calls TimerStep, whose states lead from Begin through move, mark and return to
 * Finish. Pause and Stop mostly leave flags for those steps to pick up. Lengths are held in mm and
 * scaled to display units only at the fields and labels. Because axis moves are relative, jogging,
 * running and framing all share axisAt as the record of where the axis stands.
 */
#include "ui/machine/RotaryRunner_Galvo.h"

#include "ui/machine/GalvoSequence_p.h"
#include "ui/machine/MachineResources.h"
#include "ui/machine/RotaryRunner_Frame.h"
#include "ui/machine/RotarySetupDialog_Galvo.h"

#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/Shape.h"
#include "jobs/CutPlan.h"
#include "laser/galvo/GalvoRunnerActive.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "core/geometry/DebugFlag.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

// Halves round away from zero, so jogs in both directions behave alike: 2.5 gives 3 and -2.5 gives
// -3.
int Nearest(float x) { return int(std::lround(x)); }

// The job options of the runner's jobs: the record's defaults, rotary on for slice jobs.
JobOptions RunnerOptions(bool rotary)
{
    JobOptions o;
    o.startFrom = 2;
    o.rotaryOn = rotary;
    o.rotaryAxis = 1;
    o.rotarySteps = 360.0f;
    o.rotaryDiameter = 50.0f;
    return o;
}

QString Fixed(float shown)
{
    return QString::number(double(shown), 'f', DisplayUnitsMetricDistance() ? 3 : 5);
}

} // namespace

RotaryRunner_Galvo::RotaryRunner_Galvo(QWidget *parent) : GalvoSequenceDialog(parent)
{
    InitMachineResources();
    SetupUi();
    // Runs after SetupUi because slots are matched by object name. The dialog's own name counts
    // too: it ties finished() to the slot that saves the settings.
    QMetaObject::connectSlotsByName(this);
}

RotaryRunner_Galvo::~RotaryRunner_Galvo()
{
    // The timer goes first, so that no step can reach a slice that has been released.
    StopRunTimer();
    ReleaseSlices(slices);
    framingSegments.clear();
}

void RotaryRunner_Galvo::SetupUi()
{
    setObjectName(QStringLiteral("RotaryRunner_Galvo"));
    setWindowTitle(tr("Rotary Marking"));
    resize(392, 428);
    auto button = [this](const char *name, const QString &text, const char *icon) {
        return MakeButton(name, text, icon);
    };
    auto distance = [this](const char *name, float min, float max, float step) {
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setAlignment(Qt::AlignRight);
        ConfigureDistanceSpinBox(box, min, max, step, 3);
        box->setSuffix(DistanceUnitLabel);
        return box;
    };
    auto label = [this](const char *name, const QString &text) { return MakeLabel(name, text); };
    MakeRunButtons(":/res/icons/square-dashed-rounded-128.png");
    // These are the base dialog's buttons under a second name, not new ones, so MakeRunButtons has
    // to run before this.
    pbStart = startButton;
    pbPause = pauseButton;
    pbStop = stopButton;
    pbFrame = frameButton;
    pbSetup = button("pbSetup", tr("Setup"), nullptr);
    pbSanityCheck = button("pbSanityCheck", tr("Sanity Check"), nullptr);
    pbSanityCheck->setToolTip(tr("Check your cut settings for things that might be problems with "
                                 "the current rotary configuration."));

    auto *groupBox = new QGroupBox(tr("Setup"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(groupBox);
    sbSplitSize = distance("sbSplitSize", 0.01f, 100.0f, 1.0f);
    sbOverlap = distance("sbOverlap", 0.0f, 5.0f, 0.1f);
    sbObjDiameter = distance("sbObjDiameter", 0.0f, 1000.0f, 5.0f);
    sbMaxShapeSize = distance("sbMaxShapeSize", 0.01f, 100.0f, 1.0f);
    sbMaxShapeSize->setToolTip(tr("Maximum size of a single shape - anything larger will be split "
                                  "according to your Split size"));
    sbOutputCenter = distance("sbOutputCenter", 0.0f, 600.0f, 1.0f);
    const QString centreTip = tr("Where the output for each slice will be centered.\nDefaults to "
                                 "center of the work area, but can\nbe adjusted if your rotary is "
                                 "not centered.");
    sbOutputCenter->setToolTip(centreTip);
    lblObjDiameter = label("lblObjDiameter", tr("Object Diameter"));
    cbRunWholeShapes = new QCheckBox(tr("Run whole shapes, if possible"), groupBox);
    cbRunWholeShapes->setObjectName(QStringLiteral("cbRunWholeShapes"));
    cbRunWholeShapes->setToolTip(tr("Run entire shapes - requires using Fill shapes individually or by group"));
    auto *lblCentre = label("lblMaxShapeSize_2", tr("Output center"));
    lblCentre->setToolTip(centreTip);
    pbShowCenter = button("pbShowCenter", tr("Show"), nullptr);
    pbShowCenter->setMinimumWidth(50);
    rbRunByShapes = new QRadioButton(tr("Run shapes in shape order"), groupBox);
    rbRunByShapes->setObjectName(QStringLiteral("rbRunByShapes"));
    rbRunByShapes->setToolTip(tr("Run all shapes in their planned order, allowing the rotary to "
                                 "rewind\n(best option for multi-pass jobs and chuck rotaries)"));
    rbRunBySlices = new QRadioButton(tr("Run all shapes in each slice"), groupBox);
    rbRunBySlices->setObjectName(QStringLiteral("rbRunBySlices"));
    rbRunBySlices->setToolTip(tr("Run all passes in each slice before moving onto the next one\n"
                                 "(Best option for roller rotaries, prevents rewinding)"));
    grid->addWidget(label("lblSplitSize", tr("Split size")), 0, 0);
    grid->addWidget(sbSplitSize, 0, 1);
    grid->addWidget(label("lblOverlap", tr("Overlap")), 1, 0);
    grid->addWidget(sbOverlap, 1, 1);
    grid->addWidget(lblObjDiameter, 2, 0);
    grid->addWidget(sbObjDiameter, 2, 1);
    grid->addWidget(cbRunWholeShapes, 3, 0, 1, 3);
    grid->addWidget(label("lblMaxShapeSize", tr("Max shape size")), 4, 0);
    grid->addWidget(sbMaxShapeSize, 4, 1);
    grid->addWidget(lblCentre, 5, 0);
    grid->addWidget(sbOutputCenter, 5, 1);
    grid->addWidget(pbShowCenter, 5, 2);
    grid->addWidget(rbRunByShapes, 6, 0, 1, 3);
    grid->addWidget(rbRunBySlices, 7, 0, 1, 3);

    sbJogDist = distance("sbJogDist", 0.0f, 1000.0f, 2.5f);
    pbJogNeg = button("pbJogNeg", tr("Jog <<"), nullptr);
    pbJogPos = button("pbJogPos", tr("Jog >>"), nullptr);
    pbJogZero = button("pbJogZero", tr("Go to Zero"), nullptr);
    pbSetZero = button("pbSetZero", tr("Set Zero"), nullptr);
    pbSetZero->setToolTip(tr("Set the current position to be zero"));
    lblPosition = label("lblPosition", tr("Pos:"));
    lblStatus = label("lblStatus", QString());
    lblTime = label("lblTime", QString());
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(Row({pbStart, pbPause, pbStop, pbFrame}));
    layout->addLayout(Row({pbSetup, pbSanityCheck}));
    layout->addWidget(groupBox);
    layout->addLayout(Row({sbJogDist, pbJogNeg, pbJogPos, pbJogZero, pbSetZero}));
    layout->addWidget(lblPosition);
    layout->addWidget(lblStatus);
    layout->addWidget(lblTime);
    layout->addWidget(buttonBox);

    // Defaults in mm, scaled for display: at 1/25.4 units per mm, 50 shows as about 1.969. The
    // slots aren't connected yet, so these values don't reach the settings, and the first show
    // replaces most of them.
    const float f = Factor();
    sbSplitSize->setValue(double(5.0f * f));
    sbOverlap->setValue(double(0.1f * f));
    sbObjDiameter->setValue(double(50.0f * f));
    sbMaxShapeSize->setValue(double(5.0f * f));
    sbJogDist->setValue(double(5.0f * f));
    rbRunByShapes->setChecked(true);
    sbMaxShapeSize->setEnabled(false);
}

float RotaryRunner_Galvo::Factor() const
{
    // The result is used as a divisor throughout, so a missing or zero scale falls back to 1.
    return DistanceUnitScale > 0.0f ? DistanceUnitScale : 1.0f;
}

float RotaryRunner_Galvo::WorkSize(int axis) const
{
    // The dialog's own profile wins over the protocol's. With neither, the size is 0, and centres
    // derived from it are 0 as well.
    const DeviceProfile *d = deviceProfile;
    if (!d && protocol)
        d = protocol->Profile();
    if (!d)
        return 0.0f;
    return axis == 0 ? d->Width : d->Height;
}

RotarySlicer RotaryRunner_Galvo::Slicer() const
{
    // A snapshot of the current members: circumference, wrap and halfField must be up to date
    // before the call, and later changes don't reach the returned slicer. An axis other than 0 is
    // treated as 1.
    RotarySlicer s;
    s.axis = settings.axis == 0 ? 0 : 1;
    s.stepsPerRotation = settings.steps;
    s.circumference = circumference;
    s.reverse = settings.reverse;
    s.positionSteps = positionSteps;
    s.wrap = wrap;
    s.halfField = halfField;
    return s;
}

void RotaryRunner_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    // Loading again on a later show would overwrite what the user has typed. The check comes after
    // loading because it reads the loaded fields.
    firstShow = false;
    LoadRotarySettings();
    on_pbSanityCheck_clicked();
    StartInputPoll();
}

// --- settings ---

void RotaryRunner_Galvo::LoadRotarySettings()
{
    // Remembered so that closing the dialog doesn't write settings back that were never read.
    settingsLoaded = protocol && protocol->GetGalvoRotary(settings);
    if (!settingsLoaded)
        qCDebug(lcKerfXpert) << "Failed to retrieve rotary settings";
    const float f = Factor();
    // Without the blockers, setValue would run the valueChanged slots, which write the spin box's
    // rounded value back into the settings. UpdateSplitSize at the end does the slots' remaining
    // work.
    const QSignalBlocker b1(sbSplitSize), b2(sbObjDiameter);
    sbSplitSize->setValue(double(settings.splitSize * f));
    sbOverlap->setValue(double(settings.splitOverlap * f));
    sbObjDiameter->setVisible(settings.isChuck);
    lblObjDiameter->setVisible(settings.isChuck);
    if (settings.isChuck)
        sbObjDiameter->setValue(double(settings.diameter * f));
    sbMaxShapeSize->setValue(double(settings.maxShapeSize * f));
    const int a = settings.axis == 0 ? 0 : 1;
    if (settings.outputCenter == -1.0f)
        settings.outputCenter = WorkSize(a) / 2.0f;
    sbOutputCenter->setValue(double(settings.outputCenter * f));
    // Stays at zero when the board gives no position. Both step counts then start from the same
    // place, axisAt for moves and positionSteps for the user's chosen position.
    positionSteps = 0;
    float steps = 0.0f;
    if (protocol && protocol->GetExternalAxisPosition(0, 0, steps) == 1)
        positionSteps = int(steps);
    axisAt = positionSteps;
    circumference = settings.diameter * kPi;
    // Steps to surface length: 3200 of 12800 steps on a 50 mm diameter is a quarter of 157.08 mm,
    // so 39.27 mm.
    position = settings.steps != 0.0f ? float(positionSteps) / settings.steps * circumference : 0.0f;
    ShowPosition(position);
    cbRunWholeShapes->setChecked(settings.splitByShape);
    sbMaxShapeSize->setEnabled(settings.splitByShape);
    rbRunByShapes->setChecked(!settings.runWholeSlice);
    rbRunBySlices->setChecked(settings.runWholeSlice);
    UpdateSplitSize();
}

void RotaryRunner_Galvo::on_RotaryRunner_Galvo_finished(int)
{
    if (!settingsLoaded || !protocol)
        return;
    ReadForm(true);
    settings.splitByShape = cbRunWholeShapes->isChecked();
    settings.runWholeSlice = rbRunBySlices->isChecked();
    settings.maxShapeSize = float(sbMaxShapeSize->value()) / Factor();
    protocol->SetGalvoRotary(settings);
}

// Split size, overlap, the chuck's diameter and (withCentre) the output centre, in mm.
void RotaryRunner_Galvo::ReadForm(bool withCentre)
{
    const float f = Factor();
    settings.splitSize = float(sbSplitSize->value()) / f;
    settings.splitOverlap = float(sbOverlap->value()) / f;
    // On a roller the diameter field is hidden and settings.diameter keeps its loaded value.
    if (settings.isChuck)
        settings.diameter = float(sbObjDiameter->value()) / f;
    if (withCentre)
        settings.outputCenter = float(sbOutputCenter->value()) / f;
}

void RotaryRunner_Galvo::UpdateSplitSize()
{
    circumference = settings.diameter * kPi;
    // The surface length of one motor step, the finest slice the axis can resolve: 157.08 mm over
    // 12800 steps is about 0.0123 mm. Zero steps give 0, so no minimum is reported.
    sliceWidth = settings.steps > 0.0f ? circumference / settings.steps : 0.0f;
    if (settings.splitSize >= sliceWidth) {
        lblStatus->clear();
        return;
    }
    lblStatus->setText(tr("Smallest possible split size is %1 %2")
                           .arg(Fixed(sliceWidth * Factor()), DistanceUnitLabel));
}

void RotaryRunner_Galvo::ShowPosition(float mm)
{
    lblPosition->setText(QStringLiteral("Pos: %0%1").arg(Fixed(mm * Factor()), DistanceUnitLabel));
}

void RotaryRunner_Galvo::on_cbRunWholeShapes_stateChanged(int s)
{
    sbMaxShapeSize->setEnabled(s != 0);
}

void RotaryRunner_Galvo::on_sbSplitSize_valueChanged(double value)
{
    settings.splitSize = float(value) / Factor();
    UpdateSplitSize();
}

void RotaryRunner_Galvo::on_sbObjDiameter_valueChanged(double value)
{
    const float v = float(value) / Factor();
    if (settings.isChuck)
        settings.diameter = v;
    else
        settings.objectDiameter = v;
    UpdateSplitSize();
}

void RotaryRunner_Galvo::on_pbSetup_clicked()
{
    // Saves the form first, since LoadRotarySettings below replaces every field with what the
    // protocol then holds. The inner block destroys the setup dialog before that reload.
    on_RotaryRunner_Galvo_finished(0);
    {
        RotarySetupDialog_Galvo setup(this);
        setup.protocol = protocol;
        setup.deviceProfile = deviceProfile;
        setup.openedFromRunner = true;
        setup.exec();
    }
    LoadRotarySettings();
}

void RotaryRunner_Galvo::on_pbSanityCheck_clicked()
{
    if (!plan)
        return;
    const float f = Factor();
    const float split = float(sbSplitSize->value()) / f;
    float diameter = settings.diameter;
    if (settings.isChuck)
        diameter = float(sbObjDiameter->value()) / f;
    const bool byShape = cbRunWholeShapes->isChecked();
    const float c = diameter * kPi;
    // The effective slice width is the larger of one step and the split size; without steps it's
    // the split size alone.
    float width = settings.steps > 0.0f ? c / settings.steps : split;
    if (split > width)
        width = split;
    QString text;
    for (const CutSetting *cs : plan->cutSettings) {
        if (!cs || cs->subLayers.empty())
            continue;
        const SubLayer &s = cs->Primary();
        if (s.type != CutType_Scan && s.type != CutType_Image)
            continue;
        const QString name = cs->name;
        const QString sub = QString::number(cs->subLayerNumber);
        if (byShape && s.scanOpt != 0)
            text += tr("Layer %0 sub %1 is not set to fill shapes individually,\n    but your rotary "
                       "is set to run whole shapes.\n\n").arg(name, sub);
        // Scan direction is checked only for slices up to 5 mm: a split of 8 mm skips it. The
        // whole-shape test stands above this line, so it still applies to wide slices.
        if (width > 5.0f)
            continue;
        // Angles are compared exactly, so 180 is reported but 179 isn't. Axis 0 turns along the
        // horizontal, axis 1 along the vertical.
        if (settings.axis == 0 && (s.angle == 0.0f || s.angle == 180.0f))
            text += tr("Layer %0 sub %1 is scanning horizontally, along the direction\n   of "
                       "rotation - it would work better to use a scan angle of 90 or 270\n\n")
                        .arg(name, sub);
        else if (settings.axis == 1 && (s.angle == 90.0f || s.angle == 270.0f))
            text += tr("Layer %0 sub %1 is scanning vertically, along the direction\n   of "
                       "rotation - it would work better to use a scan angle of 0 or 180\n\n")
                        .arg(name, sub);
    }
    if (!text.isEmpty())
        AskYesNo(tr("Possible issues found"), text, false, true);
}

// --- moves ---

// The board's axis move is relative: the runner sends the way from where the axis stands.
bool RotaryRunner_Galvo::MoveRotaryTo(int target, int maxSpeed)
{
    if (!protocol || !protocol->MoveExternalAxis(settings.axis, settings.minSpeed, maxSpeed,
                                                 settings.accelTime, target - axisAt, false))
        return false;
    // Reached only after the board took the move. With the axis at 800 and a target of 500 it was
    // sent -300; had it refused, axisAt would still be 800 and the next move would start from the
    // right place.
    axisAt = target;
    return true;
}

void RotaryRunner_Galvo::Jog(float distance)
{
    // Steps are worked out from the total position, not from each jog, so rounding doesn't add up.
    // On 157.08 mm with 12800 steps, a 5 mm jog goes to step 407 (407.44) and a second one to 815
    // (814.87), not 814.
    position += distance / Factor();
    circumference = settings.diameter * kPi;
    if (circumference > 0.0f)
        positionSteps = Nearest(position / circumference * settings.steps);
    MoveRotaryTo(positionSteps, settings.maxSpeed);
    ShowPosition(position);
}

void RotaryRunner_Galvo::on_pbJogPos_clicked() { Jog(float(sbJogDist->value())); }

void RotaryRunner_Galvo::on_pbJogNeg_clicked() { Jog(-float(sbJogDist->value())); }

void RotaryRunner_Galvo::on_pbJogZero_clicked()
{
    // Zero is an absolute target; MoveRotaryTo turns it into the way back from axisAt.
    position = 0.0f;
    positionSteps = 0;
    MoveRotaryTo(0, settings.maxSpeed);
    ShowPosition(position);
}

void RotaryRunner_Galvo::on_pbSetZero_clicked()
{
    position = 0.0f;
    positionSteps = 0;
    // the board re-sends its axis parameters and stays; here becomes zero
    if (protocol && protocol->MoveExternalAxis(settings.axis, settings.minSpeed, settings.maxSpeed,
                                               settings.accelTime, 0, true))
        axisAt = 0;
    ShowPosition(position);
}

void RotaryRunner_Galvo::on_pbShowCenter_clicked()
{
    if (!protocol)
        return;
    const float c = float(sbOutputCenter->value()) / Factor();
    const float s = ProgramWorkArea().width;
    Rect2 line;
    // The line runs across the direction of rotation at the output centre and stops 10 mm short of
    // both ends: for a width of 110 it goes from 10 to 100.
    if (settings.axis == 0)
        Rect2::SetFromCoords(line, c, 10.0f, c, s - 10.0f);
    else
        Rect2::SetFromCoords(line, 10.0f, c, s - 10.0f, c);
    protocol->Frame(line, RunnerOptions(false), 3000.0f, 0.0f, false, false);
}

// --- jobs ---

bool RotaryRunner_Galvo::BuildJobAt(CutPlan &job, bool rotary, const Point2 &centre)
{
    if (!protocol)
        return false;
    // Only this protocol type takes a centre; for the others the job is generated without it.
    if (auto *galvo = qobject_cast<Protocol_JCZFiber *>(protocol))
        return galvo->GenerateCutsAt(&job, RunnerOptions(rotary), centre);
    QByteArray bytes;
    return protocol->GenerateCuts(&job, RunnerOptions(rotary), bytes, false);
}

bool RotaryRunner_Galvo::RebuildIfNeeded()
{
    // A missing plan also returns true, so callers test for the plan themselves.
    if (planValid || !plan)
        return true;
    if (!rebuildPlan || !rebuildPlan(*plan)) {
        // on_pbStart_clicked disables the button before calling here, and no run will follow to
        // enable it again.
        pbStart->setEnabled(true);
        return false;
    }
    planValid = true;
    return true;
}

void RotaryRunner_Galvo::on_pbStart_clicked()
{
    // never while a run goes or the framing dialog holds the red light
    if (!protocol || !plan || runTimer || framing)
        return;
    if (protocol->DoorOpen()) {
        galvoseq::TellDoorOpen();
        return;
    }
    // Without a whole step a turn, or a diameter, no slice has a place on the cylinder.
    ReadForm(true);
    // The cast drops fractions, so 0.9 steps counts as none. The negated comparison also turns
    // away a diameter that isn't a number.
    if (int(settings.steps) < 1 || !(settings.diameter > 0.0f)) {
        AskYesNo(tr("Rotary Marking"),
                 tr("The rotary needs at least one step per rotation and a diameter above "
                    "zero.\nPlease check the rotary setup."),
                 false, true);
        return;
    }
    pbStart->setEnabled(false);
    if (!RebuildIfNeeded())
        return;
    // Stays set for the whole run; the Finish state clears it.
    GalvoRunnerActive = true;
    circumference = settings.diameter * kPi;
    settings.runWholeSlice = rbRunBySlices->isChecked();
    settings.splitByShape = cbRunWholeShapes->isChecked();
    protocol->SetGalvoRotary(settings);
    const float step = circumference / settings.steps;
    // A slice can't be narrower than one motor step: a split of 5 mm stays 5 mm, while 0.01 mm
    // becomes 0.0123 mm on a 50 mm diameter with 12800 steps.
    sliceWidth = step > settings.splitSize ? step : settings.splitSize;
    wrap = RotarySlicer::Wrap(settings.steps);
    const int a = settings.axis == 0 ? 0 : 1;
    halfField = WorkSize(a) / 2.0f;

    ReleaseSlices(slices);
    // Slicer copies circumference, wrap and halfField, which is why they are set above.
    const RotarySlicer slicer = Slicer();
    slices = slicer.RunSlices(plan->output, settings.splitByShape, settings.runWholeSlice,
                              sliceWidth, settings.splitOverlap, settings.maxShapeSize);
    sliceCount = slices.size();
    currentSlice = 0;
    // Starting from the real position means that a first slice lying where the axis already stands
    // is marked without a move.
    lastCommanded = axisAt;
    stopPressed = stopRequested = pauseRequested = false;
    StartRunTimer();
    state = Begin;
    // Keeps the Close button from ending the dialog in mid-run; the Finish state enables it again.
    buttonBox->button(QDialogButtonBox::Close)->setEnabled(false);
}

void RotaryRunner_Galvo::MarkCurrentSlice()
{
    RotarySlice &s = slices[currentSlice];
    // An empty slice sends no job but still passes through the same states.
    if (!s.shapes.isEmpty()) {
        CutPlan job;
        job.cutSettings = plan->cutSettings;
        job.output.assign(s.shapes.begin(), s.shapes.end());
        const int a = settings.axis == 0 ? 0 : 1;
        // Starts at the middle of the work area, then the rotary's coordinate is replaced. With a
        // size of 110, an output centre of 60, a slice centre of 10 and no offset, it's 10 + 55 +
        // 0 - (60 - 55) = 60: moving the output centre up by 5 mm lowers the point by 5 mm.
        Point2 p(WorkSize(0) / 2.0f, WorkSize(1) / 2.0f);
        (a == 0 ? p.x : p.y) = s.centre + halfField + s.offset - (settings.outputCenter - WorkSize(a) / 2.0f);
        BuildJobAt(job, true, p);
        // the settings belong to the runner's plan and the shapes to the plan or the slice
        job.cutSettings.clear();
        job.output.clear();
    }
    // Shapes made for this slice are freed as soon as its job is built. Emptying both lists leaves
    // no dangling pointers for the later ReleaseSlices.
    for (Shape *owned : s.owned)
        delete owned;
    s.owned.clear();
    s.shapes.clear();
}

void RotaryRunner_Galvo::SendClosingJob()
{
    // An empty plan, built with the rotary option off and centred on the work area.
    CutPlan job;
    BuildJobAt(job, false, Point2(WorkSize(0) / 2.0f, WorkSize(1) / 2.0f));
}

void RotaryRunner_Galvo::UpdateElapsed()
{
    if (paused)
        return;
    // The base holds the time up to the last pause, the clock the time since: 40 s before the
    // pause and 5 s after it make 45.
    elapsedTotal = float(elapsedClock.isValid() ? elapsedClock.elapsed() : 0) / 1000.0f + elapsedBase;
    const int s = int(elapsedTotal);
    // The timer ticks more often than the seconds change, so the label is rewritten only for a new
    // value.
    if (s == shownSeconds)
        return;
    shownSeconds = s;
    // 3725 s gives 1 hour, 62 - 60 = 2 minutes and 5 seconds, shown as 1:02:05.
    const int hours = s / 3600, minutes = s / 60 - 60 * hours, seconds = s % 60;
    if (hours > 0)
        lblTime->setText(tr("Elapsed time: %1:%2:%3")
                             .arg(hours)
                             .arg(minutes, 2, 10, QLatin1Char('0'))
                             .arg(seconds, 2, 10, QLatin1Char('0')));
    else
        lblTime->setText(tr("Elapsed time: %1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0')));
}

void RotaryRunner_Galvo::TimerStep()
{
    Protocol *p = protocol;
    if (!p)
        return;
    auto busy = [p] { return p->IsBusy(); };
    // Each tick handles one state and returns; waiting means staying in the same state until a
    // later tick finds the board idle, which keeps the window responsive.
    switch (state) {
    case Begin:
        currentSlice = 0;
        state = MoveToSlice;
        elapsedClock.start();
        elapsedTotal = elapsedBase = 0.0f;
        // No real time equals -1, so the first update writes the label.
        shownSeconds = -1;
        // MoveToSlice reads the slice at currentSlice, so an empty list has to bypass it.
        if (slices.isEmpty()) {
            SendClosingJob();
            state = ReturnToStart;
        }
        break;
    case MoveToSlice: {
        UpdateElapsed();
        if (busy())
            break;
        // A stop asked for between jobs is taken here or in MarkSlice, once the board is idle and
        // before anything more is sent.
        if (stopRequested) {
            stopRequested = false;
            state = Finish;
            break;
        }
        const int target = slices.at(currentSlice).target;
        // Neighbouring entries may share a target, for example several shapes at one angle; these
        // are marked without a new move.
        if (target == lastCommanded) {
            state = MarkSlice;
            break;
        }
        // If the move is refused the state doesn't change, so the next tick tries again.
        if (MoveRotaryTo(target, settings.maxSpeed)) {
            state = WaitMove;
            lastCommanded = target;
            lblStatus->setText(tr("Processing slice %0 of %1").arg(currentSlice + 1).arg(sliceCount));
        }
        break;
    }
    case WaitMove:
        UpdateElapsed();
        // Both the axis and the board must be idle, or marking would begin while the object still
        // turns.
        if (!p->ExternalAxisBusy() && !busy())
            state = MarkSlice;
        break;
    case MarkSlice:
        UpdateElapsed();
        if (busy())
            break;
        if (stopRequested) {
            stopRequested = false;
            state = Finish;
            break;
        }
        MarkCurrentSlice();
        state = WaitMark;
        // The shown position follows from the commanded steps; it isn't read back from the board.
        if (settings.steps > 0.0f)
            position = float(lastCommanded) / settings.steps * circumference;
        ShowPosition(position);
        break;
    case WaitMark:
        UpdateElapsed();
        // Being idle isn't enough: during a pause the run must not go on to the next slice.
        if (!busy() && !paused) {
            ++currentSlice;
            if (currentSlice < sliceCount) {
                state = MoveToSlice;
            } else {
                SendClosingJob();
                state = ReturnToStart;
            }
        } else {
            switch (WhileJobRuns()) {
            case JobPaused:
                // Banks the time so far; the clock restarts on resume, so the pause itself isn't
                // counted.
                elapsedBase = elapsedTotal;
                break;
            case JobStopped:
                state = Finish;
                break;
            default:
                break;
            }
        }
        break;
    case ReturnToStart:
        if (busy() || paused)
            break;
        // Returns to where the axis was set before the run, not to zero: after a jog to step 815
        // and a last slice at 9000, it goes back to 815.
        if (settings.returnToStart) {
            MoveRotaryTo(positionSteps, settings.returnSpeed);
            if (settings.steps > 0.0f)
                position = float(positionSteps) / settings.steps * circumference;
            ShowPosition(position);
        }
        state = WaitReturn;
        // Posted once the return move has been sent, without waiting for it to end. A stopped run
        // goes straight to Finish and doesn't post it.
        PostLaserEvent(LE_JobFinished);
        break;
    case WaitReturn:
        if (!p->ExternalAxisBusy() && !busy())
            state = Finish;
        break;
    case Finish:
    default:
        ReleaseSlices(slices);
        // Asked only after a run the user didn't stop. When afterRun returns true the plan counts
        // as outdated, and the next start or framing rebuilds it.
        if (!stopPressed && afterRun && afterRun())
            planValid = false;
        buttonBox->button(QDialogButtonBox::Close)->setEnabled(true);
        StopRunTimer();
        pauseRequested = false;
        lblStatus->clear();
        pbStart->setEnabled(true);
        GalvoRunnerActive = false;
        break;
    }
}

void RotaryRunner_Galvo::on_pbPause_clicked()
{
    if (state == Finish || !protocol)
        return;
    // The first press only raises a request and leaves the board alone; a press while paused
    // resumes instead.
    if (!paused) {
        pauseRequested = true;
        return;
    }
    if (ResumeSequence())
        elapsedClock.start(); // the paused time is not counted
}

void RotaryRunner_Galvo::on_pbStop_clicked()
{
    // Unlike stopRequested, which a step clears when it acts on it, this stays set until the next
    // start, so Finish can tell a stopped run from a completed one.
    stopPressed = true;
    if (paused) {
        // While paused, the board is told to stop at once. If it doesn't accept, the request is
        // left for the timer steps.
        if (protocol && protocol->Stop())
            state = Finish;
        else
            stopRequested = true;
        ShowPaused(false);
        return;
    }
    stopRequested = true;
}

// --- framing ---

void RotaryRunner_Galvo::on_pbFrame_clicked()
{
    // framing turns the rotary: not while a run goes
    if (!plan || framing || runTimer)
        return;
    if (!RebuildIfNeeded())
        return;
    QVector<Shape *> outlines;
    QSet<Shape *> seen;
    Rect2 bounds;
    bool any = false;
    for (const auto &entry : plan->sourceOf) {
        Shape *source = entry.second;
        // Several plan entries can come from one source shape; the set makes sure that it's
        // outlined once.
        if (!source || seen.contains(source))
            continue;
        seen.insert(source);
        if (!source->OutlinePath())
            continue;
        // CollectPaths appends to the shared list, so only the entries from this index on are new.
        const int before = outlines.size();
        source->CollectPaths(outlines, 0.05f);
        for (int i = before; i < outlines.size(); ++i) {
            // The first outline sets the bounds outright; uniting it with an untouched rectangle
            // would mix in that rectangle's own coordinates.
            if (any)
                Rect2::Unite(bounds, outlines.at(i)->Bounds());
            else
                bounds = outlines.at(i)->Bounds();
            any = true;
        }
    }
    const int a = settings.axis == 0 ? 0 : 1;
    halfField = WorkSize(a) / 2.0f;
    ReadForm(true);
    if (!settings.isChuck)
        settings.objectDiameter = float(sbObjDiameter->value()) / Factor();
    if (protocol)
        protocol->SetGalvoRotary(settings);
    wrap = RotarySlicer::Wrap(settings.steps);
    circumference = settings.diameter * kPi;
    float width = circumference / float(RotarySlicer::FrameSegmentsAround(settings.diameter));
    // A split size larger than the computed share of the circumference takes over, so segments
    // aren't narrower than the slices asked for.
    if (settings.splitSize > width)
        width = settings.splitSize;
    framingSegments.clear();
    const RotarySlicer slicer = Slicer();
    // The range is widened by 0.025 mm at both ends: artwork from 10 to 30 is covered from 9.975
    // over a length of 20.05, so up to 30.025. Without outlines or a whole step the list stays
    // empty, and the dialog then shows without turning or tracing.
    if (any && int(settings.steps) >= 1)
        framingSegments = slicer.FrameSegments(outlines, slicer.Min(bounds) - 0.025f,
                                               slicer.Size(bounds) + 0.05f, width,
                                               settings.outputCenter);
    sliceCount = framingSegments.size();
    {
        RotaryRunner_Frame dialog(protocol, settings, framingSegments, axisAt, this);
        // exec runs its own event loop, so this pointer tells the start and frame slots that
        // framing is under way. It's cleared before the local dialog is destroyed.
        framing = &dialog;
        dialog.exec();
        framing = nullptr;
        dialog.StopFraming();
        // The dialog turned the axis on its own count; without taking that over, the next relative
        // move would start from the wrong place.
        axisAt = dialog.AxisAt();
    }
    // The collected outlines belong to this method, unlike the source shapes, which stay with the
    // plan.
    qDeleteAll(outlines);
    framingSegments.clear();
}
