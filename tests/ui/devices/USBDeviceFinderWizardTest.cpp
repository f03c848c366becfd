#include "CoreGui/laser/UsbDevices.h"
#include "tests/support/widgets/UrlRecorder.h"
#include "ui/devices/USBDeviceFinderWizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The libusb seam: the list the test says is plugged in now.
class PluggedUsb : public UsbDeviceSource
{
public:
    bool List(QVector<UsbDeviceRecord> &devices, bool, const QVector<quint32> &) override
    {
        devices = plugged;
        return true;
    }
    QVector<UsbDeviceRecord> plugged;
};

UsbDeviceRecord Device(quint16 vendor, quint16 product, const char *location, const char *port = "")
{
    UsbDeviceRecord r;
    r.vendorId = vendor;
    r.productId = product;
    r.location = QLatin1String(location);
    r.serialPort = QLatin1String(port);
    return r;
}

UsbPortEntry Entry(quint16 vendor, quint16 product, const char *path, const char *port = "")
{
    UsbPortEntry e;
    e.vendorId = vendor;
    e.productId = product;
    e.devicePath = path;
    e.portName = port;
    return e;
}

struct FinderRig
{
    FinderRig() : usb(std::make_shared<PluggedUsb>())
    {
        SetUsbDeviceSource(usb);
        usb->plugged = {Device(0x1d6b, 0x0002, "1"), Device(0x046d, 0xc52b, "1-1")};
        wizard.show();
        QApplication::processEvents();
    }
    ~FinderRig() { SetUsbDeviceSource(nullptr); }
    void Next()
    {
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        QApplication::processEvents();
    }
    std::shared_ptr<PluggedUsb> usb;
    USBDeviceFinderWizard wizard;
};

} // namespace

// A CH340 board without a driver appears between the two snapshots: its ids, the chip's
// hint and the button to the driver page.
TEST(USBDeviceFinderWizard, NamesTheDevicePluggedInBetweenSnapshots)
{
    FinderRig rig;
    rig.Next(); // page 1: the before-snapshot
    EXPECT_EQ(rig.wizard.BeforeSnapshot().size(), 2);
    EXPECT_TRUE(rig.wizard.TimerRunning());
    rig.usb->plugged.append(Device(0x1a86, 0x7523, "1-2"));
    rig.Next(); // page 2: the after-snapshot and the result
    EXPECT_FALSE(rig.wizard.TimerRunning());
    const QString text = rig.wizard.lblResult->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Vendor Id: 6790\nProduct Id: 29987\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Serial port:")));
    EXPECT_TRUE(text.contains(QStringLiteral("CH340 USB connection, but you appear to be missing a driver.")));
    ASSERT_TRUE(rig.wizard.pbDriver->isVisible());

    kxtest::UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    QTest::mouseClick(rig.wizard.pbDriver, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0].toString(), rig.wizard.DriverLink());
    EXPECT_TRUE(text.endsWith(rig.wizard.DriverLink()));
}

// With its serial port bound, the same chip gets its port and no hint; a controller board
// is named; nothing new says so.
TEST(USBDeviceFinderWizard, ResultTexts)
{
    {
        FinderRig rig;
        rig.Next();
        rig.usb->plugged.append(Device(0x1a86, 0x7523, "1-2", "/dev/ttyUSB0"));
        rig.Next();
        EXPECT_EQ(rig.wizard.lblResult->text(),
                  QStringLiteral("Vendor Id: 6790\nProduct Id: 29987\nSerial port: /dev/ttyUSB0\n"));
        EXPECT_FALSE(rig.wizard.pbDriver->isVisible());
    }
    {
        FinderRig rig;
        rig.Next();
        rig.Next(); // nothing plugged in
        EXPECT_EQ(rig.wizard.lblResult->text(),
                  QStringLiteral("No new devices were discovered.\nBe sure that the USB connection is secure and try again."));
        EXPECT_FALSE(rig.wizard.pbDriver->isVisible());
    }
    QString link;
    const QList<UsbPortEntry> after = {Entry(0x1fc9, 0x201e, "usb#vid_1fc9&pid_201e#1")};
    EXPECT_TRUE(USBDeviceFinderWizard::ResultText(after, 0, link)
                    .endsWith(QStringLiteral("The connected device is a TopWisdom controller")));
    EXPECT_TRUE(link.isEmpty());
}

TEST(USBDeviceFinderWizard, FindNewDevice)
{
    const UsbPortEntry hub = Entry(0x1d6b, 2, "usb#vid_1d6b&pid_0002#1");
    const UsbPortEntry a = Entry(0x1a86, 0x7523, "usb#vid_1a86&pid_7523#1-2");
    const UsbPortEntry b = Entry(0x0403, 0x6001, "usb#vid_0403&pid_6001#1-3");
    EXPECT_EQ(USBDeviceFinderWizard::FindNewDevice({hub}, {hub, a}), 1);
    EXPECT_EQ(USBDeviceFinderWizard::FindNewDevice({hub}, {a, hub, b}), 2); // the later one
    EXPECT_EQ(USBDeviceFinderWizard::FindNewDevice({hub, a}, {hub, b}), -1); // a swap
    EXPECT_EQ(USBDeviceFinderWizard::FindNewDevice({hub}, {}), -1);
    EXPECT_EQ(USBDeviceFinderWizard::FindNewDevice({hub, a}, {hub}), -1);
}

// Back to the first page stops the watch; the watch keeps the snapshot that shows the
// new device.
TEST(USBDeviceFinderWizard, WatchWhilePluggingIn)
{
    FinderRig rig;
    rig.Next();
    rig.usb->plugged.append(Device(0x9588, 0x9899, "2-1"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.wizard.AfterSnapshot().isEmpty(), 5000);
    EXPECT_FALSE(rig.wizard.lblWatch->text().isEmpty());
    rig.usb->plugged.removeLast(); // unplugged again before Next: the seen snapshot stands
    rig.Next();
    EXPECT_TRUE(rig.wizard.lblResult->text().endsWith(QStringLiteral("The connected device is a BJJCZ controller")));
    QTest::mouseClick(rig.wizard.button(QWizard::BackButton), Qt::LeftButton);
    QTest::mouseClick(rig.wizard.button(QWizard::BackButton), Qt::LeftButton);
    EXPECT_EQ(rig.wizard.currentId(), 0);
    EXPECT_FALSE(rig.wizard.TimerRunning());
}
