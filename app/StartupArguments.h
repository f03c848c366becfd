#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of a start.
struct StartupArguments
{
    bool debugLog = false;          // "-d": the debug log
    bool forceNew = false;          // "--forcenew": no hand-off to a running copy
    bool registerFileTypes = false; // "--register-file-types": also from a build folder
    bool help = false;
    bool version = false;
    QString prefsDir;               // "--prefsdir" folder; read again by SettingsFolder
    bool crashReport = false;       // "--crash-report <log>": the crash handler's message
    QString crashLog;               // its log, empty when none was written
    QStringList files;              // project files to open, for the main window
    QString error;                  // the first argument that makes no sense; empty when none
};

// Reads the arguments after the program path.
StartupArguments ParseStartupArguments(const QStringList &arguments);
// The text of "--help".
QString StartupUsage(const QString &program);
// A file named on the command line as an absolute path: a leading "~" or "~/" (left
// unexpanded by a launcher or a quoted argument) stands for the home folder; a "~" anywhere
// else is part of the name.
QString CommandLineFilePath(const QString &argument);
