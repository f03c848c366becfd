/*
 * Drives the undo stack with long random command histories and checks that the saved bytes of the
 * document match at each step, backwards and forwards. Generate, and for the edit test
 * GenerateForEdits, fills an empty project. RunHistory then draws commands from RandomCommand or
 * RandomEditCommand, pushes them and keeps one snapshot per undo step to compare with later. The
 * draws come from one generator seeded by the test, so a failing seed can be run again. The two
 * tests share project, tables, window and stack through the fixture, and Reset must run between
 * histories because the generators expect to start from nothing.
 */
#include "UndoDocFixture.h"

#include "core/document/CutSetting.h"
#include "core/document/CutSettingFields.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoArray.h"
#include "core/undo/UndoClock.h"
#include "core/undo/UndoCorners.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoPathEdit.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoTabs.h"
#include "core/undo/UndoTextPath.h"
#include "core/undo/UndoTransform.h"
#include "core/undo/UndoVertexEdit.h"

#include <cstdio>
#include <random>

namespace {

// The tag struct gives this fixture its own instantiation of the base template. The project,
// window, layer tables, stack and clockNow used below all come from that base.
class UndoProperty : public UndoClockedDocTest<struct PropertyClock>
{
protected:
    // Expects an empty project and undo stack: Generate takes the head of the shape list for its
    // first square, and the snapshot count is compared with UndoCount().
    void RunHistory(unsigned seed, int steps, bool edits);
    // A fresh project and layer tables for the next history.
    void Reset();

    // Squares, a rectangle, an ellipse, a group holding a nested group, an array over two
    // of the squares, a locked shape and a selection.
    void Generate(std::mt19937 &rng)
    {
        // Both ends are included, so layers 0 to 5 can come up. The standard does not fix how a
        // distribution turns generator output into values, so one seed may give different layers
        // with another standard library.
        std::uniform_int_distribution<int> layer(0, 5);
        // Six squares at x = 0, 8, 16, 24, 32 and 40. They go in first, because the array, the
        // lock and the text below find their squares by walking from the head of the list.
        for (int i = 0; i < 6; ++i)
            Square(float(i * 8), 0, layer(rng));
        auto *rect = new RectShape;
        rect->cutSetting = CutSettingForLayer(layer(rng), false);
        rect->halfWidth = 3;
        rect->halfHeight = 2;
        rect->SetXForm(XForm::FromTranslation({10, 20}));
        project->AddShape(rect, true);
        auto *ellipse = new EllipseShape;
        ellipse->cutSetting = CutSettingForLayer(layer(rng), false);
        ellipse->radiusX = 2;
        ellipse->radiusY = 5;
        ellipse->SetXForm(XForm::FromTranslation({30, 20}));
        project->AddShape(ellipse, true);

        // Gives Nested() four shapes to offer: two squares and the inner group directly under the
        // outer one, and the square inside the inner group.
        auto *inner = new GroupShape;
        inner->AddChild(Square(0, 40, layer(rng), false), false);
        auto *outer = new GroupShape;
        outer->AddChild(Square(10, 40, layer(rng), false), false);
        outer->AddChild(inner, false);
        outer->AddChild(Square(20, 40, layer(rng), false), false);
        project->AddShape(outer, true);

        auto *array = new ArrayShape;
        array->builder.columns = 3;
        // The first two squares become the array's sources while staying in the project's own
        // list, so later commands can move or delete a shape the array depends on.
        Shape *s0 = static_cast<Shape *>(project->shapes.head);
        array->AddSources({s0, static_cast<Shape *>(s0->next)});
        project->AddShape(array, true);

        // The third square is locked; neither the array nor the text uses it, so the lock can be
        // met without those ties.
        static_cast<Shape *>(s0->next->next)->SetLocked(true);

        // A text laid on the fourth square.
        TextOn(static_cast<Shape *>(s0->next->next->next));
        // Set directly and not through a command, so the first snapshot already has a selection
        // that undo must bring back. One selected shape is an array source, the other is free.
        window.SetSelection({s0, rect});
    }

