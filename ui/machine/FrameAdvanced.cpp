/*
 * Keeps a device tracing the outline of a job while the user moves, scales and turns it, and runs
 * the job itself, once or repeatedly. After the options and the job are set, StartFraming starts a
 * timer whose Tick drives both states: with jobRunning false it sends the outline when it has
 * changed and traces it, with jobRunning true it waits for the device to go idle, then repeats the
 * run or returns to framing. Key presses go through NudgeFrame, which checks the bed and may
 * change the design as well. Such design changes are held as undo nodes until the destructor
 * pushes them as one group. The plan is kept between runs and dropped when the placement or the
 * content changes.
 */
#include "ui/machine/FrameAdvanced.h"

#include "ui/machine/ArrowKeyHandler.h"
#include "ui/machine/MachineResources.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/base/ProgressSink.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/shapes/VariableTextData.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "jobs/CutPlan.h"
#include "laser/galvo/GalvoAxisSettings.h"
#include "laser/galvo/GalvoRunnerActive.h"
#include "core/geometry/DebugFlag.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

// Static, so the count carries over from one dialog to the next until it is reset.
int FrameAdvanced::repeatCounter = 0;
// Longest time, in milliseconds, that a start waits for a busy device before it is refused.
int FrameAdvanced::idleWaitMs = 5000;

namespace {

// The next job's text differs from this one's: its plan must be built again.
bool VariableTextAdvances()
{
    const Project *project = CurrentProject();
    return VariableTextData::Global().autoAdvance && project && project->UsesVariableText();
}

// The device is polled every few milliseconds rather than whenever the event loop idles,
// which would keep a core busy for as long as the dialog is open.
constexpr int kTickMs = 10;
constexpr double kPi = 3.14159265358979323846;

// Without a Prefs object a static one stands in. The destructor writes through this reference too,
// so even then the choices last until the next dialog of the same process.
Prefs &CurrentPrefs()
{
    static Prefs defaults;
    Prefs *p = Prefs::Singleton();
    return p ? *p : defaults;
}

// Six significant digits without trailing zeros: 50 mm is shown as 50 in metric units and as
// 1.9685 in inches.
QString DisplayLength(float mm)
{
    return QString::number(double(mm) * double(DistanceUnitScale), 'g', 6) + DistanceUnitLabel;
}

// The nesting pass of a large job shows its progress after 100 ms; it cannot be cancelled.
class OutlineProgress : public ProgressSink
{
public:
    // The range fixes the scale of SetValue: 0 to 1000, so 500 is half way.
    explicit OutlineProgress(QWidget *parent)
        : dialog(FrameAdvanced::tr("Computing Inner/Outer shapes..."), QString(), 0, 1000, parent)
    {
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumWidth(300);
        dialog.setMinimumDuration(100);
        dialog.setCancelButton(nullptr);
    }
    void SetValue(int value) override { dialog.setValue(value); }
    bool WasCancelled() const override { return false; }

private:
    QProgressDialog dialog;
};

} // namespace

FrameAdvanced::FrameAdvanced(QWidget *parent) : QDialog(parent)
{
    InitMachineResources();
    SetupUi();
    QMetaObject::connectSlotsByName(this);
    const Prefs &prefs = CurrentPrefs();
    {
        // Blocked because the slots would select an outline list before the mode is known. SetMode
        // below does it once, with all boxes in place.
        const QSignalBlocker b1(cbIndividually), b2(cbOutsideOnly), b3(cbImageBounds);
        cbIndividually->setChecked(prefs.Frame_Individually);
        cbOutsideOnly->setChecked(prefs.Frame_OutsideOnly);
        cbImageBounds->setChecked(prefs.Frame_ImageBounds);
    }
    SetMode(prefs.Frame_Mode);
    pbPause->setEnabled(false);
    pbStop->setEnabled(false);
    ShowCounter();
    // Arrow keys nudge the frame wherever the focus is.
    auto *arrows = new ArrowKeyHandler(this);
    arrows->SetTarget(this);
    // sbRepeatCount is left out on purpose of the list, so its up and down keys keep changing the
    // number.
    for (QWidget *w : {static_cast<QWidget *>(pbFrame), static_cast<QWidget *>(pbOFrame),
                       static_cast<QWidget *>(pbCFrame), static_cast<QWidget *>(pbStart),
                       static_cast<QWidget *>(pbStop), static_cast<QWidget *>(pbPause),
                       static_cast<QWidget *>(cbIndividually), static_cast<QWidget *>(cbOutsideOnly),
                       static_cast<QWidget *>(cbImageBounds), static_cast<QWidget *>(cbContinuous),
                       static_cast<QWidget *>(cbRepeat), static_cast<QWidget *>(pbResetCounter),
                       static_cast<QWidget *>(buttonBox->button(QDialogButtonBox::Close))})
        if (w)
            w->installEventFilter(arrows);
    // the dialog reports the end of its own runs
    GalvoRunnerActive = true;
}

