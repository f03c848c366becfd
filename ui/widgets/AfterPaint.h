#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs its steps once: after the first paint event of the widget it watches has been
// handled (the frame is on screen by then), or when its time is up, whichever comes first.
// It deletes itself once it has run; its parent takes it and its steps along unrun.
class AfterPaint : public QObject
{
public:
    // Runs steps after watched's next paint, or at once when watched is not shown (it has
    // nothing to wait for).
    static void Schedule(QWidget &watched, std::function<void()> steps, int fallbackMs,
                         QObject *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterPaint(QWidget &watched, std::function<void()> run, int fallbackMs, QObject *parent);
    void Run();
    std::function<void()> steps;
    bool queued = false;
};
