/*
 * Tests the HTTP link against a small server in the same process. HttpTestServer keeps its
 * QTcpServer and sockets on its own thread, so the test thread may block in a request while the
 * server answers it. Requests are recorded under a mutex, and atomics carry the port and the count
 * of unanswered requests to the test thread. The tests cover the byte-stream calls that the link
 * refuses, the building of URLs, the request kinds with the life of their replies, and the end of
 * requests that get no answer.
 */
#include "CoreGui/laser/Connection_HTTP_Sync.h"
#include "CoreGui/laser/PortOpenGuard.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

namespace {

// headers holds the whole head including the request line; body holds as many bytes as
// Content-Length announced.
struct SeenRequest
{
    QByteArray method, path, headers, body;
};

// A minimal HTTP server on its own thread: answers "<method> <path>" with the body length,
// never answers "/hang", and records what it was sent.
class HttpTestServer : public QThread
{
public:
    HttpTestServer()
    {
        // The thread starts only here, after the members that run() uses are built. The loop then
        // holds the constructor until run() has published a port other than 0, so Port() is usable
        // as soon as the object exists.
        start();
        while (!port)
            QThread::msleep(1);
    }
    ~HttpTestServer() override
    {
        quit();
        wait();
    }
    quint16 Port() const { return port; }
    QList<SeenRequest> Seen()
    {
        QMutexLocker lock(&mutex);
        return seen;
    }
    int OpenHangs() const { return openHangs; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        // These connections name no receiver object, so the lambdas run directly in the server
        // thread, which emits the signals.
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                auto hanging = std::make_shared<bool>(false);
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, buffer, hanging] {
                    *buffer += s->readAll();
                    HandleBuffered(s, *buffer, *hanging);
                });
                QObject::connect(s, &QTcpSocket::disconnected, [this, s, hanging] {
                    if (*hanging)
                        --openHangs;
                    s->deleteLater();
                });
            }
        });
        port = server.serverPort();
        exec();
    }

private:
    // Takes one request out of the buffer once it is complete. Until the blank line and then the
    // announced body length have arrived it returns and leaves the bytes for the next readyRead,
    // since TCP may split a request anywhere.
    void HandleBuffered(QTcpSocket *s, QByteArray &buffer, bool &hanging)
    {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        int length = 0;
        // Splitting at '\n' leaves a '\r' at the end of a line, which trimmed() drops; 15 is the
        // length of "content-length:". Without that header the length stays 0.
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        if (buffer.size() < end + 4 + length)
            return;
        SeenRequest r;
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        r.headers = head;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        {
            // The request is recorded before the reply is written, so a client that has its reply
            // also finds the request in Seen().
            QMutexLocker lock(&mutex);
            seen.append(r);
        }
        if (r.path == "/hang") {
            // The flag makes the disconnected handler take back this increment, so openHangs
            // counts the "/hang" requests whose socket is still open.
            hanging = true;
            ++openHangs;
            return;
        }
        const QByteArray body = r.method + ' ' + r.path + ' ' + QByteArray::number(r.body.size());
        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    std::atomic<quint16> port{0};
    std::atomic<int> openHangs{0};
    QMutex mutex;
    QList<SeenRequest> seen;
};

} // namespace

TEST(HttpConnection, IsNeverAByteStream)
{
    Connection_HTTP_Sync c;
    EXPECT_EQ(c.GetType(), 7);
    EXPECT_TRUE(c.IsReady());
    {
        PortOpenGuard guard(&c, 100, 0);
        EXPECT_FALSE(c.IsOpen());
        EXPECT_EQ(c.Write(QByteArray("x")), 0);
    }
    QByteArray none;
    EXPECT_FALSE(c.ReadAll(none));
    EXPECT_EQ(c.UseCount(), 0);
}

