#pragma once

// A network camera of our own on a loopback address: it announces itself to the cameras'
// multicast group through the loopback interface and serves "/config", "/streamJpg/2" and
// "/streamJpg/0" over HTTP on a free port (Address() is the host with it), the frames rendered from a known scene, or from what
// the test sets as the frame source (a circle card seen through a known lens, for one).
#include <QBuffer>
#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QMap>
#include <QNetworkInterface>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QCoreApplication>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kxtest {

inline QNetworkInterface LoopbackInterface()
{
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : all)
        if (itf.flags() & QNetworkInterface::IsLoopBack)
            return itf;
    return {};
}

class NetworkCameraStandIn : public QObject
{
public:
    // Hangup: each request is read and the connection dropped unanswered (the camera is gone).
    enum class Mode { Normal, Silent, Garbage, Hangup };

    // The scene: a bed of light grey with a dark rectangle and a red mark at known places.
    static QImage Scene(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(200, 200, 200));
        QPainter p(&img);
        p.fillRect(QRectF(w * 0.10, h * 0.20, w * 0.30, w * 0.20), QColor(30, 30, 30));
        p.fillRect(QRectF(w * 0.60, h * 0.55, w * 0.25, h * 0.30), QColor(220, 30, 30));
        return img;
    }

    static QByteArray Jpeg(const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 95);
        return bytes;
    }

    // Serves on a free port of a 127.0.0.x address of this process's own (announcements of
    // other test runs come from other addresses); false when it could not.
    bool Start()
    {
        address = QHostAddress(QStringLiteral("127.0.0.%1").arg(20 + QCoreApplication::applicationPid() % 230));
        if (!server.listen(address, 0))
            return false;
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Serve(s); });
            }
        });
        if (!announcer.bind(address, 0))
            return false;
        announcer.setMulticastInterface(LoopbackInterface());
        QObject::connect(&announceTimer, &QTimer::timeout, this, [this] {
            announcer.writeDatagram(QByteArray("KXCAM"), QHostAddress(QStringLiteral("239.116.112.116")), 31330);
        });
        announceTimer.start(100);
        return true;
    }

    // The address announcements come from.
    QString Host() const { return address.toString(); }
    // The address a camera is added with: the host and the port it serves on.
    QString Address() const { return Host() + QLatin1Char(':') + QString::number(server.serverPort()); }

    Mode mode = Mode::Normal;
    QByteArray config = R"({"Stream": {"0": {"resolution": {"value": "1280x960@15"}},
                                       "1": {"resolution": {"value": "1280x960x3"}},
                                       "2": {"resolution": {"value": "320x240"}},
                                       "3": {"name": "no resolution"}}})";
    QMap<QString, int> requests;
    // When set, served as the full frame (and, scaled down, as the thumbnail) instead of
    // the built-in scene.
    std::function<QImage()> frameSource;

private:
    void Serve(QTcpSocket *s)
    {
        QByteArray &pending = received[s];
        pending += s->readAll();
        const int end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        ++requests[path];
        if (mode == Mode::Silent)
            return; // heard, never answered
        if (mode == Mode::Hangup) {
            received.remove(s);
            s->abort();
            return;
        }
        QByteArray body, type = "image/jpeg";
        if (path == QLatin1String("/config")) {
            body = config;
            type = "application/json";
        } else if (path == QLatin1String("/streamJpg/2")) {
            body = Jpeg(frameSource ? frameSource().scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    : Scene(320, 240));
        } else if (path == QLatin1String("/streamJpg/0")) {
            body = mode == Mode::Garbage ? QByteArray(5000, 'x')
                   : frameSource        ? Jpeg(frameSource())
                                        : Jpeg(Scene(1280, 960));
        }
        QByteArray head = body.isEmpty() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n";
        head += "Content-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n";
        s->write(head + body);
        s->disconnectFromHost();
        received.remove(s);
    }

    QHostAddress address;
    QTcpServer server;
    QUdpSocket announcer;
    QTimer announceTimer;
    QMap<QTcpSocket *, QByteArray> received;
};

} // namespace kxtest
