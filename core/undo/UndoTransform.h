#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "core/shapes/PathBounds.h"
#include "core/shapes/VertexArray.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoPathsInThreads.h"
#include "core/undo/UndoSelectionBounds.h"

#include <QString>
#include <QVector>

#include <functional>

class PathShape;
class Shape;
class UndoMoveShape;

// The moves of the move command as they happen (made, undone, redone), for a view that draws
// a move of the shapes it drew by shifting its picture of them.
struct ShapeMoveLog
{
    quint64 moves = 0;     // every move so far
    quint64 sameSince = 0; // the first of the moves that moved these shapes, every one of them
    Point2 total;          // the sum of the offsets of the moves from sameSince on
    QVector<Shape *> shapes; // those moves' shapes; none after a move that left some in place
};
const ShapeMoveLog &ShapeMoves();

// Moves shapes by an offset; successive moves of the same shapes within 300 ms merge.
class UndoMoveShapes : public UndoNode
{
public:
    UndoMoveShapes(const QVector<Shape *> &shapes, const Point2 &offset);
    UndoMoveShapes(Shape *shape, const Point2 &offset);
    // The move one UndoMoveShape made, taken over as a step of its own (which may merge).
    explicit UndoMoveShapes(const UndoMoveShape &made);

    QString Name() const override;
    void Undo() override;
    void Redo() override;
    qint32 TypeId() const override { return 1; }
    bool MergeWith(UndoNode *previous) override;
    void Apply(const Point2 &by);

    QVector<Shape *> shapes;
    Point2 offset;
    qint32 stamp = 0;
    // Transforms of the movable shapes before and after the move: a float offset added and
    // taken away again does not always give the same number back.
    QVector<XForm> before;
    QVector<XForm> after;

    // Made in threads (a long list of paths alone in a thread, each named once): undone and
    // redone in threads too.
    bool planned = false;
    undo_threads::Plan plan;

private:
    // backwards: last entry first, so that a shape listed twice ends at its first entry's.
    void SetAll(const QVector<XForm> &list, bool backwards);
    // The move of a long list in threads; false, having moved nothing, for any other.
    bool MoveInThreads();
};

// Moves one shape by an offset, as UndoMoveShapes moves a list of one, without merging: the
// step of each shape of the align commands, which move every shape by its own offset.
class UndoMoveShape : public UndoNode
{
public:
    UndoMoveShape(Shape *shape, const Point2 &offset);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    Shape *shape;
    Point2 offset;
    bool moved = false; // movable when the step was made: before and after hold its transforms
    XForm before;
    XForm after;
};

// The moves of an align command in one step: each shape by its own offset, made, undone
// and redone as the same number of UndoMoveShape steps in one group would (the same
// transforms set, in the same order, and the same move log), without a step per shape.
class UndoAlignShapes : public UndoNode
{
public:
    explicit UndoAlignShapes(const QString &name);

    QString Name() const override { return name; }
    void Undo() override;
    void Redo() override;

    // The move an UndoMoveShape made, as the first of this step's.
    void TakeMove(const UndoMoveShape &made);
    // Moves the shape as an UndoMoveShape of it would, without its notices.
    void Move(Shape *shape, const Point2 &offset);
    // Room for n moves, taken once.
    void Reserve(int n);
    // The moves of every shape of the list by offsetOf(shape) each, as Move of one after the
    // other makes them (an exact zero along y left out when skipZeroY), in threads: for the
    // selection's own long list of paths, unlocked. False, having moved nothing, for any
    // other list, or one that leaves fewer than two moves, or when moves were made before.
    bool MoveInThreads(const QVector<Shape *> &list, const std::function<Point2(Shape *)> &offsetOf,
                       bool skipZeroY);
    // The notices of the moves made so far, with a large selection's bounds left current.
    void SendMoved();
    // Every movable entry of a list made by MoveInThreads set to its transform in xforms, in
    // threads, the moves of all but the last two counted in the log.
    void SetInThreads(const QVector<XForm> &xforms);
    int Count() const { return shapes.size(); }

    QString name;
    QVector<Shape *> shapes;
    QVector<Point2> offsets;
    QVector<XForm> before; // for each entry, its shape's transform before its move
    QVector<XForm> after;
    QVector<bool> moved;   // movable when the move was made: before and after hold transforms
    bool sharedOut = false; // made by MoveInThreads: undone and redone in threads too
};

// Turns shapes about a centre by an angle in radians; the transforms are kept, not recomputed,
// and the paths' bounds with them, for the undo and for the redo.
class UndoRotateShapes : public UndoNode
{
public:
    UndoRotateShapes(const QVector<Shape *> &shapes, float angle, const Point2 &centre);
    ~UndoRotateShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    Point2 centre;
    float angle;
    QVector<Shape *> shapes;
    QVector<XForm> keptXForms;
    QVector<KeptBounds> keptBounds;
    QVector<KeptBounds> doneBounds; // taken by the undo, for the redo
    KeptSelectionBounds selectionBefore, selectionAfter;
    bool sharesOut = false; // done in threads (undo_threads::SharesOut)
    bool planned = false;   // plan made
    undo_threads::Plan plan;
};

// Shears shapes about a centre: x' = x + kx*y, y' = ky*x + y.
class UndoShearShapes : public UndoNode
{
public:
    UndoShearShapes(const QVector<Shape *> &shapes, float kx, float ky, const Point2 &centre);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    float kx, ky;
    Point2 centre;
    QVector<Shape *> shapes;
    QVector<XForm> keptXForms;
    QVector<QVector<Point2>> keptTabs;
};

// Adds mirrored copies of shapes; the copies are owned while they are out of the document.
class UndoMirrorShapes : public UndoNode
{
public:
    UndoMirrorShapes(const QVector<Shape *> &sources, const XForm &mirror);
    ~UndoMirrorShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    QVector<Shape *> copies;
    bool owned = true;
};

// Moves each shape by its own offset (locked shapes included).
class UndoSetShapePositions : public UndoNode
{
public:
    UndoSetShapePositions(const QVector<Shape *> &shapes, const QVector<Point2> &offsets);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    QVector<Shape *> shapes;
    QVector<Point2> offsets;
    // Exact transforms of each entry before and after its move (see UndoMoveShapes).
    QVector<XForm> before;
    QVector<XForm> after;
};

// Gives each shape a whole new transform.
class UndoSetShapeTransforms : public UndoNode
{
public:
    UndoSetShapeTransforms(const QVector<Shape *> &shapes, const QVector<XForm> &xforms,
                           const QString &name);

    QString Name() const override { return name; }
    void Undo() override;
    void Redo() override;
    // kept: the transforms the shapes had (put back exactly), else new ones.
    void ApplyTransforms(const QVector<XForm> &list, bool kept);

    QVector<Shape *> shapes;
    QVector<XForm> newXForms;
    QVector<XForm> oldXForms;
    QString name;
};

// Bakes a path's transform into its vertices.
class UndoBakeTransform : public UndoNode
{
public:
    explicit UndoBakeTransform(PathShape *path);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    PathShape *path;
    XForm keptXForm;
    bool baked = false;
    VertexArray keptVerts;
};