// Saves the choices and commits the design edits however the dialog was closed; the result code is
// not looked at.
FrameAdvanced::~FrameAdvanced()
{
    StopTimer();
    Prefs &prefs = CurrentPrefs();
    prefs.Frame_Individually = cbIndividually->isChecked();
    prefs.Frame_OutsideOnly = cbOutsideOnly->isChecked();
    prefs.Frame_ImageBounds = cbImageBounds->isChecked();
    prefs.Frame_Mode = mode;
    plan.reset();
    // The edits are already in effect on the shapes, so pushing them just records them. They go in
    // the order they were applied, and the group makes them a single undo step.
    if (editRotate || editScale || editMove) {
        UndoStack &stack = ProgramUndoStack();
        stack.BeginGroup();
        for (UndoNode *n : {editRotate, editScale, editMove})
            if (n)
                stack.Push(n);
        stack.EndGroup();
    }
    ClearOutlines();
    GalvoRunnerActive = false;
}

void FrameAdvanced::SetupUi()
{
    setObjectName(QStringLiteral("FrameAdvanced"));
    setWindowTitle(tr("Live Framing"));
    resize(516, 348);
    auto *outer = new QGridLayout(this);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));

    // The name given here is what connectSlotsByName uses to find the on_<name>_<signal> slots, so
    // both have to change together.
    auto button = [this](const char *name, const QString &text, const QString &tip,
                         const QString &icon, bool checkable) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setIcon(QIcon(icon));
        b->setCheckable(checkable);
        return b;
    };
    auto check = [this](const char *name, const QString &text, const QString &tip) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        c->setToolTip(tip);
        return c;
    };
    pbFrame = button("pbFrame", tr("Bounds"), tr("Trace a rectangle that surrounds the job"),
                     QStringLiteral(":/res/icons/frame-all-128.png"), true);
    pbFrame->setShortcut(QKeySequence(QStringLiteral("Alt+R")));
    pbOFrame = button("pbOFrame", tr("Hull"), tr("Trace a rubber-band boundary that surrounds the job"),
                      QStringLiteral(":/res/icons/circle-dashed-6-256.svg"), true);
    pbCFrame = button("pbCFrame", tr("Contour"), tr("Trace the actual shapes in the job"),
                      QStringLiteral(":/res/icons/circle-dashed-6-256.svg"), true);
    verticalLayout->addWidget(pbFrame);
    verticalLayout->addWidget(pbOFrame);
    verticalLayout->addWidget(pbCFrame);

    cbIndividually = check("cbIndividually", tr("Frame individually"),
                           tr("Frame individual shapes, instead of the job as a whole"));
    cbImageBounds = check("cbImageBounds", tr("Image bounds"),
                          tr("Frame bounds of image based on whitespace and transparency"));
    cbOutsideOnly = check("cbOutsideOnly", tr("Outside shapes only"),
                          tr("When using Contour, only trace the outermost shapes"));
    cbToolLayersOnly = check("cbToolLayersOnly", tr("Tool layers only"), tr("Only frame tool layers"));
    pbStart = button("pbStart", tr("Start"), tr("Start the job currently being framed"),
                     QStringLiteral(":/res/icons/play-128.png"), false);
    pbStart->setShortcut(QKeySequence(Qt::Key_F2));
    pbStop = button("pbStop", tr("Stop"), tr("Cancel execution of the job"),
                    QStringLiteral(":/res/icons/stop-128.png"), false);
    pbPause = button("pbPause", tr("Pause"), tr("Pause / Resume the running job"),
                     QStringLiteral(":/res/icons/pause-128.png"), false);
    pbResetCounter = button("pbResetCounter", tr("Reset Count"), tr("Reset repeat count"),
                            QString(), false);
    cbContinuous = check("cbContinuous", tr("Run Continuously"), tr("Run until stop or pause is pressed"));
    lbCounter = new QLabel(this);
    lbCounter->setObjectName(QStringLiteral("lbCounter"));
    lbCounter->setToolTip(tr("Current full job cycles that have occurred "));
    cbRepeat = check("cbRepeat", tr("Repeat"), tr("Repeat job the specified number of times"));
    sbRepeatCount = new QSpinBox(this);
    sbRepeatCount->setObjectName(QStringLiteral("sbRepeatCount"));
    sbRepeatCount->setRange(1, 1000);
    sbRepeatCount->setToolTip(tr("Job repeat count"));

    gridLayout_2->addWidget(cbIndividually, 0, 0, 1, 2);
    gridLayout_2->addWidget(cbImageBounds, 1, 0, 1, 2);
    gridLayout_2->addWidget(cbOutsideOnly, 2, 0, 1, 2);
    gridLayout_2->addWidget(cbToolLayersOnly, 3, 0, 1, 2);
    gridLayout_2->addWidget(pbStart, 4, 0);
    gridLayout_2->addWidget(pbStop, 4, 1);
    gridLayout_2->addWidget(pbPause, 5, 0);
    gridLayout_2->addWidget(pbResetCounter, 5, 1);
    gridLayout_2->addWidget(cbContinuous, 6, 0);
    gridLayout_2->addWidget(lbCounter, 6, 1);
    gridLayout_2->addWidget(cbRepeat, 7, 0);
    gridLayout_2->addWidget(sbRepeatCount, 7, 1);

    lblModeStatus = new QLabel(this);
    lblModeStatus->setObjectName(QStringLiteral("lblModeStatus"));
    lblModeStatus->setAlignment(Qt::AlignCenter);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    outer->addLayout(verticalLayout, 0, 0);
    outer->addLayout(gridLayout_2, 0, 1);
    outer->addWidget(lblModeStatus, 1, 0, 1, 2);
    outer->addWidget(buttonBox, 2, 0, 1, 2);
}

