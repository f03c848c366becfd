#pragma once

// A network camera of our own on a loopback address: it announces itself to the cameras'
// multicast group through the loopback interface and serves "/config", "/streamJpg/2" and
// "/streamJpg/0" over HTTP on port 8001, the frames rendered from a known scene, or from what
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

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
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

    // The printed calibration card (11 rows of 4 circles, every other row shifted by half a
    // step, 21.75 units apart) seen through a lens: camera matrix k, distortion coefficients
    // dist (pinhole model), the card turned by the Rodrigues angles with its middle at centre.
    static QImage CircleCard(const cv::Size &frame, const cv::Mat &k, const cv::Mat &dist, const cv::Vec3d &angles,
                             const cv::Vec3d &centre)
    {
        const double step = 21.75, radius = 6.0;
        cv::Mat img(frame, CV_8UC1, cv::Scalar(255));
        cv::Mat r;
        cv::Rodrigues(cv::Mat(angles), r);
        const cv::Mat middle = (cv::Mat_<double>(3, 1) << 3.5 * step, 5.0 * step, 0.0);
        const cv::Mat t = cv::Mat(centre) - r * middle;
        for (int row = 0; row < 11; ++row)
            for (int col = 0; col < 4; ++col) {
                const double cx = (2 * col + row % 2) * step, cy = row * step;
                std::vector<cv::Point3f> rim;
                for (int a = 0; a < 72; ++a)
                    rim.emplace_back(float(cx + radius * std::cos(a * M_PI / 36.0)),
                                     float(cy + radius * std::sin(a * M_PI / 36.0)), 0.0f);
                std::vector<cv::Point2f> seen;
                cv::projectPoints(rim, cv::Mat(angles), t, k, dist, seen);
                std::vector<cv::Point> poly;
                for (const cv::Point2f &p : seen)
                    poly.emplace_back(int(std::lround(p.x * 16.0)), int(std::lround(p.y * 16.0)));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(0), cv::LINE_AA, 4);
            }
        // A lens softens edges; razor-sharp ones would read as a honeycomb bed.
        cv::GaussianBlur(img, img, cv::Size(0, 0), 1.5);
        QImage out(img.cols, img.rows, QImage::Format_Grayscale8);
        for (int y = 0; y < img.rows; ++y)
            std::memcpy(out.scanLine(y), img.ptr(y), size_t(img.cols));
        return out;
    }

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

    // Binds a free 127.0.0.x address on port 8001; false when none could be had.
    bool Start()
    {
        const int base = int(QCoreApplication::applicationPid() % 200);
        for (int i = 0; i < 50 && !server.isListening(); ++i) {
            address = QHostAddress(QStringLiteral("127.0.0.%1").arg(20 + (base + i * 7) % 230));
            server.listen(address, 8001);
        }
        if (!server.isListening())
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

    QString Address() const { return address.toString(); }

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
