// The shape-tool commands that open a dialog, and the offset that runs without one.
#include "ui/mainwindow/MainWindow.h"

#include "core/document/CurrentProject.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/mainwindow/MainForm.h"

#include <QGuiApplication>

#include <memory>
#include <set>

void MainWindow::on_actionOffset_triggered()
{
    // Ctrl runs the offset at once with the values stored in the preferences.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        FinalizeOffset();
        return;
    }
    // The offset dialog is not part of the window yet.
    ActionNotBuiltYet();
}

// Runs one or two builders over the selection and puts their shapes into the project as one undo
// step. Answers false, with nothing pushed, when preferences, project, selection or results are
// missing.
bool MainWindow::FinalizeOffset()
{
    const Prefs *prefs = Prefs::Singleton();
    const QVector<Shape *> selection = core.Selection().Shapes();
    if (!prefs || !CurrentProject() || selection.isEmpty())
        return false;
    // 0 offsets by the plain distance, other values by its negative, and 2 runs both builders.
    // With a distance of 5, direction 0 gives +5, 1 gives -5, and 2 gives -5 followed by +5.
    const int direction = prefs->OffsetDirection;
    const bool both = direction == 2;
    // Both ways: A grows inward, B outward.
    OffsetBuilder inward(direction == 0 ? prefs->OffsetDistance : -prefs->OffsetDistance,
                         prefs->OffsetCorners, selection);
    std::unique_ptr<OffsetBuilder> outward;
    if (both)
        outward = std::make_unique<OffsetBuilder>(prefs->OffsetDistance, prefs->OffsetCorners, selection);
    // Shapes without an array add a null entry on purpose: one array shape and one free shape make
    // two entries, so the results join no array. All free shapes make the single entry null, with
    // the same outcome.
    std::set<ArrayShape *> arrays;
    for (Shape *s : selection)
        arrays.insert(s->arrayUser);
    QVector<Shape *> results;
    for (OffsetBuilder *builder : {&inward, outward.get()}) {
        if (!builder)
            continue;
        builder->outerOnly = prefs->OffsetOuterOnly;
        builder->Run(false, prefs->OffsetOptimizeOutput);
        if (builder->result)
            results << builder->result;
        // The shape now travels in results, which is used after this loop, so the builder lets go
        // of it.
        builder->result = nullptr;
    }
    if (results.isEmpty())
        return false;
    // Only shapes all of one array give the new shapes to that array.
    ArrayShape *array = arrays.size() == 1 ? *arrays.begin() : nullptr;
    UndoStack &stack = ProgramUndoStack();
    {
        // The group makes import, deletion and selection one undo step. The new shapes are
        // imported first, so they exist by the time the last command selects them.
        UndoGroupScope group(stack, tr("Offset shapes", "undo name for 'Offset Shapes'"));
        stack.Push(new UndoImportShape(results, tr("Offset", "undo name for 'Offset' single shape"), array));
        if (prefs->OffsetDeleteOriginals)
            stack.Push(new UndoDeleteShapes(selection, false));
        if (prefs->OffsetSelectOutput)
            stack.Push(new UndoChangeSelection(results));
    }
    return true;
}
