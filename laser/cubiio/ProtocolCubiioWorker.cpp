/*
 * Drives a laser over HTTP and keeps the latest answers in fields that others read. Two timers
 * poll status and progress, while the other methods each send one command and use its reply before
 * returning. Position, pause, resume, stop and delete calls clear a SyncFlag, store their result
 * and set the flag last, so a waiter that sees it set finds the result complete. Upload, execute
 * and listing hold a HandOffScope for the whole call instead.
 */
#include "laser/cubiio/ProtocolCubiioWorker.h"

#include "core/base/ThreadHandOff.h"

#include "CoreGui/laser/Connection_HTTP_Sync.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

void SyncFlag::Set()
{
    QMutexLocker lock(&mutex);
    value = true;
}

void SyncFlag::Clear()
{
    QMutexLocker lock(&mutex);
    value = false;
}

// Polls about every 20 ms, testing the flag before the clock, so ms of 0 still gets one look. With
// ms = 50 the looks fall near 0, 20, 40 and 60, and the last one gives up. Success leaves the flag
// set until Clear.
bool SyncFlag::Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        {
            // Locked for the read alone; holding the mutex through the sleep would keep Set
            // waiting.
            QMutexLocker lock(&mutex);
            if (value)
                return true;
        }
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(20);
    }
}

