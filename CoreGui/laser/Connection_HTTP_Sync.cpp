/*
 * Runs HTTP requests on a worker thread behind calls that block until the reply is finished. A
 * request method emits a signal, the worker's slot starts the request and stores its reply in
 * current, and WaitForReply polls that reply and returns it. Both threads reach current, so it is
 * read and changed under the mutex. The next request deletes the previous reply, so a caller must
 * be done with the returned pointer by then.
 */
#include "CoreGui/laser/Connection_HTTP_Sync.h"

#include "CoreGui/laser/ConnectionSetup.h"

#include "core/base/ThreadHandOff.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QUrlQuery>

// As a child of the worker, the manager moves along when the worker is moved to its thread.
Connection_HTTP_Sync_Private::Connection_HTTP_Sync_Private()
    : manager(new QNetworkAccessManager(this))
{
}

void Connection_HTTP_Sync_Private::TrackReply(QNetworkReply *reply)
{
    QNetworkReply *previous;
    {
        QMutexLocker lock(&mutex);
        previous = current;
        // Cleared before the old reply is deleted, so the calling thread cannot fetch a pointer
        // that is about to go.
        current = nullptr;
    }
    if (previous) {
        // Without this, the old reply's destruction would still call setReplyNull.
        disconnect(previous, nullptr, this, nullptr);
        previous->deleteLater();
    }
    // If the reply is destroyed elsewhere, current is cleared instead of dangling. The cast picks
    // the overload that takes the object.
    connect(reply, &QObject::destroyed, this,
            static_cast<void (Connection_HTTP_Sync_Private::*)(QObject *)>(
                &Connection_HTTP_Sync_Private::setReplyNull));
    QMutexLocker lock(&mutex);
    current = reply;
}

void Connection_HTTP_Sync_Private::Prepare(const QUrl &url)
{
    // The request member is reused, so headers set for one request stay for the following ones.
    request.setUrl(url);
    request.setTransferTimeout(transferTimeout);
}

void Connection_HTTP_Sync_Private::getRequest(const QUrl &url)
{
    const HandOffScope handOff(this);
    Prepare(url);
    TrackReply(manager->get(request));
}

