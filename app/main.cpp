// Program entry. The main window is not built yet: start-up runs as far as the engine
// reaches, then says so and ends cleanly.
#include "core/platform/DebugLog.h"
#include "core/platform/FileAssociation.h"
#include "core/platform/Folders.h"
#include "core/platform/LogHandler.h"
#include "core/platform/TimerResolution.h"
#include "core/state/AppState.h"
#include "core/prefs/InstanceSettings.h"
#include "laser/galvo/Protocol_JCZFiber.h"

#include <QCoreApplication>
#include <QDebug>
#include <cstdio>
#include <cstring>

namespace {
const char kApplicationName[] = "KerfXpert";
const char kVersion[] = "1.6.03";
}

int main(int argc, char *argv[])
{
    InstallLogHandler();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0)
            SetDebugLog(true);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));

    // The instance settings are taken only when their file loads.
    auto *instance = new InstanceSettings;
    InstanceSettings loaded;
    if (loaded.Load(SettingsFolder() + QLatin1Char('/') + QString::fromLatin1(InstanceSettings::FileName)))
        instance->CopyFrom(loaded);
    App().InstanceSettings = instance;

    // Device types whose protocols live above the protocol framework.
    RegisterJCZFiberProtocol();

    LoadTimerFunctions();
    qDebug() << "Timer functions linked";
    RepairFileAssociation();
    qDebug() << "File associations set";

    std::printf("%s %s: the engine is built; the main window is not built yet.\n",
                kApplicationName, kVersion);

    UnloadTimerFunctions();
    App().InstanceSettings = nullptr;
    delete instance;
    SetDebugLog(false);
    return 0;
}
