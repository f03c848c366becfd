/*
 * Exercises the FTDI and libusb laser connections on a machine with no laser attached. The FTDI
 * tests hand Connection_CDM an in-memory driver, whose chips keep what was written and serve what
 * is waiting. Test and connection share that driver by pointer, so a test can queue a reply or
 * switch on a failure between two calls and then inspect the same chip. The default-constructed
 * connections at the end go to the system instead, and expect opening to fail because no matching
 * device is there.
 */
#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_LibUSB.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// FTDI chips as a driver lists them; reads and writes go to per-chip buffers.
class FakeFtdi : public FtdiDriver
{
public:
    struct Chip
    {
        FtdiDeviceInfo info;
        QByteArray written;
        QByteArray waiting;
        bool readFails = false;
        bool writeFails = false;
    };
    // An open handle is the address of an element here, so add all chips before opening one:
    // growing the vector may move them and leave the handle dangling.
    std::vector<Chip> chips;
    int opens = 0;
    int closes = 0;

    void Add(quint32 id, const char *serial) { chips.push_back({{0, 8, id, 0, serial, "chip"}, {}, {}}); }
    Chip *Opened(Handle h) { return static_cast<Chip *>(h); }

    int CreateDeviceInfoList(quint32 &count) override
    {
        count = quint32(chips.size());
        return Ok;
    }
    int GetDeviceInfoDetail(quint32 index, FtdiDeviceInfo &info) override
    {
        if (index >= chips.size())
            return DeviceNotFound;
        info = chips[index].info;
        return Ok;
    }
    int Open(quint32 index, Handle &handle) override
    {
        ++opens;
        handle = &chips.at(index);
        return Ok;
    }
    int Close(Handle) override
    {
        ++closes;
        return Ok;
    }
    int Write(Handle h, const char *bytes, quint32 n, quint32 &written) override
    {
        written = 0;
        if (Opened(h)->writeFails)
            return IoError;
        Opened(h)->written.append(bytes, int(n));
        written = n;
        return Ok;
    }
    int GetQueueStatus(Handle h, quint32 &count) override
    {
        count = quint32(Opened(h)->waiting.size());
        return Ok;
    }
    int Read(Handle h, char *buffer, quint32 n, quint32 &read) override
    {
        Chip *c = Opened(h);
        // A failing read still delivers half of what it could, rounded down, and then returns
        // IoError. With "abcd" waiting and a large enough buffer, 4 / 2 = 2 bytes are copied and
        // "cd" stays queued.
        read = std::min(n, quint32(c->waiting.size())) / (c->readFails ? 2 : 1);
        std::copy_n(c->waiting.constData(), read, buffer);
        c->waiting.remove(0, int(read));
        return c->readFails ? IoError : Ok;
    }
};

} // namespace

TEST(FtdiConnection, OpensTheFirstMatchingChipByIdsOrSerialNumber)
{
    auto driver = std::make_shared<FakeFtdi>();
    driver->Add(0x04036001, "A1");
    driver->Add(0x04036015, "B2");
    driver->Add(0x04036015, "C3");
    Connection_CDM c(driver);
    EXPECT_FALSE(c.IsReady());
    EXPECT_FALSE(c.OpenAndWait(100));

    // The pair is product then vendor, in decimal: 24597 is 0x6015 and 1027 is 0x0403, which
    // together match the id 0x04036015. B2 and C3 both carry it, and B2 wins because it is listed
    // first.
    c.SetPortOrIds(QStringLiteral("24597:1027"));
    EXPECT_TRUE(c.IsReady());
    ASSERT_TRUE(c.OpenAndWait(100));
    EXPECT_EQ(c.Write(QByteArray("ab")), 2);
    EXPECT_EQ(driver->chips[1].written, QByteArray("ab"));

    // A serial number alone picks exactly that chip; the old handle is closed first.
    c.SetPortOrIds(QStringLiteral("C3"));
    // Changing the selection closes the open chip at once, so nothing can still be written to the
    // former one.
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(driver->closes, 1);
    ASSERT_TRUE(c.OpenAndWait(100));
    EXPECT_EQ(c.Write(QByteArray("cd")), 2);
    EXPECT_EQ(driver->chips[2].written, QByteArray("cd"));
    c.Open(); // reopens
    EXPECT_EQ(driver->closes, 2);
    EXPECT_TRUE(c.IsOpen());
}

TEST(FtdiConnection, ReadsReportFailuresAndWritesOnlyWhatWent)
{
    auto driver = std::make_shared<FakeFtdi>();
    driver->Add(0x04036001, "A1");
    Connection_CDM c(driver);
    c.SetPortOrIds(QStringLiteral("24577:1027"));
    ASSERT_TRUE(c.OpenAndWait(0));

    QByteArray got("x");
    // With nothing waiting the read reports false and leaves the caller's buffer alone. When bytes
    // do arrive they are appended, which is why "x" survives in front of "reply".
    EXPECT_FALSE(c.ReadAll(got));
    EXPECT_EQ(got, QByteArray("x"));
    driver->chips[0].waiting = "reply";
    EXPECT_TRUE(c.ReadAll(got));
    EXPECT_EQ(got, QByteArray("xreply"));

    driver->chips[0].waiting = "abcd";
    driver->chips[0].readFails = true;
    got.clear();
    EXPECT_FALSE(c.ReadAll(got));
    EXPECT_EQ(got, QByteArray("ab")); // only the bytes really read

    driver->chips[0].writeFails = true;
    EXPECT_EQ(c.Write(QByteArray("zz")), 0);
    EXPECT_FALSE(c.LastError().isEmpty());
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    EXPECT_FALSE(c.ReadAll(got));
}

TEST(FtdiConnection, SystemDriverFindsNoChipHereCleanly)
{
    // Without a driver argument the connection uses the system's own. A missing chip, or a missing
    // driver, has to show as an ordinary failure with an error text.
    Connection_CDM c;
    c.SetPortOrIds(QStringLiteral("24577:1027"));
    EXPECT_FALSE(c.IsReady());
    EXPECT_FALSE(c.OpenAndWait(0));
    EXPECT_FALSE(c.LastError().isEmpty());
    EXPECT_EQ(c.Write(QByteArray("x")), 0);
}

TEST(LibUsbConnection, MissingDeviceFailsWithAClearError)
{
    Connection_LibUSB c;
    EXPECT_EQ(c.GetType(), 5);
    QStringList names;
    c.SetPortOrIds(QStringLiteral("133:8137,131:8137"));
    // Whether or not the bus can be listed here, no board of those ids is on it.
    c.ListDevices(names);
    EXPECT_TRUE(names.isEmpty()) << names.join(' ').toStdString();
    // No such board is attached to this machine.
    c.SetAllowedIds({0xFFFEFFFDu});
    EXPECT_FALSE(c.OpenAndWait(0));
    EXPECT_FALSE(c.IsOpen());
    EXPECT_FALSE(c.LastError().isEmpty());
    // Without an open device, writes count zero bytes and both reads and control transfers return
    // false.
    EXPECT_EQ(c.Write(QByteArray("x")), 0);
    QByteArray none;
    EXPECT_FALSE(c.ReadAll(none));
    unsigned char data[1] = {};
    EXPECT_FALSE(c.ControlTransfer(0x40, 1, 0, 0, data, 1));

    c.SetDeviceName(QStringLiteral("<3|7>"));
    EXPECT_FALSE(c.OpenAndWait(0));
    // A second connection shares the library set-up; the last one out releases it.
    { Connection_LibUSB other; }
    EXPECT_FALSE(c.OpenAndWait(0));
}
