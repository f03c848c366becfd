#pragma once

#include "ui/mainwindow/SelectionAnalysis.h" // CanApplyCropPath

// The selection against virtual arrays and image crops, for the commands and menus that
// offer array and crop entries.
#include <QVector>

class Shape;

class ArrayShape;

// The selection against the virtual arrays: sources of one array go to one list, the other
// shapes to another. Members of two arrays give an empty list and all flags false. inArray:
// some source found (array is its array); mixed: sources and other shapes; arrayOnly: only
// sources. The result is the other shapes when mixed, the sources when arrayOnly, else empty.
QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly, ArrayShape *&array);
QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly);
// The bitmap whose crop the selection names (a cropped bitmap, the crop path of one, or of
// two selected shapes the one bitmap); null when none or it has no crop path.
Shape *SelectedCroppedImage(const QVector<Shape *> &selection);
bool HasRemovableCrop(const QVector<Shape *> &selection);
