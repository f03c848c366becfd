#pragma once

#include "core/geometry/XForm.h"
#include "core/undo/UndoLinks_p.h"
#include "core/undo/UndoNode.h"

#include <QHash>
#include <QString>
#include <QVector>

class ArrayShape;
class BitmapShape;
class GroupShape;
class Shape;

// Puts top-level shapes, with their linked partners, into a new group.
class UndoGroupShapes : public UndoNode
{
public:
    // Which of the given shapes are candidates: all, or only the unlocked ones (as if the
    // locked ones had been left out of the list).
    enum class Pick { Given, Unlocked };
    explicit UndoGroupShapes(const QVector<Shape *> &shapes, Pick pick = Pick::Given);
    ~UndoGroupShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    struct Member
    {
        Shape *pred = nullptr;
        Shape *shape = nullptr;
        XForm xform;
        ArrayShape *arrayUser = nullptr;
        int sourceIndex = -1;
    };

    GroupShape *group;
    QVector<Member> members;
    ArrayShape *commonArray = nullptr;
    QVector<ArrayShape *> memberArrays; // the members' arrays, each once, in their order
    bool owned = true;
    bool sifted = false; // members hold each shape once, all of them in the document
    QVector<Shape *> selectionBefore;
    QVector<undo_p::ReleasedArray> arraysBefore;

private:
    bool GroupRun();
    bool UngroupRun();
    bool runRead = false; // the members, as made, are known to be a run of lone paths
};

// Dissolves top-level groups into their children.
class UndoUngroupShapes : public UndoNode
{
public:
    UndoUngroupShapes(const QVector<Shape *> &groups, bool select);
    ~UndoUngroupShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    struct Child
    {
        Shape *child = nullptr;
        XForm xform;
        GroupShape *group = nullptr;
        ArrayShape *arrayUser = nullptr;
    };
    struct GroupPlace
    {
        GroupShape *group = nullptr;
        Shape *pred = nullptr;
        int sourceIndex = -1;
        ArrayShape *childrenArray = nullptr; // the children's array, when it has children
    };

    QVector<GroupPlace> groups;
    QVector<Child> children;
    QHash<GroupShape *, BitmapShape *> maskOwners;
    bool select;
    bool owned = false;
    bool listed = false; // children holds the groups' children, as the first Redo found them
    QVector<Shape *> selectionBefore;
    QVector<undo_p::ReleasedArray> arraysBefore;

private:
    bool LiftRuns(QVector<Shape *> &selection);
};

// Lifts single shapes out of their groups to the top level; emptied groups are removed.
class UndoUngroupSingleShapes : public UndoNode
{
public:
    explicit UndoUngroupSingleShapes(const QVector<Shape *> &shapes);
    ~UndoUngroupSingleShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    struct ShapeRecord
    {
        Shape *shape = nullptr;
        XForm xform;
        GroupShape *group = nullptr;
        Shape *pred = nullptr;
        ArrayShape *arrayUser = nullptr;
    };
    struct GroupRecord
    {
        GroupShape *group = nullptr;
        GroupShape *parent = nullptr;
        Shape *pred = nullptr;
        bool removed = false;
    };

    QVector<ShapeRecord> shapes;
    QVector<GroupRecord> groups;
    bool owned = false;
    QVector<Shape *> selectionBefore;
    QVector<undo_p::ReleasedArray> arraysBefore;
};
