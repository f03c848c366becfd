/*
 * Decides at start whether the profile chooser runs; a failed profile lookup or load skips it.
 */
#include "app/ProfileChooser.h"

#include "core/platform/Profiles.h"
#include "ui/settings/ProfileManager.h"

#include <QtDebug>

bool ChooserStartedAnotherCopy()
{
    QString key, name, icon;
    bool isDefault = true;
    if (!FindActiveProfile(key, name, icon, isDefault))
        return false;
    QMap<QString, QJsonValue> profiles;
    QString error;
    if (!LoadProfilesConfig(profiles, &error)) {
        qWarning().noquote() << QStringLiteral("Profile load error:") << error;
        return false;
    }
    // The order matters: RunProfileManager is reached only when both checks before it hold.
    return isDefault && profiles.value(ShowAtStartKey()).toBool(false) && RunProfileManager(nullptr, true);
}
