#include "CanvasFixture.h"
#include "PictureCompare.h"

#include "core/shapes/ShapeCloner.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoTransform.h"
#include "ui/canvas/KeptOutlines.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <cmath>
#include <functional>

namespace {

const QRgb Background = qRgb(248, 248, 248);
const QRect Region(72, 72, 656, 456);

// Copies of shapes as Duplicate makes them (sharing their lists), moved by offset, entered
// as one step.
std::vector<Shape *> Duplicate(CanvasEnvironment &env, const std::vector<Shape *> &sources, Point2 offset)
{
    ShapeCloner cloner;
    cloner.project = env.project.get();
    cloner.Clone(sources, 0);
    cloner.RelinkClones();
    std::vector<Shape *> clones = cloner.clones;
    cloner.clones.clear();
    if (offset.x != 0.0f || offset.y != 0.0f)
        for (Shape *c : clones)
            c->Translate(offset);
    ProgramUndoStack().Push(
        new UndoImportShape(QVector<Shape *>(clones.begin(), clones.end()), QStringLiteral("Duplicate"), nullptr));
    return clones;
}

} // namespace

// Duplicates drawn first take their sources' outlines (in place, or moved) instead of having
// theirs made; editing a copy or its source, moving a copy, zooming, the undo, the redo and
// the copies' freeing each give the picture of a canvas that kept nothing.
TEST(KeptOutlineCopies, DuplicatesDrawnFromTheirSourcesOutlinesMatchAFreshCanvas)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    const std::vector<Shape *> rings = AddRings(env);
    EditWindow &canvas = env.Canvas();
    Grab(canvas);
    std::vector<Shape *> clones;
    struct Step
    {
        const char *what;
        std::function<void()> change;
        int mostMade; // -1: any number
    };
    const Step steps[] = {
        {"duplicated in place", [&] { clones = Duplicate(env, rings, Point2(0, 0)); }, 0},
        {"a copy edited", [&] { static_cast<PathShape *>(clones[0])->verts.At(3).pos = Point2(150, 100); }, 1},
        {"its source edited", [&] { static_cast<PathShape *>(rings[1])->verts.At(2).pos = Point2(100, 150); }, 1},
        {"a copy moved", [&] { clones[2]->Translate(Point2(20.37f, 10.21f)); }, 0},
        {"undone", [&] { ProgramUndoStack().Undo(); }, 0},
        {"redone", [&] { ProgramUndoStack().Redo(); }, 0},
        {"zoomed", [&] { canvas.View().zoom *= 1.25f; }, -1},
        {"zoomed back", [&] { canvas.View().zoom /= 1.25f; }, -1},
        {"duplicated and moved", [&] { clones = Duplicate(env, rings, Point2(3.25f, 1.75f)); }, 0},
        {"that copy edited", [&] { static_cast<PathShape *>(clones[4])->verts.At(1).pos = Point2(120, 90); }, 1},
        {"both undone and freed",
         [&] {
             ProgramUndoStack().Undo();
             ProgramUndoStack().Undo();
             ProgramUndoStack().Clear();
         },
         0},
        // The new copies may lie where freed ones did.
        {"duplicated after the freeing", [&] { clones = Duplicate(env, rings, Point2(1.5f, 0)); }, -1},
        {"one of those edited", [&] { static_cast<PathShape *>(clones[9])->verts.At(1).pos = Point2(90, 120); }, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const QImage got = Grab(canvas);
        if (step.mostMade >= 0) {
            EXPECT_LE(canvas.outlinesMade, step.mostMade);
        }
        EXPECT_GT(picture::Inked(got, Region, Background), 3000);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
    }
}

