#include "ui/devices/USBDeviceFinderWizard.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

QLabel *PageText(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(12);
    label->setFont(f);
    return label;
}

} // namespace

USBDeviceFinderWizard::USBDeviceFinderWizard(QWidget *parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("USBDeviceFinderWizard"));
    setWindowTitle(tr("USB Device Finder"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(600, 360);

    auto *start = new QWizardPage(this);
    start->setObjectName(QStringLiteral("wizardPageUnplug"));
    auto *v0 = new QVBoxLayout(start);
    v0->addWidget(PageText(start, "lblUnplug",
                           tr("Unplug the USB cable of your laser from this computer,\n"
                              "then click Next.")));
    setPage(0, start);

    auto *plug = new QWizardPage(this);
    plug->setObjectName(QStringLiteral("wizardPagePlug"));
    auto *v1 = new QVBoxLayout(plug);
    v1->addWidget(PageText(plug, "lblPlug",
                           tr("Plug the USB cable of your laser in now and switch the laser on,\n"
                              "then click Next.")));
    lblWatch = PageText(plug, "lblWatch", QString());
    v1->addWidget(lblWatch);
    setPage(1, plug);

    auto *result = new QWizardPage(this);
    result->setObjectName(QStringLiteral("wizardPageResult"));
    auto *v2 = new QVBoxLayout(result);
    lblResult = PageText(result, "lblResult", QString());
    lblResult->setTextFormat(Qt::PlainText);
    lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v2->addWidget(lblResult);
    pbDriver = new QPushButton(tr("Open the driver page"), result);
    pbDriver->setObjectName(QStringLiteral("pbDriver"));
    pbDriver->hide();
    v2->addWidget(pbDriver);
    setPage(2, result);

    QMetaObject::connectSlotsByName(this);
}

USBDeviceFinderWizard::~USBDeviceFinderWizard()
{
    StopTimer();
}

void USBDeviceFinderWizard::StopTimer()
{
    if (timerId != 0)
        killTimer(timerId);
    timerId = 0;
}

void USBDeviceFinderWizard::on_USBDeviceFinderWizard_currentIdChanged(int id)
{
    switch (id) {
    case 0:
        StopTimer();
        break;
    case 1:
        EnumerateUsbSerialPorts(beforeSnapshot);
        afterSnapshot.clear();
        lblWatch->clear();
        StopTimer();
        timerId = startTimer(500, Qt::CoarseTimer);
        break;
    case 2:
        if (afterSnapshot.isEmpty())
            EnumerateUsbSerialPorts(afterSnapshot);
        StopTimer();
        ShowResult();
        break;
    default:
        break;
    }
}

// While the plug-in page shows, watches for the new device and keeps the snapshot that has it.
void USBDeviceFinderWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId) {
        QWizard::timerEvent(event);
        return;
    }
    QList<UsbPortEntry> now;
    if (EnumerateUsbSerialPorts(now) && FindNewDevice(beforeSnapshot, now) >= 0) {
        afterSnapshot = now;
        lblWatch->setText(tr("A new USB device was found. Click Next."));
    }
}

int USBDeviceFinderWizard::FindNewDevice(const QList<UsbPortEntry> &before,
                                         const QList<UsbPortEntry> &after)
{
    if (after.isEmpty() || after.size() == before.size())
        return -1;
    int found = -1;
    for (int i = 0; i < after.size(); ++i)
        if (!before.contains(after[i]))
            found = i;
    return found;
}

QString USBDeviceFinderWizard::ResultText(const QList<UsbPortEntry> &after, int n, QString &link)
{
    if (n < 0 || n >= after.size())
        return tr("No new devices were discovered.") + QLatin1Char('\n')
            + QStringLiteral("Be sure that the USB connection is secure and try again.");
    const UsbPortEntry &e = after[n];
    QString text = tr("Vendor Id:") + QLatin1Char(' ') + QString::number(e.vendorId)
        + QLatin1Char('\n') + tr("Product Id:") + QLatin1Char(' ') + QString::number(e.productId)
        + QLatin1Char('\n');
    const bool noPort = e.portName.isEmpty();
    if (!noPort)
        text += tr("Serial port:") + QLatin1Char(' ') + QString::fromLatin1(e.portName)
            + QLatin1Char('\n');
    auto driver = [&](const QString &hint, const char *url) {
        link = QLatin1String(url);
        text += hint + tr("Click the button below to be taken to:") + QLatin1Char(' ') + link;
    };
    const quint16 v = e.vendorId, p = e.productId;
    if (v == 0x1D50 && p == 0x6015 && noPort)
        driver(tr("The connected device uses Smoothieware firmware, but you appear to be missing a driver.\n"),
               "http://smoothieware.org/windows-drivers");
    if (v == 0x1A86 && p == 0x7523 && noPort)
        driver(tr("The connected device uses a CH340 USB connection, but you appear to be missing a driver.\n"),
               "https://www.wch-ic.com/downloads/CH341SER_EXE.html");
    if (v == 0x0483 && p == 0x5740 && noPort)
        driver(tr("The connected device uses an STM32 chip, but you appear to be missing a driver.\n"),
               "https://www.st.com/en/development-tools/stsw-stm32102.html");
    if (v == 0x0403 && p == 0x6001 && noPort)
        driver(tr("The connected device uses an FTDI USB chip, but you appear to be missing a driver.\n"),
               "https://ftdichip.com/drivers/vcp-drivers/");
    if (v == 0x1A86 && p == 0x5512)
        text += tr("The connected device is an M2 Nano controller, and is not supported by KerfXpert.");
    if (v == 0x1FC9 && (p == 0x0083 || p == 0x0085))
        text += tr("The connected device is a Trocen controller");
    if (v == 0x1FC9 && p == 0x201E)
        text += tr("The connected device is a TopWisdom controller");
    if (v == 0x9588 && (p == 0x9899 || p == 0x9990))
        text += tr("The connected device is a BJJCZ controller");
    return text;
}

void USBDeviceFinderWizard::ShowResult()
{
    QString link;
    const QString text = ResultText(afterSnapshot, FindNewDevice(), link);
    if (!link.isEmpty())
        driverLink = link;
    pbDriver->setVisible(!driverLink.isEmpty());
    lblResult->setText(text);
}

void USBDeviceFinderWizard::on_pbDriver_clicked()
{
    if (!driverLink.isEmpty())
        QDesktopServices::openUrl(QUrl(driverLink));
}
