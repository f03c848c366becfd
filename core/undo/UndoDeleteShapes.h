#pragma once

#include "core/undo/UndoLayerPriorities_p.h"
#include "core/undo/UndoLinks_p.h"
#include "core/undo/UndoNode.h"

#include <QString>
#include <QVector>

#include <utility>

class ArrayShape;
class GroupShape;
class Shape;

// Deletes top-level shapes (locked ones stay), with their links and array memberships, so
// that undo puts everything back where it was. Owns the shapes while applied.
class UndoDeleteShapes : public UndoNode
{
public:
    UndoDeleteShapes(const QVector<Shape *> &shapes, bool cut);
    explicit UndoDeleteShapes(Shape *shape);
    ~UndoDeleteShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;
    qint32 TypeId() const override { return 3; }
    bool MergeWith(UndoNode *previous) override;

    struct Record
    {
        Shape *shape = nullptr;
        Shape *pred = nullptr;
        QVector<undo_p::LinkPair> links;
        QVector<undo_p::ArrayMembership> memberships; // its own first when it has one
        // Every array in the subtree with the sources it let go.
        QVector<undo_p::ReleasedArray> arrays;
        bool removed = false;
    };

    // Records at least this many that name one run of plain top-level shapes, in list
    // order, leave and come back as one change of the list, the shapes' own work shared out
    // over threads (a list this long is also taken in over threads).
    static int runFrom;

    bool cut = false;
    bool owned = false;
    bool oneRun = false; // the last redo took the records out as one run
    bool lockedLeft = false; // a locked shape was given, and stays
    QVector<Record> records;
    QVector<Shape *> selectionBefore;
    undo_p::LayerPriorities priorities; // a layer emptied by the delete loses its priority
};

// Deletes shapes anywhere in the tree, locked ones too, and removes the groups it empties.
class UndoDeleteListOfShapes : public UndoNode
{
public:
    explicit UndoDeleteListOfShapes(const QVector<Shape *> &shapes);
    ~UndoDeleteListOfShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    struct Record
    {
        Shape *shape = nullptr;
        GroupShape *parent = nullptr;
        Shape *pred = nullptr;
        bool selected = false;
        QVector<undo_p::LinkPair> links;
        QVector<undo_p::ArrayMembership> memberships;
        QVector<undo_p::ReleasedArray> arrays;
        bool removed = false;
    };

    bool owned = false;
    QVector<Record> records;
    QVector<Record> removedGroups;
    QVector<Shape *> selectionBefore;
    undo_p::LayerPriorities priorities;
};