    // Collects the list afresh on each call. Commands add, remove and reorder shapes, so a result
    // must not be kept across a push, an undo or a redo.
    QVector<Shape *> TopLevel()
    {
        QVector<Shape *> out;
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    // Walks the groups depth first, putting a nested group before its children. Top-level groups
    // themselves are left out, so TopLevel() + Nested() names each shape of the tree once.
    QVector<Shape *> Nested()
    {
        QVector<Shape *> out;
        // A std::function and not a plain auto lambda, because the body has to call itself by
        // name.
        std::function<void(GroupShape *)> walk = [&](GroupShape *g) {
            for (MinNode *n = g->children.head; n; n = n->next) {
                auto *s = static_cast<Shape *>(n);
                out.append(s);
                if (s->IsGroup())
                    walk(static_cast<GroupShape *>(s));
            }
        };
        for (Shape *s : TopLevel())
            if (s->IsGroup())
                walk(static_cast<GroupShape *>(s));
        return out;
    }

    // Keeps each eligible shape with a chance of one in three, in list order. If none is drawn,
    // the first shape stands in, unless noArrays is set and that first shape is an array. So
    // [array, rect] with noArrays can still give an empty list, and callers must cope with that.
    static QVector<Shape *> Pick(std::mt19937 &rng, const QVector<Shape *> &from, bool noArrays)
    {
        QVector<Shape *> out;
        for (Shape *s : from)
            if ((!noArrays || !s->IsArray()) && rng() % 3 == 0)
                out.append(s);
        if (out.isEmpty() && !from.isEmpty() && (!noArrays || !from.first()->IsArray()))
            out.append(from.first());
        return out;
    }

    template <class T>
    static QVector<Shape *> OfType(const QVector<Shape *> &from, int type)
    {
        QVector<Shape *> out;
        for (Shape *s : from)
            if (s->Type() == type)
                out.append(s);
        return out;
    }

    // One random command over the current document; null when none fits.
    UndoNode *RandomCommand(std::mt19937 &rng)
    {
        // The shape list and the movable pick are taken before the case is known, so their draws
        // are used up even by cases that ignore them. Moving these lines changes what every seed
        // produces.
        const QVector<Shape *> top = TopLevel();
        const QVector<Shape *> movable = Pick(rng, top, false);
        // Gives -5 to 5 in steps of 0.25: a draw of 33 becomes 13 and then 3.25. Quarters are
        // exact in binary floating point. The cast to int comes before the subtraction because the
        // generator's result is unsigned and would wrap below zero.
        auto quarter = [&rng]() { return float(int(rng() % 41) - 20) * 0.25f; };
        // Time moves on by 100 or 400 for each attempt, including those that end up returning
        // null, so the gaps between pushes vary.
        clockNow += (rng() % 2) ? 100 : 400;
        switch (rng() % 22) {
        case 0:
            return new UndoMoveShapes(movable, {quarter(), quarter()});
        case 1:
            return new UndoRotateShapes(movable, 0.3f, {5, 5});
        case 2:
            return new UndoShearShapes(Untabbed(movable), 0.25f, 0.0f, {1, 2});
        case 3:
            return new UndoMirrorShapes(Pick(rng, top, true), XForm(-1, 0, 0, 1, 50, 0));
        case 4: {
            // The offsets run parallel to the shapes, one for each, so the two lists must have the
            // same length.
            QVector<Point2> offsets;
            for (int i = 0; i < movable.size(); ++i)
                offsets.append({quarter(), quarter()});
            return new UndoSetShapePositions(movable, offsets);
        }
        case 5: {
            // The pick can hold a group together with a shape inside it, so the command may have
            // to transform a parent and its child in the same step.
            QVector<Shape *> shapes = Pick(rng, Nested() + top, false);
            QVector<XForm> xforms;
            for (int i = 0; i < shapes.size(); ++i)
                xforms.append(XForm(1, 0, 0.5f, 1, quarter(), quarter()));
            return new UndoSetShapeTransforms(shapes, xforms, QString());
        }
        case 6:
            return new UndoChangeSelection(Pick(rng, top, false));
        case 7:
            return new UndoChangeShapeLocks(movable, rng() % 2);
        case 8:
            return new UndoChangeDrawOrder(movable, rng() % 2, rng() % 2);
        case 9:
            return new UndoDeleteShapes(movable, rng() % 2);
        case 10:
            return new UndoDeleteListOfShapes(Pick(rng, Nested() + top, false));
        case 11:
            return new UndoGroupShapes(Pick(rng, top, true));
        case 12:
            return new UndoUngroupShapes(OfTypeGroups(top), rng() % 2);
        case 13: {
            QVector<Shape *> nested = Pick(rng, Nested(), false);
            return nested.isEmpty() ? nullptr : new UndoUngroupSingleShapes(nested);
        }
        case 14:
            return new UndoDuplicateShapes(Pick(rng, top, true));
        case 15: {
            // The clones are built in the order of the originals, so news[i] is the replacement
            // for olds[i].
            QVector<Shape *> olds = Pick(rng, top, true), news;
            for (Shape *s : olds)
                news.append(s->Clone());
            return new UndoReplaceShapes(olds, news, QStringLiteral("Close Shapes"));
        }
        case 16:
            switch (rng() % 4) {
            case 0: return new UndoCreateEllipse({quarter(), quarter()}, {4, 2}, rng() % 6);
            case 1: return new UndoCreateRect({quarter(), quarter()}, {4, 2}, rng() % 6, 0.5f);
            case 2: return new UndoCreatePolygon({quarter(), quarter()}, {4, 2}, rng() % 6, 5);
            default: return new UndoNewLine({0, 0}, {1, 1}, {5, 5}, {6, 4}, rng() % 6);
            }
        case 17:
            // The factors are 2 or -1 across and 0.5 or 1 down. None is zero, so the scaling can
            // be inverted, and -1 with 1 covers a pure mirror.
            return new UndoScaleShapes(Untabbed(movable), (rng() % 2) ? 2.0f : -1.0f,
                                       (rng() % 2) ? 0.5f : 1.0f, {2, 2});
        // Works on the first array in the list, since each branch of the inner switch returns.
        // Once earlier commands have removed all arrays, the case yields null.
        case 18: {
            for (Shape *s : top) {
                if (!s->IsArray())
                    continue;
                auto *array = static_cast<ArrayShape *>(s);
                switch (rng() % 3) {
                case 0: {
                    // Edits a copy of the builder's settings, so the array itself stays unchanged
                    // until the command is pushed. Columns come out as 1 to 4.
                    ArraySettings settings = GridArrayBuilder::CopySettings(array->builder);
                    settings.columns = int(rng() % 4) + 1;
                    settings.rows = 2;
                    return new UndoEditArray(array, settings);
                }
                case 1:
                    return new UndoEditArray(array, Pick(rng, top, true), false);
                default:
                    // mid(0, 1) gives the first source alone, or an empty list when the array has
                    // none.
                    return new UndoEditArray(array, array->sources.mid(0, 1), true);
                }
            }
            return nullptr;
        }
        case 19: {
            // Shapes that already serve an array are skipped, so the new array does not claim a
            // source that another one holds. Groups are left out as well.
            QVector<Shape *> free;
            for (Shape *s : Pick(rng, top, true))
                if (!s->arrayUser && !s->IsGroup())
                    free.append(s);
            if (free.isEmpty())
                return nullptr;
            auto *array = new ArrayShape;
            array->sources = free; // set, not yet claimed: the command claims them
            return new UndoEditArray(array);
        }
        case 20: {
            // Converts the first picked shape of a convertible type; a pick without a rectangle,
            // ellipse or path gives null.
            for (Shape *s : movable)
                if (s->Type() == Shape::Type_Rect || s->Type() == Shape::Type_Ellipse
                    || s->Type() == Shape::Type_Path)
                    return new UndoConvertToPath(s);
            return nullptr;
        }
        // Reached for a draw of 21. Duplicates the first array, and falls back to adding a square
        // when no array is left, so this case never returns null.
        default: {
            for (Shape *s : top)
                if (s->IsArray())
                    return new UndoDuplicateArray(static_cast<ArrayShape *>(s));
            return new UndoAddNewShapes(Square(quarter(), quarter(), 1, false), nullptr);
        }
        }
    }

    // What the path, text, layer and tab commands need besides: an open run with a gap, a
    // path with a cubic, free texts (one variable, one shown from its stored outline), a
    // variable QR code, a bitmap, tabs, a second sub-layer and layer priorities with gaps.
    void GenerateForEdits(std::mt19937 &rng)
    {
        // The last point is (0, 60.3) and the first (0, 60), so the ends stay 0.3 apart and the
        // close command has a gap to deal with.
        PathShape *run =
            pathtest::Polyline({{0, 60}, {10, 60}, {10, 70}, {0, 60.3f}}, false).release();
        run->cutSetting = CutSettingForLayer(2, false);
        project->AddShape(run, true);
        PathShape *curve = pathtest::MakePath({pathtest::V(20, 60),
                                               pathtest::C(25, 60, {26, 65}, {24, 65}),
                                               pathtest::V(30, 60), pathtest::V(30, 70)},
                                              {pathtest::L(0, 1), pathtest::B(1, 2),
                                               pathtest::L(2, 3)})
                               .release();
        curve->cutSetting = CutSettingForLayer(3, false);
        project->AddShape(curve, true);
        // The first tab sits on the starting vertex, the second halfway along the last line, which
        // runs from (30, 60) to (30, 70).
        curve->SetTabs({Point2(20, 60), Point2(30, 65)}, true);

        auto *text = new TextShape;
        text->cutSetting = CutSettingForLayer(1, false);
        text->text = QStringLiteral("ab");
        text->height = 4;
        text->SetXForm(XForm(0, 1, -1, 0, 40, 60));
        text->weld = false; // laid out at every step: the weld would cost most of the time
        project->AddShape(text, true);
        auto *variable = new TextShape;
        variable->cutSetting = CutSettingForLayer(0, false);
        variable->text = QStringLiteral("%y");
        variable->variableKind = 1;
        variable->height = 3;
        variable->weld = false;
        project->AddShape(variable, true);
        auto *stored = new TextShape;
        stored->cutSetting = CutSettingForLayer(4, false);
        stored->text = QStringLiteral("x");
        stored->fontMissing = true;
        stored->storedFont = QStringLiteral("Missing Font,12");
        stored->storedFontFlags = 2;
        // The stored outline gives the remove-backup command a text to work on. The same pointer
        // makes the text-on-path case pass this text over.
        stored->backupPath = Square(0, 80, 4, false);
        project->AddShape(stored, true);
        auto *qr = new QrCodeShape;
        qr->cutSetting = CutSettingForLayer(5, false);
        qr->payload = "code";
        qr->variable = true;
        project->AddShape(qr, true);
        auto *bitmap = new BitmapShape;
        // Image layers have a table of their own, so this is a different setting from the layer 1
        // used by the text above.
        bitmap->cutSetting = CutSettingForLayer(1, true);
        project->AddShape(bitmap, true);

        Shape *first = static_cast<Shape *>(project->shapes.head);
        // This square is also an array source and part of the selection, so one shape combines
        // tabs with both of those.
        first->SetTabs({Point2(2, 0)}, true);

        CutSetting *layerOne = CutSettingForLayer(1, false);
        layerOne->AppendSubLayer(layerOne->PrimaryCopy());
        // Changes the speed of the copy alone. The two sub-layers then differ, and an undo that
        // restored the wrong one would show in the saved bytes.
        layerOne->subLayers.back().speed += 7;

        // Distinct priorities with gaps over the used layers; unused ones stay out (-1).
        int next = 0;
        // Each priority is 1 to 3 above the one before: draws of 0, 2, 1 give 1, 4, 6. The shapes
        // added above put at least one user on each of layers 0 to 5, so all six count as used.
        // The image layer follows after a gap of one.
        for (int i = 0; i < 6; ++i) {
            next += 1 + int(rng() % 3);
            CutSettingForLayer(i, false)->priority = next;
        }
        CutSettingForLayer(1, true)->priority = next + 2;
        project->materialHeight = 3;
    }

    QVector<Shape *> All() { return TopLevel() + Nested(); }

    // The cast is unchecked, so T must be the class that belongs to the given type value.
    template <class T>
    QVector<T *> Typed(int type)
    {
        QVector<T *> out;
        for (Shape *s : All())
            if (s->Type() == type)
                out.append(static_cast<T *>(s));
        return out;
    }

    // A layer setting of the ones in use, now and then an unused one or an image layer.
    static CutSetting *SomeLayer(std::mt19937 &rng)
    {
        switch (rng() % 8) {
        // Layers 6 and 7 get no shapes from the generators, and the layer-change case does not
        // assign them either.
        case 0: return CutSettingForLayer(6 + int(rng() % 2), false);
        case 1: return CutSettingForLayer(1, true);
        default: return CutSettingForLayer(int(rng() % 6), false);
        }
    }

    // The layers of the cut order (used, with a priority).
    std::vector<CutSetting *> Ordered() const
    {
        // Comes out in table order, plain layers before image layers, and is not sorted by
        // priority.
        std::vector<CutSetting *> out;
        for (bool image : {false, true})
            for (CutSetting *cs : tables.Table(image))
                if (cs && cs->useCount > 0 && cs->priority >= 0)
                    out.push_back(cs);
        return out;
    }

    // A value of the field's type that differs from the current one; ints stay in the
    // small ranges the editors give.
    static UndoChangeCutSetting *FieldCommand(std::mt19937 &rng, CutSetting *cs, int id, int sub)
    {
        const auto type = UndoChangeCutSetting::TypeOf(id);
        // A sub of -1 goes to the command as it is, but the current value has to be read from
        // somewhere, so the first sub-layer is used for that.
        const QVariant old = CutFields::FieldValueById(*cs, id, qMax(0, sub));
        // Nine times in ten the branch follows the field's own type, whose values count from 1:
        // type 2 gives pick 1, the float branch. Otherwise the branch is drawn freely, so a value
        // of the wrong type can reach the command.
        const int pick = rng() % 10 == 0 ? int(rng() % 4) : int(type) - 1;
        switch (pick) {
        case 0: {
            qint32 v = old.toInt() + 1 + int(rng() % 3);
            // Field 0 is drawn straight from 0 to 2 and not counted up from the old value, so the
            // draw can repeat the value it already has.
            if (id == 0)
                v = int(rng() % 3);
            return new UndoChangeCutSetting(cs, id, v, sub);
        }
        case 1: return new UndoChangeCutSetting(cs, id, old.toFloat() + 2.5f, sub);
        case 2: return new UndoChangeCutSetting(cs, id, !old.toBool(), sub);
        default:
            return new UndoChangeCutSetting(
                cs, id, rng() % 3 ? old.toString() + QStringLiteral("q") : QString(), sub);
        }
    }

    // One random path, text, layer or tab command; null when none fits.
    UndoNode *RandomEditCommand(std::mt19937 &rng)
    {
        auto quarter = [&rng]() { return float(int(rng() % 41) - 20) * 0.25f; };
        // Mostly an index of the list, now and then one past either end.
        auto index = [&rng](int n) {
            // One draw in twelve gives -1 and one gives n, both outside the list. For an empty
            // list the default returns 0, which is out of range too, and avoids a modulo by zero.
            switch (rng() % 12) {
            case 0: return -1;
            case 1: return n;
            default: return n > 0 ? int(rng() % unsigned(n)) : 0;
            }
        };
        clockNow += (rng() % 2) ? 100 : 400;
        const QVector<PathShape *> paths = Typed<PathShape>(Shape::Type_Path);
        PathShape *p = paths.isEmpty() ? nullptr : paths[int(rng() % unsigned(paths.size()))];
        const unsigned which = rng() % 22;
        // Cases 0 to 10 use p without testing it, so they may run only when a path exists. A new
        // case that needs a path must be numbered below this limit.
        if (!p && which < 11)
            return nullptr;
        switch (which) {
        case 0: {
            // Both edits start from the vertex as it is now. If the same index is drawn twice, the
            // second value does not include the first one's move.
            QVector<VertEdit> edits;
            const int n = 1 + int(rng() % 2);
            for (int i = 0; i < n; ++i) {
                const int v = index(p->verts.size());
                Vert value = pathtest::V(quarter(), quarter());
                if (v >= 0 && v < p->verts.size() && rng() % 2) { // a move, handles along
                    value = p->verts[v];
                    const Point2 d(quarter(), quarter());
                    // The handles are stored as points and not as offsets from the vertex, so all
                    // three need the same shift. Moved by (1, 0), a vertex at (25, 60) with a
                    // handle at (26, 65) ends at (26, 60) and (27, 65).
                    value.pos = value.pos + d;
                    value.out = value.out + d;
                    value.in = value.in + d;
                }
                edits.append({value, v, p});
            }
            return new UndoEditVerts(edits);
        }
        case 1: {
            const int k = index(p->prims.size());
            // A plain line serves as the value when k lies outside the list. For a valid k the
            // existing primitive is copied and only its kind is switched, so its end vertices stay
            // the same.
            Prim value = pathtest::L(0, 1);
            if (k >= 0 && k < p->prims.size()) {
                value = p->prims[k];
                value.kind = value.kind == PRIM_LINE ? PRIM_CUBIC : PRIM_LINE;
            }
            return new UndoEditPrims({{value, k, p}});
        }
        case 2:
            if (rng() % 2)
                return new UndoAddLinePoint(p, {quarter(), quarter()});
            return new UndoAddLinePoint(p, {quarter(), quarter()}, {quarter(), 1}, {1, quarter()});
        case 3:
            // Splits at 0.25, 0.5 or 0.75, which keeps clear of both ends.
            return new UndoSplitPrimitive(p, index(p->prims.size()), 0.25f * float(1 + rng() % 3));
        case 4:
            return new UndoDeleteVertex(p, index(p->verts.size()), p->startVertex);
        case 5:
            return new UndoDeletePrim(p, index(p->prims.size()), p->startVertex);
        case 6:
            return new UndoBreakPath(p, index(p->verts.size()));
        case 7:
            return new UndoClosePath(p, rng() % 2 ? 0.5f : 3.0f);
        case 8:
            return new UndoReversePath(p);
        case 9: {
            QVector<Point2> points;
            // The number of points is a multiple of four: 4, 8 or 12.
            const int pieces = 1 + int(rng() % 3);
            for (int i = 0; i < pieces * 4; ++i)
                points.append({quarter(), quarter()});
            return new UndoFilletCorner(p, index(p->prims.size()), points);
        }
        case 10: {
            // The second index is 1 to 3 past the first and is not clamped, so the range can run
            // beyond the end of the list.
            const int a = index(p->prims.size());
            return new UndoRemoveFillet(p, a, a + 1 + int(rng() % 3));
        }
        case 11: {
            TextShape *text = nullptr;
            // There is no break, so the last suitable text wins: one without a path to follow, a
            // link or a stored outline. The next loop tosses a coin for each suitable path, so
            // null can come back even when a pair exists.
            for (TextShape *t : Typed<TextShape>(Shape::Type_Text))
                if (!t->followedPath && !(t->editFlags & Shape::Edit_Linked) && !t->backupPath)
                    text = t;
            for (Shape *s : TopLevel())
                if (text && s->Type() == Shape::Type_Path && !s->arrayUser
                    && !(s->editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked))
                    && rng() % 2)
                    return new UndoApplyPathToText(text, s);
            return nullptr;
        }
        case 12:
            for (TextShape *t : Typed<TextShape>(Shape::Type_Text))
                if (t->backupPath)
                    return new UndoRemoveBackupPath(t);
            return nullptr;
        case 13: {
            QVector<Shape *> shapes;
            for (Shape *s : All())
                if (s->Type() == Shape::Type_Text || s->Type() == Shape::Type_QrCode)
                    shapes.append(s);
            return shapes.isEmpty() ? nullptr : new UndoBakeVariableText(shapes);
        }
        case 14: {
            // Favours sub-layer 0 in four draws out of seven; 1, 2 and -1 share the rest.
            const int subs[] = {0, 0, 0, 0, 1, 2, -1};
            const int id = int(rng() % 57);
            return FieldCommand(rng, SomeLayer(rng), id, subs[rng() % 7]);
        }
        case 15: {
            // Values only: another layer's values pasted. All: the editor's copy of the layer.
            CutSetting *target = SomeLayer(rng);
            const bool valuesOnly = rng() % 2;
            // A copy, so no layer changes before the push. The longer name and higher speed make
            // it differ from its source even when the source drawn is the target itself, and one
            // time in three it also gains a sub-layer.
            CutSetting values(valuesOnly ? *SomeLayer(rng) : *target);
            values.name += QStringLiteral("+");
            values.Primary().speed += 1;
            if (rng() % 3 == 0)
                values.AppendSubLayer(values.PrimaryCopy());
            return new UndoReplaceCutSetting(target, values, valuesOnly);
        }
        case 16: {
            // The layer list moves layers of the cut order: one step, or dragged anywhere.
            const std::vector<CutSetting *> ordered = Ordered();
            if (ordered.empty())
                return nullptr;
            CutSetting *cs = ordered[rng() % ordered.size()];
            // Half the time a neighbouring priority, otherwise anything from 0 to 13, which may be
            // taken by another layer or fall in a gap. The clamp below turns a step down from 0
            // into 0, since a negative priority would put the layer outside the cut order.
            const qint32 to = rng() % 2 ? cs->priority + (rng() % 2 ? 1 : -1) : int(rng() % 14);
            return new UndoChangeCutPriority(cs, qMax(0, to));
        }
        case 17: {
            // The two vectors are filled in step and must stay equally long. They can both be
            // empty, and one priority may be drawn for several layers.
            std::vector<CutSetting *> settings;
            std::vector<qint32> priorities;
            for (CutSetting *cs : Ordered())
                if (rng() % 2) {
                    settings.push_back(cs);
                    priorities.push_back(int(rng() % 14));
                }
            return new UndoChangeCutPriority_Bulk(settings, priorities);
        }
        case 18:
            return new UndoEditMaterialHeight(float(rng() % 9) * 0.5f, project->materialHeight);
        case 19: {
            // As the layer palette does it: shapes with tabs first record them, and the
            // records and the layer change undo as one step when the new layer is automatic.
            const int to = rng() % 6 == 0 ? 30 : int(rng() % 6);
            const QVector<Shape *> shapes = Pick(rng, All(), false);
            auto *group = new UndoGroup;
            if (!CutSettingForLayer(to, false)->manualTabs)
                for (Shape *s : shapes)
                    if (!s->IsLocked() && !s->EffectiveTabs(false, false).isEmpty())
                        group->commands.AddHead(
                            new UndoChangeTabs(s, UndoChangeTabs::Backup, Point2(), false));
            auto *change = new UndoChangeCutIndex(tables.currentLayerIndex, to, shapes, rng() % 2);
            // No tabs had to be recorded, so the bare layer change is enough and the unused group
            // is freed here.
            if (group->commands.IsEmpty()) {
                delete group;
                return change;
            }
            // The group takes the name of the layer change, so the step reads the same with or
            // without tab records. The change goes in at the head and therefore stands before the
            // records in the list.
            group->text = change->Name();
            group->commands.AddHead(change);
            return group;
        }
        case 20: {
            QVector<Shape *> tabbed;
            for (Shape *s : All())
                if (!s->IsGroup() && !s->IsArray())
                    tabbed.append(s);
            if (tabbed.isEmpty())
                return nullptr;
            Shape *s = tabbed[int(rng() % unsigned(tabbed.size()))];
            Point2 at(quarter(), quarter());
            const qint32 kind = qint32(rng() % 6);
            // A random point would rarely match a tab, so removal aims at one the shape really
            // has. Without tabs the random point is kept.
            if (kind == UndoChangeTabs::RemoveTab && !s->ActiveTabs().isEmpty())
                at = s->ActiveTabs()[int(rng() % unsigned(s->ActiveTabs().size()))];
            return new UndoChangeTabs(s, kind, at, kind < 2);
        }
        default: {
            // The layer list passes the shapes of one layer, whose tabs follow the layer's
            // manual setting; a mixed list comes back all manual on undo, by design.
            QVector<Shape *> shapes;
            for (Shape *s : Pick(rng, All(), true))
                if (!s->IsGroup()
                    && (shapes.isEmpty() || s->ActiveTabsManual() == shapes[0]->ActiveTabsManual()))
                    shapes.append(s);
            return shapes.isEmpty() ? nullptr : new UndoChangeTabType(shapes, rng() % 2);
        }
        }
    }

