#pragma once

#include <QPushButton>

// A push button that tells when the pointer enters and leaves it, and when the pointer has
// rested on it for 200 ms (once per stay, never after leaving).
class HoverPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit HoverPushButton(QWidget *parent = nullptr);

    static constexpr int kRestMs = 200;

signals:
    void HoverEnter();
    void HoverLeave();
    void HoverTrigger();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int hoverTimer = 0;
};
