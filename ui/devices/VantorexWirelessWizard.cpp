#include "ui/devices/VantorexWirelessWizard.h"

#include "core/platform/DesktopServices.h"
#include "ui/devices/VantorexResources.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QNetworkInterface>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// An address table listing is read up to this size; more is not a table.
const qint64 kMaxTableBytes = 4 << 20;

QHBoxLayout *Centred(QWidget *w, int left, int middle, int right)
{
    auto *row = new QHBoxLayout;
    row->addStretch(left);
    row->addWidget(w, middle);
    row->addStretch(right);
    return row;
}

} // namespace

const QList<QByteArray> &VantorexWirelessWizard::Esp32Prefixes()
{
    static const QList<QByteArray> prefixes = {
        "10:51:2c", "18:fe:34", "24:0a:c4", "24:a:c4",  "24:62:ab", "24:6f:28", "24:b2:de", "2c:3a:e8",
        "2c:f4:32", "30:ae:a4", "3c:71:bf", "40:f5:20", "48:3f:da", "4c:11:ae", "50:02:91", "50:2:91",
        "54:5a:a6", "5c:cf:7f", "60:01:94", "60:1:94",  "68:c6:3a", "70:03:9f", "70:3:9f",  "7c:9e:bd",
        "7c:df:a1", "80:7d:3a", "84:0d:8e", "84:d:8e",  "84:cc:a8", "84:f3:eb", "8c:aa:b5", "90:97:d5",
        "98:f4:ab", "a0:20:a6", "a4:7b:9d", "a4:cf:12", "ac:67:b2", "ac:d0:74", "b4:e6:2d", "b8:f0:09",
        "b8:f0:9",  "bc:dd:c2", "c4:4f:33", "c8:2b:96", "cc:50:e3", "d8:a0:1d", "d8:f1:5b", "dc:4f:22",
        "e0:98:06", "e0:98:6",  "ec:fa:bc", "f0:08:d1", "f0:8:d1",  "f4:cf:a2", "fc:f5:c4"};
    return prefixes;
}

QStringList VantorexWirelessWizard::FindModules(const QByteArray &arpOutput)
{
    static const QRegularExpression ip(QStringLiteral("([\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3})"));
    static const QRegularExpression mac(QStringLiteral(
        "([a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2})"));
    QStringList found;
    // Whole: a NUL byte in the listing must not hide the lines after it.
    const QString text = QString::fromLatin1(arpOutput.constData(), arpOutput.size())
                             .toLower()
                             .replace(QLatin1Char('-'), QLatin1Char(':'));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch a = ip.match(line);
        const QRegularExpressionMatch h = mac.match(line);
        if (!a.hasMatch() || !h.hasMatch())
            continue;
        const QString address = a.captured(0);
        const QByteArray hardware = h.captured(0).toLatin1();
        qCDebug(lcKerfXpert) << address << hardware;
        // "999.1.1.1" matches the pattern but is no address to open.
        QHostAddress parsed;
        if (!parsed.setAddress(address) || parsed.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        for (const QByteArray &prefix : Esp32Prefixes()) {
            if (hardware.startsWith(prefix)) {
                qCDebug(lcKerfXpert) << " ^-- Found ESP32 --^ ";
                found << address;
            }
        }
    }
    return found;
}

VantorexWirelessWizard::VantorexWirelessWizard(QWidget *parent) : QWizard(parent)
{
    InitVantorexResources();
    setObjectName(QStringLiteral("VantorexWirelessWizard"));
    resize(666, 522);
    setWindowTitle(tr("Vantorex WiFi scanner"));
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/vantorex/fenwold_bulb_blur.png")));

    auto *p1 = new QWizardPage(this);
    p1->setObjectName(QStringLiteral("wizardPage1"));
    auto *l1 = new QVBoxLayout(p1);
    l1->addStretch(1);
    auto *hello = new QLabel(tr("Make sure your Vantorex 2 is powered on, then click Next"), p1);
    hello->setAlignment(Qt::AlignCenter);
    l1->addWidget(hello);
    l1->addStretch(1);
    addPage(p1);

    auto *p2 = new QWizardPage(this);
    p2->setObjectName(QStringLiteral("wizardPage2"));
    auto *l2 = new QVBoxLayout(p2);
    lblScanning = new QLabel(tr("Possible Vantorex devices found:"), p2);
    lblScanning->setObjectName(QStringLiteral("lblScanning"));
    lblScanning->setAlignment(Qt::AlignCenter);
    // The longer notices wrap instead of running off both sides.
    lblScanning->setWordWrap(true);
    l2->addWidget(lblScanning);
    lwList = new QListWidget(p2);
    lwList->setObjectName(QStringLiteral("lwList"));
    l2->addLayout(Centred(lwList, 1, 2, 1));
    pbProgress = new QProgressBar(p2);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setMaximum(256);
    pbProgress->setValue(0);
    l2->addWidget(pbProgress);
    pbUpdate = new QPushButton(tr("Update WiFi Firmware"), p2);
    pbUpdate->setObjectName(QStringLiteral("pbUpdate"));
    l2->addLayout(Centred(pbUpdate, 1, 2, 1));
    pbRescan = new QPushButton(tr("Scan again"), p2);
    pbRescan->setObjectName(QStringLiteral("pbRescan"));
    l2->addLayout(Centred(pbRescan, 1, 1, 1));
    addPage(p2);

    pingProgram = QStringLiteral("ping");
#ifdef Q_OS_WIN
    arpProgram = QStringLiteral("arp");
    arpArguments = QStringList{QStringLiteral("-a")};
#else
    arpProgram = QStringLiteral("arp");
    arpArguments = QStringList{QStringLiteral("-a"), QStringLiteral("-n")};
#endif
    timerId = 0;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                localAddress = entry.ip().toIPv4Address();
    }
    QMetaObject::connectSlotsByName(this);
}

