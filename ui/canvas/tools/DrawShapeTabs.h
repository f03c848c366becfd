#pragma once

#include "core/geometry/Rect2.h"

class QPainter;
class QTransform;
class Shape;

// Draws the tabs of a shape (of a group's members) as 10-pixel circles: red when the active
// tab list was placed by hand, green when automatic. Nothing for a shape outside visible.
void DrawShapeTabs(QPainter &painter, const QTransform &view, const Rect2 &visible, Shape *shape);