// The outlines of deleted shapes stay through the frame that no longer draws them: an undo
// right after draws them without making any, one after more frames makes them again; both
// show the design as a canvas that kept nothing does, also for a shape edited while it was out.
TEST(KeptOutlineCopies, ShapesPutBackByAnUndoAreDrawnFromOutlinesKeptOrMadeAgain)
{
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "late" : "soon");
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        const std::vector<Shape *> rings = AddRings(env);
        EditWindow &canvas = env.Canvas();
        Grab(canvas);
        ProgramUndoStack().Push(new UndoDeleteShapes(QVector<Shape *>(rings.begin(), rings.end()), false));
        EXPECT_EQ(picture::Inked(Grab(canvas), Region, Background), 0);
        if (late)
            Grab(canvas);
        static_cast<PathShape *>(rings[7])->verts.At(1).pos = Point2(150, 100);
        ProgramUndoStack().Undo();
        const QImage got = Grab(canvas);
        if (late)
            EXPECT_GT(canvas.outlinesMade, 3000);
        else
            EXPECT_EQ(canvas.outlinesMade, 1);
        EXPECT_GT(picture::Inked(got, Region, Background), 3000);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
    }
}

// A selection taken, then duplicated in place: the frame of the copies draws the design it
// leaves unselected from the picture of the frame before the selection, and the copies'
// layer is the one their sources had; anything that changed an outline, or the copies' pens
// or places, draws them again. Each picture is that of a canvas that kept nothing.
TEST(KeptOutlineCopies, ADuplicateOfANewSelectionTakesThePicturesOfTheFramesBefore)
{
    using Change = std::function<void(const std::vector<Shape *> &)>;
    struct Case
    {
        const char *what;
        Change between; // with the selection, in the frame before the duplicate's
        Point2 offset;  // of the copies
        bool dashesOn;  // the selection's dashes move on with the duplicate
        bool earlier, layer;
    };
    const Change nothing = [](const std::vector<Shape *> &) {};
    const Case cases[] = {
        {"in place", nothing, Point2(0, 0), false, true, true},
        {"moved", nothing, Point2(2.5f, 1.25f), false, true, false},
        {"dashes moved on", nothing, Point2(0, 0), true, true, false},
        // Sideways: its outline keeps its rows and its points' place in memory.
        {"an unselected ring moved sideways before",
         [](const std::vector<Shape *> &rings) { rings.back()->Translate(Point2(1.5f, 0)); },
         Point2(0, 0), false, false, true},
        {"an unselected ring edited before",
         [](const std::vector<Shape *> &rings) {
             static_cast<PathShape *>(rings.back())->verts.At(1).pos = Point2(150, 100);
         },
         Point2(0, 0), false, false, true},
        {"a selected ring edited before",
         [](const std::vector<Shape *> &rings) {
             static_cast<PathShape *>(rings.front())->verts.At(1).pos = Point2(150, 100);
         },
         Point2(0, 0), false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        env.prefs.Antialiasing = true;
        // Enough in the half duplicated that the copies' outlines are found ahead.
        const std::vector<Shape *> rings = AddRings(env, 120, 80, 2.2f);
        EditWindow &canvas = env.Canvas();
        canvas.keptPictureFromPoints = 1;
        canvas.shiftedFramesFromPoints = 1;
        canvas.animationCounter = 2.0f;
        Grab(canvas);
        const std::vector<Shape *> half(rings.begin(), rings.begin() + long(rings.size() / 2));
        env.core.SetSelection(QVector<Shape *>(half.begin(), half.end()));
        c.between(rings);
        Grab(canvas);
        const std::vector<Shape *> clones = Duplicate(env, half, c.offset);
        env.core.SetSelection(QVector<Shape *>(clones.begin(), clones.end()));
        if (c.dashesOn)
            canvas.animationCounter += 1.0f;
        const QImage got = Grab(canvas);
        EXPECT_EQ(canvas.earlierPensReused, c.earlier);
        EXPECT_EQ(canvas.selectionLayerReused, c.layer);
        EXPECT_GT(picture::Inked(got, Region, Background), 3000);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
        // The undo's frame and the one after it.
        ProgramUndoStack().Undo();
        EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas, false));
        EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas, false));
    }
}

