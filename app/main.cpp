// Program entry. The main window is not built yet: start-up runs as far as the engine
// reaches, then says so and ends cleanly.
#include "app/StartupArguments.h"
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/platform/FileAssociation.h"
#include "core/platform/Folders.h"
#include "core/platform/LogHandler.h"
#include "core/platform/TimerResolution.h"
#include "core/state/AppState.h"
#include "core/prefs/InstanceSettings.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/VendorGCodeProtocols.h"
#include "laser/galvo/Protocol_JCZFiber.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace {
const char kApplicationName[] = "KerfXpert";
const char kVersion[] = "1.6.03";
}

int main(int argc, char *argv[])
{
    InstallLogHandler();
    bool debugLog = false;
    for (int i = 1; i < argc; ++i)
        debugLog = debugLog || std::strcmp(argv[i], "-d") == 0;
    if (debugLog)
        SetDebugLog(true);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));

    // Qt has taken its own options out of the arguments by now.
    const StartupArguments options = ParseStartupArguments(QCoreApplication::arguments().mid(1));
    const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    if (!options.error.isEmpty() || options.help || options.version) {
        if (!options.error.isEmpty())
            std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kApplicationName,
                         qPrintable(options.error), qPrintable(program));
        else if (options.help)
            std::fputs(qPrintable(StartupUsage(program)), stdout);
        else
            std::printf("%s %s\n", kApplicationName, kVersion);
        SetDebugLog(false);
        return options.error.isEmpty() ? 0 : 2;
    }

    // The instance settings are taken only when their file loads.
    auto *instance = new InstanceSettings;
    InstanceSettings loaded;
    if (loaded.Load(SettingsFolder() + QLatin1Char('/') + QString::fromLatin1(InstanceSettings::FileName)))
        instance->CopyFrom(loaded);
    App().InstanceSettings = instance;

    LoadTimerFunctions();
    if (DebugLogging)
        qDebug() << "Timer functions linked";
    // A copy in a build folder would leave the desktop opening projects with a program
    // that goes with the next clean build.
    if (options.registerFileTypes || !RunsFromBuildFolder(QCoreApplication::applicationFilePath())) {
        RepairFileAssociation();
        if (DebugLogging)
            qDebug() << "File associations set";
    } else if (DebugLogging) {
        qDebug() << "File associations left alone: the program runs from a build folder";
    }
    // Device types whose protocols live above the protocol framework.
    RegisterDspProtocols();
    RegisterVendorGCodeProtocols();
    RegisterJCZFiberProtocol();

    std::printf("%s %s: the engine is built; the main window is not built yet.\n",
                kApplicationName, kVersion);
    // Kept for the main window, which opens them once it exists.
    for (const QString &file : options.files)
        std::printf("%s opens once the main window exists.\n", qPrintable(QFileInfo(file).absoluteFilePath()));

    UnloadTimerFunctions();
    App().InstanceSettings = nullptr;
    delete instance;
    SetDebugLog(false);
    return 0;
}
