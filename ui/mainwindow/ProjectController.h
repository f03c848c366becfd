#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowActiveProfile.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowFileChoice.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowProject.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class Project;

// The life of the current project (made current, adopted, asked about, disposed of) and the
// window title that names it.
class ProjectController : public WindowController, public WindowProject
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowFileChoice &choiceCtx;
    WindowAutoSave &autoSaveCtx;
    WindowDialogs &dialogCtx;
    WindowActiveProfile &profileCtx;
    WindowTools &toolCtx;
    WindowFiles *fileCtx = nullptr; // bound by AttachFiles

public:
    ProjectController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                      WindowFileChoice &choice, WindowAutoSave &autoSave, WindowDialogs &dialogs,
                      WindowActiveProfile &profile, WindowTools &tools);
    ~ProjectController() override;
    // The project files, made after this controller since they open and close projects
    // through it; the question about unsaved work saves through them.
    void AttachFiles(WindowFiles &files) { fileCtx = &files; }

    // Asks about unsaved work; true when the project may go. With dispose it is closed too.
    bool PromptSaveOnClose(bool dispose) override;
    // Empties selection and undo stack, then deletes the project.
    void ReleaseProject() override;
    // Closes the project; shapesKept are shapes meant to outlive it (see WindowProject).
    void DisposeProject(int shapesKept = 0) override;
    void MakeProjectCurrent(std::unique_ptr<Project> project) override;
    // Makes a project built elsewhere (a built-in pattern) current, unmodified; the previous
    // one must have been closed.
    void AdoptProject(std::unique_ptr<Project> project) override;

    // The project's name, its modified mark, the device, the profile and the beginner mode;
    // set again on a change of the modified mark, or always when forced.
    void UpdateWindowTitle(bool force) override;

private:
    std::unique_ptr<Project> ownedProject; // the current project
    bool titleModified = false;
    QString titleText;
};
