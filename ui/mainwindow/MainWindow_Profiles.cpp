// The window's profile (its icon and title name) and the docks each device shows.
#include "ui/mainwindow/MainWindow.h"

#include "core/device/DeviceProfile.h"
#include "core/platform/Profiles.h"
#include "core/prefs/PrefsAppLink.h"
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