void FrameAdvanced::ShowCounter()
{
    lbCounter->setText(tr("Count: %0", "job repeat count").arg(repeatCounter));
}

// A timerId of 0 means no timer. Calling this again while the timer runs does nothing, so
// StartFraming may be repeated freely.
void FrameAdvanced::StartTimer()
{
    if (!timerId)
        timerId = startTimer(kTickMs, Qt::PreciseTimer);
}

void FrameAdvanced::StopTimer()
{
    if (timerId)
        killTimer(timerId);
    timerId = 0;
}

// Reads the cylinder correction from the protocol, which therefore has to be set before this call.
// The shape pointers are kept and used again by each ComputeOutlines, so the shapes must outlive
// the dialog's use of them.
void FrameAdvanced::SetJob(const QVector<Shape *> &list, const QSet<Shape *> &skipped)
{
    sources = list;
    skip = skipped;
    FrameOutlines::Correction c;
    // Cleared first, so a correction from an earlier job does not linger when the protocol is
    // missing or reports none.
    correctionOn = false;
    if (protocol) {
        bool enabled = false, convex = true;
        int axis = 0;
        float diameter = 50.0f, mirror = 100.0f;
        if (protocol->GetCylinderCorrection(enabled, axis, diameter, mirror, convex) && enabled) {
            c.enabled = correctionOn = true;
            c.galvo = protocol->IsGalvo();
            c.axis = axis;
            c.diameter = diameter;
            c.mirrorDistance = mirror;
            c.convex = convex;
            if (const DeviceProfile *d = PrefsAppLink::CurrentDevice())
                c.fieldSize = qMax(d->Width, d->Height);
        }
    }
    outlines.SetCorrection(c);
    ComputeOutlines();
}

