#include "UndoDocFixture.h"

#include "core/shapes/EllipseShape.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoArray.h"
#include "core/undo/UndoClock.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoTransform.h"

#include <random>

namespace {

class UndoProperty : public UndoClockedDocTest<struct PropertyClock>
{
protected:
    // Squares, a rectangle, an ellipse, a group holding a nested group, an array over two
    // of the squares, a locked shape and a selection.
    void Generate(std::mt19937 &rng)
    {
        std::uniform_int_distribution<int> layer(0, 5);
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

        auto *inner = new GroupShape;
        inner->AddChild(Square(0, 40, layer(rng), false), false);
        auto *outer = new GroupShape;
        outer->AddChild(Square(10, 40, layer(rng), false), false);
        outer->AddChild(inner, false);
        outer->AddChild(Square(20, 40, layer(rng), false), false);
        project->AddShape(outer, true);

        auto *array = new ArrayShape;
        array->builder.columns = 3;
        Shape *s0 = static_cast<Shape *>(project->shapes.head);
        array->AddSources({s0, static_cast<Shape *>(s0->next)});
        project->AddShape(array, true);

        static_cast<Shape *>(s0->next->next)->SetLocked(true);

        // A text laid on the fourth square.
        TextOn(static_cast<Shape *>(s0->next->next->next));
        window.SetSelection({s0, rect});
    }

    QVector<Shape *> TopLevel()
    {
        QVector<Shape *> out;
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    QVector<Shape *> Nested()
    {
        QVector<Shape *> out;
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
        const QVector<Shape *> top = TopLevel();
        const QVector<Shape *> movable = Pick(rng, top, false);
        auto quarter = [&rng]() { return float(int(rng() % 41) - 20) * 0.25f; };
        clockNow += (rng() % 2) ? 100 : 400;
        switch (rng() % 22) {
        case 0:
            return new UndoMoveShapes(movable, {quarter(), quarter()});
        case 1:
            return new UndoRotateShapes(movable, 0.3f, {5, 5});
        case 2:
            return new UndoShearShapes(movable, 0.25f, 0.0f, {1, 2});
        case 3:
            return new UndoMirrorShapes(Pick(rng, top, true), XForm(-1, 0, 0, 1, 50, 0));
        case 4: {
            QVector<Point2> offsets;
            for (int i = 0; i < movable.size(); ++i)
                offsets.append({quarter(), quarter()});
            return new UndoSetShapePositions(movable, offsets);
        }
        case 5: {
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
            return new UndoScaleShapes(movable, (rng() % 2) ? 2.0f : -1.0f, (rng() % 2) ? 0.5f : 1.0f,
                                       {2, 2});
        case 18: {
            for (Shape *s : top) {
                if (!s->IsArray())
                    continue;
                auto *array = static_cast<ArrayShape *>(s);
                switch (rng() % 3) {
                case 0: {
                    ArraySettings settings = GridArrayBuilder::CopySettings(array->builder);
                    settings.columns = int(rng() % 4) + 1;
                    settings.rows = 2;
                    return new UndoEditArray(array, settings);
                }
                case 1:
                    return new UndoEditArray(array, Pick(rng, top, true), false);
                default:
                    return new UndoEditArray(array, array->sources.mid(0, 1), true);
                }
            }
            return nullptr;
        }
        case 19: {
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
            for (Shape *s : movable)
                if (s->Type() == Shape::Type_Rect || s->Type() == Shape::Type_Ellipse
                    || s->Type() == Shape::Type_Path)
                    return new UndoConvertToPath(s);
            return nullptr;
        }
        default: {
            for (Shape *s : top)
                if (s->IsArray())
                    return new UndoDuplicateArray(static_cast<ArrayShape *>(s));
            return new UndoAddNewShapes(Square(quarter(), quarter(), 1, false), nullptr);
        }
        }
    }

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

// Every prefix of a random history undoes to the document it started from and redoes to the
// one it reached; merged moves count as one step.
TEST_F(UndoProperty, RandomHistoriesUndoAndRedoExactly)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        Generate(rng);
        std::vector<QByteArray> states{SavedBytes()};
        std::vector<QString> names;
        for (int step = 0; step < 30; ++step) {
            UndoNode *command = RandomCommand(rng);
            if (!command)
                continue;
            const int before = UndoCount();
            Stack().Push(command);
            if (UndoCount() == before) { // merged into the newest step
                states.pop_back();
                names.pop_back();
            }
            states.push_back(SavedBytes());
            names.push_back(Stack().UndoName());
        }
        const int steps = UndoCount();
        ASSERT_EQ(size_t(steps) + 1, states.size());
        for (int i = steps; i > 0; --i) {
            Stack().Undo();
            const QByteArray now = SavedBytes();
            ASSERT_TRUE(now == states[size_t(i - 1)])
                << "undo of " << names[size_t(i - 1)].toStdString() << " (step " << i << ")\n"
                << FirstDifference(now, states[size_t(i - 1)]);
        }
        for (int i = 1; i <= steps; ++i) {
            Stack().Redo();
            const QByteArray now = SavedBytes();
            ASSERT_TRUE(now == states[size_t(i)])
                << "redo of " << names[size_t(i - 1)].toStdString() << " (step " << i << ")\n"
                << FirstDifference(now, states[size_t(i)]);
        }
        // Half back, then a new command drops the redo list and every shape it owned.
        for (int i = 0; i < steps / 2; ++i)
            Stack().Undo();
        Stack().Push(new UndoCreateEllipse({1, 1}, {2, 2}, 0));
        EXPECT_FALSE(Stack().CanRedo());
        window.Selection().Clear();
        Stack().Clear();
        project = std::make_unique<Project>();
        CurrentProject() = project.get();
        window.project = project.get();
        for (LayerInfo *layer : tables.layers)
            layer->useCount = 0; // a deleted project leaves its counts to the opener
    }
}
