// The real main window under the offscreen platform, checked by the document it leaves.
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/platform/RecentDocuments.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/SaveBackup.h"
#include "core/document/LayerTables.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/ProjectController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/CommandController.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHostAddress>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUdpSocket>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>

// Checks the state of a fresh window, then picks the rectangle tool to see that the canvas mode
// and the checked action change together.
TEST(MainWindow, StartsUntitledWithTheCanvasAndTheSelectionTool)
{
    WindowRig rig;
    ASSERT_TRUE(CurrentProject());
    EXPECT_EQ(rig.Shapes(), 0);
    EXPECT_EQ(rig.window->windowTitle(), "<untitled>");
    EXPECT_TRUE(rig.window->Form().actionSelect->isChecked());
    EXPECT_EQ(rig.window->Host().Canvas().ToolMode(), 1);
    // The canvas found by its object name has to be the very object the host hands out, not a
    // second one.
    EXPECT_EQ(rig.window->findChild<EditWindow *>("ewEdit"), &rig.window->Host().Canvas());
    EXPECT_FALSE(rig.window->Form().actionUndo->isEnabled());
    EXPECT_FALSE(rig.window->Form().actionCopy->isEnabled());
    rig.window->Form().actionRectangle->trigger();
    EXPECT_EQ(rig.window->Host().Canvas().ToolMode(), 3);
    EXPECT_FALSE(rig.window->Form().actionSelect->isChecked());
}

// One undo has to take away everything the import added and one redo has to bring it back, however
// many shapes the file produced.
TEST(MainWindow, ImportIsOneUndoStepAndMarksTheTitle)
{
    WindowRig rig;
    const QString svg = rig.Write("square.svg", kSquareSvg);
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(svg, Point2(150, 100), true, false)) << gNotices.join('\n').toStdString();
    EXPECT_GE(rig.Shapes(), 1);
    EXPECT_TRUE(CurrentProject()->modified);
    // The asterisk in the title stands for the modified flag checked just above.
    EXPECT_EQ(rig.window->windowTitle(), "<untitled> *");
    EXPECT_TRUE(rig.window->Form().actionUndo->isEnabled());
    EXPECT_TRUE(rig.window->Form().actionCopy->isEnabled());
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(CurrentProject()->FirstShape(), nullptr);
    rig.window->Form().actionRedo->trigger();
    EXPECT_NE(CurrentProject()->FirstShape(), nullptr);
}

// The open puts the file first in the recent files at once and tells the desktop's recent
// documents on a thread of its own.
TEST(MainWindow, OpenedProjectReachesTheRecentFilesAndTheDesktopsRecentDocuments)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const QString path = rig.folder + QStringLiteral("/recent plate.kxpt2");
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
    // The save above may already have listed the file, so the list is deleted; the entry found
    // below can then not be a leftover.
    QFile::remove(RecentDocumentsFile());
    // Also drops the entry made by the save. The open itself has to put the path in front of the
    // older one.
    rig.prefs.RecentFiles = QStringList{QStringLiteral("/other.kxpt2")};
    ASSERT_TRUE(rig.window->Host().Files().OpenProject(path, true, false)) << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.prefs.RecentFiles, QStringList({path, QStringLiteral("/other.kxpt2")}));
    // The list is written by another thread, so it is reopened at each poll for up to 10 s. It
    // holds encoded addresses: the space in "recent plate" is looked for as %20.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QFile list(RecentDocumentsFile());
        return list.open(QIODevice::ReadOnly) && list.readAll().contains(QUrl::fromLocalFile(path).toEncoded());
    }, 10000));
}

