#pragma once

#include <QHash>
#include <QVector>

class Shape;

// For each shape of the list, the other listed shapes whose outlines cross its own, in list
// order. Groups (and shapes without an outline) get an empty list.
using IntersectionMap = QHash<Shape *, QVector<Shape *>>;
IntersectionMap BuildIntersectionMap(const QVector<Shape *> &shapes);