// Without repeat the counter controls disappear, and Start closes the dialog instead of running
// the job here. Hiding is one way: a later call with repeat set does not show them again.
void FrameAdvanced::SetOptions(bool move, bool scaling, bool rotating, bool toDesign, bool repeat)
{
    allowMove = move;
    allowScale = scaling;
    allowRotate = rotating;
    applyToDesign = toDesign;
    allowRepeat = repeat;
    if (!repeat)
        for (QWidget *w : std::initializer_list<QWidget *>{cbContinuous, cbRepeat, lbCounter,
                                                          sbRepeatCount, pbResetCounter}) {
            w->setEnabled(false);
            w->hide();
        }
}

// Takes 1 for bounds, 2 for hull and 3 for contour; other values, such as a bad stored preference,
// become 1.
void FrameAdvanced::SetMode(int m)
{
    mode = m < 1 || m > 3 ? 1 : m;
    // Set for all three on each call, because a click on the checkable button that is already
    // active would otherwise leave it unchecked.
    pbFrame->setChecked(mode == 1);
    pbOFrame->setChecked(mode == 2);
    pbCFrame->setChecked(mode == 3);
    cbIndividually->setEnabled(mode != 3);
    cbOutsideOnly->setEnabled(mode == 3);
    SelectFramePath();
}

// Chooses among outlines that are already computed, so switching is cheap. Nothing is sent here;
// the next Tick sees that the outline differs from the last one sent.
void FrameAdvanced::SelectFramePath()
{
    currentList = FrameOutlines::SelectList(cbToolLayersOnly->isChecked(), mode,
                                            cbIndividually->isChecked(),
                                            cbOutsideOnly->isChecked());
}

void FrameAdvanced::ClearOutlines()
{
    outlines.Clear();
}

// Does nothing without sources, so the previous outlines and their scale and angle stay as they
// are.
void FrameAdvanced::ComputeOutlines()
{
    if (sources.isEmpty())
        return;
    // variable text is framed with the values it will have in the output
    if (Project *project = CurrentProject())
        project->RefreshTextShapes();
    imageBounds = cbImageBounds->isChecked();
    OutlineProgress progress(parentWidget() ? parentWidget() : this);
    outlines.Compute(sources, skip, moveOffset, imageBounds, &progress);
    // Remembered as the base from which FitsBed works out how much further the outlines must be
    // scaled and turned. They have to be updated together with the outlines.
    lastScale = scale;
    lastAngle = angle;
}

// Enters or re-enters framing; a refused start also comes back through here. It can be called
// without a protocol, in which case the ticks do nothing.
void FrameAdvanced::StartFraming()
{
    StartTimer();
    if (protocol)
        protocol->BeginLiveFrame();
    UpdateStatus();
}

