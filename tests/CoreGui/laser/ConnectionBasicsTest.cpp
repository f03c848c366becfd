#include "CoreGui/laser/ByteRingBuffer.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "core/device/DeviceProfile.h"
#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "core/platform/TimerResolution.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

TEST(ByteRingBuffer, WrapsTakesWhatFitsAndSplitsLines)
{
    ByteRingBuffer ring(8);
    char out[16] = {};
    EXPECT_EQ(ring.Write("abcdef", 6), 6);
    EXPECT_EQ(ring.Write("ghijk", 5), 2); // only the free room
    EXPECT_EQ(ring.Write("x", 1), 0);
    EXPECT_EQ(ring.Read(out, 0), 0);
    EXPECT_EQ(ring.Read(out, 5), 5);
    EXPECT_EQ(QByteArray(out, 5), QByteArray("abcde"));
    EXPECT_EQ(ring.Write("ok\r\n", 4), 4); // wraps
    EXPECT_EQ(ring.Peek(out, 8, 2), 5);
    EXPECT_EQ(QByteArray(out, 5), QByteArray("hok\r\n"));
    EXPECT_EQ(ring.ReadLine(out, 16), 7);
    EXPECT_EQ(QByteArray(out, 7), QByteArray("fghok\r\n"));
    EXPECT_EQ(ring.Count(), 0);

    const struct { const char *held; int take; const char *line; } lines[] = {
        {"\r\n", 16, "\r\n"},        // an empty line keeps its terminators
        {"ok", 16, ""},              // no terminator: nothing taken
        {"a\nb\n", 16, "a\n"},
        {"abc\n", 2, ""},            // terminator beyond the look-ahead
        {"\n\r\n\rx", 16, "\n\r\n\r"},
    };
    for (const auto &k : lines) {
        ring.Clear();
        ring.Write(k.held, int(strlen(k.held)));
        const int n = ring.ReadLine(out, k.take);
        EXPECT_EQ(QByteArray(out, n), QByteArray(k.line)) << k.held;
        EXPECT_EQ(ring.Count(), int(strlen(k.held)) - n);
    }
    EXPECT_EQ(ring.Discard(100), 1); // the "x" left by the last case
}

TEST(ByteRingBuffer, WaitForDataWakesOnNewBytesNotOnAPartLineAlreadySeen)
{
    ByteRingBuffer ring(64);
    EXPECT_FALSE(ring.WaitForData(0));
    ring.Write("o", 1);
    EXPECT_TRUE(ring.WaitForData(1000));
    char out[16];
    EXPECT_EQ(ring.ReadLine(out, 16), 0);
    EXPECT_FALSE(ring.WaitForData(20)) << "the part line was looked at";
    std::thread writer([&ring] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ring.Write("k\n", 2);
    });
    const bool woke = ring.WaitForData(10000);
    writer.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(ring.ReadLine(out, 16), 3);
}

TEST(ConnectionKinds, FactoryMakesEachRegisteredKind)
{
    RegisterConnectionKinds();
    RegisterConnectionKinds();
    const QVector<ConnectionKindInfo> &kinds = ConnectionKinds();
    ASSERT_EQ(kinds.size(), 8);
    const char *order[] = {"CDM", "LibUSB", "TCP", "UDP", "Serial", "HTTP", "TCP_R", "None"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kinds[i].key, QString::fromLatin1(order[i]));
    EXPECT_EQ(FindConnectionKind(4)->label, QStringLiteral("KerfXpert Bridge"));

    for (int code : {6, 8, 9, -1})
        EXPECT_EQ(CreateConnection(code, true), nullptr) << code;
    for (const ConnectionKindInfo &row : kinds) {
        for (bool threaded : {false, true}) {
            std::unique_ptr<Connection> c(CreateConnection(row.kind, threaded));
            ASSERT_TRUE(c);
            EXPECT_EQ(c->GetType(), row.kind);
            EXPECT_FALSE(c->IsOpen());
        }
    }
    std::unique_ptr<Connection> async(CreateConnection(0, true));
    std::unique_ptr<Connection> direct(CreateConnection(0, false));
    EXPECT_TRUE(dynamic_cast<Connection_Serial_Async *>(async.get()));
    EXPECT_TRUE(dynamic_cast<Connection_Serial_Sync *>(direct.get()));
    EXPECT_TRUE(IsNetworkConnectionKind(4));
    EXPECT_FALSE(IsNetworkConnectionKind(0));
}

