/*
 * Turns the move panel's buttons into commands for the current protocol and keeps the panel's
 * position and the marker in step. Arrow buttons work in two modes: in continuous mode press
 * starts and release stops a motion, otherwise the click makes one step, and the handlers of the
 * unused mode return early. The protocol is looked up again for each action, because it can change
 * or be missing. Test fire has state of its own: firedOn, firedOnLink and fireOffOwed record which
 * device took the fire-on and whether an off command is still due, and WatchFire settles that on a
 * timer.
 */
#include "ui/machine/Core_MachineControl.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/prefs/Prefs.h"
#include "core/platform/AskYesNo.h"
#include "core/state/AppState.h"
#include "ui/machine/MoveLaserWidget.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace {

Core_MachineControl *globalControl = nullptr;

// A relative step smaller than this counts as zero and brings up a message instead of a move.
constexpr float kZeroStep = 0.0001f;

Protocol *Current() { return App().CurrentProtocol; }

// Without a preferences object nothing is mirrored.
bool MirrorX() { return Prefs::Singleton() && Prefs::Singleton()->MirrorX; }
bool MirrorY() { return Prefs::Singleton() && Prefs::Singleton()->MirrorY; }

} // namespace

// Scales a step by the keys held down. A step of 10 becomes 1 with Ctrl+Shift, 2 with Ctrl, 50
// with Shift and 0.2 with Alt.
float ApplyJogModifiers(float step)
{
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    const bool ctrl = m & Qt::ControlModifier, shift = m & Qt::ShiftModifier;
    // The pair has to be tested first, or the plain Ctrl case would catch it.
    if (ctrl && shift)
        return step / 10.0f;
    if (ctrl)
        return step / 5.0f;
    if (shift)
        return step * 5.0f;
    if (m & Qt::AltModifier)
        return step / 50.0f;
    return step;
}

// Registers itself as the global control, so the object built last is the one Global() returns.
// The timer is only prepared here and starts once there is a beam to watch.
Core_MachineControl::Core_MachineControl(MoveLaserWidget &panel) : panel(panel)
{
    globalControl = this;
    fireWatch.setInterval(250);
    connect(&fireWatch, &QTimer::timeout, this, &Core_MachineControl::WatchFire);
}

Core_MachineControl::~Core_MachineControl()
{
    // Leaving the program never leaves the beam on.
    ProtocolChanging();
    // Another control may have registered since; its pointer must survive this destructor.
    if (globalControl == this)
        globalControl = nullptr;
}

Core_MachineControl *Core_MachineControl::Global() { return globalControl; }

// Hands out the current protocol even when it returns false, in which case p may be null. It stays
// silent, for handlers that should not raise a message.
bool Core_MachineControl::Ready(Protocol *&p) const
{
    p = Current();
    return p && p->IsReady();
}

bool Core_MachineControl::ReadyOrSay(Protocol *&p) const
{
    if (Ready(p))
        return true;
    SayWhyNot(p);
    return false;
}

// Picks the first reason that applies: no device, not ready, and otherwise busy. Calling it with a
// ready protocol therefore always reports a busy laser.
void Core_MachineControl::SayWhyNot(Protocol *p) const
{
    const QString text = !p ? tr("In order to perform this operation, you need to set up and select a device.")
        : !p->IsReady()     ? p->NotConnectedText()
                            : tr("The laser is busy.");
    // With a notice handler the text goes there; without one a message box shows it.
    if (notice)
        notice(text);
    else
        AskYesNo(p ? tr("Laser not ready") : tr("No device selected"), text, false, true);
}

// Used after a command was refused. The unreachable case is tested before busy, so that a lost
// controller is not reported as one that is merely working.
void Core_MachineControl::SayFailed(Protocol *p) const
{
    if (!p || !p->IsReady())
        SayWhyNot(p);
    else if (p->ControllerUnreachable())
        Say(p->NotConnectedText());
    else if (p->IsBusy())
        Say(tr("The laser is busy."));
    else
        Say(tr("The laser did not take the command."));
}

