/*
 * Runs the threaded and the direct serial connection against pseudo-terminals, checking opening,
 * line framing, back-pressure, unplugging and port search. A test builds a pair, points a
 * connection at the slave's name, opens it, then compares what crosses between the connection and
 * the master side. Where one side would have to wait for the other, a second thread works the
 * master. The port exclude file and the Qt message handler affect the whole process, so the tests
 * that change them put them back.
 */
#include "PtyPair.h"

#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/platform/Folders.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPortInfo>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Returns a connection that is configured but still closed; the tests call OpenAndWait themselves,
// so they can also check IsReady or a failed open.
template <typename Serial>
std::unique_ptr<Serial> OpenOnPty(const PtyPair &pty)
{
    auto c = std::make_unique<Serial>();
    c->SetPortOrIds(pty.SlaveName());
    c->SetDTREnable(true); // ptys have no modem lines; skips the one-second settle
    return c;
}

// Tests the condition before the clock, so one that already holds succeeds even with ms at 0. The
// callable runs about every 2 ms and may do work of its own, such as reading from the connection.
template <typename Done>
bool WaitFor(int ms, Done done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

TEST(SerialAsync, OpensByNameExchangesLinesAndStopsPromptly)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto c = OpenOnPty<Connection_Serial_Async>(pty);
    EXPECT_TRUE(c->IsReady());
    ASSERT_TRUE(c->OpenAndWait(3000));
    EXPECT_EQ(c->LastPortName(), pty.SlaveName());

    EXPECT_EQ(c->Write(QByteArray("G0 X1\n")), 6);
    EXPECT_EQ(pty.ReadMaster(6, 2000), QByteArray("G0 X1\n"));

    // One full line and the start of the next: the first read returns "ok\r\n" with its line end
    // kept, and "wai" is withheld until "t\n" completes it as "wait\n".
    pty.WriteMaster("ok\r\nwai");
    QByteArray line;
    ASSERT_TRUE(c->ReadLineWait(line, 2000));
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    // A partial line stays buffered.
    QThread::msleep(20);
    EXPECT_FALSE(c->ReadLine(line));
    EXPECT_TRUE(line.isEmpty());
    EXPECT_FALSE(c->ReadLineWait(line, 200));
    pty.WriteMaster("t\n");
    ASSERT_TRUE(c->ReadLineWait(line, 2000));
    EXPECT_EQ(line, QByteArray("wait\n"));

    QElapsedTimer t;
    t.start();
    c->Close();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(c->IsOpen());
}

TEST(SerialAsync, ShutdownLetsQueuedOutputLeave)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto c = OpenOnPty<Connection_Serial_Async>(pty);
    ASSERT_TRUE(c->OpenAndWait(3000));
    QByteArray data(5000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char('A' + i % 26);
    QByteArray got;
    // Drains the master while this thread is inside Write and Shutdown, so that the queued bytes
    // have somewhere to go. The thread assigns got, which may be read only after the join.
    std::thread reader([&] { got = pty.ReadMaster(data.size(), 3000); });
    ASSERT_EQ(c->Write(data), data.size());
    QElapsedTimer t;
    t.start();
    c->Shutdown();
    EXPECT_LT(t.elapsed(), 2000);
    reader.join();
    EXPECT_EQ(got, data);
    EXPECT_FALSE(c->IsOpen());
}

TEST(SerialAsync, UnplugMidTransferIsReportedAndNothingIsResent)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto c = OpenOnPty<Connection_Serial_Async>(pty);
    ASSERT_TRUE(c->OpenAndWait(3000));
    // The test never reads: the pty fills up, then the send ring.
    const QByteArray block(4096, 'x');
    // Counts refused writes in a row. A block that is taken resets it, so 50 means about 100 ms
    // without any room, not just a short pause in draining.
    int stalled = 0;
    for (int i = 0; i < 2000 && stalled < 50; ++i) {
        if (c->Write(block) == 0) {
            ++stalled;
            QThread::msleep(2);
        } else {
            stalled = 0;
        }
    }
    ASSERT_GE(stalled, 50);
    pty.CloseMaster();
    // No read or write is made here: the connection has to notice the loss by itself.
    ASSERT_TRUE(WaitFor(3000, [&] { return !c->IsOpen(); }));
    EXPECT_TRUE(c->TransferInterrupted());
    EXPECT_GT(c->HeldOutputSize(), 0);
    EXPECT_EQ(c->Write(QByteArray("more")), 0);

    QElapsedTimer t;
    t.start();
    // Until Close the unsent bytes stay countable and the interruption stays flagged; Close
    // discards both.
    c->Close();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(c->TransferInterrupted());
    EXPECT_EQ(c->HeldOutputSize(), 0);
}

