/*
 * Finds the per-user data and configuration folders from environment variables, with fixed paths
 * below the home folder as fallback.
 */
#include "core/platform/XdgFolders.h"

#include <QDir>

namespace {

QString BaseFolder(const char *variable, const char *fallbackBelowHome)
{
    const QString value = QString::fromLocal8Bit(qgetenv(variable));
    // An unset variable arrives here as an empty string, just like an empty one.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackBelowHome);
}

} // namespace

QString XdgDataHome()
{
    return BaseFolder("XDG_DATA_HOME", ".local/share");
}

QString XdgConfigHome()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}
