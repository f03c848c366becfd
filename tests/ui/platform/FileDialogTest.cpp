/*
 * Drives the file dialog calls two ways, through a separate dialog program and through Qt's dialog
 * in this process, and checks which one answered and with what. Scope objects redirect the state
 * that the whole process shares (preferences singleton, program path, environment), so they must
 * exist before the dialog call and outlast it. Environment variables steer the program, which
 * writes what it was shown to a report file. The in-process dialog is answered by a polling timer
 * that runs inside the dialog's own event loop. That answerer is also set up where the program
 * should win: a wrong fallback then fails a check instead of waiting for a user.
 */
#include "ui/platform/FileDialog.h"

#include "core/platform/ExternalFileDialogProgram.h"
#include "core/prefs/Prefs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {

const QString kProgram = QStringLiteral(KX_APP_BIN_DIR "/KXFileDialog");

// Points the preferences singleton at a record of the test (or at none) for one scope.
class PrefsScope
{
public:
    // The old pointer is read in the initializer, before the body replaces it. The record isn't
    // owned, so declare it before the scope; nested scopes must end in reverse order.
    explicit PrefsScope(Prefs *prefs) : saved(Prefs::Singleton()) { Prefs::SetSingleton(prefs); }
    ~PrefsScope() { Prefs::SetSingleton(saved); }

private:
    Prefs *saved;
};

// Ends by setting an empty path, not the one found at the start, so an inner scope would also end
// an outer one's setting.
class ProgramScope
{
public:
    explicit ProgramScope(const QString &path) { SetFileDialogProgramPath(path); }
    ~ProgramScope() { SetFileDialogProgramPath(QString()); }
};

// Sets environment variables for one scope; the dialog program inherits them.
class EnvScope
{
public:
    // Keeps the pointer, not a copy of the name: pass literals or something that outlives the
    // scope. The end removes the variables and doesn't bring back values they had before.
    void Set(const char *name, const QString &value)
    {
        names.push_back(name);
        qputenv(name, value.toUtf8());
    }
    ~EnvScope()
    {
        for (const char *n : names)
            qunsetenv(n);
    }

private:
    std::vector<const char *> names;
};

// Answers the in-process dialog when it shows: notes how it was set up, then selects names
// and accepts (rejects when there are none).
struct InProcessAnswer
{
    // Construct this before the blocking dialog call. The timer fires only while an event loop
    // runs, and the modal dialog supplies one. The lambda holds this object's address, so the
    // object must not be copied or moved.
    explicit InProcessAnswer(const QStringList &answer) : names(answer)
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { Answer(); });
        poll.start(10);
    }

    // One timer tick. It accepts through a QDialog pointer because QFileDialog's own accept() is
    // protected; the call is virtual, so the file dialog's checks still run and may keep it open
    // for another tick.
    void Answer()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Ticks that find no file dialog return above, so waiting for an external program uses up
        // no tries and leaves this false.
        shown = true;
        // Names the dialog never takes fail the test instead of hanging it.
        if (++tries > kMaxTries) {
            // Rejecting ends the modal loop, so the call under test returns and the test can go on
            // to report.
            dialog->reject();
            ADD_FAILURE() << "the dialog did not take " << qPrintable(names.join(QLatin1Char(' ')));
            return;
        }
        // Noted before a name is typed. A retry overwrites these with the values of the later
        // tick.
        title = dialog->windowTitle();
        qtDrawn = dialog->testOption(QFileDialog::DontUseNativeDialog);
        save = dialog->acceptMode() == QFileDialog::AcceptSave;
        fileMode = dialog->fileMode();
        filters = dialog->nameFilters();
        filter = dialog->selectedNameFilter();
        directory = dialog->directory().absolutePath();
        if (names.isEmpty()) {
            dialog->reject();
            return;
        }
        const QString typed = names.size() == 1 ? names.first() : QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"');
        // Typed as a user would; selectFile leaves a focused name field alone.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(typed);
        else
            dialog->selectFile(typed);
        // The dialog's folder loads in the background and may clear the selection: when the
        // dialog stays open, the next tick tries again.
        static_cast<QDialog *>(dialog)->accept();
    }

    static constexpr int kMaxTries = 1000; // 10 s
    QStringList names;
    QTimer poll;
    int tries = 0;
    bool shown = false;
    bool qtDrawn = false;
    bool save = false;
    QString title, filter, directory;
    QStringList filters;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
};

