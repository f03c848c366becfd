#pragma once

// A private X server for tests that need a real display (screenshots, the X clipboard
// between processes). Skips cleanly when Xvfb is not installed.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace kxtest {

class XvfbServer
{
public:
    // Starts a server on a free display with one screen of that size and depth; Display()
    // is empty when that failed.
    explicit XvfbServer(const QString &screen = QStringLiteral("1920x1200x24"))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // The server picks a free display and writes its number once it accepts clients.
        server.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        if (!server.waitForStarted())
            return;
        QByteArray number;
        for (int i = 0; i < 100 && !number.endsWith('\n'); ++i) {
            server.waitForReadyRead(100);
            number += server.readAllStandardOutput();
        }
        if (!number.trimmed().isEmpty())
            display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~XvfbServer()
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished();
        }
    }
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
    // ":N", empty when no server runs.
    QString Display() const { return display; }

private:
    QProcess server;
    QString display;
};

} // namespace kxtest
