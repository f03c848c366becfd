#include "CanvasFixture.h"
#include "PictureCompare.h"

#include "core/shapes/ShapeCloner.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "ui/canvas/KeptOutlines.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <functional>

namespace {

const QRgb Background = qRgb(248, 248, 248);
const QRect Region(72, 72, 656, 456);

QImage Grab(EditWindow &canvas)
{
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The same canvas state drawn by a canvas that keeps no outlines yet.
QImage Fresh(CanvasEnvironment &env, EditWindow &canvas)
{
    EditWindow fresh;
    fresh.SetHost(&env.host);
    fresh.resize(canvas.size());
    fresh.View() = canvas.View();
    fresh.animationCounter = canvas.animationCounter;
    fresh.shiftedFramesFromPoints = canvas.shiftedFramesFromPoints;
    return Grab(fresh);
}

// A closed wavy ring about (cx, cy), of lines or of curves.
PathShape *Ring(float cx, float cy, float r, bool curved)
{
    return RingShape(cx, cy, r, curved, 0.1f);
}

// Copies of shapes as Duplicate makes them (sharing their lists through the project's pool),
// moved by offset (and turned by turn radians), entered as one step.
QVector<Shape *> Duplicate(CanvasEnvironment &env, const QVector<Shape *> &sources, Point2 offset,
                           float turn = 0.0f)
{
    ShapeCloner cloner;
    cloner.project = env.project.get();
    cloner.Clone(std::vector<Shape *>(sources.begin(), sources.end()), 0);
    cloner.RelinkClones();
    QVector<Shape *> clones(cloner.clones.begin(), cloner.clones.end());
    cloner.clones.clear();
    if (offset.x != 0.0f || offset.y != 0.0f)
        for (Shape *c : clones)
            c->Translate(offset);
    if (turn != 0.0f)
        for (Shape *c : clones) {
            XForm xf = c->xform;
            XForm::Rotate(xf, turn);
            c->SetXForm(xf);
        }
    ProgramUndoStack().Push(new UndoImportShape(clones, QStringLiteral("Duplicate"), nullptr));
    return clones;
}

} // namespace

// A duplicate's outline is a copy of its source's kept one (no outline is made), also for a
// copy moved before it is first drawn, but not for one turned; editing the copy or the source, moving the copy, the
// undo and the redo each give the picture of a canvas that kept nothing. Few shapes (each
// outline asked for as it is drawn), many (made ahead on threads), and many without the walk
// found ahead (made ahead from a shape on).
TEST(KeptOutlineTwins, DuplicatesDrawnFromTheirSourcesOutlinesMatchAFreshRendering)
{
    struct Mode
    {
        const char *what;
        int columns, rows;
        bool walkAheadOff;
    };
    for (const Mode &mode : {Mode{"few", 8, 5, false}, Mode{"many", 90, 60, false},
                             Mode{"many, no walk ahead", 90, 60, true}}) {
        SCOPED_TRACE(mode.what);
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        QVector<Shape *> rings;
        for (int i = 0; i < mode.columns; ++i)
            for (int j = 0; j < mode.rows; ++j)
                rings.append(env.Add(Ring(12.0f + 270.0f / float(mode.columns) * float(i),
                                          12.0f + 170.0f / float(mode.rows) * float(j), 1.2f,
                                          (i * 7 + j) % 5 == 0),
                                     (i + j) % 3 ? &env.cut : &env.scan));
        EditWindow &canvas = env.Canvas();
        WalkAheadOff = mode.walkAheadOff;
        Grab(canvas);
        EXPECT_GT(canvas.outlinesMade, mode.columns * mode.rows / 2);
        QVector<Shape *> clones;
        // What a frame may make at most: the copy of the edited source may be made once
        // more, its source's outline having been made again on the walk's threads, which
        // list none for copying.
        struct Step
        {
            const char *what;
            std::function<void()> change;
            int mostMade; // -1: some
        };
        const Step steps[] = {
            {"duplicated", [&] { clones = Duplicate(env, rings, Point2(0, 0)); }, 0},
            {"copy edited",
             [&] { static_cast<PathShape *>(clones[0])->verts.At(3).pos = Point2(150, 100); },
             -1},
            {"source edited",
             [&] { static_cast<PathShape *>(rings[1])->verts.At(2).pos = Point2(100, 150); },
             -1},
            {"copy moved", [&] { clones[2]->Translate(Point2(20.37f, 10.21f)); }, 0},
            {"undone", [&] { ProgramUndoStack().Undo(); }, 0},
            {"redone", [&] { ProgramUndoStack().Redo(); }, 0},
            {"duplicated and moved", [&] { clones = Duplicate(env, rings, Point2(3.3f, 1.7f)); }, 1},
            {"duplicated and turned", [&] { clones = Duplicate(env, rings, Point2(0, 0), 0.3f); }, -1},
        };
        for (const Step &step : steps) {
            step.change();
            const QImage got = Grab(canvas);
            if (step.mostMade >= 0)
                EXPECT_LE(canvas.outlinesMade, step.mostMade) << step.what;
            else
                EXPECT_GT(canvas.outlinesMade, 0) << step.what;
            WalkAheadOff = true;
            OutlinesAheadOff = true;
            const QImage fresh = Fresh(env, canvas);
            OutlinesAheadOff = false;
            WalkAheadOff = mode.walkAheadOff;
            EXPECT_GT(picture::Inked(got, Region, Background), 300) << step.what;
            EXPECT_EQ(got, fresh) << step.what;
        }
        WalkAheadOff = false;
    }
}

// Outlines of deleted shapes are kept for a few frames: an undo soon after draws them
// without making any, one after many frames makes them again; both show the design as a
// canvas that kept nothing does, also when a shape's list changed while it was out.
TEST(KeptOutlineTwins, ShapesPutBackByAnUndoAreDrawnFromOutlinesKeptOrMadeAgain)
{
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "late" : "soon");
        CanvasEnvironment env;
        env.prefs.DisplayTolerance = 0.25f;
        QVector<Shape *> rings;
        for (int i = 0; i < 90; ++i)
            for (int j = 0; j < 60; ++j)
                rings.append(env.Add(Ring(10.0f + 3.0f * float(i), 10.0f + 3.0f * float(j), 1.2f,
                                          (i + j) % 4 == 0),
                                     &env.cut));
        EditWindow &canvas = env.Canvas();
        Grab(canvas);
        ProgramUndoStack().Push(new UndoDeleteShapes(rings, false));
        Grab(canvas);
        EXPECT_EQ(picture::Inked(Grab(canvas), Region, Background), 0);
        if (late)
            for (quint32 f = 0; f <= KeptOutlines::KeepFrames; ++f)
                Grab(canvas);
        static_cast<PathShape *>(rings[7])->verts.At(1).pos = Point2(150, 100);
        ProgramUndoStack().Undo();
        const QImage got = Grab(canvas);
        if (late)
            EXPECT_GT(canvas.outlinesMade, 5000);
        else
            EXPECT_EQ(canvas.outlinesMade, 1);
        EXPECT_GT(picture::Inked(got, Region, Background), 5000);
        EXPECT_EQ(got, Fresh(env, canvas));
    }
}
