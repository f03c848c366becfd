// What the window does once it is first shown, and the questions of closing it.
#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/ServicesController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

// The window's first-shown step is a timer started when it was shown; a timer of the same
// delay started later fires after it. Its dialogs and checks follow the canvas's first paint,
// queued as it ends: a timer started after that paint fires after them.
void WaitForTheFirstShownStep(WindowRig &rig)
{
    // One flag serves both waits, and each lambda holds it by reference, so it has to outlive the
    // timers. A failed assertion here returns from this helper only, and the calling test carries
    // on.
    bool fired = false;
    QTimer::singleShot(10, [&fired] { fired = true; });
    ASSERT_TRUE(WaitFor([&fired] { return fired; }, 20000));
    const EditWindow &canvas = rig.window->Host().Canvas();
    ASSERT_TRUE(WaitFor([&canvas] { return !canvas.Frame().isNull(); }, 20000));
    // Without this reset the second wait would end at once on the flag left by the first.
    fired = false;
    QTimer::singleShot(10, [&fired] { fired = true; });
    ASSERT_TRUE(WaitFor([&fired] { return fired; }, 20000));
}

TEST(FirstShowing, MissingShxFolderIsToldOnce)
{
    WindowRig rig;
    rig.prefs.SHXPath = rig.folder + QStringLiteral("/no-such-folder");
    rig.window->Host().Services().ReloadShxFontList(); // as the preferences applied at construction do
    WaitForTheFirstShownStep(rig);
    // The filter drops unrelated notices, and comparing with a list of one element checks both the
    // wording and that it was told a single time.
    EXPECT_EQ(gNotices.filter(QStringLiteral("SHX Font Load: ")),
              QStringList{"SHX Font Load: SHX Font directory unavailable or does not exist: " + rig.prefs.SHXPath});
}

TEST(FirstShowing, RestoreIsOfferedOnlyWithADeviceConfigured)
{
    // Each pass builds its own rig, so the window goes through its first showing again.
    for (const bool device : {false, true}) {
        WindowRig rig;
        const QString copy = rig.Write(QStringLiteral("sign_backup.kxpt2"), "x");
        QFile restore(AutoSaveController::RestoreFilePath());
        ASSERT_TRUE(restore.open(QIODevice::WriteOnly));
        // Two lines are written: the project's path, then the backup copy. Only the copy is
        // created on disk here.
        restore.write(("/p/sign.kxpt2\n" + copy + "\n").toUtf8());
        restore.close();
        if (device)
            rig.prefs.DeviceList.append(new DeviceProfile);
        // The profile is in the list before events are waited for, so the first-shown step finds
        // it there.
        WaitForTheFirstShownStep(rig);
        EXPECT_EQ(gNotices.filter(QStringLiteral("Restore File Found")).size(), device ? 1 : 0) << device;
        // The restore path does not belong to the rig, so a file left behind would be found by the
        // next window shown.
        QFile::remove(AutoSaveController::RestoreFilePath());
    }
}

// The answers given to the two questions, the titles expected in order, and the state expected
// after the close attempt.
struct CloseCase
{
    WindowFileChoice::SaveAnswer project, library;
    QStringList asked;
    bool closes, projectKept;
};

TEST(WindowClose, LibraryIsAskedAfterTheProjectAndCancelKeepsTheWindowOpen)
{
    // Cancelling the first question ends the close, so the library answer of that row is never
    // used. In the second row the project is already discarded when the library question is
    // cancelled: the window stays open, but its shapes are gone.
    const CloseCase cases[] = {
        {WindowFileChoice::AnswerCancel, WindowFileChoice::AnswerDiscard, {"Save Project?"}, false, true},
        {WindowFileChoice::AnswerDiscard, WindowFileChoice::AnswerCancel, {"Save Project?", "Save Library ?"}, false, false},
        {WindowFileChoice::AnswerDiscard, WindowFileChoice::AnswerDiscard, {"Save Project?", "Save Library ?"}, true, false},
    };
    for (const CloseCase &c : cases) {
        WindowRig rig;
        QStringList asked;
        rig.window->Host().FileChoice().askSave = [&](const QString &title, const QString &text, const QString &question) {
            asked << title;
            if (title == QLatin1String("Save Library ?")) {
                EXPECT_EQ(text, "Your cut settings library has been modified");
                EXPECT_EQ(question, "Would you like to save it before closing?");
                return c.library;
            }
            return c.project;
        };
        // The import leaves the project with unsaved changes, which is what brings up its
        // question.
        ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
        const int shapes = rig.Shapes();
        CutLibrary::Current().SetModified(true);
        EXPECT_EQ(rig.window->close(), c.closes);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(rig.window->isVisible(), !c.closes);
        EXPECT_EQ(rig.Shapes() == shapes, c.projectKept) << c.asked.join(',').toStdString();
        // The current library is shared between passes, so its modified flag is put back before
        // the next window is built.
        CutLibrary::Current().SetModified(false);
    }
}

} // namespace
