// The profile this copy runs on.
#include "ui/mainwindow/ActiveProfileController.h"

#include "core/platform/Profiles.h"
#include "ui/settings/ProfileManager.h"

#include <QIcon>
#include <QMainWindow>

// The name is cleared first, so with a default or unfound profile it ends up empty and the window
// icon stays as it was.
void ActiveProfileController::ApplyActiveProfile()
{
    QString key, name, icon;
    bool isDefault = true;
    activeProfileName.clear();
    if (!FindActiveProfile(key, name, icon, isDefault) || isDefault)
        return;
    InitProfileIcons();
    ctx.Window().setWindowIcon(QIcon(QStringLiteral(":/res/icons/%1.svg").arg(icon)));
    activeProfileName = name;
}
