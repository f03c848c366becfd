// Sorting a selection into sources of one virtual array and other shapes.
#include "core/shapes/ArraySelection.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ArraySelection, SourcesOfOneArrayAndOtherShapes)
{
    PathShape a, b, c, other;
    ArrayShape first, second;
    a.arrayUser = &first;
    b.arrayUser = &first;
    c.arrayUser = &second;
    struct Case
    {
        QVector<Shape *> shapes;
        bool inArray, mixed, arrayOnly;
        // Sources mixed with other shapes give back just the others, {other, a} becoming {other},
        // while sources alone come back themselves.
        QVector<Shape *> result;
        ArrayShape *array;
    };
    const Case cases[] = {
        {{&a, &b}, true, false, true, {&a, &b}, &first},
        {{&other, &a}, true, true, false, {&other}, &first},
        {{&other}, false, false, false, {}, nullptr},
        {{}, false, false, false, {}, nullptr},
        {{&a, &other, &c}, false, false, false, {}, nullptr}, // two arrays
    };
    for (const Case &t : cases) {
        // The flags start true, so the cases that expect false, the empty selection among them,
        // pass only if the call writes them.
        bool inArray = true, mixed = true, arrayOnly = true;
        ArrayShape *array = nullptr;
        EXPECT_EQ(ClassifyArraySelection(t.shapes, inArray, mixed, arrayOnly, array), t.result);
        EXPECT_EQ(inArray, t.inArray);
        EXPECT_EQ(mixed, t.mixed);
        EXPECT_EQ(arrayOnly, t.arrayOnly);
        EXPECT_EQ(array, t.array);
        bool i2, m2, o2;
        // i2 has no initial value, so this overload must set it itself.
        EXPECT_EQ(ClassifyArraySelection(t.shapes, i2, m2, o2), t.result);
        EXPECT_EQ(i2, t.inArray);
    }
    // Locals go in reverse order, arrays before paths, so the links are cleared while their
    // targets still exist.
    a.arrayUser = b.arrayUser = c.arrayUser = nullptr;
}
