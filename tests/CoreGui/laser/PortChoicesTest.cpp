/*
 * Tests how the list of ports offered for a device is built and which entry is preselected.
 * Candidates made by Port go into the list functions, and the results are compared as texts, with
 * data and current checked apart. The first entry of a visible list is a placeholder, "(Auto)" or
 * "(Choose)", so real ports start at index 1, and current is -1 when no remembered port is found.
 * The last two tests go through PortChoicesForDevice, which picks the list by connection kind.
 */
#include "CoreGui/laser/PortChoices.h"
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/device/DeviceProfile.h"
#include "tests/CoreGui/laser/PtyPair.h"

#include <gtest/gtest.h>

namespace {

SerialPortCandidate Port(const char *name, quint16 vendor, quint16 product)
{
    SerialPortCandidate p;
    p.name = QString::fromLatin1(name);
    p.location = QStringLiteral("/dev/") + p.name;
    p.vendorId = vendor;
    p.productId = product;
    return p;
}

QStringList Texts(const PortChoiceList &list)
{
    QStringList texts;
    for (const PortChoice &c : list.items)
        texts << c.text;
    return texts;
}

// "printer0" has the same ids as "ttyUSB0", so only its name can exclude it. "ttyACM0" reports a
// product but no vendor, which sets it apart from "ttyS0" without ids.
const QList<SerialPortCandidate> kPorts = {
    Port("ttyS0", 0, 0),          Port("printer0", 0x0403, 0x6001), Port("ttyUSB0", 0x0403, 0x6001),
    Port("COM4", 0x1a86, 0x7523), Port("ttyACM0", 0, 0x6001),
};

} // namespace

TEST(PortChoices, SerialListsByAllowedIdsWithIdPortsFirst)
{
    const struct
    {
        const char *name;
        // An id holds the vendor in its high 16 bits and the product in the low 16: 0x04036001 is
        // vendor 0x0403, product 0x6001.
        QVector<quint32> ids;
        bool autoSelect;
        QStringList texts;
    } cases[] = {
        // No ids: every serial port name, the ones reporting ids first; "printer0" never.
        {"any port", {}, false, {"(Choose)", "ttyUSB0", "COM4", "ttyACM0", "ttyS0"}},
        {"ruida", {0x04036001u}, true, {"(Auto)", "ttyUSB0"}},
        // A zero half matches any value.
        {"product only", {0x00006001u}, false, {"(Choose)", "ttyUSB0", "ttyACM0"}},
        {"two ids", {0x1a867523u, 0x04036001u}, false, {"(Choose)", "ttyUSB0", "COM4"}},
    };
    for (const auto &c : cases) {
        const PortChoiceList list = SerialPortChoices(kPorts, c.ids, c.autoSelect, QString());
        // The order follows the ports and not the ids: "two ids" names 0x1a867523 first, yet
        // "ttyUSB0" comes before "COM4".
        EXPECT_EQ(Texts(list), c.texts) << c.name;
        EXPECT_TRUE(list.visible);
        EXPECT_EQ(list.items.first().data, c.autoSelect ? "(Auto)" : "(Choose)") << c.name;
        EXPECT_EQ(list.current, -1);
        for (int i = 1; i < list.items.size(); ++i)
            EXPECT_EQ(list.items[i].data, list.items[i].text);
    }
}

TEST(PortChoices, RefillKeepsTheRememberedPortWhenStillPresent)
{
    PortChoiceList list = SerialPortChoices(kPorts, {}, false, QStringLiteral("COM4"));
    ASSERT_GE(list.current, 0);
    EXPECT_EQ(list.items[list.current].text, "COM4");
    // "COM4" is gone from the ports, so nothing is selected rather than some other port.
    list = SerialPortChoices({Port("ttyS0", 0, 0)}, {}, false, QStringLiteral("COM4"));
    EXPECT_EQ(list.current, -1);
    // An empty port list leaves the first entry only.
    EXPECT_EQ(Texts(SerialPortChoices({}, {}, true, QString())), QStringList{"(Auto)"});
}

TEST(PortChoices, DebugLinesExplainEveryPort)
{
    QStringList log;
    SerialPortChoices({Port("printer0", 0x0403, 0x6001)}, {}, false, QString(), &log);
    // A port that is left out of the list still gets its 8 lines, the last one blank.
    ASSERT_EQ(log.size(), 8);
    EXPECT_EQ(log[0], "Port: printer0");
    EXPECT_EQ(log[1], "      Valid Candidate: false");
    // arg() writes the ids in decimal: 24577 for 0x6001 and 1027 for 0x0403.
    EXPECT_EQ(log[2], QStringLiteral("      PID: %1 VID: %2").arg(0x6001).arg(0x0403));
    EXPECT_TRUE(log[6].startsWith("      Serial:"));
    EXPECT_TRUE(log[7].isEmpty());
}

TEST(PortChoices, FtdiAndLibUsbEntries)
{
    PortChoiceList ftdi = FtdiPortChoices({"A1", "B2"}, false, QStringLiteral("B2"));
    EXPECT_EQ(Texts(ftdi), (QStringList{"(Choose)", "A1", "B2"}));
    // The placeholder counts as index 0, so "B2" is at 2.
    EXPECT_EQ(ftdi.current, 2);

    // "<3|12>" is shown as "PORT #:3" but keeps its raw form as data; an entry of another form is
    // shown as it is. The remembered port is matched by the shown text.
    PortChoiceList usb = LibUsbPortChoices({"<3|12>", "odd"}, QStringLiteral("PORT #:3"));
    EXPECT_EQ(Texts(usb), (QStringList{"(Auto)", "PORT #:3", "odd"}));
    EXPECT_EQ(usb.items[1].data, "<3|12>");
    EXPECT_EQ(usb.items[2].data, "odd");
    EXPECT_EQ(usb.current, 1);
}

TEST(PortChoices, NetworkDevicesHaveNoPortList)
{
    Protocol_Dummy protocol;
    for (int kind : {ConnKind_UDP, ConnKind_TCP, ConnKind_TCP_R, ConnKind_HTTP, ConnKind_None}) {
        const PortChoiceList list = PortChoicesForDevice(kind, &protocol, QString(), QString());
        EXPECT_FALSE(list.visible) << kind;
        EXPECT_TRUE(list.items.isEmpty()) << kind;
    }
}

TEST(PortChoices, ASavedPseudoTerminalIsOffered)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    // pty stays in scope, so the saved terminal exists while the list is built.
    const PortChoiceList list = PortChoicesForDevice(ConnKind_Serial, nullptr, QString(), pty.SlaveName());
    ASSERT_TRUE(list.visible);
    EXPECT_EQ(list.items.first().data, "(Choose)"); // no protocol: nothing finds the port
    int saved = -1;
    // The search skips the placeholder, so a result above 0 means that the port was found.
    for (int i = 1; i < list.items.size(); ++i)
        if (list.items[i].data == pty.SlaveName())
            saved = i;
    EXPECT_GT(saved, 0);
}