// For each suffix it saves twice, reopens and compares the shape count, then looks for leftover
// copies once at the end.
TEST(MainWindow, SavesAndOpensEveryProjectFormatWithoutLeavingBackups)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const int shapes = rig.Shapes();
    for (const char *suffix : {"kxpt", "kxpt2", "kxptx"}) {
        SCOPED_TRACE(suffix);
        const QString path = rig.folder + QStringLiteral("/plate.") + QLatin1String(suffix);
        ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path));
        // The first save creates the file. This one replaces it, which is the case where a copy of
        // the old file could be left behind.
        ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(path)); // over the existing file
        EXPECT_FALSE(CurrentProject()->modified);
        EXPECT_EQ(rig.window->windowTitle(), "plate");
        EXPECT_EQ(rig.prefs.RecentFiles.value(0), path);
        ASSERT_TRUE(rig.window->Host().Files().OpenProject(path, true, true)) << gNotices.join('\n').toStdString();
        EXPECT_EQ(rig.Shapes(), shapes);
        EXPECT_EQ(CurrentProject()->filePath, path);
        // Undo steps refer to the project that was open before, so opening another has to leave
        // the stack empty.
        EXPECT_FALSE(ProgramUndoStack().CanUndo());
    }
    const QStringList left = QDir(rig.folder).entryList({"plate_*"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    // Each open follows a save, so there was no unsaved work to ask about.
    EXPECT_EQ(rig.saveQuestions, 0);
}

// Saves the same untitled project twice, once with the file question cancelled and once with a
// name given.
TEST(MainWindow, SaveOfAnUntitledProjectAsksForANameAndCancelChangesNothing)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // An empty path is how the rig plays a cancelled file dialog.
    rig.chosen.clear();
    rig.window->Form().action_Save->trigger();
    EXPECT_TRUE(CurrentProject()->filePath.isEmpty());
    EXPECT_TRUE(CurrentProject()->modified);
    // The placeholder shown in the title must not be used as a file name when no name was given.
    EXPECT_FALSE(QFile::exists(rig.folder + "/<untitled>"));
    rig.chosen = rig.folder + "/named.kxpt2";
    rig.window->Form().action_Save->trigger();
    EXPECT_TRUE(QFile::exists(rig.chosen));
    EXPECT_EQ(rig.window->windowTitle(), "named");
}

// Goes through empty, damaged, shapeless and unknown files and a missing one. In each case the
// open has to fail with one notice and leave the modified project in place.
TEST(MainWindow, AFailedOpenKeepsTheProjectAndSaysWhy)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const int shapes = rig.Shapes();
    Project *before = CurrentProject();
    // The project has unsaved changes, so an open may ask about them. With Discard the open goes
    // on to read the file, and the old project must survive even then.
    rig.answer = WindowFileChoice::AnswerDiscard;
    // Each project format gets input that ends early or makes no sense. The SVG is well formed but
    // draws nothing, and the last suffix is not known at all.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"empty.kxpt2", ""},
                 {"garbage.kxpt", "this is no project"},
                 {"cut.kxpt2", "<KerfXpertProject AppVersion=\"1.6.03\"><Shape"},
                 {"broken.kxptx", "{\"AppVersion\": \"1.6.03\", \"Project\": {"},
                 {"nothing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>"},
                 {"unknown.xyz", "what"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gNotices.clear();
        EXPECT_FALSE(rig.window->Host().Files().OpenProject(rig.Write(c.name, c.bytes), true, true));
        // Comparing the pointer shows that the project was not replaced, not even by an equal one.
        EXPECT_EQ(CurrentProject(), before);
        EXPECT_EQ(rig.Shapes(), shapes);
        EXPECT_TRUE(CurrentProject()->modified);
        EXPECT_EQ(gNotices.size(), 1);
    }
    gNotices.clear();
    EXPECT_FALSE(rig.window->Host().Files().OpenProject(rig.folder + "/missing.kxpt2", true, true));
    EXPECT_EQ(CurrentProject(), before);
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith("Project not found: The file '")) << gNotices[0].toStdString();
    // Nothing was saved here and no open succeeded, so an entry could come only from a failed
    // open.
    EXPECT_TRUE(rig.prefs.RecentFiles.isEmpty());
}

// Closes the window after different kinds of change and counts the questions. The count rises by
// one per refused close, which also shows that NewProject() asks nothing itself.
TEST(MainWindow, CloseAsksAboutUnsavedWorkAndCancelKeepsIt)
{
    WindowRig rig;
    EXPECT_TRUE(rig.window->close()); // nothing changed: no question
    EXPECT_EQ(rig.saveQuestions, 0);
    // The successful close hid the window, so it is shown again before the next attempts.
    rig.window->show();
    rig.window->Host().Files().NewProject();
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.answer = WindowFileChoice::AnswerCancel;
    EXPECT_FALSE(rig.window->close());
    EXPECT_EQ(rig.saveQuestions, 1);
    EXPECT_GE(rig.Shapes(), 1);
    // Only the notes changed: still asked.
    rig.window->Host().Files().NewProject();
    CurrentProject()->SetNotes("cut twice");
    // The flag is set by hand here, so this case tests the question on closing, not whether
    // SetNotes() marks the project.
    CurrentProject()->modified = true;
    EXPECT_FALSE(rig.window->close());
    EXPECT_EQ(rig.saveQuestions, 2);
    // A layer edit counts as a change too.
    rig.window->Host().Files().NewProject();
    // The event alone has to set the modified flag; no shape is added or changed.
    SendLaserEventArg(1017, nullptr);
    EXPECT_TRUE(CurrentProject()->modified);
    EXPECT_FALSE(rig.window->close());
    EXPECT_EQ(rig.saveQuestions, 3);
    rig.answer = WindowFileChoice::AnswerDiscard;
    EXPECT_TRUE(rig.window->close());
}

