// The command line of the program, and what a start leaves behind, run as a user would.
#include "app/StartupArguments.h"
#include "core/platform/FileAssociation.h"
#include "tests/support/OtherUserSender.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDateTime>
#include <QTime>
#include <QImage>
#include <QSet>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QVector>
#include <QRegularExpression>
#include <QRect>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

namespace {

const QString kProgram = QStringLiteral(KX_APP_BIN_DIR "/KerfXpert");

struct ProgramRun
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the program in a home of its own; nothing of the user's is read or written. Its
// command port is the one given, else a free one (as the test sandbox says).
ProgramRun Start(const QString &home, const QStringList &args, const QString &workingDir = QString(),
                 quint16 commandPort = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX_COMMAND_PORT"), QString::number(commandPort));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("KX_SETTINGSFOLDER"), home + QStringLiteral("/settings"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workingDir.isEmpty() ? home : workingDir);
    p.start(kProgram, args);
    ProgramRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(StartupArguments, ReadsTheOptionsAndKeepsTheFiles)
{
    const StartupArguments a = ParseStartupArguments(
        {"-d", "--prefsdir", "/tmp/p", "plate.kxpt", "--forcenew", "--", "-odd.kxpt"});
    EXPECT_TRUE(a.debugLog);
    EXPECT_TRUE(a.forceNew);
    EXPECT_FALSE(a.help || a.version || a.registerFileTypes);
    EXPECT_EQ(a.prefsDir, "/tmp/p");
    EXPECT_EQ(a.files, QStringList({"plate.kxpt", "-odd.kxpt"}));
    EXPECT_TRUE(a.error.isEmpty());
    EXPECT_TRUE(ParseStartupArguments({"--help"}).help);
    EXPECT_TRUE(ParseStartupArguments({"-v"}).version);
    EXPECT_TRUE(ParseStartupArguments({"--register-file-types"}).registerFileTypes);
    EXPECT_TRUE(ParseStartupArguments({"--prefsdir"}).prefsDir.isEmpty()); // ignored, as the settings folder does
    EXPECT_EQ(ParseStartupArguments({"a.kxpt", "--bogus", "-x"}).error, "unknown option '--bogus'");
}

TEST(Startup, HelpVersionAndUnknownOptions)
{
    const QString home = kxtest::MakeTempFolder("start-help");
    const ProgramRun help = Start(home, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: KerfXpert [options] [project file]\n")) << help.out.constData();
    EXPECT_TRUE(help.out.contains("--version"));
    const ProgramRun version = Start(home, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "KerfXpert 1.6.03\n");
    const ProgramRun bogus = Start(home, {"--bogus"});
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_EQ(bogus.err, "KerfXpert: unknown option '--bogus'\nTry 'KerfXpert --help'.\n");
    EXPECT_TRUE(bogus.out.isEmpty());
}

// The running program in a home of its own, shown on the offscreen platform (or the
// display given); ended when the object goes.
struct RunningProgram
{
    // The command port is the one given, else a free one (as the test sandbox says). A first
    // start has no preferences at all.
    RunningProgram(const QString &home, const QStringList &args, const QString &platform = "offscreen",
                   quint16 commandPort = 0, bool firstStart = false)
    {
        // An installation that has a machine already: a fresh one starts with the modal
        // device prompt, under which the window takes no commands.
        if (!firstStart)
            kxtest::WriteFileBytes(home + "/settings/prefs.ini",
                                   "{\"DefaultDevice\": 0, \"DeviceList\": [{\"Name\": \"No Machine\", "
                                   "\"Type\": \"None\", \"DisplayName\": \"No Machine\", \"GUID\": \"startupdev\"}]}");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("KX_SETTINGSFOLDER", home + "/settings");
        env.insert("KX_COMMAND_PORT", QString::number(commandPort));
        if (!platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", platform);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home);
        process.start(kProgram, args);
        process.waitForStarted();
        lock = home + "/settings/KerfXpertMutex.lock";
    }
    // Waits until the window is up (the splash lasts 1.25 s), for at most 30 s.
    bool WaitShown()
    {
        for (int i = 0; i < 600; ++i) {
            if (QFile::exists(lock) && QDateTime::currentMSecsSinceEpoch() - started > 1600)
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(50);
        }
        return false;
    }
    // The free command port the window took, from its debug log (started with "-d"); 0 when
    // none was logged in time.
    quint16 CommandPort(const QString &home)
    {
        quint16 port = 0;
        WaitFor([&] {
            const QByteArray log = kxtest::ReadFileBytes(home + "/Documents/KerfXpertLog.txt");
            const int at = log.indexOf("D: Command port ");
            if (at >= 0 && log.indexOf('\n', at) > at)
                port = quint16(log.mid(at + 16, log.indexOf('\n', at) - at - 16).trimmed().toUInt());
            return port != 0 || process.state() == QProcess::NotRunning;
        }, 15000);
        return port;
    }
    ~RunningProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
    QString lock;
    qint64 started = QDateTime::currentMSecsSinceEpoch();
};

TEST(Startup, PlainStartShowsTheWindowAndRegistersNothingFromABuildFolder)
{
    ASSERT_TRUE(RunsFromBuildFolder(kProgram));
    const QString home = kxtest::MakeTempFolder("start-plain");
    RunningProgram run(home, {});
    ASSERT_TRUE(run.WaitShown());
    EXPECT_EQ(run.process.state(), QProcess::Running);
    EXPECT_FALSE(QDir(home + "/data").exists()) << "registered from a build folder unasked";
    EXPECT_FALSE(QFile::exists(home + "/Documents/KerfXpertLog.txt"));
}

TEST(Startup, DebugLinesReachTheLogWhileTheProgramRuns)
{
    const QString home = kxtest::MakeTempFolder("start-debug");
    RunningProgram run(home, {"-d"});
    ASSERT_TRUE(run.WaitShown());
    // The window flushes the log every 250 ms.
    QByteArray log;
    WaitFor([&] {
        log = kxtest::ReadFileBytes(home + "/Documents/KerfXpertLog.txt");
        return log.contains("D: Main window shown");
    }, 10000);
    EXPECT_TRUE(log.contains("D: Timer functions linked")) << log.constData();
    EXPECT_TRUE(log.contains("D: File associations left alone: the program runs from a build folder"));
    EXPECT_TRUE(log.contains("D: Main window shown"));
    // Start-up order, and the splash stays up at least 1.25 s.
    auto timeOf = [&log](const char *line) {
        const int at = log.indexOf(line);
        const int start = log.lastIndexOf('\n', at) + 1;
        const QTime t = QTime::fromString(QString::fromLatin1(log.mid(start, 12)), "hh:mm:ss.zzz");
        return at < 0 || !t.isValid() ? -1 : t.msecsSinceStartOfDay();
    };
    const int splash = timeOf("D: Splash shown"), created = timeOf("D: Main window created"),
              shown = timeOf("D: Main window shown");
    ASSERT_GE(splash, 0);
    EXPECT_LE(splash, created);
    EXPECT_GE(shown - splash, 1250) << log.constData();
    // The lock is taken under the splash, before the window shows.
    EXPECT_GE(log.indexOf("D: Mutex created"), 0);
    EXPECT_LT(log.indexOf("D: Mutex created"), log.indexOf("D: Main window shown"));
}

// A project named at start whose open has nothing to say opens under the splash, before
// the window shows; one with notes to show opens as the window first shows, as before.
TEST(Startup, ANamedProjectOpensUnderTheSplashUnlessItsOpenHasSomethingToSay)
{
    const struct
    {
        const char *name;
        const char *notes;
        bool early;
    } cases[] = {
        {"plain", "", true},
        {"notes", "<Notes ShowOnLoad=\"1\" Notes=\"read me\"/>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = kxtest::MakeTempFolder(QStringLiteral("start-named-%1").arg(QLatin1String(c.name)));
        const QString project = home + "/start.kxpt2";
        kxtest::WriteFileBytes(project, kxtest::TrianglesProject(50, c.notes));
        RunningProgram run(home, {"-d", "--forcenew", project});
        ASSERT_TRUE(run.WaitShown());
        QByteArray log;
        WaitFor([&] {
            log = kxtest::ReadFileBytes(home + "/Documents/KerfXpertLog.txt");
            return log.contains("D: Main window showing") && log.contains("Open project:");
        }, 10000);
        const int opened = log.indexOf("Open project: " + QFileInfo(project).absoluteFilePath().toLocal8Bit());
        ASSERT_GE(opened, 0) << log.constData();
        EXPECT_EQ(log.indexOf("Open project:", opened + 1), -1) << "opened twice";
        EXPECT_EQ(opened < log.indexOf("D: Main window shown"), c.early) << log.constData();
        EXPECT_EQ(opened > log.indexOf("D: Main window showing"), !c.early) << log.constData();
    }
}

TEST(Startup, ASecondCopyHandsItsFileToTheFirstAndExits)
{
    const QString home = kxtest::MakeTempFolder("start-handoff");
    RunningProgram first(home, {"-d"});
    ASSERT_TRUE(first.WaitShown());
    QFile svg(home + "/drop.svg");
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" viewBox=\"0 0 50 50\">"
              "<rect x=\"5\" y=\"5\" width=\"20\" height=\"20\" fill=\"none\" stroke=\"#000\"/></svg>");
    svg.close();
    const quint16 port = first.CommandPort(home);
    ASSERT_NE(port, 0);
    const ProgramRun second = Start(home, {"drop.svg"}, QString(), port);
    EXPECT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_EQ(first.process.state(), QProcess::Running);
    QByteArray log;
    for (int i = 0; i < 200 && !log.contains("Open project:"); ++i) {
        QThread::msleep(100);
        log = kxtest::ReadFileBytes(home + "/Documents/KerfXpertLog.txt");
    }
    EXPECT_TRUE(log.contains("Open project: " + QFileInfo(home + "/drop.svg").absoluteFilePath().toLocal8Bit()))
        << log.constData();
}

TEST(StartupArguments, ATildeAtTheStartMeansTheHomeFolder)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(CommandLineFilePath("~"), home);
    EXPECT_EQ(CommandLineFilePath("~/plates/a.kxpt"), home + "/plates/a.kxpt");
    // Elsewhere a tilde is part of the name.
    EXPECT_EQ(CommandLineFilePath("/srv/a~1/b~.kxpt"), "/srv/a~1/b~.kxpt");
    EXPECT_EQ(CommandLineFilePath("b~.kxpt"), QDir::current().absoluteFilePath("b~.kxpt"));
    EXPECT_EQ(CommandLineFilePath("~other/a.kxpt"), QDir::current().absoluteFilePath("~other/a.kxpt"));
}

TEST(Startup, ASecondCopyHandsAPathWithATildeOverExpanded)
{
    const QString home = kxtest::MakeTempFolder("start-tilde");
    RunningProgram first(home, {"-d"});
    ASSERT_TRUE(first.WaitShown());
    QDir().mkpath(home + "/plates");
    QFile svg(home + "/plates/tilde~name.svg");
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" viewBox=\"0 0 50 50\">"
              "<rect x=\"5\" y=\"5\" width=\"20\" height=\"20\" fill=\"none\" stroke=\"#000\"/></svg>");
    svg.close();
    const quint16 port = first.CommandPort(home);
    ASSERT_NE(port, 0);
    // Run from another folder, as a launcher would: only the home folder makes the path.
    const ProgramRun second = Start(home, {"~/plates/tilde~name.svg"}, home + "/plates", port);
    EXPECT_EQ(second.exitCode, 0) << second.err.constData();
    QByteArray log;
    for (int i = 0; i < 200 && !log.contains("Open project:"); ++i) {
        QThread::msleep(100);
        log = kxtest::ReadFileBytes(home + "/Documents/KerfXpertLog.txt");
    }
    EXPECT_TRUE(log.contains("Open project: " + QFileInfo(home + "/plates/tilde~name.svg").absoluteFilePath().toLocal8Bit()))
        << log.constData();
}

TEST(Startup, TheCommandPortOfAnotherUserGetsNoFileAndTheCopyRunsOnItsOwn)
{
    if (!kxtest::CanActAsOtherUser())
        GTEST_SKIP() << "only root can run a program as another user";
    // Another user's window holds the machine's command port.
    kxtest::OtherUserListener theirs(0, 8000, "mine.svg");
    ASSERT_TRUE(theirs.Bound());
    const QString home = kxtest::MakeTempFolder("start-other-user");
    RunningProgram first(home, {"-d"}, "offscreen", theirs.Port());
    ASSERT_TRUE(first.WaitShown());
    QFile svg(home + "/mine.svg");
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" viewBox=\"0 0 50 50\">"
              "<rect x=\"5\" y=\"5\" width=\"20\" height=\"20\" fill=\"none\" stroke=\"#000\"/></svg>");
    svg.close();
    // This user's copy runs: the second copy's file is not handed to the other user's port,
    // the second copy opens a window of its own instead.
    RunningProgram second(home, {"mine.svg"}, "offscreen", theirs.Port());
    EXPECT_FALSE(second.process.waitForFinished(3000))
        << "the second copy ended, its file handed on: "
        << second.process.readAllStandardError().constData();
    EXPECT_FALSE(theirs.Received());
}

namespace {

// The arguments of a copy of the program started with "--crash-report" in this home, polled
// for up to five seconds; empty when none appears.
QStringList CrashReportArguments(const QString &home, qint64 *pid)
{
    const QByteArray homeVariable = "HOME=" + home.toLocal8Bit();
    for (int i = 0; i < 100; ++i) {
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 found = entry.toLongLong(&isPid);
            if (!isPid)
                continue;
            const QList<QByteArray> env = kxtest::ReadFileBytes("/proc/" + entry + "/environ").split('\0');
            if (!env.contains(homeVariable))
                continue;
            QList<QByteArray> raw = kxtest::ReadFileBytes("/proc/" + entry + "/cmdline").split('\0');
            if (!raw.isEmpty() && raw.last().isEmpty())
                raw.removeLast(); // the terminator of the last argument
            if (raw.size() < 2 || raw[1] != "--crash-report")
                continue;
            QStringList args;
            for (const QByteArray &a : raw)
                args << QString::fromLocal8Bit(a);
            *pid = found;
            return args;
        }
        QThread::msleep(50);
    }
    return {};
}

} // namespace

