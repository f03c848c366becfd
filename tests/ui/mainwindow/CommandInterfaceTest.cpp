// The local UDP command interface, driven through real sockets on 127.0.0.1.
#include "ui/mainwindow/AutoSaveController.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/CommandController.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/state/AppState.h"
#include "tests/support/OtherUserSender.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// A device whose busy and door states a test sets directly, to steer how START and STATUS are
// answered.
class TestProtocol : public Protocol_Dummy
{
public:
    bool IsBusy() override { return busy; }
    bool DoorOpen() override { return door; }
    bool busy = false;
    bool door = false;
};

using kxtest::ScopedProtocol;

// The window on a free command port (the sandbox's), answering to a free port of the test's.
struct CommandRig : WindowRig
{
    // Port 0 lets the system choose a free port, so the socket must be bound before its number can
    // go into the environment. Quitting is replaced by a counter, as a real quit would end the
    // test process.
    CommandRig()
    {
        replies.bind(QHostAddress::LocalHost, 0);
        savedReplyPort = qgetenv("KX_COMMAND_REPLY_PORT");
        qputenv("KX_COMMAND_REPLY_PORT", QByteArray::number(replies.localPort()));
        window->Host().quitApplication = [this] { ++quits; };
    }
    ~CommandRig()
    {
        // A null value means the variable was not set before, so it is removed again instead of
        // being left behind empty.
        if (savedReplyPort.isNull())
            qunsetenv("KX_COMMAND_REPLY_PORT");
        else
            qputenv("KX_COMMAND_REPLY_PORT", savedReplyPort);
    }
    bool Ready() { return Port() && replies.state() == QAbstractSocket::BoundState; }
    quint16 Port() { return window->Host().Commands().CommandPort(); }
    void Send(const QByteArray &datagram)
    {
        sender.writeDatagram(datagram, QHostAddress::LocalHost, Port());
        sender.waitForBytesWritten(1000);
    }
    // Reads the queued datagrams now, as one status tick does. Neither this nor Replies
    // runs the event loop, so the window's own tick cannot read in between.
    void Tick()
    {
        QThread::msleep(20); // the datagrams reach the socket
        window->Host().Commands().ReadLocalCommands();
    }
    // Waits up to 10 x 100 ms for the wanted number of replies. It can return more than were
    // wanted, so comparing the whole list also catches a surplus answer.
    QList<QByteArray> Replies(int want)
    {
        QList<QByteArray> got;
        for (int i = 0; i < 10 && got.size() < want; ++i) {
            if (!replies.hasPendingDatagrams())
                replies.waitForReadyRead(100);
            while (replies.hasPendingDatagrams())
                got << replies.receiveDatagram().data();
        }
        // A last short wait picks up replies beyond the wanted number. With want 0 the loop above
        // is skipped and this is the whole check for silence.
        QThread::msleep(20);
        while (replies.hasPendingDatagrams())
            got << replies.receiveDatagram().data();
        return got;
    }

    QUdpSocket sender;
    QUdpSocket replies;
    QByteArray savedReplyPort;
    int quits = 0;
};

} // namespace