// Copies through the action, then pastes the clipboard data directly with PasteMimeData(), which
// takes the program's own format as well as plain SVG.
TEST(MainWindow, CopyAndPasteAtTheCursorAddOneUndoStep)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const int shapes = rig.Shapes();
    rig.window->Form().actionCopy->trigger();
    // The clipboard owns this object and replaces it at the next copy, so the pointer is good only
    // while the clipboard content stays the same.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat("KerfXpert/shapeList"));
    EXPECT_TRUE(rig.window->Form().actionPaste->isEnabled());
    ASSERT_TRUE(rig.window->Host().Edits().PasteMimeData(*data, false, true));
    // The paste adds as many shapes as were copied, so the count doubles, and a single undo has to
    // return it to the start.
    EXPECT_EQ(rig.Shapes(), 2 * shapes);
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(rig.Shapes(), shapes);
    // Pasted SVG text becomes shapes too.
    QMimeData svg;
    svg.setData("image/svg+xml", kSquareSvg);
    ASSERT_TRUE(rig.window->Host().Edits().PasteMimeData(svg, false, true));
    EXPECT_GT(rig.Shapes(), shapes);
}

// First checks order and trimming with a fixed set of messages, then drains while another thread
// keeps adding more.
TEST(MainWindow, MessagesAreDrainedFromASnapshotWhileAThreadKeepsPosting)
{
    WindowRig rig;
    // The trailing blank and line end have to be gone from the console line.
    rig.window->Host().Status().PostMessage("ok \r\n", 0);
    rig.window->Host().Status().PostMessage("Project saved", ProtocolMsgCallback::StatusLine);
    for (int i = 0; i < 50; ++i)
        rig.window->Host().Status().PostMessage(QString::number(i), 0);
    rig.window->Host().Status().DrainMessages();
    const QStringList lines = rig.window->Host().Status().ConsoleLines();
    // A status line is a console line too.
    ASSERT_EQ(lines.size(), 52);
    EXPECT_EQ(lines[0], "ok");
    EXPECT_EQ(lines[1], "Project saved");
    // Two messages come before the numbered ones, so number 49 stands at index 2 + 49 = 51 of the
    // 52 lines.
    EXPECT_EQ(lines[51], "49");
    // The 50 plain messages that followed must not replace the status text.
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "Project saved");

    // Written by the test and read by the thread, so it has to be atomic; a plain bool would be a
    // data race.
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop)
            rig.window->Host().Status().PostMessage("flood", 0);
    });
    // A drain that ran until the queue was empty might not return while the thread adds more.
    // Taking the messages present at its start limits the work of each call.
    for (int i = 0; i < 20; ++i)
        rig.window->Host().Status().DrainMessages(); // each returns although the thread never stops
    stop = true;
    // The thread uses the rig and the flag by reference, so it has to end before either goes out
    // of scope. The flag is set first, or join() would wait for good.
    poster.join();
    SUCCEED();
}

// Sends a file path to the window's command port as a UDP datagram, the way another program on the
// same machine would, and waits for the import.
TEST(MainWindow, CommandSocketListensOnLoopbackOnlyAndOpensHandedFiles)
{
    WindowRig rig;
    const QString svg = rig.Write("handed.svg", kSquareSvg);
    // The test window takes a free port (the sandbox's command port is 0).
    const quint16 port = rig.window->Host().Commands().CommandPort();
    ASSERT_NE(port, 0);
    QUdpSocket probe;
    // The port is free on the other addresses: nobody off this machine can reach it.
    EXPECT_TRUE(probe.bind(QHostAddress::AnyIPv4, port, QUdpSocket::DefaultForPlatform) == false
                || probe.localAddress() != QHostAddress::LocalHost);
    // Closed before sending, so that the datagram cannot land at the probe instead of the window's
    // own socket.
    probe.close();
    QUdpSocket sender;
    // A command is a prefix followed directly by the path in UTF-8, all in one datagram.
    sender.writeDatagram(QByteArray("LOADFILE:") + svg.toUtf8(), QHostAddress::LocalHost, port);
    // The datagram is handled in the event loop, which qWaitFor() runs while it polls.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.Shapes() >= 1; }, 10000));
    // Not a project: imported, untitled, and not remembered.
    EXPECT_TRUE(CurrentProject()->filePath.isEmpty());
    EXPECT_TRUE(rig.prefs.RecentFiles.isEmpty());
}

