#pragma once

#include "core/geometry/Point2.h"
#include "core/undo/UndoLinks_p.h"
#include "core/undo/UndoNode.h"

#include <QString>
#include <QVector>

class ArrayShape;
class CutSetting;
class PathShape;
class Shape;

// Common part of the drawing tools' commands: one new shape, owned while undone.
class UndoCreateShape : public UndoNode
{
public:
    ~UndoCreateShape() override;
    void Undo() override;
    void Redo() override;

    Shape *shape = nullptr;
    bool owned = true;

protected:
    UndoCreateShape() = default;
    void Place(Shape *made, int layer, const Point2 &centre);
};

class UndoCreateEllipse : public UndoCreateShape
{
public:
    UndoCreateEllipse(const Point2 &centre, const Point2 &size, int layer);
    QString Name() const override;
};

class UndoCreatePolygon : public UndoCreateShape
{
public:
    UndoCreatePolygon(const Point2 &centre, const Point2 &size, int layer, qint32 sides);
    QString Name() const override;
};

class UndoCreateRect : public UndoCreateShape
{
public:
    UndoCreateRect(const Point2 &centre, const Point2 &size, int layer, float cornerRadius);
    QString Name() const override;
};

// A straight segment, or one cubic from the start to the end point.
class UndoNewLine : public UndoCreateShape
{
public:
    UndoNewLine(const Point2 &start, const Point2 &startHandle, const Point2 &end,
                const Point2 &endHandle, int layer);
    UndoNewLine(const Point2 &start, const Point2 &end, int layer);
    QString Name() const override;
};

// Replaces a shape by the paths of its outline, one per separate run.
class UndoConvertToPath : public UndoNode
{
public:
    explicit UndoConvertToPath(Shape *shape);
    ~UndoConvertToPath() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    Shape *converted;
    Shape *pred = nullptr;
    CutSetting *cutSetting = nullptr;
    Shape *textPath = nullptr;
    Shape *linkOwner = nullptr;
    ArrayShape *array = nullptr;
    QVector<PathShape *> newPaths;
    int selectionIndex = -1;
    bool ownsConverted = false;
    bool ownsNewPaths = false;
    int arrayIndex = -1;
    // The array's sources and their users before the conversion: claiming the sources anew
    // would take a carried text path from another array.
    undo_p::ReleasedArray arrayBefore;
};
