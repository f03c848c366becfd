#include "ui/camera/CameraCap.h"

#include "core/base/GlobalFlags.h"

#include <QCamera>
#include <QCameraInfo>
#include <QCameraViewfinder>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QStackedWidget>
#include <QUdpSocket>

namespace {

const char kNetworkPrefix[] = "KXUDP:";
constexpr quint16 kDiscoveryPort = 31330;
const char kDiscoveryGroup[] = "239.116.112.116";

void LogDashes()
{
    if (DebugLogging)
        qDebug().noquote() << QString(47, QLatin1Char('-'));
}

bool IsNetworkId(const QString &id)
{
    return id.startsWith(QLatin1String(kNetworkPrefix));
}

} // namespace

CameraCap &CameraCap::Instance()
{
    static CameraCap instance;
    return instance;
}

CameraCap::CameraCap()
{
    qRegisterMetaType<QCameraImageCapture::Error>("QCameraImageCapture::Error");
}

CameraCap::~CameraCap()
{
    delete qtCapture;
    delete qtCamera;
}

bool CameraCap::NetworkDiscoveryEnabled()
{
    return qEnvironmentVariableIsEmpty("KX_NO_NETWORK_CAMERAS");
}

void CameraCap::SetCaptureLibraryEnabled(bool enabled)
{
    // No capture library on this system: it never loads, so there is nothing to release.
    captureLibraryEnabled = enabled;
}

void CameraCap::Init(QWidget *)
{
    if (!network)
        network = new QNetworkAccessManager(this);
    if (NetworkDiscoveryEnabled() && sockets.isEmpty())
        OpenDiscoverySockets();
    disconnect(&udpTimer, nullptr, this, nullptr);
    connect(&udpTimer, &QTimer::timeout, this, &CameraCap::slot_udp_timer);
    udpTimer.setTimerType(Qt::CoarseTimer);
    udpTimer.start(500);
}