// Does more than fill the label: it also works out rotaryOffset. Cylinder correction takes
// precedence over a rotary, and then the offset stays zero.
void FrameAdvanced::UpdateStatus()
{
    lblModeStatus->clear();
    lblModeStatus->setStyleSheet(QStringLiteral("background-color : rgba(0, 0, 0, 0)"));
    if (!protocol)
        return;
    rotaryOffset = Point2();
    const QString green = QStringLiteral("background-color : rgba(0, 255, 0, 128)");
    bool enabled = false, convex = true;
    int axis = 0;
    float diameter = 50.0f, mirror = 100.0f;
    if (protocol->GetCylinderCorrection(enabled, axis, diameter, mirror, convex) && enabled) {
        lblModeStatus->setText(
            tr("Cylinder Correction Enabled: Ø %1, Mirror Dist: %2, %3, %4",
               "Mirror Dist is short for Mirror Distance")
                .arg(DisplayLength(diameter), DisplayLength(mirror),
                     axis ? tr("Y axis") : tr("X axis"), convex ? tr("Convex") : tr("Concave")));
        lblModeStatus->setStyleSheet(green);
        return;
    }
    bool rotary = false;
    int rotaryAxis = 1;
    float steps = 360.0f, rotaryDiameter = 50.0f;
    protocol->GetRotarySettings(rotary, rotaryAxis, steps, rotaryDiameter);
    if (!rotary)
        return;
    lblModeStatus->setText(tr("Rotary Enabled: Ø %1, %2 steps/rotation")
                               .arg(DisplayLength(rotaryDiameter))
                               .arg(QString::number(double(steps), 'g', 6)));
    lblModeStatus->setStyleSheet(green);
    GalvoRotarySettings galvo;
    if (protocol->IsGalvo() && protocol->GetGalvoRotary(galvo)) {
        const DeviceProfile *d = PrefsAppLink::CurrentDevice();
        const int i = galvo.axis == 0 ? 0 : 1;
        const float half = d ? (i == 0 ? d->Width : d->Height) * 0.5f : 0.0f;
        // An output centre of -1 stands for the middle of the field and gives no offset. On a
        // field 100 wide, where half is 50, an output centre of 60 shifts the frame by 10.
        const float centre = galvo.outputCenter == -1.0f ? half : galvo.outputCenter;
        if (i == 0)
            rotaryOffset.x = centre - half;
        else
            rotaryOffset.y = centre - half;
    }
}

// Tells whether the frame would lie on the bed after a change, without changing anything. With no
// device or no valid bounds there is nothing to check against, and the change is allowed.
bool FrameAdvanced::FitsBed(const Point2 &offset, float newScale, float newAngle) const
{
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device || !outlines.boundsValid)
        return true;
    Rect2 r = outlines.frameBounds;
    r.x += offset.x;
    r.y += offset.y;
    // the outlines were computed at the last scale and angle: turn and scale them on
    const float ratio = lastScale != 0.0f ? newScale / lastScale : 1.0f;
    r = FrameOutlines::TransformedBounds(r, r.Centre(), ratio, newAngle - lastAngle);
    // Lets a frame that touches the edge of the bed pass despite rounding.
    const float eps = 1e-4f;
    return r.x >= -eps && r.y >= -eps && r.Right() <= device->Width + eps &&
           r.Top() <= device->Height + eps;
}

// Undoes in the reverse of the order in which NudgeFrame applies the edits: move, scale, then
// rotate. The pointers are cleared so that the destructor does not push deleted nodes.
void FrameAdvanced::DropDesignEdits()
{
    for (UndoNode **n : {&editMove, &editScale, &editRotate}) {
        if (*n) {
            (*n)->Undo();
            delete *n;
            *n = nullptr;
        }
    }
}

// The move is relative, while scale and angle are the new totals. A frame that may not be moved
// may not be scaled or turned either. If the result leaves the bed, the whole nudge is refused and
// nothing changes.
void FrameAdvanced::NudgeFrame(float dx, float dy, float newScale, float newAngle)
{
    if (!allowMove)
        return;
    float s = scale;
    if (allowScale)
        s = newScale < 0.1f ? 1.0f : newScale;
    const float a = allowRotate ? newAngle : angle;
    const Point2 offset = moveOffset + Point2(dx, dy);
    if (!FitsBed(offset, s, a))
        return;
    moveOffset = offset;
    // The offset is not part of the path that Tick compares, so a plain move has to force a new
    // send.
    haveLastSent = false;
    scale = s;
    angle = a;

    // The earlier edits are taken back and one edit of each kind is made from the totals. Repeated
    // nudges thus start from the original shapes and do not pile up rounding errors or undo steps.
    DropDesignEdits();
    if (applyToDesign && !outlines.topLevel.isEmpty()) {
        // Taken after the old edits are undone, so it is the centre of the unedited shapes and
        // serves both rotation and scaling.
        const Point2 c = outlines.TopLevelCentre();
        if (angle != 0.0f)
            editRotate = new UndoRotateShapes(outlines.topLevel, angle, c);
        if (scale != 1.0f)
            editScale = new UndoScaleShapes(outlines.topLevel, scale, scale, c);
        if (moveOffset != Point2())
            editMove = new UndoMoveShapes(outlines.topLevel, moveOffset);
    }
    if (!applyToDesign)
        return;
    // The shapes have changed, so a plan built for their old placement no longer holds.
    plan.reset();
    // A plain move keeps the outline's form, so the costly pass is skipped. With cylinder
    // correction the form depends on the position, and it is computed again after every move.
    if (correctionOn || scale != lastScale || angle != lastAngle)
        ComputeOutlines();
}

