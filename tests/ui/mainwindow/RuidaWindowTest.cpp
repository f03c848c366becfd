// A Ruida on UDP through the real window, against the DSP emulator: an idle controller
// that runs what it is sent for a while, a busy one, and one that does not answer. What
// goes on the wire, and what the window says of Start, Stop, Frame and the send's Cancel.
#include "tests/ui/mainwindow/DeviceTypeRig.h"

#include "core/base/DspScramble.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MachineMessage.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/EditController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

bool Pump(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// A zigzag of many short lines: a job of some tens of kilobytes.
QByteArray ZigzagSvg(int points)
{
    QByteArray d = "M10 10";
    for (int i = 1; i < points; ++i)
        d += QByteArray(" L") + QByteArray::number(10 + (i % 400) * 0.2, 'f', 1) + ' '
             + QByteArray::number(10 + (i / 400) * 2 + (i % 2) * 1.5, 'f', 1);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"200mm\" viewBox=\"0 0 200 200\">"
           "<path d=\"" + d + "\" fill=\"none\" stroke=\"#ff0000\"/></svg>";
}

struct RuidaWindow : DeviceTypeRig
{
    // The controller answers at address (127.0.0.1:port); connected when it answers.
    void Choose(const QString &address)
    {
        const auto prepare = [&](DeviceProfile &d) {
            d.Name = QStringLiteral("Ruida");
            d.ConnectionType = ConnKind_UDP;
            d.HomeOnStartup = false;
            d.Info = address;
            d.Width = 600;
            d.Height = 400;
            d.SetInt("NetworkTimeout", 300);
        };
        ASSERT_TRUE(MakeCurrent("Ruida", prepare, QString(), true));
    }
    bool Connected()
    {
        return Pump([] { return App().CurrentProtocol && App().CurrentProtocol->GetConnectionState() == 1; }, 8000);
    }
    void Import(const QByteArray &svg = kSquareSvg)
    {
        ASSERT_TRUE(window->Host().Edits().ImportFile(Write(QStringLiteral("design.svg"), svg), Point2(100, 100), true, false));
    }
    Ui_MainWindow &Form() { return window->Form(); }
    QString Status() { return window->Host().Status().StatusText(); }
    QString Strip() { return Form().lsLaserStatus->Text(); }
    void Click(QPushButton *b)
    {
        gNotices.clear();
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

// Emulator arguments of a Ruida 644XG of 600 x 400 mm.
QStringList Controller(const QStringList &extra)
{
    return dsptest::RuidaRegisters(0x6500) + QStringList{QStringLiteral("--reg"), QStringLiteral("0400=0")} + extra;
}

QString At(quint16 port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

int Count(const QStringList &lines, const QString &line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

bool AnswerYes(const QString &title, const QString &text, bool, bool)
{
    gNotices << title + QStringLiteral(": ") + text;
    return true;
}

const QString kRunningQuestion = QStringLiteral("The laser is running a job: The laser is running a job and takes no "
                                                "other until it ends.\nStop the running job now?");

} // namespace

// The controller runs what it gets for 2.5 s. Start sends the job and the strip says Busy;
// Stop stops it on the wire and says so; a second Stop finds nothing running, sends nothing
// and says that. A frame says it runs, and that it finished once the controller is idle.
// Start while the job runs says the laser runs a job, sends nothing; that message goes
// when the job ends.
TEST(RuidaWindow, StartStopAndFrameSayWhatTheControllerDid)
{
    kxtest::DspEmulatorProcess emu(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                   Controller({QStringLiteral("--run-ms"), QStringLiteral("2500")}));
    ASSERT_TRUE(emu.Ready());
    RuidaWindow rig;
    rig.Choose(At(emu.Port()));
    ASSERT_TRUE(rig.Connected());
    rig.Import();
    Ui_MainWindow &f = rig.Form();
    ASSERT_TRUE(Pump([&] { return rig.Strip().startsWith(QLatin1String("Ready")); }, 3000)) << rig.Strip().toStdString();

    rig.Click(f.pbStart);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    ASSERT_TRUE(Pump([&] { return rig.Strip().startsWith(QLatin1String("Busy")); }, 3000)) << rig.Strip().toStdString();

    // A second Start while it runs: asked, answered No, nothing sent; the message goes when
    // the controller is idle again.
    const int commands = emu.Commands().size();
    rig.Click(f.pbStart);
    EXPECT_EQ(gNotices, QStringList{kRunningQuestion});
    EXPECT_EQ(rig.Status(), QStringLiteral("The laser is running a job: nothing was sent."));
    EXPECT_TRUE(Pump([&] { return rig.Status().isEmpty(); }, 6000)) << rig.Status().toStdString();
    EXPECT_TRUE(rig.Strip().startsWith(QLatin1String("Ready"))) << rig.Strip().toStdString();
    for (const QByteArray &c : emu.Commands().mid(commands))
        EXPECT_EQ(quint8(c.isEmpty() ? 0 : c.at(0)), 0xDA) << "only status reads: " << c.toHex().toStdString();

    // Stop while it runs, then once more when nothing runs.
    rig.Click(f.pbStart);
    ASSERT_TRUE(Pump([&] { return rig.Strip().startsWith(QLatin1String("Busy")); }, 3000)) << rig.Strip().toStdString();
    rig.Click(f.pbStop);
    EXPECT_EQ(Count(emu.LogLines(), QStringLiteral("STOP")), 1);
    EXPECT_EQ(rig.Status(), QStringLiteral("The job was stopped."));
    EXPECT_TRUE(Pump([&] { return rig.Strip().startsWith(QLatin1String("Ready")); }, 3000)) << rig.Strip().toStdString();
    rig.Click(f.pbStop);
    EXPECT_EQ(Count(emu.LogLines(), QStringLiteral("STOP")), 1);
    EXPECT_EQ(rig.Status(), QStringLiteral("Nothing was running: there was no job to stop."));
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();

    // The frame goes round the design on the wire; the window says so, then that it ended.
    const int before = emu.Commands().size();
    rig.Click(f.pbFrame);
    EXPECT_EQ(rig.Status(), QStringLiteral("Framing: the laser goes round the design."));
    int moves = 0;
    for (const QByteArray &c : emu.Commands().mid(before))
        moves += quint8(c.isEmpty() ? 0 : c.at(0)) == 0xD9;
    EXPECT_GE(moves, 5);
    EXPECT_TRUE(Pump([&] { return rig.Strip().startsWith(QLatin1String("Busy")); }, 3000)) << rig.Strip().toStdString();
    EXPECT_TRUE(Pump([&] { return rig.Status() == QLatin1String("The frame is finished."); }, 5000))
        << rig.Status().toStdString();
}

// A controller that says idle all along still gets the stop after a job was sent: the job
// may be running although the status bit does not show it.
TEST(RuidaWindow, StopAfterAJobSendsTheStopWhateverTheStatusBitSays)
{
    kxtest::DspEmulatorProcess emu(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], Controller({}));
    ASSERT_TRUE(emu.Ready());
    RuidaWindow rig;
    rig.Choose(At(emu.Port()));
    ASSERT_TRUE(rig.Connected());
    rig.Import();
    rig.Click(rig.Form().pbStart);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    const auto stops = [&] {
        int n = 0;
        for (const QByteArray &c : emu.Commands())
            n += c == QByteArray("\xD8\x01", 2);
        return n;
    };
    EXPECT_EQ(stops(), 0);
    rig.Click(rig.Form().pbStop);
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(rig.Status(), QStringLiteral("The job was stopped."));
    // Stopped, the job is over: nothing more goes.
    rig.Click(rig.Form().pbStop);
    EXPECT_EQ(stops(), 1);
    EXPECT_EQ(rig.Status(), QStringLiteral("Nothing was running: there was no job to stop."));
}

// A controller that runs a job of its own (the status bit stays set): Start says so and
// offers to stop it. Answered No nothing goes; answered Yes the stop goes. Frame says the
// laser runs a job. None of it blames the cable.
TEST(RuidaWindow, BusyControllerIsRunningAJobNotMissing)
{
    kxtest::DspEmulatorProcess emu(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                   Controller({QStringLiteral("--reg"), QStringLiteral("0400=1")}));
    ASSERT_TRUE(emu.Ready());
    RuidaWindow rig;
    rig.Choose(At(emu.Port()));
    ASSERT_TRUE(rig.Connected());
    rig.Import();
    Ui_MainWindow &f = rig.Form();
    EXPECT_TRUE(Pump([&] { return rig.Strip().startsWith(QLatin1String("Busy")); }, 3000)) << rig.Strip().toStdString();

    rig.Click(f.pbStart);
    EXPECT_EQ(gNotices, QStringList{kRunningQuestion});
    EXPECT_EQ(rig.Status(), QStringLiteral("The laser is running a job: nothing was sent."));
    for (const QByteArray &c : emu.Commands())
        EXPECT_TRUE(quint8(c.isEmpty() ? 0 : c.at(0)) == 0xDA) << c.toHex().toStdString();

    rig.Click(f.pbFrame);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.Status(), QStringLiteral("The laser is running a job: it did not frame."));

    SetAskYesNoHandler(AnswerYes);
    rig.Click(f.pbStart);
    SetAskYesNoHandler(RecordNotice);
    EXPECT_EQ(gNotices, QStringList{kRunningQuestion});
    EXPECT_TRUE(emu.Commands().contains(QByteArray("\xD8\x01", 2)));
    EXPECT_EQ(rig.Status(), QStringLiteral("The job was stopped."));
}

// A controller that does not answer: Stop and Frame say the laser is not connected, and
// how to connect it.
TEST(RuidaWindow, SilentControllerIsNotConnected)
{
    QUdpSocket silent;
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    RuidaWindow rig;
    rig.Choose(At(silent.localPort()));
    rig.Import();
    Ui_MainWindow &f = rig.Form();
    const QString told = App().CurrentProtocol->NotConnectedText();
    EXPECT_TRUE(told.contains(QLatin1String("network address")));
    rig.Click(f.pbStop);
    EXPECT_EQ(rig.Status(), told);
    rig.Click(f.pbFrame);
    EXPECT_EQ(rig.Status(), told);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
}

// On a slow link the send lasts: its dialog's Cancel ends it, the controller is told to
// stop, and the window says the job was not sent (no "Transfer failed").
TEST(RuidaWindow, CancelWhileSendingStopsTheSendAndTheController)
{
    kxtest::DspEmulatorProcess emu(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                   Controller({QStringLiteral("--run-ms"), QStringLiteral("1000"),
                                               QStringLiteral("--slow-data"), QStringLiteral("20")}));
    ASSERT_TRUE(emu.Ready());
    RuidaWindow rig;
    rig.Choose(At(emu.Port()));
    ASSERT_TRUE(rig.Connected());
    rig.Import(ZigzagSvg(12000));
    QString label;
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::allWidgets()) {
            auto *d = qobject_cast<QProgressDialog *>(w);
            if (!d)
                continue;
            if (cancelled || !d->isVisible() || !d->labelText().startsWith(QLatin1String("Sending")))
                continue;
            label = d->labelText();
            for (QPushButton *b : d->findChildren<QPushButton *>()) {
                if (b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    cancelled = true;
                }
            }
        }
    });
    watch.start();
    rig.Click(rig.Form().pbStart);
    watch.stop();
    ASSERT_TRUE(cancelled) << label.toStdString();
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.Status(), QStringLiteral("The job was not sent."));
    const QStringList log = emu.LogLines();
    EXPECT_EQ(Count(log, QStringLiteral("STOP")), 1);
    // Not the whole job: it ends in D7, which never went.
    bool ended = false;
    for (const QByteArray &c : emu.Commands())
        ended |= c.size() > 3 && quint8(c.back()) == 0xD7;
    EXPECT_FALSE(ended);
}

