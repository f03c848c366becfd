/*
 * Splits a shape list in one pass by each shape's arrayUser pointer and picks the list to return
 * from what that pass found.
 */
#include "core/shapes/ArraySelection.h"

#include "core/shapes/Shape.h"

QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly, ArrayShape *&array)
{
    inArray = mixed = arrayOnly = false;
    array = nullptr;
    QVector<Shape *> members, others;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (!s->arrayUser) {
            others.push_back(s);
            continue;
        }
        // The flags are set after the loop, so they are still false here and only the pointer has
        // to be cleared.
        if (array && s->arrayUser != array) {
            array = nullptr;
            return {};
        }
        array = s->arrayUser;
        members.push_back(s);
    }
    inArray = !members.isEmpty();
    mixed = inArray && !others.isEmpty();
    arrayOnly = others.isEmpty() && inArray;
    if (mixed)
        return others;
    if (arrayOnly)
        return members;
    return {};
}

QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly)
{
    // Both overloads share one pass; this one drops the array found.
    ArrayShape *scratch = nullptr;
    return ClassifyArraySelection(shapes, inArray, mixed, arrayOnly, scratch);
}
