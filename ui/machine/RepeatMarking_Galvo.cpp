/*
 * Repeats a job and moves an external axis between the runs, as a state machine advanced by timer
 * ticks. Start only checks, reads the fields and sets the first state; TimerStep then moves,
 * waits, settles, starts the job and finally returns the axis. Pause and Stop mostly leave request
 * flags that TimerStep picks up in states where they can be honoured. Run positions are absolute
 * step counts, and the difference to currentSteps is what gets sent. Jogging works on position
 * instead, in rotations or millimetres.
 */
#include "ui/machine/RepeatMarking_Galvo.h"

#include "ui/galvo/ExternalAxisSetup_Galvo.h"
#include "ui/machine/GalvoSequence_p.h"
#include "ui/machine/MachineResources.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "laser/galvo/GalvoRunnerActive.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

int RepeatMarking_Galvo::selectedMotor = 0;

namespace {

// Rounds halves away from zero, so opposite distances give mirrored step counts: 2.5 becomes 3 and
// -2.5 becomes -3.
int Nearest(float x) { return int(std::lround(x)); }

} // namespace

RepeatMarking_Galvo::RepeatMarking_Galvo(QWidget *parent) : GalvoSequenceDialog(parent)
{
    // Comes before SetupUi because the buttons load their icons from the resources. The slot
    // connection comes last, when all the named children exist.
    InitMachineResources();
    SetupUi();
    QMetaObject::connectSlotsByName(this);
}

RepeatMarking_Galvo::~RepeatMarking_Galvo() = default;

void RepeatMarking_Galvo::SetupUi()
{
    // This name also connects a slot: connectSlotsByName includes the dialog itself, so its
    // finished signal reaches on_RepeatMarking_Galvo_finished only while the two names agree.
    setObjectName(QStringLiteral("RepeatMarking_Galvo"));
    setWindowTitle(tr("Repeat Marking"));
    auto button = [this](const char *name, const QString &text, const char *icon) {
        return MakeButton(name, text, icon);
    };
    auto label = [this](const char *name, const QString &text) { return MakeLabel(name, text); };
    // Has to run before the four assignments below, which copy the base class's button pointers.
    MakeRunButtons(":/res/icons/frame-all-128.png");
    pbStart = startButton;
    pbPause = pauseButton;
    pbStop = stopButton;
    pbFrame = frameButton;

    auto *group = new QGroupBox(tr("Setup"), this);
    auto *grid = new QGridLayout(group);
    sbRepCount = new QSpinBox(group);
    sbRepCount->setObjectName(QStringLiteral("sbRepCount"));
    sbRepCount->setAlignment(Qt::AlignRight);
    // The minimum of 1 also protects on_pbCalc_clicked, which divides by the count.
    sbRepCount->setRange(1, 999999);
    sbIncrement = new QDoubleSpinBox(group);
    sbIncrement->setObjectName(QStringLiteral("sbIncrement"));
    sbIncrement->setAlignment(Qt::AlignRight);
    sbIncrement->setDecimals(2);
    // An increment of 0 is allowed: RunTarget then gives the origin for every run, so the job
    // repeats in place.
    sbIncrement->setRange(0.0, 360.0);
    sbIncrement->setSingleStep(1.0);
    sbIncrement->setValue(90.0);
    pbCalc = button("pbCalc", tr("Calculate"), nullptr);
    pbCalc->setToolTip(tr("Calculate the increment needed for a complete rotation in 'rotate' mode"));
    sbPauseAfterMove = new QSpinBox(group);
    sbPauseAfterMove->setObjectName(QStringLiteral("sbPauseAfterMove"));
    sbPauseAfterMove->setAlignment(Qt::AlignRight);
    sbPauseAfterMove->setRange(0, 5000);
    sbPauseAfterMove->setSingleStep(10);
    sbPauseAfterMove->setSuffix(tr("ms"));
    grid->addWidget(label("lblRepCount", tr("Count")), 0, 0);
    grid->addWidget(sbRepCount, 0, 1);
    grid->addWidget(label("lblIncrement", tr("Increment")), 1, 0);
    grid->addWidget(sbIncrement, 1, 1);
    grid->addWidget(pbCalc, 1, 2);
    grid->addWidget(label("lblPause", tr("Pause after move")), 2, 0);
    grid->addWidget(sbPauseAfterMove, 2, 1);

    pbSetZero = button("pbSetZero", tr("Set Zero"), nullptr);
    pbJogNeg = button("pbJogNeg", tr("Jog <<"), nullptr);
    pbJogZero = button("pbJogZero", tr("Go to Zero"), nullptr);
    pbJogPos = button("pbJogPos", tr("Jog >>"), nullptr);
    sbJogDist = new QDoubleSpinBox(this);
    sbJogDist->setObjectName(QStringLiteral("sbJogDist"));
    sbJogDist->setAlignment(Qt::AlignRight);
    sbJogDist->setDecimals(2);
    sbJogDist->setRange(0.0, 1000.0);
    sbJogDist->setSingleStep(2.5);
    sbJogDist->setValue(5.0);
    lblPosition = label("lblPosition", tr("Pos:"));
    lblStatus = label("lblStatus", QString());
    lblStatus->setAlignment(Qt::AlignCenter);
    pbSetup = button("pbSetup", tr("Setup"), nullptr);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(Row({pbStart, pbPause, pbStop, pbFrame}));
    layout->addWidget(group);
    layout->addLayout(Row({pbSetZero, pbJogNeg, pbJogZero, pbJogPos, sbJogDist}));
    layout->addWidget(lblPosition);
    layout->addWidget(lblStatus);
    layout->addLayout(Row({pbSetup, buttonBox}));
}

