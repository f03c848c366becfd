// Group and ungroup keep the bounds of shapes that they do not move in the document: the
// kept bounds must be those a fresh walk of the outline finds, after each do, undo and redo.
// Lock commands give back the flags each shape had.
#include "UndoDocFixture.h"

#include "core/shapes/EllipseShape.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"

#include <cstring>

namespace {

class UndoRegroup : public UndoDocTest
{
protected:
    // The shape's bounds as kept, then as recomputed from its outline; both must agree.
    static void ExpectFresh(Shape *s, const char *step)
    {
        const Rect2 kept = s->Bounds();
        const Rect2 keptControl = s->ControlBounds();
        s->stateFlags |= Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
        const Rect2 fresh = s->Bounds();
        const Rect2 freshControl = s->ControlBounds();
        EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0)
            << step << ": kept " << kept.x << "," << kept.y << " " << kept.width << "x"
            << kept.height << " fresh " << fresh.x << "," << fresh.y << " " << fresh.width << "x"
            << fresh.height;
        EXPECT_EQ(std::memcmp(&keptControl, &freshControl, sizeof kept), 0) << step;
    }
    static void ExpectAllFresh(const QVector<Shape *> &shapes, const char *step)
    {
        for (Shape *s : shapes)
            ExpectFresh(s, step);
    }
    QVector<Shape *> Mixed()
    {
        PathShape *moved = Square(0, 0);
        moved->SetXForm(XForm(1, 0, 0, 1, 3, -2));
        PathShape *turned = Square(10, 0);
        turned->SetXForm(XForm(0, 1, -1, 0, 5, 5));
        auto *ellipse = new EllipseShape;
        ellipse->radiusX = 3;
        ellipse->radiusY = 2;
        ellipse->cutSetting = CutSettingForLayer(1, false);
        ellipse->SetXForm(XForm(2, 0, 0, 1, 20, 4));
        project->AddShape(ellipse, true);
        auto *rect = new RectShape;
        rect->halfWidth = 5;
        rect->halfHeight = 1;
        rect->cornerRadius = 0.5f;
        rect->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(rect, true);
        // A curve whose handles reach past it: its control bounds are wider.
        PathShape *curve = pathtest::MakePath({pathtest::C(0, 20, {2, 30}, {0, 0}),
                                               pathtest::C(8, 20, {0, 0}, {6, 30})},
                                              {pathtest::B(0, 1)})
                               .release();
        curve->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(curve, true);
        const QVector<Shape *> shapes{moved, turned, ellipse, rect, curve};
        for (Shape *s : shapes)
            s->Bounds();
        return shapes;
    }
};

} // namespace

TEST_F(UndoRegroup, GroupUndoRedoKeepFreshBounds)
{
    const QVector<Shape *> shapes = Mixed();
    const QByteArray start = SavedBytes();
    Stack().Push(new UndoGroupShapes(shapes));
    ASSERT_NE(shapes[0]->parent, nullptr);
    ExpectAllFresh(shapes, "group");
    ExpectFresh(shapes[0]->parent, "group's own");
    Stack().Undo();
    EXPECT_EQ(shapes[0]->parent, nullptr);
    ExpectAllFresh(shapes, "undo");
    EXPECT_TRUE(SavedBytes() == start);
    Stack().Redo();
    ExpectAllFresh(shapes, "redo");
}

