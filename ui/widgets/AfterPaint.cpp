/*
 * Delays a callable until a widget has painted, with a timer as the second trigger. The event
 * filter and the timer both lead to Run, which lets only the first one through.
 */
#include "ui/widgets/AfterPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

AfterPaint::AfterPaint(QWidget &watched, std::function<void()> run, int fallbackMs,
                       QObject *parent)
    : QObject(parent), steps(std::move(run))
{
    watched.installEventFilter(this);
    QTimer::singleShot(fallbackMs, this, &AfterPaint::Run);
}

void AfterPaint::Schedule(QWidget &watched, std::function<void()> steps, int fallbackMs,
                          QObject *parent)
{
    if (!watched.isVisible())
        steps();
    else
        new AfterPaint(watched, std::move(steps), fallbackMs, parent);
}

bool AfterPaint::eventFilter(QObject *watched, QEvent *event)
{
    // Queued: the paint is handled and its frame put on screen before the steps run.
    if (event->type() == QEvent::Paint && !queued) {
        queued = true;
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &AfterPaint::Run, Qt::QueuedConnection);
    }
    return false;
}

void AfterPaint::Run()
{
    if (!steps)
        return;
    // The callable moves to a local and the member is cleared before the call, so the later
    // trigger finds it empty and returns. The local also stays valid if the object is deleted
    // while the steps run.
    const std::function<void()> run = std::move(steps);
    steps = nullptr;
    deleteLater();
    run();
}