void FrameAdvanced::keyPressEvent(QKeyEvent *event)
{
    const Prefs &prefs = CurrentPrefs();
    // Other modifiers are masked out, because Qt sets the keypad flag for arrow keys on macOS and
    // the exact comparisons below would then fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    float rot = 15.0f, step = 0.05f, dist = prefs.NormalMoveIncrement;
    if (mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
        rot = 1.0f;
        step = 0.01f;
        dist = prefs.ControlMoveIncrement / 10.0f;
    } else if (mods == Qt::ShiftModifier) {
        rot = 45.0f;
        step = 0.1f;
        dist = prefs.ShiftMoveIncrement;
    } else if (mods == Qt::ControlModifier) {
        rot = 5.0f;
        step = 0.025f;
        dist = prefs.ControlMoveIncrement;
    }
    // Angles are kept in radians: the default step of 15 degrees is about 0.2618.
    const float rad = float(double(rot) * kPi / 180.0);
    // A mirrored axis turns the sign of the step, which reverses the direction the arrow keys move
    // the frame along it.
    const float sx = prefs.MirrorX ? -1.0f : 1.0f;
    const float sy = prefs.MirrorY ? -1.0f : 1.0f;
    switch (event->key()) {
    // Both codes are listed because with Shift, which selects the 45 degree step, many layouts
    // report the second character of the key.
    case Qt::Key_Comma:
    case Qt::Key_Less:
        if (allowRotate)
            NudgeFrame(0, 0, scale, angle - rad);
        return;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        if (allowRotate)
            NudgeFrame(0, 0, scale, angle + rad);
        return;
    case Qt::Key_PageUp:
        if (allowScale)
            NudgeFrame(0, 0, scale + step, angle);
        return;
    case Qt::Key_PageDown:
        if (allowScale)
            NudgeFrame(0, 0, scale - step, angle);
        return;
    case Qt::Key_Left:
        NudgeFrame(-dist * sx, 0, scale, angle);
        return;
    case Qt::Key_Right:
        NudgeFrame(dist * sx, 0, scale, angle);
        return;
    case Qt::Key_Up:
        NudgeFrame(0, dist * sy, scale, angle);
        return;
    case Qt::Key_Down:
        NudgeFrame(0, -dist * sy, scale, angle);
        return;
    default:
        // Passes on the other keys, so Escape still closes the dialog.
        QDialog::keyPressEvent(event);
    }
}

void FrameAdvanced::on_pbFrame_clicked()
{
    SetMode(1);
}

void FrameAdvanced::on_pbOFrame_clicked()
{
    SetMode(2);
}

void FrameAdvanced::on_pbCFrame_clicked()
{
    SetMode(3);
}

void FrameAdvanced::on_cbIndividually_stateChanged(int)
{
    SelectFramePath();
}

void FrameAdvanced::on_cbOutsideOnly_stateChanged(int)
{
    SelectFramePath();
}

void FrameAdvanced::on_cbToolLayersOnly_stateChanged(int)
{
    SelectFramePath();
}

