#pragma once

#include "core/geometry/Point2.h"

#include <QVector>

namespace DspFrame {

// The outline moved by offset, started at the first point nearest to head and closed by
// its first point again.
QVector<Point2> Prepare(const QVector<Point2> &outline, const Point2 &offset, const Point2 &head);
// Row of a continuous-jog axis letter: X 0, Y 1, Z 2, A 3; -1 for any other letter.
int JogSlot(char axis);

} // namespace DspFrame