// A group of its own transform places its children elsewhere once they leave it: nothing
// of their old bounds may stay, either way.
TEST_F(UndoRegroup, UngroupOfAPlacedGroupRecomputesItsChildren)
{
    for (const XForm &placed : {XForm(), XForm(2, 0, 0, 2, 10, 0), XForm(0, -1, 1, 0, 0, 7)}) {
        const QVector<Shape *> shapes = Mixed();
        Stack().Push(new UndoGroupShapes(shapes));
        auto *group = shapes[0]->parent;
        ASSERT_NE(group, nullptr);
        group->SetXForm(placed);
        ExpectAllFresh(shapes, "placed group");
        const QByteArray grouped = SavedBytes();
        Stack().Push(new UndoUngroupShapes({group}, true));
        EXPECT_EQ(shapes[0]->parent, nullptr);
        ExpectAllFresh(shapes, "ungroup");
        Stack().Undo();
        EXPECT_EQ(shapes[0]->parent, group);
        ExpectAllFresh(shapes, "undo ungroup");
        ExpectFresh(group, "group back");
        EXPECT_TRUE(SavedBytes() == grouped);
        Stack().Redo();
        ExpectAllFresh(shapes, "redo ungroup");
        // The selection still names the shapes freed below.
        window.Selection().Clear();
        Stack().Clear();
        for (Shape *s : shapes) {
            project->RemoveShape(s, true);
            delete s;
        }
    }
}

// A shape whose bounds were stale when it was grouped (its outline edited, not read since)
// gets them recomputed, not the stale ones back; a group inside the new group as well.
TEST_F(UndoRegroup, StaleAndNestedBoundsAreRecomputed)
{
    PathShape *edited = Square(0, 0);
    edited->Bounds();
    edited->verts.At(1).pos.x += 6;
    edited->MarkOutlineDirty();
    edited->stateFlags |= Shape::State_BoundsDirty;
    auto *inner = new GroupShape;
    PathShape *innerChild = Square(30, 0, 0, false);
    inner->AddChild(innerChild, true);
    inner->SetXForm(XForm(1, 0, 0, 1, 0, 9));
    project->AddShape(inner, true);
    inner->Bounds();
    const QVector<Shape *> shapes{edited, inner};
    Stack().Push(new UndoGroupShapes(shapes));
    ExpectAllFresh({edited, inner, innerChild}, "group");
    EXPECT_FLOAT_EQ(edited->Bounds().width, 10);
    Stack().Undo();
    ExpectAllFresh({edited, inner, innerChild}, "undo");
    Stack().Redo();
    ExpectAllFresh({edited, inner, innerChild}, "redo");
}

// A lock command changes only the shapes whose flag differs: undo gives back the mixed
// flags (shapes already locked stay so), redo locks again, and a shape given twice or a
// null changes nothing more.
TEST_F(UndoRegroup, LocksUndoAndRedoToTheSameFlags)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    PathShape *c = Square(20, 0);
    b->SetLocked(true);
    for (const bool lock : {true, false}) {
        const std::vector<bool> before{a->IsLocked(), b->IsLocked(), c->IsLocked()};
        const QByteArray start = SavedBytes();
        auto *command = new UndoChangeShapeLocks({a, b, nullptr, c, a}, lock);
        Stack().Push(command);
        EXPECT_EQ(a->IsLocked(), lock);
        EXPECT_EQ(b->IsLocked(), lock);
        EXPECT_EQ(c->IsLocked(), lock);
        const QByteArray done = SavedBytes();
        Stack().Undo();
        EXPECT_EQ((std::vector<bool>{a->IsLocked(), b->IsLocked(), c->IsLocked()}), before) << lock;
        EXPECT_TRUE(SavedBytes() == start) << lock;
        Stack().Redo();
        EXPECT_TRUE(SavedBytes() == done) << lock;
        c->SetLocked(!lock); // the next round starts from mixed flags again
    }
}

// Grouping marks its members (changed, outline and inverse stale) as invalidating the new
// group would, and undo as invalidating the group they leave: what the canvas and the tab
// generator read to know what to remake.
TEST_F(UndoRegroup, MembersGetTheMarksOfTheirGroupsInvalidation)
{
    const QVector<Shape *> shapes = Mixed();
    constexpr quint8 stale = Shape::State_OutlineDirty | Shape::State_InverseDirty;
    auto clear = [&] {
        for (Shape *s : shapes) {
            s->ClearChanged();
            s->UpdateInverse();
            s->OutlinePath();
            s->stateFlags &= quint8(~stale);
        }
    };
    clear();
    Stack().Push(new UndoGroupShapes(shapes));
    for (Shape *s : shapes) {
        EXPECT_TRUE(s->IsChanged()) << s->TypeName().toStdString();
        EXPECT_EQ(s->stateFlags & stale, stale) << s->TypeName().toStdString();
        EXPECT_TRUE(s->cutSetting->changed);
    }
    clear();
    auto *group = shapes[0]->parent;
    Stack().Push(new UndoUngroupShapes({group}, true));
    clear();
    Stack().Undo();
    for (Shape *s : shapes) {
        EXPECT_TRUE(s->IsChanged()) << s->TypeName().toStdString();
        EXPECT_EQ(s->stateFlags & stale, stale) << s->TypeName().toStdString();
    }
}