TEST(SerialAsync, ResetReopensTheSamePort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto c = OpenOnPty<Connection_Serial_Async>(pty);
    ASSERT_TRUE(c->OpenAndWait(3000));
    c->ResetDevice();
    // Seeing the link go down first proves that the open below is a new one and not the old link
    // still standing.
    ASSERT_TRUE(WaitFor(2000, [&] { return !c->IsOpen(); }));
    ASSERT_TRUE(c->OpenAndWait(3000));
    EXPECT_EQ(c->LastPortName(), pty.SlaveName());
    EXPECT_EQ(c->Write(QByteArray("?")), 1);
    EXPECT_EQ(pty.ReadMaster(1, 2000), QByteArray("?"));
    c->Close();
}

TEST(SerialAsync, PortHeldElsewhereSetsPortFailed)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto first = OpenOnPty<Connection_Serial_Async>(pty);
    ASSERT_TRUE(first->OpenAndWait(3000));
    auto second = OpenOnPty<Connection_Serial_Async>(pty);
    EXPECT_FALSE(second->OpenAndWait(3000));
    EXPECT_TRUE(second->PortFailed());
    second->Close();
    first->Close();
}

TEST(SerialAsync, ExcludedPortIsNeverOpened)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    // The list lives in a file in the settings folder and is read again only on request, hence the
    // reload after each change. The inner block closes the file first, so its buffered lines are
    // on disk by then.
    const QString file = SettingsFolder() + QStringLiteral("/PortExclude.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Every listed port too, so that only the pty could make the link ready.
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
            f.write(info.portName().toLocal8Bit() + "\n");
        f.write(pty.SlaveName().toLocal8Bit() + "\n");
    }
    ReloadPortExcludeList();
    auto c = OpenOnPty<Connection_Serial_Async>(pty);
    EXPECT_FALSE(c->IsReady());
    EXPECT_FALSE(c->OpenAndWait(1000));
    c->Close();
    // Without removing the file and reloading, the exclusion would carry over into later tests.
    // The same connection object then becomes ready, so the list is consulted at each check and
    // not only when the port is set.
    QFile::remove(file);
    ReloadPortExcludeList();
    EXPECT_TRUE(c->IsReady());
    EXPECT_TRUE(c->OpenAndWait(3000));
}

TEST(SerialSync, WritesReadsPartialLinesAndClosesOnUnplug)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto c = OpenOnPty<Connection_Serial_Sync>(pty);
    ASSERT_TRUE(c->OpenAndWait(0));
    EXPECT_EQ(c->Write(QByteArray("$$\n")), 3);
    EXPECT_EQ(pty.ReadMaster(3, 2000), QByteArray("$$\n"));

    QByteArray line;
    pty.WriteMaster("o");
    // Unlike the threaded form, this one hands out an unfinished line: ReadLine fills in "o" but
    // returns true only once "k\n" has arrived. The condition therefore looks at the text and
    // ignores the result.
    ASSERT_TRUE(WaitFor(2000, [&] { c->ReadLine(line); return !line.isEmpty(); }));
    EXPECT_EQ(line, QByteArray("o"));
    pty.WriteMaster("k\n");
    ASSERT_TRUE(WaitFor(2000, [&] { return c->ReadLine(line); }));
    EXPECT_EQ(line, QByteArray("ok\n"));

    pty.WriteMaster("<Idle>");
    QByteArray all;
    ASSERT_TRUE(WaitFor(2000, [&] { c->ReadAll(all); return all.size() >= 6; }));
    EXPECT_EQ(all, QByteArray("<Idle>"));

    pty.CloseMaster();
    QByteArray after;
    // Keeps reading while it waits, so the loss can be noticed in the read itself. The earlier
    // "<Idle>" was already taken, which is why nothing may turn up in after.
    ASSERT_TRUE(WaitFor(2000, [&] { c->ReadAll(after); return !c->IsOpen(); }));
    EXPECT_TRUE(after.isEmpty());
    EXPECT_FALSE(c->LastError().isEmpty());
    EXPECT_EQ(c->Write(QByteArray("x")), 0);
}

namespace {

// The direct form over a fixed port list: pseudo-terminals listed as USB bridges.
class ListedPorts : public Connection_Serial_Sync
{
public:
    QList<SerialPortCandidate> ports;

protected:
    // Replaces the system's list, so real ports on the machine cannot affect the search.
    QList<SerialPortCandidate> SystemCandidates() const override { return ports; }
};

// Name and location differ on purpose: the search matches and reports the name, while the bytes go
// to the pty at the location.
SerialPortCandidate Listed(const char *name, const PtyPair &pty, quint16 vid, quint16 pid)
{
    SerialPortCandidate c;
    c.name = QString::fromLatin1(name);
    c.location = pty.SlaveName();
    c.vendorId = vid;
    c.productId = pid;
    return c;
}

} // namespace

