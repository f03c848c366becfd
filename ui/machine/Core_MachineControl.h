#pragma once

#include "core/geometry/Point2.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class MoveLaserWidget;
class Protocol;

// Turns the move panel's buttons, the keypad and menu actions into motion commands of the
// current protocol. Every operation reads its parameters from the move panel when it runs.
// One instance, made by the main window right after the move panel (Global()).
class Core_MachineControl : public QObject
{
    Q_OBJECT
public:
    explicit Core_MachineControl(MoveLaserWidget &panel);
    ~Core_MachineControl() override;

    // The program's one machine control object; null before the main window made it.
    static Core_MachineControl *Global();

    // The target is clamped to the work area in place.
    void MoveLaserTo(Point2 &target);
    // speed 0: the jog speed.
    void MoveLaserBy(float dx, float dy, float speed);
    void JogBy(float directionX, float directionY, bool useModifiers);
    bool JogZStep(float direction);
    bool JogAStep(float direction);
    void StopContinuousJog();
    bool QueryPosition(float &x, float &y, float &z, float &u);
    // Turns test fire off (button and laser) when it is on.
    void FireOff();
    bool IsContinuousJogActive();
    // To be called before the current protocol is replaced or disconnected: the laser of
    // the old one goes off.
    void ProtocolChanging();

    // The jog power, or 0 unless the laser is on for the current protocol.
    float LitPower(float power) const;
    void ShowMarker(const Point2 &p) { SetMarker(p); }

    Point2 LastHeadPosition() const { return lastHead; }
    // Moves the canvas's laser marker (the main window installs it).
    void SetMarkerHandler(std::function<void(const Point2 &)> handler) { marker = std::move(handler); }
    // Where the control says why a command did nothing (no device, not connected, busy);
    // unset: a message box.
    void SetNoticeHandler(std::function<void(const QString &)> handler) { notice = std::move(handler); }

public slots:
    void JogXPos_pressed();
    void JogXNeg_pressed();
    void JogYPos_pressed();
    void JogYNeg_pressed();
    void JogXPos_clicked();
    void JogXNeg_clicked();
    void JogYPos_clicked();
    void JogYNeg_clicked();
    void JogXPos_released();
    void JogXNeg_released();
    void JogYPos_released();
    void JogYNeg_released();
    void JogZPos_pressed();
    void JogZNeg_pressed();
    void JogAPos_pressed();
    void JogANeg_pressed();
    void JogZPos_clicked();
    void JogZNeg_clicked();
    void JogAPos_clicked();
    void JogANeg_clicked();
    void JogZPos_released();
    void JogZNeg_released();
    void JogAPos_released();
    void JogANeg_released();
    void HomeXY_clicked();
    void GoToPos_clicked();
    void QueryPos_clicked(bool copy);
    void QueryPos_clicked();
    void SetOrigin_clicked();
    void ClearOrigin_clicked();
    void SetFinishPos_clicked();
    void Fire_clicked(bool on);
    void Focus_clicked();
    void GoToUserOrigin();

private:
    bool Ready(Protocol *&p) const;
    // Ready, or says why not.
    bool ReadyOrSay(Protocol *&p) const;
    void SayWhyNot(Protocol *p) const;
    // After a command the protocol refused: not connected, busy, or not taken.
    void SayFailed(Protocol *p) const;
    Protocol *ReadyAndIdle() const;
    Protocol *ReadyAndIdleOrSay() const;
    void Say(const QString &text) const;
    bool ContinuousXY(Protocol *p) const;
    bool ContinuousZ(Protocol *p) const;
    bool ContinuousA(Protocol *p) const;
    // Ready, the head position read (x, y, z, u) and the jog values; false when either fails.
    bool BeginXYStep(Protocol *&p, float (&pos)[4], float &distance, float &speed, float &power,
                     bool &absolute);
    void StepXY(bool xAxis, float sign);
    void PressXY(char axis, float sign);
    void ReleaseXY(char axis, float sign);
    void PressZA(char axis, float sign);
    void ReleaseZA(char axis, float sign);
    bool StepZA(bool zAxis, float direction);
    void ClickZA(bool zAxis, float direction);
    void ShowZeroDistance();
    void SetMarker(const Point2 &p);
    void WatchFire();

    MoveLaserWidget &panel;
    Point2 lastHead;
    std::function<void(const Point2 &)> marker;
    std::function<void(const QString &)> notice;
    // The protocol the laser was switched on for, and a fire-off still owed to it.
    QPointer<Protocol> firedOn;
    quint64 firedOnLink = 0; // firedOn's LinksMade when the laser went on
    bool fireOffOwed = false;
    QTimer fireWatch;
};

// Step scaled by the modifiers held now: Ctrl+Shift /10, Ctrl /5, Shift x5, Alt /50.
float ApplyJogModifiers(float step);

// The move panel's jog, home, position, origin, finish and focus buttons to the machine
// control (pressed, clicked and released of every arrow). The Fire button and the
// go-to-user-origin command are wired elsewhere.
void ConnectMoveControls(MoveLaserWidget &panel, Core_MachineControl &control);
