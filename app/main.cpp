// Program entry: start-up services, the single-instance hand-off, the splash and the main
// window's event loop.
#include "app/CrashHandler.h"
#include "app/CrashMessageBox.h"
#include "app/KXApplication.h"
#include "app/ProfileChooser.h"
#include "app/SingleInstance.h"
#include "app/StartupArguments.h"
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/platform/FileAssociation.h"
#include "core/platform/Folders.h"
#include "core/platform/LogHandler.h"
#include "core/platform/TimerResolution.h"
#include "core/state/AppState.h"
#include "core/undo/UndoStack.h"
#include "core/prefs/InstanceSettings.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/SupportData.h"
#include "core/projectio/ProjectFile.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/VendorGCodeProtocols.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/mainwindow/HelpController.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/FirstRunController.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QSplashScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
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

    KXApplication app(argc, argv);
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

    if (options.crashReport) {
        ShowCrashReport(options.crashLog);
        SetDebugLog(false);
        return 0;
    }

    // Unless told otherwise, a file for a copy that already runs is handed to it.
    if (!options.forceNew) {
        SetFirstInstance(NoInstanceRunning());
        // A first copy has nobody to hand to; asking again would probe the lock again, and a
        // probe that finds no copy syncs a lock file of its own.
        if (!IsFirstInstance() && !options.files.isEmpty()
            && SendToRunningInstance(QCoreApplication::arguments().mid(1), options.files.last())) {
            qCDebug(lcKerfXpert) << "2nd instance detected";
            SetDebugLog(false);
            return 0;
        }
    }
    qCDebug(lcKerfXpert) << "No 2nd instance detected";
    // Opened as the window first shows, whatever the first-run prompt then does; a
    // project's bytes are read while the program starts and the window is built, the project
    // while the splash has to stay up anyway.
    const QString startFile = options.files.isEmpty() ? QString()
                                                       : CommandLineFilePath(options.files.last());
    // Taken on a thread: the lock file's sync would hold up the splash.
    StartTakingInstanceLock();
    if (!startFile.isEmpty())
        ReadProjectBytesAhead(startFile);
    InstallCrashHandler(CrashLogPath());

    // The instance settings are taken only when their file loads.
    auto *instance = new InstanceSettings;
    InstanceSettings loaded;
    if (loaded.Load(SettingsFolder() + QLatin1Char('/') + QString::fromLatin1(InstanceSettings::FileName)))
        instance->CopyFrom(loaded);
    App().InstanceSettings = instance;

    LoadTimerFunctions();
    qCDebug(lcKerfXpert) << "Timer functions linked";
    // A copy in a build folder would leave the desktop opening projects with a program
    // that goes with the next clean build.
    if (options.registerFileTypes || !RunsFromBuildFolder(QCoreApplication::applicationFilePath())) {
        RepairFileAssociation();
        qCDebug(lcKerfXpert) << "File associations set";
    } else if (DebugLogging) {
        qCDebug(lcKerfXpert) << "File associations left alone: the program runs from a build folder";
    }
    // Device types whose protocols live above the protocol framework.
    RegisterDspProtocols();
    RegisterVendorGCodeProtocols();
    RegisterJCZFiberProtocol();

    auto cleanUp = [instance] {
        ReleaseInstanceLock();
        UnloadTimerFunctions();
        App().InstanceSettings = nullptr;
        delete instance;
        SetDebugLog(false);
    };
    if (ChooserStartedAnotherCopy()) {
        cleanUp();
        return 0;
    }

    QPixmap picture(QStringLiteral(":/res/graphics/KERFXPERT_Splash.png"));
    if (picture.isNull()) {
        picture = QPixmap(820, 462);
        picture.fill(QColor(40, 44, 52));
        QPainter painter(&picture);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Sans"), 36, QFont::Bold));
        painter.drawText(picture.rect(), Qt::AlignCenter,
                         QStringLiteral("%1 %2").arg(QLatin1String(kApplicationName), QLatin1String(kVersion)));
    }
    QSplashScreen splash(picture.scaled(820, 462, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QApplication::setApplicationDisplayName(
        QStringLiteral("%1 %2").arg(QLatin1String(kApplicationName), QLatin1String(kVersion)));
    QElapsedTimer shown;
    shown.start();
    splash.show();
    QCoreApplication::processEvents();
    qCDebug(lcKerfXpert) << "Splash shown";

    int result = 0;
    {
        MainWindow window;
        window.Host().AutoSaves().SetFirstInstance(IsFirstInstance());
        window.Host().Help().SetAutomaticUpdateCheck(true);
        window.Host().FirstRun().UseDeviceDialogs();
        window.Host().undoChanged = [] { SetCrashUndoText(CrashUndoText(ProgramUndoStack())); };
        if (const Prefs *prefs = Prefs::Singleton())
            SetCrashSupportData(BuildSupportData(QLatin1String(kVersion), *prefs).toLatin1());
        qCDebug(lcKerfXpert) << "Main window created";
        // The splash stays up at least 1.25 s.
        const qint64 splashNs = 1250000000LL;
        bool opened = false;
        if (!startFile.isEmpty()) {
            window.Host().Files().ReadProjectAhead(
                startFile, QDeadlineTimer(std::max<qint64>(0, splashNs - shown.nsecsElapsed()) / 1000000));
            // A read that opens without a word opens now, while the splash has to stay up;
            // any other as the window first shows.
            opened = window.Host().Files().OpenReadAheadQuietly(startFile);
            // The index of the design's shapes, which the first paint walks in place of the
            // shape list, is built in the splash's time too.
            if (opened)
                DocumentShapeIndex();
        }
        // To the end of the splash's time, not past it.
        for (qint64 left = splashNs - shown.nsecsElapsed(); left > 0; left = splashNs - shown.nsecsElapsed())
            QThread::usleep(std::max<qint64>(1, left / 1000));
        // The lock had the splash's time to be taken.
        if (InstanceLockTaken() && DebugLogging)
            qCDebug(lcKerfXpert) << "Mutex created";
        if (!startFile.isEmpty() && !opened)
            window.Host().OpenAtStart(startFile);
        window.show();
        qCDebug(lcKerfXpert) << "Main window shown";
        // Closed now: waiting for the window to be exposed would run the first showing's
        // work (the first start's help, a file's questions) under the splash.
        splash.close();
        result = app.exec();
    }
    cleanUp();
    return result;
}
