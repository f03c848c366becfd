#include "VectorTestSupport.h"

#include "core/shapes/DockEdge.h"
#include "core/shapes/QrCodeShape.h"
#include "geometry/vector/ShapeDocker.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

#include <cmath>

using namespace vectortest;

namespace {

struct Scene
{
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> all;
    Shape *Add(float x0, float y0, float x1, float y1)
    {
        owned.push_back(Rect(x0, y0, x1, y1));
        all.append(owned.back().get());
        return all.last();
    }
};

// Where each shape ends up once the moves are applied (x offset of its left edge).
QHash<Shape *, Point2> Apply(const std::vector<DockMove> &moves)
{
    QHash<Shape *, Point2> at;
    for (const DockMove &m : moves)
        for (Shape *s : m.shapes)
            at[s] += m.offset;
    return at;
}

ShapeDocker Docker(bool group, bool lockInner = true, float padding = 0)
{
    ShapeDocker d;
    d.workWidth = 100;
    d.workHeight = 100;
    d.options.moveAsGroup = group;
    d.options.lockInner = lockInner;
    d.options.padding = padding;
    return d;
}

} // namespace

TEST(ShapeDocker, TableOfCases)
{
    struct Case
    {
        const char *name;
        bool group;
        float padding;
        float a0, b0;        // left edges of two 10-wide squares on one row
        float aMove, bMove;  // expected x moves
    };
    const Case cases[] = {
        {"one block, spacing kept", true, 0, 20, 50, -20, -20},
        {"one block with padding", true, 2, 20, 50, -18, -18},
        {"one by one", false, 0, 20, 50, -20, -40},
        {"one by one with padding", false, 2, 20, 50, -18, -36},
        {"block already touching", true, 0, 0, 50, 0, 0},
    };
    for (const Case &c : cases) {
        Scene s;
        Shape *a = s.Add(c.a0, 10, c.a0 + 10, 20);
        Shape *b = s.Add(c.b0, 10, c.b0 + 10, 20);
        ShapeDocker d = Docker(c.group, true, c.padding);
        ASSERT_TRUE(d.Run({a, b}, s.all, Dock_MinusX)) << c.name;
        const auto at = Apply(d.moves);
        EXPECT_NEAR(at.value(a).x, c.aMove, 1e-4f) << c.name;
        EXPECT_NEAR(at.value(b).x, c.bMove, 1e-4f) << c.name;
        EXPECT_EQ(at.value(a).y, 0.0f) << c.name;
    }
    EXPECT_EQ(ShapeDocker::UndoName(), QStringLiteral("Dock Shapes"));
}

TEST(ShapeDocker, ObstaclesInnerShapesAndSkippedShapes)
{
    Scene s;
    Shape *wall = s.Add(5, 0, 8, 50); // not selected: an obstacle
    Shape *outer = s.Add(40, 10, 80, 40);
    Shape *inner = s.Add(50, 20, 60, 30);
    {
        ShapeDocker d = Docker(false, true);
        ASSERT_TRUE(d.Run({outer, inner}, s.all, Dock_MinusX));
        const auto at = Apply(d.moves);
        EXPECT_NEAR(at.value(outer).x, -32, 1e-4f); // stops at the wall's right side
        EXPECT_NEAR(at.value(inner).x, -32, 1e-4f); // rides along
        EXPECT_FALSE(at.contains(wall));
    }
    {
        ShapeDocker d = Docker(false, false);
        ASSERT_TRUE(d.Run({outer, inner}, s.all, Dock_MinusX));
        const auto at = Apply(d.moves);
        EXPECT_NEAR(at.value(inner).x, -42, 1e-4f); // docks on its own against the wall
    }
    Shape *offLane = s.Add(50, 150, 60, 160);
    {
        ShapeDocker d = Docker(false);
        ASSERT_TRUE(d.Run({outer, offLane}, s.all, Dock_MinusX));
        EXPECT_EQ(d.skipped, 1);
        EXPECT_TRUE(d.message.contains(QStringLiteral("1 skipped")));
        EXPECT_FALSE(Apply(d.moves).contains(offLane));
    }
    EXPECT_EQ(ShapeDocker::DirectionOfAction(0, false, false), int(Dock_MinusX));
    EXPECT_EQ(ShapeDocker::DirectionOfAction(0, true, false), int(Dock_PlusX));
    EXPECT_EQ(ShapeDocker::DirectionOfAction(3, false, true), int(Dock_PlusY));
}

