/*
 * Keeps the work area's two sizes and its origin, and limits positions given relative to that
 * origin; the new values are stored before the laser event that announces them goes out.
 */
#include "core/base/WorkArea.h"

#include "core/base/LaserEvent.h"

#include <cmath>

namespace {

float Clamp(float v, double lo, double hi)
{
    // A NaN compares false with both bounds and would otherwise pass through unchanged.
    if (std::isnan(v))
        return float(lo);
    double d = v;
    if (d < lo)
        d = lo;
    if (d > hi)
        d = hi;
    return float(d);
}

} // namespace

void WorkArea::SetSizeA(const Point2 &size)
{
    sizeA = size;
    SendLaserEvent(LE_WorkAreaSizeChanged);
}

void WorkArea::SetSizeB(const Point2 &size)
{
    sizeB = size;
    Reset();
}

void WorkArea::Reset()
{
    originX = 0.0;
    originY = 0.0;
    width = sizeB.x;
    height = sizeB.y;
    SendLaserEvent(LE_WorkAreaReset);
}

Point2 WorkArea::ClampOffset(float x, float y) const
{
    // With width 100 and originX 30 the range is -30 to 70, so x = 90 gives 70.
    return {Clamp(x, -originX, double(width) - originX),
            Clamp(y, -originY, double(height) - originY)};
}

WorkArea &ProgramWorkArea()
{
    static WorkArea area;
    return area;
}

Point2 ClampToWorkArea(const Point2 &point)
{
    return ProgramWorkArea().ClampOffset(point);
}

Point2 ClampToWorkArea(const WorkArea &area, const Point2 &point)
{
    return area.ClampOffset(point);
}
