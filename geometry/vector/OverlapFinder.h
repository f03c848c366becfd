#pragma once

#include <QVector>

class ProgressSink;
class Shape;

// A shape and the primitives of its outline that overlap another shape's, ascending.
struct OverlapEntry
{
    Shape *shape = nullptr;
    QVector<qint32> prims;
};

// Duplicate shapes and overlapping lines over a flat list of shapes (groups expanded by the
// caller), found through a grid of bounds. Never owns the shapes.
class OverlapFinder
{
public:
    // Shapes whose outlines trace the same primitives within tolerance; with twins, the
    // shape each duplicate copies, in step (duplicates[i] copies twins[i]). A tolerance
    // that is not positive finds nothing.
    void FindDuplicates(float tolerance, QVector<Shape *> *twins = nullptr);
    // FindDuplicates at 0.025, then list becomes the duplicates.
    void TakeDuplicates(QVector<Shape *> &list);
    // Reports overlapping primitives without changing anything.
    void FindOverlaps(float tolerance, ProgressSink *progress = nullptr, int from = 0,
                      int to = 0);
    void TakeOverlaps(QVector<OverlapEntry> &list, float tolerance,
                      ProgressSink *progress = nullptr, int from = 0, int to = 0);
    // Removes overlapping lines from the paths in place (stored coordinates, primitives as
    // chords): each pair handled once, from the shape earlier in the list.
    void RemoveOverlaps(float tolerance, ProgressSink *progress = nullptr, int from = 0,
                        int to = 0);
    // Deletes the listed primitives from a path and rotates it so the gap is its open end.
    static void RemovePrims(const OverlapEntry &entry);

    QVector<Shape *> shapes;       // input, filled by the caller
    QVector<Shape *> duplicates;
    QVector<OverlapEntry> overlaps;
    ProgressSink *duplicateProgress = nullptr; // "Comparing shapes..." while set
};
