#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// Preference profiles: settings folders listed in "profiles.json", each opened by a new
// copy of the program.

// Reads "profiles.json" of the settings folder: profile key -> {"name", "icon"}, plus the
// boolean "**ShowAtStart**". False with *error ("Profile config is malformed") when the file
// is not a JSON object; a missing file is an empty map.
bool LoadProfilesConfig(QMap<QString, QJsonValue> &profiles, QString *error,
                        const QString &settingsFolder = QString());

// Starts another copy of the program: the current arguments (without the program path,
// "--forcenew" and "--prefsdir" with its folder) when keepArguments, "--forcenew", then
// "--prefsdir" and the folder when one is given, then the file when not keeping the
// arguments and one is given.
bool LaunchNewInstance(const QString &settingsFolder, bool keepArguments, const QString &file);
// LaunchNewInstance with the profile's folder (ProfilesFolder of the key).
bool LaunchWithProfile(const QString &key, bool keepArguments);
// The arguments LaunchNewInstance passes.
QStringList NewInstanceArguments(const QStringList &current, const QString &settingsFolder,
                                 bool keepArguments, const QString &file);

// Starts the program with the arguments (QProcess::startDetached unless replaced: tests).
using LaunchHandler = bool (*)(const QString &program, const QStringList &arguments);
void SetLaunchHandler(LaunchHandler handler);