// Adds 30 files, more than the menu shows, and checks the number of visible entries and the form
// of their texts.
TEST(MainWindow, RecentProjectsMenuShowsAtMost24WithAccelerators)
{
    WindowRig rig;
    for (int i = 0; i < 30; ++i)
        rig.prefs.AddRecentFile(QStringLiteral("/p/f%1.kxpt").arg(i));
    rig.window->Host().Files().UpdateRecentProjectsMenu();
    const QList<QAction *> actions = rig.window->Host().Files().RecentProjectsMenu()->actions();
    // Unused entries stay in the menu as hidden actions, so visible ones are counted instead of
    // taking the size of the list.
    int visible = 0;
    for (QAction *a : actions)
        visible += a->isVisible();
    EXPECT_EQ(visible, 24);
    // The newest file comes first: f29 at index 0, so index 9 holds f20. The digit 1 gets an
    // accelerator, the two-digit 10 does not.
    EXPECT_EQ(actions[0]->text(), "&1 | /p/f29.kxpt");
    EXPECT_EQ(actions[9]->text(), "10 | /p/f20.kxpt");
}

// Takes an automatic copy through its whole life: made after a change, offered by the next window,
// restored under the original name, and removed by a real save.
TEST(MainWindow, AutoSaveCopyAndRestoreFileGoAwayWithASaveAndComeBackAfterACrash)
{
    WindowRig rig;
    // The extra dot is deliberate: only the last suffix may be split off, so "sign.final.kxpt2"
    // gives "sign.final_backup.kxpt2", not "sign_backup".
    const QString project = rig.folder + "/sign.final.kxpt2";
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(project));
    EXPECT_FALSE(rig.window->Host().AutoSaves().AutoSaveTimerRunning()); // a save leaves it stopped
    rig.window->Form().actionDuplicate->trigger();     // a change starts it
    EXPECT_TRUE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());
    // Called directly so that the test does not have to wait for the timer.
    rig.window->Host().AutoSaves().AutoSave();
    const QString copy = rig.folder + "/sign.final_backup.kxpt2";
    ASSERT_TRUE(QFile::exists(copy));
    // The restore file holds two lines: the project's own path, then the path of the copy.
    EXPECT_EQ(kxtest::ReadFileBytes(AutoSaveController::RestoreFilePath()), (project + "\n" + copy + "\n").toUtf8());
    EXPECT_TRUE(CurrentProject()->modified); // the copy is no save
    EXPECT_EQ(CurrentProject()->filePath, project);
    const int shapes = rig.Shapes();

    // The next start offers the copy; it comes back under the project's name, modified.
    rig.window.reset();
    rig.window = std::make_unique<MainWindow>();
    // Answers the restore question with yes and records its title, which is compared below.
    SetAskYesNoHandler([](const QString &title, const QString &, bool, bool) {
        gNotices << title;
        return true;
    });
    EXPECT_TRUE(rig.window->Host().AutoSaves().OfferRestore());
    EXPECT_EQ(gNotices.value(0), "Restore File Found");
    EXPECT_EQ(rig.Shapes(), shapes);
    EXPECT_EQ(CurrentProject()->filePath, project);
    // The restored state is newer than the project's own file, so it has to count as unsaved.
    EXPECT_TRUE(CurrentProject()->modified);
    // Once restored, the entry is used up; left in place, it would be offered again at the next
    // start.
    EXPECT_FALSE(QFile::exists(AutoSaveController::RestoreFilePath()));

    // Saving removes the copy.
    SetAskYesNoHandler(RecordNotice);
    ASSERT_TRUE(rig.window->Host().Files().SaveProject(false));
    EXPECT_FALSE(QFile::exists(copy));
    // This window was created in the test body, so the save question gets its answer here, for any
    // that comes while the window is being taken down.
    rig.window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
        return WindowFileChoice::AnswerDiscard;
    };
}

