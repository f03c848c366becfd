#pragma once

#include "core/undo/UndoNode.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class PolygonShape;
class QrCodeShape;
class RectShape;
class Shape;
class ShapeList;

// Replaces the main window's selection.
class UndoChangeSelection : public UndoNode
{
public:
    explicit UndoChangeSelection(const QVector<Shape *> &selection);
    explicit UndoChangeSelection(const ShapeList &selection);
    explicit UndoChangeSelection(Shape *shape);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    QVector<Shape *> newSelection;
    QVector<Shape *> oldSelection;
};

// Locks or unlocks the shapes whose flag differs.
class UndoChangeShapeLocks : public UndoNode
{
public:
    UndoChangeShapeLocks(const QVector<Shape *> &shapes, bool lock);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    QVector<Shape *> shapes;
    QVector<bool> wasLocked;
    bool lock;
};

// A value of a numbered shape property: kinds 0 and 1 integer, 2 float.
struct TaggedValue
{
    qint32 kind = 0;
    union {
        qint32 i;
        float f;
    } value{0};

    static TaggedValue Int(qint32 v, qint32 kind = 1)
    {
        TaggedValue t;
        t.kind = kind;
        t.value.i = v;
        return t;
    }
    static TaggedValue Float(float v)
    {
        TaggedValue t;
        t.kind = 2;
        t.value.f = v;
        return t;
    }
};

// One numbered property of a shape and, for a group, of every descendant.
class UndoChangeShapeProperties : public UndoNode
{
public:
    UndoChangeShapeProperties(Shape *shape, qint32 index, const TaggedValue &value, bool notify);

    QString Name() const override;
    void Undo() override;
    void Redo() override;
    void CollectShapes(Shape *shape);

    QVector<Shape *> shapes;
    QVector<TaggedValue> oldValues;
    qint32 index;
    bool notify;
    TaggedValue newValue;

private:
    void Write(Shape *shape, const TaggedValue &value);
};

// Moves shapes one step or to the end, forward (towards the front) or back.
class UndoChangeDrawOrder : public UndoNode
{
public:
    UndoChangeDrawOrder(const QVector<Shape *> &shapes, bool forward, bool toEnd);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    bool forward;
    bool toEnd;
    QVector<Shape *> shapes;
    // Per moved shape: its predecessor before a to-end move (so undo restores the order of
    // several shapes, not just the last one's).
    QVector<Shape *> anchors;
};

// Sends the refresh events of shape edits; last in a group of silent property edits.
class UndoShapeLEEvents : public UndoNode
{
public:
    UndoShapeLEEvents();
    QString Name() const override { return QString(); }
    void Undo() override;
    void Redo() override;
};

class UndoChangeQrSettings : public UndoNode
{
public:
    UndoChangeQrSettings(QrCodeShape *shape, const QByteArray &content, bool variable,
                         qint32 offset, qint32 correction);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    QrCodeShape *shape;
    QByteArray oldContent, newContent;
    bool oldVariable, newVariable;
    qint32 oldOffset, newOffset;
    qint32 oldCorrection, newCorrection;

private:
    void Apply(const QByteArray &content, bool variable, qint32 offset, qint32 correction);
};

// Side count of a polygon; a drag of the handle merges into one command.
class UndoChangePolygonSides : public UndoNode
{
public:
    UndoChangePolygonSides(PolygonShape *shape, qint32 sides);

    QString Name() const override;
    void Undo() override { Apply(oldValue.i); }
    void Redo() override { Apply(newValue.i); }
    qint32 TypeId() const override { return 8; }
    bool MergeWith(UndoNode *previous) override;

protected:
    UndoChangePolygonSides() = default;
    virtual void Apply(qint32 raw);
    void SendEvents();

public:
    Shape *shape = nullptr;
    union Raw {
        qint32 i;
        float f;
    };
    Raw oldValue{0};
    Raw newValue{0};
};

class UndoChangeRectCornerRadius : public UndoChangePolygonSides
{
public:
    UndoChangeRectCornerRadius(RectShape *shape, float radius);

    QString Name() const override;

protected:
    void Apply(qint32 raw) override;
};