// Both the panel's switch and the device must allow it. The protocol is used unchecked, so callers
// need a non-null one.
bool Core_MachineControl::ContinuousXY(Protocol *p) const
{
    return panel.IsJogContinuous() && p->SupportsContinuousJogXY();
}

bool Core_MachineControl::ContinuousZ(Protocol *p) const
{
    return panel.IsJogContinuous() && p->SupportsContinuousJogZ();
}

bool Core_MachineControl::ContinuousA(Protocol *p) const
{
    return panel.IsJogContinuous() && p->SupportsContinuousJogA();
}

// Power that a move may carry. Unless the current protocol is the one that took the fire-on and
// the panel still shows it, the result is 0, whatever power the panel holds.
float Core_MachineControl::LitPower(float power) const
{
    // The beam travels only with a fire-on this protocol took.
    Protocol *p = Current();
    return p && firedOn == p && panel.IsFireOn() ? power : 0.0f;
}

void Core_MachineControl::SetMarker(const Point2 &p)
{
    if (marker)
        marker(p);
}

void Core_MachineControl::ShowZeroDistance()
{
    QMessageBox box(QMessageBox::NoIcon, tr("Move distance is zero"),
                    tr("You have entered a zero move distance"), QMessageBox::Ok,
                    panel.window());
    box.exec();
}

// Common start of a step and a diagonal jog. The output values are usable only when it returns
// true; on false the user has already been told why.
bool Core_MachineControl::BeginXYStep(Protocol *&p, float (&pos)[4], float &distance, float &speed,
                                      float &power, bool &absolute)
{
    if (!ReadyOrSay(p))
        return false;
    if (!p->GetPosition(pos[0], pos[1], pos[2], pos[3])) {
        SayFailed(p);
        return false;
    }
    panel.GetJogParams(distance, speed, power, absolute, false);
    power = LitPower(power);
    return true;
}

// One click on an X or Y arrow. In absolute mode the panel's distance is the coordinate to go to,
// in relative mode it is the length of the step.
void Core_MachineControl::StepXY(bool xAxis, float sign)
{
    Protocol *p;
    float pos[4], distance, speed, power;
    bool absolute;
    // In continuous mode press and release have done the moving, so the click must not add a step.
    // A device that is not ready falls through, so that BeginXYStep can report it.
    if (Ready(p) && ContinuousXY(p))
        return;
    if (!BeginXYStep(p, pos, distance, speed, power, absolute))
        return;
    float &x = pos[0], &y = pos[1], &z = pos[2], &u = pos[3];
    float step = distance * sign;
    // Mirroring swaps the arrows of that axis: a step of 10 becomes -10.
    if (xAxis ? MirrorX() : MirrorY())
        step = -step;
    // Here the value would be a negative coordinate, so the button does nothing.
    if (absolute && step < 0.0f)
        return;
    step = ApplyJogModifiers(step);
    // Checked after the modifiers, which can shrink a step below the limit: 0.004 with Alt gives
    // 0.00008. An absolute 0 passes, since it is a real position.
    if (!absolute && std::fabs(step) < kZeroStep) {
        ShowZeroDistance();
        return;
    }
    const bool taken = xAxis ? p->MoveX(step, speed, power, absolute)
                             : p->MoveY(step, speed, power, absolute);
    if (!taken)
        SayFailed(p);
    // The display follows only a move the controller took.
    if (absolute || !taken)
        return;
    if (xAxis)
        x += step;
    else
        y += step;
    SetMarker(Point2(x, y));
    panel.ShowPosition(x, y, z, u, false);
}

void Core_MachineControl::JogXPos_clicked() { StepXY(true, 1.0f); }
void Core_MachineControl::JogXNeg_clicked() { StepXY(true, -1.0f); }
void Core_MachineControl::JogYPos_clicked() { StepXY(false, 1.0f); }
void Core_MachineControl::JogYNeg_clicked() { StepXY(false, -1.0f); }

