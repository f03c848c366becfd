#pragma once

#include <QObject>

// Whether the monitor is asleep, from the desktop's screen saver on the session bus
// (org.freedesktop.ScreenSaver's ActiveChanged: the screen blanked or locked). False until
// the first change arrives; without a session bus it stays false.
class MonitorPower : public QObject
{
    Q_OBJECT

public:
    enum DisplayState { DisplayOff = 0, DisplayOn = 1, DisplayDimmed = 2 };

    explicit MonitorPower(QObject *parent = nullptr);

    bool Asleep() const { return asleep; }
    // A display-state report: anything but on counts as asleep (logged).
    void DisplayStateChanged(int state);

signals:
    void asleepChanged(bool asleep);

private slots:
    void screenSaverActiveChanged(bool active);

private:
    bool asleep = false;
};
