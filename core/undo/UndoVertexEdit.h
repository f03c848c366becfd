#pragma once

#include "core/geometry/PathRecords.h"
#include "core/undo/UndoNode.h"

#include <QVector>

class PathShape;

// Commands of the node editor and the pen tool. Each applies on construction. Indices are
// checked first: a command given an index outside its path's lists is refused, changes
// nothing (nor on Undo or Redo) and reports it through Refused() and a warning.

struct VertEdit
{
    Vert value;           // the vertex not currently in the shape
    qint32 index = 0;
    PathShape *shape = nullptr;
};

struct PrimEdit
{
    Prim value;
    qint32 index = 0;
    PathShape *shape = nullptr;
};

class UndoEditVerts : public UndoNode
{
public:
    // Values are the new vertices.
    explicit UndoEditVerts(const QVector<VertEdit> &edits);
    QString Name() const override;
    void Undo() override { Swap(true); }
    void Redo() override { Swap(false); }
    qint32 TypeId() const override { return 2; }
    // Absorbs an older edit of the same vertices, in the same order, made within 300 ms.
    bool MergeWith(UndoNode *previous) override;
    bool Refused() const { return refused; }
    const QVector<VertEdit> &Edits() const { return edits; }

private:
    // Undo swaps newest edit first, so a record named twice comes back to its first value.
    void Swap(bool backward);
    QVector<VertEdit> edits;
    qint32 stamp;
    bool refused = false;
};

class UndoEditPrims : public UndoNode
{
public:
    explicit UndoEditPrims(const QVector<PrimEdit> &edits);
    QString Name() const override;
    void Undo() override { Swap(true); }
    void Redo() override { Swap(false); }
    bool Refused() const { return refused; }

private:
    // Undo swaps newest edit first, so a record named twice comes back to its first value.
    void Swap(bool backward);
    QVector<PrimEdit> edits;
    bool refused = false;
};

// The next point of a line being drawn; a point on the first vertex closes the line.
class UndoAddLinePoint : public UndoNode
{
public:
    UndoAddLinePoint(PathShape *shape, const Point2 &position, const Point2 &outHandle,
                     const Point2 &inHandle);
    UndoAddLinePoint(PathShape *shape, const Point2 &position);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Refused() const { return refused; }

private:
    Point2 position;
    Point2 outHandle;
    Point2 inHandle;
    float savedHandles[4] = {0, 0, 0, 0};
    bool handlesSaved = false;
    bool withHandles = false;
    bool lastWasSmooth = false;
    // The first vertex's handles, when closing onto it flattened them.
    Point2 savedFirstOut, savedFirstIn;
    bool firstSaved = false;
    PathShape *shape;
    bool refused = false;
};

// Inserts a vertex at curve parameter t into one prim, splitting it in two.
class UndoSplitPrimitive : public UndoNode
{
public:
    UndoSplitPrimitive(PathShape *shape, int primIndex, float t);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Refused() const { return refused; }

private:
    PathShape *shape;
    qint32 primIndex;
    qint32 newIndex = -1;
    float t;
    Prim savedPrim;
    Vert savedStart;
    Vert savedEnd;
    bool refused = false;
};
