// The emulator fixture itself: greeting, replies, real-time bytes and the receive buffer.
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A raw client of the terminal device at path. It owns the descriptor and closes it on
// destruction; a failed open leaves fd at -1, which IsOpen reports.
class Terminal
{
public:
    explicit Terminal(const QString &path)
    {
        // O_NOCTTY keeps the device from becoming the test's controlling terminal. Raw mode turns
        // off echo and line-end translation, which would otherwise mix sent bytes into the replies
        // or alter them.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY);
        termios t{};
        if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    ~Terminal()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool IsOpen() const { return fd >= 0; }
    // ASSERT_EQ returns from Send alone, so after a failed or short write the test is marked as
    // failed but still runs on.
    void Send(const QByteArray &bytes) { ASSERT_EQ(::write(fd, bytes.data(), size_t(bytes.size())), bytes.size()); }
    // The next reply line (without line ends); empty after the time-out.
    QByteArray Line(int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            // One read can bring several replies, so the buffer is searched before the device is
            // polled, and what follows the line end stays for the next call.
            const int nl = buffer.indexOf('\n');
            if (nl >= 0) {
                QByteArray line = buffer.left(nl).trimmed();
                buffer.remove(0, nl + 1);
                if (!line.isEmpty())
                    return line;
                continue;
            }
            pollfd p{fd, POLLIN, 0};
            // The short wait of 20 ms brings the loop back to its time check while no bytes come.
            if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
                char chunk[256];
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n > 0)
                    buffer.append(chunk, int(n));
            }
        }
        return {};
    }

private:
    int fd = -1;
    QByteArray buffer;
};

} // namespace

TEST(GcodeEmulator, GrblGreetsRepliesAndReports)
{
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    Terminal term(emu.port());
    ASSERT_TRUE(term.IsOpen());
    EXPECT_EQ(term.Line(), QByteArray("Grbl 1.1h ['$' for help]"));
    term.Send("G1 X10 Y5 F600 S500 M4\n");
    EXPECT_EQ(term.Line(), QByteArray("ok"));
    // No line end follows: the report has to come for the single byte.
    term.Send("?");
    const QByteArray status = term.Line();
    EXPECT_TRUE(status.startsWith("<Idle|MPos:10.000,5.000,0.000|")) << status.constData();
    term.Send("$I\n");
    EXPECT_EQ(term.Line(), QByteArray("[VER:1.1h.20190825:]"));
    EXPECT_EQ(term.Line(), QByteArray("[OPT:V,15,128]"));
    EXPECT_EQ(term.Line(), QByteArray("ok"));
    term.Send("$bogus\n");
    EXPECT_EQ(term.Line(), QByteArray("error:3"));
    term.Send(QByteArray(90, 'G') + "\n");
    EXPECT_EQ(term.Line(), QByteArray("error:11"));
    EXPECT_TRUE(emu.LogLines().contains(QStringLiteral("L G1 X10 Y5 F600 S500 M4 | X10.000 Y5.000 laser=on")));
}

TEST(GcodeEmulator, OverfillingTheReceiveBufferIsLogged)
{
    kxtest::GcodeEmulatorProcess emu(QStringLiteral("grbl"), {QStringLiteral("--ms-per-line"), QStringLiteral("50")});
    Terminal term(emu.port());
    ASSERT_EQ(term.Line(), QByteArray("Grbl 1.1h ['$' for help]"));
    QByteArray burst;
    // The lines for 0 to 9 take 9 bytes and those for 10 to 19 take 10, so 190 bytes arrive
    // together, against the 128 in the [OPT:V,15,128] reply.
    for (int i = 0; i < 20; ++i)
        burst += "G1 X" + QByteArray::number(i) + " Y1\n"; // about 160 bytes at once
    term.Send(burst);
    EXPECT_EQ(term.Line(), QByteArray("error:overflow"));
    EXPECT_TRUE(emu.LogLines().contains(QStringLiteral("OVERFLOW")));
}

TEST(GcodeEmulator, AlarmLocksUntilUnlocked)
{
    kxtest::GcodeEmulatorProcess emu(QStringLiteral("grbl"), {QStringLiteral("--alarm-at"), QStringLiteral("2")});
    Terminal term(emu.port());
    ASSERT_EQ(term.Line(), QByteArray("Grbl 1.1h ['$' for help]"));
    // With --alarm-at 2 the second line raises the alarm, so the three lines bring ok, ALARM:1
    // and, for the third, error:9 because the machine is locked.
    term.Send("G0 X1\nG1 X2 S100 M3\nG1 X3\n");
    EXPECT_EQ(term.Line(), QByteArray("ok"));
    EXPECT_EQ(term.Line(), QByteArray("ALARM:1"));
    EXPECT_EQ(term.Line(), QByteArray("error:9"));
    term.Send("$X\n");
    EXPECT_EQ(term.Line(), QByteArray("[MSG:Caution: Unlocked]"));
    EXPECT_EQ(term.Line(), QByteArray("ok"));
}