// One step of Z or of the rotary axis, returning whether the device took it. It checks only that a
// device exists, so readiness is up to the callers or the move call itself.
bool Core_MachineControl::StepZA(bool zAxis, float direction)
{
    Protocol *p = Current();
    if (!p) {
        SayWhyNot(p);
        return false;
    }
    float distance, speed, power;
    bool absolute;
    panel.GetJogParams(distance, speed, power, absolute, zAxis);
    power = LitPower(power);
    float step = distance * direction;
    // Some devices count Z the other way round; the flip applies to Z only.
    if (zAxis && p->InvertZJog())
        step = -step;
    if (absolute && step < 0.0f)
        return false;
    step = ApplyJogModifiers(step);
    if (!absolute && std::fabs(step) < kZeroStep) {
        ShowZeroDistance();
        return false;
    }
    const bool taken = zAxis ? p->MoveZ(step, speed, power, absolute) : p->MoveU(step, speed, power, absolute);
    if (!taken)
        SayFailed(p);
    return taken;
}

bool Core_MachineControl::JogZStep(float direction) { return StepZA(true, direction); }
bool Core_MachineControl::JogAStep(float direction) { return StepZA(false, direction); }

void Core_MachineControl::ClickZA(bool zAxis, float direction)
{
    Protocol *p;
    if (!ReadyOrSay(p))
        return;
    // Leaves quietly when the device lacks the axis, and also in continuous mode, where PressZA
    // has already acted on the press.
    if (zAxis ? !p->SupportsZJog() || ContinuousZ(p) : !p->SupportsAJog() || ContinuousA(p))
        return;
    if (zAxis)
        JogZStep(direction);
    else
        JogAStep(direction);
}

void Core_MachineControl::JogZPos_clicked() { ClickZA(true, 1.0f); }
void Core_MachineControl::JogZNeg_clicked() { ClickZA(true, -1.0f); }
void Core_MachineControl::JogAPos_clicked() { ClickZA(false, 1.0f); }
void Core_MachineControl::JogANeg_clicked() { ClickZA(false, -1.0f); }

// Starts a motion that lasts until the release. Only direction and speed are used from here on, as
// the distance has no meaning without a fixed end.
void Core_MachineControl::PressXY(char axis, float sign)
{
    Protocol *p;
    // Stays silent when not ready: the click that follows the same press goes through StepXY,
    // which reports it.
    if (!Ready(p) || !ContinuousXY(p))
        return;
    float distance, speed, power;
    bool absolute;
    panel.GetJogParams(distance, speed, power, absolute, false);
    if (axis == 'X' ? MirrorX() : MirrorY())
        sign = -sign;
    p->StartContinuousJog(axis, sign > 0.0f ? 1 : -1, speed);
}

void Core_MachineControl::ReleaseXY(char axis, float sign)
{
    Protocol *p;
    if (!Ready(p) || !ContinuousXY(p))
        return;
    p->StopContinuousJog(axis, sign > 0.0f ? 1 : -1);
    // Despite its name this only re-reads the position for the display; the stop command is the
    // line above.
    StopContinuousJog();
}

void Core_MachineControl::JogXPos_pressed() { PressXY('X', 1.0f); }
void Core_MachineControl::JogXNeg_pressed() { PressXY('X', -1.0f); }
void Core_MachineControl::JogYPos_pressed() { PressXY('Y', 1.0f); }
void Core_MachineControl::JogYNeg_pressed() { PressXY('Y', -1.0f); }
void Core_MachineControl::JogXPos_released() { ReleaseXY('X', 1.0f); }
void Core_MachineControl::JogXNeg_released() { ReleaseXY('X', -1.0f); }
void Core_MachineControl::JogYPos_released() { ReleaseXY('Y', 1.0f); }
void Core_MachineControl::JogYNeg_released() { ReleaseXY('Y', -1.0f); }

void Core_MachineControl::PressZA(char axis, float sign)
{
    Protocol *p;
    if (!Ready(p) || !(axis == 'Z' ? ContinuousZ(p) : ContinuousA(p)))
        return;
    float distance, speed, power;
    bool absolute;
    panel.GetJogParams(distance, speed, power, absolute, axis == 'Z');
    // If the device refuses the continuous start, the press makes a single step instead. The later
    // click does not repeat it, because ClickZA returns early in continuous mode.
    if (p->StartContinuousJog(axis, sign > 0.0f ? 1 : -1, speed))
        return;
    if (axis == 'Z')
        JogZStep(sign);
    else
        JogAStep(sign);
}

