// The Wi-Fi module finder: the address table parser, and a whole scan of 127.0.0.0/24 with
// stand-ins for "ping" and "arp" that lead to a module stand-in of our own on 127.0.0.1,
// whose firmware page the Update button opens.
#include "core/platform/DesktopServices.h"
#include "tests/support/WaitFor.h"
#include "tests/support/TestSupport.h"
#include "ui/devices/VantorexWirelessWizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Creates an executable shell script in the folder and returns its full path, ready to be used as
// the wizard's ping or arp program. The body is placed after the interpreter line.
QString WriteScript(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    // Closing comes before the script is used: it flushes the text to disk, and Linux refuses to
    // execute a file that is still open for writing.
    f.close();
    // Adds the owner's execute right to the existing ones; without it the script could not be
    // started as a program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// A Wi-Fi module stand-in: answers "GET /firmware" with its update page.
class ModuleStandIn : public QTcpServer
{
public:
    ModuleStandIn()
    {
        // Port 0 lets the system pick a free port, so the test has to ask serverPort() for the
        // number and hand it to the wizard.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                const QByteArray request = s->readAll();
                // Keeps just the request line, the text before the first carriage return, such as
                // "GET /firmware HTTP/1.0". Without a carriage return indexOf gives -1, and
                // left(-1) keeps the whole request.
                requests << request.left(request.indexOf('\r'));
                const QByteArray page = "<html>ESP32 firmware update</html>";
                s->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n" + page);
                // The socket closes only after the pending reply has been written, and this close
                // is what tells Fetch that the page is complete.
                s->disconnectFromHost();
            });
        });
    }
    // Request lines in order of arrival, used to prove what was asked and how often.
    QList<QByteArray> requests;
};

QByteArray Fetch(const QUrl &url)
{
    QTcpSocket s;
    s.connectToHost(url.host(), quint16(url.port()));
    if (!s.waitForConnected(2000))
        return {};
    s.write("GET " + url.path().toLatin1() + " HTTP/1.0\r\n\r\n");
    QByteArray reply;
    WaitFor([&] {
        reply += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
    }, 3000);
    return reply + s.readAll();
}

} // namespace

