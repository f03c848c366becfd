/*
 * Covers the parsing of vendor and product ids out of USB device paths, and the listing of USB
 * ports built on it. The listing asks a process-wide device source, which one test replaces with a
 * fixed list and puts back when it ends. The last test runs against the real system and checks
 * that the two halves agree: the ids parsed from a listed path equal those stored in the entry.
 */
#include "CoreGui/laser/UsbDevices.h"

#include <gtest/gtest.h>

namespace {

class ListedUsb : public UsbDeviceSource
{
public:
    bool List(QVector<UsbDeviceRecord> &devices, bool, const QVector<quint32> &) override
    {
        // The records are handed over even when ok is false, so a caller that must end up with an
        // empty list has to discard them itself.
        devices = list;
        return ok;
    }
    QVector<UsbDeviceRecord> list;
    bool ok = true;
};

// Restores the default source in the destructor, so that a failed ASSERT, which returns early,
// can't leave the fake list in place for later tests.
struct SourceInPlace
{
    explicit SourceInPlace(std::shared_ptr<UsbDeviceSource> s) { SetUsbDeviceSource(std::move(s)); }
    ~SourceInPlace() { SetUsbDeviceSource(nullptr); }
};

} // namespace

TEST(UsbDevices, PathIdsAreHexAfterTheMarkers)
{
    struct Case
    {
        const char *path;
        bool ok;
        quint16 vendor, product;
    };
    // The expected ids are the hex digits in decimal: 1a86 is 6790 and 7523 is 29987. Digits may
    // be in either case, and parsing stops at the first character that is not hex, as with
    // "6001x".
    const Case cases[] = {
        {"\\\\?\\usb#vid_1a86&pid_7523#5&2a8f&0&2#{a5dcbf10}", true, 6790, 29987},
        {"usb#vid_1A86&pid_7523", true, 6790, 29987},
        {"usb#vid_10403&pid_6001x", true, 0x0403, 0x6001}, // modulo 65536
        {"usb#VID_1a86&PID_7523", false, 0, 0},            // exact case markers
        {"usb#vid_1a86", false, 0, 0},
    };
    for (const Case &c : cases) {
        quint16 v = 0, p = 0;
        EXPECT_EQ(ParseUsbPathIds(c.path, v, p), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(v, c.vendor) << c.path;
            EXPECT_EQ(p, c.product) << c.path;
        }
    }
}

TEST(UsbDevices, EnumerationGoesThroughTheSource)
{
    auto source = std::make_shared<ListedUsb>();
    UsbDeviceRecord ch340;
    ch340.vendorId = 0x1A86;
    ch340.productId = 0x7523;
    ch340.location = QStringLiteral("1-2.1");
    ch340.serialPort = QStringLiteral("/dev/ttyUSB0");
    UsbDeviceRecord jcz;
    jcz.vendorId = 0x9588;
    jcz.productId = 0x9899;
    jcz.location = QStringLiteral("3-1");
    source->list = {ch340, jcz};
    SourceInPlace inPlace(source);

    QList<UsbPortEntry> list;
    // A stale entry put in beforehand: the size of 2 below shows that the list is replaced, not
    // extended.
    list.append(UsbPortEntry());
    ASSERT_TRUE(EnumerateUsbSerialPorts(list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].vendorId, 6790);
    EXPECT_EQ(list[0].productId, 29987);
    EXPECT_EQ(list[0].portName, QByteArray("/dev/ttyUSB0"));
    EXPECT_TRUE(list[0].devicePath.contains("#vid_1a86&pid_7523#1-2.1"));
    EXPECT_TRUE(list[1].portName.isEmpty());
    EXPECT_FALSE(list[0] == list[1]);

    source->ok = false;
    EXPECT_FALSE(EnumerateUsbSerialPorts(list));
    EXPECT_TRUE(list.isEmpty());
}

// The system's own list through libusb: whatever is present, every entry carries its ids.
TEST(UsbDevices, SystemListHasIdsInItsPaths)
{
    QList<UsbPortEntry> list;
    if (!EnumerateUsbSerialPorts(list))
        GTEST_SKIP() << "no USB device list on this system";
    for (const UsbPortEntry &e : list) {
        quint16 v = 0, p = 0;
        EXPECT_TRUE(ParseUsbPathIds(e.devicePath, v, p));
        EXPECT_EQ(v, e.vendorId);
        EXPECT_EQ(p, e.productId);
    }
}
