/*
 * Geometry and axis helpers for framing and jogging: an outline becomes a closed round starting
 * near the head, and a relative target becomes an absolute one.
 */
#include "laser/dsp/DspFrame.h"

#include "CoreGui/laser/Protocol.h"

namespace DspFrame {

QVector<Point2> Prepare(const QVector<Point2> &outline, const Point2 &offset, const Point2 &head)
{
    QVector<Point2> moved;
    moved.reserve(outline.size() + 1);
    for (const Point2 &p : outline)
        moved.append(Point2(p.x + offset.x, p.y + offset.y));
    if (moved.isEmpty())
        return moved;
    int start = 0;
    float best = Point2::Length(Point2(moved[0].x - head.x, moved[0].y - head.y));
    for (int i = 1; i < moved.size(); ++i) {
        const float d = Point2::Length(Point2(moved[i].x - head.x, moved[i].y - head.y));
        // Strictly less, so of several equally near points the first in the outline wins.
        if (d < best) {
            best = d;
            start = i;
        }
    }
    QVector<Point2> out;
    out.reserve(moved.size() + 1);
    for (int i = 0; i < moved.size(); ++i)
        out.append(moved[(start + i) % moved.size()]);
    // A single point therefore comes back twice, and an outline of n points as n + 1.
    out.append(out.first());
    return out;
}

int JogSlot(char axis)
{
    switch (axis) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'A': return 3;
    default: return -1;
    }
}

// On failure x and y keep their relative values. With the head at (100, 50), a relative (5, -2)
// becomes (105, 48).
bool AbsoluteTarget(Protocol &device, bool absolute, float &x, float &y)
{
    if (absolute)
        return true;
    float cx = 0.0f, cy = 0.0f;
    if (!device.GetPositionXY(cx, cy))
        return false;
    x += cx;
    y += cy;
    return true;
}

} // namespace DspFrame
