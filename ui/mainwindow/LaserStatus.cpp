/*
 * Shows the laser's state on one line: a text label and a progress bar that is visible only while
 * a job is busy or paused. The setters return early when their value has not changed; otherwise
 * they store it and have RefreshText build the whole label anew, except for progress, which moves
 * the bar alone. StateFor turns connection and machine reports into a state number, StateText puts
 * it into words and RefreshText tests it for the bar, so all three must agree on the numbers.
 * Print and cut and mirrored output exclude each other: switching one on clears the other.
 */
#include "ui/mainwindow/LaserStatus.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char kContext[] = "CoreGui/laserstatus";

const QString kGap = QStringLiteral("    ");

} // namespace

LaserStatus::LaserStatus(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LaserStatus"));
    resize(298, 22);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFrameShape(QFrame::NoFrame);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(12);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setMinimumHeight(20);
    lblStatus->setText(QCoreApplication::translate("CoreGui/laserstatus", "Ready", "laser is connected and idle"));
    horizontalLayout->addWidget(lblStatus);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    progressBar->setMaximumHeight(20);
    // A thousand steps, matching the factor in SetProgress.
    progressBar->setRange(0, 1000);
    progressBar->setValue(0);
    progressBar->setInvertedAppearance(false);
    horizontalLayout->addWidget(progressBar, 1);
    verticalLayout->addLayout(horizontalLayout);
}

// Compared with the state last drawn, which RefreshText records, and not with the stored one.
void LaserStatus::SetState(int newState)
{
    if (newState == stateShown)
        return;
    state = newState;
    RefreshText();
}

// Times are in seconds, and -1 stands for none. Only the rounded elapsed time decides about a
// redraw, so calls within the same second cost nothing, and a changed estimate appears with the
// next second.
void LaserStatus::SetTimes(float newElapsed, float newEstimate)
{
    const int e = int(std::lround(newElapsed));
    if (e == elapsedShown)
        return;
    elapsed = e;
    estimate = int(std::lround(newEstimate));
    RefreshText();
}

void LaserStatus::SetProgress(float fraction)
{
    // Cut off, not rounded, so the bar is full only once the fraction reaches 1: 0.4567 gives 456,
    // and 0.9996 gives 999.
    const int value = int(std::trunc(fraction * 1000.0f));
    if (value == progressShown)
        return;
    progressBar->setValue(value);
    progressShown = value;
}

void LaserStatus::SetIndicators(bool newPrintAndCut, bool newScaled)
{
    if (newPrintAndCut == printAndCut && newScaled == scaled)
        return;
    printAndCut = newPrintAndCut;
    scaled = newScaled;
    // Only switching print and cut on clears the mirror mark; a call that turns it off leaves the
    // mark as it was.
    if (printAndCut)
        mirrorOutput = false;
    RefreshText();
}

void LaserStatus::SetMirrorOutput(bool on)
{
    if (on == mirrorOutput)
        return;
    mirrorOutput = on;
    if (on)
        printAndCut = false;
    RefreshText();
}

void LaserStatus::SetAutoFeed(bool on)
{
    if (on == autoFeed)
        return;
    autoFeed = on;
    RefreshText();
}

int LaserStatus::StateFor(int online, bool busy, float elapsed, bool galvo, bool paused,
                          Protocol::MachineState machine)
{
    using S = Protocol::MachineState;
    // The order of the tests sets the priority. A controller that has not replied yet is reported
    // first, even when online is 0.
    if (machine == S::NoReplyYet)
        return 4;
    if (online == 0)
        return 0;
    // Hold reads differently with and without a job: while busy it is Paused (10), otherwise Hold
    // (7).
    if (busy && (paused || machine == S::Hold))
        return 10;
    if (busy)
        return elapsed == -1.0f && galvo ? 3 : 2;
    // Without a job the machine's own report decides. Moving counts as busy, so the bar shows then
    // too, and any report not listed here reads as Ready.
    switch (machine) {
    case S::NotAnswering: return 5;
    case S::Alarm: return 6;
    case S::Hold: return 7;
    case S::Door: return 8;
    case S::Sleep: return 9;
    case S::Moving: return 2;
    default: return 1;
    }
}

