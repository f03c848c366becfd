#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class ArrayShape;
class ProgressSink;
class Shape;
class UndoStack;

// Joins open paths whose ends meet within a tolerance into longer paths, closing a path when
// its two ends meet. The input shapes are never changed: undoable, the new paths replace the
// inputs they consume as one undo group named UndoName(); otherwise (an import) the result
// list is the caller's new list and the consumed inputs are deleted.
class ShapeJoiner
{
public:
    ShapeJoiner();
    ~ShapeJoiner();
    ShapeJoiner(const ShapeJoiner &) = delete;
    ShapeJoiner &operator=(const ShapeJoiner &) = delete;

    static QString UndoName();

    void SetShapes(const QVector<Shape *> &list) { input = list; }
    // Joins and hands the new paths over. Undoable: one group on the undo stack selects the
    // surviving and new paths, adds the new ones (to arrayOwner when set) and deletes the
    // consumed inputs (locked ones are not joined); nothing is pushed when nothing joined.
    // Not undoable: result is set and the consumed inputs are deleted.
    // False when cancelled or refused (error says why); then nothing changed.
    bool Run();
    // One joining pass over list; out receives list with consumed entries null and joined
    // ones replaced. False when cancelled.
    bool JoinPass(const QVector<Shape *> &list, int progressOffset, QVector<Shape *> &out);

    ProgressSink *progress = nullptr; // not owned; null: no progress, no cancel
    bool undoable = true;
    UndoStack *undoStack = nullptr;   // null: the program's
    float tolerance = 0.25f;
    // Candidates from the end-point grid; off, every live path is compared (same result).
    bool useIndex = true;
    QVector<Shape *> input;           // not owned

    // After a successful run that was not undoable: the final pass's list, null where an
    // input was consumed; the caller owns its shapes.
    QVector<Shape *> result;
    ArrayShape *arrayOwner = nullptr; // undoable: the one array all array-sourced inputs serve
    int joinedCount = 0;              // inputs consumed by the last successful run
    int createdCount = 0;             // new paths handed over by it
    QString error;

private:
    bool Join(QVector<Shape *> &out);
    void Apply(const QVector<Shape *> &out);
    void DeleteCreated();
    void Discard(Shape *shape, std::vector<std::unique_ptr<Shape>> &graveyard);
    std::vector<Shape *> created;     // owned; creation order, null once consumed again
    QHash<Shape *, int> createdAt;
    QVector<Shape *> consumed;        // inputs joined into others, in order of joining
};
