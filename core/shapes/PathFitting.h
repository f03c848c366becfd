#pragma once

#include "core/geometry/PathRecords.h"
#include "core/geometry/XForm.h"

#include <QBitArray>
#include <QVector>

class PathShape;

// Path simplifiers. LineFit straightens nearly straight cubics and merges nearly collinear
// straight runs; the arc fit and node reduction are PathShape::FitArcs and
// PathShape::ReduceNodes. The list forms below do the work on plain lists; none of them drops
// a prim without another prim covering its geometry. Each measures against its own input, so
// passes run one after another stay within the sum of their tolerances.

// True when the path changed. Stage A (StraightenFlatCubics) measures under the path's own
// xform; stage B merges chains of straight prims whose chord deviation stays within tol, in
// local coordinates. The result stays within tol of the original.
bool LineFit(PathShape *path, float tol);

// Stage A: a cubic whose control points (mapped by xf) lie within tol of its chord becomes
// straight. Sets the bits of the prims it straightened in straightened (sized to prims).
bool StraightenFlatCubics(QVector<Prim> &prims, const QVector<Vert> &verts, const XForm &xf,
                          float tol, QBitArray &straightened);

// Replaces runs of straight prims lying on a circle (radius in (0.1, 5000), at most a
// quarter turn per run) by cubic arcs. Fills the out lists and answers true only when an arc
// was made. Runs longer than kLiteralArcRun points are decided in double precision
// (ArcRunFit.h); the cost grows about linearly with the point count.
bool FitArcRuns(const QVector<Vert> &verts, const QVector<Prim> &prims, bool closed, float tol,
                QVector<Vert> &outVerts, QVector<Prim> &outPrims, QVector<int> *vertexMap = nullptr);

// The new index of an old vertex after a fit (vertexMap from the fit), -1 when it was dropped.
int MappedVertex(const QVector<int> &vertexMap, int oldIndex);

// Node reduction step 1: removes prims (never prim 0) no longer than tol (the chord; for a
// cubic also the span of its controls), relinking a neighbour across them. A short prim that
// no neighbour can take over stays.
bool RemoveShortPrims(QVector<Prim> &prims, QVector<Vert> &verts, float tol);

// Node reduction step 3: merges straight neighbours whose joint lies within 0.001 of the
// line through their outer ends (the joint at startVertex stays). Answers the merge count.
int MergeCollinearJoints(QVector<Prim> &prims, const QVector<Vert> &verts, int startVertex);