namespace {

void Log(const char *what, const QByteArray &body = QByteArray())
{
    qCDebug(lcKerfXpert) << what << body;
}

// Malformed JSON or a top-level array gives an empty object, so later lookups yield false or 0
// instead of failing.
QJsonObject Object(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

ProtocolCubiioWorker::ProtocolCubiioWorker(Connection_HTTP_Sync *connection)
    : http(connection), statusTimer(new QTimer(this)), progressTimer(new QTimer(this))
{
    // The timers are children of the worker, so they are deleted with it and follow it if it moves
    // to another thread.
    Log("Worker constructor");
    connect(statusTimer, &QTimer::timeout, this, &ProtocolCubiioWorker::fetchStatus);
    connect(progressTimer, &QTimer::timeout, this, &ProtocolCubiioWorker::fetchProgress);
    statusTimer->start(1000);
    progressTimer->start(500);
}

ProtocolCubiioWorker::~ProtocolCubiioWorker()
{
    Log("Worker destructor");
    statusTimer->stop();
    progressTimer->stop();
}

// The body is emptied first, so a failed or null reply never leaves earlier text with the caller.
bool ProtocolCubiioWorker::Body(QNetworkReply *reply, QByteArray &body) const
{
    body.clear();
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    body = reply->readAll();
    return true;
}

// Looser than a plain success test: an answer without that key, even one that is not JSON, is
// accepted. {"success":false} is refused, and so is a non-boolean value such as 1.
bool ProtocolCubiioWorker::Accepted(QNetworkReply *reply, QByteArray &body) const
{
    if (!Body(reply, body))
        return false;
    const QJsonObject obj = Object(body);
    return !obj.contains(QLatin1String("success")) || obj.value(QLatin1String("success")).toBool();
}

void ProtocolCubiioWorker::fetchStatus()
{
    if (shuttingDown) {
        Log("Fetch Status but shutting down");
        return;
    }
    QByteArray body;
    if (!http || !Body(http->Get(http->MakeUrl("status")), body)) {
        Log("Got an error");
        // A failed poll resets all four, so a lost connection does not leave the last busy or
        // paused state showing.
        online = ready = busy = paused = false;
        return;
    }
    const QJsonObject obj = Object(body);
    const QJsonObject value = obj.value(QLatin1String("value")).toObject();
    online = obj.value(QLatin1String("success")).toBool();
    ready = value.value(QLatin1String("isReady")).toBool();
    busy = value.value(QLatin1String("isBusy")).toBool();
    paused = value.value(QLatin1String("isPause")).toBool();
}

void ProtocolCubiioWorker::fetchProgress()
{
    if (shuttingDown) {
        Log("Fetch Progress but shutting down");
        return;
    }
    QByteArray body;
    if (!http || !Body(http->Get(http->MakeUrl("progress")), body)) {
        progress = -1.0f;
        return;
    }
    const QJsonObject obj = Object(body);
    const QJsonObject value = obj.value(QLatin1String("value")).toObject();
    // -1 means no running job or no answer, which keeps it distinct from 0, a job that has just
    // begun.
    if (obj.value(QLatin1String("success")).toBool() && value.value(QLatin1String("isWorking")).toBool())
        progress = float(value.value(QLatin1String("progress")).toDouble());
    else
        progress = -1.0f;
}

void ProtocolCubiioWorker::fetchPosition()
{
    positionFlag.Clear();
    QByteArray body;
    // Cleared before the request: on failure posX and posY keep their old values, and only this
    // tells the reader not to use them.
    positionOk = false;
    if (http && Body(http->Get(http->MakeUrl("pos")), body)) {
        Log("Position", body);
        const QJsonObject obj = Object(body);
        const QJsonObject value = obj.value(QLatin1String("value")).toObject();
        positionOk = obj.value(QLatin1String("success")).toBool();
        posX = float(value.value(QLatin1String("x")).toDouble());
        posY = float(value.value(QLatin1String("y")).toDouble());
    }
    positionFlag.Set();
}

void ProtocolCubiioWorker::homeMachine()
{
    if (http)
        http->Get(http->MakeUrl("motor-init"));
}

void ProtocolCubiioWorker::move(float x, float y, float speed, float power, bool fromOrigin)
{
    if (!http)
        return;
    // Both axes are sent with the opposite sign: x = 12.5 goes out as "-12.50". The 'f' format
    // keeps small values out of exponent notation.
    const QMap<QByteArray, QByteArray> query{
        {"p", QByteArray::number(double(power), 'f', 1)},
        {"s", QByteArray::number(double(speed), 'f', 1)},
        {"x", QByteArray::number(double(-x), 'f', 2)},
        {"y", QByteArray::number(double(-y), 'f', 2)}};
    http->GetWithQuery(fromOrigin ? "motor-moveto" : "motor-move", query);
}

// pausedAfter is 1 for paused, 0 for running and -1 to leave the state alone. Unlike Accepted, a
// missing success key counts as refusal here.
void ProtocolCubiioWorker::Control(const char *path, SyncFlag &flag, int pausedAfter)
{
    flag.Clear();
    QByteArray body;
    const bool answered = http && Body(http->Get(http->MakeUrl(path)), body);
    Log(path, body);
    controlOk = answered && Object(body).value(QLatin1String("success")).toBool();
    // Applied at once so that readers need not wait for the next status poll.
    if (controlOk && pausedAfter >= 0)
        paused = pausedAfter == 1;
    flag.Set();
}

void ProtocolCubiioWorker::pauseMachine() { Control("pause", pauseFlag, 1); }
void ProtocolCubiioWorker::resumeMachine() { Control("resume", resumeFlag, 0); }
void ProtocolCubiioWorker::stopMachine() { Control("stop", stopFlag, -1); }

void ProtocolCubiioWorker::uploadFile(const QByteArray &name, const QByteArray &data)
{
    const HandOffScope handOff(this);
    QByteArray body;
    uploadOk = http && Accepted(http->UploadFile("upload", name, data), body);
    Log("Upload", body);
}

void ProtocolCubiioWorker::executeFile(const QByteArray &name)
{
    const HandOffScope handOff(this);
    if (!http)
        return;
    const QMap<QByteArray, QByteArray> query{
        {"dz", "0"}, {"height", "0"}, {"name", name}, {"offset_x", "0"}, {"offset_y", "0"},
        {"ref_x", "0"}, {"ref_y", "0"}, {"repeat", "1"}, {"rotate", "0"}, {"rp", "100"},
        {"rs", "100"}, {"scale", "1"}};
    QByteArray body;
    // The answer goes only to the log; no result field is set.
    Body(http->GetWithQuery("g-v", query), body);
    Log("ExecuteLaserFile", body);
}

// Shares fileFlag and deleteOk with deleteAllFiles, so a waiter cannot tell which of the two
// finished.
void ProtocolCubiioWorker::deleteFile(const QByteArray &name)
{
    fileFlag.Clear();
    QByteArray body;
    deleteOk = http && Accepted(http->GetWithQuery("delete-uploads", {{"file", name}}), body);
    Log("Deletion", name + ' ' + body);
    fileFlag.Set();
}

void ProtocolCubiioWorker::deleteAllFiles()
{
    fileFlag.Clear();
    QByteArray body;
    // Same path as deleteFile; leaving out the file query is what makes it cover every file.
    deleteOk = http && Accepted(http->Get(http->MakeUrl("delete-uploads")), body);
    Log("Deletion all", body);
    fileFlag.Set();
}

void ProtocolCubiioWorker::getFiles(bool)
{
    const HandOffScope handOff(this);
    files.clear();
    // Tells a failed listing from an empty one, since files is empty in both cases.
    listValid = false;
    QByteArray body;
    if (!http || !Body(http->Get(http->MakeUrl("list-uploads")), body))
        return;
    Log("List Uploads:", body);
    // The list comes either as an HTML ul with one li per file or as JSON; the first byte decides.
    if (body.startsWith('<')) {
        QXmlStreamReader xml(body);
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("ul"))
            return;
        ControllerFileList found;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("li"))
                found.append({xml.readElementText().toUtf8(), QByteArray()});
            else
                xml.skipCurrentElement();
        }
        // A document that ends early still counts, with the items read so far. Any other XML error
        // discards them, as found has not yet reached files.
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return;
        files = found;
        listValid = true;
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return;
    const QJsonObject obj = doc.object();
    if (!obj.contains(QLatin1String("value"))) {
        // Without a value, only msgCode 0 means a valid empty list; the -1 default rejects a
        // msgCode that is not a number.
        listValid = obj.contains(QLatin1String("msgCode")) && obj.value(QLatin1String("msgCode")).toInt(-1) == 0;
        return;
    }
    for (const QJsonValue v : obj.value(QLatin1String("value")).toArray())
        files.append({v.toString().toUtf8(), QByteArray()});
    listValid = true;
}