void Connection_HTTP_Sync_Private::postJson(const QUrl &url, const QJsonObject &object)
{
    const HandOffScope handOff(this);
    Prepare(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    TrackReply(manager->post(request, QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

namespace {

// A file name inside a quoted form-data parameter: quotes, backslashes and line ends are
// percent-encoded, as browsers do, so the name cannot end the header or add one.
QByteArray EscapedFormName(const QByteArray &name)
{
    // The name a"b becomes a%22b; bytes other than these four pass unchanged.
    QByteArray out;
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\\')
            out += "%5C";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

} // namespace

void Connection_HTTP_Sync_Private::postFile(const QUrl &url, const QByteArray &fileName,
                                            const QByteArray &data)
{
    const HandOffScope handOff(this);
    Prepare(url);
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"data\"; filename=\"") + EscapedFormName(fileName)
                       + '"');
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    part.setBody(data);
    multi->append(part);
    // The multipart body goes with its reply.
    QNetworkRequest fileRequest = request;
    // An invalid value removes a content type left by postJson. The manager then writes the
    // multipart type with its boundary, which the server needs to split the body. Working on a
    // copy leaves the shared request as it was.
    fileRequest.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
    QNetworkReply *reply = manager->post(fileRequest, multi);
    multi->setParent(reply);
    TrackReply(reply);
}

void Connection_HTTP_Sync_Private::deleteResource(const QUrl &url)
{
    const HandOffScope handOff(this);
    Prepare(url);
    TrackReply(manager->deleteResource(request));
}

void Connection_HTTP_Sync_Private::setReplyNull(QObject *object)
{
    QMutexLocker lock(&mutex);
    // Only the tracked reply is cleared; the end of an older one must not wipe out its successor.
    if (current == object)
        current = nullptr;
}

void Connection_HTTP_Sync_Private::setReplyNull()
{
    setReplyNull(nullptr);
}

void Connection_HTTP_Sync_Private::abortCurrent()
{
    const HandOffScope handOff(this);
    QNetworkReply *reply;
    {
        QMutexLocker lock(&mutex);
        reply = current;
    }
    // The reply is used after the lock is released. TrackReply and shutDown, which delete replies,
    // run on this same thread and so cannot come in between.
    if (reply && !reply->isFinished())
        reply->abort();
}

// Runs on the worker thread after its event loop has ended, so the reply and the manager are
// deleted directly on the thread they belong to.
void Connection_HTTP_Sync_Private::shutDown()
{
    QNetworkReply *reply;
    {
        QMutexLocker lock(&mutex);
        reply = current;
        current = nullptr;
    }
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        delete reply;
    }
    delete manager;
    manager = nullptr;
}

bool Connection_HTTP_Sync_Private::CurrentFinished()
{
    QMutexLocker lock(&mutex);
    // No reply counts as finished, or WaitForReply would keep waiting for one that has been
    // destroyed.
    return !current || current->isFinished();
}

QNetworkReply *Connection_HTTP_Sync_Private::CurrentReply()
{
    QMutexLocker lock(&mutex);
    return current;
}

// The worker gets no parent because Qt refuses to move an object that has one to another thread.
Connection_HTTP_Sync::Connection_HTTP_Sync()
    : thread(new QThread(this)), worker(new Connection_HTTP_Sync_Private)
{
    thread->setObjectName(QStringLiteral("Cubiio HTTP Sync Thread"));
    worker->moveToThread(thread);
    // Blocking delivery means that emit returns only after the slot has stored the new reply, so
    // WaitForReply cannot take the previous one for it. Emitting from the worker thread itself
    // would deadlock.
    connect(this, &Connection_HTTP_Sync::internalGetRequest, worker,
            &Connection_HTTP_Sync_Private::getRequest, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostJson, worker,
            &Connection_HTTP_Sync_Private::postJson, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalPostFile, worker,
            &Connection_HTTP_Sync_Private::postFile, Qt::BlockingQueuedConnection);
    connect(this, &Connection_HTTP_Sync::internalDelete, worker,
            &Connection_HTTP_Sync_Private::deleteResource, Qt::BlockingQueuedConnection);
    // Direct, because a queued call would need the event loop that has just ended.
    connect(thread, &QThread::finished, worker, &Connection_HTTP_Sync_Private::shutDown,
            Qt::DirectConnection);
    thread->start();
}

Connection_HTTP_Sync::~Connection_HTTP_Sync()
{
    thread->quit();
    QElapsedTimer timer;
    timer.start();
    thread->wait(200);
    // Bounded: the event loop only issues and aborts requests, so it ends at once; a thread
    // that still runs after two seconds is left behind instead of hanging the caller.
    while (thread->isRunning() && timer.elapsed() < 2000) {
        qCDebug(lcKerfXpert) << "Connection http sync thread isn't dead yet";
        thread->wait(250);
    }
    if (thread->isRunning()) {
        qCDebug(lcKerfXpert) << "HTTP worker thread did not end; left running";
        // Without a parent the QThread is not deleted along with this object; destroying a running
        // QThread aborts the program. The worker is left too, since that thread may still use it.
        thread->setParent(nullptr);
        return;
    }
    qCDebug(lcKerfXpert) << "http sync pThread deleted successfully";
    // The thread has ended by now, so deleting the worker from the caller's thread cannot collide
    // with a running slot.
    delete thread;
    delete worker;
}

void Connection_HTTP_Sync::SetAddress(const QString &text)
{
    const QString host = NormalizedDottedAddress(text);
    address = QHostAddress(host);
    baseAddress = QByteArray("http://") + host.toLocal8Bit();
}

void Connection_HTTP_Sync::SetRequestTimeout(int ms)
{
    // Zero or a negative value selects 30000 ms.
    requestTimeout = ms > 0 ? ms : 30000;
    worker->SetTransferTimeout(requestTimeout);
}

QUrl Connection_HTTP_Sync::MakeUrl(const QByteArray &path) const
{
    // A path that already starts with the base address is taken as a full URL. Otherwise a slash
    // is put in between, so "status" needs none of its own.
    const QByteArray full = path.startsWith(baseAddress) && !baseAddress.isEmpty()
        ? path
        : baseAddress + '/' + path;
    return QUrl(QString::fromLocal8Bit(full), QUrl::TolerantMode);
}

QUrl Connection_HTTP_Sync::MakeUrlWithQuery(const QByteArray &path,
                                            const QMap<QByteArray, QByteArray> &query) const
{
    QUrl url = MakeUrl(path);
    if (!query.isEmpty()) {
        QUrlQuery items;
        // QMap yields its keys in sorted order, so the items do not keep the order in which they
        // were inserted.
        for (auto it = query.constBegin(); it != query.constEnd(); ++it)
            items.addQueryItem(QString::fromLocal8Bit(it.key()), QString::fromLocal8Bit(it.value()));
        url.setQuery(items);
    }
    return url;
}

QNetworkReply *Connection_HTTP_Sync::WaitForReply()
{
    QElapsedTimer timer;
    timer.start();
    // The transfer time-out ends the request first; this bound covers a reply that
    // never reports finished.
    while (!worker->CurrentFinished()) {
        // With a time-out of 30000 ms the abort comes after 31000 ms. It is a blocking call, so it
        // has run on the worker's thread before the reply is returned.
        if (timer.elapsed() > requestTimeout + 1000) {
            BlockingHandOff(worker, [this] {
                QMetaObject::invokeMethod(worker, "abortCurrent", Qt::BlockingQueuedConnection);
            });
            break;
        }
        QThread::msleep(50);
    }
    // May be null when the reply was destroyed meanwhile, and a finished reply may have failed, so
    // callers must test both.
    return worker->CurrentReply();
}

QNetworkReply *Connection_HTTP_Sync::Get(const QUrl &url)
{
    BlockingHandOff(worker, [&] { emit internalGetRequest(url); });
    return WaitForReply();
}

QNetworkReply *Connection_HTTP_Sync::GetWithQuery(const QByteArray &path,
                                                  const QMap<QByteArray, QByteArray> &query)
{
    return Get(MakeUrlWithQuery(path, query));
}

QNetworkReply *Connection_HTTP_Sync::UploadFile(const QByteArray &path, const QByteArray &fileName,
                                                const QByteArray &data)
{
    BlockingHandOff(worker, [&] { emit internalPostFile(MakeUrl(path), fileName, data); });
    return WaitForReply();
}

QNetworkReply *Connection_HTTP_Sync::PostJson(const QUrl &url, const QJsonObject &object)
{
    BlockingHandOff(worker, [&] { emit internalPostJson(url, object); });
    return WaitForReply();
}

QNetworkReply *Connection_HTTP_Sync::DeleteResource(const QUrl &url)
{
    BlockingHandOff(worker, [&] { emit internalDelete(url); });
    return WaitForReply();
}

void Connection_HTTP_Sync::abort()
{
    // Queued, so this returns at once and the abort follows on the worker's thread. A caller
    // blocked in WaitForReply then sees the reply finished and gets it back with its error.
    QMetaObject::invokeMethod(worker, "abortCurrent", Qt::QueuedConnection);
}