    // Shear and scale give manual tabs back on undo as they were snapped after the change,
    // by design; their exactness is checked on shapes without tabs.
    static QVector<Shape *> Untabbed(const QVector<Shape *> &from)
    {
        QVector<Shape *> out;
        for (Shape *s : from)
            if (s->ActiveTabs().isEmpty())
                out.append(s);
        return out;
    }

    // Returns all groups of the list and not a random pick, so the ungroup command gets every
    // top-level group at once, or an empty list when there are none.
    static QVector<Shape *> OfTypeGroups(const QVector<Shape *> &from)
    {
        QVector<Shape *> out;
        for (Shape *s : from)
            if (s->IsGroup())
                out.append(s);
        return out;
    }
};

} // namespace

namespace {

// Pushes a random history, undoes it all and redoes it all, checking the document against
// the one each step left; then undoes half and starts a new branch.
void UndoProperty::RunHistory(unsigned seed, int steps, bool edits)
{
    std::mt19937 rng(seed);
    // Set before the first snapshot, so that all states of one history are taken in the same mode.
    drawnSnapshots = edits;
    Generate(rng);
    // Has to follow Generate, because it puts tabs on the head of the shape list and expects the
    // first square there.
    if (edits)
        GenerateForEdits(rng);
    // states[i] is the document after i steps and names[i - 1] the name of step i, so states stays
    // one longer than names. The starting document is states[0].
    std::vector<QByteArray> states{SavedBytes()};
    std::vector<QString> names;
    for (int step = 0; step < steps; ++step) {
        // With edits on, two draws in three choose an edit command. With edits off, the short
        // circuit skips the draw.
        UndoNode *command = edits && rng() % 3 ? RandomEditCommand(rng) : RandomCommand(rng);
        if (!command)
            continue;
        const int before = UndoCount();
        Stack().Push(command);
        // The document after the merge replaces the last state. If step 5 absorbs a second move,
        // the old states[5] is dropped and the new one takes its index, so one undo still has to
        // reach states[4].
        if (UndoCount() == before) { // merged into the newest step
            states.pop_back();
            names.pop_back();
        }
        states.push_back(SavedBytes());
        names.push_back(Stack().UndoName());
    }
    const int count = UndoCount();
    // Guards the indexing in both loops below. A failed ASSERT leaves only this function, so the
    // calling test goes on to Reset and the next seed.
    ASSERT_EQ(size_t(count) + 1, states.size());
    for (int i = count; i > 0; --i) {
        Stack().Undo();
        const QByteArray now = SavedBytes();
        // Compares inside ASSERT_TRUE so that a failure does not print both documents in full;
        // FirstDifference narrows the message down.
        ASSERT_TRUE(now == states[size_t(i - 1)])
            << "undo of " << names[size_t(i - 1)].toStdString() << " (step " << i << ")\n"
            << FirstDifference(now, states[size_t(i - 1)]);
    }
    for (int i = 1; i <= count; ++i) {
        Stack().Redo();
        const QByteArray now = SavedBytes();
        ASSERT_TRUE(now == states[size_t(i)])
            << "redo of " << names[size_t(i - 1)].toStdString() << " (step " << i << ")\n"
            << FirstDifference(now, states[size_t(i)]);
    }
    // Half back, then a new command drops the redo list and every shape it owned.
    for (int i = 0; i < count / 2; ++i)
        Stack().Undo();
    // With count = 5, two steps were undone and three remain when this command goes on top.
    Stack().Push(new UndoCreateEllipse({1, 1}, {2, 2}, 0));
    EXPECT_FALSE(Stack().CanRedo());
}

// The order matters. Selection and stack refer to shapes of the old project, so they are emptied
// while it still exists. The assignment then destroys it, and both raw pointers are set to the new
// one. The layer tables are rebuilt last, once the old shapes that point into them are gone. The
// clock is not reset and keeps running across histories.
void UndoProperty::Reset()
{
    window.Selection().Clear();
    Stack().Clear();
    project = std::make_unique<Project>();
    CurrentProject() = project.get();
    window.project = project.get();
    tables.Build();
    tables.currentLayerIndex = 0;
}

} // namespace

