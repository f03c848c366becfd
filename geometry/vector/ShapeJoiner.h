#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class ArrayShape;
class ProgressSink;
class Shape;

// Joins open paths whose ends meet within a tolerance into longer paths, closing a path when
// its two ends meet. The input shapes are never changed: the run makes new paths and reports
// which inputs they replace; the caller applies that (as one undo step named UndoName()) or,
// for an import, takes the result list and deletes the consumed inputs itself.
class ShapeJoiner
{
public:
    ShapeJoiner();
    ~ShapeJoiner();
    ShapeJoiner(const ShapeJoiner &) = delete;
    ShapeJoiner &operator=(const ShapeJoiner &) = delete;

    static QString UndoName();

    void SetShapes(const QVector<Shape *> &list) { input = list; }
    // False when cancelled or refused (error says why); then nothing was made.
    bool Run();
    // One joining pass over list; out receives list with consumed entries null and joined
    // ones replaced. False when cancelled.
    bool JoinPass(const QVector<Shape *> &list, int progressOffset, QVector<Shape *> &out);

    // Hands the shapes made by the last successful run to the caller, in creation order.
    std::vector<std::unique_ptr<Shape>> TakeCreated();

    ProgressSink *progress = nullptr; // not owned; null: no progress, no cancel
    float tolerance = 0.25f;
    // Candidates from the end-point grid; off, every live path is compared (same result).
    bool useIndex = true;
    QVector<Shape *> input;           // not owned

    // After a successful run:
    QVector<Shape *> result;          // the final pass's list, null where consumed
    QVector<Shape *> consumed;        // inputs joined into others, in order of joining
    ArrayShape *arrayOwner = nullptr; // the one array all array-sourced inputs serve
    QString error;

private:
    void Discard(Shape *shape, std::vector<std::unique_ptr<Shape>> &graveyard);
    std::vector<Shape *> created;     // owned; creation order, null once consumed again
    QHash<Shape *, int> createdAt;
};
