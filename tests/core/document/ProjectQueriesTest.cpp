/*
 * Puts a Project through the questions it answers about its shapes: rectangle and point hits,
 * picking by priority, collection by layer or cut setting, variable text, mirroring on load and
 * refusal of duplicates. The fixture supplies the layers and cut settings, and the tests build
 * squares on the heap that they hand over with AddShape or InsertShape. A shape taken out with
 * RemoveShape goes back to the test, which deletes it or puts it in a group. Results are compared
 * as pointer vectors, so their order counts as much as their content.
 */
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Shapes = std::vector<Shape *>;

// The caller owns the new path until a project or group accepts it.
PathShape *Square(CutSetting *cs, float x, float y, float size = 10.0f, bool closed = true)
{
    auto *p = new PathShape;
    p->cutSetting = cs;
    QVector<Vert> verts(4);
    const Point2 corners[] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    for (int i = 0; i < 4; ++i) {
        verts[i].pos = corners[i];
        verts[i].out = verts[i].in = Point2(1, 0);
    }
    QVector<Prim> prims;
    // When closed, the last step joins vertex 3 to (3 + 1) % 4 = 0. An open square stops after the
    // edge from 2 to 3, so it has the same four corners but a gap in its outline.
    for (int i = 0; i < (closed ? 4 : 3); ++i)
        prims.append(Prim{PRIM_LINE, i, (i + 1) % 4});
    p->verts = verts;
    p->prims = prims;
    return p;
}

class ProjectQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layer.owned = other.owned = false;
        for (CutSetting *cs : {&cut, &fillLow, &fillHigh, &hidden})
            cs->SetLayer(&layer);
        elsewhere.SetLayer(&other);
        // Scan and Offset are the types that the pick test expects to count as filled; cut keeps
        // its default type and does not.
        fillLow.Primary().type = CutType_Scan;
        fillHigh.Primary().type = CutType_Offset;
        hidden.hide = true;
    }

    // Members are destroyed in reverse order, so p and the shapes it still holds go first, while
    // the settings and layers they point to exist. Keep p last.
    LayerInfo layer, other;
    CutSetting cut, fillLow, fillHigh, hidden, elsewhere;
    Project p;
};

TEST_F(ProjectQueries, RectanglesAndPoints)
{
    Shape *a = Square(&cut, 0, 0);
    Shape *b = Square(&cut, 20, 0);
    Shape *c = Square(&cut, 40, 0);
    Shape *h = Square(&hidden, 0, 0);
    for (Shape *s : {a, b, c, h})
        p.AddShape(s, true);

    Shapes out;
    // a spans 0..10 and b 20..30, both touching the rectangle's border; c starts at 40. The hidden
    // h lies on top of a but is left out because the last argument is false.
    EXPECT_TRUE(p.CollectShapesInRect(Rect2(0, 0, 30, 10), out, false)); // edges included
    EXPECT_EQ(out, (Shapes{a, b}));
    out.clear();
    p.CollectShapesInRect(Rect2(-1, -1, 12, 12), out, true);
    EXPECT_EQ(out, (Shapes{a, h}));

    // Half of c: not inside; crossing only where its outline crosses the rectangle.
    out.clear();
    EXPECT_FALSE(p.CollectShapesInRect(Rect2(45, -5, 20, 20), out, false));
    EXPECT_TRUE(p.CollectShapesCrossingRect(Rect2(45, -5, 20, 20), out, false));
    EXPECT_EQ(out, (Shapes{c}));
    out.clear();
    // This rectangle covers 42..48 by 2..8, wholly within c, so it meets no part of the outline
    // and nothing is found.
    EXPECT_FALSE(p.CollectShapesCrossingRect(Rect2(42, 2, 6, 6), out, false));
    EXPECT_TRUE(p.CollectShapesInOrCrossingRect(Rect2(15, -5, 40, 20), out, false));
    EXPECT_EQ(out, (Shapes{b, c}));

    // Results are appended; the answer tells whether anything is held.
    out = {a};
    // Nothing lies near this rectangle; the result is true because out already holds a.
    EXPECT_TRUE(p.CollectShapesInRect(Rect2(100, 100, 1, 1), out, false));
    EXPECT_EQ(out.size(), 1u);

    // Topmost first; the hidden copy of a only with includeHidden.
    out.clear();
    EXPECT_TRUE(p.CollectShapesAt({0, 5}, 0.5f, out, false, false));
    EXPECT_EQ(out, (Shapes{a}));
    out.clear();
    p.CollectShapesAt({0, 5}, 0.5f, out, true, false);
    EXPECT_EQ(out, (Shapes{h, a}));
    out.clear();
    // The last argument ends the search at the topmost hit, so h hides a.
    p.CollectShapesAt({0, 5}, 0.5f, out, true, true);
    EXPECT_EQ(out, (Shapes{h}));
}

