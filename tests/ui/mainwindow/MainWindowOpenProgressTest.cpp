#include "WindowRig.h"
#include "tests/support/WaitFor.h"
#include "ui/mainwindow/FileController.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A project file of count rectangles, cut short after them when damaged.
QByteArray ManyRects(int count, bool damaged)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<KerfXpertProject AppVersion=\"1.5.02\" FormatVersion=\"1\">\n";
    for (int i = 0; i < count; ++i)
        xml += "  <Shape Type=\"Rect\" CutIndex=\"1\" W=\"4\" H=\"4\" Cr=\"0\"><XForm>1 0 0 1 "
               + QByteArray::number(i % 300) + " " + QByteArray::number(i / 300)
               + "</XForm></Shape>\n";
    return damaged ? xml + "  <Shape Type=\"Rect\">" : xml + "</KerfXpertProject>\n";
}

} // namespace

// A large project file shows a progress bar while it is read, with the open design still
// the current one; once the read ends the bar is gone. A damaged large file is refused
// whole and the open design stays.
TEST(MainWindowOpenProgress, LargeFilesShowTheirProgressAndKeepTheDesignUntilRead)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    Project *before = CurrentProject();
    const int shapesBefore = before->shapes.count;
    for (bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        const QString path = rig.folder + (damaged ? QStringLiteral("/bad.kxpt2") : QStringLiteral("/big.kxpt2"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ManyRects(50000, damaged));
        file.close();
        ASSERT_GT(QFileInfo(path).size(), 4 * 1024 * 1024);

        int ticks = 0, withBar = 0, designKept = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            ++ticks;
            if (rig.window->findChild<QProgressDialog *>())
                ++withBar;
            if (CurrentProject() == before && before->shapes.count == shapesBefore)
                ++designKept;
        });
        probe.start(1);
        gNotices.clear();
        before->modified = false; // no question about saving it
        const bool opened = rig.window->Host().Files().OpenProject(path, false, false);
        probe.stop();
        EXPECT_EQ(opened, !damaged);
        EXPECT_GT(withBar, 0);
        EXPECT_EQ(designKept, ticks);
        EXPECT_EQ(rig.window->findChild<QProgressDialog *>(), nullptr);
        if (damaged) {
            EXPECT_TRUE(gNotices.join('\n').contains("damaged or incomplete")) << gNotices.join('\n').toStdString();
            EXPECT_EQ(CurrentProject(), before);
            EXPECT_EQ(before->shapes.count, shapesBefore);
        } else {
            EXPECT_EQ(CurrentProject()->shapes.count, 50000);
        }
    }
}

// A project named at start is read while the splash stays up (before the window shows) and
// opened as the window first shows, without reading it again: no progress bar then, and the
// design is the file's, pooled and not modified. A file written again in between, or one
// whose read ran out of the splash's time, is read again by that open, with its progress
// bar, and opens as it is now.
TEST(MainWindowOpenProgress, ProjectReadAtStartOpensAsTheWindowFirstShows)
{
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    kxtest::KeepCutLibrary keepLibrary;
    const QString folder = kxtest::MakeTempFolder("openahead");
    const QString path = folder + QStringLiteral("/start.kxpt2");
    const struct
    {
        const char *name;
        bool rewritten;
        qint64 milliseconds; // the time the read has
    } cases[] = {
        {"unchanged", false, -1},
        {"written again", true, -1},
        {"out of time", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool rewritten = c.rewritten;
        const bool readAgain = c.rewritten || c.milliseconds >= 0;
        auto write = [&path](int count) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(ManyRects(count, false));
        };
        write(60000);
        ASSERT_GT(QFileInfo(path).size(), 4 * 1024 * 1024);
        auto window = std::make_unique<MainWindow>();
        SetAskYesNoHandler(RecordNotice);
        window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        window->Host().Files().ReadProjectAhead(
            path, c.milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(c.milliseconds));
        ASSERT_NE(CurrentProject(), nullptr);
        EXPECT_EQ(CurrentProject()->shapes.count, 0);
        if (rewritten)
            write(50000);
        window->Host().OpenAtStart(path);
        int withBar = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (window->findChild<QProgressDialog *>())
                ++withBar;
        });
        probe.start(1);
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(WaitFor([&] { return CurrentProject() && CurrentProject()->filePath == path; }, 20000));
        probe.stop();
        EXPECT_EQ(CurrentProject()->shapes.count, rewritten ? 50000 : 60000);
        EXPECT_TRUE(CurrentProject()->PoolSharing());
        EXPECT_FALSE(CurrentProject()->modified);
        EXPECT_EQ(withBar > 0, readAgain);
        window.reset();
    }
}

// A project read at start opens before the window shows only when its open has nothing to
// say; one with notes to show, or one not read in time, is left to the first showing.
TEST(MainWindowOpenProgress, AReadAheadWithNothingToSayOpensBeforeTheWindowShows)
{
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    kxtest::KeepCutLibrary keepLibrary;
    const QString folder = kxtest::MakeTempFolder("openquiet");
    const struct
    {
        const char *name;
        bool notes;          // its notes show on load
        qint64 milliseconds; // the time the read has
        bool early;
    } cases[] = {
        {"plain", false, -1, true},
        {"notes to show", true, -1, false},
        {"out of time", false, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QStringLiteral("/%1.kxpt2").arg(QLatin1String(c.name).left(5));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QByteArray xml = ManyRects(60000, false);
            if (c.notes)
                xml.replace("</KerfXpertProject>", "  <Notes ShowOnLoad=\"1\" Notes=\"n\"/>\n</KerfXpertProject>");
            file.write(xml);
        }
        auto window = std::make_unique<MainWindow>();
        gNotices.clear();
        SetAskYesNoHandler(RecordNotice);
        prefs.RecentFiles.clear();
        window->Host().Files().ReadProjectAhead(
            path, c.milliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(c.milliseconds));
        EXPECT_EQ(window->Host().Files().OpenReadAheadQuietly(path), c.early);
        ASSERT_NE(CurrentProject(), nullptr);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
        if (!c.early) {
            EXPECT_EQ(CurrentProject()->shapes.count, 0) << "opened although it had something to say";
            EXPECT_TRUE(prefs.RecentFiles.isEmpty());
            continue;
        }
        EXPECT_EQ(CurrentProject()->filePath, path);
        EXPECT_EQ(CurrentProject()->shapes.count, 60000);
        EXPECT_TRUE(CurrentProject()->PoolSharing());
        EXPECT_FALSE(CurrentProject()->modified);
        EXPECT_EQ(prefs.RecentFiles.value(0), QFileInfo(path).absoluteFilePath());
        window->resize(1000, 700);
        window->show();
        WaitFor([] { return false; }, 300);
        EXPECT_EQ(CurrentProject()->shapes.count, 60000) << "the first showing opened it again";
        window.reset();
    }
}
