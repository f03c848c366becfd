/*
 * Drives a sequence from two timers: the run timer calls the subclass's TimerStep, and the poll
 * timer turns external inputs into the same handlers the buttons use. The run timer's id doubles
 * as the running state, so starting and stopping that timer is what changes Running(). Pause and
 * stop are flags that WhileJobRuns carries out from within a step, so the subclass has to call it
 * while a job is active.
 */
#include "ui/machine/GalvoSequenceDialog.h"

#include "ui/machine/GalvoSequence_p.h"

#include "CoreGui/laser/Protocol.h"
#include "laser/galvo/GalvoRunnerActive.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

GalvoSequenceDialog::~GalvoSequenceDialog()
{
    StopRunTimer();
    if (pollTimer)
        killTimer(pollTimer);
}

void GalvoSequenceDialog::StartRunTimer()
{
    // A second start keeps the existing timer, so there is one step per tick.
    if (!runTimer)
        runTimer = startTimer(galvoseq::kRunTickMs, Qt::PreciseTimer);
}

void GalvoSequenceDialog::StopRunTimer()
{
    if (runTimer)
        killTimer(runTimer);
    // The id must return to zero, as Running(), done() and the next start all test it.
    runTimer = 0;
}

void GalvoSequenceDialog::StartInputPoll()
{
    if (!pollTimer)
        pollTimer = startTimer(galvoseq::kPollMs, Qt::CoarseTimer);
}

void GalvoSequenceDialog::timerEvent(QTimerEvent *event)
{
    if (runTimer && event->timerId() == runTimer) {
        TimerStep();
    } else if (pollTimer && event->timerId() == pollTimer) {
        galvoseq::PollExternalInputs(this, protocol, stopButton, frameButton, startButton,
                                     [this] { StopClicked(); }, [this] { FrameClicked(); },
                                     [this] { StartClicked(); });
    } else {
        QDialog::timerEvent(event);
    }
}

void GalvoSequenceDialog::done(int result)
{
    // Closed mid-run: the machine stops and the job-completed event is no longer held.
    if (runTimer) {
        // The timer goes first so that no further step can start work on a machine being stopped.
        // It also makes a repeated done() skip this block.
        StopRunTimer();
        if (protocol && (protocol->IsBusy() || protocol->IsPaused()))
            protocol->Stop();
        GalvoRunnerActive = false;
        ClosedWhileRunning();
    }
    QDialog::done(result);
}

void GalvoSequenceDialog::ShowPaused(bool on)
{
    paused = on;
    if (pauseButton)
        pauseButton->setText(on ? tr("Resume") : tr("Pause"));
}

GalvoSequenceDialog::JobStep GalvoSequenceDialog::WhileJobRuns()
{
    // A request flag is cleared only after the machine accepts it; until then it stays set for a
    // later call.
    if (pauseRequested) {
        if (!protocol->Pause()) {
            qCDebug(lcKerfXpert) << "pause request failed";
            return JobGoesOn;
        }
        pauseRequested = false;
        ShowPaused(true);
        return JobPaused;
    }
    if (stopRequested) {
        if (!protocol->Stop()) {
            qCDebug(lcKerfXpert) << "stop request failed";
            return JobGoesOn;
        }
        stopRequested = false;
        return JobStopped;
    }
    // Testing the dialog's own paused flag reports a pause made at the machine once, not on each
    // tick.
    if (!paused && protocol->IsPaused()) {
        ShowPaused(true);
        return JobPaused;
    }
    return JobGoesOn;
}

bool GalvoSequenceDialog::ResumeSequence()
{
    if (protocol->DoorOpen()) {
        galvoseq::TellDoorOpen();
        return false;
    }
    // If the machine is no longer paused, only the dialog's state and button text need to change.
    if (protocol->IsPaused() && !galvoseq::ResumeMachine(protocol))
        return false;
    ShowPaused(false);
    return true;
}

QPushButton *GalvoSequenceDialog::MakeButton(const char *name, const QString &text, const char *icon)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    if (icon) {
        b->setIcon(QIcon(QLatin1String(icon)));
        b->setMinimumHeight(40);
    }
    return b;
}

QLabel *GalvoSequenceDialog::MakeLabel(const char *name, const QString &text)
{
    auto *l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    return l;
}

void GalvoSequenceDialog::MakeRunButtons(const char *frameIcon)
{
    startButton = MakeButton("pbStart", tr("Start"), ":/res/icons/play-128.png");
    startButton->setShortcut(QKeySequence(Qt::Key_F2));
    pauseButton = MakeButton("pbPause", tr("Pause"), ":/res/icons/pause-128.png");
    stopButton = MakeButton("pbStop", tr("Stop"), ":/res/icons/stop-128.png");
    frameButton = MakeButton("pbFrame", tr("Frame"), frameIcon);
}

QHBoxLayout *GalvoSequenceDialog::Row(std::initializer_list<QWidget *> widgets)
{
    // The row has no parent yet; the caller must add it to a layout, which then takes ownership.
    auto *row = new QHBoxLayout;
    for (QWidget *w : widgets)
        row->addWidget(w);
    return row;
}
