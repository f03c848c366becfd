#pragma once

#include "core/shapes/ArraySelection.h"   // ClassifyArraySelection
#include "ui/mainwindow/SelectionAnalysis.h" // CanApplyCropPath

// The selection against virtual arrays and image crops, for the commands and menus that
// offer array and crop entries.
#include <QVector>

class Shape;

// The bitmap whose crop the selection names (a cropped bitmap, the crop path of one, or of
// two selected shapes the one bitmap); null when none or it has no crop path.
Shape *SelectedCroppedImage(const QVector<Shape *> &selection);
bool HasRemovableCrop(const QVector<Shape *> &selection);