// Splits each line at its first '=', so "filter=A=B" gives the key "filter" and the value "A=B". A
// line without one becomes both key and value, and a repeated key keeps its last value.
QMap<QString, QString> ReadReport(const QString &path)
{
    QMap<QString, QString> values;
    for (const QString &line : QString::fromUtf8(kxtest::ReadFileBytes(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

class FileDialogTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without the program.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(kProgram)) << qPrintable(kProgram);
        // The tests compare paths as plain strings, so the folder needs its normalized form.
        dir = QDir::cleanPath(kxtest::MakeTempFolder(QStringLiteral("dialog")));
        for (const char *name : {"a.svg", "b.png", "external.svg", "inprocess.svg"})
            kxtest::WriteFileBytes(dir + QLatin1Char('/') + QLatin1String(name), "x");
        report = dir + QStringLiteral("/report.txt");
    }
    QString File(const char *name) const { return dir + QLatin1Char('/') + QLatin1String(name); }

    QString dir;
    QString report;
    // The order matters: index 0 has png as its first extension and index 1 has none, which the
    // suffix checks rely on.
    const QStringList filters{QStringLiteral("Images (*.png *.svg)"), QStringLiteral("All files (*)")};
};

TEST_F(FileDialogTest, ExternalProgramOpensSavesAndCancels)
{
    PrefsScope noPrefs(nullptr); // none yet: the external program comes first
    ProgramScope program(kProgram);
    InProcessAnswer inProcess({QStringLiteral("inprocess.svg")});
    EnvScope env;
    env.Set("KXFILEDIALOG_TEST_REPORT", report);

    env.Set("KXFILEDIALOG_TEST_ANSWER", QStringLiteral("a.svg\nb.png"));
    env.Set("KXFILEDIALOG_TEST_FILTER", QStringLiteral("1"));
    // Goes in as 0 and comes back as 1, the program's choice. The report's "filter" is still
    // filters.at(0), since it notes what was preselected.
    int index = 0;
    QStringList paths = ExternalFileDialog(nullptr, QStringLiteral("Import Grüße"), filters, index, dir, OpenFiles);
    EXPECT_EQ(paths, (QStringList{File("a.svg"), File("b.png")}));
    EXPECT_EQ(index, 1);
    QMap<QString, QString> seen = ReadReport(report);
    EXPECT_EQ(seen.value("title"), QStringLiteral("Import Grüße"));
    EXPECT_EQ(seen.value("accept"), QStringLiteral("open"));
    EXPECT_EQ(seen.value("mode"), QString::number(QFileDialog::ExistingFiles));
    EXPECT_EQ(seen.value("filters"), filters.join(QLatin1Char('|')));
    EXPECT_EQ(seen.value("filter"), filters.at(0));
    EXPECT_EQ(seen.value("dir"), dir);

    // plate.svg saved with the default suffix kxpt, while no filter lists svg.
    env.Set("KXFILEDIALOG_TEST_ANSWER", QStringLiteral("plate.svg"));
    // Back to 0, as the variable still holds 1 and this request has a single filter.
    env.Set("KXFILEDIALOG_TEST_FILTER", QStringLiteral("0"));
    paths = ShowFileDialog(nullptr, QStringLiteral("Save Project"), QStringLiteral("Projects (*.kxpt)"), dir, SaveFile,
                           QStringLiteral("untitled.kxpt"), QStringLiteral("kxpt"));
    EXPECT_EQ(paths, QStringList{File("plate.svg.kxpt")});
    seen = ReadReport(report);
    EXPECT_EQ(seen.value("accept"), QStringLiteral("save"));
    EXPECT_EQ(seen.value("suffix"), QStringLiteral("kxpt"));

    env.Set("KXFILEDIALOG_TEST_ANSWER", QString());
    // Starts at 1 while the program's filter variable is still 0, so an index written back on a
    // cancel would show.
    index = 1;
    EXPECT_TRUE(ExternalFileDialog(nullptr, QStringLiteral("Open"), filters, index, dir, OpenFile).isEmpty());
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(inProcess.shown);
}

TEST_F(FileDialogTest, ThePreferencesChooseTheDialog)
{
    ProgramScope program(kProgram);
    EnvScope env;
    env.Set("KXFILEDIALOG_TEST_ANSWER", QStringLiteral("external.svg"));
    Prefs prefs;
    PrefsScope scope(&prefs);
    // BypassSystemDialogs outranks UseExternalFileDialog: with both on, the in-process dialog
    // answers, drawn by Qt. With both off it is in-process too, but without the option that rules
    // out the native dialog.
    const struct
    {
        bool bypass, useExternal;
        const char *chosen;
        bool qtDrawn;
    } cases[] = {
        {false, true, "external.svg", false},
        {false, false, "inprocess.svg", false},
        {true, true, "inprocess.svg", true},
        {true, false, "inprocess.svg", true},
    };
    for (const auto &c : cases) {
        prefs.BypassSystemDialogs = c.bypass;
        prefs.UseExternalFileDialog = c.useExternal;
        // New for each row, so that shown starts out false.
        InProcessAnswer inProcess({QStringLiteral("inprocess.svg")});
        int index = 1;
        const QStringList paths = ExternalFileDialog(nullptr, QStringLiteral("Open"), filters, index, dir, OpenFile);
        EXPECT_EQ(paths, QStringList{File(c.chosen)}) << c.bypass << c.useExternal;
        EXPECT_EQ(inProcess.shown, QLatin1String(c.chosen) == QLatin1String("inprocess.svg"));
        // After an external answer the noted fields hold only their defaults, so there is nothing
        // to compare.
        if (!inProcess.shown)
            continue;
        EXPECT_EQ(inProcess.qtDrawn, c.qtDrawn) << c.bypass << c.useExternal;
        EXPECT_EQ(inProcess.title, QStringLiteral("Open"));
        EXPECT_FALSE(inProcess.save);
        EXPECT_EQ(inProcess.fileMode, QFileDialog::ExistingFile);
        EXPECT_EQ(inProcess.filters, filters);
        EXPECT_EQ(inProcess.filter, filters.at(1));
        EXPECT_EQ(inProcess.directory, dir);
        EXPECT_EQ(index, 1);
    }
}

TEST_F(FileDialogTest, FailedExternalWayFallsBackToTheInProcessDialog)
{
    PrefsScope noPrefs(nullptr);
    // Leaves the request unanswered, exits with filter 1: the in-process dialog preselects it.
    const QString script = dir + QStringLiteral("/unanswering.sh");
    kxtest::WriteFileBytes(script, "#!/bin/sh\nexit 1\n");
    // The script must exist before its permissions can be set. The shell has to read it as well as
    // the system execute it.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
    const struct
    {
        QString program;
        int filterIndex;
    } cases[] = {{script, 1}, {dir + QStringLiteral("/missing/KXFileDialog"), 0}};
    for (const auto &c : cases) {
        ProgramScope program(c.program);
        // Typed without an extension, so any suffix in the result was added by the dialog call:
        // filter 0 gives "plate.png", filter 1 plain "plate".
        InProcessAnswer inProcess({QStringLiteral("plate")});
        int index = 0;
        const QStringList paths = ExternalFileDialog(nullptr, QStringLiteral("Save"), filters, index, dir, SaveFile,
                                                     QStringLiteral("plate.svg"));
        ASSERT_TRUE(inProcess.shown) << qPrintable(c.program);
        EXPECT_TRUE(inProcess.save);
        EXPECT_EQ(inProcess.filter, filters.at(c.filterIndex));
        EXPECT_EQ(index, c.filterIndex);
        // No default suffix: the chosen filter's first extension ("All files" has none).
        EXPECT_EQ(paths, QStringList{File(c.filterIndex == 0 ? "plate.png" : "plate")});
    }

    // Cancelled in the dialog: nothing, and the index as it was.
    ProgramScope missing(dir + QStringLiteral("/missing/KXFileDialog"));
    InProcessAnswer cancel({});
    int index = 1;
    EXPECT_TRUE(ExternalFileDialog(nullptr, QStringLiteral("Open"), filters, index, dir, OpenFile).isEmpty());
    EXPECT_TRUE(cancel.shown);
    EXPECT_EQ(index, 1);
}

} // namespace