// Sends the stop without re-reading the position, unlike the X and Y release.
void Core_MachineControl::ReleaseZA(char axis, float sign)
{
    Protocol *p;
    if (Ready(p) && (axis == 'Z' ? ContinuousZ(p) : ContinuousA(p)))
        p->StopContinuousJog(axis, sign > 0.0f ? 1 : -1);
}

void Core_MachineControl::JogZPos_pressed() { PressZA('Z', 1.0f); }
void Core_MachineControl::JogZNeg_pressed() { PressZA('Z', -1.0f); }
void Core_MachineControl::JogAPos_pressed() { PressZA('A', 1.0f); }
void Core_MachineControl::JogANeg_pressed() { PressZA('A', -1.0f); }
void Core_MachineControl::JogZPos_released() { ReleaseZA('Z', 1.0f); }
void Core_MachineControl::JogZNeg_released() { ReleaseZA('Z', -1.0f); }
void Core_MachineControl::JogAPos_released() { ReleaseZA('A', 1.0f); }
void Core_MachineControl::JogANeg_released() { ReleaseZA('A', -1.0f); }

void Core_MachineControl::StopContinuousJog() { QueryPos_clicked(false); }

void Core_MachineControl::QueryPos_clicked() { QueryPos_clicked(false); }

// Reads the position, shows it and passes copy on to the panel. A failed read is explained by
// SayWhyNot, which says busy when the device is ready.
void Core_MachineControl::QueryPos_clicked(bool copy)
{
    float x, y, z, u;
    if (!QueryPosition(x, y, z, u)) {
        SayWhyNot(Current());
        return;
    }
    panel.ShowPosition(x, y, z, u, copy);
}

// Reads into locals first, so the caller's variables stay untouched on failure. A successful read
// also updates the stored head position and the marker.
bool Core_MachineControl::QueryPosition(float &x, float &y, float &z, float &u)
{
    Protocol *p = Current();
    float rx, ry, rz, ru;
    if (!p || !p->GetPosition(rx, ry, rz, ru))
        return false;
    x = rx;
    y = ry;
    z = rz;
    u = ru;
    // Stored before the event goes out, so that a listener finds the new position.
    lastHead = Point2(x, y);
    SendLaserEvent(LE_LaserPositionChanged);
    SetMarker(lastHead);
    return true;
}

// Moves in X and Y at once. The relative step is added to the position just read and sent as an
// absolute target: from x 100 with step 10 and directionX -1 it is 90, or 110 when X is mirrored.
// The panel's absolute setting has no influence.
void Core_MachineControl::JogBy(float directionX, float directionY, bool useModifiers)
{
    Protocol *p;
    float pos[4], distance, speed, power;
    bool absolute;
    if (!BeginXYStep(p, pos, distance, speed, power, absolute))
        return;
    const float x = pos[0], y = pos[1], z = pos[2], u = pos[3];
    float step = useModifiers ? ApplyJogModifiers(distance) : distance;
    float dx = step * directionX, dy = step * directionY;
    if (MirrorX())
        dx = -dx;
    if (MirrorY())
        dy = -dy;
    const Point2 target = ClampToWorkArea(Point2(x + dx, y + dy));
    // The display follows only a move the controller took.
    if (!p->MoveTo(float(target.x), float(target.y), speed, power, true)) {
        SayFailed(p);
        return;
    }
    panel.ShowPosition(float(target.x), float(target.y), z, u, false);
    SetMarker(target);
}

// The argument is also an output: it comes back limited by ClampToWorkArea, so the caller can see
// where the head was sent. The event goes out first, even when no device is set up.
void Core_MachineControl::MoveLaserTo(Point2 &target)
{
    SendLaserEvent(LE_LaserSentToPosition);
    Protocol *p = Current();
    if (!p) {
        SayWhyNot(p);
        return;
    }
    target = ClampToWorkArea(target);
    const float power = LitPower(panel.IsFiring() ? panel.FirePower() : 0.0f);
    if (p->MoveTo(float(target.x), float(target.y), panel.JogSpeed(), power, true)) {
        panel.ShowPositionXY(float(target.x), float(target.y), false);
        SetMarker(target);
    } else {
        SayFailed(p);
    }
}