TEST(CommandInterface, TableOfCommandsAndReplies)
{
    CommandRig rig;
    ASSERT_TRUE(rig.Ready());
    TestProtocol protocol;
    // Each row is one datagram sent in a given device state. The command bytes must match exactly:
    // "start" and "START\n" both get "?", while a known command that is refused gets "!".
    const struct
    {
        const char *name;
        bool withProtocol;
        bool busy;
        bool door;
        QByteArray command;
        QByteArray reply;
        bool gate; // the job gate ran (and told why nothing can be output)
    } cases[] = {
        {"ping", false, false, false, "PING", "OK", false},
        {"status without device", false, false, false, "STATUS", "!", false},
        {"status idle", true, false, false, "STATUS", "OK", false},
        {"status busy", true, true, false, "STATUS", "!", false},
        {"start without device", false, false, false, "START", "!", false},
        {"start busy", true, true, false, "START", "!", false},
        {"start door open", true, false, true, "START", "!", false},
        {"start", true, false, false, "START", "OK", true},
        {"lower case", true, false, false, "start", "?", false},
        {"line end", true, false, false, "START\n", "?", false},
        {"unknown", false, false, false, "FOO", "?", false},
    };
    for (const auto &c : cases) {
        ScopedProtocol scope(c.withProtocol ? &protocol : nullptr);
        protocol.busy = c.busy;
        protocol.door = c.door;
        // Cleared for each row, so that the gate column is judged by this command's notices alone.
        gNotices.clear();
        rig.Send(c.command);
        rig.Tick();
        EXPECT_EQ(rig.Replies(1), QList<QByteArray>{c.reply}) << c.name;
        // The empty project has nothing to output: the gate says so in its own box.
        EXPECT_EQ(!gNotices.isEmpty(), c.gate) << c.name << gNotices.join('|').toStdString();
    }
    // The door refusal says why in the status bar.
    EXPECT_TRUE(rig.window->Host().Status().StatusHighlighted());
}

TEST(CommandInterface, StoppingAnswersLeaveTheRestForTheNextTick)
{
    CommandRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.Send("PING");
    rig.Send("FOO");
    rig.Send("PING");
    // This tick answers PING and goes on, then answers FOO with "?" and stops. The second PING
    // stays queued in the socket until the next tick.
    rig.Tick();
    EXPECT_EQ(rig.Replies(2), (QList<QByteArray>{"OK", "?"}));
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});

    TestProtocol protocol;
    protocol.busy = true;
    ScopedProtocol scope(&protocol);
    rig.Send("START");
    rig.Send("PING");
    rig.Tick();
    // A START refused by a busy device ends the tick as well, so the PING behind it is not
    // answered yet.
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"!"});
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
}

TEST(CommandInterface, OnlyPingIsServedWhileADialogIsOpen)
{
    CommandRig rig;
    ASSERT_TRUE(rig.Ready());
    TestProtocol protocol;
    ScopedProtocol scope(&protocol);
    QList<QByteArray> got;
    // A stack object with the window as parent: it is declared after the rig so that it is
    // destroyed first and the window does not delete it as a child.
    QDialog modal(rig.window.get());
    // Queued before exec() and run by the dialog's own event loop, so the commands arrive while
    // the dialog is open. The reject() at its end lets exec() return.
    QTimer::singleShot(0, [&] {
        rig.Send("PING");
        rig.Send("START");
        rig.Send("STATUS");
        rig.Tick();
        got = rig.Replies(3);
        modal.reject();
    });
    modal.exec();
    // Here all three are answered in one tick: a refusal because of an open dialog does not stop
    // the reading, unlike the refusal of a busy device.
    EXPECT_EQ(got, (QList<QByteArray>{"OK", "!", "!"}));

    // A modeless tool dialog refuses the same way until it closes.
    auto *tool = new QDialog(rig.window.get());
    rig.window->Host().Dialogs().ShowModelessDialog(tool, {}, nullptr);
    rig.Send("STATUS");
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"!"});
    // Closing the dialog must also clear the host's pointer to it; after that STATUS is served
    // again.
    tool->done(QDialog::Accepted);
    EXPECT_EQ(rig.window->Host().Dialogs().ModelessDialog(), nullptr);
    rig.Send("STATUS");
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
}