// A crash writes the crash log and ends the program; a new copy of it shows the crash
// message, naming the log: on the desktop, or in the settings folder on a home without one.
TEST(Startup, ACrashWritesTheCrashLogAndShowsTheCrashMessage)
{
    // The message's copy outlives the crashed one; it comes to this process to be reaped.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct EndSubreaper
    {
        ~EndSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } endSubreaper;
    for (bool desktop : {true, false}) {
        const QString home = kxtest::MakeTempFolder("start-crash");
        const QString desktopLog = home + "/Desktop/KerfXpert_Crash_Log.txt";
        const QString logPath = desktop ? desktopLog : home + "/settings/KerfXpert_Crash_Log.txt";
        if (desktop)
            QDir().mkpath(home + "/Desktop");
        RunningProgram run(home, {"--forcenew", "-d"});
        ASSERT_TRUE(run.WaitShown());
        // The status tick flushes the debug log; a busy machine may take a while to the first.
        const QString debugLog = home + "/Documents/KerfXpertLog.txt";
        for (int i = 0; i < 400 && !kxtest::ReadFileBytes(debugLog).contains("D: Show window complete"); ++i)
            QThread::msleep(50);
        ::kill(pid_t(run.process.processId()), SIGSEGV);
        ASSERT_TRUE(run.process.waitForFinished(10000));
        EXPECT_EQ(run.process.exitStatus(), QProcess::CrashExit);
        qint64 report = 0;
        const QStringList args = CrashReportArguments(home, &report);
        struct EndReport
        {
            qint64 pid;
            ~EndReport()
            {
                if (pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0)
                    ::waitpid(pid_t(pid), nullptr, 0);
            }
        } endReport{report};
        ASSERT_EQ(args.size(), 3) << "desktop " << desktop;
        EXPECT_EQ(QFileInfo(args[0]).fileName(), "KerfXpert");
        EXPECT_EQ(args[2], logPath);
        // It stays up with its message box.
        QThread::msleep(300);
        EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(report)));
        EXPECT_FALSE(QDir(home + "/Desktop").exists() && !desktop);
        const QByteArray log = kxtest::ReadFileBytes(logPath);
        EXPECT_TRUE(log.startsWith("Crash Log Stack Trace for KerfXpert v1.6.03:\n\n ")) << log.constData();
        EXPECT_TRUE(log.contains("\n\nUndo Stack:\n"));
        EXPECT_TRUE(log.contains("\n\nRedo Stack:\n"));
        // The debug log kept its last lines.
        EXPECT_TRUE(kxtest::ReadFileBytes(debugLog).contains("D: Show window complete"));
    }
}