// A shape listed twice, a text and its path both listed, and a shape of another group: the
// group takes the partners first (the text's path, then the path's text), then each listed
// top-level shape once, in order; undo and redo give back the same two documents.
TEST_F(UndoRegroup, GroupTakesEachShapeOnceAndPartnersFirst)
{
    PathShape *a = Square(0, 0);
    PathShape *path = Square(10, 0);
    TextShape *text = TextOn(path);
    PathShape *b = Square(20, 0);
    auto *other = new GroupShape;
    PathShape *nested = Square(30, 0, 0, false);
    other->AddChild(nested, true);
    project->AddShape(other, true);
    const QByteArray start = SavedBytes();
    auto *command = new UndoGroupShapes({a, text, a, nested, path, b, nullptr, b});
    Stack().Push(command);
    QVector<Shape *> order;
    for (Shape *c = command->group->FirstChild(); c; c = GroupShape::NextSibling(c))
        order.append(c);
    EXPECT_EQ(order, (QVector<Shape *>{path, text, a, b}));
    EXPECT_EQ(command->members.size(), 4);
    EXPECT_EQ(nested->parent, other);
    const QByteArray grouped = SavedBytes();
    for (int round = 0; round < 2; ++round) {
        Stack().Undo();
        EXPECT_TRUE(SavedBytes() == start) << FirstDifference(SavedBytes(), start);
        Stack().Redo();
        EXPECT_TRUE(SavedBytes() == grouped) << FirstDifference(SavedBytes(), grouped);
    }
}

// Picking the unlocked shapes of a list groups exactly as the list without its locked
// shapes: a locked text brings no path, a locked source or array does not count.
TEST_F(UndoRegroup, UnlockedPickGroupsAsTheListWithoutLockedShapes)
{
    PathShape *path = Square(0, 0);
    TextShape *text = TextOn(path);
    PathShape *free1 = Square(10, 0);
    PathShape *free2 = Square(20, 0);
    PathShape *s1 = Square(30, 0);
    PathShape *s2 = Square(40, 0);
    auto *array = new ArrayShape;
    array->AddSources({s1, s2});
    project->AddShape(array, true);
    PathShape *locked = Square(50, 0);
    struct Case
    {
        const char *name;
        QVector<Shape *> list;
        std::vector<Shape *> toLock;
    };
    const std::vector<Case> cases{
        {"locked text", {text, free1, free2}, {text}},
        {"locked source", {s1, s2, free1}, {s1}},
        {"locked array", {array, s1, free1}, {array}},
        {"locked partner path", {text, path, free1}, {path}},
        {"given twice", {free1, locked, free2, free1}, {locked}},
    };
    for (const Case &c : cases) {
        for (Shape *s : c.toLock)
            s->SetLocked(true);
        QVector<Shape *> unlocked;
        for (Shape *s : c.list)
            if (!s->IsLocked())
                unlocked.append(s);
        const QByteArray start = SavedBytes();
        Stack().Push(new UndoGroupShapes(unlocked));
        const QByteArray wanted = SavedBytes();
        Stack().Undo();
        ASSERT_TRUE(SavedBytes() == start) << c.name;
        Stack().Push(new UndoGroupShapes(c.list, UndoGroupShapes::Pick::Unlocked));
        EXPECT_TRUE(SavedBytes() == wanted) << c.name << "\n" << FirstDifference(SavedBytes(), wanted);
        Stack().Undo();
        EXPECT_TRUE(SavedBytes() == start) << c.name << "\n" << FirstDifference(SavedBytes(), start);
        Stack().Redo();
        EXPECT_TRUE(SavedBytes() == wanted) << c.name;
        Stack().Undo();
        for (Shape *s : c.toLock)
            s->SetLocked(false);
    }
}

