#pragma once

#include <QVector>

class Shape;

// Merge test of commands over shape lists: both hold the same number of shapes and every
// shape of `mine` is one of `previous` (by pointer, in any order) and the two hold the same
// distinct shapes. Linear when the lists are equal, n log n otherwise, without a heap
// allocation per shape.
bool SameShapeSet(const QVector<Shape *> &mine, const QVector<Shape *> &previous);