TEST(SerialSearch, PassesPerIdNameFilterAndLastPortFirst)
{
    PtyPair a, b, c;
    ASSERT_TRUE(a.IsValid() && b.IsValid() && c.IsValid());
    ListedPorts s;
    s.SetDTREnable(true);
    // The id strings below are decimal product:vendor pairs: 0x1D50 is 7504, 0x6015 is 24597 and
    // 0x6016 is 24598. So "24598:7504" selects ttyUSB1 although ttyUSB0 is listed first.
    s.ports = {Listed("ttyUSB0", a, 0x1D50, 0x6015), Listed("ttyUSB1", b, 0x1D50, 0x6016),
               Listed("lp0", c, 0x1D50, 0x6016)};
    const struct { const char *ids; const char *opened; } cases[] = {
        {"24598:7504,24597:7504", "ttyUSB1"}, // the first id's pass wins over list order
        {"1:7504,24597:7504", "ttyUSB0"},     // no port for the first id: second pass
        {"24598:0", "ttyUSB1"},               // a zero half accepts any vendor
        {"24599:7504", ""},                   // lp0 is no serial port name
    };
    for (const auto &k : cases) {
        s.SetPortOrIds(QString::fromLatin1(k.ids));
        s.Open();
        EXPECT_EQ(s.IsOpen(), *k.opened != 0) << k.ids;
        if (s.IsOpen()) {
            EXPECT_EQ(s.LastPortName(), QString::fromLatin1(k.opened)) << k.ids;
        }
        s.Close();
    }
    // With a name, only that port; afterwards the last port is tried first.
    s.SetPortOrIds(QStringLiteral("ttyUSB1"));
    ASSERT_TRUE(s.OpenAndWait(0));
    s.Close();
    s.SetPortOrIds(QString());
    // ttyUSB0 comes first in the list, so opening ttyUSB1 shows that the last port was remembered
    // across Close.
    ASSERT_TRUE(s.OpenAndWait(0));
    EXPECT_EQ(s.LastPortName(), QStringLiteral("ttyUSB1"));
    EXPECT_EQ(s.Write(QByteArray("b")), 1);
    EXPECT_EQ(b.ReadMaster(1, 2000), QByteArray("b"));
    s.Close();
    // A name that is not listed fails with an error text; the search does not fall back to the
    // remembered port.
    s.SetPortOrIds(QStringLiteral("ttyUSB9"));
    EXPECT_FALSE(s.OpenAndWait(0));
    EXPECT_FALSE(s.LastError().isEmpty());
}

TEST(SerialAsync, NoReceivedByteIsDroppedWhenTheReaderIsSlow)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto c = OpenOnPty<Connection_Serial_Async>(pty);
    ASSERT_TRUE(c->OpenAndWait(3000));
    // The pattern repeats every 251 bytes, which does not divide the ring size. Losing a whole
    // 2048-byte ring would shift the values by 40 (2048 - 8 * 251) and show in the comparison.
    QByteArray sent(10000, '\0');
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char(i % 251);
    // WriteMaster returns only when the pty has taken all the bytes, which may have to wait for
    // the reads below, so it needs its own thread.
    std::thread writer([&] { pty.WriteMaster(sent); });
    QThread::msleep(100); // the 2048-byte receive ring is long full
    QByteArray got;
    WaitFor(3000, [&] { c->ReadAll(got); return got.size() >= sent.size(); });
    writer.join();
    EXPECT_EQ(got, sent);
    c->Close();
}

namespace {
// Qt takes a plain function as message handler, which cannot capture a local list, so the texts
// are collected here and cleared before use.
QStringList g_warnings;
void KeepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}
} // namespace

TEST(SerialAsync, OverlongReplyIsDroppedWithALogLineAndTheLinkGoesOn)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    auto c = OpenOnPty<Connection_Serial_Async>(pty);
    ASSERT_TRUE(c->OpenAndWait(3000));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
    // Longer than the receive ring, first without a line end, then ended; then replies.
    std::thread writer([&] { pty.WriteMaster(QByteArray(5000, 'x') + QByteArray(700, 'y') + "\nok\r\n"); });
    QByteArray line;
    // The 5000 x, 700 y and the line end form one line of 5701 bytes. The first line delivered
    // must be "ok\r\n", so the tail is dropped too, although 701 bytes alone would fit the
    // 2048-byte ring.
    const bool got = WaitFor(3000, [&] { return c->ReadLine(line); });
    writer.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    pty.WriteMaster("<Idle|MPos:0,0,0>\n");
    EXPECT_TRUE(WaitFor(3000, [&] { return c->ReadLine(line); }));
    EXPECT_EQ(line, QByteArray("<Idle|MPos:0,0,0>\n"));
    // Restored before the ASSERT below, which would leave the test at once and keep the collecting
    // handler installed.
    qInstallMessageHandler(previous);
    ASSERT_FALSE(g_warnings.isEmpty());
    EXPECT_TRUE(g_warnings.first().startsWith(QLatin1String("Serial: dropped "))) << qPrintable(g_warnings.first());
    c->Close();
}
