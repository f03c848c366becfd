#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

// Preference profiles: settings folders listed in "profiles.json" of the per-user
// configuration folder (ProfilesFile), each opened by a new copy of the program.

// Member names of "profiles.json" that are not profile folders, and the default profile.
const QString &DefaultProfileKey();  // "**default**"
QString DefaultProfileName();        // "Default", translated at each call
const QString &DefaultProfileIcon(); // "profile_logo"
const QString &ShowAtStartKey();     // "**ShowAtStart**"

// A profile key names a folder under the profiles folder: ASCII letters, digits, "_" and
// "-" only, so that no key reaches outside it.
bool IsValidProfileKey(const QString &key);

// Reads "profiles.json": profile key -> {"name", "icon"}, plus the boolean
// "**ShowAtStart**". A missing file is success with an empty map. A file that does not
// parse, or whose root is not an object ("Profile config is malformed"), is false with
// *error. After any read the map holds "**default**" and "**ShowAtStart**". Members whose
// key is not a valid profile key are left out (and logged).
bool LoadProfilesConfig(QMap<QString, QJsonValue> &profiles, QString *error);
// Writes the map without "**default**" to "profiles.json" (indented, replaced whole).
bool SaveProfilesConfig(const QMap<QString, QJsonValue> &profiles, QString *error);

// Which profile the settings folder belongs to. Starts from the default profile ("**default**",
// "Default", "profile_logo", isDefault set); true for the per-user folder itself or for a
// folder whose last component is a listed profile key (then isDefault is cleared).
bool FindActiveProfile(QString &key, QString &name, QString &icon, bool &isDefault);

// Eight random ASCII letters and digits.
QString NewProfileKey();
// The profile's folder exists afterwards (created with its parents when missing).
bool EnsureProfileDir(const QString &key);
// Makes a new profile folder holding a copy of the source's "prefs.ini" and stores an
// entry with the source's name and icon under the new key in the map.
bool DuplicateProfile(const QString &sourceKey, QMap<QString, QJsonValue> &profiles, QString &newKey,
                      QString &error);
// Removes the profile's folder with its content, then the key from the map. The default
// profile and invalid keys are refused.
bool DeleteProfileDir(const QString &key, QMap<QString, QJsonValue> &profiles, QString &error);

// Starts another copy of the program: the current arguments (without the program path,
// "--forcenew" and "--prefsdir" with its folder) when keepArguments, "--forcenew", then
// "--prefsdir" and the folder when one is given, then the file when not keeping the
// arguments and one is given. The arguments go to the program as a list, never a shell.
bool LaunchNewInstance(const QString &settingsFolder, bool keepArguments, const QString &file);
// LaunchNewInstance with the profile's folder (ProfilesFolder of the key; the empty key is
// the default profile). An invalid key starts nothing.
bool LaunchWithProfile(const QString &key, bool keepArguments);
// The arguments LaunchNewInstance passes.
QStringList NewInstanceArguments(const QStringList &current, const QString &settingsFolder,
                                 bool keepArguments, const QString &file);

// Starts the program with the arguments (QProcess::startDetached unless replaced: tests).
using LaunchHandler = bool (*)(const QString &program, const QStringList &arguments);
void SetLaunchHandler(LaunchHandler handler);
