/*
 * Entering the button starts a repeating QObject timer, and leaving it or the first tick kills
 * that timer; hoverTimer holds its id, or 0 when none runs.
 */
#include "ui/widgets/HoverPushButton.h"

#include <QTimerEvent>

void HoverPushButton::enterEvent(QEvent *event)
{
    StopHoverTimer();
    hoverTimer = startTimer(kHoverDelayMs, Qt::CoarseTimer);
    QPushButton::enterEvent(event);
    emit HoverEnter();
}

void HoverPushButton::leaveEvent(QEvent *event)
{
    StopHoverTimer();
    QPushButton::leaveEvent(event);
    emit HoverLeave();
}

void HoverPushButton::timerEvent(QTimerEvent *event)
{
    // Timers of the base button arrive here too and must reach QPushButton.
    if (event->timerId() != hoverTimer || hoverTimer == 0) {
        QPushButton::timerEvent(event);
        return;
    }
    StopHoverTimer();
    emit HoverTrigger();
}

void HoverPushButton::StopHoverTimer()
{
    if (hoverTimer) {
        killTimer(hoverTimer);
        hoverTimer = 0;
    }
}
