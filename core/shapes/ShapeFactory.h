#pragma once

#include <QString>
#include <QVector>

class Shape;

// Makes shapes of every kind by type id or by the type name stored in project files.
class ShapeFactory
{
public:
    // A new shape of the kind with its constructor's defaults; null for an unknown id.
    static Shape *Create(int typeId);
    // By "Path" ... "VirtualArray"; null for an unknown name.
    static Shape *CreateByName(const QString &typeName);
    // Type id of a stored name, -1 when unknown.
    static int TypeIdOf(const QString &typeName);
    // Shape::Clone, null-safe.
    static Shape *Clone(const Shape *shape);
};
