/*
 * Checks the message boxes shown after a crash, using the real modal dialogs. Such a dialog blocks
 * its caller, so each case first queues a reader, then calls the function under test. The reader
 * runs inside the dialog's own event loop, copies what the box shows into a SeenBox and clicks OK,
 * which lets the call return. The checks then work on that record.
 */
#include "app/CrashHandler.h"
#include "app/CrashMessageBox.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// The icon, okIsDefault and hasParent start out as the opposite of what the tests expect, so a
// field that was not filled in fails its check.
struct SeenBox
{
    bool found = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Information;
    // These pointers belong to the box; once it has closed, use just their number.
    QList<QAbstractButton *> buttons;
    bool okIsDefault = false;
    bool hasParent = true;
    Qt::WindowFlags flags;
};

// Answers the next modal message box and records what it showed.
void ReadAndCloseNextBox(SeenBox &seen)
{
    // Must be queued before the box opens, because the call that shows it does not return until it
    // is answered. While no message box is active it queues itself again, so seen has to live
    // until one has been answered.
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return ReadAndCloseNextBox(seen);
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->buttons();
        seen.okIsDefault = static_cast<QAbstractButton *>(box->defaultButton()) == box->button(QMessageBox::Ok);
        seen.hasParent = box->parentWidget() != nullptr;
        seen.flags = box->windowFlags();
        box->button(QMessageBox::Ok)->click();
    });
}

TEST(CrashMessageBox, PlainModalBoxWithOneOkButton)
{
    // Without an argument the text is taken literally: the percent sign in "100% é" stays, where a
    // format would read it as the start of a conversion. The bytes C3 A9 are the UTF-8 form of é.
    const struct
    {
        const char *format, *argument;
        QString text;
    } cases[] = {
        {"KerfXpert has crashed.\n\n", nullptr, QStringLiteral("KerfXpert has crashed.\n\n")},
        {"Signal %s caught", "SIGSEGV", QStringLiteral("Signal SIGSEGV caught")},
        {"100% \xC3\xA9", nullptr, QStringLiteral("100% é")},
    };
    for (const auto &c : cases) {
        SeenBox seen;
        ReadAndCloseNextBox(seen);
        ShowCrashMessage("Crash", c.format, c.argument);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("Crash"));
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_EQ(seen.buttons.size(), 1);
        EXPECT_TRUE(seen.okIsDefault);
        EXPECT_FALSE(seen.hasParent);
        EXPECT_TRUE(seen.flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        // The mask removes the hint bits, leaving just the window type to compare.
        EXPECT_EQ(seen.flags & Qt::WindowType_Mask, Qt::Dialog);
    }
}

// The message the crash handler's second copy shows for the log it names: the log's stack
// trace under the note where to send it (the desktop, or the log's path when it is elsewhere);
// the short message when there is no log to name.
TEST(CrashMessageBox, CrashReportShowsTheTraceOfTheLog)
{
    const QString folder = kxtest::MakeTempFolder("crash-report");
    const QByteArray logText = "Crash Log Stack Trace for KerfXpert v1.6.03:\n\n "
                               "KerfXpert(+0x1a2b) [0x55d0]\nlibc.so.6(+0x3c050) [0x7f00]\n"
                               "\n\nUndo Stack:\n\nMove\n\nRedo Stack:\n";
    const QString log = folder + "/KerfXpert_Crash_Log.txt";
    kxtest::WriteFileBytes(log, logText);
    const QString desktopLog = DesktopCrashLogPath();
    QDir().mkpath(QFileInfo(desktopLog).absolutePath());
    // The same bytes lie in both places, so a difference between the two messages can come from
    // the location alone.
    kxtest::WriteFileBytes(desktopLog, logText);
    const QString other = folder + "/other.txt";
    kxtest::WriteFileBytes(other, "not a crash log");
    const QString send = QStringLiteral("Please send that file and a short description of what you were doing, to:\n"
                                        "support@kerfxpert.com\n-----\n");
    const QString written = QStringLiteral("KerfXpert has crashed and a crash log has been written to\n");
    // What remains of logText: the heading, the blank after it and everything from the empty lines
    // before the undo part onward are cut off.
    const QString trace = QStringLiteral("KerfXpert(+0x1a2b) [0x55d0]\nlibc.so.6(+0x3c050) [0x7f00]\n");
    const struct
    {
        QString path, title, text;
    } cases[] = {
        {desktopLog, "KerfXpert Stack Trace", written + "KerfXpert_Crash_Log.txt on your Desktop.\n" + send + trace},
        {log, "KerfXpert Stack Trace", written + log + "\n" + send + trace},
        {QString(), "Crash", "KerfXpert has crashed.\n\n"},
        {folder + "/missing.txt", "Crash", "KerfXpert has crashed.\n\n"},
        {other, "Crash", "KerfXpert has crashed.\n\n"},
    };
    // An empty path, a missing file and a file without the crash log heading all have to end in
    // the short message, since a report must still appear when the log can't be used.
    for (const auto &c : cases) {
        SeenBox seen;
        ReadAndCloseNextBox(seen);
        ShowCrashReport(c.path);
        ASSERT_TRUE(seen.found) << c.path.toStdString();
        EXPECT_EQ(seen.title, c.title) << c.path.toStdString();
        EXPECT_EQ(seen.text, c.text) << c.path.toStdString();
        EXPECT_EQ(seen.buttons.size(), 1);
    }
}

} // namespace