// Moves by an offset, with a speed of 0 standing for the panel's jog speed. An offset of zero ends
// the call without a message, even if there is no device.
void Core_MachineControl::MoveLaserBy(float dx, float dy, float speed)
{
    Protocol *p = Current();
    if (dx == 0.0f && dy == 0.0f)
        return;
    if (!p) {
        SayWhyNot(p);
        return;
    }
    float distance, jogSpeed, power;
    bool absolute;
    panel.GetJogParams(distance, jogSpeed, power, absolute, false);
    power = LitPower(power);
    if (speed == 0.0f)
        speed = jogSpeed;
    if (MirrorX())
        dx = -dx;
    if (MirrorY())
        dy = -dy;
    float x, y;
    // With a known position the move becomes an absolute one and can be clamped. Without it the
    // offset is sent as a relative move, and no clamping is possible.
    if (p->GetPositionXY(x, y)) {
        const Point2 target = ClampToWorkArea(Point2(x + dx, y + dy));
        p->MoveTo(float(target.x), float(target.y), speed, power, true);
    } else {
        p->MoveTo(dx, dy, speed, power, false);
    }
}

// Sends the head to the coordinates typed in the panel, after clamping. The display shows the
// clamped target, and only once the device has taken the move.
void Core_MachineControl::GoToPos_clicked()
{
    Protocol *p = Current();
    if (!p) {
        SayWhyNot(p);
        return;
    }
    float tx, ty;
    panel.GetGoToTarget(tx, ty);
    float distance, speed, power;
    bool absolute;
    panel.GetJogParams(distance, speed, power, absolute, false);
    const Point2 target = ClampToWorkArea(Point2(tx, ty));
    power = LitPower(panel.IsFiring() ? panel.FirePower() : 0.0f);
    if (!p->MoveTo(float(target.x), float(target.y), speed, power, true)) {
        SayFailed(p);
        return;
    }
    panel.ShowPositionXY(float(target.x), float(target.y), false);
    SetMarker(target);
}

void Core_MachineControl::HomeXY_clicked()
{
    Protocol *p;
    if (!ReadyOrSay(p))
        return;
    // The beam has to go off before homing starts, or it would burn along the way to the home
    // position.
    FireOff();
    p->Home(panel.JogSpeed());
}

// Stricter than Ready: a device working on a job yields null as well. It says nothing itself;
// ReadyAndIdleOrSay adds the message.
Protocol *Core_MachineControl::ReadyAndIdle() const
{
    Protocol *p = Current();
    return p && p->IsReady() && !p->IsBusy() ? p : nullptr;
}

Protocol *Core_MachineControl::ReadyAndIdleOrSay() const
{
    Protocol *p = ReadyAndIdle();
    if (!p)
        SayWhyNot(Current());
    return p;
}

void Core_MachineControl::Say(const QString &text) const
{
    if (notice)
        notice(text);
    else
        AskYesNo(tr("Laser"), text, false, true);
}

void Core_MachineControl::SetOrigin_clicked()
{
    // A null result has been reported already, and both branches below then skip it.
    Protocol *p = ReadyAndIdleOrSay();
    if (p && !p->SupportsUserOrigin())
        Say(tr("This device keeps no user origin."));
    else if (p && p->SetUserOriginHere())
        Say(tr("The user origin is set at the laser's position."));
}

void Core_MachineControl::ClearOrigin_clicked()
{
    Protocol *p = ReadyAndIdleOrSay();
    if (p && !p->SupportsUserOrigin())
        Say(tr("This device keeps no user origin."));
    else if (p && p->ClearUserOrigin())
        Say(tr("The user origin is cleared."));
}

void Core_MachineControl::SetFinishPos_clicked()
{
    Protocol *p = ReadyAndIdleOrSay();
    if (p && !p->SupportsFinishPosition())
        Say(tr("This device keeps no finish position."));
    else if (p)
        p->SetFinishPositionHere();
}