TEST(ShapeDocker, OpenPathsDockByEverySegmentAndBadInput)
{
    // A V opening to the left: its inner point reaches furthest left as an open path.
    auto v = Poly({{30, 10}, {20, 15}, {30, 20}});
    std::vector<DockEdge> open = ShapeDocker::CollectDockEdges(v.get(), Dock_MinusX, {0, 0});
    EXPECT_EQ(open.size(), 2u);
    auto square = Rect(0, 0, 10, 10);
    EXPECT_EQ(ShapeDocker::CollectDockEdges(square.get(), Dock_MinusX, {0, 0}).size(), 1u);

    ShapeDocker d = Docker(true);
    EXPECT_TRUE(d.Run({}, {}, Dock_MinusX));
    EXPECT_TRUE(d.moves.empty());
    d.workWidth = 0;
    EXPECT_FALSE(d.Run({square.get()}, {}, Dock_MinusX));
    EXPECT_FALSE(d.error.isEmpty());
    ShapeDocker far = Docker(true);
    auto distant = Rect(1e7f, 1e7f, 1e7f + 1, 1e7f + 1);
    EXPECT_TRUE(far.Run({distant.get()}, {}, Dock_MinusX));
    EXPECT_TRUE(far.moves.empty()); // nothing ahead of it
}

// The bucket index and the kept travel bounds only narrow what is measured: docking with
// them and docking that measures every edge of every shape on every pass agree, move for
// move, over rectangles, tilted triangles, open strokes and shapes nested in selected ones,
// with and without padding and locked inner shapes.
TEST(ShapeDocker, IndexedAndExhaustiveDockingAgree)
{
    struct Variant
    {
        bool lockInner;
        float padding;
    };
    const Variant variants[] = {{false, 0.0f}, {true, 0.0f}, {false, 0.7f}, {true, 0.25f}};
    QRandomGenerator rng(11);
    Scene s;
    QVector<Shape *> selection;
    for (int i = 0; i < 150; ++i) {
        const float x = float(rng.bounded(900)) / 10.0f, y = float(rng.bounded(900)) / 10.0f;
        const float a = 1 + float(rng.bounded(50)) / 10.0f, b = 1 + float(rng.bounded(50)) / 10.0f;
        Shape *r = nullptr;
        switch (i % 5) {
        case 3:
            s.owned.push_back(Poly({{x, y}, {x + a, y + b * 0.3f}, {x + a * 0.2f, y + b}}, true));
            s.all.append(s.owned.back().get());
            r = s.all.last();
            break;
        case 4:
            s.owned.push_back(Poly({{x, y}, {x + a, y + b}, {x + 2 * a, y + 0.5f * b}}));
            s.all.append(s.owned.back().get());
            r = s.all.last();
            break;
        default:
            r = s.Add(x, y, x + a, y + b);
            if (i % 7 == 0)
                selection.append(s.Add(x + 0.2f * a, y + 0.2f * b, x + 0.6f * a, y + 0.6f * b));
            // Rows of touching neighbours, listed after it: once it stops, each stops in
            // the pass that stops the one before.
            if (i % 6 == 1) {
                for (int k = 1; k <= 2; ++k) {
                    selection.append(s.Add(x + k * a, y, x + (k + 1) * a, y + b));
                    selection.append(s.Add(x, y + k * b, x + a, y + (k + 1) * b));
                }
            }
            break;
        }
        if (i % 3 != 0)
            selection.append(r);
    }
    for (const Variant &v : variants) {
        for (int dir = 0; dir < 4; ++dir) {
            ShapeDocker a = Docker(false, v.lockInner, v.padding);
            ShapeDocker b = Docker(false, v.lockInner, v.padding);
            b.useIndex = false;
            ASSERT_TRUE(a.Run(selection, s.all, dir));
            ASSERT_TRUE(b.Run(selection, s.all, dir));
            ASSERT_EQ(a.moves.size(), b.moves.size()) << dir << " " << v.padding;
            for (size_t i = 0; i < a.moves.size(); ++i) {
                EXPECT_EQ(a.moves[i].shapes, b.moves[i].shapes);
                EXPECT_EQ(a.moves[i].offset.x, b.moves[i].offset.x);
                EXPECT_EQ(a.moves[i].offset.y, b.moves[i].offset.y);
            }
            EXPECT_GT(a.moves.size(), 5u);
        }
    }
}