TEST(Startup, UnderXvfbTheWindowShowsAndAScreenshotIsKept)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xwd = QStandardPaths::findExecutable("xwd");
    const QString topnm = QStandardPaths::findExecutable("xwdtopnm");
    if (xvfb.isEmpty() || xwd.isEmpty() || topnm.isEmpty())
        GTEST_SKIP() << "Xvfb, xwd or xwdtopnm is not installed (packages xvfb, x11-apps, netpbm)";
    kxtest::XvfbServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb named no display";
    const QString screen = server.Display();
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", screen.toLatin1());
    const QString home = kxtest::MakeTempFolder("start-xvfb");
    QImage shot;
    {
        RunningProgram run(home, {"--forcenew"}, "xcb");
        ASSERT_TRUE(run.WaitShown());
        QThread::msleep(800);
        EXPECT_EQ(run.process.state(), QProcess::Running);
        QProcess grab;
        grab.setStandardOutputFile(home + "/shot.xwd");
        grab.start(xwd, {"-root", "-silent", "-display", screen});
        ASSERT_TRUE(grab.waitForFinished(10000));
        QProcess convert;
        convert.setStandardInputFile(home + "/shot.xwd");
        convert.start(topnm, QStringList());
        ASSERT_TRUE(convert.waitForFinished(10000));
        shot.loadFromData(convert.readAllStandardOutput(), "PPM");
    }
    qputenv("DISPLAY", display);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1920, 1200));
    // Kept beside the build's programs as an artifact.
    EXPECT_TRUE(shot.save(QStringLiteral(KX_APP_BIN_DIR "/../mainwindow-screenshot.png")));
    // A window was drawn: the screen is not one colour.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 16)
        for (int x = 0; x < shot.width(); x += 16)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
}

