#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowBundleImport.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDeviceImport.h"
#include "ui/mainwindow/context/WindowFileChoice.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowImport.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowProject.h"
#include "ui/mainwindow/context/WindowProjectNotes.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QDeadlineTimer>

#include <thread>

class QAction;
class QMenu;
class QMimeData;
struct Point2;

// The project files: new, open, save, save as, the recent projects and dropped files.
class FileController : public WindowController, public WindowFiles
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowFileChoice &choiceCtx;
    WindowProject &projectCtx;
    WindowAutoSave &autoSaveCtx;
    WindowPrefs &prefsCtx;
    WindowImport &importCtx;
    WindowBundleImport &bundleCtx;
    WindowDeviceImport &deviceCtx;
    WindowProjectNotes &notesCtx;

public:
    FileController(WindowFrame &frame, WindowCanvas &canvas, WindowStatus &status,
                   WindowFileChoice &choice, WindowProject &project, WindowAutoSave &autoSave,
                   WindowPrefs &prefs, WindowImport &import, WindowBundleImport &bundles,
                   WindowDeviceImport &devices, WindowProjectNotes &notes)
        : WindowController(frame), canvasCtx(canvas), statusCtx(status), choiceCtx(choice),
          projectCtx(project), autoSaveCtx(autoSave), prefsCtx(prefs), importCtx(import),
          bundleCtx(bundles), deviceCtx(devices), notesCtx(notes)
    {
    }
    // Waits for the desktop's recent documents to be written.
    ~FileController() override;

    // Connects the form's file actions.
    void Connect();

    void on_action_New_triggered();
    void on_action_Open_triggered();
    // Saves the preferences, then copies them to a file the user picks.
    void on_actionExport_Prefs_triggered();
    void on_action_Save_triggered();
    void on_actionSave_As_triggered();
    void on_actionExit_triggered();

    void NewProject() override;
    // Opens a project file, or imports any other file as a new project. A file that cannot
    // be read leaves the current project as it was and says why.
    bool OpenProject(const QString &path, bool remember, bool showNotes) override;
    // Reads a project file that OpenProject will open next, while the program has nothing
    // else to do (under the splash at start, until the deadline): that open then takes the
    // read. Says nothing; a file that does not read in time is read again by the open, which
    // says why it cannot.
    void ReadProjectAhead(const QString &path, const QDeadlineTimer &deadline);
    // Opens path as OpenProject does (remembered, its notes shown) when a read ahead of it is
    // held whose open has nothing to say or ask, so that a file named at start can open while
    // the splash is up, before the window shows. False when nothing was done: OpenProject
    // reads and opens it then.
    bool OpenReadAheadQuietly(const QString &path);
    // Saves, asking for a name when saveAs is set or the project has none.
    bool SaveProject(bool saveAs) override;
    // Writes the current project to path (no dialog) and makes it the project's name.
    bool SaveProjectAs(const QString &path);
    // Makes the recent projects menu of the File menu (fill it with UpdateRecentProjectsMenu).
    QMenu *SetupRecentProjects();
    QMenu *RecentProjectsMenu() const override { return recentProjectsMenu; }
    void UpdateRecentProjectsMenu();
    // Opens or imports the local files of a drop or paste.
    void OpenUrls(const QMimeData &data, const Point2 &position) override;

private:
    bool OpenProjectUnguarded(const QString &path, bool remember, bool showNotes);
    void OpenRecentProject(QAction *action);
    // Adds path to the desktop's recent documents on a thread of its own: the list is synced
    // to the disk, which on a busy disk takes long enough to hold up the design's first
    // showing. One write at a time, in the order asked.
    void TellDesktopRecent(const QString &path);

    QMenu *recentProjectsMenu = nullptr;
    QAction *recentActions[24] = {};
    qint64 lastSaveTime = 0;
    std::thread desktopRecent;
};