// Ungrouping several groups, one listed twice, one locked, one a source of an array: the
// children come out group by group in their order, and do, undo and redo twice over give
// the same two documents.
TEST_F(UndoRegroup, UngroupListsEachGroupsChildrenInOrder)
{
    auto grouped = [&](std::initializer_list<Shape *> shapes) {
        auto *g = new GroupShape;
        for (Shape *s : shapes)
            g->AddChild(s, true);
        project->AddShape(g, true);
        return g;
    };
    PathShape *a = Square(0, 0, 0, false), *b = Square(10, 0, 0, false);
    PathShape *c = Square(20, 0, 0, false), *d = Square(30, 0, 0, false);
    PathShape *e = Square(40, 0, 0, false);
    GroupShape *first = grouped({a, b});
    first->SetXForm(XForm(0, 1, -1, 0, 5, 5));
    GroupShape *second = grouped({c, d});
    auto *array = new ArrayShape;
    array->AddSources({second});
    project->AddShape(array, true);
    GroupShape *locked = grouped({e});
    locked->SetLocked(true);
    const QByteArray start = SavedBytes();
    auto *command = new UndoUngroupShapes({second, first, locked, second}, true);
    Stack().Push(command);
    QVector<Shape *> order;
    for (const UndoUngroupShapes::Child &child : command->children)
        order.append(child.child);
    EXPECT_EQ(order, (QVector<Shape *>{c, d, a, b}));
    EXPECT_EQ(window.Selection().Shapes(), order);
    EXPECT_EQ(e->parent, locked);
    const QByteArray done = SavedBytes();
    for (int round = 0; round < 2; ++round) {
        Stack().Undo();
        EXPECT_TRUE(SavedBytes() == start) << FirstDifference(SavedBytes(), start);
        EXPECT_EQ(a->parent, first);
        EXPECT_EQ(c->parent, second);
        Stack().Redo();
        EXPECT_TRUE(SavedBytes() == done) << FirstDifference(SavedBytes(), done);
        ExpectAllFresh(order, "redo");
    }
}

// Members from two arrays and a partner path that is a source of a third: every array gets
// its sources back on undo, and redo after undo gives the grouped document again.
TEST_F(UndoRegroup, GroupOfSourcesOfSeveralArraysUndoesAndRedoes)
{
    auto arrayOf = [&](std::initializer_list<Shape *> sources) {
        auto *array = new ArrayShape;
        array->AddSources(QVector<Shape *>(sources));
        project->AddShape(array, true);
        return array;
    };
    PathShape *a1 = Square(0, 0), *a2 = Square(10, 0), *b1 = Square(20, 0);
    PathShape *path = Square(30, 0), *other = Square(40, 0);
    TextShape *text = TextOn(path);
    ArrayShape *first = arrayOf({a1, a2});
    ArrayShape *second = arrayOf({b1});
    ArrayShape *third = arrayOf({path, other});
    const QByteArray start = SavedBytes();
    Stack().Push(new UndoGroupShapes({a1, b1, text}));
    EXPECT_EQ(first->sources, QVector<Shape *>{a2});
    EXPECT_TRUE(second->sources.isEmpty());
    EXPECT_EQ(third->sources, QVector<Shape *>{other});
    const QByteArray grouped = SavedBytes();
    for (int round = 0; round < 2; ++round) {
        Stack().Undo();
        EXPECT_EQ(first->sources, (QVector<Shape *>{a1, a2}));
        EXPECT_EQ(third->sources, (QVector<Shape *>{path, other}));
        EXPECT_TRUE(SavedBytes() == start) << FirstDifference(SavedBytes(), start);
        Stack().Redo();
        EXPECT_TRUE(SavedBytes() == grouped) << FirstDifference(SavedBytes(), grouped);
    }
}