void CameraCap::OpenDiscoverySockets()
{
    const QHostAddress group(QString::fromLatin1(kDiscoveryGroup));
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        const auto flags = itf.flags();
        if (!(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        if (DebugLogging)
            qDebug() << itf.humanReadableName() << itf.name();
        // Wired interfaces only; this system names them by device ("eth0", "enp3s0").
        if (!(flags & QNetworkInterface::CanMulticast) || itf.type() != QNetworkInterface::Ethernet)
            continue;
        auto *socket = new QUdpSocket(this);
        // Shared, so that a second window or program instance listens too.
        if (!socket->bind(QHostAddress::AnyIPv4, kDiscoveryPort,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            qDebug() << "CamCap: Failed to bind multicast socket";
            delete socket;
            continue;
        }
        if (!socket->joinMulticastGroup(group, itf)) {
            qDebug() << "CamCap: Multicast join failed";
            delete socket;
            continue;
        }
        if (DebugLogging)
            qDebug() << "CamCap: listener added to" << itf.name();
        sockets.append(socket);
    }
}

void CameraCap::Deinit()
{
    udpTimer.stop();
    previewTimer.stop();
    networkPreviewRunning = false;
    qDeleteAll(sockets);
    sockets.clear();
    if (network) {
        network->deleteLater();
        network = nullptr;
    }
    viewHost = nullptr;
}

void CameraCap::slot_udp_timer()
{
    for (QUdpSocket *socket : qAsConst(sockets)) {
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket->receiveDatagram();
            // Only the sender counts; the contents are never read.
            if (!datagram.data().isEmpty())
                AddNetworkCamera(datagram.senderAddress().toString());
        }
    }
}

void CameraCap::AddNetworkCamera(const QString &address)
{
    const QString id = QLatin1String(kNetworkPrefix) + address;
    if (!networkIds.contains(id))
        networkIds.append(id);
}

int CameraCap::EnumerateCameras()
{
    cameras.clear();
    const auto available = QCameraInfo::availableCameras();
    for (const QCameraInfo &info : available)
        cameras.append({info.description(), info.deviceName()});
    for (const QString &id : qAsConst(networkIds))
        cameras.append({QStringLiteral("KX IP Camera @ ") + id.mid(6), id});
    return cameras.size();
}

bool CameraCap::Open(int index, QStackedWidget *host)
{
    resolutionX = resolutionY = 0;
    currentCameraId.clear();
    if (index < 0 || index >= cameras.size())
        return false;
    currentCameraId = cameras[index].second;
    if (IsNetworkId(currentCameraId)) {
        LogDashes();
        if (DebugLogging)
            qDebug() << "Select KXUDP Camera";
        LogDashes();
        networkBaseUrl = QStringLiteral("http://") + currentCameraId.mid(6) + QStringLiteral(":8001");
        viewHost = host;
        if (viewHost)
            viewHost->setCurrentIndex(1);
        emit readyForCapture(true);
        return true;
    }
    qtCamera = new QCamera(currentCameraId.toLatin1());
    qtCapture = new QCameraImageCapture(qtCamera);
    qtCamera->setCaptureMode(QCamera::CaptureStillImage);
    viewHost = host;
    if (QCameraViewfinder *finder = FindViewfinder())
        qtCamera->setViewfinder(finder);
    connect(qtCapture, &QCameraImageCapture::readyForCaptureChanged, this, &CameraCap::slot_readyForCapture);
    connect(qtCapture, &QCameraImageCapture::imageCaptured, this, &CameraCap::slot_processCapturedImage);
    connect(qtCapture, &QCameraImageCapture::imageSaved, this, &CameraCap::slot_imageSaved);
    connect(qtCapture, QOverload<int, QCameraImageCapture::Error, const QString &>::of(&QCameraImageCapture::error),
            this, &CameraCap::slot_displayCaptureError);
    return true;
}

bool CameraCap::OpenByName(const QString &cameraId, QStackedWidget *host)
{
    for (int i = 0; i < cameras.size(); ++i)
        if (cameras[i].second == cameraId)
            return Open(i, host);
    return false;
}

bool CameraCap::StartPreview()
{
    if (!qtCamera)
        return false; // network previews are not streamed yet
    qtCamera->start();
    QSize best;
    const auto sizes = qtCapture->supportedResolutions();
    for (const QSize &s : sizes) {
        if (DebugLogging)
            qDebug() << "res:" << s.width() << " x " << s.height();
        if (qint64(s.width()) * s.height() > qint64(best.width()) * best.height())
            best = s;
    }
    if (qint64(best.width()) * best.height() >= 1) {
        QImageEncoderSettings settings = qtCapture->encodingSettings();
        const QSize current = settings.resolution();
        if (DebugLogging)
            qDebug() << "default:" << current.width() << " x " << current.height();
        if (current != best) {
            if (DebugLogging)
                qDebug() << "Setting res:" << best.width() << " x " << best.height();
            settings.setResolution(best);
            qtCapture->setEncodingSettings(settings);
            resolutionX = best.width();
            resolutionY = best.height();
        }
    }
    return true;
}

bool CameraCap::Capture(bool logSize)
{
    logFrameSize = logSize;
    if (qtCapture) {
        qtCapture->capture(QString());
        return true;
    }
    // Full frames of network cameras are not fetched yet.
    return false;
}

bool CameraCap::Close()
{
    viewHost = nullptr;
    delete qtCapture;
    qtCapture = nullptr;
    delete qtCamera;
    qtCamera = nullptr;
    networkBaseUrl.clear();
    networkPreviewRunning = false;
    previewTimer.stop();
    currentCameraId.clear();
    return true;
}

bool CameraCap::IsActive() const
{
    if (!networkBaseUrl.isEmpty() && networkPreviewRunning)
        return true;
    return qtCamera && qtCamera->state() == QCamera::ActiveState;
}

bool CameraCap::GetResolution(int &width, int &height) const
{
    if (resolutionX > 0 && resolutionY > 0) {
        width = resolutionX;
        height = resolutionY;
        return true;
    }
    width = height = 0;
    return false;
}

QCameraViewfinder *CameraCap::FindViewfinder()
{
    if (!viewHost)
        return nullptr;
    viewHost->setCurrentIndex(0);
    QWidget *page = viewHost->widget(0);
    return page ? page->findChild<QCameraViewfinder *>() : nullptr;
}

void CameraCap::slot_readyForCapture(bool ready)
{
    emit readyForCapture(ready);
}

void CameraCap::slot_processCapturedImage(int requestId, QImage img)
{
    emit processCapturedImage(requestId, img);
}

void CameraCap::slot_imageSaved(int id, QString filename)
{
    emit imageSaved(id, filename);
}

void CameraCap::slot_displayCaptureError(int, QCameraImageCapture::Error, QString errorString)
{
    emit displayCaptureError(errorString);
}

void CameraCap::slot_wakePreview()
{
    StartPreview();
}