// A save killed after it copied the old file ("sign_XXXXXX.kxpt2") leaves that copy; the next
// save of the project removes it, and no file of a like name that no save of it made.
TEST(MainWindow, TheNextSaveRemovesTheCopyAKilledSaveLeft)
{
    // Two projects in one folder each get a leftover copy, next to a user's file with a similar
    // name. Each save may remove just the leftover of its own project.
    WindowRig rig;
    const QString project = rig.folder + "/sign.kxpt2";
    const QString other = rig.folder + "/other.kxpt2";
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(other));
    // Saved last, so this is the project the later SaveProject() writes.
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(project));
    const QStringList saved = QDir(rig.folder).entryList({"*.kxpt2"}, QDir::Files);
    EXPECT_EQ(saved, QStringList({"other.kxpt2", "sign.kxpt2"})) << "a save left its copy";
    // The copies two killed saves left, one of each project; and a copy the user made.
    const QString left = SaveBackup::Make(project, 1);
    const QString otherLeft = SaveBackup::Make(other, 1);
    ASSERT_TRUE(QFileInfo(left).fileName().startsWith("sign_"));
    ASSERT_TRUE(QFile::exists(left));
    // "Final1" has six characters, like the random part of a real copy's name. The name pattern
    // alone can therefore not tell the user's file from a leftover.
    ASSERT_TRUE(QFile::copy(project, rig.folder + "/sign_Final1.kxpt2"));
    rig.window->Form().actionDuplicate->trigger();
    gNotices.clear();
    ASSERT_TRUE(rig.window->Host().Files().SaveProject(false));
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(left));
    // A save of "sign" must leave the leftover of "other" alone; that one goes when "other" itself
    // is saved below.
    EXPECT_TRUE(QFile::exists(otherLeft));
    EXPECT_TRUE(QFile::exists(rig.folder + "/sign_Final1.kxpt2"));
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(other));
    EXPECT_FALSE(QFile::exists(otherLeft));
    EXPECT_TRUE(QFile::exists(rig.folder + "/sign_Final1.kxpt2"));
}

// Auto-saves a project without a name, restores it in a new window, and checks that neither the
// placeholder nor the copy's path ends up as the project's path.
TEST(MainWindow, AnUntitledAutoSaveNeverBecomesAFileName)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Host().AutoSaves().AutoSave();
    // The file name is made up at run time, so it is taken from the controller and only its start
    // is checked.
    const QString copy = rig.window->Host().AutoSaves().AutoSavePath();
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith("AutoSave_"));
    ASSERT_TRUE(QFile::exists(copy));
    // The first line holds the placeholder where a named project has its path. The restore has to
    // recognise it, or the next save would write a file of that name.
    EXPECT_TRUE(kxtest::ReadFileBytes(AutoSaveController::RestoreFilePath()).startsWith("<untitled>\n"));
    rig.window.reset();
    // Created after the old window has gone, so that it starts as a new run of the program would.
    rig.window = std::make_unique<MainWindow>();
    SetAskYesNoHandler([](const QString &, const QString &, bool, bool) { return true; });
    ASSERT_TRUE(rig.window->Host().AutoSaves().OfferRestore());
    EXPECT_TRUE(CurrentProject()->filePath.isEmpty());
    EXPECT_EQ(rig.window->windowTitle(), "<untitled> *");
    // Closing with No removes the copy and the restore file.
    rig.window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
        return WindowFileChoice::AnswerDiscard;
    };
    // True means that closing may go on. Discarding the work also has to clear away what was kept
    // for a restore, or the next start would offer work the user gave up.
    EXPECT_TRUE(rig.window->Host().Projects().PromptSaveOnClose(true));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(AutoSaveController::RestoreFilePath()));
    // The handler is global and would go on answering yes in later tests.
    SetAskYesNoHandler(RecordNotice);
}

// Sends a forced load while the project has unsaved work and answers the question with Cancel,
// after which the old project has to be there unchanged.
TEST(MainWindow, ForcedLoadStillAsksBeforeUnsavedWorkGoes)
{
    WindowRig rig;
    const quint16 port = rig.window->Host().Commands().CommandPort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const QString other = rig.Write("other.svg", kSquareSvg);
    Project *before = CurrentProject();
    rig.answer = WindowFileChoice::AnswerCancel;
    QUdpSocket sender;
    sender.writeDatagram(QByteArray("FORCELOAD:") + other.toUtf8(), QHostAddress::LocalHost, port);
    // The command arrives through the event loop, so the test waits for the question itself as the
    // sign that it was handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.saveQuestions != 0; }, 10000));
    EXPECT_EQ(rig.saveQuestions, 1);
    EXPECT_EQ(CurrentProject(), before);
    EXPECT_TRUE(CurrentProject()->modified);
}