// The message rules the status tick applies: a plain machine message stands while the
// strip's state does; one that announces a run gives way to its sequel once the run showed
// and ended, and goes without it when no run showed within the wait.
TEST(RuidaWindow, MachineMessagesFollowTheStripState)
{
    using Step = MachineMessage::Step;
    MachineMessage m;
    m.Say(QStringLiteral("busy"), 2);
    EXPECT_EQ(m.Follow(3), Step::Keep); // framing is busy too
    EXPECT_EQ(m.Follow(10), Step::Keep);
    EXPECT_EQ(m.Follow(1), Step::Clear);
    EXPECT_TRUE(m.Text().isEmpty());
    m.Say(QStringLiteral("not connected"), 0);
    EXPECT_EQ(m.Follow(0), Step::Keep);
    EXPECT_EQ(m.Follow(1), Step::Clear);
    m.Say(QStringLiteral("framing"), 1, QStringLiteral("done"));
    EXPECT_EQ(m.Follow(1), Step::Keep);
    EXPECT_EQ(m.Follow(2), Step::Keep);
    EXPECT_EQ(m.Follow(1), Step::Sequel);
    EXPECT_EQ(m.Text(), QStringLiteral("done"));
    EXPECT_EQ(m.Follow(1), Step::Keep);
    EXPECT_EQ(m.Follow(0), Step::Clear);
    m.Say(QStringLiteral("framing"), 1, QStringLiteral("done"));
    EXPECT_EQ(m.Follow(0), Step::Clear); // lost before it ran
    m.Say(QStringLiteral("framing"), 1, QStringLiteral("done"));
    QThread::msleep(MachineMessage::kRunShowsWithinMs + 50);
    EXPECT_EQ(m.Follow(1), Step::Clear);
}
