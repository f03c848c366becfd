#include "ui/widgets/HoverPushButton.h"

#include <QTimerEvent>

HoverPushButton::HoverPushButton(QWidget *parent) : QPushButton(parent) {}

void HoverPushButton::enterEvent(QEvent *event)
{
    if (hoverTimer)
        killTimer(hoverTimer);
    hoverTimer = startTimer(kRestMs, Qt::CoarseTimer);
    QPushButton::enterEvent(event);
    emit HoverEnter();
}

void HoverPushButton::leaveEvent(QEvent *event)
{
    if (hoverTimer) {
        killTimer(hoverTimer);
        hoverTimer = 0;
    }
    QPushButton::leaveEvent(event);
    emit HoverLeave();
}

void HoverPushButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != hoverTimer || !hoverTimer) {
        QPushButton::timerEvent(event);
        return;
    }
    killTimer(hoverTimer);
    hoverTimer = 0;
    emit HoverTrigger();
}
