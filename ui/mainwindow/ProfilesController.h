#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowSettings.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <QString>

// Preference backups, the profile manager and a new window on the same settings.
class ProfilesController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowPrefs &prefsCtx;
    WindowSettings &settingsCtx;

public:
    ProfilesController(WindowFrame &frame, WindowStatus &status, WindowPrefs &prefs,
                       WindowSettings &settings)
        : WindowController(frame), statusCtx(status), prefsCtx(prefs), settingsCtx(settings)
    {
    }

    // Connects the form's profile and backup actions.
    void Connect();

    void on_actionLoad_Prefs_Backup_triggered();
    void on_actionProfile_Manager_triggered();
    void on_actionNew_Window_triggered();
    // Puts the backup in place of "prefs.ini" (written beside it and renamed) and applies
    // it; false, with a message, when the file is refused.
    bool RestorePrefsBackup(const QString &path);
};