TEST(CommandInterface, FileCommandsOpenImportAndRemember)
{
    CommandRig rig;
    ASSERT_TRUE(rig.Ready());
    const QString svg = rig.Write("art.svg", kSquareSvg);
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(rig.folder + "/Saved.KXPT2"));
    // Emptied after the save, so that the one entry counted below comes from LOADFILE.
    rig.prefs.RecentFiles.clear();

    // A project path with the suffix in capitals is remembered.
    rig.Send("LOADFILE:" + (rig.folder + "/Saved.KXPT2").toUtf8());
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
    EXPECT_EQ(rig.prefs.RecentFiles.size(), 1);

    // IMPORT adds to the open project, as one undo step; LOADFILE of the same file replaces it.
    Project *before = CurrentProject();
    rig.Send("IMPORT:" + svg.toUtf8());
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
    // The same project object shows that the import did not open a new one.
    EXPECT_EQ(CurrentProject(), before);
    // The file may import as more than one shape, so the later checks compare with this count
    // instead of a fixed number.
    const int one = rig.Shapes();
    EXPECT_GE(one, 1);
    rig.Send("IMPORT:" + svg.toUtf8());
    rig.Tick();
    rig.Replies(1);
    EXPECT_EQ(rig.Shapes(), 2 * one);
    // The imports have changed the project; this is the answer if opening another file asks about
    // saving it.
    rig.answer = WindowFileChoice::AnswerDiscard;
    rig.Send("LOADFILE:" + svg.toUtf8());
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
    EXPECT_EQ(rig.Shapes(), one);
    EXPECT_EQ(rig.prefs.RecentFiles.size(), 1); // an imported file is not remembered

    // A missing file is reported by the open itself; the answer is still "OK".
    gNotices.clear();
    rig.Send("LOADFILE:" + (rig.folder + "/missing.kxptx").toUtf8());
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
    EXPECT_FALSE(gNotices.isEmpty());
}

TEST(CommandInterface, ForceCloseQuitsWithoutQuestionsAndKeepsUnsavedWork)
{
    CommandRig rig;
    ASSERT_TRUE(rig.Ready());
    rig.prefs.AutoSaveSeconds = 60;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("a.svg", kSquareSvg), Point2(100, 100), true, false));
    // Without unsaved changes the missing save question below would prove nothing.
    ASSERT_TRUE(CurrentProject()->modified);
    // Any earlier restore file is removed, so the one found below was written by this close.
    QFile::remove(AutoSaveController::RestoreFilePath());
    rig.Send("FORCECLOSE");
    rig.Send("PING");
    rig.Tick();
    // Two datagrams were sent but only one reply may come from this tick.
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(rig.saveQuestions, 0);
    EXPECT_TRUE(QFile::exists(AutoSaveController::RestoreFilePath()));
    // Drops the saved state this test caused, so that it is not left for later tests.
    rig.window->Host().AutoSaves().DiscardAutoSave();
    rig.Replies(0);
}

TEST(CommandInterface, AnotherUsersProgramIsNotServed)
{
    if (!kxtest::CanActAsOtherUser())
        GTEST_SKIP() << "only root can send as another user";
    CommandRig rig;
    ASSERT_TRUE(rig.Ready());
    const QString svg = rig.Write("theirs.svg", kSquareSvg);
    TestProtocol protocol;
    ScopedProtocol scope(&protocol);
    const int before = rig.Shapes();
    // Each command would leave a trace if it were served: PING a reply, START the gate's notice,
    // and the two file commands a changed number of shapes.
    for (const QByteArray &command : {QByteArray("PING"), QByteArray("START"),
                                      QByteArray("IMPORT:") + svg.toUtf8(),
                                      QByteArray("LOADFILE:") + svg.toUtf8()}) {
        SCOPED_TRACE(command.toStdString());
        gNotices.clear();
        kxtest::OtherUserSender other(command, rig.Port(), 500);
        // Silence counts only if the datagram really went out.
        ASSERT_TRUE(other.Sent());
        rig.Tick();
        // Not even a "!" comes back: another user's datagram is dropped without an answer, which
        // differs from a refusal.
        EXPECT_TRUE(rig.Replies(0).isEmpty());
        EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('|').toStdString();
        EXPECT_EQ(rig.Shapes(), before);
    }
    // This user's programs are still served.
    rig.Send("PING");
    // The counter-check: the same window and socket still answer, so the silence above was due to
    // the sender.
    rig.Tick();
    EXPECT_EQ(rig.Replies(1), QList<QByteArray>{"OK"});
}