VantorexWirelessWizard::~VantorexWirelessWizard()
{
    for (const Ping &p : qAsConst(pending)) {
        p.process->kill();
        p.process->waitForFinished(1000);
        delete p.process;
    }
}

QStringList VantorexWirelessWizard::PingArguments(const QString &address) const
{
#ifdef Q_OS_WIN
    return {QStringLiteral("-n"), QStringLiteral("3"), QStringLiteral("-w"), QStringLiteral("4000"), address};
#else
    // Three echo requests, each waited for 4 s.
    return {QStringLiteral("-c"), QStringLiteral("3"), QStringLiteral("-W"), QStringLiteral("4"), address};
#endif
}

void VantorexWirelessWizard::on_VantorexWirelessWizard_currentIdChanged(int id)
{
    if (id == 1)
        StartScan();
}

void VantorexWirelessWizard::on_pbRescan_clicked() { StartScan(); }

void VantorexWirelessWizard::on_pbUpdate_clicked()
{
    QListWidgetItem *item = lwList->currentItem();
    if (!item || !item->isSelected())
        return;
    QHostAddress host;
    // "(none found)" is no module.
    if (!host.setAddress(item->text()) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.toString());
    url.setPort(firmwarePort);
    url.setPath(QStringLiteral("/firmware"));
    OpenOnDesktop(url);
}

void VantorexWirelessWizard::StartScan()
{
    nextHost = 0;
    if (localAddress == 0) {
        lblScanning->setText(tr("This computer has no network address: connect it to the network of your Vantorex, then scan again."));
        return;
    }
    if (!timerId)
        timerId = startTimer(tickMs, Qt::CoarseTimer);
}

void VantorexWirelessWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        ScanTick();
}

void VantorexWirelessWizard::Reap()
{
    for (int i = pending.size() - 1; i >= 0; --i) {
        QProcess *p = pending[i].process;
        p->waitForFinished(1);
        if (p->state() == QProcess::NotRunning) {
            delete p;
            pending.removeAt(i);
        }
    }
}

void VantorexWirelessWizard::ShowProgress() { pbProgress->setValue(nextHost - pending.size() / 2); }

void VantorexWirelessWizard::ScanTick()
{
    lblScanning->setText(tr("Scanning subnet of %1").arg(QHostAddress(localAddress).toString()));
    QElapsedTimer watch;
    watch.start();
    for (int pass = 0; pass < 10 && (nextHost < 256 || !pending.isEmpty()); ++pass) {
        Reap();
        ShowProgress();
        if (nextHost >= 256 || pending.size() >= 50)
            break;
        const quint32 address = (localAddress & 0xFFFFFF00u) | quint32(nextHost);
        ++nextHost;
        auto *process = new QProcess;
        pending.append({process, address});
        process->start(pingProgram, PingArguments(QHostAddress(address).toString()), QIODevice::ReadWrite);
        process->waitForStarted(1);
        ShowProgress();
        if (watch.elapsed() > 500) {
            watch.restart();
            ScanStep(false);
        }
    }
    if (nextHost >= 256 && pending.isEmpty()) {
        killTimer(timerId);
        timerId = 0;
        ScanStep(true);
    }
}

QByteArray VantorexWirelessWizard::ReadAddressTable()
{
    QProcess arp;
    arp.start(arpProgram, arpArguments, QIODevice::ReadOnly);
    QByteArray out;
    if (arp.waitForStarted(5000)) {
        arp.waitForFinished(30000);
        out = arp.read(kMaxTableBytes);
        if (arp.state() != QProcess::NotRunning) {
            arp.kill();
            arp.waitForFinished(1000);
        }
        return out;
    }
#ifndef Q_OS_WIN
    // Without the "arp" command the kernel's own table holds the same lines.
    if (arpProgram == QLatin1String("arp")) {
        QFile table(QStringLiteral("/proc/net/arp"));
        if (table.open(QIODevice::ReadOnly))
            out = table.read(kMaxTableBytes);
    }
#endif
    return out;
}

void VantorexWirelessWizard::ScanStep(bool final)
{
    const QStringList found = FindModules(ReadAddressTable());
    lwList->clear();
    lwList->addItems(found);
    if (!final)
        return;
    if (lwList->count() == 0)
        lwList->addItem(tr("(none found)", "No devices found when scanning"));
    lblScanning->setText(tr("Possible Vantorex devices found:"));
}