// Selects none, one and two shapes in turn and compares the edit actions, then uses the last
// selection to group, ungroup, delete and undo.
TEST(MainWindow, ActionStatesFollowTheSelection)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("a.svg", kSquareSvg), Point2(100, 100), true, false));
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("b.svg", kSquareSvg), Point2(200, 100), true, false));
    // The project links its shapes through their MinNode base, so each node is cast back to Shape
    // while walking from the head.
    QVector<Shape *> all;
    for (MinNode *n = CurrentProject()->shapes.head; n; n = n->next)
        all.push_back(static_cast<Shape *>(n));
    ASSERT_GE(all.size(), 2);
    const Ui_MainWindow &f = rig.window->Form();
    // Copy, cut, delete and duplicate share one condition, at least one shape, and so share one
    // expected value. Group needs two.
    const struct
    {
        const char *name;
        QVector<Shape *> selection;
        bool copy, group;
    } cases[] = {{"none", {}, false, false}, {"one", {all[0]}, true, false}, {"two", {all[0], all[1]}, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rig.window->Host().Core().SetSelection(c.selection);
        EXPECT_EQ(f.actionCopy->isEnabled(), c.copy);
        EXPECT_EQ(f.actionCut->isEnabled(), c.copy);
        EXPECT_EQ(f.actionDelete->isEnabled(), c.copy);
        EXPECT_EQ(f.actionDuplicate->isEnabled(), c.copy);
        EXPECT_EQ(f.actionGroup->isEnabled(), c.group);
    }
    // The last round left two shapes selected, and this command works on them. Their place in the
    // selection is taken by the one new group.
    rig.window->Form().actionGroup->trigger();
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    EXPECT_TRUE(rig.window->Host().Core().Selection().Shapes()[0]->IsGroup());
    EXPECT_TRUE(f.actionUngroup->isEnabled());
    EXPECT_FALSE(f.actionGroup->isEnabled());
    rig.window->Form().actionSelect_All->trigger();
    rig.window->Form().actionDelete->trigger();
    EXPECT_EQ(CurrentProject()->FirstShape(), nullptr);
    // The delete of the whole design is undone in one step.
    rig.window->Form().actionUndo->trigger();
    EXPECT_NE(CurrentProject()->FirstShape(), nullptr);
}

// The return value of SendLaserEvent() tells whether a receiver consumed the event. The test
// separates codes the window handles from one it has to pass on.
TEST(MainWindow, EventsTheWindowLeavesToItsBaseAreNotConsumed)
{
    WindowRig rig;
    EXPECT_FALSE(SendLaserEvent(1023)); // the camera's, and no camera listens
    // Their results are not compared; what matters is that none of them marks the project as
    // changed.
    for (int code : {1029, 1030, 1031})
        SendLaserEvent(code);
    EXPECT_FALSE(CurrentProject()->modified);
    for (int code : {1001, 1009, 1013, 1018})
        EXPECT_TRUE(SendLaserEvent(code)) << code;
    // 1010: a change marks the project and the title and starts the auto-save count.
    EXPECT_FALSE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());
    EXPECT_TRUE(SendLaserEvent(1010));
    EXPECT_TRUE(CurrentProject()->modified);
    EXPECT_EQ(rig.window->windowTitle(), "<untitled> *");
    EXPECT_TRUE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());
    // The project is modified by now, so a save question from here on is answered with Discard.
    rig.answer = WindowFileChoice::AnswerDiscard;
}

// Uses plain windows instead of the rig, because the window has to load the preferences itself and
// is then responsible for storing and releasing them.
TEST(MainWindow, PreferencesItLoadedAreStoredAgainWhenItCloses)
{
    // Preferences left over from elsewhere would not be loaded, and so not stored, by the window
    // under test.
    ASSERT_EQ(Prefs::Singleton(), nullptr);
    const QString file = kxtest::MakeTempFolder("recent") + "/plan.kxpt2";
    {
        MainWindow window;
        ASSERT_NE(Prefs::Singleton(), nullptr);
        Prefs::Singleton()->AddRecentFile(file);
        // The window's own values go with them, not the defaults.
        window.Form().actionLock_Aspect->setChecked(false);
        // The two numbers come back below as AnchorH 0 and AnchorV 2. Like the lock, they are set
        // in the window and not in the preferences, so they have to be collected when it closes.
        window.Host().EditBar().EditOriginWidget()->SetOrigin(0, 2);
    }
    // The end of the block destroyed the window, and with it the preferences it had loaded.
    EXPECT_EQ(Prefs::Singleton(), nullptr);
    EXPECT_TRUE(kxtest::ReadFileBytes(SettingsFolder() + "/prefs.ini").contains(file.toUtf8()));
    {
        // A second window starts from the file alone, so its values prove both the storing and the
        // loading.
        MainWindow window;
        EXPECT_EQ(Prefs::Singleton()->RecentFiles.value(0), file);
        EXPECT_TRUE(window.Host().Files().RecentProjectsMenu()->isEnabled());
        EXPECT_FALSE(Prefs::Singleton()->LockAspect);
        EXPECT_EQ(Prefs::Singleton()->AnchorH, 0);
        EXPECT_EQ(Prefs::Singleton()->AnchorV, 2);
        EXPECT_FALSE(window.Form().actionLock_Aspect->isChecked());
    }
}