TEST_F(ProjectQueries, PickPrefersHigherPriorityFilledClosedShapes)
{
    fillLow.priority = 2;
    fillHigh.priority = 5;
    cut.priority = 9; // no fill sub-layer: never picked
    Shape *low = Square(&fillLow, 0, 0, 20);
    Shape *high = Square(&fillHigh, 5, 5, 20);
    Shape *outline = Square(&cut, 0, 0, 30);
    // Shares its setting with high, so the missing edge is what keeps it from being picked.
    Shape *open = Square(&fillHigh, 0, 0, 30, false);
    for (Shape *s : {low, high, outline, open})
        p.AddShape(s, true);

    int best = -1;
    EXPECT_EQ(p.PickShape({10, 10}, best, false), high);
    EXPECT_EQ(best, 5);
    best = 5;
    // best is both input and output: a shape has to beat it strictly, so priority 5 does not win
    // against 5. The same rule lets the first of two equal shapes keep its place.
    EXPECT_EQ(p.PickShape({10, 10}, best, false), nullptr);
    best = -1;
    EXPECT_EQ(p.PickShape({2, 2}, best, false), low); // only low holds it
    // low ends at 20 and high at 25, so just the outline and the open square reach this point, and
    // neither qualifies.
    EXPECT_EQ(p.PickShape({28, 28}, best, false), nullptr);

    // Equal priorities: the lowest in drawing order; a group stands for its filled child.
    fillLow.priority = 5;
    best = -1;
    EXPECT_EQ(p.PickShape({10, 10}, best, false), low);
    // The shape has to leave the project before it joins the group, because a shape carries its
    // own list links.
    p.RemoveShape(high, true);
    auto *g = new GroupShape;
    g->AddChild(high, false);
    p.InsertShape(g, true, nullptr);
    fillHigh.priority = 7;
    best = -1;
    EXPECT_EQ(p.PickShape({10, 10}, best, false), g);
    EXPECT_EQ(best, 7);
}

TEST_F(ProjectQueries, LayerShapesTakeWholeGroupsOnly)
{
    PathShape *top = Square(&cut, 0, 0);
    auto *whole = new GroupShape;
    whole->AddChild(Square(&cut, 0, 0), false);
    whole->AddChild(Square(&fillLow, 0, 0), false); // another setting, same layer
    auto *mixed = new GroupShape;
    PathShape *mine = Square(&cut, 0, 0);
    mixed->AddChild(mine, false);
    mixed->AddChild(Square(&elsewhere, 0, 0), false);
    auto *empty = new GroupShape;
    for (Shape *s : {static_cast<Shape *>(top), static_cast<Shape *>(whole),
                     static_cast<Shape *>(mixed), static_cast<Shape *>(empty)})
        p.AddShape(s, true);

    Shapes nested{top}; // replaced
    // Both children of whole are on this layer, so the group itself is reported. mixed has one
    // child elsewhere, so its matching child is reported instead and also goes into nested. The
    // empty group is left out.
    EXPECT_EQ(p.CollectLayerShapes(&layer, &nested), (Shapes{top, whole, mine}));
    EXPECT_EQ(nested, (Shapes{mine}));
    // Asked by setting, whole no longer qualifies, since its second child uses fillLow. Its first
    // child takes its place and becomes the second entry in nested.
    EXPECT_EQ(p.CollectCutSettingShapes(&cut, &nested), (Shapes{top, whole->FirstChild(), mine}));
    EXPECT_EQ(nested.size(), 2u);
    EXPECT_TRUE(p.CollectLayerShapes(nullptr).empty());
    EXPECT_EQ(p.ShapesOnLayer(&other).size(), 1u);
}