void RepeatMarking_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The profile is read on the first show only; later shows keep the values the dialog already
    // holds.
    if (shown)
        return;
    if (const DeviceProfile *d = deviceProfile) {
        d->GetInt("RepeatMark_Motor", selectedMotor);
        d->GetInt("RepeatMark_Count", count);
        d->GetFloat("RepeatMark_Increment", increment);
        d->GetInt("RepeatMark_Delay", pauseAfterMove);
        d->GetBool("RepeatMark_Return", returnFlag);
    }
    // A stored motor number other than 0 or 1 falls back to 0 before LoadAxisSettings uses it to
    // address the axis.
    if (selectedMotor != 0 && selectedMotor != 1)
        selectedMotor = 0;
    LoadAxisSettings();
    shown = true;
    StartInputPoll();
}

// Runs when the dialog finishes, whatever the result, so closing saves too. The fields are read
// first because edits in the spin boxes do not update the members by themselves.
void RepeatMarking_Galvo::on_RepeatMarking_Galvo_finished(int)
{
    ReadFields();
    if (DeviceProfile *d = deviceProfile) {
        d->SetInt("RepeatMark_Motor", selectedMotor);
        d->SetInt("RepeatMark_Count", count);
        d->SetFloat("RepeatMark_Increment", increment);
        d->SetInt("RepeatMark_Delay", pauseAfterMove);
        d->SetBool("RepeatMark_Return", returnFlag);
    }
}

void RepeatMarking_Galvo::ReadFields()
{
    count = sbRepCount->value();
    increment = float(sbIncrement->value());
    pauseAfterMove = sbPauseAfterMove->value();
}

