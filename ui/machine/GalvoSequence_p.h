#pragma once

// Internal to the galvo sequence dialogs (rotary runner, repeat marking): the door notice,
// the bounded resume, the external input poll and the position text.
#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>

namespace galvoseq {

// The run loop's tick: a few milliseconds rather than every pass of the event loop, so a
// waiting sequence does not keep a core busy.
constexpr int kRunTickMs = 2;
constexpr int kPollMs = 50;

inline void TellDoorOpen()
{
    AskYesNo(QCoreApplication::translate("GalvoSequence", "Cannot start with door open"),
             QCoreApplication::translate("GalvoSequence",
                                         "Please close door / check the door switch and try again"),
             false, true);
}

// Resumes a paused machine and waits at most 250 ms for it to run; false when refused.
inline bool ResumeMachine(Protocol *p)
{
    if (!p->Resume())
        return false;
    QElapsedTimer t;
    t.start();
    while (p->IsPaused() && t.elapsed() < 250)
        QThread::msleep(10);
    return true;
}

// One poll of the external inputs: the first triggered of stop, frame and start queues its
// button's slot, when that button is enabled.
inline void PollExternalInputs(QObject *context, Protocol *p, QPushButton *stop,
                               QPushButton *frame, QPushButton *start,
                               const std::function<void()> &onStop,
                               const std::function<void()> &onFrame,
                               const std::function<void()> &onStart)
{
    if (!p)
        return;
    int a = 0, b = 0, c = 0;
    auto queue = [context](QPushButton *button, const std::function<void()> &slot) {
        if (button && button->isEnabled())
            QTimer::singleShot(0, context, slot);
    };
    if (p->ExternalStopPressed(a, b, c))
        queue(stop, onStop);
    else if (p->ExternalFramePressed())
        queue(frame, onFrame);
    else if (p->ExternalStartPressed())
        queue(start, onStart);
}

} // namespace galvoseq