void Core_MachineControl::GoToUserOrigin()
{
    Protocol *p = ReadyAndIdleOrSay();
    if (!p)
        return;
    float x, y;
    if (!p->SupportsGoToOrigin()) {
        Say(tr("This device keeps no user origin."));
        return;
    }
    // A failed read can mean a lost controller or an origin that was never set, so the two get
    // different messages.
    if (!p->GetUserOrigin(x, y)) {
        if (p->ControllerUnreachable())
            SayFailed(p);
        else
            Say(tr("No user origin is set."));
        return;
    }
    // MoveLaserTo takes a reference it may change, so it needs a named variable.
    Point2 origin(x, y);
    MoveLaserTo(origin);
}

// Handles the fire button. Switching off is recorded as a debt and left to WatchFire, while
// switching on either succeeds at once or is given up.
void Core_MachineControl::Fire_clicked(bool on)
{
    Protocol *p = Current();
    if (!on) {
        // Off is never dropped: a busy or vanished device gets it as soon as it can.
        fireOffOwed = true;
        WatchFire();
        return;
    }
    // The send comes last in the chain, so nothing goes out unless the earlier checks pass.
    const bool sent = p && !p->IsBusy() && p->IsReady() && p->SupportsTestFire()
        && p->SendRawCommand(p->GetFireOnCommand(panel.FirePower()), false);
    if (!sent) {
        // Puts the button back, so that the panel does not show a beam the device never accepted.
        panel.SetFireOn(false);
        return;
    }
    // Remembers the device and its link count. If the count was 3 and the device reconnects, it
    // reads 4, and WatchFire sees that this beam belongs to an earlier link.
    firedOn = p;
    firedOnLink = p->LinksMade();
    fireWatch.start();
}

// Runs on the timer and directly from Fire_clicked and FireOff. It first notices a device that was
// swapped, lost or linked again, then tries to pay an off command that is owed, and last decides
// whether the timer has to go on.
void Core_MachineControl::WatchFire()
{
    if (panel.IsFireOn()) {
        Protocol *p = Current();
        // A link made again is a controller that restarted (or another one): its beam is off.
        if (!firedOn || firedOn != p || !firedOn->IsConnected()
            || firedOn->LinksMade() != firedOnLink) {
            panel.SetFireOn(false);
            fireOffOwed = true;
        }
    }
    if (fireOffOwed) {
        // The device that took the fire-on comes first, because the current one may be another by
        // now.
        Protocol *target = firedOn ? firedOn.data() : Current();
        if (!target || !target->IsConnected() || !target->SupportsTestFire()) {
            fireOffOwed = false; // nothing left to talk to, or no beam to switch
        } else if (!target->IsBusy()
                   && target->SendRawCommand(target->GetFireOffCommand(), false)) {
            fireOffOwed = false;
        }
        // The device is forgotten only after the debt is gone, since a retry still needs to know
        // where to send.
        if (!fireOffOwed)
            firedOn = nullptr;
    }
    // The timer runs as long as a beam is on or an off command is due, and rests otherwise.
    if (fireOffOwed || panel.IsFireOn())
        fireWatch.start();
    else
        fireWatch.stop();
}

// Turns the beam off right away instead of waiting for an idle device as WatchFire does. If the
// send fails, the debt remains and the timer retries.
void Core_MachineControl::FireOff()
{
    Protocol *p = firedOn ? firedOn.data() : Current();
    if (!panel.IsFireOn() && !fireOffOwed)
        return;
    panel.SetFireOn(false);
    fireOffOwed = true;
    if (p && p->SupportsTestFire() && p->SendRawCommand(p->GetFireOffCommand(), true)) {
        fireOffOwed = false;
        firedOn = nullptr;
    }
    WatchFire();
}

// Has to be called while the old protocol can still be reached, because FireOff sends to it.
// Afterwards the fire state is cleared, so nothing is carried over to the next device.
void Core_MachineControl::ProtocolChanging()
{
    FireOff();
    // A device that goes away takes its debt with it.
    fireOffOwed = false;
    firedOn = nullptr;
    fireWatch.stop();
}