void FrameAdvanced::on_cbImageBounds_stateChanged(int state)
{
    // Without a protocol nothing is computed now; the next ComputeOutlines reads the box itself.
    if (!protocol)
        return;
    // a single point stops the trace while the outlines are recomputed
    FramePath stop;
    stop.Append(Point2(0.0f, 0.0f));
    protocol->SetLiveFramePath(stop, FrameOffset());
    // The single point was sent without updating lastSent, so Tick must be told to send the
    // outline again even if it comes out the same.
    haveLastSent = false;
    imageBounds = state != Qt::Unchecked;
    ComputeOutlines();
}

void FrameAdvanced::on_pbResetCounter_clicked()
{
    repeatCounter = 0;
    ShowCounter();
}

// Toggles between pause and resume during a run. The button text is left to Tick, which follows
// the state the device reports.
void FrameAdvanced::on_pbPause_clicked()
{
    if (!jobRunning || !protocol)
        return;
    if (!protocol->IsPaused())
        protocol->Pause();
    else if (protocol->DoorOpen())
        AskYesNo(tr("Cannot resume with door open"),
                 tr("Please close door / check the door switch and try again"), false, true);
    else
        protocol->Resume();
}

void FrameAdvanced::on_pbStop_clicked()
{
    if (!jobRunning || !protocol)
        return;
    // Tells Tick that the coming idle state is a stop and not a finished run, so it neither counts
    // nor repeats it. The return to framing happens there as well, once the device is idle.
    stopRequested = true;
    protocol->Stop();
}

void FrameAdvanced::on_FrameAdvanced_finished(int)
{
    // During a run live framing has already ended, so there is nothing to end here.
    if (!jobRunning && protocol)
        protocol->EndLiveFrame();
}

// Leaves framing, then either hands the start over by closing the dialog or runs the job here.
// Each way out after framing has ended must restart it or close the dialog; otherwise the dialog
// stays open with no timer.
void FrameAdvanced::on_pbStart_clicked()
{
    if (!protocol || !protocol->IsConnected())
        return;
    if (protocol->DoorOpen()) {
        AskYesNo(tr("Cannot start with door open"),
                 tr("Please close door / check the door switch and try again"), false, true);
        return;
    }
    if (jobRunning)
        return;
    protocol->EndLiveFrame();
    // Stopped before the wait, so that no tick starts tracing again while the device is meant to
    // come to rest.
    StopTimer();
    // a device that stays busy must not hang the dialog
    QElapsedTimer waited;
    waited.start();
    while (protocol->IsConnected() && protocol->IsBusy()) {
        if (waited.elapsed() >= idleWaitMs) {
            qCDebug(lcKerfXpert) << "Device still busy, start refused";
            // The message is set after this call, because StartFraming refreshes the status and
            // would wipe it.
            StartFraming();
            lblModeStatus->setText(tr("The device is busy; try again when it is idle"));
            return;
        }
        QThread::msleep(10);
    }
    if (!allowRepeat) {
        // The flag is set before accept, so whoever handles the end of the dialog finds it in
        // place.
        startRequested = true;
        accept();
        return;
    }
    bool rotary = false;
    if (protocol->GetRotaryEnabled(rotary) && rotary) {
        startOnMainWindow = true;
        accept();
        return;
    }
    if (const DeviceProfile *d = PrefsAppLink::CurrentDevice()) {
        bool checklist = false;
        if (d->GetBool("Checklist", checklist) && checklist && !d->Checklist.isEmpty() &&
            !AskYesNo(tr("Confirm Start"), d->Checklist, true, false)) {
            StartFraming();
            return;
        }
    }
    // A plan left from the previous run is used again; NudgeFrame and Tick drop it when it no
    // longer fits.
    if (!plan && buildJob)
        plan.reset(buildJob());
    // Tested before the general case below, which discards the plan. Here the dialog closes with
    // the plan still held, while an ordinary cancel goes back to framing.
    if (plan && plan->cancelled && plan->showProblemShapes) {
        accept();
        return;
    }
    if (!plan || plan->cancelled) {
        plan.reset();
        haveLastSent = false;
        StartFraming();
        return;
    }
    qCDebug(lcKerfXpert) << "Starting job";
    // A stop left over from the previous run would keep Tick from counting and repeating this one.
    stopRequested = false;
    jobRunning = true;
    if (runJob)
        runJob(plan.get());
    pbPause->setEnabled(true);
    pbStop->setEnabled(true);
    qCDebug(lcKerfXpert) << "Job start ended";
    // Started after runJob, since Tick takes an idle device with jobRunning set as the end of the
    // run.
    StartTimer();
}

