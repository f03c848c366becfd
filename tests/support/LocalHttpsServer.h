/*
 * Answers HTTPS requests with bodies set in advance, so that a client can be tested over real TLS.
 * The constructor makes and loads the key and certificate and then listens; check Ready() before
 * using Origin() or CaConfiguration(). Each connection becomes an encrypted socket whose bytes are
 * gathered until the request head is complete, and then gets one reply and is closed. All of this
 * runs in the event loop of the server's thread, so that loop must be running while a client
 * waits.
 */
#pragma once

// A small HTTPS server on 127.0.0.1 with a self-signed certificate made by openssl at test
// time. Only a client configured with CaConfiguration() trusts it.
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>

namespace kxtest {

class LocalHttpsServer : public QTcpServer
{
public:
    // Makes the certificate in folder and listens; Ready() says whether both worked.
    explicit LocalHttpsServer(const QString &folder)
    {
        const QString key = folder + QStringLiteral("/server.key");
        const QString crt = folder + QStringLiteral("/server.crt");
        QProcess openssl;
        // -nodes leaves the key without a passphrase, so QSslKey can read it below. The address is
        // also given as subjectAltName because clients match an IP host against that entry.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), crt, QStringLiteral("-days"), QStringLiteral("1"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // Covers an openssl that is absent, too slow or unsuccessful; ready then stays false.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        QFile kf(key), cf(crt);
        if (!kf.open(QIODevice::ReadOnly) || !cf.open(QIODevice::ReadOnly))
            return;
        privateKey = QSslKey(kf.readAll(), QSsl::Rsa);
        certificate = QSslCertificate(cf.readAll());
        // Listening comes last, so no port is opened without a usable key and certificate. No port
        // is named, so the system picks a free one.
        ready = !privateKey.isNull() && !certificate.isNull() && listen(QHostAddress::LocalHost);
    }

    bool Ready() const { return ready; }
    QString Origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    // A client configuration that trusts this server's certificate only.
    QSslConfiguration CaConfiguration() const
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        // This replaces the list of authorities instead of adding to it, so connections to public
        // sites fail with this configuration.
        c.setCaCertificates({certificate});
        return c;
    }
    QSslCertificate Certificate() const { return certificate; }
    // The body served for a path (404 for any other).
    void Serve(const QString &path, const QByteArray &body) { bodies.insert(path, body); }
    QList<QString> Requests() const { return requests; }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // Certificate and key must be set before startServerEncryption(), which begins the
        // handshake with them.
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(privateKey);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] { Answer(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), socket,
                [socket](const QList<QSslError> &) { socket->abort(); });
        socket->startServerEncryption();
    }

private:
    void Answer(QSslSocket *socket)
    {
        // A request can arrive in several pieces, so each socket has its own buffer, and nothing
        // is answered until the blank line that ends the head.
        QByteArray &pending = partial[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        // "GET /a HTTP/1.1" splits into three parts, of which the second, "/a", is the path. A
        // query string stays part of it and must be included in the path given to Serve().
        const QList<QByteArray> first = pending.left(pending.indexOf("\r\n")).split(' ');
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        // This ends the life of the buffer that pending refers to; path is already a copy.
        partial.remove(socket);
        // Recorded before the lookup, so Requests() also lists paths that got a 404.
        requests << path;
        const bool known = bodies.contains(path);
        const QByteArray body = known ? bodies.value(path) : QByteArray("not found");
        QByteArray reply = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        reply += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        socket->write(reply);
        // Closes only after the reply has been written out.
        socket->disconnectFromHost();
    }

    QSslKey privateKey;
    QSslCertificate certificate;
    QHash<QString, QByteArray> bodies;
    QHash<QSslSocket *, QByteArray> partial;
    QList<QString> requests;
    bool ready = false;
};

} // namespace kxtest
