// Group and ungroup keep the bounds of shapes that they do not move in the document: the
// kept bounds must be those a fresh walk of the outline finds, after each do, undo and redo.
// Lock commands give back the flags each shape had.
#include "UndoDocFixture.h"

#include "core/shapes/EllipseShape.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"

#include <cstring>
#include <functional>
#include <vector>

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

namespace {

// Groups of a long run of paths: the run is spliced into the group and back in threads, a
// run broken by a shape left out is moved a shape at a time.
class UndoLongRegroup : public UndoDocTest
{
protected:
    struct Raw
    {
        XForm xform;
        Rect2 bounds, controlBounds;
        quint8 state = 0, edit = 0;
        Shape *parent = nullptr;
    };
    struct Seen
    {
        std::vector<Raw> shapes;   // the paths, then the group
        std::vector<bool> layers;  // changed marks
        std::vector<Shape *> order; // the document's list, walked
        int counted = 0;           // the document's list as it counts itself
        int children = 0;          // the group's children, walked
        bool serialMoved = false;
    };

    void SetUp() override
    {
        UndoDocTest::SetUp();
        locked = Square(-50, -50);
        locked->SetLocked(true);
        for (int i = 0; i < 21000; ++i) {
            const float x = float(i % 131) * 2.3f, y = float(i / 131) * 1.7f;
            PathShape *p = pathtest::Polyline({{x, y}, {x + 1.2f, y + 0.2f}, {x + 0.4f, y + 1.4f}}, i % 3 != 0).release();
            p->cutSetting = CutSettingForLayer(i % 3, false);
            if (i % 5 == 0)
                p->SetXForm(XForm(0.8f, 0.6f, -0.6f, 0.8f, 2.5f, -1.25f));
            project->AddShape(p, true);
            p->Bounds();
            p->IsClosed();
            if (i % 9 == 0)
                p->InvalidateAll(); // stale when the group comes
            paths.push_back(p);
        }
        for (int l = 0; l < 3; ++l)
            layers.push_back(CutSettingForLayer(l, false));
        for (Shape *s : paths)
            start.push_back(RawOf(s));
    }

    static Raw RawOf(const Shape *s)
    {
        return {s->xform, s->bounds, s->controlBounds, s->stateFlags, s->editFlags, s->parent};
    }

    // The document's list in the given order, every path as it started.
    void Arrange(const std::vector<Shape *> &order)
    {
        while (Shape *s = project->FirstShape())
            project->RemoveShape(s, false);
        for (Shape *s : order)
            project->AddShape(s, false);
        for (size_t i = 0; i < paths.size(); ++i) {
            Shape *s = paths[i];
            s->xform = start[i].xform;
            s->bounds = start[i].bounds;
            s->controlBounds = start[i].controlBounds;
            s->stateFlags = start[i].state;
            s->editFlags = start[i].edit;
        }
    }

    Seen Look(GroupShape *group) const
    {
        Seen seen;
        for (Shape *s : paths)
            seen.shapes.push_back(RawOf(s));
        Raw g = RawOf(group);
        g.parent = nullptr;
        seen.shapes.push_back(g);
        for (CutSetting *layer : layers)
            seen.layers.push_back(layer->changed);
        for (Shape *s = project->FirstShape(); s; s = static_cast<Shape *>(s->next))
            seen.order.push_back(s);
        seen.counted = project->shapes.count;
        for (MinNode *n = group->children.head; n; n = n->next)
            ++seen.children;
        EXPECT_EQ(seen.children, group->children.count);
        return seen;
    }

    // Group of the given list, its undo, redo and undo again.
    std::vector<Seen> Run(const QVector<Shape *> &given)
    {
        std::vector<Seen> out;
        UndoGroupShapes *made = nullptr;
        const std::function<void()> steps[] = {
            [&] { Stack().Push(made = new UndoGroupShapes(given, UndoGroupShapes::Pick::Unlocked)); },
            [&] { Stack().Undo(); }, [&] { Stack().Redo(); }, [&] { Stack().Undo(); }};
        for (const auto &step : steps) {
            for (Shape *s : paths)
                s->ClearChanged();
            for (CutSetting *layer : layers)
                layer->changed = false;
            const quint64 serial = Shape::editSerial;
            step();
            out.push_back(Look(made->group));
            out.back().serialMoved = Shape::editSerial != serial;
        }
        Stack().Clear();
        return out;
    }

