#pragma once

// The one gateway to cameras: lists them, opens one into a preview area, previews and takes
// frames, and reports through four signals. Local cameras go through Qt Multimedia; network
// cameras are found by their multicast announcements. The capture library the program can
// use on other systems is not present here: enabling it only records the choice.
#include <QCameraImageCapture>
#include <QImage>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVector>

class QCamera;
class QCameraViewfinder;
class QStackedWidget;
class QUdpSocket;
class QNetworkAccessManager;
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

    // Network cameras heard so far ("KXUDP:" and the sender's address); only grows.
    const QVector<QString> &NetworkCameraIds() const { return networkIds; }
    int DiscoverySocketCount() const { return sockets.size(); }
    bool UdpTimerActive() const { return udpTimer.isActive(); }
    // Records a network camera announced by the address (what the socket poll does per
    // datagram); an address already known adds nothing.
    void AddNetworkCamera(const QString &address);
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
    void slot_readyForCapture(bool ready);
    void slot_processCapturedImage(int requestId, QImage img);
    void slot_imageSaved(int id, QString filename);
    void slot_displayCaptureError(int id, QCameraImageCapture::Error error, QString errorString);
    void slot_wakePreview();

private:
    void OpenDiscoverySockets();

    bool libraryLoaded = false;
    int resolutionX = 400;
    int resolutionY = 300;
    QString currentCameraId;
    QVector<QPair<QString, QString>> cameras;
    QCamera *qtCamera = nullptr;
    QCameraImageCapture *qtCapture = nullptr;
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
};
