/*
 * Runs the external file dialog call against small shell scripts that play the dialog program. One
 * exchange file carries the request to the program and the answer back, while the exit code
 * carries the chosen filter or a cancel. Each script records what it was given before it acts, so
 * a test can inspect the exchange file even after the call has removed it. Outcomes that yield no
 * usable answer must come back as a cancel or a fallback without a path.
 */
#include "core/platform/ExternalFileDialogProgram.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stand-in for the dialog program: a shell script that first notes its argument, the
// exchange file's permissions and the request it found, then runs body.
class StandIn
{
public:
    // script is built from dir, so dir has to stay declared before it: members are initialised in
    // declaration order. The notes are taken before body runs because body may overwrite, replace
    // or delete the exchange file, and the exit code of body becomes that of the whole script.
    explicit StandIn(const QByteArray &body)
        : dir(kxtest::MakeTempFolder(QStringLiteral("standin"))), script(dir + QStringLiteral("/dialog.sh"))
    {
        kxtest::WriteFileBytes(script, "#!/bin/sh\n"
                                       "echo \"$1\" > \"" + Side("arg") + "\"\n"
                                       "stat -c '%a %u' \"$1\" > \"" + Side("mode") + "\"\n"
                                       "cp \"$1\" \"" + Side("request") + "\"\n" + body + "\n");
        // A newly written file is not executable, so the owner's execute right has to be added
        // before it can be started as a program.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray Side(const char *name) const { return QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(name)); }
    // Trimming removes the newline that echo and stat put at the end of their output.
    QString Seen(const char *name) const { return QString::fromUtf8(kxtest::ReadFileBytes(QFile::decodeName(Side(name)))).trimmed(); }

    QString dir;
    QString script;
};

FileDialogRequest OpenRequest(FileDialogMode mode = OpenFiles)
{
    FileDialogRequest r;
    r.mode = mode;
    r.caption = QStringLiteral("Import");
    r.filters = QStringList{QStringLiteral("Images (*.png *.svg)"), QStringLiteral("All files (*)")};
    // Results that keep the requested filter show this 1 again, which the tables below rely on.
    r.filterIndex = 1;
    r.directory = QStringLiteral("/home/me");
    return r;
}

TEST(ExternalFileDialogProgram, AnswerReadFromAPrivateExchangeFile)
{
    const QString files = kxtest::MakeTempFolder(QStringLiteral("chosen"));
    const QString a = files + QStringLiteral("/a b.svg");
    const QString b = files + QStringLiteral("/b.png");
    kxtest::WriteFileBytes(a, "a");
    kxtest::WriteFileBytes(b, "b");
    const QString answer = files + QStringLiteral("/answer.txt");
    // The answer mixes both line endings and uses backslashes, yet the paths must come back split
    // correctly and with forward slashes. The space in "a b.svg" must not split a path either.
    kxtest::WriteFileBytes(answer, QString(a + QStringLiteral("\r\n") + b + QLatin1Char('\n')).replace(QLatin1Char('/'), QLatin1Char('\\')).toUtf8());

    // The pause leaves room for about 15 ticks of the 20 ms timer, so asking for more than 2
    // tolerates a slow machine. If the call blocked the event loop, there would be none.
    StandIn program("sleep 0.3\ncat \"" + QFile::encodeName(answer) + "\" > \"$1\"\nexit 2");
    // Events keep turning while the program runs.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const FileDialogRequest request = OpenRequest();
    const ExternalFileDialogResult r = RunExternalFileDialog(program.script, request);
    EXPECT_GT(ticks, 2);

    EXPECT_EQ(r.outcome, ExternalFileDialogResult::Chosen);
    EXPECT_EQ(r.paths, (QStringList{a, b}));
    EXPECT_EQ(r.filterIndex, 2); // the exit code, though only two filters were passed

    const QString exchange = program.Seen("arg");
    EXPECT_EQ(QFileInfo(exchange).absolutePath(), QDir(kxtest::SandboxRoot()).filePath(QStringLiteral("runtime")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^KerfXpertFileDialog_\\w{6,}\\.txt$")).match(QFileInfo(exchange).fileName()).hasMatch())
        << qPrintable(exchange);
    // Mode 600 and the current user as owner: no other ordinary user can read the request or write
    // an answer.
    EXPECT_EQ(program.Seen("mode"), QStringLiteral("600 %1").arg(::getuid()));
    // The script copied the file before answering, so this is the request exactly as the program
    // received it.
    EXPECT_EQ(kxtest::ReadFileBytes(QFile::decodeName(program.Side("request"))), request.ToText());
    EXPECT_FALSE(QFile::exists(exchange));

    // Each exchange gets a name of its own.
    StandIn again("exit 255");
    RunExternalFileDialog(again.script, request);
    EXPECT_NE(again.Seen("arg"), exchange);
}

TEST(ExternalFileDialogProgram, CancelFailureAndNonsenseNeverGiveAPath)
{
    const QString dir = kxtest::MakeTempFolder(QStringLiteral("bad"));
    const QByteArray existing = QFile::encodeName(dir + QStringLiteral("/real.svg"));
    kxtest::WriteFileBytes(QFile::decodeName(existing), "x");
    // Several rows exit with 0 and differ only in what they leave in the exchange file. An
    // untouched request is not an answer, but an emptied file is a valid one that names no files.
    // In the link row the target holds the path of an existing file, so only the link itself can
    // be the reason to reject it.
    const struct
    {
        const char *name;
        QByteArray body;
        ExternalFileDialogResult::Outcome outcome;
        // Cancelled, crashed and rejected answers keep the requested index 1, while an untouched
        // or emptied file with exit code 0 reports 0.
        int filterIndex;
    } cases[] = {
        {"cancel", "exit 255", ExternalFileDialogResult::Cancelled, 1},
        {"cancel -5", "exit 251", ExternalFileDialogResult::Cancelled, 1},
        {"unanswered", "exit 0", ExternalFileDialogResult::FallBack, 0},
        {"crash after answering", "echo '" + existing + "' > \"$1\"; kill -SEGV $$", ExternalFileDialogResult::FallBack, 1},
        {"relative path", "echo 'a\\\\b.svg' > \"$1\"", ExternalFileDialogResult::FallBack, 1},
        {"missing file", "echo '" + existing + ".gone' > \"$1\"", ExternalFileDialogResult::FallBack, 1},
        {"binary junk", "head -c 300 /dev/urandom > \"$1\"", ExternalFileDialogResult::FallBack, 1},
        {"huge", "head -c 2000000 /dev/zero | tr '\\0' a > \"$1\"", ExternalFileDialogResult::FallBack, 1},
        {"replaced by a link", "echo '" + existing + "' > '" + existing + ".txt'; rm \"$1\"; ln -s '" + existing + ".txt' \"$1\"",
         ExternalFileDialogResult::FallBack, 1},
        {"erased", ": > \"$1\"", ExternalFileDialogResult::Chosen, 0},
    };
    for (const auto &c : cases) {
        StandIn program(c.body);
        const ExternalFileDialogResult r = RunExternalFileDialog(program.script, OpenRequest(OpenFile));
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_TRUE(r.paths.isEmpty()) << c.name;
        EXPECT_EQ(r.filterIndex, c.filterIndex) << c.name;
        EXPECT_FALSE(QFile::exists(program.Seen("arg"))) << c.name;
    }

    // The program does not exist, so it cannot be started; the caller still gets its own filter
    // index back.
    const ExternalFileDialogResult missing = RunExternalFileDialog(dir + QStringLiteral("/KXFileDialog"), OpenRequest());
    EXPECT_EQ(missing.outcome, ExternalFileDialogResult::FallBack);
    EXPECT_EQ(missing.filterIndex, 1);
    // Looks at the folder itself, because a program that never started could not record the name
    // of its exchange file. This also covers leftovers from the rows above.
    EXPECT_EQ(QDir(FileDialogExchangeFolder()).entryList({QStringLiteral("KerfXpertFileDialog_*")}, QDir::Files), QStringList());
}

TEST(ExternalFileDialogProgram, ExitCodesAreSignedBytes)
{
    // An exit status is one byte, read here as signed: from 128 up, 256 is subtracted, so 255
    // becomes -1 and 251 becomes -5. That is how a program can report a negative cancel code.
    EXPECT_EQ(FileDialogExitCode(0), 0);
    EXPECT_EQ(FileDialogExitCode(2), 2);
    EXPECT_EQ(FileDialogExitCode(127), 127);
    EXPECT_EQ(FileDialogExitCode(255), -1);
    EXPECT_EQ(FileDialogExitCode(128), -128);
}

TEST(ExternalFileDialogProgram, RuntimeFolderOnlyWhenPrivate)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString temp = QDir::tempPath();
    // The mode is set with chmod afterwards because the umask does not affect it, so the folder
    // really is open to everyone.
    const QString shared = kxtest::MakeTempFolder(QStringLiteral("shared"));
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    const QString mine = kxtest::MakeTempFolder(QStringLiteral("mine"));
    ::chmod(QFile::encodeName(mine).constData(), 0700);

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mine));
    EXPECT_EQ(FileDialogExchangeFolder(), mine);
    // Other users can write to this folder, so the setting is ignored in favour of the temporary
    // folder, just as for a missing folder or an unset variable.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
    EXPECT_EQ(FileDialogExchangeFolder(), temp);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mine + QStringLiteral("/missing")));
    EXPECT_EQ(FileDialogExchangeFolder(), temp);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(FileDialogExchangeFolder(), temp);
    // The variable is process-wide, and the first test expects its exchange file in the sandbox's
    // own runtime folder.
    qputenv("XDG_RUNTIME_DIR", saved);
}

} // namespace
