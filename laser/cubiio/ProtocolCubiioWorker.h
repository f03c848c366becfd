#pragma once

#include "CoreGui/laser/Protocol.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <atomic>

class Connection_HTTP_Sync;
class QNetworkReply;
class QTimer;

// A flag one thread sets and another waits for.
class SyncFlag
{
public:
    void Set();
    void Clear();
    // Polls every 20 ms until set or ms passed; answers whether it is set.
    bool Wait(int ms);

private:
    QMutex mutex;
    bool value = false;
};

// Runs every HTTP request of a Cubiio on its own thread, and polls the device's status
// every second and its job progress every half second.
class ProtocolCubiioWorker : public QObject
{
    Q_OBJECT
public:
    explicit ProtocolCubiioWorker(Connection_HTTP_Sync *connection);
    ~ProtocolCubiioWorker() override;

    std::atomic<bool> online{false}, ready{false}, busy{false}, paused{false};
    std::atomic<float> progress{0.0f};

    SyncFlag positionFlag;
    bool positionOk = false;
    float posX = 0.0f, posY = 0.0f;

    SyncFlag pauseFlag, resumeFlag, stopFlag;
    bool controlOk = false;

    SyncFlag fileFlag;
    bool deleteOk = false;
    bool uploadOk = false;
    ControllerFileList files;
    bool listValid = false;

    std::atomic<bool> shuttingDown{false};

public slots:
    void fetchPosition();
    void homeMachine();
    void move(float x, float y, float speed, float power, bool fromOrigin);
    void pauseMachine();
    void resumeMachine();
    void stopMachine();
    void uploadFile(const QByteArray &name, const QByteArray &data);
    void executeFile(const QByteArray &name);
    void deleteFile(const QByteArray &name);
    void deleteAllFiles();
    void getFiles(bool extraInfo);
    void fetchStatus();
    void fetchProgress();

private:
    // The reply's body, or false on a network error or a missing reply.
    bool Body(QNetworkReply *reply, QByteArray &body) const;
    // A finished request the device accepted: no network error and, when the body is a
    // JSON object with "success", that member.
    bool Accepted(QNetworkReply *reply, QByteArray &body) const;
    void Control(const char *path, SyncFlag &flag, int pausedAfter);

    Connection_HTTP_Sync *http;
    QTimer *statusTimer;
    QTimer *progressTimer;
};
