#include "laser/cubiio/Protocol_Cubiio.h"

#include "CoreGui/laser/Connection_HTTP_Sync.h"
#include "CoreGui/laser/DeviceFileName.h"
#include "core/base/ThreadHandOff.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "laser/cubiio/ProtocolCubiioWorker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

const QByteArray kJobName = QByteArrayLiteral("kerfxpert.txt");

} // namespace

Protocol_Cubiio::Protocol_Cubiio()
{
    sScale = 255.0f;
    returnToFinish = false;
    relativeZ = false;
    negativeZ = false;
}

Protocol_Cubiio::~Protocol_Cubiio()
{
    if (workerThread) {
        qCDebug(lcKerfXpert) << "Shutdown requested";
        if (worker)
            worker->shuttingDown = true;
        HandOffRelease(workerThread);
        workerThread->quit();
        workerThread->wait(200);
        if (http)
            http->abort();
        while (!workerThread->isFinished())
            QThread::msleep(20);
        HandOffAcquire(workerThread);
        delete workerThread;
        workerThread = nullptr;
        worker = nullptr; // deleted when its thread ended
    }
    StopThread();
}

bool Protocol_Cubiio::GetTCPPort(quint16 &port)
{
    port = 80;
    return true;
}

void Protocol_Cubiio::SetConnection(Connection *c)
{
    qCDebug(lcKerfXpert) << "Setting Cubiio connection to" << c;
    connection = c;
    http = c && c->GetType() == 7 ? static_cast<Connection_HTTP_Sync *>(c) : nullptr;
}

bool Protocol_Cubiio::Connect()
{
    if (!connection || !http || workerThread)
        return workerThread != nullptr;
    qCDebug(lcKerfXpert) << "Cubiio init";
    workerThread = new QThread(this);
    workerThread->setObjectName(QStringLiteral("Cubiio Worker Thread"));
    worker = new ProtocolCubiioWorker(http);
    worker->moveToThread(workerThread);
    // The worker goes on its own thread as the thread ends; the destructor waits for that.
    connect(workerThread, &QThread::finished, workerThread, [w = worker, t = workerThread] {
        HandOffAcquire(t);
        delete w;
        HandOffRelease(t);
    }, Qt::DirectConnection);
    using W = ProtocolCubiioWorker;
    connect(this, &Protocol_Cubiio::positionDataNeeded, worker, &W::fetchPosition);
    connect(this, &Protocol_Cubiio::homeMachine, worker, &W::homeMachine);
    connect(this, &Protocol_Cubiio::moveNeeded, worker, &W::move);
    connect(this, &Protocol_Cubiio::pauseMachine, worker, &W::pauseMachine);
    connect(this, &Protocol_Cubiio::resumeMachine, worker, &W::resumeMachine);
    connect(this, &Protocol_Cubiio::stopMachine, worker, &W::stopMachine);
    connect(this, &Protocol_Cubiio::uploadFile, worker, &W::uploadFile,
            Qt::BlockingQueuedConnection);
    connect(this, &Protocol_Cubiio::executeFile, worker, &W::executeFile,
            Qt::BlockingQueuedConnection);
    connect(this, &Protocol_Cubiio::deleteFile, worker, &W::deleteFile);
    connect(this, &Protocol_Cubiio::deleteAllFiles, worker, &W::deleteAllFiles);
    connect(this, &Protocol_Cubiio::getFiles, worker, &W::getFiles,
            Qt::BlockingQueuedConnection);
    // The timers start with the worker's own thread.
    QMetaObject::invokeMethod(worker, [w = worker] { w->fetchStatus(); }, Qt::QueuedConnection);
    workerThread->start();
    return true;
}

bool Protocol_Cubiio::IsConnected() { return workerThread && worker && worker->online; }
bool Protocol_Cubiio::IsBusy() { return workerThread && worker && worker->busy; }
bool Protocol_Cubiio::IsReady() { return IsConnected() && worker->ready; }
float Protocol_Cubiio::GetProgress() { return IsConnected() ? float(worker->progress) : -1.0f; }
bool Protocol_Cubiio::IsPaused() { return IsConnected() && worker->paused; }

bool Protocol_Cubiio::Pause()
{
    if (!IsConnected() || !IsBusy() || IsPaused())
        return false;
    worker->pauseFlag.Clear();
    emit pauseMachine();
    return worker->pauseFlag.Wait(1000) && worker->controlOk;
}

