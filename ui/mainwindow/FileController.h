#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowProject.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QDeadlineTimer>

class QAction;
class QMenu;
class QMimeData;
struct Point2;

// The project files: new, open, save, save as, the recent projects and dropped files.
class FileController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowFiles &fileCtx;
    WindowProject &projectCtx;
    WindowAutoSave &autoSaveCtx;
    WindowPrefs &prefsCtx;

public:
    FileController(WindowFrame &frame, WindowCanvas &canvas, WindowStatus &status,
                   WindowFiles &files, WindowProject &project, WindowAutoSave &autoSave,
                   WindowPrefs &prefs)
        : WindowController(frame), canvasCtx(canvas), statusCtx(status), fileCtx(files),
          projectCtx(project), autoSaveCtx(autoSave), prefsCtx(prefs)
    {
    }

    // Connects the form's file actions.
    void Connect();

    void on_action_New_triggered();
    void on_action_Open_triggered();
    // Saves the preferences, then copies them to a file the user picks.
    void on_actionExport_Prefs_triggered();
    void on_action_Save_triggered();
    void on_actionSave_As_triggered();
    void on_actionExit_triggered();

    void NewProject();
    // Opens a project file, or imports any other file as a new project. A file that cannot
    // be read leaves the current project as it was and says why.
    bool OpenProject(const QString &path, bool remember, bool showNotes);
    // Reads a project file that OpenProject will open next, while the program has nothing
    // else to do (under the splash at start, until the deadline): that open then takes the
    // read. Says nothing; a file that does not read in time is read again by the open, which
    // says why it cannot.
    void ReadProjectAhead(const QString &path, const QDeadlineTimer &deadline);
    // Saves, asking for a name when saveAs is set or the project has none.
    bool SaveProject(bool saveAs);
    // Writes the current project to path (no dialog) and makes it the project's name.
    bool SaveProjectAs(const QString &path);
    // Makes the recent projects menu of the File menu (fill it with UpdateRecentProjectsMenu).
    QMenu *SetupRecentProjects();
    QMenu *RecentMenu() const { return recentProjectsMenu; }
    void UpdateRecentProjectsMenu();
    // Opens or imports the local files of a drop or paste.
    void OpenUrls(const QMimeData &data, const Point2 &position);

private:
    bool OpenProjectUnguarded(const QString &path, bool remember, bool showNotes);
    void OpenRecentProject(QAction *action);

    QMenu *recentProjectsMenu = nullptr;
    QAction *recentActions[24] = {};
    qint64 lastSaveTime = 0;
};
