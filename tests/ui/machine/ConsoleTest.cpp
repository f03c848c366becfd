// The console dock: command line, history and macros, against the G-code emulator.
#include "tests/ui/machine/MachineRig.h"
#include "core/device/MacroReview.h"
#include "core/platform/AskYesNo.h"
#include "tests/support/TestSupport.h"
#include "ui/machine/ConsoleLineEdit.h"
#include "ui/machine/ConsoleMacro.h"
#include "ui/machine/ConsoleWidget.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace machinetest;

namespace {

// Compares only the start of a line, so "L G0 X3" would match "L G0 X30" too; choose numbers that
// cannot be confused.
bool HasLine(const QStringList &lines, const QString &start)
{
    for (const QString &l : lines)
        if (l.startsWith(start))
            return true;
    return false;
}

// Types after whatever the entry already holds and submits with Return. A caller whose earlier
// line was not sent has to clear the entry first.
void Type(ConsoleWidget &console, const QString &text)
{
    console.leConsoleEntry->setFocus();
    QTest::keyClicks(console.leConsoleEntry, text);
    QTest::keyClick(console.leConsoleEntry, Qt::Key_Return);
}

QStringList gAsked;
// The reply Record gives, set by the test before a click to play a user who agrees or declines.
bool gAnswer = false;
bool Record(const QString &title, const QString &text, bool, bool)
{
    gAsked << title + QLatin1Char('|') + text;
    return gAnswer;
}

} // namespace

TEST(Console, HistoryKeepsTheLast33Lines)
{
    ConsoleWidget console; // no device: lines stay in the entry, the history still grows
    console.show();
    ConsoleLineEdit *entry = console.leConsoleEntry;
    for (int i = 1; i <= 40; ++i) {
        // Without a device the typed line is not removed, so the next one would be appended to it.
        entry->clear();
        Type(console, QStringLiteral("G0 X%1").arg(i));
    }
    ASSERT_EQ(entry->History().size(), 33);
    EXPECT_EQ(entry->History().first(), QStringLiteral("G0 X40"));
    EXPECT_EQ(entry->History().last(), QStringLiteral("G0 X8"));
    for (int i = 0; i < 50; ++i)
        QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(entry->text(), QStringLiteral("G0 X8")); // stops at the oldest
    // From the oldest of 33 entries it takes 32 steps to reach the newest; one more, below, leaves
    // the history and gives an empty line.
    for (int i = 0; i < 32; ++i)
        QTest::keyClick(entry, Qt::Key_Down);
    EXPECT_EQ(entry->text(), QStringLiteral("G0 X40"));
    QTest::keyClick(entry, Qt::Key_Down);
    EXPECT_TRUE(entry->text().isEmpty());
    EXPECT_EQ(entry->cursorPosition(), 0);
}

TEST(Console, LinesGoToTheDeviceButNotIntoARunningJob)
{
    // Asks the emulator for 60 ms a line, so the job of 11 lines below is still running when the
    // console line is typed.
    Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("60")});
    ASSERT_TRUE(rig.Ready());
    ConsoleWidget console;
    console.show();
    rig.Skip();
    Type(console, QStringLiteral("G0 X3"));
    EXPECT_TRUE(HasLine(rig.NewLines(), QStringLiteral("L G0 X3")));
    EXPECT_TRUE(console.leConsoleEntry->text().isEmpty());
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("G0 X3"))); // the echo

    QByteArray job = "G21 G90\n";
    for (int i = 0; i < 10; ++i)
        job += "G0 Y" + QByteArray::number(i) + "\n";
    ASSERT_EQ(rig.grbl.SendJob(job, true, false), 0);
    Spin(30);
    // Has to be fatal: with the job already finished, the typed line could rightly be sent and the
    // checks below would mean nothing.
    ASSERT_TRUE(rig.grbl.IsBusy());
    Type(console, QStringLiteral("G0 X99"));
    // A line that is held back stays in the entry, whereas one that was sent is cleared, as above.
    EXPECT_EQ(console.leConsoleEntry->text(), QStringLiteral("G0 X99"));
    QElapsedTimer t;
    t.start();
    // Waits for the job to end, for 5 seconds at most, so that a line merely queued behind the job
    // would be noticed too.
    while (t.elapsed() < 5000 && rig.grbl.IsBusy())
        Spin(30);
    EXPECT_FALSE(HasLine(rig.NewLines(), QStringLiteral("L G0 X99")));
}

