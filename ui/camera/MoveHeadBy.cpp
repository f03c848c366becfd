/*
 * Turns the offset into a single MoveTo, absolute if the position can be read and relative
 * otherwise, with the last argument telling which.
 */
#include "ui/camera/MoveHeadBy.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/WorkArea.h"
#include "core/prefs/Prefs.h"
#include "ui/machine/MoveLaserWidget.h"

void MoveHeadBy(MoveLaserWidget &panel, Protocol *protocol, float dx, float dy, float speed)
{
    if ((dx == 0.0f && dy == 0.0f) || !protocol)
        return;
    float distance = 0.0f, jogSpeed = 0.0f, power = 0.0f;
    bool fromZero = false;
    panel.GetJogParams(distance, jogSpeed, power, fromZero, false);
    if (speed == 0.0f)
        speed = jogSpeed;
    const Prefs *prefs = Prefs::Singleton();
    // Mirroring flips the offset, not the target: at x = 100, a dx of 10 leads to 90.
    if (prefs && prefs->MirrorX)
        dx = -dx;
    if (prefs && prefs->MirrorY)
        dy = -dy;
    float x = 0.0f, y = 0.0f;
    if (protocol->GetPositionXY(x, y)) {
        const Point2 target = ClampToWorkArea(Point2(x + dx, y + dy));
        protocol->MoveTo(target.x, target.y, speed, power, true);
    } else {
        protocol->MoveTo(dx, dy, speed, power, false);
    }
}