// Crowded rows, where each search meets many fixed edges ahead: rows of rectangles and
// tilted triangles a few hundredths apart (about the gap that counts as touching), docked
// every way, agree with docking that measures every edge.
TEST(ShapeDocker, IndexedAndExhaustiveDockingAgreeOnCrowdedRows)
{
    QRandomGenerator rng(5);
    Scene s;
    for (int row = 0; row < 12; ++row) {
        float x = 2.0f;
        const float y = 3.0f + 7.5f * float(row);
        for (int k = 0; k < 14; ++k) {
            const float w = 1.0f + float(rng.bounded(30)) / 10.0f;
            const float dy = float(rng.bounded(20)) / 10.0f;
            if (k % 3 == 2) {
                s.owned.push_back(Poly({{x, y + dy}, {x + w, y}, {x + 0.3f * w, y + 5}}, true));
                s.all.append(s.owned.back().get());
            } else {
                s.Add(x, y + dy, x + w, y + 4 + dy);
            }
            x += w + float(rng.bounded(4)) / 100.0f;
        }
    }
    for (float padding : {0.0f, 0.015f, 0.5f}) {
        for (int dir = 0; dir < 4; ++dir) {
            ShapeDocker a = Docker(false, false, padding);
            ShapeDocker b = Docker(false, false, padding);
            b.useIndex = false;
            ASSERT_TRUE(a.Run(s.all, s.all, dir));
            ASSERT_TRUE(b.Run(s.all, s.all, dir));
            ASSERT_EQ(a.moves.size(), b.moves.size()) << dir << " " << padding;
            for (size_t i = 0; i < a.moves.size(); ++i) {
                EXPECT_EQ(a.moves[i].shapes, b.moves[i].shapes);
                EXPECT_EQ(a.moves[i].offset.x, b.moves[i].offset.x);
                EXPECT_EQ(a.moves[i].offset.y, b.moves[i].offset.y);
            }
            EXPECT_GT(a.moves.size(), 5u) << dir << " " << padding;
        }
    }
}

TEST(ShapeDocker, AQrCodeDocksByItsBox)
{
    QrCodeShape code;
    code.halfWidth = code.halfHeight = 10;
    code.SetPayload("dock by the box");
    code.SetXForm(XForm::FromTranslation(Point2(50, 50)));
    const std::vector<DockEdge> edges = ShapeDocker::CollectDockEdges(&code, Dock_MinusX, Point2(0, 0));
    ASSERT_EQ(edges.size(), 1u); // the box's left side, not one edge per dark module
    EXPECT_NEAR(edges[0].start.x, 40.0f, 1e-3f);
    EXPECT_NEAR(edges[0].end.x, 40.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(edges[0].end.y - edges[0].start.y), 20.0f, 1e-3f);

    Scene s;
    Shape *wall = s.Add(0, 0, 10, 100);
    s.all.append(&code);
    ShapeDocker d = Docker(true);
    ASSERT_TRUE(d.Run({&code}, s.all, Dock_MinusX));
    EXPECT_NEAR(Apply(d.moves).value(&code).x, -30.0f, 1e-3f); // box edge 40 meets the wall at 10
    EXPECT_EQ(Apply(d.moves).value(wall).x, 0.0f);
}
