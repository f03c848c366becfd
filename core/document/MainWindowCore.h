#pragma once

#include "core/shapes/ShapeList.h"

#include <QObject>
#include <QString>
#include <QVector>

class LaserEvent;
class Project;
class Shape;
class UndoStack;

// The part of the main window that the document and the undo commands rely on, without
// widgets: the selection list and the handling of the application events they send. The
// window registers itself as the event target and passes each LaserEvent to Handle before
// it refreshes its widgets; tests register this object directly.
class MainWindowCore : public QObject
{
public:
    MainWindowCore() = default;
    // Stops being the current one.
    ~MainWindowCore() override;

    // The window part that undo commands reach (the selection commands replace the selection
    // through it); null until the window, or a test, registers one.
    static MainWindowCore *Current();
    static void SetCurrent(MainWindowCore *core);

    // Replaces the selection (clearing the old shapes' selected flags, setting the new
    // ones') and sends LaserEvent 1013.
    void SetSelection(const QVector<Shape *> &shapes);
    ShapeList &Selection() { return selection; }
    const ShapeList &Selection() const { return selection; }

    // "Undo %1" / "Redo %1" with the next command's name, or the bare word; enabled when
    // the list is not empty. Without a stack both are disabled.
    void UpdateUndoRedoLabels();

    // Acts on one event code; false for codes the window leaves to its base class.
    bool Handle(const LaserEvent &event);
    bool event(QEvent *e) override;

    Project *project = nullptr;     // the current project, not owned
    UndoStack *undoStack = nullptr; // not owned

    QString undoText = QStringLiteral("Undo");
    QString redoText = QStringLiteral("Redo");
    bool undoEnabled = false;
    bool redoEnabled = false;

    // What the window would have refreshed, for the views that are not here.
    int repaints = 0;          // 1001
    int toolRefreshes = 0;     // 1006, 1013, 1014
    int toolCancels = 0;       // 1008
    int titleRefreshes = 0;    // 1010, 1012, 1014, 1024
    int selectionRefreshes = 0; // 1013, 1014
    int layerListRebuilds = 0; // 1015
    int layerRowRefreshes = 0; // 1016, 1017
    QVector<int> received;     // every handled code, in order

private:
    void SetModified();

    ShapeList selection{ShapeList::Selection};
};