// Every prefix of a random history undoes to the document it started from and redoes to the
// one it reached; merged moves count as one step.
TEST_F(UndoProperty, RandomHistoriesUndoAndRedoExactly)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        // Adds the seed to failures reported inside RunHistory, which do not mention it
        // themselves.
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // At most 30 steps: attempts that yield no command are skipped, and merged ones add none.
        RunHistory(seed, 30, false);
        Reset();
    }
}

// The same with the path, text, layer and tab commands mixed in: short histories over many
// seeds and a few long ones. Stale indices and wrong field types among them are refused
// with a warning each; those are not shown.
TEST_F(UndoProperty, RandomEditHistoriesUndoAndRedoExactly)
{
    // The lambda captures nothing, which lets it convert to the plain function pointer Qt expects.
    // Critical and fatal messages still reach stderr; everything else is dropped until the old
    // handler is back.
    const QtMessageHandler kept = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                fprintf(stderr, "%s\n", qPrintable(message));
        });
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RunHistory(seed, 40, true);
        Reset();
    }
    // Seeds apart from the short run's, since an equal seed would begin by repeating the draws of
    // that short history.
    for (unsigned seed = 1001; seed <= 1004; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RunHistory(seed, 300, true);
        Reset();
    }
    // Reached even after a failed history, because an ASSERT in RunHistory returns only from
    // there. Without this line, later tests in the process would lose their warnings.
    qInstallMessageHandler(kept);
}
