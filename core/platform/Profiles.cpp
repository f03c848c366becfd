#include "core/platform/Profiles.h"

#include "core/platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <QtDebug>

namespace {

bool StartDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

LaunchHandler gLaunch = StartDetached;

constexpr int kMaxKeyLength = 64;

QJsonObject DefaultEntry()
{
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Default")},
                       {QStringLiteral("icon"), DefaultProfileIcon()}};
}

void AddFixedMembers(QMap<QString, QJsonValue> &profiles)
{
    profiles.insert(DefaultProfileKey(), DefaultEntry());
    if (!profiles.contains(ShowAtStartKey()))
        profiles.insert(ShowAtStartKey(), false);
}

QString CleanFolder(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

const QString &DefaultProfileKey()
{
    static const QString s = QStringLiteral("**default**");
    return s;
}

QString DefaultProfileName()
{
    return QCoreApplication::translate("QObject", "Default");
}

const QString &DefaultProfileIcon()
{
    static const QString s = QStringLiteral("profile_logo");
    return s;
}

const QString &ShowAtStartKey()
{
    static const QString s = QStringLiteral("**ShowAtStart**");
    return s;
}

bool IsValidProfileKey(const QString &key)
{
    if (key.isEmpty() || key.size() > kMaxKeyLength)
        return false;
    for (const QChar c : key) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                        || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

void SetLaunchHandler(LaunchHandler handler)
{
    gLaunch = handler ? handler : StartDetached;
}

bool LoadProfilesConfig(QMap<QString, QJsonValue> &profiles, QString *error)
{
    profiles.clear();
    QFile file(ProfilesFile());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (error)
            *error = parse.errorString();
        AddFixedMembers(profiles);
        return false;
    }
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("Profile config is malformed");
        AddFixedMembers(profiles);
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() == ShowAtStartKey() || IsValidProfileKey(it.key()))
            profiles.insert(it.key(), it.value());
        else if (it.key() != DefaultProfileKey())
            qWarning().noquote() << QStringLiteral("Profile key ignored:") << it.key();
    }
    AddFixedMembers(profiles);
    return true;
}

bool SaveProfilesConfig(const QMap<QString, QJsonValue> &profiles, QString *error)
{
    QJsonObject root;
    for (auto it = profiles.begin(); it != profiles.end(); ++it)
        if (it.key() != DefaultProfileKey())
            root.insert(it.key(), it.value());
    const QString path = ProfilesFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("Unable to write %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

bool FindActiveProfile(QString &key, QString &name, QString &icon, bool &isDefault)
{
    key = DefaultProfileKey();
    name = QStringLiteral("Default");
    icon = DefaultProfileIcon();
    isDefault = true;
    QMap<QString, QJsonValue> profiles;
    QString error;
    if (!LoadProfilesConfig(profiles, &error)) {
        qWarning().noquote() << QStringLiteral("Error loading profiles:") << error;
        return false;
    }
    const QString folder = CleanFolder(SettingsFolder());
    if (folder == CleanFolder(ProfilesFolder(QString()))) {
        qInfo().noquote() << QStringLiteral("Using the core prefs dir");
        return true;
    }
    const QString last = QFileInfo(folder).fileName();
    if (!IsValidProfileKey(last) || !profiles.contains(last)) {
        qWarning().noquote() << QStringLiteral("Not using a managed prefs dir:") << folder;
        return false;
    }
    const QJsonObject entry = profiles.value(last).toObject();
    key = last;
    name = entry.value(QStringLiteral("name")).toString();
    icon = entry.value(QStringLiteral("icon")).toString();
    isDefault = false;
    return true;
}

QString NewProfileKey()
{
    QString text = QString::fromLatin1(QUuid::createUuid().toString().toUtf8().toBase64());
    static const QRegularExpression other(QStringLiteral("[^a-zA-Z0-9]+"));
    text.remove(other);
    if (text.size() > 8)
        text = text.mid(QRandomGenerator::global()->bounded(text.size() - 8), 8);
    return text;
}

bool EnsureProfileDir(const QString &key)
{
    if (!key.isEmpty() && !IsValidProfileKey(key))
        return false;
    const QString folder = ProfilesFolder(key);
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

bool DuplicateProfile(const QString &sourceKey, QMap<QString, QJsonValue> &profiles, QString &newKey,
                      QString &error)
{
    newKey = NewProfileKey();
    if (!EnsureProfileDir(sourceKey)) {
        error = QStringLiteral("Source profile directory does not exist!");
        return false;
    }
    if (!EnsureProfileDir(newKey)) {
        error = QStringLiteral("Unable to create new profile directory!");
        return false;
    }
    const QString source = ProfilesFolder(sourceKey) + QStringLiteral("//prefs.ini");
    if (QFileInfo::exists(source) && !QFile::copy(source, ProfilesFolder(newKey) + QStringLiteral("//prefs.ini"))) {
        error = QStringLiteral("Error while copying the preferences!");
        return false;
    }
    const QJsonObject from = profiles.value(sourceKey).toObject();
    profiles.insert(newKey, QJsonObject{{QStringLiteral("name"), from.value(QStringLiteral("name"))},
                                        {QStringLiteral("icon"), from.value(QStringLiteral("icon"))}});
    return true;
}

bool DeleteProfileDir(const QString &key, QMap<QString, QJsonValue> &profiles, QString &error)
{
    // The default profile is the configuration folder itself: never removed from here.
    if (!IsValidProfileKey(key)) {
        error = QStringLiteral("Error while removing profile directory!");
        return false;
    }
    QDir folder(ProfilesFolder(key));
    if (folder.exists() && !folder.removeRecursively()) {
        error = QStringLiteral("Error while removing profile directory!");
        return false;
    }
    profiles.remove(key);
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
    if (!key.isEmpty() && !IsValidProfileKey(key))
        return false;
    return LaunchNewInstance(ProfilesFolder(key), keepArguments, QString());
}
