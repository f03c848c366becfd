// Cubiio over HTTP, against a local server with the device's endpoints on 127.0.0.1.
#include "CoreGui/laser/Connection_HTTP_Sync.h"
#include "core/device/DeviceProfile.h"
#include "core/document/Project.h"
#include "laser/cubiio/ProtocolCubiioWorker.h"
#include "laser/cubiio/Protocol_Cubiio.h"
#include "tests/support/ScopedSingletons.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// One request as it came over the wire. target keeps the query string, and headers holds the whole
// head including the request line, so a test can compare the exact text the protocol sent.
struct Request
{
    QByteArray method, target, headers, body;
};

// The Cubiio's HTTP service: a reply body per path (status, position, lists...), paths
// that answer late or never, and the log of what came.
class CubiioServer : public QThread
{
public:
    // The standard replies describe a ready, idle device, and a test replaces single ones with
    // Set. They are stored before start(), when no second thread exists yet. The loop then blocks
    // until run() has published a port, so whoever holds a constructed server can use its address
    // at once.
    CubiioServer()
    {
        Set("/status", R"({"success":true,"value":{"isReady":true,"isBusy":false,"isPause":false}})");
        Set("/progress", R"({"success":true,"value":{"isWorking":false}})");
        Set("/pos", R"({"success":true,"value":{"x":10,"y":20}})");
        Set("/upload", R"({"success":true})");
        Set("/delete-uploads", R"({"success":true})");
        start();
        while (!port)
            QThread::msleep(1);
    }
    // quit() ends the event loop in run(), and wait() joins the thread before the mutex, the
    // replies and the log it uses are destroyed.
    ~CubiioServer() override
    {
        quit();
        wait();
    }
    // Replaces the reply for a path, given without its query. delayMs holds the answer back by
    // that many milliseconds; a negative value means the request is logged but gets no answer. May
    // be called while the server runs, since both threads take the mutex.
    void Set(const QByteArray &path, const QByteArray &body, int delayMs = 0)
    {
        QMutexLocker lock(&mutex);
        replies[path] = {body, delayMs};
    }
    // Returns copies, taken under the lock, of the requests for one path in order of arrival.
    // "/pos" matches "/pos" and "/pos?a=1" but not "/position", because a longer target has to go
    // on with a question mark.
    QList<Request> Seen(const QByteArray &path)
    {
        QMutexLocker lock(&mutex);
        QList<Request> out;
        for (const Request &r : seen)
            if (r.target == path || r.target.startsWith(path + '?'))
                out.append(r);
        return out;
    }
    std::atomic<quint16> port{0}; // set by the server thread once it listens

protected:
    // The server and its sockets are created here so that they belong to this thread, and the
    // lambdas run in it as well. The port is stored only after listening has begun and the handler
    // is connected.
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                // TCP may split a request over several readyRead signals, so each connection
                // collects its bytes in a buffer of its own. The lambda holds the shared pointer
                // and so keeps the buffer alive as long as the connection to the signal exists.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, [this, s, buffer] {
                    *buffer += s->readAll();
                    Serve(s, *buffer);
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        port = server.serverPort();
        exec();
    }

private:
    // Called after every read with all bytes so far. It returns without effect until the blank
    // line after the head and the full Content-Length have arrived, and only then logs the request
    // and answers it.
    void Serve(QTcpSocket *s, QByteArray &buffer)
    {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        int length = 0;
        // Header names are matched in lower case, as HTTP ignores their case. The 15 skipped
        // characters are "content-length:", and trimmed() drops the blank and the carriage return
        // that splitting at the line feed leaves. Without the header the length stays 0.
        for (const QByteArray &line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        if (buffer.size() < end + 4 + length)
            return;
        Request r;
        const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        r.headers = head;
        r.body = buffer.mid(end + 4, length);
        // Takes the served request out of the buffer, or the next read would serve it again.
        buffer.remove(0, end + 4 + length);
        // Replies are stored by bare path: "/delete-uploads?file=a.txt" looks up
        // "/delete-uploads". A path without a stored reply gets an empty JSON object at once.
        const QByteArray path = r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
        QPair<QByteArray, int> reply{QByteArrayLiteral("{}"), 0};
        {
            // Logging comes before the check for a silent path, so requests that get no answer are
            // still found by Seen.
            QMutexLocker lock(&mutex);
            seen.append(r);
            reply = replies.value(path, reply);
        }
        if (reply.second < 0)
            return; // silent
        const QByteArray text = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(reply.first.size())
            + "\r\nConnection: close\r\n\r\n" + reply.first;
        // The socket is the timer's context object: if the client gives up and the socket is
        // deleted before a late reply is due, the lambda is not run on a dead pointer.
        QTimer::singleShot(reply.second, s, [s, text] {
            s->write(text);
            s->disconnectFromHost();
        });
    }

    QMutex mutex;
    QMap<QByteArray, QPair<QByteArray, int>> replies;
    QList<Request> seen;
};

