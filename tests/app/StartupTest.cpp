// The command line of the program, and what a start leaves behind, run as a user would.
#include "app/StartupArguments.h"
#include "core/platform/FileAssociation.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const QString kProgram = QStringLiteral(KX_APP_BIN_DIR "/KerfXpert");

struct ProgramRun
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the program in a home of its own; nothing of the user's is read or written.
ProgramRun Start(const QString &home, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("KX_SETTINGSFOLDER"), home + QStringLiteral("/settings"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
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

TEST(Startup, PlainStartIsQuietKeepsTheFileAndRegistersNothingFromABuildFolder)
{
    ASSERT_TRUE(RunsFromBuildFolder(kProgram));
    const QString home = kxtest::MakeTempFolder("start-plain");
    const ProgramRun r = Start(home, {"plate.kxpt"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    EXPECT_TRUE(r.out.contains("the main window is not built yet"));
    EXPECT_TRUE(r.out.contains(QDir(home).filePath("plate.kxpt").toLocal8Bit() + " opens once the main window exists.\n"))
        << r.out.constData();
    EXPECT_FALSE(QDir(home + "/data").exists()) << "registered from a build folder unasked";
    EXPECT_FALSE(QFile::exists(home + "/Documents/KerfXpertLog.txt"));
}

TEST(Startup, DebugLinesGoToTheLogOnlyWithDebugSwitch)
{
    const QString home = kxtest::MakeTempFolder("start-debug");
    const ProgramRun r = Start(home, {"-d"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    const QByteArray log = kxtest::ReadFileBytes(home + "/Documents/KerfXpertLog.txt");
    EXPECT_TRUE(log.contains("D: Timer functions linked")) << log.constData();
    EXPECT_TRUE(log.contains("D: File associations left alone: the program runs from a build folder"));
}

TEST(Startup, AskedRegistrationNamesTheRunningProgram)
{
    const QString home = kxtest::MakeTempFolder("start-register");
    const ProgramRun r = Start(home, {"--register-file-types"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
    const QByteArray desktop = kxtest::ReadFileBytes(home + "/data/applications/" + kDesktopEntryName);
    EXPECT_EQ(desktop, DesktopEntryContent(QFileInfo(kProgram).canonicalFilePath()));
    EXPECT_TRUE(QFile::exists(home + "/data/mime/packages/" + kMimePackageName));
}
