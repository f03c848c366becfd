#pragma once

// Internal helpers shared by the undo commands; not part of the undo API.

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"

#include <QVector>

namespace undo_p {

inline Project *Doc() { return CurrentProject(); }

inline void AddShape(Shape *s, bool count)
{
    if (Project *p = Doc())
        p->AddShape(s, count);
}
inline void InsertShape(Shape *s, bool count, Shape *after)
{
    if (Project *p = Doc())
        p->InsertShape(s, count, after);
}
inline void RemoveShape(Shape *s, bool count)
{
    if (Project *p = Doc())
        p->RemoveShape(s, count);
}
inline void AddLink(Shape *a, Shape *b)
{
    if (Project *p = Doc())
        p->AddShapeLink(a, b);
}
inline void RemoveLink(Shape *s)
{
    if (Project *p = Doc())
        p->RemoveShapeLink(s);
}

inline QVector<Shape *> Selection()
{
    MainWindowCore *w = MainWindowCore::Current();
    return w ? w->Selection().Shapes() : QVector<Shape *>();
}
inline void SetSelection(const QVector<Shape *> &shapes)
{
    if (MainWindowCore *w = MainWindowCore::Current())
        w->SetSelection(shapes);
}
inline ShapeList *SelectionList()
{
    MainWindowCore *w = MainWindowCore::Current();
    return w ? &w->Selection() : nullptr;
}

inline Shape *Prev(const Shape *s) { return static_cast<Shape *>(s->prev); }
inline Shape *Next(const Shape *s) { return static_cast<Shape *>(s->next); }

inline void Send(int a) { SendUndoNotice(a); }
inline void Send(int a, int b)
{
    SendUndoNotice(a);
    SendUndoNotice(b);
}

// Not locked and not a text laid on a path.
bool IsMovable(const Shape *s);

// Puts back a transform the shape had. Shape::SetXForm drops the translation of a text laid
// on a path, which still keeps the one it had when it was laid there; a kept transform is
// therefore stored as it was after the usual notifications.
inline void RestoreXForm(Shape *s, const XForm &kept)
{
    s->SetXForm(kept);
    s->xform = kept;
}

} // namespace undo_p