// Polls every 10 ms and tests once more after the deadline, so a condition that came true during
// the last sleep still counts.
template <typename F>
bool WaitUntil(F condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return condition();
}

// A connected protocol on its own server. Members are destroyed in reverse order, so the server,
// declared first, still answers while the protocol shuts down.
struct CubiioRig
{
    CubiioRig()
    {
        http.SetAddress(QStringLiteral("127.0.0.1:%1").arg(server.port.load()));
        http.SetRequestTimeout(3000);
        profile.Width = 300;
        profile.Height = 220;
        cubiio.SetDeviceProfile(&profile);
        cubiio.SetConnection(&http);
        cubiio.Connect();
        // The result is not checked here, because a constructor cannot use ASSERT; the tests
        // assert IsConnected() themselves.
        WaitUntil([&] { return cubiio.IsConnected(); });
    }
    CubiioServer server;
    Connection_HTTP_Sync http;
    DeviceProfile profile;
    Protocol_Cubiio cubiio; // goes first: its worker ends before the link
};

} // namespace

TEST(Cubiio, StatusPositionAndMoves)
{
    CubiioRig rig;
    ASSERT_TRUE(rig.cubiio.IsConnected());
    EXPECT_TRUE(rig.cubiio.IsReady());
    EXPECT_FALSE(rig.cubiio.IsBusy());
    EXPECT_EQ(rig.cubiio.GetName(), QStringLiteral("Cubiio 2"));
    EXPECT_EQ(rig.cubiio.sScale, 255.0f);
    EXPECT_FALSE(rig.cubiio.Pause()); // not busy: nothing asked
    EXPECT_TRUE(rig.server.Seen("/pause").isEmpty());
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(rig.cubiio.GetPosition(x, y, z, u));
    // The device reports 10, 20 and the bed is 300 by 220, so both axes are mirrored: 300 - 10 =
    // 290 and 220 - 20 = 200.
    EXPECT_FLOAT_EQ(x, 290.0f);
    EXPECT_FLOAT_EQ(y, 200.0f);

    ASSERT_TRUE(rig.cubiio.MoveTo(10, 20, 5, 30, false));
    // The move may reach the server after MoveTo has returned, so the log is polled before first()
    // is used on it.
    ASSERT_TRUE(WaitUntil([&] { return !rig.server.Seen("/motor-move").isEmpty(); }));
    EXPECT_EQ(rig.server.Seen("/motor-move").first().target,
              QByteArray("/motor-move?p=30.0&s=5.0&x=-10.00&y=-20.00"));

    // A position reply slower than a second answers false.
    rig.server.Set("/pos", R"({"success":true,"value":{"x":1,"y":1}})", 1500);
    // The link's own timeout is 3000 ms and would let this 1500 ms reply through, so the false
    // comes from a shorter limit on position queries.
    EXPECT_FALSE(rig.cubiio.GetPosition(x, y, z, u));

    // A status reply without "isBusy" reads not busy; one that is not JSON reads offline.
    rig.server.Set("/status", "garbage");
    EXPECT_TRUE(WaitUntil([&] { return !rig.cubiio.IsConnected(); }));
}