bool Protocol_Cubiio::Resume()
{
    if (!IsConnected() || !IsBusy() || !IsPaused())
        return false;
    worker->resumeFlag.Clear();
    emit resumeMachine();
    return worker->resumeFlag.Wait(1000) && worker->controlOk;
}

bool Protocol_Cubiio::Stop()
{
    if (!IsConnected() || !IsBusy())
        return false;
    worker->stopFlag.Clear();
    emit stopMachine();
    return worker->stopFlag.Wait(1000) && worker->controlOk;
}

bool Protocol_Cubiio::GetPosition(float &x, float &y, float &, float &)
{
    if (!IsConnected())
        return false;
    worker->positionFlag.Clear();
    emit positionDataNeeded();
    if (!worker->positionFlag.Wait(1000) || !worker->positionOk)
        return false;
    const float w = profile ? profile->Width : 0.0f, h = profile ? profile->Height : 0.0f;
    x = w - worker->posX;
    y = h - worker->posY;
    return true;
}

bool Protocol_Cubiio::SetUserOriginHere()
{
    float x = 0, y = 0, z = 0, u = 0;
    if (!GetPosition(x, y, z, u))
        return false;
    StoreUserOrigin(x, y);
    return true;
}

bool Protocol_Cubiio::ClearUserOrigin()
{
    StoreUserOrigin(0.0f, 0.0f);
    return true;
}

bool Protocol_Cubiio::SetFinishPositionHere()
{
    float x = 0, y = 0, z = 0, u = 0;
    if (!GetPosition(x, y, z, u))
        return false;
    StoreFinishPosition(x, y);
    return true;
}

bool Protocol_Cubiio::MoveTo(float x, float y, float speed, float power, bool absolute)
{
    emit moveNeeded(x, y, speed, power, absolute);
    return true;
}

QStringList Protocol_Cubiio::GetJobFileExtensions()
{
    return {QStringLiteral("cub"), QStringLiteral("txt")};
}

bool Protocol_Cubiio::Home(float)
{
    emit homeMachine();
    return true;
}

bool Protocol_Cubiio::Upload(const QByteArray &name, const QByteArray &bytes)
{
    if (!Linked() || !IsPlainDeviceFileName(name))
        return false;
    worker->uploadOk = false;
    BlockingHandOff(worker, [&] { emit uploadFile(name, bytes); });
    return worker->uploadOk;
}

int Protocol_Cubiio::SendJob(const QByteArray &bytes, bool, bool)
{
    // The device's answer counts: a refused upload is not started.
    if (!Upload(kJobName, bytes))
        return 2;
    return RunFileByName(QString::fromLatin1(kJobName)) ? 0 : 2;
}

int Protocol_Cubiio::UploadJob(const QByteArray &bytes, int, int startAfter)
{
    const Project *project = CurrentProject();
    const QByteArray stored = project ? project->controllerFileName : QByteArray();
    qCDebug(lcKerfXpert) << "UploadLaserFile" << startAfter << stored;
    const QByteArray name = stored.isEmpty() ? kJobName : stored;
    if (!Upload(name, bytes))
        return 2;
    if (startAfter && !RunFileByName(QString::fromLocal8Bit(name)))
        return 2;
    return 0;
}

bool Protocol_Cubiio::RunFileByName(const QString &name)
{
    const QByteArray bytes = name.toLocal8Bit();
    if (!Linked() || !IsPlainDeviceFileName(bytes))
        return false;
    BlockingHandOff(worker, [&] { emit executeFile(bytes); });
    return true;
}

bool Protocol_Cubiio::ListFiles(ControllerFileList &files, int flags)
{
    if (!Linked())
        return false;
    BlockingHandOff(worker, [&] { emit getFiles(flags != 0); });
    files = worker->files;
    return worker->listValid;
}

bool Protocol_Cubiio::DeleteFileByName(const QString &name)
{
    const QByteArray bytes = name.toLocal8Bit();
    if (!Linked() || !IsPlainDeviceFileName(bytes))
        return false;
    worker->fileFlag.Clear();
    emit deleteFile(bytes);
    return worker->fileFlag.Wait(1000) && worker->deleteOk;
}

bool Protocol_Cubiio::DeleteAllFiles()
{
    if (!Linked())
        return false;
    worker->fileFlag.Clear();
    emit deleteAllFiles();
    return worker->fileFlag.Wait(1000) && worker->deleteOk;
}