TEST(Console, MacrosTakeTheJobPathOrTheSingleCommandPath)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    // Macro 0 has two G-code lines and macro 1 a single jog command, which the emulator reports
    // with "JOG" instead of "L".
    rig.profile.SetString("Macro0_Content", QStringLiteral("G0 X7\nG0 Y8\n"));
    rig.profile.SetString("Macro1_Content", QStringLiteral("$J=G91X5F600\n"));
    rig.profile.SetString("Macro0_Label", QStringLiteral("Corner"));
    ConsoleWidget console;
    console.show();
    EXPECT_EQ(console.pbMacro[0]->text(), QStringLiteral("Corner"));
    // No label was set for macro 1, so its button falls back to the default name.
    EXPECT_EQ(console.pbMacro[1]->text(), QStringLiteral("Macro1"));
    rig.Skip();
    QTest::mouseClick(console.pbMacro[0], Qt::LeftButton);
    QStringList lines = rig.NewLines();
    EXPECT_TRUE(HasLine(lines, QStringLiteral("L G0 X7")));
    EXPECT_TRUE(HasLine(lines, QStringLiteral("L G0 Y8")));
    QTest::mouseClick(console.pbMacro[1], Qt::LeftButton);
    // Replaces the earlier list with what arrived since the last call, so the X7 line of the first
    // macro must not turn up again.
    lines = rig.NewLines();
    EXPECT_TRUE(HasLine(lines, QStringLiteral("JOG G91X5F600"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(HasLine(lines, QStringLiteral("L G0 X7")));
    QTest::mouseClick(console.pbMacro[2], Qt::LeftButton); // empty: nothing
    EXPECT_TRUE(rig.NewLines(300).isEmpty());
}

TEST(Console, EditingAMacroStoresItWithALineEnd)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    rig.profile.SetString("Macro2_Label", QStringLiteral("Old"));
    ConsoleWidget console;
    console.resize(400, 317);
    console.show();
    ModalCatcher dialogs;
    // The lambda captures both by reference, so changing them later changes what is entered into
    // the second dialog.
    QString label = QString(), content = QStringLiteral("G0 X1");
    dialogs.onModal = [&](QWidget *w) {
        auto *macro = qobject_cast<ConsoleMacro *>(w);
        // A fatal check here leaves just the lambda, not the test; it is allowed because the
        // lambda returns void.
        ASSERT_TRUE(macro);
        macro->leButtonLabel->setText(label);
        macro->teMacro->setPlainText(content);
        QTest::mouseClick(macro->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
    // The event goes to the console and not to the button, so the button's centre is converted to
    // console coordinates, from which the console has to find the macro.
    const QPoint at = console.pbMacro[2]->mapTo(&console, console.pbMacro[2]->rect().center());
    QContextMenuEvent click(QContextMenuEvent::Mouse, at);
    QApplication::sendEvent(&console, &click);
    QString stored, storedLabel;
    rig.profile.GetString("Macro2_Content", stored);
    rig.profile.GetString("Macro2_Label", storedLabel);
    EXPECT_EQ(stored, QStringLiteral("G0 X1\n"));
    EXPECT_EQ(storedLabel, QStringLiteral("Old")); // an emptied label keeps the old one
    EXPECT_EQ(console.pbMacro[2]->text(), QStringLiteral("Old"));
    EXPECT_TRUE(click.isAccepted());

    content.clear();
    label = QStringLiteral("Blank");
    QApplication::sendEvent(&console, &click);
    rig.profile.GetString("Macro2_Content", stored);
    // An emptied macro is still stored with its line end, so the content is a lone newline and not
    // an empty string.
    EXPECT_EQ(stored, QStringLiteral("\n"));
    EXPECT_EQ(console.pbMacro[2]->text(), QStringLiteral("Blank"));
    EXPECT_EQ(dialogs.titles.size(), 2);
}

TEST(Console, ImportedMacroIsShownBeforeItsFirstRun)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    const QString path = kxtest::MakeTempFolder(QStringLiteral("macro")) + QStringLiteral("/device.lbdev");
    // The doubled backslash leaves \n as a JSON escape in the file, so the imported macro is "G0
    // X42" followed by a line end.
    kxtest::WriteFileBytes(path,
        "{\"DeviceList\":[{\"Name\":\"GRBL\",\"DisplayName\":\"Shared\",\"Type\":\"Serial\","
        "\"Settings\":{\"Macro0_Content\":\"G0 X42\\n\",\"Macro1_Content\":\"\"}}]}");
    DeviceProfile *imported = rig.prefs.ImportDeviceFile(path);
    ASSERT_TRUE(imported);
    // The console is given no profile of its own, so the imported one must be current before the
    // macro button is used.
    App().CurrentDeviceProfile = imported;
    SetAskYesNoHandler(Record);
    gAsked.clear();
    ConsoleWidget console;
    console.show();
    rig.Skip();
    // Declining sends nothing and does not count as having seen the macro, so the next click asks
    // again.
    gAnswer = false;
    QTest::mouseClick(console.pbMacro[0], Qt::LeftButton);
    ASSERT_EQ(gAsked.size(), 1);
    EXPECT_TRUE(gAsked.first().contains(QStringLiteral("G0 X42"))) << gAsked.first().toStdString();
    EXPECT_FALSE(HasLine(rig.NewLines(300), QStringLiteral("L G0 X42")));
    gAnswer = true;
    QTest::mouseClick(console.pbMacro[0], Qt::LeftButton);
    EXPECT_TRUE(HasLine(rig.NewLines(), QStringLiteral("L G0 X42")));
    QTest::mouseClick(console.pbMacro[0], Qt::LeftButton); // seen once: no more questions
    EXPECT_TRUE(HasLine(rig.NewLines(), QStringLiteral("L G0 X42")));
    // One question was declined and one accepted; the third click added none.
    EXPECT_EQ(gAsked.size(), 2);
    // The handler and the current profile are program-wide, so both are put back before the test
    // ends.
    SetAskYesNoHandler(nullptr);
    App().CurrentDeviceProfile = &rig.profile;
}

TEST(Console, ErrorsShowLiterallyInDarkRed)
{
    ConsoleWidget console;
    console.AddMessage(QStringLiteral("ok"), false);
    // The tag and the entity must come back character for character: read as HTML, <b> would
    // vanish and &amp; would shrink to a single &.
    console.AddMessage(QStringLiteral("error: <b>&amp;"), true);
    EXPECT_EQ(console.teConsole->toPlainText(), QStringLiteral("ok\nerror: <b>&amp;"));
    // Both spellings name the same colour, so either form in the HTML is accepted.
    EXPECT_TRUE(console.teConsole->document()->toHtml().contains(QStringLiteral("darkred"))
                || console.teConsole->document()->toHtml().contains(QStringLiteral("#8b0000")));
    for (int i = 0; i < 2100; ++i)
        console.AddMessage(QString::number(i), false);
    // 2 + 2100 messages were added, so the oldest 102 must have been dropped to stay at 2000
    // blocks.
    EXPECT_EQ(console.teConsole->document()->blockCount(), 2000);
}
