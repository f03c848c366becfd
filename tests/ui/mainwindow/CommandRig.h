#pragma once

// The real window with helpers that place shapes and read the undo history, for the tests of
// the window's shape commands.
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>

#include <functional>

namespace {

struct CommandRig : WindowRig
{
    CommandRig()
    {
        ProgramWorkArea().SetSizeB(Point2(400, 400));
        ProgramUndoStack().Clear();
    }

    // Adds without an undo step, so that the history holds only the commands under test.
    template <class T>
    T *Add(T *shape, int layer = 0)
    {
        if (!shape->cutSetting)
            shape->cutSetting = CutSettingForLayer(layer, shape->Type() == Shape::Type_Bitmap);
        CurrentProject()->AddShape(shape, true);
        return shape;
    }
    static PathShape *Poly(std::initializer_list<Point2> points, bool closed)
    {
        auto *path = new PathShape;
        for (const Point2 &c : points) {
            Vert v;
            v.pos = c;
            path->verts.append(v);
        }
        const int n = int(points.size());
        for (int i = 0; i + 1 < n; ++i)
            path->prims.append(Prim{PRIM_LINE, i, i + 1});
        if (closed)
            path->prims.append(Prim{PRIM_LINE, n - 1, 0});
        return path;
    }
    PathShape *Square(float x, float y, float size, int layer = 0)
    {
        return Add(Poly({Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size)}, true),
                   layer);
    }
    PathShape *Line(Point2 a, Point2 b) { return Add(Poly({a, b}, false)); }
    EllipseShape *Circle(float cx, float cy, float r)
    {
        auto *e = new EllipseShape;
        e->radiusX = e->radiusY = r;
        e->xform = XForm::FromTranslation(Point2(cx, cy));
        e->InvalidateAll();
        return Add(e);
    }
    // A 40 x 20 mm grey picture centred at (x, y).
    BitmapShape *Picture(float x, float y)
    {
        auto *bitmap = new BitmapShape;
        QImage grey(40, 20, QImage::Format_Grayscale8);
        grey.fill(100);
        bitmap->SetImage(grey, false, false, false);
        bitmap->halfWidth = 20;
        bitmap->halfHeight = 10;
        bitmap->xform = XForm::FromTranslation(Point2(x, y));
        bitmap->InvalidateAll();
        return Add(bitmap);
    }
    // Runs a command through its form action when the form has it, else its slot.
    void Run(const char *action, void (MainWindow::*slot)())
    {
        if (QAction *a = window->findChild<QAction *>(QLatin1String(action)))
            a->trigger();
        else
            (window.get()->*slot)();
    }
    // Triggers the form's action of that name (its slot belongs to one of the window's controllers).
    void Run(const char *action)
    {
        QAction *a = window->findChild<QAction *>(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // As a click would: the window refreshes its action states from the new selection.
    void Select(const QVector<Shape *> &shapes)
    {
        window->Host().Core().SetSelection(shapes);
        QApplication::processEvents();
    }
    QVector<Shape *> Selected() const { return window->Host().Core().Selection().Shapes(); }
    QVector<Shape *> TopLevel() const
    {
        QVector<Shape *> all;
        for (MinNode *n = CurrentProject()->shapes.head; n; n = n->next)
            all.push_back(static_cast<Shape *>(n));
        return all;
    }
    int Steps() const { return ProgramUndoStack().undoList.count; }
    QString Newest() const { return ProgramUndoStack().UndoName(); }
    // Names of the newest entry's steps when it is a group, oldest first.
    QStringList NewestSteps() const
    {
        QStringList names;
        auto *group = dynamic_cast<UndoGroup *>(static_cast<UndoNode *>(ProgramUndoStack().undoList.head));
        if (!group)
            return names;
        for (MinNode *n = group->commands.head; n; n = n->next)
            names.prepend(static_cast<UndoNode *>(n)->Name());
        return names;
    }
    void Undo() { ProgramUndoStack().Undo(); }
};

} // namespace