// Brings fields, units and position in line with the selected motor, so it must run again whenever
// selectedMotor changes.
void RepeatMarking_Galvo::LoadAxisSettings()
{
    if (protocol)
        protocol->GetExternalAxis(axisSettings, selectedMotor);
    sbRepCount->setValue(count);
    sbIncrement->setValue(double(increment));
    sbPauseAfterMove->setValue(pauseAfterMove);
    const QString unit = axisSettings.isRotary ? tr("deg") : tr("mm");
    sbJogDist->setSuffix(unit);
    sbIncrement->setSuffix(unit);
    originSteps = 0;
    float steps = 0.0f;
    // Only a result of 1 counts as a valid position; otherwise the origin stays at 0.
    if (protocol && protocol->GetExternalAxisPosition(selectedMotor, 0, steps) == 1)
        originSteps = int(steps);
    currentSteps = originSteps;
    // steps is the count per rotation on a rotary axis and per millimetre on a linear one, so
    // position is in rotations or millimetres. With 12800 steps per rotation, 3200 steps give
    // 0.25. A steps value of 0 gives 0 instead of a division by zero.
    position = axisSettings.steps != 0.0f ? float(currentSteps) / axisSettings.steps : 0.0f;
    ShowPosition(position);
    pbCalc->setEnabled(axisSettings.isRotary);
}

// Takes rotations for a rotary axis and shows degrees, so 0.25 appears as 90.0; millimetres are
// shown unchanged with two decimals.
void RepeatMarking_Galvo::ShowPosition(float value)
{
    const bool rotating = axisSettings.isRotary;
    const QString number = rotating ? QString::number(double(value * 360.0f), 'f', 1)
                                    : QString::number(double(value), 'f', 2);
    const QString unit = rotating ? tr("deg", "degrees, abbreviation") : tr("mm");
    lblPosition->setText(tr("Pos: %0%1").arg(number, unit));
}

// Sends a relative move with the loaded axis settings. False means no protocol or a refused move,
// and callers then keep their old position.
bool RepeatMarking_Galvo::Move(int axis, int maxSpeed, int steps)
{
    return protocol && protocol->MoveExternalAxis(axis, axisSettings.minSpeed, maxSpeed,
                                                  axisSettings.accelTime, steps, true);
}

void RepeatMarking_Galvo::Jog(float distance)
{
    if (axisSettings.isRotary)
        distance /= 360.0f;
    const float next = position + distance;
    // Both end points are rounded and then subtracted, so rounding errors do not add up. At 12.5
    // steps per mm, two jogs of 1 mm send 13 and 12 steps, 25 in all; rounding each jog alone
    // would send 26.
    const int steps = Nearest(next * axisSettings.steps) - Nearest(position * axisSettings.steps);
    if (Move(axisSettings.axis, axisSettings.maxSpeed, steps))
        position = next;
    ShowPosition(position);
}

void RepeatMarking_Galvo::on_pbJogPos_clicked() { Jog(float(sbJogDist->value())); }

void RepeatMarking_Galvo::on_pbJogNeg_clicked() { Jog(-float(sbJogDist->value())); }

void RepeatMarking_Galvo::on_pbJogZero_clicked()
{
    if (Move(axisSettings.axis, axisSettings.maxSpeed, -Nearest(position * axisSettings.steps)))
        position = 0.0f;
    ShowPosition(position);
}

// Sends a move of zero steps, so the axis stays where it is, and takes this place as zero only if
// the move was accepted.
void RepeatMarking_Galvo::on_pbSetZero_clicked()
{
    if (Move(axisSettings.axis, axisSettings.maxSpeed, 0)) {
        originSteps = 0;
        position = 0.0f;
    }
    ShowPosition(position);
}

void RepeatMarking_Galvo::on_pbCalc_clicked()
{
    if (!axisSettings.isRotary)
        return;
    ReadFields();
    // A full turn split over the runs: a count of 8 gives 45 degrees.
    increment = 360.0f / float(count);
    sbIncrement->setValue(double(increment));
}

void RepeatMarking_Galvo::on_pbSetup_clicked()
{
    ExternalAxisSetup_Galvo setup(this);
    setup.protocol = protocol;
    setup.deviceProfile = deviceProfile;
    setup.motor = selectedMotor;
    if (setup.exec() == QDialog::Accepted) {
        // Any motor number other than 1 is taken as 0. Reloading then fetches the settings and
        // position of the axis now selected.
        selectedMotor = setup.motor == 1 ? 1 : 0;
        LoadAxisSettings();
    }
}

