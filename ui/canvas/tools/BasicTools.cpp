/*
 * A press or move stores the pointer and calls Update, which acts only while the button is down.
 * Release goes through MouseMove first, so the final position is sent before the flag drops.
 */
#include "ui/canvas/tools/BasicTools.h"

#include "core/base/LaserEvent.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/EditWindowHost.h"

PositionLaserTool::PositionLaserTool(EditWindow *c) : UITool(c)
{
    SetArrowCursor();
}

void PositionLaserTool::MousePress(const Point2 &point)
{
    buttonDown = true;
    current = point;
    Update();
}

void PositionLaserTool::MouseMove(const Point2 &point)
{
    current = point;
    Update();
}

void PositionLaserTool::MouseRelease(const Point2 &point)
{
    MouseMove(point);
    buttonDown = false;
}

void PositionLaserTool::Update()
{
    if (!buttonDown)
        return;
    // Holding Ctrl leaves the pointer where it is, without snapping.
    if (!(ToolModifiers() & Qt::ControlModifier))
        SnapPointByPrefs(current, nullptr, -1, -1, nullptr, 0, false);
    if (current.x != lastSent.x || current.y != lastSent.y) {
        canvas->Host().MoveLaserTo(current);
        lastSent = current;
    }
    SendLaserEvent(LE_Redraw);
}
