#pragma once

#include <QVector>

class ArrayShape;
class Shape;

// Sorts a list of shapes into sources of one virtual array and other shapes. inArray: some
// source was met (array is then its array); mixed: sources and other shapes; arrayOnly:
// sources alone. Returns the other shapes when mixed, the sources when array-only, else
// nothing. Sources of two different arrays give an empty list and all flags false.
QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly, ArrayShape *&array);
QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly);
