#pragma once

#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QVector>
#include <QtGlobal>

#include <functional>

class Shape;

// What the walk that last set a selection found of its shapes, for the window's action
// states: read while the change is announced, so that they need no walk of their own.
struct ShapeListFacts
{
    int locked = 0;          // locked shapes
    int movable = 0;         // neither locked nor a text laid on a path
    int bitmaps = 0, groups = 0;
    int unlockedGroups = 0;
    int convertible = 0;     // unlocked shapes neither group, bitmap nor path
    int unlockedOpenPaths = 0;
    int arrays = 0;          // distinct arrays the shapes are sources of
    bool sameArray = false;  // every shape a source of the first one's array
    bool allWeldable = true; // none a bitmap or a group, every one with an outline
};

// A vector of shape pointers: the selection (kind 0, sets and clears the shapes' selected
// flags, owns nothing) or an owning list such as the internal clipboard (kind 1, deletes
// the shapes it lets go).
class ShapeList
{
public:
    enum Kind { Selection = 0, Owning = 1 };

    explicit ShapeList(int kind);
    ~ShapeList();
    ShapeList(const ShapeList &) = delete;
    ShapeList &operator=(const ShapeList &) = delete;

    // False for null or a shape already in the list.
    bool Add(Shape *shape);
    // False when absent; an owning list deletes the shape.
    bool Remove(Shape *shape);
    void Clear();
    // Clear, then appends the non-null shapes in order. A shape given twice is taken once;
    // an owning list does not delete a shape that it is given again.
    void SetShapes(const QVector<Shape *> &list);
    // SetShapes of a selection that gathers the facts of its shapes on the way.
    void SetShapesWithFacts(const QVector<Shape *> &list);

    int Kind() const { return kind; }
    int Count() const { return shapes.size(); }
    bool IsEmpty() const { return shapes.isEmpty(); }
    bool Contains(const Shape *shape) const { return shapes.contains(const_cast<Shape *>(shape)); }
    Shape *At(int i) const { return shapes.at(i); }
    const QVector<Shape *> &Shapes() const { return shapes; }
    // ShapesBounds of the list, kept until a list or a shape changes (the edit serials):
    // readers of one change (handles, edit fields) walk the shapes once.
    bool Bounds(Rect2 &out) const;
    // The bounds Bounds keeps, into out and found, while they are current; false, with no
    // walk, when they are not.
    bool CurrentBounds(Rect2 &out, bool &found) const;
    // Bounds known to be what Bounds would find now (an undo that gave every shape back the
    // bounds it had when these were current), kept as current.
    void PutBackBounds(const Rect2 &bounds, bool found) const;
    // The facts SetShapesWithFacts gathered, while the list is as it set it and until
    // DropFacts; null otherwise.
    const ShapeListFacts *Facts() const;
    void DropFacts() { factsSerial = 0; }

    QVector<Shape *> shapes;
    int kind = Selection;

    // Moves on with every change of any list's contents through the functions above.
    static quint64 editSerial;

private:
    void SetSelectedShapes(const QVector<Shape *> &list, bool withFacts);
    // SetSelectedShapes of a long list, its shapes read in threads; false, having done
    // nothing, for a short one.
    bool SelectLongList(const QVector<Shape *> &given, bool withFacts);
    void SelectAgain(const QVector<Shape *> &given);
    static void AddFacts(Shape *shape, ShapeListFacts &facts);
    // Keeps f, with its count of arrays, as the facts of the list as it is now.
    void KeepFacts(ShapeListFacts &f, size_t arrays);
    bool KeptBoundsCurrent() const;

    mutable Rect2 keptBounds;
    mutable bool keptFound = false;
    mutable const Shape *const *keptData = nullptr;
    mutable int keptCount = -1;
    mutable quint64 keptShapeSerial = 0;
    mutable quint64 keptListSerial = 0;
    ShapeListFacts facts;
    quint64 factsSerial = 0; // the list's editSerial they were gathered at; 0 for none
    const Shape *const *factsData = nullptr;
};

// Helpers on the selection's plain vector (undo commands, main window).
bool ShapeVectorInsert(QVector<Shape *> &list, int index, Shape *shape);
bool ShapeVectorRemoveAt(QVector<Shape *> &list, int index);
void ShapeVectorReplace(QVector<Shape *> &list, Shape *oldShape, Shape *newShape);
// Deletes the non-null shapes in order, asking ahead for the memory of those some steps on
// and of their paths' lists: freeing many shapes waits mostly for their lines.
void DeleteShapes(Shape *const *shapes, size_t count);
// Copies the paths among shapes[0, count) into made on a few threads, when there are 2048
// shapes or more; else copies none and gives false. made[i] is left as it was for other
// kinds; each(i), if given, is called on the copying thread after path i is copied. Paths of
// one form share one pooled primitive list: each thread counts its copies of a block at once,
// not each copy on the block's line.
bool ClonePathsOnThreads(Shape *const *shapes, size_t count, Shape **made,
                         const std::function<void(size_t)> &each = {});
// Takes b into the union out as ShapesBounds does, in the same order of steps (the first
// rectangle whole, then each by its two corners): found says whether out holds one yet.
inline void UniteShapeBounds(Rect2 &out, bool &found, const Rect2 &b)
{
    if (!found) {
        out = b;
        found = true;
    } else {
        Rect2::Include(out, Point2(b.x, b.y));
        Rect2::Include(out, Point2(b.Right(), b.Top()));
    }
}
// Union of the bounds of the non-null shapes; (0, 0, 0, 0) for none.
Rect2 ShapesBounds(const QVector<Shape *> &list);
// The same into out; false, leaving out alone, when the list holds no shape.
bool ShapesBounds(const QVector<Shape *> &list, Rect2 &out);
// True when every leaf of the shape's tree has finite outline coordinates (positions and
// handles under its full transform); arrays are not looked into, and null is finite.
bool HasFiniteCoordinates(Shape *shape);