TEST(HttpConnection, BuildsUrlsFromTheBaseAddress)
{
    Connection_HTTP_Sync c;
    c.SetAddress(QStringLiteral("192.168.4.1"));
    EXPECT_EQ(c.BaseAddress(), QByteArray("http://192.168.4.1"));
    EXPECT_EQ(c.MakeUrl("cmd"), QUrl(QStringLiteral("http://192.168.4.1/cmd")));
    EXPECT_EQ(c.MakeUrl("http://192.168.4.1/x"), QUrl(QStringLiteral("http://192.168.4.1/x")));
    QMap<QByteArray, QByteArray> query;
    query.insert("z", "1");
    query.insert("a", "two");
    // The given query replaces "old=1", and its keys come out sorted because QMap orders them: a
    // before z, though z was inserted first.
    EXPECT_EQ(c.MakeUrlWithQuery("cmd?old=1", query).toString(),
              QStringLiteral("http://192.168.4.1/cmd?a=two&z=1"));
}

TEST(HttpConnection, GetsAndUploadsAgainstALocalServer)
{
    HttpTestServer server;
    Connection_HTTP_Sync c;
    c.SetAddress(QStringLiteral("127.0.0.1:%1").arg(server.Port()));

    QMap<QByteArray, QByteArray> query;
    query.insert("q", "1");
    QNetworkReply *get = c.GetWithQuery("status", query);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->error(), QNetworkReply::NoError);
    EXPECT_EQ(get->readAll(), QByteArray("GET /status?q=1 0"));

    QJsonObject command;
    command.insert(QStringLiteral("cmd"), QStringLiteral("home"));
    QNetworkReply *post = c.PostJson(c.MakeUrl("json"), command);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->error(), QNetworkReply::NoError);

    QPointer<QNetworkReply> upload = c.UploadFile("upload", "job.gc", "G0 X0\n");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->error(), QNetworkReply::NoError);
    QNetworkReply *after = c.Get(c.MakeUrl("after"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->readAll(), QByteArray("GET /after 0"));
    // The loop only sleeps and runs no events of this thread, so the deletion must not depend on
    // them. It gives up after 100 times 5 ms; QPointer turns null when the reply is deleted.
    for (int i = 0; i < 100 && upload; ++i)
        QThread::msleep(5);
    EXPECT_TRUE(upload.isNull()); // the previous reply goes once the next is issued
    QNetworkReply *removed = c.DeleteResource(c.MakeUrl("files/job.gc"));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->error(), QNetworkReply::NoError);

    const QList<SeenRequest> seen = server.Seen();
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[1].method, QByteArray("POST"));
    EXPECT_TRUE(seen[1].headers.contains("application/json"));
    // The space after the colon is that of Qt's indented JSON; the compact form would not match.
    EXPECT_TRUE(seen[1].body.contains("\"cmd\": \"home\""));
    EXPECT_EQ(seen[2].method, QByteArray("POST"));
    EXPECT_TRUE(seen[2].headers.contains("multipart/form-data"));
    EXPECT_TRUE(seen[2].body.contains("form-data; name=\"data\"; filename=\"job.gc\""));
    EXPECT_TRUE(seen[2].body.contains("G0 X0\n"));
    EXPECT_EQ(seen[4].method, QByteArray("DELETE"));
}

TEST(HttpConnection, RequestsTimeOutAndDestructionAbortsARunningOne)
{
    HttpTestServer server;
    {
        Connection_HTTP_Sync c;
        c.SetAddress(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
        c.SetRequestTimeout(300);
        QNetworkReply *reply = c.Get(c.MakeUrl("hang"));
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->isFinished());
        EXPECT_NE(reply->error(), QNetworkReply::NoError);
    }
    auto c = std::make_unique<Connection_HTTP_Sync>();
    c->SetAddress(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    // Get would block until its time-out. Emitting the signal lets the test go on, so that the
    // object can be destroyed while the request is still running.
    emit c->internalGetRequest(c->MakeUrl("hang"));
    for (int i = 0; i < 200 && server.OpenHangs() < 1; ++i)
        QThread::msleep(5);
    ASSERT_EQ(server.OpenHangs(), 1);
    QElapsedTimer t;
    t.start();
    c.reset();
    EXPECT_LT(t.elapsed(), 2000);
    // The server notices the closed socket on its own thread, a little after reset() has returned.
    for (int i = 0; i < 200 && server.OpenHangs() > 0; ++i)
        QThread::msleep(5);
    EXPECT_EQ(server.OpenHangs(), 0);
}