// Shapes put back with the lists of others, after frames that did not draw them: their kept
// outlines are of lists they no longer have, and they take those of the shapes that have
// their lists now instead of having theirs made; the picture is that of a canvas that kept
// nothing. Done again right after a frame that drew them, their outlines are made anew.
TEST(KeptOutlineCopies, ShapesBackWithTheListsOfOthersTakeTheirOutlines)
{
    for (int framesOut : {3, 1}) {
        SCOPED_TRACE(framesOut);
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        const std::vector<Shape *> rings = AddRings(env);
        EditWindow &canvas = env.Canvas();
        Grab(canvas);
        const size_t out = 2000;
        const std::vector<Shape *> gone(rings.begin(), rings.begin() + long(out));
        ProgramUndoStack().Push(new UndoDeleteShapes(QVector<Shape *>(gone.begin(), gone.end()), false));
        for (int i = 0; i < framesOut; ++i)
            Grab(canvas);
        // Each takes the lists of a ring left in the design (a straight one for a curved one
        // and the other way round among them).
        for (size_t i = 0; i < out; ++i) {
            auto *ring = static_cast<PathShape *>(gone[i]);
            const auto *other = static_cast<const PathShape *>(rings[out + (i * 7) % (rings.size() - out)]);
            ring->verts = other->verts;
            ring->prims = other->prims;
            ring->cutSetting = other->cutSetting;
            ring->InvalidateAll();
        }
        ProgramUndoStack().Undo();
        const QImage got = Grab(canvas);
        if (framesOut > 2)
            EXPECT_EQ(canvas.outlinesMade, 0);
        else
            EXPECT_GE(canvas.outlinesMade, int(out));
        EXPECT_GT(picture::Inked(got, Region, Background), 3000);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
        EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas, false));
    }
}