void RepeatMarking_Galvo::on_pbFrame_clicked()
{
    if (!protocol || !protocol->IsGalvo() || !openLiveFraming)
        return;
    // True means Start was pressed during framing, so the sequence begins through the normal start
    // slot with its connection and door checks.
    if (openLiveFraming())
        on_pbStart_clicked();
}

// Computed from the origin for each run instead of adding increments, so rounding does not build
// up. With 12800 steps per rotation and 90 degrees, run 3 is 9600 steps from the origin, or -9600
// when reversed; run 0 is the origin itself.
int RepeatMarking_Galvo::RunTarget(int run) const
{
    double d = double(axisSettings.steps) * (double(increment) * run);
    if (axisSettings.isRotary)
        d /= 360.0;
    int target = Nearest(float(d));
    if (axisSettings.reverse)
        target = -target;
    return target + originSteps;
}

int RepeatMarking_Galvo::ReturnMove() const
{
    const int delta = originSteps - currentSteps;
    if (!axisSettings.isRotary)
        return delta;
    const int s = int(axisSettings.steps);
    // Without a whole step per rotation the remainder below would divide by zero, so the plain
    // difference is used.
    if (s < 1)
        return delta;
    // Whole turns are dropped, then the shorter direction is chosen. With 1000 steps per turn and
    // the origin at 0, standing at 2300 gives -300, while standing at 900 gives +100, which
    // completes the turn. At exactly half a turn the sign flips, so -500 becomes +500.
    const int r = delta % s;
    if (std::abs(r) < s - std::abs(r))
        return r;
    return r >= 0 ? r - s : r + s;
}

void RepeatMarking_Galvo::on_pbStart_clicked()
{
    if (!protocol || !protocol->IsConnected() || Running())
        return;
    if (protocol->DoorOpen()) {
        galvoseq::TellDoorOpen();
        return;
    }
    // The sequence works from the members, so the fields must be read before the first tick.
    ReadFields();
    pbStart->setEnabled(false);
    stopRequested = pauseRequested = false;
    StartRunTimer();
    state = Starting;
    // Stays disabled until the Idle step of TimerStep enables it again.
    buttonBox->button(QDialogButtonBox::Close)->setEnabled(false);
}

void RepeatMarking_Galvo::on_pbPause_clicked()
{
    if (state == Idle || !protocol)
        return;
    // Works as a toggle. A pause is only requested here and carried out from the timer, whereas a
    // resume takes effect at once.
    if (!paused)
        pauseRequested = true;
    else
        ResumeSequence();
}

void RepeatMarking_Galvo::on_pbStop_clicked()
{
    // While paused, the StartJob and ReturnToStart steps only wait, so the stop is sent from here.
    // If it is not accepted, the flag leaves the stop to a later tick.
    if (paused) {
        if (protocol && protocol->Stop())
            state = Idle;
        else
            stopRequested = true;
        ShowPaused(false);
        return;
    }
    stopRequested = true;
}

// Needs a protocol, which TimerStep has checked. When the controller is idle there is nothing to
// pause there, and showing the paused state is enough to hold back the next run. After a failure
// the request stays set, so a later tick can try again.
bool RepeatMarking_Galvo::CarryOutPause()
{
    if (protocol->IsPaused() || protocol->IsBusy()) {
        if (!protocol->Pause()) {
            qCDebug(lcKerfXpert) << "pause request failed";
            return false;
        }
    }
    pauseRequested = false;
    ShowPaused(true);
    return true;
}