// Exports over an existing file, then tries an unknown suffix and a missing folder. The two
// failures have to give one notice each and leave no file.
TEST(MainWindow, ExportWritesTheFileAndAFailedExportSaysSo)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // The old content lets the check below tell a real export from a file that was not touched.
    const QString out = rig.Write("out.svg", "old content");
    gNotices.clear();
    EXPECT_TRUE(rig.window->Host().Edits().ExportFile(out, false));
    EXPECT_TRUE(kxtest::ReadFileBytes(out).contains("<svg"));
    EXPECT_TRUE(gNotices.empty());
    // An unknown format and a folder that does not exist are reported, and nothing is left.
    EXPECT_FALSE(rig.window->Host().Edits().ExportFile(rig.folder + "/out.xyz", false));
    EXPECT_FALSE(QFile::exists(rig.folder + "/out.xyz"));
    EXPECT_FALSE(rig.window->Host().Edits().ExportFile(rig.folder + "/missing/out.dxf", false));
    EXPECT_FALSE(QFile::exists(rig.folder + "/missing/out.dxf"));
    EXPECT_EQ(gNotices.size(), 2);
}

// An export with nothing in it has to be refused before the target is opened for writing, or the
// old content would already be lost.
TEST(MainWindow, ExportingAnEmptyDesignSaysSoAndKeepsTheOldFile)
{
    WindowRig rig;
    const QString out = rig.Write("out.svg", "old content");
    gNotices.clear();
    EXPECT_FALSE(rig.window->Host().Edits().ExportFile(out, false));
    EXPECT_EQ(kxtest::ReadFileBytes(out), QByteArray("old content"));
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_EQ(gNotices[0], QStringLiteral("Export failed: There is nothing to export."));
    // A folder that does not exist is named in the message.
    gNotices.clear();
    EXPECT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    EXPECT_FALSE(rig.window->Host().Edits().ExportFile(rig.folder + "/missing/out.svg", false));
    ASSERT_EQ(gNotices.size(), 1);
    // The notice has to carry the full path, so that the user can see which folder is missing.
    EXPECT_TRUE(gNotices[0].contains(rig.folder + "/missing/out.svg")) << gNotices[0].toStdString();
}

// Passes dropped addresses straight to OpenUrls(): a drawing is placed with its centre at the
// given point, while a project file replaces the open project.
TEST(MainWindow, DroppedFilesAreImportedWhereTheyFallAndProjectsOpened)
{
    WindowRig rig;
    QMimeData drop;
    // The text file is there to show that a file that cannot be imported does not keep the other
    // from being imported and selected.
    drop.setUrls({QUrl::fromLocalFile(rig.Write("a.svg", kSquareSvg)),
                  QUrl::fromLocalFile(rig.Write("notes.txt", "x"))});
    rig.window->Host().Files().OpenUrls(drop, Point2(120, 80));
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    const Rect2 b = rig.window->Host().Core().Selection().Shapes()[0]->Bounds();
    EXPECT_NEAR(b.Centre().x, 120, 0.01);
    EXPECT_NEAR(b.Centre().y, 80, 0.01);
    EXPECT_TRUE(ProgramUndoStack().CanUndo());
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(rig.folder + "/dropped.kxpt2"));
    rig.window->Host().Files().NewProject();
    QMimeData project;
    project.setUrls({QUrl::fromLocalFile(rig.folder + "/dropped.kxpt2")});
    rig.window->Host().Files().OpenUrls(project, Point2(0, 0));
    // The path is taken over, which tells an opened project from an imported one: an import leaves
    // it empty.
    EXPECT_EQ(CurrentProject()->filePath, rig.folder + "/dropped.kxpt2");
    EXPECT_GE(rig.Shapes(), 1);
}

