// Preference backups, the profile manager and a new window on the same settings.
#include "ui/mainwindow/ProfilesController.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "core/prefs/BackupHandler.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsTransfer.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/settings/BackupBrowser.h"
#include "ui/settings/ProfileManager.h"

#include <QAction>

void ProfilesController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionLoad_Prefs_Backup, &QAction::triggered, this,
            &ProfilesController::on_actionLoad_Prefs_Backup_triggered);
    connect(f.actionProfile_Manager, &QAction::triggered, this,
            &ProfilesController::on_actionProfile_Manager_triggered);
    connect(f.actionNew_Window, &QAction::triggered, this, &ProfilesController::on_actionNew_Window_triggered);
}

void ProfilesController::on_actionLoad_Prefs_Backup_triggered()
{
    const QString title = tr("Load Preferences Backup");
    // An empty project does not stand in the way; one with content does. The test is made here and
    // not in RestorePrefsBackup, so another caller of that method has to make it itself.
    if (CurrentProject() && !CurrentProject()->IsEmpty()) {
        statusCtx.ShowMessage(title, tr("You may not import preferences with an active project. Please select File > New from the menu and try again."));
        return;
    }
    PrefsBackupHandler handler;
    QString path;
    {
        // The browser uses handler, which is declared first and so outlives it. The inner scope
        // destroys the browser before the restore begins.
        BackupBrowser browser(&handler, Parent());
        if (browser.exec() == QDialog::Accepted)
            path = browser.SelectedPath();
    }
    // path stays empty when the browser is cancelled, and nothing is restored.
    if (!path.isEmpty())
        RestorePrefsBackup(path);
}

bool ProfilesController::RestorePrefsBackup(const QString &path)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs || path.isEmpty())
        return false;
    // The preferences as they are now become a backup of their own first.
    prefsCtx.StoreWindowPreferences();
    QString error;
    // The import works on the settings folder only. The preferences in memory keep their values
    // until ReloadPrefs reads the new file, so a refusal here leaves the running window as it was.
    if (!PrefsTransfer::ImportPrefsFrom(path, SettingsFolder(), &error)) {
        statusCtx.ShowMessage(tr("Load Preferences Backup"), error);
        return false;
    }
    if (!PrefsTransfer::ReloadPrefs(*prefs, SettingsFolder(), ApplicationFolder())) {
        statusCtx.ShowMessage(tr("Load Preferences Backup"), tr("%1 is not a preferences file.").arg(path));
        return false;
    }
    // From here on the order matters: the window and the display units take their values from the
    // reloaded preferences, and only then are the events sent, so that listeners find the new
    // values in place.
    prefsCtx.LoadPreferences(true);
    SetDisplayUnits(prefs->Units());
    SendLaserEvent(LE_PrefsReplaced);
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    return true;
}

void ProfilesController::on_actionProfile_Manager_triggered()
{
    // The menu is rebuilt whatever was done in the manager, since its result is not looked at.
    RunProfileManager(Parent(), false);
    settingsCtx.RebuildProfilesMenu();
}

void ProfilesController::on_actionNew_Window_triggered()
{
    // The new window works on the same settings as this one.
    LaunchNewInstance(SettingsFolder(), false, QString());
}
