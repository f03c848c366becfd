// Preference backups, preference profiles and the docks each device shows.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "core/prefs/BackupHandler.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/prefs/PrefsTransfer.h"
#include "ui/settings/BackupBrowser.h"
#include "ui/settings/ProfileManager.h"

#include <QDockWidget>

void MainWindow::ApplyActiveProfile()
{
    QString key, name, icon;
    bool isDefault = true;
    activeProfileName.clear();
    if (!FindActiveProfile(key, name, icon, isDefault) || isDefault)
        return;
    InitProfileIcons();
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/%1.svg").arg(icon)));
    activeProfileName = name;
}

void MainWindow::on_actionLoad_Prefs_Backup_triggered()
{
    const QString title = tr("Load Preferences Backup");
    if (CurrentProject() && !CurrentProject()->IsEmpty()) {
        ShowMessage(title, tr("You may not import preferences with an active project. Please select File > New from the menu and try again."));
        return;
    }
    PrefsBackupHandler handler;
    QString path;
    {
        BackupBrowser browser(&handler, this);
        if (browser.exec() == QDialog::Accepted)
            path = browser.SelectedPath();
    }
    if (!path.isEmpty())
        RestorePrefsBackup(path);
}

bool MainWindow::RestorePrefsBackup(const QString &path)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs || path.isEmpty())
        return false;
    // The preferences as they are now become a backup of their own first.
    StoreWindowPreferences();
    QString error;
    if (!PrefsTransfer::ImportPrefsFrom(path, SettingsFolder(), &error)) {
        ShowMessage(tr("Load Preferences Backup"), error);
        return false;
    }
    if (!PrefsTransfer::ReloadPrefs(*prefs, SettingsFolder(), ApplicationFolder())) {
        ShowMessage(tr("Load Preferences Backup"), tr("%1 is not a preferences file.").arg(path));
        return false;
    }
    LoadPreferences(true);
    SetDisplayUnits(prefs->Units());
    SendLaserEvent(LE_PrefsReplaced);
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    return true;
}

void MainWindow::on_actionProfile_Manager_triggered()
{
    RunProfileManager(this, false);
    RebuildProfilesMenu();
}

void MainWindow::on_actionNew_Window_triggered()
{
    // The new window works on the same settings as this one.
    LaunchNewInstance(SettingsFolder(), false, QString());
}

void MainWindow::SavePanelVisibilityToDevice()
{
    DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    for (auto it = dockStates.cbegin(); it != dockStates.cend(); ++it)
        if (it.value())
            device->SetBool(it.key().toLatin1().constData(), it.value()->isVisible());
}