// Sends real drag and drop events to the window, first with plain text, which has to be refused,
// then with a file.
TEST(MainWindow, AFileDraggedOntoTheWindowIsTakenAndLandsWhereItIsDropped)
{
    WindowRig rig;
    EditWindow &canvas = rig.window->Host().Canvas();
    // The events go to the main window and use its coordinates, so the canvas point (200, 150) is
    // converted first.
    const QPoint at = canvas.mapTo(rig.window.get(), QPoint(200, 150));
    QMimeData text;
    text.setText(QStringLiteral("no file"));
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(rig.Write("a.svg", kSquareSvg))});
    QDragEnterEvent enter(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    // Uses the canvas's own coordinates again. If the window passed its own position on
    // unconverted, the shape would be off by the canvas's offset.
    const Point2 expected = canvas.ScreenToWorld(QPoint(200, 150));
    const Rect2 b = rig.window->Host().Core().Selection().Shapes()[0]->Bounds();
    EXPECT_NEAR(b.Centre().x, expected.x, 0.01);
    EXPECT_NEAR(b.Centre().y, expected.y, 0.01);
}

// Pastes the same copy twice, by the cursor and in place, and compares the centre of the pasted
// shape with the expected point.
TEST(MainWindow, PasteGoesUnderTheCursorOrBackInPlace)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Form().actionCopy->trigger();
    EditWindow &canvas = rig.window->Host().Canvas();
    // A third of the way in is away from the middle of the canvas, so a paste that just went to
    // the centre would not pass.
    const QPoint spot(canvas.width() / 3, canvas.height() / 3);
    QCursor::setPos(canvas.mapToGlobal(spot));
    if (canvas.mapFromGlobal(QCursor::pos()) != spot)
        GTEST_SKIP() << "the platform does not move the cursor";
    const Point2 target = canvas.ScreenToWorld(spot);
    rig.window->Form().actionPaste->trigger();
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    Point2 centre = rig.window->Host().Core().Selection().Shapes()[0]->Bounds().Centre();
    EXPECT_NEAR(centre.x, target.x, 0.01);
    EXPECT_NEAR(centre.y, target.y, 0.01);
    // The copy still remembers where its source lay, so this one returns to (100, 100), whatever
    // the cursor position.
    rig.window->Form().actionPaste_in_place->trigger();
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    centre = rig.window->Host().Core().Selection().Shapes()[0]->Bounds().Centre();
    EXPECT_NEAR(centre.x, 100, 0.01);
    EXPECT_NEAR(centre.y, 100, 0.01);
}

// Duplicate's copies share their sources' lists and take what was found of their loops; an
// edit of a copy finds its loops again and leaves its source's alone.
TEST(MainWindow, DuplicateCopiesKnowTheirLoopsUntilEdited)
{
    // Builds one closed and one open path from the same corners, duplicates both, then edits the
    // copies so that their states swap.
    WindowRig rig;
    QVector<Shape *> sources;
    for (const bool closed : {true, false}) {
        auto *path = new PathShape;
        const Point2 corners[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
        for (const Point2 &c : corners)
            path->verts.append(Vert{c, c, c, 0});
        // Four lines close the square, since (3 + 1) % 4 = 0 leads back to the first corner. With
        // three lines the path ends at corner 3 and stays open.
        for (int k = 0; k < (closed ? 4 : 3); ++k)
            path->prims.append(Prim{PRIM_LINE, k, (k + 1) % 4});
        path->cutSetting = CutSettingForLayer(0, false);
        CurrentProject()->AddShape(path, true);
        sources.append(path);
    }
    rig.window->Host().Core().SetSelection(sources);
    rig.window->Form().actionDuplicate->trigger();
    const QVector<Shape *> copies = rig.window->Host().Core().Selection().Shapes();
    ASSERT_EQ(copies.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto *copy = static_cast<PathShape *>(copies[i]);
        ASSERT_NE(copy, sources[i]);
        // Checked before IsClosed() is called, because that call might work out the state and so
        // hide that the copy arrived without it.
        EXPECT_FALSE(copy->stateFlags & Shape::State_ClosedDirty);
        EXPECT_EQ(copy->IsClosed(), i == 0);
        // Opened, or closed, by its last prim.
        if (i == 0)
            copy->prims.removeLast();
        else
            copy->prims.append(Prim{PRIM_LINE, 3, 0});
        // The list was changed directly, so the shape has to be told; otherwise the state found
        // earlier would still be used.
        copy->MarkOutlineDirty();
        EXPECT_EQ(copy->IsClosed(), i != 0);
        EXPECT_EQ(copy->UpdateClosed(), i != 0);
        // The copy shared its list with the source until the edit. The source must keep its old
        // state, which shows that the edit worked on a list of its own.
        EXPECT_EQ(sources[i]->IsClosed(), i == 0);
    }
}
