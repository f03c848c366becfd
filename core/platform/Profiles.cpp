#include "core/platform/Profiles.h"

#include "core/platform/Folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace {

bool StartDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

LaunchHandler gLaunch = StartDetached;

} // namespace

void SetLaunchHandler(LaunchHandler handler)
{
    gLaunch = handler ? handler : StartDetached;
}

bool LoadProfilesConfig(QMap<QString, QJsonValue> &profiles, QString *error, const QString &settingsFolder)
{
    profiles.clear();
    QFile file((settingsFolder.isEmpty() ? SettingsFolder() : settingsFolder) + QStringLiteral("/profiles.json"));
    if (!file.exists())
        return true;
    QJsonParseError parse;
    const QJsonDocument doc = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parse)
                                                             : QJsonDocument();
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("Profile config is malformed");
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it)
        profiles.insert(it.key(), it.value());
    return true;
}

QStringList NewInstanceArguments(const QStringList &current, const QString &settingsFolder,
                                 bool keepArguments, const QString &file)
{
    QStringList args;
    if (keepArguments)
        for (int i = 1; i < current.size(); ++i) {
            if (current[i] == QLatin1String("--forcenew"))
                continue;
            if (current[i] == QLatin1String("--prefsdir")) {
                ++i;
                continue;
            }
            args << current[i];
        }
    args << QStringLiteral("--forcenew");
    if (!settingsFolder.isEmpty())
        args << QStringLiteral("--prefsdir") << settingsFolder;
    if (!keepArguments && !file.isEmpty())
        args << file;
    return args;
}

bool LaunchNewInstance(const QString &settingsFolder, bool keepArguments, const QString &file)
{
    return gLaunch(QCoreApplication::applicationFilePath(),
                   NewInstanceArguments(QCoreApplication::arguments(), settingsFolder, keepArguments, file));
}

bool LaunchWithProfile(const QString &key, bool keepArguments)
{
    return LaunchNewInstance(ProfilesFolder(key), keepArguments, QString());
}