// An undo of a delete of every shape drawn, of a cut of a new selection (whose frame may have
// too few points to be kept), and a selection taken back, draw what a frame before drew: the frame takes that one's picture whole, unless
// an outline, a pen or what lies under them changed meanwhile (a deleted shape edited while
// it was out, a frame that let the outlines go). Each picture, and the one of the frame
// after, is that of a canvas that kept nothing; a nudge of the selection after it too.
TEST(KeptOutlineCopies, UndoneDeletesAndSelectionsTakeThePictureOfAFrameBefore)
{
    using Change = std::function<void(CanvasEnvironment &, const std::vector<Shape *> &)>;
    // Every ring deleted and put back; half of them selected, cut and put back; or half
    // selected, then all again.
    enum Edit { DeleteAll, CutHalf, SelectHalf };
    struct Case
    {
        const char *what;
        Edit edit;
        Change between;
        bool reused;
        bool fewLeft = false; // what the edit leaves is too few points for its frame to be kept
    };
    const Change nothing = [](CanvasEnvironment &, const std::vector<Shape *> &) {};
    const Change editLast = [](CanvasEnvironment &, const std::vector<Shape *> &rings) {
        static_cast<PathShape *>(rings.back())->verts.At(1).pos = Point2(150, 100);
    };
    const Change moveNinth = [](CanvasEnvironment &, const std::vector<Shape *> &rings) {
        rings[9]->Translate(Point2(1.5f, 0));
    };
    const Case cases[] = {
        {"delete", DeleteAll, nothing, true},
        {"delete, a deleted ring edited", DeleteAll,
         [](CanvasEnvironment &, const std::vector<Shape *> &rings) {
             static_cast<PathShape *>(rings[7])->verts.At(1).pos = Point2(150, 100);
         },
         false},
        {"delete, a deleted ring moved", DeleteAll, moveNinth, false},
        {"delete, a deleted ring's layer recoloured", DeleteAll,
         [](CanvasEnvironment &env, const std::vector<Shape *> &) { env.redLayer.color = QColor(0, 140, 0); },
         false},
        {"delete, another empty frame", DeleteAll,
         [](CanvasEnvironment &env, const std::vector<Shape *> &) { Grab(env.Canvas()); }, false},
        {"delete, the grid shaded", DeleteAll,
         [](CanvasEnvironment &env, const std::vector<Shape *> &) { env.prefs.SetGridShade(200); }, false},
        {"cut", CutHalf, nothing, true},
        {"cut, a ring left edited", CutHalf, editLast, false},
        {"cut, a cut ring moved", CutHalf, moveNinth, false},
        {"cut, too few points left to keep", CutHalf, nothing, true, true},
        {"cut, too few points left, a ring left edited", CutHalf, editLast, false, true},
        {"selection", SelectHalf, nothing, true},
        {"selection, a ring edited", SelectHalf, editLast, false},
        {"selection, dashes moved on", SelectHalf,
         [](CanvasEnvironment &env, const std::vector<Shape *> &) { env.Canvas().animationCounter += 1.0f; },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        const std::vector<Shape *> rings = AddRings(env);
        const QVector<Shape *> all(rings.begin(), rings.end());
        const QVector<Shape *> half = all.mid(0, all.size() / 2);
        EditWindow &canvas = env.Canvas();
        canvas.keptPictureFromPoints = 1;
        canvas.shiftedFramesFromPoints = 1;
        canvas.animationCounter = 2.0f;
        Grab(canvas);
        if (c.fewLeft)
            canvas.keptPictureFromPoints = canvas.pointsDrawn * 3 / 4;
        env.core.SetSelection(c.edit == DeleteAll ? all : half);
        Grab(canvas);
        if (c.edit == SelectHalf) {
            env.core.SetSelection(all);
            Grab(canvas);
            env.core.SetSelection(half);
        } else {
            env.core.SetSelection({});
            ProgramUndoStack().Push(new UndoDeleteShapes(c.edit == DeleteAll ? all : half, c.edit == CutHalf));
        }
        EXPECT_EQ(picture::Inked(Grab(canvas), Region, Background) > 0, c.edit != DeleteAll);
        c.between(env, rings);
        if (c.edit == SelectHalf)
            env.core.SetSelection(all);
        else
            ProgramUndoStack().Undo();
        const QImage got = Grab(canvas);
        EXPECT_EQ(canvas.earlierPictureReused, c.reused);
        EXPECT_GT(picture::Inked(got, Region, Background), 3000);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
        EXPECT_EQ(Grab(canvas), FreshPicture(env, canvas, false));
        // A nudge of the selection then shows it moved over the rest (shifted by whole
        // pixels, some of the rings' aliased curves round a pixel the other way than the
        // exact frame draws them; a layer of another selection misses thousands).
        if (c.edit == SelectHalf) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(&canvas, &press);
            const QImage nudged = Grab(canvas);
            const QImage exact = FreshPicture(env, canvas, false);
            const int few = picture::Inked(exact, Region, Background) / 100;
            EXPECT_LE(picture::Unmatched(nudged, exact, Region), few);
            EXPECT_LE(picture::Unmatched(exact, nudged, Region), few);
        }
    }
}