namespace {

TEST_F(FileDialogTest, ProgramNeverAnswersWhatCannotTravel)
{
    // A backslash in a name would come back as a folder separator: the program leaves the
    // choice to the in-process dialog.
    kxtest::WriteFileBytes(File("we\\ird.svg"), "x");
    // The path the name would turn into if its backslash became a slash.
    kxtest::WriteFileBytes(File("we/ird.svg"), "the wrong file");
    PrefsScope noPrefs(nullptr);
    ProgramScope program(kProgram);
    EnvScope env;
    env.Set("KXFILEDIALOG_TEST_ANSWER", QStringLiteral("we\\ird.svg"));
    InProcessAnswer inProcess({QStringLiteral("we\\ird.svg")});
    int index = 0;
    EXPECT_EQ(ExternalFileDialog(nullptr, QStringLiteral("Open"), filters, index, dir, OpenFile),
              QStringList{File("we\\ird.svg")});
    EXPECT_TRUE(inProcess.shown);

    // A request it cannot read stays as it is: no answer.
    const QString exchange = dir + QStringLiteral("/exchange.txt");
    for (const QByteArray &request : {QByteArray("not a request\n"), QByteArray("KXDLG\nT:no mode\n")}) {
        kxtest::WriteFileBytes(exchange, request);
        QProcess run;
        run.start(kProgram, {exchange});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        // No sign of an answer: just as the script's exit 1 above preselects filter 1, a 0 can
        // stand for filter 0. The unchanged request file is what shows that nothing was chosen.
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_EQ(kxtest::ReadFileBytes(exchange), request);
        EXPECT_EQ(run.readAllStandardError(),
                  "KXFileDialog: " + exchange.toLocal8Bit() + " is not a file-dialog request\n");
    }
    // Run by hand: usage on request, and for a wrong call.
    QProcess help;
    help.start(kProgram, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().startsWith("Usage: KXFileDialog <request file>\n"));
    QProcess bare;
    bare.start(kProgram, QStringList{});
    ASSERT_TRUE(bare.waitForFinished(30000));
    // Unix keeps only the low eight bits of an exit code, so -1 arrives as 255.
    EXPECT_EQ(bare.exitCode(), 255); // -1: cancelled
    EXPECT_TRUE(bare.readAllStandardError().startsWith("Usage: KXFileDialog"));
    QProcess missing;
    missing.start(kProgram, {dir + QStringLiteral("/none.txt")});
    ASSERT_TRUE(missing.waitForFinished(30000));
    EXPECT_EQ(missing.exitCode(), 0);
    EXPECT_TRUE(missing.readAllStandardError().startsWith("KXFileDialog: cannot read "));
}

} // namespace

namespace {

TEST_F(FileDialogTest, ParentClosedWhileTheProgramRunsGivesNothing)
{
    const QString script = dir + QStringLiteral("/slow.sh");
    // The window goes at 50 ms and the script ends at about 300 ms, so the parent is already gone
    // when the fallback would be due.
    kxtest::WriteFileBytes(script, "#!/bin/sh\nsleep 0.3\nexit 1\n"); // unanswered: would fall back
    QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
    PrefsScope noPrefs(nullptr);
    ProgramScope program(script);
    InProcessAnswer inProcess({QStringLiteral("a.svg")});

    auto *window = new QWidget;
    // Fires only if the dialog call runs an event loop while it waits. Clearing the captured
    // variable lets the check below prove that the deletion happened during the call.
    QTimer::singleShot(50, [&window] {
        delete window;
        window = nullptr;
    });
    int index = 0;
    EXPECT_TRUE(ExternalFileDialog(window, QStringLiteral("Open"), filters, index, dir, OpenFile).isEmpty());
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(inProcess.shown);
}

} // namespace
