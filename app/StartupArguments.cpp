/*
 * Turns the command line into a StartupArguments record in one pass, and supplies the usage text
 * and the path resolution that go with it. Parsing only records what was asked and leaves acting
 * on it to the caller. File names are kept as typed, so they still need CommandLineFilePath to
 * become absolute.
 */
#include "app/StartupArguments.h"

#include <QDir>
#include <QFileInfo>

StartupArguments ParseStartupArguments(const QStringList &arguments)
{
    StartupArguments a;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // After "--" everything is a file: "-- -d" adds the file "-d" and leaves debugLog false.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            a.files.append(arg);
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("-d")) {
            a.debugLog = true;
        } else if (arg == QLatin1String("--forcenew")) {
            a.forceNew = true;
        } else if (arg == QLatin1String("--register-file-types")) {
            a.registerFileTypes = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            a.help = true;
        } else if (arg == QLatin1String("-v") || arg == QLatin1String("--version")) {
            a.version = true;
        } else if (arg == QLatin1String("--prefsdir")) {
            // As the settings folder reads it: a last "--prefsdir" without a folder is ignored.
            if (i + 1 < arguments.size())
                a.prefsDir = arguments.at(++i);
        } else if (arg == QLatin1String("--crash-report")) {
            // Given by the crash handler to the copy it starts, not by users.
            a.crashReport = true;
            // The next argument is taken whatever it looks like, even with a leading dash. An
            // empty one, or none, leaves crashLog empty while crashReport is still set.
            if (i + 1 < arguments.size())
                a.crashLog = arguments.at(++i);
        } else if (a.error.isEmpty()) {
            // Parsing goes on after an unknown option: "-x -v -y" reports "-x" and still sets
            // version.
            a.error = QStringLiteral("unknown option '%1'").arg(arg);
        }
    }
    return a;
}

QString StartupUsage(const QString &program)
{
    return QStringLiteral(
               "Usage: %1 [options] [project file]\n"
               "Designs work for laser cutters and engravers and runs it on the machines.\n"
               "\n"
               "Options:\n"
               "  -d                     write a debug log (KerfXpertLog.txt in the documents folder)\n"
               "  --forcenew             start a new copy even when one is running\n"
               "  --prefsdir <folder>    keep the settings in <folder>\n"
               "  --register-file-types  register the project file types for this program, also\n"
               "                         when it runs from a build folder\n"
               "  -h, --help             show this help and exit\n"
               "  -v, --version          show the version and exit\n")
        .arg(program);
}

QString CommandLineFilePath(const QString &argument)
{
    QString path = argument;
    if (path == QLatin1String("~"))
        path = QDir::homePath();
    else if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // A relative path is resolved against the current folder; the file need not exist.
    return QFileInfo(path).absoluteFilePath();
}
