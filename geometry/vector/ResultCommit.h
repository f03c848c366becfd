#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class ArrayShape;
class Shape;
class UndoStack;

// How a geometry operation's new shapes replace its inputs in the project: one undo group
// named `name` that adds `added` (to `array` as sources when given), makes `selection` the
// selection and deletes `removed`. The stack takes the added shapes; `added` is emptied.
// Nothing is pushed when there is nothing to add or delete.
struct ResultCommit
{
    QString name;
    std::vector<std::unique_ptr<Shape>> added;
    QVector<Shape *> selection; // null entries are skipped
    QVector<Shape *> removed;
    ArrayShape *array = nullptr;

    // Add, select, delete (the order most operations use).
    bool Push(UndoStack &stack);
};

// Raw pointers of an owning list, in order.
QVector<Shape *> RawShapes(const std::vector<std::unique_ptr<Shape>> &list);