TEST(Cubiio, JobIsUploadedAsKerfxpertTxtAndStarted)
{
    CubiioRig rig;
    ASSERT_TRUE(rig.cubiio.IsConnected());
    const QByteArray job = "G21\nG0 X1 Y2\nM3\nG1 X5 S128\nM5\n";
    EXPECT_EQ(rig.cubiio.SendJob(job, false, false), 0);
    const QList<Request> uploads = rig.server.Seen("/upload");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].method, QByteArray("POST"));
    EXPECT_TRUE(uploads[0].body.contains(
        "Content-Disposition: form-data; name=\"data\"; filename=\"kerfxpert.txt\""));
    EXPECT_TRUE(uploads[0].body.contains("Content-Type: text/plain"));
    EXPECT_TRUE(uploads[0].body.contains(job));
    const QList<Request> runs = rig.server.Seen("/g-v");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].target, QByteArray("/g-v?dz=0&height=0&name=kerfxpert.txt&offset_x=0&offset_y=0"
                                         "&ref_x=0&ref_y=0&repeat=1&rotate=0&rp=100&rs=100&scale=1"));

    // Without a stored name UploadJob does the same; a refused upload is not started.
    Project project;
    kxtest::ScopedProject scope(&project);
    rig.server.Set("/upload", R"({"success":false})");
    EXPECT_EQ(rig.cubiio.UploadJob(job, 0, 1), 2);
    // The log runs over the whole test: the second upload is the refused one, and the single start
    // still belongs to SendJob above.
    EXPECT_EQ(rig.server.Seen("/upload").size(), 2);
    EXPECT_EQ(rig.server.Seen("/g-v").size(), 1);
}

TEST(Cubiio, FilesAreListedAndDeletedByTheDevicesAnswer)
{
    CubiioRig rig;
    ASSERT_TRUE(rig.cubiio.IsConnected());
    ControllerFileList files;
    // The list comes in several forms: HTML list items, a JSON array under "value", or only a
    // "msgCode", where 0 is an empty list and 1 a failure. The same files object is reused, so the
    // sizes also show that each listing replaces the one before.
    rig.server.Set("/list-uploads", "<ul><li>a.txt</li><li>b.txt</li><li>c.cub</li></ul>");
    ASSERT_TRUE(rig.cubiio.ListFiles(files, 0));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[2].name, QByteArray("c.cub"));
    rig.server.Set("/list-uploads", R"({"msgCode":0})");
    EXPECT_TRUE(rig.cubiio.ListFiles(files, 0));
    EXPECT_TRUE(files.isEmpty());
    rig.server.Set("/list-uploads", R"({"msgCode":1})");
    EXPECT_FALSE(rig.cubiio.ListFiles(files, 0));
    rig.server.Set("/list-uploads", R"({"value":["x.txt"]})");
    ASSERT_TRUE(rig.cubiio.ListFiles(files, 0));
    EXPECT_EQ(files.size(), 1);

    EXPECT_TRUE(rig.cubiio.DeleteFileByName(QStringLiteral("a.txt")));
    EXPECT_EQ(rig.server.Seen("/delete-uploads").last().target,
              QByteArray("/delete-uploads?file=a.txt"));
    rig.server.Set("/delete-uploads", R"({"success":false})");
    EXPECT_FALSE(rig.cubiio.DeleteFileByName(QStringLiteral("b.txt")));
    EXPECT_FALSE(rig.cubiio.DeleteAllFiles());
    // Taken before the bad names are tried: an unchanged count afterwards proves that the two
    // deletes were refused locally and not by the device.
    const int deletes = rig.server.Seen("/delete-uploads").size();
    EXPECT_FALSE(rig.cubiio.DeleteFileByName(QStringLiteral("../etc/x")));
    EXPECT_FALSE(rig.cubiio.DeleteFileByName(QStringLiteral("a\nb")));
    EXPECT_FALSE(rig.cubiio.RunFileByName(QStringLiteral("a/b.txt")));
    EXPECT_EQ(rig.server.Seen("/delete-uploads").size(), deletes);
    // A device that does not answer in time: the delete is a failure.
    rig.server.Set("/delete-uploads", R"({"success":true})", -1);
    // The delay of -1 leaves the request unanswered, so only a timeout on the client's side ends
    // this call.
    EXPECT_FALSE(rig.cubiio.DeleteFileByName(QStringLiteral("c.txt")));
}

TEST(Cubiio, MultipartFileNamesAreEscaped)
{
    CubiioServer server;
    Connection_HTTP_Sync http;
    http.SetAddress(QStringLiteral("127.0.0.1:%1").arg(server.port.load()));
    http.SetRequestTimeout(3000);
    // The name tries to close its quotes and start a header line of its own. The quote, carriage
    // return, line feed and backslash must arrive as %22, %0D, %0A and %5C, while blanks and the
    // colon stay as they are.
    http.UploadFile("upload", "a\"b\r\nX-Evil: 1\\.txt", "data");
    const QList<Request> seen = server.Seen("/upload");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].body.contains("filename=\"a%22b%0D%0AX-Evil: 1%5C.txt\""))
        << seen[0].body.toStdString();
    EXPECT_FALSE(seen[0].body.contains("\r\nX-Evil"));
}
