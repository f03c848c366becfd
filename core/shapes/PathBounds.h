#pragma once

// Bounds of many shapes brought up to date at once, and bounds kept for putting back.

#include "core/geometry/Rect2.h"

#include <QVector>

class PathShape;
class Shape;

// A path's bounds and control bounds in document coordinates, as PathShape::UpdateBounds
// works them out; the path itself is only read.
void ComputePathBounds(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds);
// The same by the plain walk over the path's points in order, which ComputePathBounds
// shortens where it gives the same floats.
void ComputePathBoundsInOrder(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds);

// The points a path of lines takes its bounds from, in its own coordinates: for each edge
// (least and greatest x, least and greatest y) the few nearest it, and how near the rest
// come. Kept with the path's vertex block (PathListStorage::extremes), for the primitive
// list they were found with; a change of the vertices lets them go.
struct PathExtremes;
void FreePathExtremes(const PathExtremes *extremes);
// ComputePathBounds from the extremes kept for the path's lists, to the last bit, under a
// transform that keeps or swaps the axes up to a small slant (a flip, a quarter turn): a
// few points mapped instead of all. False, with nothing written, when none are kept for the
// lists as they are now, or they cannot tell the bounds for this transform.
bool PathBoundsFromExtremes(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds);
// For a walk of paths, asks ahead for the lines PathBoundsFromExtremes reads beyond the
// path itself: first the blocks of its lists, then (once those have come) its extremes.
void PrefetchPathLists(const PathShape &path);
void PrefetchPathExtremes(const PathShape &path);
// ComputePathBounds, and the path's extremes found on the way (for a path of lines) when
// none are kept for its lists; a vertex block that other paths share keeps the extremes it
// has.
void ComputePathBoundsKeepingExtremes(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds);

// The stale bounds of the listed paths worked out in threaded blocks; a list too short for
// threads, and the other kinds, are left for their first reader.
void RefreshShapeBounds(const QVector<Shape *> &shapes);

// What a path derives from its geometry and transform, kept across a change of its
// transform: an undo that puts the transform back puts the bounds back too instead of
// walking the vertices again, and the closed and single-loop state, which no transform
// changes, is kept all along.
struct KeptBounds
{
    Rect2 bounds;
    Rect2 controlBounds;
    bool current = false; // a path whose bounds were up to date
    bool path = false;
    quint8 loopState = 0; // the closed and single-loop bits of stateFlags
};

KeptBounds KeepBounds(const Shape *shape);
// After a new transform: the kept closed and single-loop state.
void KeepLoopState(Shape *shape, const KeptBounds &kept);
// A copy that still shares both its lists with source (made and not yet edited) takes
// source's closed and single-loop state, which depends on the lists alone.
void TakeLoopState(PathShape &copy, const PathShape &source);
// After the kept transform is back: the kept bounds, when they were current, and the kept
// closed and single-loop state.
void PutBackBounds(Shape *shape, const KeptBounds &kept);
