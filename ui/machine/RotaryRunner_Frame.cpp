/*
 * Turns the rotary to one framing segment at a time and keeps the red light tracing that segment's
 * outline. Each step, from a button, a key or the first show, goes through ShowSegment, which
 * stops the trace, picks the segment, turns the axis if needed and restarts the frame timer. The
 * timer then drives Tick, which loads the outline once per segment and runs the light. The axis
 * position comes in through the constructor and is kept up to date here, so the opener can read it
 * back after the dialog closes.
 */
#include "ui/machine/RotaryRunner_Frame.h"

#include "CoreGui/laser/Protocol.h"
#include "jobs/FramePath.h"
#include "ui/machine/ArrowKeyHandler.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QHBoxLayout>

// Applies to each wait separately, and the waits sleep on the calling thread, so the window
// doesn't react during them.
int RotaryRunner_Frame::busyWaitMs = 5000;

namespace {

// Trace ticks a few milliseconds apart: the board thread paces the light anyway.
constexpr int kFrameTickMs = 10;

// Waits while busy() holds, sleeping step ms, at most limit ms.
template <class F>
void WaitWhile(F busy, int step, int limit)
{
    // Running out of time isn't reported: the caller goes on as if the board were idle.
    QElapsedTimer t;
    t.start();
    while (busy() && t.elapsed() < limit)
        QThread::msleep(step);
}

} // namespace

RotaryRunner_Frame::RotaryRunner_Frame(Protocol *p, const GalvoRotarySettings &s,
                                       const QVector<RotaryFrameSegment> &list, int at,
                                       QWidget *parent)
    : QDialog(parent), protocol(p), settings(s), segmentCount(list.size()), axisAt(at),
      segments(list)
{
    setObjectName(QStringLiteral("RotaryRunner_Frame"));
    setWindowTitle(tr("Rotary Framing"));
    resize(259, 120);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    pbPrevSlice = new QPushButton(tr("Previous Slice"), this);
    pbPrevSlice->setObjectName(QStringLiteral("pbPrevSlice"));
    pbPrevSlice->setMinimumHeight(50);
    pbNextSlice = new QPushButton(tr("Next Slice"), this);
    pbNextSlice->setObjectName(QStringLiteral("pbNextSlice"));
    pbNextSlice->setMinimumHeight(50);
    row->addWidget(pbPrevSlice);
    row->addWidget(pbNextSlice);
    layout->addLayout(row);
    lblStatus = new QLabel(tr("Framing slice 1 of 5"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblStatus);
    auto *keys = new ArrowKeyHandler(this);
    keys->SetTarget(this);
    pbPrevSlice->installEventFilter(keys);
    pbNextSlice->installEventFilter(keys);
    // Finds the buttons by object name, so it has to come after the names are set, and these must
    // match the on_..._clicked slots.
    QMetaObject::connectSlotsByName(this);
}

RotaryRunner_Frame::~RotaryRunner_Frame()
{
    StopFraming();
}

void RotaryRunner_Frame::StopFraming()
{
    // The timer id doubles as the "framing" flag, so a second call, such as the destructor's after
    // the opener's, does nothing.
    if (!frameTimer)
        return;
    killTimer(frameTimer);
    frameTimer = 0;
    if (protocol)
        protocol->EndLiveFrame();
    // Forgetting the loaded segment makes the next Tick send the outline again, even for the same
    // segment.
    shownSegment = -1;
}

void RotaryRunner_Frame::ShowSegment(int delta)
{
    StopFraming();
    if (segmentCount < 1)
        return;
    int index = currentSegment + delta;
    // Steps wrap at both ends: with 5 segments, -1 from index 0 gives 4, and +1 from index 4 gives
    // 5 % 5 = 0.
    while (index < 0)
        index += segmentCount;
    currentSegment = index % segmentCount;
    const int target = segments.at(currentSegment).target;
    // lastCommanded starts at a value used as "none yet", so the first segment sends a move even
    // if the axis already stands there.
    if (protocol && target != lastCommanded) {
        WaitWhile([this] { return protocol->IsBusy(); }, 100, busyWaitMs);
        // With the axis at 100 and a target of 300 this sends 200. Both records change only when
        // the move is accepted, so after a refusal the next step still works out the right
        // distance.
        if (protocol->MoveExternalAxis(settings.axis, settings.minSpeed, settings.maxSpeed,
                                       settings.accelTime, target - axisAt, false)) {
            lastCommanded = axisAt = target;
            QThread::msleep(30);
            lblStatus->setText(tr("Framing segment %0 of %1").arg(currentSegment + 1).arg(segmentCount));
            WaitWhile([this] { return protocol->ExternalAxisBusy() || protocol->IsBusy(); }, 100,
                      busyWaitMs);
        }
    }
    frameTimer = startTimer(kFrameTickMs, Qt::PreciseTimer);
    if (protocol)
        protocol->BeginLiveFrame();
}

void RotaryRunner_Frame::on_pbPrevSlice_clicked() { ShowSegment(-1); }

void RotaryRunner_Frame::on_pbNextSlice_clicked() { ShowSegment(1); }

void RotaryRunner_Frame::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    ShowSegment(0);
}

void RotaryRunner_Frame::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        ShowSegment(-1);
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
        ShowSegment(1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void RotaryRunner_Frame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == frameTimer)
        Tick();
    else
        QDialog::timerEvent(event);
}

void RotaryRunner_Frame::Tick()
{
    if (!protocol || !protocol->IsConnected() || segmentCount < 1)
        return;
    // The outline goes to the protocol only when the segment has changed; the other ticks just
    // keep the light running.
    if (currentSegment != shownSegment) {
        FramePath path;
        for (const Point2 &p : segments.at(currentSegment).hull)
            path.Append(p);
        protocol->SetLiveFramePath(path, Point2());
        shownSegment = currentSegment;
    }
    int a = 0, b = 0, c = 0;
    if (protocol->ExternalStopPressed(a, b, c)) {
        // Closing only ends the dialog's exec; the light goes off when the opener calls
        // StopFraming or the dialog is destroyed.
        reject();
        return;
    }
    protocol->RunLiveFrame();
}