bool Core_MachineControl::IsContinuousJogActive()
{
    Protocol *p = Current();
    return p && p->SupportsContinuousJogXY() && panel.IsJogContinuous();
}

void Core_MachineControl::Focus_clicked()
{
    Protocol *p = Current();
    if (!p) {
        SayWhyNot(p);
        return;
    }
    if (!p->SupportsZJog() || !p->SupportsAutoFocus()) {
        Say(tr("This device has no auto focus."));
        return;
    }
    if (p->GetName() == QLatin1String("iVorta")) {
        auto *gcode = qobject_cast<Protocol_GCode_Base *>(p);
        // This one device name gets its information read before focusing, if the hardware version
        // is still empty.
        if (gcode && gcode->HardwareVersion().isEmpty())
            gcode->ReadDeviceInfo();
    }
    if (!p->FocusZ(panel.JogSpeed()))
        SayFailed(p);
}

// Wires the panel's buttons to the control. Each arrow gets all three signals, whatever the mode;
// the handlers choose at run time, so switching modes needs no rewiring.
void ConnectMoveControls(MoveLaserWidget &panel, Core_MachineControl &control)
{
    using C = Core_MachineControl;
    struct Arrow
    {
        QPushButton *button;
        void (C::*pressed)();
        void (C::*clicked)();
        void (C::*released)();
    };
    const Arrow xy[] = {
        {panel.pbJogXPos, &C::JogXPos_pressed, &C::JogXPos_clicked, &C::JogXPos_released},
        {panel.pbJogXNeg, &C::JogXNeg_pressed, &C::JogXNeg_clicked, &C::JogXNeg_released},
        {panel.pbJogYPos, &C::JogYPos_pressed, &C::JogYPos_clicked, &C::JogYPos_released},
        {panel.pbJogYNeg, &C::JogYNeg_pressed, &C::JogYNeg_clicked, &C::JogYNeg_released},
    };
    const Arrow za[] = {
        {panel.pbJogZPos, &C::JogZPos_pressed, &C::JogZPos_clicked, &C::JogZPos_released},
        {panel.pbJogZNeg, &C::JogZNeg_pressed, &C::JogZNeg_clicked, &C::JogZNeg_released},
        {panel.pbJogAPos, &C::JogAPos_pressed, &C::JogAPos_clicked, &C::JogAPos_released},
        {panel.pbJogANeg, &C::JogANeg_pressed, &C::JogANeg_clicked, &C::JogANeg_released},
    };
    // Each group: every pressed, then every clicked, then every released.
    for (const auto *group : {xy, za}) {
        // The arrays become plain pointers in the braces above, so their length of 4 has to be
        // written out here. A fifth row would need these limits changed.
        for (int i = 0; i < 4; ++i)
            QObject::connect(group[i].button, &QPushButton::pressed, &control, group[i].pressed);
        for (int i = 0; i < 4; ++i)
            QObject::connect(group[i].button, &QPushButton::clicked, &control, group[i].clicked);
        for (int i = 0; i < 4; ++i)
            QObject::connect(group[i].button, &QPushButton::released, &control, group[i].released);
    }
    QObject::connect(panel.pbHomeXY, &QPushButton::clicked, &control, &C::HomeXY_clicked);
    // The slot has two forms, so the one with the bool is named. The button's checked state
    // arrives as copy.
    QObject::connect(panel.pbQueryPos, &QPushButton::clicked, &control,
                     qOverload<bool>(&C::QueryPos_clicked));
    QObject::connect(panel.pbSetOrigin, &QPushButton::clicked, &control, &C::SetOrigin_clicked);
    QObject::connect(panel.pbClearOrigin, &QPushButton::clicked, &control, &C::ClearOrigin_clicked);
    QObject::connect(panel.pbSetFinishPos, &QPushButton::clicked, &control, &C::SetFinishPos_clicked);
    QObject::connect(panel.pbFocusZ, &QPushButton::clicked, &control, &C::Focus_clicked);
    QObject::connect(panel.pbGoToPos, &QPushButton::clicked, &control, &C::GoToPos_clicked);
}
