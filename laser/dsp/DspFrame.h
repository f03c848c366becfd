#pragma once

#include "core/geometry/Point2.h"

#include <QVector>

class Protocol;

namespace DspFrame {

// The outline moved by offset, started at the first point nearest to head and closed by
// its first point again.
QVector<Point2> Prepare(const QVector<Point2> &outline, const Point2 &offset, const Point2 &head);
// Row of a continuous-jog axis letter: X 0, Y 1, Z 2, A 3; -1 for any other letter.
int JogSlot(char axis);
// A relative target (not absolute) made absolute with the head position the device reports;
// false when it reports none.
bool AbsoluteTarget(Protocol &device, bool absolute, float &x, float &y);

} // namespace DspFrame
