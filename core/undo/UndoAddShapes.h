#pragma once

#include "core/geometry/Point2.h"
#include "core/shapes/ShapeCloner.h"
#include "core/undo/UndoLayerPriorities_p.h"
#include "core/undo/UndoNode.h"

#include <QString>
#include <QVector>

#include <utility>

class ArrayShape;
class Shape;

// Shapes made by tools and operations enter the document; owned by the command while undone.
class UndoAddNewShapes : public UndoNode
{
public:
    UndoAddNewShapes(const QVector<Shape *> &shapes, ArrayShape *targetArray);
    UndoAddNewShapes(Shape *shape, ArrayShape *targetArray);
    ~UndoAddNewShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    QVector<Shape *> shapes;
    ArrayShape *targetArray = nullptr;
    bool owned = true;
};

// Imported or generated shapes under a caller's name; their links are recorded again on redo.
class UndoImportShape : public UndoNode
{
public:
    UndoImportShape(const QVector<Shape *> &shapes, const QString &name, ArrayShape *targetArray);
    UndoImportShape(Shape *shape, const QString &name, ArrayShape *targetArray);
    ~UndoImportShape() override;

    QString Name() const override { return name; }
    void Undo() override;
    void Redo() override;

    QVector<Shape *> shapes;
    QString name;
    QVector<std::pair<Shape *, Shape *>> linkPairs; // owner, target
    ArrayShape *targetArray = nullptr;
    bool owned = true;

private:
    // Adds the shapes; the first time also gathers their links on the way.
    void Enter(bool gatherLinks);
};

// Copies of the selection, linked among themselves, added and selected.
class UndoDuplicateShapes : public UndoNode
{
public:
    explicit UndoDuplicateShapes(const QVector<Shape *> &shapes);
    ~UndoDuplicateShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    const std::vector<Shape *> &Clones() const { return cloner.clones; }

    QVector<Shape *> selectionBefore;
    ShapeCloner cloner;
    bool owned = true;

protected:
    UndoDuplicateShapes() = default;
    void CloneAndAdd(const QVector<Shape *> &shapes, const Point2 &offset);
    void Enter();
    void Leave();
    void RegisterLinks();
    void UnregisterLinks();
};

// Copies of clipboard shapes, moved by an offset, added and selected.
class UndoPasteShapes : public UndoDuplicateShapes
{
public:
    UndoPasteShapes(const QVector<Shape *> &shapes, const Point2 &offset);

    QString Name() const override;
    void Undo() override;
    void Redo() override;
};

// Swaps shapes for edited copies at their places in the drawing order and the selection.
class UndoReplaceShapes : public UndoNode
{
public:
    UndoReplaceShapes(const QVector<Shape *> &oldShapes, const QVector<Shape *> &newShapes,
                      const QString &name);
    ~UndoReplaceShapes() override;

    QString Name() const override { return name; }
    void Undo() override;
    void Redo() override;

    QVector<Shape *> oldShapes;
    QVector<Shape *> newShapes;
    QString name;
    bool oldOut = false;

private:
    void Swap(const QVector<Shape *> &a, const QVector<Shape *> &b);
    undo_p::LayerPriorities priorities;
};
