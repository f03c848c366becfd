#pragma once

// Internal: the links and array memberships that leave the document with a shape subtree
// and come back with it.

#include <QVector>

class ArrayShape;
class Shape;

namespace undo_p {

struct LinkPair
{
    Shape *holder = nullptr; // text on a path, bitmap with a mask
    Shape *target = nullptr; // its path or mask
    bool inside = false;     // both ends leave together: only the link map changes
};

struct ArrayMembership
{
    Shape *shape = nullptr;
    ArrayShape *array = nullptr;
    int index = 0;              // place among the array's sources
    bool arrayRemoved = false;  // the array lost its last source and left the document
    Shape *arrayPred = nullptr;
    bool carriedAlong = false;
};

// Every link that touches the subtree of root.
QVector<LinkPair> CollectLinks(Shape *root);
void Unlink(const LinkPair &pair);
void Relink(const LinkPair &pair);

// Array memberships of root's descendants (root itself excluded).
QVector<ArrayMembership> CollectNestedMemberships(Shape *root);
// Takes the shape out of its array; an array left without sources leaves the document.
void LeaveArray(ArrayMembership &m);
void RejoinArray(ArrayMembership &m);

// A top-level shape currently linked into the document list.
bool InDocument(const Shape *shape);

} // namespace undo_p

namespace undo_p {
// An array that let its sources go, with the array user each of them had.
struct ReleasedArray
{
    ArrayShape *array = nullptr;
    QVector<Shape *> sources;
    QVector<ArrayShape *> users;
    // The shapes an array can take along with a new source (text paths and masks), with
    // the array user each had, for those it takes later.
    QVector<Shape *> linked;
    QVector<ArrayShape *> linkedUsers;
};
// The source list of an array and each source's array user, to put back exactly.
ReleasedArray SnapshotArray(ArrayShape *array);
void RestoreArray(const ReleasedArray &snapshot);
// Snapshots of the distinct arrays given (nulls skipped).
QVector<ReleasedArray> SnapshotArrays(const QVector<ArrayShape *> &arrays);
// Moves shape back to index among the array's sources (after an append).
void RestoreSourceIndex(ArrayShape *array, Shape *shape, int index);
} // namespace undo_p
