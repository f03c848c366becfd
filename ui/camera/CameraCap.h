#pragma once

// The one gateway to cameras: lists them, opens one into a preview area, previews and takes
// frames, and reports through four signals. Local cameras go through Qt Multimedia; network
// cameras are found by their multicast announcements and read over HTTP. The capture library
// the program can use on other systems is not present here: enabling it only records the
// choice, and the exposure and brightness controls come from Qt Multimedia instead.
#include <QCamera>
#include <QCameraImageCapture>
#include <QImage>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVector>

#include <memory>

class QCamera;
class QCameraViewfinder;
class QStackedWidget;
class QUdpSocket;
class QNetworkAccessManager;
class QNetworkInterface;
class QWidget;

class CameraCap : public QObject
{
    Q_OBJECT

public:
    // The program-wide object, made on first use and kept until the program ends.
    static CameraCap &Instance();

    CameraCap();
    ~CameraCap() override;

    // Prepares the sources; always after Deinit. Returns at once: a socket that can't bind or
    // join is logged and skipped.
    void Init(QWidget *mainWindow);
    // Releases what Init made: sockets, timers, the network access manager.
    void Deinit();
    void SetCaptureLibraryEnabled(bool enabled);
    bool CaptureLibraryEnabled() const { return captureLibraryEnabled; }

    int EnumerateCameras();
    int CameraCount() const { return cameras.size(); }
    QString CameraName(int index) const { return cameras.value(index).first; }
    QString CameraId(int index) const { return cameras.value(index).second; }
    QString CurrentCameraId() const { return currentCameraId; }

    bool Open(int index, QStackedWidget *viewHost);
    bool OpenByName(const QString &cameraId, QStackedWidget *viewHost);
    bool StartPreview();
    bool Capture(bool logFrameSize);
    bool Close();
    bool IsActive() const;
    bool GetResolution(int &width, int &height) const;
    QCameraViewfinder *FindViewfinder();

    // Exposure and brightness of the open camera where it offers them: the slider range,
    // the current value, and whether it is set by hand. False when the camera has none.
    bool GetExposureRange(int &minimum, int &maximum, int &value, bool &manual) const;
    bool GetBrightnessRange(int &minimum, int &maximum, int &value, bool &manual) const;
    bool SetExposure(int value, bool manual);
    bool SetBrightness(int value, bool manual);
    // Power broadcasts are the capture library's business; nothing to do without it.
    void HandlePowerMessage(quintptr wParam, qintptr lParam);

    // Network cameras heard so far ("KXUDP:" and the sender's address); only grows.
    const QVector<QString> &NetworkCameraIds() const { return networkIds; }
    int DiscoverySocketCount() const { return sockets.size(); }
    bool UdpTimerActive() const { return udpTimer.isActive(); }
    // Records a network camera announced by the address (what the socket poll does per
    // datagram); an address already known adds nothing. The camera serves on port 8001, or
    // on the port an address "host:port" names.
    void AddNetworkCamera(const QString &address);
    // Listens for announcements on one interface (Init does this for the qualifying ones).
    bool ListenOn(const QNetworkInterface &itf);
    // A network camera answers no request for longer than this: the request fails.
    static constexpr int kNetworkTimeoutMs = 5000;
    // Larger bodies are not a camera frame; the request is aborted.
    static constexpr qint64 kMaxFrameBytes = qint64(64) << 20;
    // Off: Init opens no discovery socket (the test sandbox turns it off through the
    // environment variable "KX_NO_NETWORK_CAMERAS").
    static bool NetworkDiscoveryEnabled();

signals:
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage img);
    void imageSaved(int id, QString filename);
    void displayCaptureError(QString errorString);

private slots:
    void slot_udp_timer();
    void slot_preview_timer();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void thumb_downloadHttpReadyRead();
    void thumb_downloadError(QNetworkReply::NetworkError code);
    void thumb_downloadFinished();
    void capture_downloadHttpReadyRead();
    void capture_downloadError(QNetworkReply::NetworkError code);
    void capture_downloadFinished();
    void slot_readyForCapture(bool ready);
    void slot_processCapturedImage(int requestId, QImage img);
    void slot_imageSaved(int id, QString filename);
    void slot_displayCaptureError(int id, QCameraImageCapture::Error error, QString errorString);
    void slot_wakePreview();

private:
    void OpenDiscoverySockets();
    // Reads the network camera's configuration (its largest stream) into the resolution.
    void ConfigureSource();
    QNetworkReply *Get(QNetworkRequest &request, const char *path);
    void ShowThumbnailText(const QString &text);

    bool libraryLoaded = false;
    int resolutionX = 400;
    int resolutionY = 300;
    QString currentCameraId;
    QVector<QPair<QString, QString>> cameras;
    std::unique_ptr<QCamera> qtCamera;
    std::unique_ptr<QCameraImageCapture> qtCapture; // goes before its camera
    QStackedWidget *viewHost = nullptr;
    bool logFrameSize = true;
    bool captureLibraryEnabled = true;
    bool networkPreviewRunning = false;
    QTimer udpTimer;
    QTimer previewTimer;
    QVector<QUdpSocket *> sockets;
    QVector<QString> networkIds;
    QString networkBaseUrl;
    QNetworkAccessManager *network = nullptr;
    QNetworkRequest configRequest, thumbRequest, frameRequest;
    QNetworkReply *thumbReply = nullptr;
    QNetworkReply *frameReply = nullptr;
    QByteArray thumbBytes, frameBytes;
    int nextCaptureId = 1;
};