// A turn or an align (each ring moved by its own offset) undone and redone takes back the
// outlines the shapes had as they lay, and with them the picture of the frame that drew them;
// a ring edited or moved between the undo and the redo has its outline written anew, and the
// frame is drawn again. The design walked ahead on threads and one drawn shape by shape; each
// picture is that of a canvas that kept nothing.
TEST(KeptOutlineCopies, TurnsUndoneAndRedoneTakeThePictureOfTheFrameThatDrewThem)
{
    using Change = std::function<void(const std::vector<Shape *> &)>;
    using Command = std::function<UndoNode *(const QVector<Shape *> &)>;
    const Command turn = [](const QVector<Shape *> &all) -> UndoNode * {
        return new UndoRotateShapes(all, 0.3f, Point2(100, 100));
    };
    const Command align = [](const QVector<Shape *> &all) -> UndoNode * {
        auto *step = new UndoAlignShapes(QStringLiteral("Align Left"));
        step->Reserve(all.size());
        for (Shape *s : all)
            step->Move(s, Point2(-std::fmod(s->Bounds().x, 7.0f), 0.25f));
        step->SendMoved();
        return step;
    };
    struct Case
    {
        const char *what;
        int columns; // of 60 rings each
        Change between;
        bool reused; // the redo's frame
        const Command *command = nullptr; // a turn when null
    };
    const Change nothing = [](const std::vector<Shape *> &) {};
    const Change edit = [](const std::vector<Shape *> &rings) {
        static_cast<PathShape *>(rings[930])->verts.At(1).pos = Point2(50, 100);
    };
    // Along the turned rows: the outline's box keeps its rows, only its points tell.
    const Change slide = [](const std::vector<Shape *> &rings) {
        rings[931]->Translate(Point2(1.5f, 1.5f * std::tan(0.3f)));
    };
    const Case cases[] = {
        {"walked ahead", 90, nothing, true},
        {"walked ahead, a ring edited", 90, edit, false},
        {"walked ahead, a ring moved along the rows", 90, slide, false},
        {"shape by shape", 30, nothing, true},
        {"shape by shape, a ring edited", 30, edit, false},
        {"shape by shape, a ring moved along the rows", 30, slide, false},
        {"aligned, walked ahead", 90, nothing, true, &align},
        {"aligned, walked ahead, a ring edited", 90, edit, false, &align},
        {"aligned shape by shape", 30, nothing, true, &align},
        {"aligned shape by shape, a ring edited", 30, edit, false, &align},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        const std::vector<Shape *> rings = AddRings(env, c.columns);
        const QVector<Shape *> all(rings.begin(), rings.end());
        EditWindow &canvas = env.Canvas();
        canvas.keptPictureFromPoints = 1;
        Grab(canvas);
        ProgramUndoStack().Push((c.command ? *c.command : turn)(all));
        Grab(canvas);
        ProgramUndoStack().Undo();
        Grab(canvas);
        for (bool redo : {true, false}) {
            redo ? ProgramUndoStack().Redo() : ProgramUndoStack().Undo();
            const QImage got = Grab(canvas);
            EXPECT_TRUE(canvas.earlierPictureReused) << redo;
            EXPECT_EQ(got, FreshPicture(env, canvas, false)) << redo;
        }
        c.between(rings);
        ProgramUndoStack().Redo();
        const QImage got = Grab(canvas);
        EXPECT_EQ(canvas.earlierPictureReused, c.reused);
        EXPECT_GT(picture::Inked(got, Region, Background), 3000);
        EXPECT_EQ(got, FreshPicture(env, canvas, false));
        EXPECT_EQ(Grab(canvas), got);
    }
}

// Paste in place, its undo and the selection taken again, over and over: each frame takes
// the picture of the frame three before it, also after the frames' ends let go of the
// outlines of the pastes undone before (the copies of each paste are new shapes, so the
// outlines kept grow by half the design a round). Each picture is that of a canvas that
// kept nothing.
TEST(KeptOutlineCopies, PastesAgainAfterTheirUndoTakeThePictureOfThePasteBefore)
{
    CanvasEnvironment env;
    env.prefs.DisplayTolerance = 0.25f;
    // Enough in the half pasted that the copies' outlines are found ahead.
    const std::vector<Shape *> rings = AddRings(env, 120, 80, 2.2f);
    const std::vector<Shape *> half(rings.begin(), rings.begin() + long(rings.size() / 2));
    const QVector<Shape *> selected(half.begin(), half.end());
    EditWindow &canvas = env.Canvas();
    canvas.keptPictureFromPoints = 1;
    canvas.shiftedFramesFromPoints = 1;
    canvas.animationCounter = 2.0f;
    env.core.SetSelection(selected);
    Grab(canvas);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Shape *> clones = Duplicate(env, half, Point2(0, 0));
        const std::function<void()> steps[] = {
            [&] { env.core.SetSelection(QVector<Shape *>(clones.begin(), clones.end())); },
            [] { ProgramUndoStack().Undo(); },
            [&] { env.core.SetSelection(selected); },
        };
        for (const auto &step : steps) {
            step();
            const QImage got = Grab(canvas);
            if (round > 0) {
                EXPECT_TRUE(canvas.earlierPictureReused) << (&step - steps);
            }
            EXPECT_EQ(got, FreshPicture(env, canvas, false));
        }
    }
}
