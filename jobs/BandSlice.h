#pragma once

#include <QVector>

class Shape;

// Appends to out the parts of the path shapes that lie in [lo, hi) on x (axisIsX) or y:
// clones of paths wholly inside, new line paths for those that cross the band (curves cut
// as chords; pieces that meet stay one run). Other shapes are passed over; the input is
// only read and the caller owns everything appended.
void SliceShapesToBand(QVector<Shape *> shapes, float lo, float hi, bool axisIsX,
                       QVector<Shape *> &out);
