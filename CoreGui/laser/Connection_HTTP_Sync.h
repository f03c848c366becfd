#pragma once

#include "CoreGui/laser/Connection.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QNetworkRequest>
#include <QUrl>

#include <atomic>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

// Lives on the HTTP worker thread and owns the network objects there.
class Connection_HTTP_Sync_Private : public QObject
{
    Q_OBJECT
public:
    Connection_HTTP_Sync_Private();
    // The current reply is finished (or gone).
    bool CurrentFinished();
    QNetworkReply *CurrentReply();
    void SetTransferTimeout(int ms) { transferTimeout = ms; }

public slots:
    void getRequest(const QUrl &url);
    void postJson(const QUrl &url, const QJsonObject &object);
    void postFile(const QUrl &url, const QByteArray &fileName, const QByteArray &data);
    void deleteResource(const QUrl &url);
    void setReplyNull(QObject *object);
    void setReplyNull();
    void abortCurrent();
    // Runs on the worker thread as it ends: aborts the current reply and frees the
    // network objects.
    void shutDown();

private:
    void TrackReply(QNetworkReply *reply);
    void Prepare(const QUrl &url);

    QNetworkReply *current = nullptr;
    QMutex mutex;
    QNetworkAccessManager *manager;
    QNetworkRequest request;
    std::atomic<int> transferTimeout{30000};
};

// Controllers driven by HTTP requests (kind 7). Not a byte stream: under the Connection
// interface it is never open. The blocking requests run on a worker thread; each has a
// time-out, after which the request is aborted and its reply returned in an error state.
class Connection_HTTP_Sync : public Connection
{
    Q_OBJECT
public:
    Connection_HTTP_Sync();
    ~Connection_HTTP_Sync() override;

    int GetType() override { return 7; }
    bool IsOpen() override { return false; }
    bool OpenAndWait(int) override { return false; }
    void Open() override {}
    void Close() override {}
    int Write(const char *, int) override { return 0; }
    using Connection::Write;
    bool ReadAll(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }

    void SetAddress(const QString &text);
    QByteArray BaseAddress() const { return baseAddress; }
    QHostAddress Address() const { return address; }
    // Time limit of one request, 30000 ms unless set.
    void SetRequestTimeout(int ms);
    int RequestTimeout() const { return requestTimeout; }

    QUrl MakeUrl(const QByteArray &path) const;
    QUrl MakeUrlWithQuery(const QByteArray &path, const QMap<QByteArray, QByteArray> &query) const;

    // Blocking requests; must not be called from the worker thread. The reply stays owned
    // by the worker until the next request or the connection's end.
    QNetworkReply *Get(const QUrl &url);
    QNetworkReply *GetWithQuery(const QByteArray &path, const QMap<QByteArray, QByteArray> &query);
    QNetworkReply *UploadFile(const QByteArray &path, const QByteArray &fileName, const QByteArray &data);
    QNetworkReply *PostJson(const QUrl &url, const QJsonObject &object);
    QNetworkReply *DeleteResource(const QUrl &url);

signals:
    void internalGetRequest(const QUrl &url);
    void internalPostJson(const QUrl &url, const QJsonObject &object);
    void internalPostFile(const QUrl &url, const QByteArray &fileName, const QByteArray &data);
    void internalDelete(const QUrl &url);

public slots:
    void abort();

private:
    QNetworkReply *WaitForReply();

    QThread *thread;
    Connection_HTTP_Sync_Private *worker;
    QHostAddress address;
    QByteArray baseAddress;
    int requestTimeout = 30000;
};
