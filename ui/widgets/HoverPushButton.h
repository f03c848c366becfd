#pragma once

#include <QPushButton>

// A push button that reports the pointer entering and leaving it, and a stay of 200 ms
// (HoverTrigger, at most once per stay, never after HoverLeave).
class HoverPushButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

    static constexpr int kHoverDelayMs = 200;

signals:
    void HoverEnter();
    void HoverLeave();
    void HoverTrigger();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void StopHoverTimer();
    int hoverTimer = 0;
};