// Handles one state per tick and does not wait inside: leaving the state unchanged means looking
// again on the next tick.
void RepeatMarking_Galvo::TimerStep()
{
    Protocol *p = protocol;
    if (!p)
        return;
    switch (state) {
    // The one place that cleans up after a run. Every other path ends a sequence just by setting
    // Idle, and the next tick restores the buttons and stops the timer.
    case Idle:
        buttonBox->button(QDialogButtonBox::Close)->setEnabled(true);
        StopRunTimer();
        pauseRequested = false;
        lblStatus->clear();
        pbStart->setEnabled(true);
        GalvoRunnerActive = false;
        break;
    case Starting:
        runIndex = 0;
        state = MoveToRun;
        GalvoRunnerActive = true;
        break;
    case MoveToRun: {
        // The axis must not move while the controller is still busy, or the work would shift under
        // the beam.
        if (p->IsBusy())
            break;
        if (stopRequested) {
            stopRequested = false;
            state = Idle;
            break;
        }
        const int target = RunTarget(runIndex);
        // Already in place, as run 0 normally is, so both the move and the settling pause are
        // skipped.
        if (target == currentSteps) {
            state = StartJob;
            break;
        }
        // If the move is refused, the state and currentSteps stay as they are, so the next tick
        // sends the same difference again.
        if (p->MoveExternalAxis(selectedMotor, axisSettings.minSpeed, axisSettings.maxSpeed,
                                axisSettings.accelTime, target - currentSteps, true)) {
            state = WaitMove;
            currentSteps = target;
            position = axisSettings.steps != 0.0f ? float(target) / axisSettings.steps : 0.0f;
            ShowPosition(position);
            lblStatus->setText(tr("Processing run %0 of %1").arg(runIndex + 1).arg(count));
        }
        break;
    }
    case WaitMove:
        if (p->ExternalAxisBusy() || p->IsBusy())
            break;
        // Started only once axis and controller are idle, so the pause counts from the end of the
        // motion.
        settleClock.start();
        state = Settle;
        break;
    case Settle:
        if (stopRequested) {
            stopRequested = false;
            state = Idle;
        } else if (settleClock.elapsed() > pauseAfterMove) {
            state = StartJob;
        }
        break;
    case StartJob:
        if (p->IsBusy()) {
            if (pauseRequested)
                CarryOutPause();
            break;
        }
        // The order matters: a pause request comes before a stop request, and a paused sequence
        // stays here without starting the job.
        if (pauseRequested) {
            CarryOutPause();
        } else if (paused) {
            break;
        } else if (stopRequested) {
            stopRequested = false;
            state = Idle;
        } else {
            if (startJob)
                startJob();
            state = WaitJob;
        }
        break;
    case WaitJob:
        if (!p->IsBusy() && !paused) {
            // Counted only after the job ends. With a count of 4, values 1 to 3 lead to another
            // move and 4 leads to the return.
            ++runIndex;
            state = runIndex < count ? MoveToRun : ReturnToStart;
        } else if (WhileJobRuns() == JobStopped) {
            state = Idle;
        }
        break;
    case ReturnToStart:
        if (p->IsBusy() || paused)
            break;
        if (axisSettings.returnToStart) {
            p->MoveExternalAxis(selectedMotor, axisSettings.minSpeed, axisSettings.returnSpeed,
                                axisSettings.accelTime, ReturnMove(), true);
            // ReturnMove may end whole turns away from the origin, but that is the same angle, so
            // the origin's count is taken over.
            currentSteps = originSteps;
            position = axisSettings.steps != 0.0f ? float(originSteps) / axisSettings.steps : 0.0f;
            ShowPosition(position);
        }
        state = WaitReturn;
        PostLaserEvent(LE_JobFinished);
        GalvoRunnerActive = false;
        break;
    case WaitReturn:
        if (p->ExternalAxisBusy() || p->IsBusy())
            break;
        state = Idle;
        runIndex = 0;
        // The next sequence counts from where the axis now stands. Without a return, four runs of
        // 90 degrees end at 270, and the next run 0 starts there.
        originSteps = currentSteps;
        break;
    default:
        state = Idle;
        break;
    }
}
