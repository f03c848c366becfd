#pragma once

#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"
#include "core/undo/UndoNode.h"

#include <QString>
#include <QVector>

class PathShape;

// The geometry of paths before and after an edit made by the caller in between: build the
// command, edit the paths, then Capture(). Undo and Redo swap the two states.
class UndoPathGeometry : public UndoNode
{
public:
    UndoPathGeometry(const QVector<PathShape *> &paths, const QString &name);
    // Takes the edited state; call once, after the edit.
    void Capture();

    QString Name() const override { return name; }
    void Undo() override { Apply(before); }
    void Redo() override { Apply(after); }

private:
    struct State
    {
        PrimitiveArray prims;
        VertexArray verts;
        qint32 startVertex = -1;
    };
    void Apply(const QVector<State> &states);
    static State Take(const PathShape *path);

    QVector<PathShape *> paths;
    QVector<State> before;
    QVector<State> after;
    QString name;
};
