/*
 * Builds intersection maps over small scenes and compares each shape's list of crossed shapes with
 * what the geometry gives. Scene creates the shapes and owns them, while the lists and maps hold
 * plain pointers, so a Scene has to outlive the map built from it. Lists are compared as vectors,
 * which makes their order part of the check.
 */
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/IntersectionMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Scene
{
    template <class T> T *Own(T *s)
    {
        owned.emplace_back(s);
        return s;
    }
    PathShape *Square(float x, float y, float size)
    {
        auto *p = Own(new PathShape);
        const Point2 c[] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        // The modulo joins the last corner back to the first, so the outline has four sides.
        for (int i = 0; i < 4; ++i)
            p->AddLine(c[i], c[(i + 1) % 4]);
        p->Rebuild();
        return p;
    }
    PathShape *Line(Point2 a, Point2 b)
    {
        auto *p = Own(new PathShape);
        p->AddLine(a, b);
        return p;
    }
    EllipseShape *Circle(float cx, float cy, float r)
    {
        auto *e = Own(new EllipseShape);
        e->radiusX = e->radiusY = r;
        e->SetXForm(XForm::FromTranslation({cx, cy}));
        e->MarkOutlineDirty();
        return e;
    }
    std::vector<std::unique_ptr<Shape>> owned;
};

} // namespace

TEST(IntersectionMap, EachShapeListsTheOthersItsOutlineCrossesInListOrder)
{
    Scene s;
    PathShape *a = s.Square(0, 0, 10);
    PathShape *overlapping = s.Square(5, 5, 10);
    PathShape *inside = s.Square(2, 2, 2);        // within a, touching nothing
    PathShape *far = s.Square(100, 100, 10);
    PathShape *through = s.Line({-5, 1}, {30, 1}); // crosses a, passes under the others
    // Centred on the side x = 110 with radius 6, it meets far's sides y = 100 and y = 110 near x =
    // 106.7, since sqrt(36 - 25) is about 3.3.
    EllipseShape *ring = s.Circle(110, 105, 6);    // crosses far's left edge only
    // A square turned by its transform: its corner reaches into a.
    PathShape *turned = s.Square(-5, -5, 5);
    // Untransformed, this square would touch a at (0, 0); the transform takes that corner to (12,
    // -3), so ignoring it would change the result.
    turned->SetXForm(XForm(0.7071068f, 0.7071068f, -0.7071068f, 0.7071068f, 12, -3));
    turned->MarkOutlineDirty();

    const QVector<Shape *> list{a, overlapping, inside, far, through, ring, turned};
    const IntersectionMap map = BuildIntersectionMap(list);
    // value() gives an empty list for a missing key too, so the size check is what shows that
    // shapes crossing nothing still have an entry.
    ASSERT_EQ(map.size(), list.size());
    // Expected from the geometry: the turned square's corners are (12,-10.07), (15.54,-6.54),
    // (12,-3), (8.46,-6.54): below a, so it crosses nothing.
    EXPECT_EQ(map.value(a), (QVector<Shape *>{overlapping, through}));
    EXPECT_EQ(map.value(overlapping), (QVector<Shape *>{a}));
    EXPECT_TRUE(map.value(inside).isEmpty());
    EXPECT_EQ(map.value(far), (QVector<Shape *>{ring}));
    EXPECT_EQ(map.value(through), (QVector<Shape *>{a}));
    EXPECT_EQ(map.value(ring), (QVector<Shape *>{far}));
    EXPECT_TRUE(map.value(turned).isEmpty());
}

TEST(IntersectionMap, TransformsCountAndGroupsGetAnEmptyList)
{
    Scene s;
    PathShape *a = s.Square(0, 0, 10);
    // Moved by its transform onto a's right edge.
    PathShape *moved = s.Square(0, 0, 4);
    // The outline now spans x 8 to 12 and y 3 to 7, across the side x = 10.
    moved->SetXForm(XForm::FromTranslation({8, 3}));
    moved->MarkOutlineDirty();
    auto *group = s.Own(new GroupShape);
    group->AddChild(s.Square(0, 0, 10), false);
    // Square() ran last, so back() is the child; without the release both the group and the scene
    // would delete it.
    s.owned.back().release(); // the group owns its child
    const IntersectionMap map = BuildIntersectionMap({a, moved, group});
    EXPECT_EQ(map.value(a), (QVector<Shape *>{moved}));
    EXPECT_EQ(map.value(moved), (QVector<Shape *>{a}));
    ASSERT_TRUE(map.contains(group));
    EXPECT_TRUE(map.value(group).isEmpty());
    EXPECT_TRUE(BuildIntersectionMap({}).isEmpty());
}
