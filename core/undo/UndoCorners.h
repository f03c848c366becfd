#pragma once

#include "core/geometry/PathRecords.h"
#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"
#include "core/undo/UndoNode.h"

#include <QVector>

class PathShape;

// Rounds the corner between line primA and the next prim with cubic pieces, four points per
// piece (start, two controls, end) in path coordinates. Applied on construction; refused
// (Refused(), nothing changed) when the prims do not meet at a corner or the points are not
// whole pieces.
class UndoFilletCorner : public UndoNode
{
public:
    UndoFilletCorner(PathShape *shape, int primA, const QVector<Point2> &points);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Refused() const { return refused; }

private:
    qint32 primA;
    qint32 primB = 0;
    qint32 corner = 0;
    qint32 pieces = 0;
    Vert savedCorner;
    Prim savedPrimA;
    Prim savedPrimB;
    PathShape *shape;
    QVector<Point2> points;
    bool refused = false;
};

// Turns the rounded run between straight prims a and b back into the corner where the two
// lines, extended, meet. Parallel lines leave the path unchanged.
class UndoRemoveFillet : public UndoNode
{
public:
    UndoRemoveFillet(PathShape *shape, int a, int b);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
    bool Refused() const { return refused; }

private:
    void ComputeCorner(int a, int b);
    void Install(const VertexArray &verts, const PrimitiveArray &prims);

    PathShape *shape;
    VertexArray beforeVerts;
    PrimitiveArray beforePrims;
    VertexArray afterVerts;
    PrimitiveArray afterPrims;
    bool refused = false;
};