    PathShape *locked = nullptr;
    std::vector<Shape *> paths;
    std::vector<Raw> start;
    std::vector<CutSetting *> layers;
};

// The locked shape in the middle of the run, left out of the group, makes the group move a
// shape at a time; before the run, it leaves a run to splice, found by reading the members
// again or, when the locked shape is not given, as the group reads them first. All three
// leave every shape, the group and the layers the same at each step, and the undo puts the
// document's list back as it was.
TEST_F(UndoLongRegroup, ARunSplicedInThreadsGroupsAsAShapeAtATime)
{
    std::vector<Shape *> split(paths.begin(), paths.begin() + 10000);
    split.push_back(locked);
    split.insert(split.end(), paths.begin() + 10000, paths.end());
    std::vector<Shape *> after{locked};
    after.insert(after.end(), paths.begin(), paths.end());
    const QVector<Shape *> splitList(split.begin(), split.end()), afterList(after.begin(), after.end());
    const QVector<Shape *> alone(paths.begin(), paths.end());
    struct Case
    {
        const char *name;
        const std::vector<Shape *> &order;
        const QVector<Shape *> &given;
    };
    const Case cases[] = {{"split", split, splitList}, {"after", after, afterList}, {"given alone", after, alone}};
    std::vector<std::vector<Seen>> runs;
    for (const Case &c : cases) {
        Arrange(c.order);
        runs.push_back(Run(c.given));
        const std::vector<Seen> &r = runs.back();
        SCOPED_TRACE(c.name);
        for (size_t step : {size_t(0), size_t(2)}) {
            ASSERT_EQ(r[step].order.size(), 2u);
            EXPECT_EQ(r[step].order[0], locked);
            EXPECT_EQ(r[step].counted, 2);
            EXPECT_EQ(r[step].children, int(paths.size()));
        }
        for (size_t step : {size_t(1), size_t(3)}) {
            EXPECT_EQ(r[step].order, c.order);
            EXPECT_EQ(r[step].counted, int(c.order.size()));
            EXPECT_EQ(r[step].children, 0);
        }
    }
    const char *const names[] = {"group", "undo", "redo", "undo again"};
    for (size_t c = 1; c < runs.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        for (size_t step = 0; step < 4; ++step) {
            SCOPED_TRACE(names[step]);
            const Seen &a = runs[c][step], &b = runs[0][step];
            ASSERT_EQ(a.shapes.size(), b.shapes.size());
            for (size_t i = 0; i < a.shapes.size(); ++i) {
                ASSERT_EQ(std::memcmp(&a.shapes[i].xform, &b.shapes[i].xform, sizeof(XForm)), 0) << "shape " << i;
                ASSERT_EQ(std::memcmp(&a.shapes[i].bounds, &b.shapes[i].bounds, sizeof(Rect2)), 0) << "shape " << i;
                ASSERT_EQ(std::memcmp(&a.shapes[i].controlBounds, &b.shapes[i].controlBounds, sizeof(Rect2)), 0)
                    << "shape " << i;
                ASSERT_EQ(a.shapes[i].state, b.shapes[i].state) << "shape " << i;
                ASSERT_EQ(a.shapes[i].edit, b.shapes[i].edit) << "shape " << i;
                ASSERT_EQ(a.shapes[i].parent == nullptr, b.shapes[i].parent == nullptr) << "shape " << i;
            }
            EXPECT_EQ(a.layers, b.layers);
            EXPECT_TRUE(a.serialMoved);
            EXPECT_TRUE(b.serialMoved);
        }
    }
}

// Ungroup of long groups of paths: the children are lifted in threads, from the list the
// group keeps of them or the one the first ungroup made, and its undo puts them back in
// threads; a child of another kind makes the same groups ungroup and regroup a shape at a
// time. Both leave every path, the layers, the document's
// list and the selection the same at each step, under a group placed as it was made, moved
// or turned, with some children's bounds stale or none.
TEST_F(UndoLongRegroup, UngroupLiftsARunInThreadsAsAShapeAtATime)
{
    auto *ellipse = new EllipseShape;
    ellipse->radiusX = 3;
    ellipse->radiusY = 2;
    ellipse->cutSetting = CutSettingForLayer(0, false);
    const std::vector<Shape *> none;
    std::vector<Shape *> withEllipse(paths);
    withEllipse.push_back(ellipse);
    // The groups to ungroup, made of the paths (and the ellipse at the end, when given).
    const auto oneByOne = [&](const std::vector<std::pair<size_t, size_t>> &ranges, bool other) {
        Arrange(none);
        QVector<Shape *> groups;
        for (const auto &range : ranges) {
            auto *g = new GroupShape;
            for (size_t i = range.first; i < range.second; ++i)
                g->AddChild(paths[i], false);
            project->AddShape(g, true);
            groups.append(g);
        }
        if (other)
            static_cast<GroupShape *>(groups.last())->AddChild(ellipse, false);
        return groups;
    };
    struct Case
    {
        const char *name;
        std::function<QVector<Shape *>(bool)> make;
    };
    const Case cases[] = {
        {"grouped as a run",
         [&](bool other) {
             Arrange(other ? withEllipse : paths);
             QVector<Shape *> given;
             for (Shape *s = project->FirstShape(); s; s = static_cast<Shape *>(s->next))
                 given.append(s);
             auto *group = new UndoGroupShapes(given);
             Stack().Push(group);
             return QVector<Shape *>{group->group};
         }},
        {"linked one by one", [&](bool other) { return oneByOne({{0, paths.size()}}, other); }},
        {"two groups and an empty one",
         [&](bool other) { return oneByOne({{0, 7000}, {7000, 7000}, {7000, paths.size()}}, other); }},
    };
    const XForm places[] = {XForm(), XForm(1, 0, 0, 1, 7.5f, -2.25f), XForm(0.6f, 0.8f, -0.8f, 0.6f, 4.5f, -3.25f)};
    const char *const names[] = {"ungroup", "undo", "redo", "undo again"};
    struct Step
    {
        Seen seen;
        std::vector<Shape *> selected; // its paths
        unsigned long long listEdits = 0; // changes of the document's links
    };
    for (const Case &c : cases) {
        for (int variant = 0; variant < 6; ++variant) {
            const XForm &place = places[variant / 2];
            const bool someStale = variant % 2 == 0;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(testing::Message() << place.m11 << " " << place.dx << (someStale ? " some stale" : " all fresh"));
            std::vector<Step> runs[2];
            for (const bool other : {false, true}) {
                const QVector<Shape *> groups = c.make(other);
                for (Shape *g : groups)
                    g->SetXForm(place);
                // Every path as fresh (or a few stale) under the placed group, its outline
                // not marked stale either, no marks.
                for (size_t i = 0; i < withEllipse.size(); ++i) {
                    Shape *s = withEllipse[i];
                    s->InvalidateAll();
                    s->Bounds();
                    s->ControlBounds();
                    s->IsClosed();
                    s->stateFlags &= quint8(~Shape::State_OutlineDirty);
                    if (someStale && i % 9 == 0)
                        s->InvalidateAll();
                }
                UndoUngroupShapes *made = nullptr;
                const std::function<void()> steps[] = {
                    [&] { Stack().Push(made = new UndoUngroupShapes(groups, true)); },
                    [&] { Stack().Undo(); }, [&] { Stack().Redo(); }, [&] { Stack().Undo(); }};
                for (const auto &step : steps) {
                    for (Shape *s : withEllipse)
                        s->ClearChanged();
                    for (CutSetting *layer : layers)
                        layer->changed = false;
                    const quint64 serial = Shape::editSerial;
                    const unsigned long long edits = project->shapes.edits;
                    step();
                    Step seen;
                    seen.listEdits = project->shapes.edits - edits;
                    auto *first = static_cast<GroupShape *>(groups.first());
                    seen.seen = Look(first);
                    seen.seen.serialMoved = Shape::editSerial != serial;
                    seen.seen.shapes.pop_back(); // the group's own
                    seen.seen.order.erase(std::remove_if(seen.seen.order.begin(), seen.seen.order.end(),
                                                         [](Shape *s) { return s->Type() != Shape::Type_Path; }),
                                          seen.seen.order.end());
                    for (Shape *s : window.Selection().Shapes())
                        if (s->Type() == Shape::Type_Path)
                            seen.selected.push_back(s);
                    // A group's list of its children, when it keeps one, is its list; the
                    // bounds it keeps are those its children give it.
                    for (Shape *g : groups) {
                        auto *group = static_cast<GroupShape *>(g);
                        constexpr quint8 stale = Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
                        if (group->children.head && !(group->stateFlags & stale)) {
                            const Rect2 kept = group->bounds, keptControl = group->controlBounds;
                            group->stateFlags |= stale;
                            EXPECT_EQ(std::memcmp(&kept, &group->Bounds(), sizeof kept), 0);
                            EXPECT_EQ(std::memcmp(&keptControl, &group->ControlBounds(), sizeof kept), 0);
                        }
                        if (const std::vector<Shape *> *listed = group->ListedChildren()) {
                            std::vector<Shape *> walked;
                            for (Shape *k = group->FirstChild(); k; k = GroupShape::NextSibling(k))
                                walked.push_back(k);
                            EXPECT_EQ(*listed, walked);
                        }
                    }
                    runs[other].push_back(seen);
                }
                EXPECT_EQ(made->children.size(), int(paths.size()) + other);
                window.Selection().Clear();
                Stack().Clear();
                for (Shape *g : groups) {
                    auto *group = static_cast<GroupShape *>(g);
                    while (Shape *k = group->FirstChild())
                        group->RemoveChild(k, false);
                    project->RemoveShape(g, true);
                    delete g;
                }
            }
            for (size_t step = 0; step < 4; ++step) {
                SCOPED_TRACE(names[step]);
                const Step &a = runs[0][step], &b = runs[1][step];
                ASSERT_EQ(a.seen.shapes.size(), b.seen.shapes.size());
                for (size_t i = 0; i < a.seen.shapes.size(); ++i) {
                    const Raw &x = a.seen.shapes[i], &y = b.seen.shapes[i];
                    ASSERT_EQ(std::memcmp(&x.xform, &y.xform, sizeof(XForm)), 0) << "shape " << i;
                    ASSERT_EQ(std::memcmp(&x.bounds, &y.bounds, sizeof(Rect2)), 0) << "shape " << i;
                    ASSERT_EQ(std::memcmp(&x.controlBounds, &y.controlBounds, sizeof(Rect2)), 0) << "shape " << i;
                    ASSERT_EQ(x.state, y.state) << "shape " << i;
                    ASSERT_EQ(x.edit, y.edit) << "shape " << i;
                    ASSERT_EQ(x.parent == nullptr, y.parent == nullptr) << "shape " << i;
                }
                EXPECT_EQ(a.seen.layers, b.seen.layers);
                EXPECT_EQ(a.seen.order, b.seen.order);
                EXPECT_EQ(a.selected, b.selected);
                EXPECT_TRUE(a.seen.serialMoved);
                EXPECT_TRUE(b.seen.serialMoved);
            }
            // The steps that move children in threads splice each group's run between the
            // document and the group at once, not a child at a time: these cases reach them
            // (the first ungroup when the group keeps its list; the undos and the redo
            // always), and the other kind of child keeps them away.
            EXPECT_EQ(runs[0][0].listEdits < paths.size(), std::strcmp(c.name, "grouped as a run") == 0);
            for (size_t step = 1; step < 4; ++step)
                EXPECT_LT(runs[0][step].listEdits, paths.size()) << names[step];
            for (size_t step = 0; step < 4; ++step)
                EXPECT_GT(runs[1][step].listEdits, paths.size()) << names[step];
            ASSERT_EQ(runs[0][0].seen.order.size(), paths.size());
            EXPECT_EQ(runs[0][0].selected, runs[0][0].seen.order);
        }
    }
    delete ellipse;
}

// A group keeps the list of its children while their links stay as the last long linking
// left them: any change of the links drops it.
TEST_F(UndoLongRegroup, AGroupKeepsItsChildrenListedUntilTheirLinksChange)
{
    Arrange(paths);
    Stack().Push(new UndoGroupShapes(QVector<Shape *>(paths.begin(), paths.end())));
    auto *group = paths[0]->parent;
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->ListedChildren(), nullptr);
    EXPECT_EQ(*group->ListedChildren(), paths);
    const std::function<void()> changes[] = {
        [&] { group->RemoveChild(paths[5], false); },
        [&] { group->AddChild(paths[5], false); },
        [&] { group->OrderChildrenByNearest(1, 1); },
    };
    for (const auto &change : changes) {
        Stack().Push(new UndoUngroupShapes({group}, true));
        Stack().Undo();
        ASSERT_NE(group->ListedChildren(), nullptr);
        change();
        EXPECT_EQ(group->ListedChildren(), nullptr);
    }
    Stack().Undo();
    EXPECT_EQ(group->ListedChildren(), nullptr);
}

} // namespace