TEST(ConnectionKinds, KeysAreTheProfileTypeNames)
{
    RegisterConnectionKinds();
    for (const ConnectionKindInfo &row : ConnectionKinds()) {
        int kind = -2;
        EXPECT_TRUE(ConnectionKindFromName(row.key, kind)) << row.key.toStdString();
        EXPECT_EQ(kind, row.kind);
    }
    int kind = -2;
    EXPECT_FALSE(ConnectionKindFromName(QStringLiteral("tcp"), kind));
    EXPECT_FALSE(ConnectionKindFromName(QString(), kind));
}

TEST(AllowedIds, ParsedPerKind)
{
    const QString mixed = QStringLiteral("24597:7504,bad:1,70000:1,8:9:10");
    Connection_Serial_Async serial;
    serial.SetPortOrIds(mixed);
    EXPECT_EQ(serial.AllowedIds(), QVector<quint32>({0x1D506015u}));
    serial.SetPortOrIds(QStringLiteral("/dev/ttyACM0"));
    EXPECT_TRUE(serial.AllowedIds().isEmpty());
    EXPECT_EQ(serial.WantedPortName(), QStringLiteral("/dev/ttyACM0"));

    Connection_LibUSB usb;
    usb.SetPortOrIds(mixed);
    EXPECT_EQ(usb.AllowedIds(), QVector<quint32>({0x1D506015u, 0x00090008u}));
    usb.SetPortOrIds(QStringLiteral("133:8137,131:8137"));
    EXPECT_EQ(usb.AllowedIds(), QVector<quint32>({0x1FC90085u, 0x1FC90083u}));

    Connection_CDM ftdi(nullptr);
    ftdi.SetPortOrIds(mixed);
    EXPECT_EQ(ftdi.AllowedIds(), QVector<quint32>({0x1D506015u}));
    ftdi.SetPortOrIds(QStringLiteral("A600XYZ"));
    EXPECT_TRUE(ftdi.AllowedIds().isEmpty());
    EXPECT_EQ(ftdi.WantedSerialNumber(), QByteArray("A600XYZ"));
}

namespace {

// Counts what the guard does to a link.
class CountingConnection : public Connection_None
{
public:
    bool IsOpen() override { return open; }
    bool OpenAndWait(int) override
    {
        ++opens;
        open = openWorks;
        return open;
    }
    void Shutdown() override
    {
        ++shutdowns;
        open = false;
    }
    void WaitForDrain(int) override { ++drains; }
    bool open = false;
    bool openWorks = true;
    int opens = 0, shutdowns = 0, drains = 0;
};

} // namespace

TEST(PortOpenGuard, NestedHoldsOpenOnceAndShutDownOnce)
{
    CountingConnection c;
    const int timerUsers = CurrentTimerState().users;
    {
        PortOpenGuard outer(&c, 100, 0);
        EXPECT_EQ(CurrentTimerState().users, timerUsers + 1);
        {
            PortOpenGuard inner(&c, 100, 0);
            EXPECT_EQ(c.UseCount(), 2);
        }
        EXPECT_EQ(c.shutdowns, 0);
        EXPECT_TRUE(c.IsOpen());
    }
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.drains, 1);
    EXPECT_EQ(c.shutdowns, 1);
    EXPECT_EQ(c.UseCount(), 0);
    EXPECT_EQ(CurrentTimerState().users, timerUsers);

    // A failed open still counts a holder, and the release still shuts down.
    c.openWorks = false;
    {
        PortOpenGuard guard(&c, 100, 0);
        EXPECT_EQ(c.UseCount(), 1);
    }
    EXPECT_EQ(c.shutdowns, 2);
    PortOpenGuard none(nullptr, 100, 0);
}