void FrameAdvanced::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        Tick();
    else
        QDialog::timerEvent(event);
}

// One step of the framing and running states, called by the timer. Without a connection it leaves
// the state alone, so work goes on from the same point when the device is back.
void FrameAdvanced::Tick()
{
    if (!protocol || !protocol->IsConnected())
        return;
    const bool paused = protocol->IsPaused();
    // The text is touched only on a change, not at each tick.
    if (paused != pausedShown) {
        pausedShown = paused;
        pbPause->setText(paused ? tr("Resume") : tr("Pause"));
    }
    int a = 0, b = 0, c = 0;
    if (!jobRunning) {
        if (protocol->ExternalStartPressed()) {
            qCDebug(lcKerfXpert) << "External start triggered (framing)";
            // Takes the same path as the button, so the door, busy and checklist checks apply to
            // the external start too.
            on_pbStart_clicked();
            return;
        }
        if (protocol->ExternalStopPressed(a, b, c)) {
            qCDebug(lcKerfXpert) << "External stop triggered (framing)";
            reject();
            return;
        }
        const FramePath &outline = CurrentOutline();
        // The path is sent when it differs from the last one or when a resend was forced; the
        // trace itself is run at every tick.
        if (!haveLastSent || outline != lastSent) {
            protocol->SetLiveFramePath(outline, FrameOffset());
            lastSent = outline;
            haveLastSent = true;
        }
        protocol->RunLiveFrame();
        return;
    }
    if (protocol->IsBusy()) {
        if (protocol->ExternalStopPressed(a, b, c)) {
            stopRequested = true;
            protocol->Stop();
            qCDebug(lcKerfXpert) << "External stop triggered (framing)";
        }
        return;
    }
    // the run ended
    if (!stopRequested) {
        // Counted before the test below, so a repeat count of 3 from a cleared counter gives
        // exactly three runs: 1 and 2 go on, 3 stops. Run Continuously goes on whatever the count.
        ++repeatCounter;
        ShowCounter();
        const bool again = (cbRepeat->isChecked() && repeatCounter < sbRepeatCount->value()) ||
                           cbContinuous->isChecked();
        if (again) {
            // fills that turn between runs need a new plan
            if (LayerTables::Current().AdvanceAutoRotateAngles()) {
                plan.reset(buildJob ? buildJob() : nullptr);
                if (plan && plan->cancelled && plan->showProblemShapes) {
                    plan.reset();
                    accept();
                    return;
                }
                // A cancelled plan ends the series: with no plan left, the code falls through to
                // the return to framing.
                if (plan && plan->cancelled)
                    plan.reset();
            }
            if (plan && runJob) {
                runJob(plan.get());
                // jobRunning stays set, so the next tick watches the new run.
                return;
            }
        }
    }
    // Reached once per series, after its last run or a stop, and not between repeats.
    PostLaserEvent(LE_JobFinished);
    // The plan and the outlines still show the old angles or text, so both are renewed before
    // framing goes on.
    if (plan && (LayerTables::Current().AnyLayerAutoRotates() || VariableTextAdvances())) {
        plan.reset();
        ComputeOutlines();
    }
    qCDebug(lcKerfXpert) << "Restarting frame";
    pbPause->setEnabled(false);
    pbStop->setEnabled(false);
    jobRunning = false;
    protocol->ExternalStartPressed(); // a press during the job is dropped
    protocol->BeginLiveFrame();
    // The device has run a job since the last send, so the outline is sent again even if it is
    // unchanged.
    haveLastSent = false;
}