TEST(VantorexWireless, AddressTableLinesWithAnEsp32PrefixAreModules)
{
    struct Case
    {
        const char *table;
        QStringList found;
    };
    const Case cases[] = {
        {"Interface: 192.168.1.23 --- 0x4\r\n  192.168.1.40          24-0a-c4-11-22-33     dynamic\r\n",
         {QStringLiteral("192.168.1.40")}},
        {"? (192.168.1.41) at 24:a:c4:1:2:3 [ether] on wlan0\n", {QStringLiteral("192.168.1.41")}},
        {"192.168.1.42 0x1 0x2 30:AE:A4:00:00:01 * eth0\n", {QStringLiteral("192.168.1.42")}},
        {"192.168.1.43  00-11-22-33-44-55  dynamic\n192.168.1.255  ff-ff-ff-ff-ff-ff  static\n", {}},
        {"999.1.1.1  24-0a-c4-11-22-33  dynamic\n", {}},
        {"24-0a-c4-11-22-33 without an address\n", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VantorexWirelessWizard::FindModules(QByteArray(c.table)), c.found) << c.table;
    // Binary noise around an entry: the first address of the line counts.
    static const char noise[] = "\xff\xfe\x00garbage 10.0.0.7 and 10.0.0.8 \x01 84-0d-8e-aa-bb-cc\n";
    // The length is passed explicitly because the text contains a zero byte, at which a plain C
    // string would end. sizeof also counts the closing zero, hence the minus one.
    EXPECT_EQ(VantorexWirelessWizard::FindModules(QByteArray(noise, int(sizeof noise) - 1)),
              QStringList{QStringLiteral("10.0.0.7")});
    const QList<QByteArray> &prefixes = VantorexWirelessWizard::Esp32Prefixes();
    EXPECT_EQ(prefixes.size(), 55);
    // Putting the prefixes in a set drops duplicates, so an equal size of 55 shows that each is
    // listed once.
    EXPECT_EQ(QSet<QByteArray>(prefixes.begin(), prefixes.end()).size(), 55);
    EXPECT_EQ(prefixes.first(), QByteArray("10:51:2c"));
    EXPECT_EQ(prefixes.last(), QByteArray("fc:f5:c4"));
}

// Runs the scan end to end with real child processes, then follows the Update button to the
// module. The ping script records its arguments, the arp script supplies the address table, and a
// replaced desktop opener collects URLs instead of starting a browser.
TEST(VantorexWireless, ScansTheWholeSubnetFindsTheModuleStandInAndOpensItsFirmwarePage)
{
    ModuleStandIn module;
    ASSERT_TRUE(module.isListening());
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("wifi"));
    const QString pinged = folder + QStringLiteral("/pinged.txt");
    VantorexWirelessWizard wizard;
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Vantorex WiFi scanner"));
    wizard.localAddress = QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address();
    wizard.pingProgram = WriteScript(folder, QStringLiteral("ping"), "echo \"$@\" >> '" + pinged.toUtf8() + "'\n");
    // The table offers two hosts, but only the first has an ESP32 prefix, so exactly one row is
    // expected in the list.
    wizard.arpProgram = WriteScript(folder, QStringLiteral("arp"),
        "printf 'Interface: 127.0.0.1 --- 0x4\\n  127.0.0.1   24-0a-c4-11-22-33   dynamic\\n"
        "  127.0.0.9   00-11-22-33-44-55   dynamic\\n'\n");
    wizard.arpArguments = QStringList{QStringLiteral("-a")};
    wizard.tickMs = 20;
    wizard.firmwarePort = module.serverPort();
    QList<QUrl> opened;
    // The previous opener is kept so that it can be put back at the end: the lambda refers to the
    // local list and must not be called once that list is gone.
    const DesktopOpener previous = SetDesktopOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    wizard.show();
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), 1);
    EXPECT_TRUE(wizard.Scanning());
    ASSERT_TRUE(WaitFor([&] { return !wizard.Scanning(); }, 60000));
    EXPECT_EQ(wizard.lblScanning->text(), QStringLiteral("Possible Vantorex devices found:"));
    ASSERT_EQ(wizard.lwList->count(), 1);
    EXPECT_EQ(wizard.lwList->item(0)->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(wizard.PendingPings(), 0);

    QFile f(pinged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A set counts each host once, so the size check measures coverage of the subnet and not the
    // number of pings.
    QSet<QString> hosts;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The last line feed in the file leaves an empty piece after the split.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> words = line.split(' ');
        // The host is the last argument of the ping command, so any options before it do not
        // matter.
        hosts.insert(QString::fromLatin1(words.last()));
    }
    EXPECT_EQ(hosts.size(), 256);
    EXPECT_TRUE(hosts.contains(QStringLiteral("127.0.0.0")) && hosts.contains(QStringLiteral("127.0.0.255")));

    // No selection: nothing opens. The module chosen: its firmware page, served by it.
    QTest::mouseClick(wizard.pbUpdate, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    wizard.lwList->setCurrentRow(0);
    QTest::mouseClick(wizard.pbUpdate, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("http"));
    EXPECT_EQ(opened[0].host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(opened[0].path(), QStringLiteral("/firmware"));
    EXPECT_TRUE(Fetch(opened[0]).endsWith("ESP32 firmware update</html>"));
    // The opener only noted the URL, so the single request is the one made by Fetch; neither the
    // scan nor the button contacted the module's page.
    ASSERT_EQ(module.requests.size(), 1);
    EXPECT_EQ(module.requests[0], QByteArray("GET /firmware HTTP/1.0"));
    SetDesktopOpener(previous);
}

// Two kinds of failure must both end the scan with the placeholder row. In the first pass ping
// exits with 1 and arp floods its output with six million characters without a line break; in the
// second neither program exists.
TEST(VantorexWireless, NothingFoundOrACommandMissingShowsNoneFound)
{
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("wifi"));
    for (const bool missing : {false, true}) {
        VantorexWirelessWizard wizard;
        wizard.localAddress = QHostAddress(QStringLiteral("127.0.0.1")).toIPv4Address();
        wizard.pingProgram = missing ? folder + QStringLiteral("/no-such-ping") : WriteScript(folder, QStringLiteral("ping"), "exit 1\n");
        wizard.arpProgram = missing ? folder + QStringLiteral("/no-such-arp")
                                    : WriteScript(folder, QStringLiteral("arp"), "head -c 6000000 /dev/zero | tr '\\0' 'x'\n");
        wizard.tickMs = 20;
        QList<QUrl> opened;
        const DesktopOpener previous = SetDesktopOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        wizard.show();
        QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !wizard.Scanning(); }, 60000));
        ASSERT_EQ(wizard.lwList->count(), 1);
        EXPECT_EQ(wizard.lwList->item(0)->text(), QStringLiteral("(none found)"));
        EXPECT_EQ(wizard.lblScanning->text(), QStringLiteral("Possible Vantorex devices found:"));
        // The placeholder is an ordinary row that can be selected, so the Update button has to
        // tell it from an address.
        wizard.lwList->setCurrentRow(0);
        QTest::mouseClick(wizard.pbUpdate, Qt::LeftButton);
        EXPECT_TRUE(opened.isEmpty()) << "no page for \"(none found)\"";
        // Put back in every pass, because the list the lambda writes to ends with the loop body.
        SetDesktopOpener(previous);
    }
}

// Without a network address the scan says so, the whole text inside the page.
TEST(VantorexWireless, WithoutANetworkAddressTheWholeNoticeShows)
{
    VantorexWirelessWizard wizard;
    // Zero stands for no network address; the wizard still moves to the scan page and shows the
    // notice there.
    wizard.localAddress = 0;
    wizard.show();
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    ASSERT_EQ(wizard.currentId(), 1);
    QLabel *label = wizard.lblScanning;
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("This computer has no network address")));
    // Lets the layout finish, so that the label has its final size when it is measured.
    QApplication::processEvents();
    const QRect inside = label->contentsRect();
    const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
    // Measures the text with the label's own font, alignment and wrapping. The result may exceed
    // the rectangle passed in, and that excess is what the checks look for: sideways for a line
    // too wide, in height for too many lines.
    const QRect needed = label->fontMetrics().boundingRect(inside, int(label->alignment()) | wrap, label->text());
    EXPECT_GE(needed.left(), inside.left());
    EXPECT_LE(needed.right(), inside.right());
    EXPECT_LE(needed.height(), inside.height());
}
