#pragma once

#include "core/shapes/GridArrayBuilder.h"
#include "core/undo/UndoLinks_p.h"
#include "core/undo/UndoNode.h"

#include <QString>
#include <QVector>

#include <memory>

class ArrayShape;
class Shape;
class UndoDuplicateShapes;

// The grid settings of an array (its builder without sources, cells or copies).
using ArraySettings = GridArrayBuilder;

// Creates an array, adds or removes its sources, or replaces its settings.
class UndoEditArray : public UndoNode
{
public:
    // Create: the array is not in the document yet and already holds its sources.
    explicit UndoEditArray(ArrayShape *array);
    UndoEditArray(ArrayShape *array, const QVector<Shape *> &shapes, bool remove);
    UndoEditArray(ArrayShape *array, const ArraySettings &settings);
    ~UndoEditArray() override;

    QString Name() const override { return name; }
    void Undo() override;
    void Redo() override;

    bool create = false;
    bool settings = false;
    bool owned = false;
    ArrayShape *array;
    QVector<Shape *> shapesToAdd;
    QVector<Shape *> shapesToRemove;
    ArraySettings newSettings;
    ArraySettings oldSettings;
    QString name;
    Shape *arrayPred = nullptr;
    bool arrayOut = false; // remove mode: the array left the document with its last source
    QVector<int> removedAt; // remove mode: each removed shape's place among the sources
    QVector<bool> added;    // add mode: the shapes this command made sources
    QVector<Shape *> sourcesBefore;
    QVector<ArrayShape *> priorUsers; // create mode: each source's array user before
    undo_p::ReleasedArray before;      // add and remove modes
};

// Duplicates an array with its sources; redo brings back the same objects.
class UndoDuplicateArray : public UndoNode
{
public:
    explicit UndoDuplicateArray(ArrayShape *array);
    ~UndoDuplicateArray() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    ArrayShape *sourceArray;
    std::unique_ptr<UndoDuplicateShapes> inner;
    ArrayShape *newArray = nullptr;
    bool arrayOut = false;
};

// Replaces the grid settings of a builder, keeping its sources.
void ApplyArraySettings(ArrayShape *array, const ArraySettings &settings);
