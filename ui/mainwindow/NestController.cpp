// Nesting of the selection through the external nesting page.
#include "ui/mainwindow/NestController.h"

#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/Folders.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoStack.h"
#include "translators/svg/Nester.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/platform/FileDialog.h"

#include <QAction>

void NestController::Connect()
{
    connect(ctx.Form().actionNest_Selected, &QAction::triggered, this,
            &NestController::on_actionNest_Selected_triggered);
}

void NestController::NestSelected()
{
    Project *project = CurrentProject();
    if (!project)
        return;
    // With nothing selected, the project's top-level list is walked through its next links; the
    // walk does not go into the children of a group.
    QVector<Shape *> shapes = docCtx.Core().Selection().Shapes();
    if (shapes.isEmpty())
        for (MinNode *n = project->shapes.head; n; n = n->next)
            shapes << static_cast<Shape *>(n);
    // The steps carry the two parts that reach outside the nester: handing the shapes off and
    // asking for the nested file.
    Nester::Steps steps;
    steps.handOff = &Nester::DesktopHandOff;
    steps.chooseResult = [this](const QString &folder) {
        // A set chooseNestedFile takes the place of the file dialog and gets the same starting
        // folder.
        if (chooseNestedFile)
            return chooseNestedFile(folder);
        const QStringList chosen = ShowFileDialog(Parent(), tr("Import Nested SVG"), tr("SVG files (*.svg)"),
                                                  folder, OpenFile);
        // A cancelled dialog gives an empty path.
        return chosen.isEmpty() ? QString() : chosen.first();
    };
    Nester nester;
    // The nester returns its change as an undo command, and the push is what hands it to the
    // program's stack. A null command leaves the stack untouched.
    if (UndoNode *command = nester.NestSelected(shapes, DownloadsFolder(), steps))
        ProgramUndoStack().Push(command);
}

void NestController::on_actionNest_Selected_triggered()
{
    NestSelected();
}
