#include "CanvasFixture.h"
#include "PictureCompare.h"

#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "ui/canvas/KeptOutlines.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QRgb Background = qRgb(248, 248, 248);
const QRect Region(72, 72, 656, 456);

// What a paste of the same copy hands out each time: most shapes with their sources' lists,
// every fourth with vertex lists of its own (the same ones every time).
struct Copy
{
    std::vector<const PathShape *> sources;
    std::vector<VertexArray> own;

    // The first part of the copy, all of it by default.
    std::vector<Shape *> Paste(Point2 offset, size_t part = 0) const
    {
        std::vector<Shape *> shapes;
        for (size_t i = 0; i < (part ? part : sources.size()); ++i) {
            auto *path = new PathShape;
            path->verts = i % 4 == 0 ? own[i / 4] : sources[i]->verts;
            path->prims = sources[i]->prims;
            path->cutSetting = sources[i]->cutSetting;
            path->InvalidateAll();
            if (offset.x != 0.0f || offset.y != 0.0f)
                path->Translate(offset);
            shapes.push_back(path);
        }
        ProgramUndoStack().Push(
            new UndoImportShape(QVector<Shape *>(shapes.begin(), shapes.end()), QStringLiteral("Paste"), nullptr));
        return shapes;
    }
};

} // namespace

// A paste undone and pasted again (its shapes freed meanwhile) takes the outlines its lists of
// their own had the first time, in place or moved, though frames between drew none of them;
// a list written since (copied, or in place under the same id), another zoom or another
// tolerance has its outline made again. A paste again of part of the copy leaves the rest
// for a paste of all of it. Each picture is that of a canvas that kept nothing.
TEST(KeptOutlinePastes, APasteAgainTakesTheOutlinesOfItsOwnListsFromTheFirst)
{
    struct Case
    {
        const char *what;
        std::function<void(CanvasEnvironment &, Copy &)> between; // before the second paste
        Point2 offset;                                            // of the second paste
        int leastMade, mostMade;
        int againMost = 0; // made by the third paste
        size_t secondPart = 0; // the shapes of the second paste, all by default
    };
    // Enough shapes pasted that their outlines are found ahead.
    const int ownLists = 1200;
    const auto write = [](Copy &copy) { copy.own[3].At(1).pos = Point2(150, 100); };
    const Case cases[] = {
        {"in place", [](CanvasEnvironment &, Copy &) {}, Point2(0, 0), 0, 0},
        {"moved", [](CanvasEnvironment &, Copy &) {}, Point2(2.5f, 1.25f), 0, 0},
        {"one own list copied and written", [&](CanvasEnvironment &, Copy &copy) { write(copy); }, Point2(0, 0),
         1, 1},
        // The first paste's shapes freed first: the list is written where it is.
        {"one own list written in place",
         [&](CanvasEnvironment &, Copy &copy) {
             ProgramUndoStack().Clear();
             const quint64 id = copy.own[3].Storage()->id;
             write(copy);
             EXPECT_EQ(copy.own[3].Storage()->id, id);
         },
         Point2(0, 0), 1, 1},
        {"zoomed", [](CanvasEnvironment &env, Copy &) { env.Canvas().View().zoom *= 1.25f; }, Point2(0, 0),
         ownLists / 2, 1 << 30},
        // A shape of the third paste may lie where one of the first lay and find its entry,
        // made for the old tolerance.
        {"another tolerance", [](CanvasEnvironment &env, Copy &) { env.prefs.DisplayTolerance = 0.5f; },
         Point2(0, 0), ownLists, ownLists, ownLists},
        // Still enough for the outlines to be found ahead.
        {"most pasted again", [](CanvasEnvironment &, Copy &) {}, Point2(0, 0), 0, 0, 0, 4 * ownLists - 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        const std::vector<Shape *> rings = AddRings(env, 120, 80, 2.2f);
        EditWindow &canvas = env.Canvas();
        Grab(canvas);
        Copy copy;
        for (size_t i = 0; i < 4 * ownLists; ++i) {
            copy.sources.push_back(static_cast<const PathShape *>(rings[i]));
            if (i % 4 == 0)
                copy.own.push_back(VertexArray(QVector<Vert>(copy.sources.back()->verts.Data())));
        }
        copy.Paste(Point2(0, 0));
        QImage got = Grab(canvas);
        EXPECT_EQ(canvas.outlinesMade, ownLists);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
        ProgramUndoStack().Undo();
        Grab(canvas);
        c.between(env, copy);
        Grab(canvas);
        copy.Paste(c.offset, c.secondPart); // frees the first paste's shapes
        got = Grab(canvas);
        EXPECT_GE(canvas.outlinesMade, c.leastMade);
        EXPECT_LE(canvas.outlinesMade, c.mostMade);
        EXPECT_GT(picture::Inked(got, Region, Background), 3000);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
        // And a third time, from the outlines the second paste took or made.
        ProgramUndoStack().Undo();
        Grab(canvas);
        Grab(canvas);
        copy.Paste(c.offset);
        got = Grab(canvas);
        EXPECT_LE(canvas.outlinesMade, c.againMost);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
    }
}

// Shapes that come back in the frame of a paste (an undo of their delete, just before it)
// keep their outlines as they are; a paste again of their lists, once they are gone, takes
// those too, though no frame since drew them.
TEST(KeptOutlinePastes, APasteAgainTakesTheOutlinesOfShapesThatCameBackWithThePaste)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    const std::vector<Shape *> rings = AddRings(env, 120, 80, 2.2f);
    EditWindow &canvas = env.Canvas();
    Grab(canvas);
    // Two copies whose own lists differ.
    const int ownLists = 1200;
    Copy back, added;
    for (size_t i = 0; i < 4 * ownLists; ++i) {
        for (Copy *copy : {&back, &added}) {
            copy->sources.push_back(static_cast<const PathShape *>(rings[i]));
            if (i % 4 == 0)
                copy->own.push_back(VertexArray(QVector<Vert>(rings[i]->OutlinePath()->verts.Data())));
        }
    }
    const std::vector<Shape *> gone = back.Paste(Point2(0, 0));
    Grab(canvas);
    ProgramUndoStack().Push(new UndoDeleteShapes(QVector<Shape *>(gone.begin(), gone.end()), false));
    Grab(canvas);
    Grab(canvas);
    ProgramUndoStack().Undo();
    added.Paste(Point2(0, 0));
    QImage got = Grab(canvas);
    EXPECT_EQ(canvas.outlinesMade, ownLists);
    EXPECT_EQ(got, FreshPicture(env, canvas, false));
    ProgramUndoStack().Push(new UndoDeleteShapes(QVector<Shape *>(gone.begin(), gone.end()), false));
    Grab(canvas);
    Grab(canvas);
    back.Paste(Point2(0, 0));
    got = Grab(canvas);
    EXPECT_EQ(canvas.outlinesMade, 0);
    EXPECT_EQ(got, FreshPicture(env, canvas, false));
}
