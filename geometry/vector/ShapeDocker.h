#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/undo/UndoStack.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class Prefs;
class ProgressSink;
class Shape;
struct DockEdge;

// Direction of travel: 0 towards x = width, 1 towards x = 0, 2 towards y = height,
// 3 towards y = 0.
enum DockDirection { Dock_PlusX = 0, Dock_MinusX = 1, Dock_PlusY = 2, Dock_MinusY = 3 };

struct DockOptions
{
    bool moveAsGroup = true; // the selection moves once, as one block
    bool lockInner = true;   // shapes inside another selected shape ride along with it
    float padding = 0.0f;    // gap left in front of a docked shape

    // "DockMoveAsGroup", "DockLockInner" and "DockPadding".
    static DockOptions FromPrefs(const Prefs &prefs);
};

// One move of the docking, in order: the shapes are moved by the offset.
struct DockMove
{
    QVector<Shape *> shapes;
    Point2 offset;
};

// Slides the selected shapes in one direction until each touches the work area's edge or
// a shape already in place. Run only plans the moves; DockShapes also makes them, as one
// undo group named UndoName().
class ShapeDocker
{
public:
    static QString UndoName();
    // The menu actions' directions: action 0 left, 1 right, 2 up, 3 down.
    static int DirectionOfAction(int action, bool mirrorX, bool mirrorY);

    // topLevel: the project's shapes (groups are entered, arrays give their copies).
    // False when cancelled (moves then empty) or refused (error set).
    bool Run(const QVector<Shape *> &selection, const QVector<Shape *> &topLevel, int direction);
    // Run, then the moves on the stack (PushMoves). A cancelled or refused run moves nothing
    // and leaves the stack as it was. Both messages go to report.
    bool DockShapes(const QVector<Shape *> &selection, const QVector<Shape *> &topLevel,
                    int direction, UndoStack &stack = ProgramUndoStack());
    // One UndoMoveShapes per planned move, in order, pushed as a single group named
    // UndoName() even when it holds one move, so that it never merges with an earlier move
    // of the same shapes. False, pushing nothing, without moves.
    bool PushMoves(UndoStack &stack) const;

    DockOptions options;
    float workWidth = 0.0f;
    float workHeight = 0.0f;
    ProgressSink *analyzing = nullptr; // not owned; first stage
    ProgressSink *docking = nullptr;   // not owned; second stage
    // Candidates from a bucket index across the travel axis; off, every edge is tested.
    bool useIndex = true;

    std::vector<DockMove> moves;
    QString message;     // for the status line: the last of the messages
    // The main window's message callback: "Docking N objects", then the outcome.
    std::function<void(const QString &)> report;
    QString error;
    int movable = 0;
    int skipped = 0;
    bool cancelled = false;

    // The outline segments of shape (at offset) that face the side, as dock edges.
    static std::vector<DockEdge> CollectDockEdges(Shape *shape, int side, const Point2 &offset);
    static bool IsDockable(const Rect2 &bounds, int direction, float width, float height);
};
