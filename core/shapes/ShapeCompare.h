#pragma once

#include <QVector>
#include <QtGlobal>

#include <vector>

class Shape;

// A property value as the properties panel hands it over. kind is that of
// ShapePropertyInfo; kinds 0 and 1 (and the indices 0 and 2) read intValue, kinds 2 and 3
// (and index 1, as the percentage shown) read floatValue.
struct PropertyValue
{
    qint32 kind = 0;
    qint32 intValue = 0;
    float floatValue = 0.0f;

    static PropertyValue Int(qint32 kind, qint32 value) { return {kind, value, 0.0f}; }
    static PropertyValue Float(qint32 kind, float value) { return {kind, 0, value}; }
};

struct PropertyQuery
{
    int index = 0;
    PropertyValue value;
};
// For each query, true when every shape, and every shape inside a group, has the value of
// the property; true for an empty list. A group answers false for kind-specific properties
// (index > 2). One walk over the shapes, which ends once no query is left shared.
std::vector<bool> ShapesShareProperties(const std::vector<PropertyQuery> &queries,
                                        const QVector<Shape *> &shapes);
