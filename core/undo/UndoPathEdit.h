#pragma once

#include "core/geometry/PathRecords.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"
#include "core/undo/UndoNode.h"

#include <QVector>

// Node editor commands that delete, open, close or reverse a path. Each applies on
// construction; a command given an index its path does not hold is refused (Refused()),
// warns and changes nothing, nor on Undo or Redo.

// Deletes one vertex, joining the prims that met there.
class UndoDeleteVertex : public UndoNode
{
public:
    UndoDeleteVertex(PathShape *shape, int vertex, int startV);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Refused() const { return refused; }

private:
    PathShape *shape;
    // The vertex and the former start vertex are the caller's; the rest is filled when applied.
    VertexDeletion deletion;
    bool refused = false;
};

// Deletes one prim, opening a loop or splitting a chain.
class UndoDeletePrim : public UndoNode
{
public:
    UndoDeletePrim(PathShape *shape, int prim, int startV);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Refused() const { return refused; }
    bool Simple() const { return simple; }

private:
    void Classify();
    void RotateVertexNumbers(int d);

    PathShape *shape;
    qint32 prim;
    qint32 primRotation = 0;
    qint32 vertexRotation = 0;
    qint32 deleteVertex = -1;
    qint32 startV;
    bool simple = true;
    Prim deletedPrim;
    Vert savedVert;
    bool wasClosed = false;
    PrimitiveArray savedPrims;
    VertexArray savedVerts;
    bool refused = false;
};

// Opens a path at one vertex.
class UndoBreakPath : public UndoNode
{
public:
    UndoBreakPath(PathShape *shape, int vertex);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Refused() const { return refused; }

private:
    PathShape *shape;
    bool loop = true;
    qint32 vertex;
    VertexArray savedVerts;
    PrimitiveArray savedPrims;
    bool refused = false;
};

// Closes open runs whose ends lie within tolerance: welds coincident ends or bridges gaps.
// Every prim that met at a welded end meets at the vertex it was welded to.
class UndoClosePath : public UndoNode
{
public:
    struct InsertedLine
    {
        Prim prim;
        qint32 position = 0;
    };

    UndoClosePath(PathShape *shape, float tolerance);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Welded() const { return welded; }
    int LineCount() const { return lines.size(); }
    bool Refused() const { return refused; }

private:
    void CloseGaps();
    void Weld();

    bool welded = false;
    Vert savedEndVert;
    Vert savedTargetVert;
    Prim savedPrim;
    Prim weldedPrim;
    qint32 removedVertex = -1;
    qint32 weldPrim = -1;
    PrimitiveArray primsBeforeWeld; // other prims may name the welded vertex too
    PathShape *shape;
    float tolerance;
    QVector<InsertedLine> lines;
    bool refused = false;
};

// Reverses a path's direction, vertex order included; its own inverse.
class UndoReversePath : public UndoNode
{
public:
    explicit UndoReversePath(PathShape *shape);
    QString Name() const override;
    void Undo() override { Apply(); }
    void Redo() override { Apply(); }
    bool Refused() const { return refused; }

private:
    void Apply();
    PathShape *shape;
    bool refused = false;
};
