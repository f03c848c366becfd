/*
 * Owns the window's current project and keeps three pointers to it in step: ownedProject, the
 * global CurrentProject and the one in the document core. Closing runs from the question about
 * unsaved work through DisposeProject to ReleaseProject, which lets go of dialogs, selection and
 * undo steps before the project is deleted. A new project comes in through MakeProjectCurrent,
 * either directly or by way of AdoptProject, which closes the old one first. The window title is
 * built from the same project and remembers the modified mark it last showed.
 */
#include "ui/mainwindow/ProjectController.h"

#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>

ProjectController::ProjectController(WindowFrame &frame, WindowDocument &document,
                                     WindowCanvas &canvas, WindowFileChoice &choice,
                                     WindowAutoSave &autoSave, WindowDialogs &dialogs,
                                     WindowActiveProfile &profile, WindowTools &tools)
    : WindowController(frame), docCtx(document), canvasCtx(canvas), choiceCtx(choice),
      autoSaveCtx(autoSave), dialogCtx(dialogs), profileCtx(profile), toolCtx(tools) {}

ProjectController::~ProjectController() = default;

bool ProjectController::PromptSaveOnClose(bool dispose)
{
    // The running tool is ended before the question is asked, so this happens even when the user
    // then cancels.
    canvasCtx.Canvas().CancelTool();
    toolCtx.SetToolMode(1);
    Project *project = CurrentProject();
    // Notes and layer changes count too: a modified project is asked about even without
    // shapes, unless nothing in it was ever set.
    if (project && project->modified) {
        const WindowFileChoice::SaveAnswer answer =
            choiceCtx.AskSave(tr("Save Project?"), tr("Your project has been modified"),
                        tr("Would you like to save before closing?"));
        if (answer == WindowFileChoice::AnswerCancel)
            return false;
        // A save that does not go through keeps the project open just as a cancel does.
        // AttachFiles must have been called by now, because fileCtx is used without a test.
        if (answer == WindowFileChoice::AnswerSave && !fileCtx->SaveProject(false))
            return false;
    }
    if (dispose) {
        autoSaveCtx.DiscardAutoSave();
        DisposeProject();
    }
    return true;
}

void ProjectController::DisposeProject(int shapesKept)
{
    // The events go out only after the release, so listeners already see no current project from
    // this window.
    canvasCtx.Canvas().ClearBackgroundCapture();
    ReleaseProject();
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_DocumentReplaced);
    // Only a debug check. With 12 shapes alive, 10 of them resident and 2 kept by the caller, live
    // is 0 and nothing is logged.
    if (const int live = Shape::liveCount - Shape::residentCount - shapesKept)
        qCDebug(lcKerfXpert) << "Shape count after close (should be zero):" << live;
}

void ProjectController::ReleaseProject()
{
    // An open design dialog holds shapes of this project (previews, copies): it closes and
    // cleans up while they still live.
    if (dialogCtx.ModelessDialog()) {
        // done may lead to the dialog being deleted. The QPointer is then null and the delete
        // below does nothing.
        const QPointer<QDialog> dialog = dialogCtx.ModelessDialog();
        dialog->done(0);
        delete dialog.data();
    }
    dialogCtx.DeleteClosedDialogs();
    MainWindowCore &core = docCtx.Core();
    // Selection and undo steps can refer to the project's shapes, so both are emptied while those
    // shapes exist.
    core.SetSelection({});
    ProgramUndoStack().Clear();
    // The global pointer is cleared only when it points to this window's project; another one
    // stays current.
    if (CurrentProject() == ownedProject.get())
        CurrentProject() = nullptr;
    core.project = nullptr;
    ownedProject.reset();
}

void ProjectController::MakeProjectCurrent(std::unique_ptr<Project> project)
{
    // The assignment deletes a project still owned, without the clean-up in ReleaseProject, so the
    // old one has to be released before this call.
    ownedProject = std::move(project);
    CurrentProject() = ownedProject.get();
    docCtx.Core().project = ownedProject.get();
}

void ProjectController::AdoptProject(std::unique_ptr<Project> project)
{
    if (!project)
        return;
    if (ownedProject)
        DisposeProject();
    MakeProjectCurrent(std::move(project));
    // Building the project may have marked it modified; without this the user would be asked to
    // save an untouched pattern.
    ownedProject->modified = false;
    SendLaserEvent(LE_DocumentReplaced);
    SendLaserEvent(LE_Redraw);
}

void ProjectController::UpdateWindowTitle(bool force)
{
    const Project *project = CurrentProject();
    const bool modified = project && project->modified;
    // Only the modified mark is compared, so a new file name, device, profile or beginner mode
    // shows up only with force. An empty titleText lets the first call through.
    if (!force && modified == titleModified && !titleText.isEmpty())
        return;
    QString name;
    // completeBaseName drops just the last suffix: a modified "sign.v2.abc" on device "A" with
    // profile "B" gives "sign.v2 * - A - B".
    if (project)
        name = project->filePath.isEmpty() ? tr("<untitled>")
                                           : QFileInfo(project->filePath).completeBaseName();
    titleModified = modified;
    if (modified)
        name += QStringLiteral(" *");
    if (const DeviceProfile *device = PrefsAppLink::CurrentDevice())
        name += QStringLiteral(" - ") + device->Name;
    const QString profile = profileCtx.ActiveProfileName();
    if (!profile.isEmpty())
        name += QStringLiteral(" - ") + profile;
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->SimpleMode)
        name += QStringLiteral(" (%1)").arg(tr("Beginner Mode"));
    titleText = name;
    ctx.Window().setWindowTitle(name);
}
