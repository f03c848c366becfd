/*
 * Checks the debug log from end to end: a test points HOME at a temporary folder, switches the log
 * on, sends messages through Qt's logging calls, switches it off and reads the file back. The log
 * handler, the logging flag, HOME and the counter of passed-on messages are process-wide, so the
 * fixture sets them up and puts them back around each test. HOME must be set before the log is
 * switched on, since the log file is expected below it. Switching on writes one opening line of
 * its own, which the line counts include.
 */
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/platform/Folders.h"
#include "core/platform/LogHandler.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// Atomic because Qt calls a message handler on whichever thread logs, and one test logs from
// several threads at once.
QAtomicInt g_passedOn;

// Stands in for Qt's default handler, so the test output stays quiet; counts what it gets.
void CountingHandler(QtMsgType, const QMessageLogContext &, const QString &)
{
    g_passedOn.fetchAndAddRelaxed(1);
}

class DebugLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedHome = qgetenv("HOME");
        // Qt keeps a single handler at a time, so this one goes in first and the log handler on
        // top of it. The other way round, the log handler would be replaced and nothing would
        // reach the file.
        qInstallMessageHandler(CountingHandler);
        InstallLogHandler();
        g_passedOn.storeRelaxed(0);
    }
    void TearDown() override
    {
        // Switches the log off even when a failed ASSERT left a test early with it still on; when
        // it is already off this changes nothing.
        SetDebugLog(false);
        // A null handler brings back Qt's default one.
        qInstallMessageHandler(nullptr);
        qputenv("HOME", savedHome);
    }

    // A fresh documents folder for the log, below a home of the given name.
    QString UseHome(const QString &name)
    {
        const QString home = kxtest::MakeTempFolder(name);
        qputenv("HOME", QFile::encodeName(home));
        return home;
    }

    // An unreadable file gives an empty list, which the callers' line counts then report. Skipping
    // empty parts drops the piece after the final newline, so "a\nb\n" counts as two lines.
    static QStringList ReadLines(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QByteArray savedHome;
};

TEST_F(DebugLogTest, LineFormats)
{
    const QMessageLogContext withFile("src/job.cpp", 42, "Run", "default");
    // A default context carries no file name, and the formatted line then leaves out the position
    // in brackets.
    const QMessageLogContext noFile;
    EXPECT_EQ(FormatLogLine("09:05:03.007", QtWarningMsg, withFile, "low power"),
              "09:05:03.007  W: low power (src/job.cpp:42)\n");
    EXPECT_EQ(FormatLogLine("23:59:59.999", QtDebugMsg, noFile, "hello"), "23:59:59.999  D: hello\n");
    const std::pair<QtMsgType, char> letters[] = {
        {QtDebugMsg, 'D'}, {QtWarningMsg, 'W'}, {QtCriticalMsg, 'C'}, {QtFatalMsg, 'F'}, {QtInfoMsg, 'I'}};
    for (const auto &l : letters)
        EXPECT_EQ(LogTypeLetter(l.first), l.second);
}

TEST_F(DebugLogTest, OnOffWritesOnlyWhileOnAndPassesOnlyWarningsOn)
{
    const QString home = UseHome("home-log");
    qDebug("before");
    SetDebugLog(true);
    ASSERT_TRUE(DebugLogging);
    ASSERT_NE(DebugLogFile(), nullptr);
    const QString path = DebugLogPath();
    EXPECT_EQ(path, home + "/Documents/KerfXpertLog.txt");
    qWarning("while on");
    SetDebugLog(false);
    EXPECT_FALSE(DebugLogging);
    EXPECT_EQ(DebugLogFile(), nullptr);
    qDebug("after");
    SetDebugLog(false); // already off: nothing changes

    const QStringList lines = ReadLines(path);
    // The opening line and "while on"; "before" and "after" were sent while the log was off and
    // must be missing.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  D: KerfXpert")))
        << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  W: while on")));
    EXPECT_EQ(g_passedOn.loadRelaxed(), 1); // the warning; debug lines never reach standard error

    // Switching on again appends to the same file.
    SetDebugLog(true);
    SetDebugLog(false);
    // Two lines from the first session plus the opening line of the second.
    EXPECT_EQ(ReadLines(path).size(), 3);
}

TEST_F(DebugLogTest, PathOutsideLatin1Opens)
{
    QTextCodec *saved = QTextCodec::codecForLocale();
    // QFile::encodeName goes through the locale codec, so it has to be UTF-8 before UseHome
    // encodes these names; otherwise characters could be lost.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); // as a desktop session has
    for (const QString &name : {QStringLiteral("home-\u03a9\u03bc\u03ad\u03b3\u03b1-\u65e5\u672c"),
                                QStringLiteral("home-caf\u00e9")}) {
        SCOPED_TRACE(name.toStdString());
        const QString home = UseHome(name);
        SetDebugLog(true);
        ASSERT_TRUE(DebugLogging);
        qDebug("unicode path");
        SetDebugLog(false);
        EXPECT_EQ(ReadLines(home + "/Documents/KerfXpertLog.txt").size(), 2);
    }
    // The codec applies to the whole process, so later tests need the old one back.
    QTextCodec::setCodecForLocale(saved);
}

TEST_F(DebugLogTest, OpenFailureLeavesLoggingOff)
{
    const QString home = UseHome("home-blocked");
    QFile blocker(home + "/Documents");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    SetDebugLog(true);
    EXPECT_FALSE(DebugLogging);
    EXPECT_EQ(DebugLogFile(), nullptr);
}

TEST_F(DebugLogTest, ThreadsWriteWholeLines)
{
    UseHome("home-threads");
    SetDebugLog(true);
    ASSERT_TRUE(DebugLogging);
    constexpr int kThreads = 6;
    constexpr int kLines = 3000;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                qDebug("thread %d line %d %s", t, i, "padding-padding-padding-padding-padding");
        }));
    }
    // Starting only after all threads exist lets them overlap as much as possible, which is what
    // could tear or mix lines.
    for (auto &th : threads)
        th->start();
    // The log must stay on until every thread is done, or late lines would be lost. Waiting also
    // matters for ownership, as a QThread must not be destroyed while it runs.
    for (auto &th : threads)
        th->wait();
    const QString path = DebugLogPath();
    SetDebugLog(false);

    const QStringList lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1 + kThreads * kLines);
    // Anchored at both ends, so a torn line or two joined lines do not match. The thread number is
    // a single digit, which limits kThreads to 10.
    const QRegularExpression form(
        "^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  D: thread (\\d) line (\\d+) padding-padding-padding-padding-padding"
        "( \\(.+:\\d+\\))?$"); // debug builds add the source position
    std::vector<int> next(kThreads, 0);
    // Starts at 1 to pass over the opening line.
    for (int n = 1; n < lines.size(); ++n) {
        const QRegularExpressionMatch m = form.match(lines[n]);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(lines[n]);
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(2).toInt(), next[t]++); // each thread's lines in its order
    }
    // Together with the order check above, reaching kLines shows that no thread lost or repeated a
    // line.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines);
}

} // namespace