namespace {

// The program's shown top-level windows on the X display: title and geometry.
struct XWindow
{
    QString title;
    QRect geometry;
};
QVector<XWindow> ShownXWindows(const QString &xwininfo, const QString &display)
{
    QVector<XWindow> shown;
    QProcess tree;
    tree.start(xwininfo, {"-root", "-children", "-display", display});
    if (!tree.waitForFinished(10000))
        return shown;
    // 0x400010 "start * — KerfXpert 1.6": ("KerfXpert" "KerfXpert")  1912x1044+0+0  +0+0
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"(.*)\": \\(\"KerfXpert\".*\\)\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
    for (const QString &l : QString::fromLocal8Bit(tree.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        QProcess one;
        one.start(xwininfo, {"-id", m.captured(1), "-display", display});
        if (!one.waitForFinished(10000) || !one.readAllStandardOutput().contains("IsViewable"))
            continue;
        shown.push_back({m.captured(2), QRect(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(3).toInt(),
                                              m.captured(4).toInt())});
    }
    return shown;
}

} // namespace

// A first start on a full HD screen with a file named on the command line: the file is open
// in the window while the first start's help is up, the splash is gone, and the window lies
// inside the screen.
TEST(Startup, AFirstStartOnAFullHdScreenOpensTheNamedFileInsideTheScreen)
{
    const QString xwininfo = QStandardPaths::findExecutable("xwininfo");
    if (!kxtest::XvfbServer::Installed() || xwininfo.isEmpty())
        GTEST_SKIP() << "Xvfb or xwininfo is not installed (packages xvfb, x11-utils)";
    kxtest::XvfbServer server(QStringLiteral("1920x1080x24"));
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb named no display";
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", server.Display().toLatin1());
    const QString home = kxtest::MakeTempFolder("start-first-fullhd");
    const QString svg = home + "/start.svg";
    kxtest::WriteFileBytes(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"60mm\" "
                                "viewBox=\"0 0 80 60\"><path d=\"M10 10 L60 10 L60 50 Z\" fill=\"none\" "
                                "stroke=\"#ff0000\"/></svg>");
    QVector<XWindow> shown;
    bool both = false;
    {
        RunningProgram run(home, {"--forcenew", svg}, "xcb", 0, true);
        both = WaitFor([&] {
            shown = ShownXWindows(xwininfo, server.Display());
            bool help = false, named = false;
            for (const XWindow &w : shown) {
                help = help || w.title.startsWith(QLatin1String("Help and Notes"));
                named = named || w.title.startsWith(QLatin1String("start"));
            }
            return (help && named) || run.process.state() == QProcess::NotRunning;
        }, 30000);
        EXPECT_EQ(run.process.state(), QProcess::Running);
    }
    qputenv("DISPLAY", display);
    QStringList seen;
    for (const XWindow &w : shown)
        seen << w.title;
    ASSERT_TRUE(both) << seen.join(QLatin1Char('|')).toStdString();
    // The splash is gone: only the window and its help are shown.
    EXPECT_EQ(seen.size(), 2) << seen.join(QLatin1Char('|')).toStdString();
    const QRect screen(0, 0, 1920, 1080);
    for (const XWindow &w : shown)
        if (w.title.startsWith(QLatin1String("start"))) {
            EXPECT_TRUE(screen.contains(w.geometry)) << w.geometry.x() << "," << w.geometry.y() << " "
                                                     << w.geometry.width() << "x" << w.geometry.height();
        }
}

TEST(Startup, AskedRegistrationNamesTheRunningProgram)
{
    const QString home = kxtest::MakeTempFolder("start-register");
    RunningProgram run(home, {"--register-file-types"});
    ASSERT_TRUE(run.WaitShown());
    const QByteArray desktop = kxtest::ReadFileBytes(home + "/data/applications/" + kDesktopEntryName);
    EXPECT_EQ(desktop, DesktopEntryContent(QFileInfo(kProgram).canonicalFilePath()));
    EXPECT_TRUE(QFile::exists(home + "/data/mime/packages/" + kMimePackageName));
}