QString LaserStatus::Text() const
{
    return lblStatus->text();
}

// The third argument of each translate call is part of the key used to find the translation, so
// rewording it loses the translated text just as rewording the source text would.
QString LaserStatus::StateText(int state)
{
    switch (state) {
    case 0:
        return QCoreApplication::translate("CoreGui/laserstatus", "Disconnected", "laser is not connected");
    case 1:
        return QCoreApplication::translate("CoreGui/laserstatus", "Ready", "laser is connected and idle");
    case 2:
        return QCoreApplication::translate("CoreGui/laserstatus", "Busy", "laser is busy or working");
    case 3:
        return QCoreApplication::translate("CoreGui/laserstatus", "Framing", "laser is moving in a frame around the job");
    case 4:
        return QCoreApplication::translate("CoreGui/laserstatus", "No reply yet", "the port is open but the controller has not answered");
    case 5:
        return QCoreApplication::translate("CoreGui/laserstatus", "Not answering", "the controller stopped answering");
    case 6:
        return QCoreApplication::translate("CoreGui/laserstatus", "Alarm", "the controller is in alarm and runs nothing until unlocked or homed");
    case 7:
        return QCoreApplication::translate("CoreGui/laserstatus", "Hold", "the controller holds its moves");
    case 8:
        return QCoreApplication::translate("CoreGui/laserstatus", "Door", "the controller reports the safety door open");
    case 9:
        return QCoreApplication::translate("CoreGui/laserstatus", "Sleep", "the controller is asleep");
    case 10:
        return QCoreApplication::translate("CoreGui/laserstatus", "Paused", "a job is paused and can be resumed");
    default:
        return QCoreApplication::translate("CoreGui/laserstatus", "Unknown", "laser status is unknown");
    }
}

// Hours appear only from 3600 seconds on, and minutes are padded only behind them: 65 gives 1:05,
// and 3725 gives 1:02:05. The value must not be negative; RefreshText keeps the -1 marker out and
// raises a negative estimate to 0.
QString LaserStatus::FormatTime(int seconds)
{
    const int h = seconds / 3600;
    // The whole minutes less those already counted as hours: for 3725 seconds, 62 - 60 = 2.
    const int m = seconds / 60 - 60 * h;
    const int s = seconds % 60;
    if (h < 1)
        return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

void LaserStatus::RefreshText()
{
    // A paused job keeps its bar.
    const bool busy = state == 2 || state == 10;
    if (busy != barVisible) {
        progressBar->setVisible(busy);
        barVisible = busy;
    }
    QString text = StateText(state);
    // Once there is an elapsed time, it takes the place of the print and cut and mirror marks. The
    // auto feed mark is added further down and shows in both cases.
    if (elapsed != -1) {
        text += QStringLiteral(" : ") + FormatTime(elapsed);
        // A job that runs past its estimate has no time left, not a negative one.
        if (estimate != -1)
            text += QStringLiteral(" (%1)").arg(FormatTime(qMax(0, estimate)));
    } else {
        if (printAndCut) {
            text += kGap + QCoreApplication::translate("CoreGui/laserstatus", "(Print & Cut)", "print and cut mode is enabled");
            if (!scaled)
                text += QLatin1Char(' ') + QCoreApplication::translate("CoreGui/laserstatus", "(Unscaled)", "print and cut scaling is disabled");
        }
        if (mirrorOutput)
            text += kGap + QCoreApplication::translate("CoreGui/laserstatus", "(Mirror output)", "Mirrored output enabled for rotary");
    }
    if (autoFeed)
        text += kGap + QCoreApplication::translate("CoreGui/laserstatus", "(Auto Feed)", "automatic feed mode is enabled");
    lblStatus->setText(text);
    // These are what SetState and SetTimes compare with, so they must be recorded at every redraw,
    // including those started by the other setters.
    stateShown = state;
    elapsedShown = elapsed;
}