TEST_F(ProjectQueries, VariableTextCountsOnlyOnOutputLayers)
{
    auto *text = new TextShape;
    text->cutSetting = &cut;
    text->variableKind = 1;
    auto *g = new GroupShape;
    // The text sits inside a group, so the query has to look below the top level to find it.
    g->AddChild(text, false);
    p.AddShape(g, true);
    cut.doOutput = false;
    EXPECT_FALSE(p.UsesVariableText());
    cut.doOutput = true;
    EXPECT_TRUE(p.UsesVariableText());
}

TEST_F(ProjectQueries, MirrorOnLoadFlipsAboutTheDesignCentreOnce)
{
    Shape *a = Square(&cut, 0, 0);
    Shape *b = Square(&cut, 30, 0);
    p.AddShape(a, true);
    p.AddShape(b, true);

    p.ApplyMirror(true, false); // no mirror flags in the file: nothing
    EXPECT_EQ(a->Bounds().x, 0.0f);

    p.hasMirrorSettings = true;
    p.mirrorX = true;
    // AddShape has set the flag, so it is cleared here to let the later check show that mirroring
    // sets it again.
    p.modified = false;
    p.ApplyMirror(false, false);
    EXPECT_FLOAT_EQ(a->Bounds().x, 30.0f); // design spans 0..40, centre 20
    EXPECT_FLOAT_EQ(b->Bounds().x, 0.0f);
    EXPECT_FLOAT_EQ(a->Bounds().y, 0.0f);
    EXPECT_FALSE(p.mirrorX);
    EXPECT_TRUE(p.modified);
    // The first call cleared mirrorX; if it had not, this one would flip a back to 0.
    p.ApplyMirror(false, false);
    EXPECT_FLOAT_EQ(a->Bounds().x, 30.0f);
}

TEST_F(ProjectQueries, ShapeListNeverHoldsAShapeTwice)
{
    Shape *a = Square(&cut, 0, 0);
    Shape *b = Square(&cut, 0, 0);
    EXPECT_TRUE(p.AddShape(a, true));
    EXPECT_TRUE(p.AddShape(b, true));
    EXPECT_FALSE(p.AddShape(a, true));
    EXPECT_FALSE(p.InsertShape(b, true, nullptr));
    EXPECT_FALSE(p.InsertShape(a, true, a));
    // The three refusals left both the list and the use count alone, so a shape is checked before
    // it is counted.
    EXPECT_EQ(p.shapes.count, 2);
    EXPECT_EQ(cut.useCount, 2);

    GroupShape g;
    auto *child = Square(&cut, 0, 0);
    g.AddChild(child, false);
    EXPECT_FALSE(p.AddShape(child, true));
    // A refused insert leaves ownership with the caller, so the unique_ptr still deletes the
    // shape.
    std::unique_ptr<Shape> loose(Square(&cut, 0, 0));
    EXPECT_FALSE(p.InsertShape(loose.get(), true, child)); // after a shape that is not ours
    EXPECT_EQ(p.RemoveShape(child, true), nullptr);
    EXPECT_EQ(cut.useCount, 2);

    // Removing a shape twice changes nothing the second time.
    EXPECT_EQ(p.RemoveShape(a, true), &cut);
    EXPECT_EQ(p.RemoveShape(a, true), nullptr);
    EXPECT_EQ(cut.useCount, 1);
    delete a;
}

} // namespace
