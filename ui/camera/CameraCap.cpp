/*
 * Serves still images and live previews from two kinds of camera behind one set of signals: local
 * ones through Qt's QCamera, and network ones polled for JPEG frames over HTTP. Discovery sockets
 * collect senders' addresses on a timer, EnumerateCameras merges them with the local cameras, and
 * Open picks an entry of that list by index. StartPreview and Capture then choose the path by
 * whether a Qt object or a base URL is set. Init must run before a network camera is used, since
 * it creates the network manager, and Close comes before switching between the two kinds.
 */
#include "ui/camera/CameraCap.h"

#include "core/base/GlobalFlags.h"
#include "core/shapes/BitmapImaging.h"
#include "core/geometry/DebugFlag.h"

#include <QCamera>
#include <QCameraExposure>
#include <QCameraImageProcessing>
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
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

// Open and EnumerateCameras cut this prefix off with mid(6), its length, so changing it means
// changing both.
const char kNetworkPrefix[] = "KXUDP:";
constexpr quint16 kDiscoveryPort = 31330;
const char kDiscoveryGroup[] = "239.116.112.116";

void LogDashes()
{
    qCDebug(lcKerfXpert).noquote() << QString(47, QLatin1Char('-'));
}

bool IsNetworkId(const QString &id)
{
    return id.startsWith(QLatin1String(kNetworkPrefix));
}

// A camera heard on the network serves on port 8001; one added as "host:port" on its port.
QString NetworkBaseUrl(const QString &address)
{
    // Exactly one colon is taken as a port already present, and the address is then used
    // unchanged; an address without a colon gets the default port.
    const bool withPort = address.count(QLatin1Char(':')) == 1;
    return QStringLiteral("http://") + address + (withPort ? QString() : QStringLiteral(":8001"));
}

// Decodes a frame from a camera: sizes beyond the image limits are refused unread.
QImage DecodeFrame(const QByteArray &bytes)
{
    QImage image;
    // Empty input counts as a failed decode, which the finished handlers rely on: the error
    // handlers clear the buffer, so a failed download arrives here as no bytes and yields a null
    // image.
    if (bytes.isEmpty() || DecodeImageBytes(bytes, image, false) != ImageDecodeResult::Ok)
        return QImage();
    return image;
}

// Qt's exposure compensation (EV) and brightness (-1 to 1) on the dock's -200 to 200 sliders.
constexpr int kSliderLimit = 200;
constexpr double kEvPerStep = 0.01;
// One slider step is 1/200 = 0.005, so the slider's ends at -200 and 200 land exactly on Qt's -1
// and 1.
constexpr double kBrightnessPerStep = 1.0 / kSliderLimit;

} // namespace

CameraCap &CameraCap::Instance()
{
    static CameraCap instance;
    return instance;
}

CameraCap::CameraCap()
{
    // Registered by name so that the error type can travel as an argument through queued
    // connections.
    qRegisterMetaType<QCameraImageCapture::Error>("QCameraImageCapture::Error");
}

CameraCap::~CameraCap() = default;

bool CameraCap::NetworkDiscoveryEnabled()
{
    // Unset and empty both leave discovery on. A non-empty value turns it off, even "0".
    return qEnvironmentVariableIsEmpty("KX_NO_NETWORK_CAMERAS");
}

void CameraCap::SetCaptureLibraryEnabled(bool enabled)
{
    // No capture library on this system: it never loads, so there is nothing to release.
    captureLibraryEnabled = enabled;
}

void CameraCap::Init(QWidget *)
{
    // Init can be called again: the manager and sockets are kept if they exist, and the timers are
    // disconnected before being connected so that one timeout never runs a slot twice.
    if (!network)
        network = new QNetworkAccessManager(this);
    if (NetworkDiscoveryEnabled() && sockets.isEmpty())
        OpenDiscoverySockets();
    disconnect(&udpTimer, nullptr, this, nullptr);
    connect(&udpTimer, &QTimer::timeout, this, &CameraCap::slot_udp_timer);
    disconnect(&previewTimer, nullptr, this, nullptr);
    connect(&previewTimer, &QTimer::timeout, this, &CameraCap::slot_preview_timer);
    udpTimer.setTimerType(Qt::CoarseTimer);
    udpTimer.start(500);
}

void CameraCap::OpenDiscoverySockets()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &itf : interfaces) {
        const auto flags = itf.flags();
        if (!(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        qCDebug(lcKerfXpert) << itf.humanReadableName() << itf.name();
        // Wired interfaces only; this system names them by device ("eth0", "enp3s0").
        if (!(flags & QNetworkInterface::CanMulticast) || itf.type() != QNetworkInterface::Ethernet)
            continue;
        // A failure on one interface is only logged there, and the remaining interfaces still get
        // their listeners.
        ListenOn(itf);
    }
}

bool CameraCap::ListenOn(const QNetworkInterface &itf)
{
    // Held by the unique_ptr until both bind and join succeed, so the early returns destroy the
    // socket. After that this object is its parent and the sockets list tracks it. Each interface
    // has its own socket on the same port, which is another reason the address must be shared.
    auto socket = std::make_unique<QUdpSocket>();
    // Shared, so that a second window or program instance listens too.
    if (!socket->bind(QHostAddress::AnyIPv4, kDiscoveryPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qCDebug(lcKerfXpert) << "CamCap: Failed to bind multicast socket";
        return false;
    }
    if (!socket->joinMulticastGroup(QHostAddress(QString::fromLatin1(kDiscoveryGroup)), itf)) {
        qCDebug(lcKerfXpert) << "CamCap: Multicast join failed";
        return false;
    }
    qCDebug(lcKerfXpert) << "CamCap: listener added to" << itf.name();
    socket->setParent(this);
    sockets.append(socket.release());
    return true;
}

void CameraCap::Deinit()
{
    // The timers and the preview flag go first: aborting a reply below runs its finished handler,
    // and thumb_downloadFinished would start the preview timer again if the flag were still set.
    // An aborted frame also still reports an error and readyForCapture(true) to listeners.
    udpTimer.stop();
    previewTimer.stop();
    networkPreviewRunning = false;
    qDeleteAll(sockets);
    sockets.clear();
    // Replies die with their manager; end them first so that nothing points at them.
    for (QNetworkReply *reply : {thumbReply, frameReply})
        if (reply)
            reply->abort();
    if (network) {
        network->deleteLater();
        network = nullptr;
    }
    viewHost = nullptr;
}

void CameraCap::slot_udp_timer()
{
    for (QUdpSocket *socket : qAsConst(sockets)) {
        // Drains everything queued since the last tick. A datagram without data is taken off the
        // queue but adds no camera.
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
    // Cameras announce themselves repeatedly, so an id is stored once. Nothing here removes it
    // when a camera falls silent, and it reaches the selectable list only at the next
    // EnumerateCameras.
    if (!networkIds.contains(id))
        networkIds.append(id);
}

int CameraCap::EnumerateCameras()
{
    // The list is rebuilt from nothing, local cameras first and network ones after them, so an
    // index from an earlier call may mean another camera now. Each entry pairs the text to display
    // with the id that Open and OpenByName use.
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
    // Cleared before the index is checked, so a failed Open also leaves no resolution or camera id
    // from the previous camera.
    resolutionX = resolutionY = 0;
    currentCameraId.clear();
    if (index < 0 || index >= cameras.size())
        return false;
    currentCameraId = cameras[index].second;
    if (IsNetworkId(currentCameraId)) {
        LogDashes();
        qCDebug(lcKerfXpert) << "Select KXUDP Camera";
        LogDashes();
        networkBaseUrl = NetworkBaseUrl(currentCameraId.mid(6));
        // Waits for the camera's answer in a nested event loop, so Open can take as long as the
        // request does. A failure here does not fail Open; the resolution merely stays unknown.
        ConfigureSource();
        viewHost = host;
        if (viewHost)
            viewHost->setCurrentIndex(1);
        // Network cameras have no Qt capture object to report readiness, so it is announced here.
        emit readyForCapture(true);
        return true;
    }
    // The capture object refers to the camera it was built on, so it has to go before the
    // assignment below destroys the old camera.
    qtCapture.reset();
    qtCamera = std::make_unique<QCamera>(currentCameraId.toLatin1());
    qtCapture = std::make_unique<QCameraImageCapture>(qtCamera.get());
    qtCamera->setCaptureMode(QCamera::CaptureStillImage);
    viewHost = host;
    if (QCameraViewfinder *finder = FindViewfinder())
        qtCamera->setViewfinder(finder);
    // Loaded, the camera tells which exposure and brightness controls it offers.
    qtCamera->load();
    connect(qtCapture.get(), &QCameraImageCapture::readyForCaptureChanged, this, &CameraCap::slot_readyForCapture);
    connect(qtCapture.get(), &QCameraImageCapture::imageCaptured, this, &CameraCap::slot_processCapturedImage);
    connect(qtCapture.get(), &QCameraImageCapture::imageSaved, this, &CameraCap::slot_imageSaved);
    connect(qtCapture.get(), QOverload<int, QCameraImageCapture::Error, const QString &>::of(&QCameraImageCapture::error),
            this, &CameraCap::slot_displayCaptureError);
    return true;
}

bool CameraCap::OpenByName(const QString &cameraId, QStackedWidget *host)
{
    // Searches the list of the last EnumerateCameras call. An unknown id returns false without
    // touching the camera state, unlike Open with a bad index.
    for (int i = 0; i < cameras.size(); ++i)
        if (cameras[i].second == cameraId)
            return Open(i, host);
    return false;
}

bool CameraCap::StartPreview()
{
    if (!qtCamera) {
        if (networkBaseUrl.isEmpty())
            return false;
        // Starts a chain of single shots: the timer fetches one thumbnail, and its finished
        // handler arms the timer again 200 ms later. A slow camera therefore lowers the frame rate
        // instead of piling up requests.
        previewTimer.setSingleShot(true);
        previewTimer.start(250);
        networkPreviewRunning = true;
        return true;
    }
    qtCamera->start();
    QSize best;
    const auto sizes = qtCapture->supportedResolutions();
    // Picks the size with the most pixels, computed in 64 bits to avoid overflow: 1920 x 1080 =
    // 2,073,600 wins over 1600 x 1200 = 1,920,000. On a tie the earlier one stays.
    for (const QSize &s : sizes) {
        qCDebug(lcKerfXpert) << "res:" << s.width() << " x " << s.height();
        if (qint64(s.width()) * s.height() > qint64(best.width()) * best.height())
            best = s;
    }
    if (qint64(best.width()) * best.height() >= 1) {
        QImageEncoderSettings settings = qtCapture->encodingSettings();
        const QSize current = settings.resolution();
        qCDebug(lcKerfXpert) << "default:" << current.width() << " x " << current.height();
        if (current != best) {
            qCDebug(lcKerfXpert) << "Setting res:" << best.width() << " x " << best.height();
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
    // True means only that a capture was requested. The image or the error arrives later through
    // processCapturedImage or displayCaptureError, for both kinds of camera.
    if (qtCapture) {
        qtCapture->capture(QString());
        return true;
    }
    if (networkBaseUrl.isEmpty() || !network)
        return false;
    // Sent even when a frame is already under way; that frame's finished handler sends the
    // matching true.
    emit readyForCapture(false);
    if (frameReply) {
        // One frame at a time: the one under way delivers for this request too.
        return true;
    }
    frameBytes.clear();
    frameReply = Get(frameRequest, "/streamJpg/0");
    connect(frameReply, &QNetworkReply::downloadProgress, this, &CameraCap::downloadProgress);
    connect(frameReply, &QNetworkReply::readyRead, this, &CameraCap::capture_downloadHttpReadyRead);
    connect(frameReply, &QNetworkReply::finished, this, &CameraCap::capture_downloadFinished);
    connect(frameReply, &QNetworkReply::errorOccurred, this, &CameraCap::capture_downloadError);
    return true;
}

bool CameraCap::Close()
{
    viewHost = nullptr;
    // Same order as in Open: the capture object goes before the camera it uses.
    qtCapture.reset();
    qtCamera.reset();
    networkBaseUrl.clear();
    networkPreviewRunning = false;
    previewTimer.stop();
    currentCameraId.clear();
    return true;
}

bool CameraCap::IsActive() const
{
    // A network camera counts as active once its preview has been started, whether or not frames
    // are arriving.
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
    // Finding the viewfinder also brings its page to the front. Page 0 of the host holds the Qt
    // viewfinder, page 1 the label for network frames.
    viewHost->setCurrentIndex(0);
    QWidget *page = viewHost->widget(0);
    return page ? page->findChild<QCameraViewfinder *>() : nullptr;
}

void CameraCap::slot_readyForCapture(bool ready)
{
    // This slot and the three after it pass Qt's capture signals on as this class's own, so
    // listeners need not know which kind of camera is open.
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

QNetworkReply *CameraCap::Get(QNetworkRequest &request, const char *path)
{
    // Callers check that the network manager exists; it is used here unchecked. The path must
    // begin with a slash because the base URL ends without one.
    request.setUrl(QUrl(networkBaseUrl + QLatin1String(path)));
    // A camera that stops answering fails the request instead of holding it open.
    request.setTransferTimeout(kNetworkTimeoutMs);
    return network->get(request);
}

void CameraCap::ConfigureSource()
{
    if (networkBaseUrl.isEmpty() || !network)
        return;
    QNetworkReply *reply = Get(configRequest, "/config");
    // A reply that has already finished would not emit finished again, and the loop would then
    // never quit.
    if (!reply->isFinished()) {
        // Timers, other replies and the discovery keep running; user input waits.
        QEventLoop wait;
        connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcKerfXpert) << "CamCap: no configuration:" << reply->errorString();
        reply->deleteLater();
        return;
    }
    // Reads no more than the frame limit, however much the camera sent. A body that is not valid
    // JSON becomes an empty object and is turned away by the check below.
    const QByteArray body = reply->read(kMaxFrameBytes);
    reply->deleteLater();
    const QJsonObject root = QJsonDocument::fromJson(body).object();
    if (!root.contains(QLatin1String("Stream")))
        return;
    const QJsonObject streams = root.value(QLatin1String("Stream")).toObject();
    qint64 best = 0;
    int bestW = 0, bestH = 0;
    // Keeps the largest stream resolution. "1920x1080@30" is cut at the @ to "1920x1080" and split
    // at the x into 1920 and 1080, giving an area of 2,073,600. Text that is not a number converts
    // to 0, so its area is 0 and never beats the starting value.
    for (auto it = streams.constBegin(); it != streams.constEnd(); ++it) {
        const QJsonObject resolution = it.value().toObject().value(QLatin1String("resolution")).toObject();
        const QJsonValue value = resolution.value(QLatin1String("value"));
        if (resolution.isEmpty() || !value.isString())
            continue;
        QString text = value.toString();
        qCDebug(lcKerfXpert) << text;
        const int at = text.indexOf(QLatin1Char('@'));
        if (at >= 0)
            text.truncate(at);
        const QStringList parts = text.split(QLatin1Char('x'));
        if (parts.size() != 2)
            continue;
        const int w = parts[0].toInt(), h = parts[1].toInt();
        const qint64 area = qint64(w) * h;
        if (area > best) {
            best = area;
            bestW = w;
            bestH = h;
        }
    }
    resolutionX = bestW;
    resolutionY = bestH;
}

void CameraCap::slot_preview_timer()
{
    // One thumbnail at a time. Returning without a request does not break the preview while a
    // reply is pending, because that reply arms the timer when it finishes.
    if (networkBaseUrl.isEmpty() || !network || thumbReply)
        return;
    thumbBytes.clear();
    thumbReply = Get(thumbRequest, "/streamJpg/2");
    connect(thumbReply, &QNetworkReply::downloadProgress, this, &CameraCap::downloadProgress);
    connect(thumbReply, &QNetworkReply::readyRead, this, &CameraCap::thumb_downloadHttpReadyRead);
    connect(thumbReply, &QNetworkReply::finished, this, &CameraCap::thumb_downloadFinished);
    connect(thumbReply, &QNetworkReply::errorOccurred, this, &CameraCap::thumb_downloadError);
}

// Partial progress is ignored; a picture is decoded only once its reply has finished.
void CameraCap::downloadProgress(qint64, qint64) {}

void CameraCap::thumb_downloadHttpReadyRead()
{
    if (!thumbReply)
        return;
    thumbBytes.append(thumbReply->readAll());
    // The buffer is emptied before the abort because abort runs the error and finished handlers,
    // which clear thumbReply. Nothing after that call may use the pointer.
    if (thumbBytes.size() > kMaxFrameBytes) {
        thumbBytes.clear();
        thumbReply->abort();
    }
}

void CameraCap::thumb_downloadError(QNetworkReply::NetworkError)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (DebugLogging && reply)
        qCDebug(lcKerfXpert) << "thumb_downloadError:" << reply->errorString();
    thumbBytes.clear();
    if (networkPreviewRunning)
        ShowThumbnailText(QCoreApplication::translate("CameraCap", "The network camera does not answer"));
}

void CameraCap::thumb_downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply)
        reply->deleteLater();
    // Only the current request is cleared, so a late signal from an older reply cannot drop a
    // newer one.
    if (reply == thumbReply)
        thumbReply = nullptr;
    const QImage image = DecodeFrame(thumbBytes);
    thumbBytes.clear();
    // After a failure the image is null, so the message set by thumb_downloadError stays visible
    // until the next good frame replaces it.
    if (networkPreviewRunning && !image.isNull() && viewHost) {
        viewHost->setCurrentIndex(1);
        if (QWidget *page = viewHost->widget(1)) {
            if (auto *label = page->findChild<QLabel *>()) {
                label->setScaledContents(true);
                label->setPixmap(QPixmap::fromImage(image));
                // A label showing a pixmap otherwise asks for at least the pixmap's size, which
                // would keep the window from shrinking.
                label->setMinimumSize(1, 1);
            }
        }
    }
    // Armed after failures too, so the preview keeps retrying and recovers by itself when the
    // camera answers again. Close and Deinit end the chain by clearing these conditions.
    if (networkPreviewRunning && viewHost && !networkBaseUrl.isEmpty()) {
        previewTimer.setSingleShot(true);
        previewTimer.start(200);
    }
}

void CameraCap::ShowThumbnailText(const QString &text)
{
    if (!viewHost)
        return;
    viewHost->setCurrentIndex(1);
    if (QWidget *page = viewHost->widget(1))
        if (auto *label = page->findChild<QLabel *>())
            label->setText(text);
}

void CameraCap::capture_downloadHttpReadyRead()
{
    if (!frameReply)
        return;
    frameBytes.append(frameReply->readAll());
    if (frameBytes.size() > kMaxFrameBytes) {
        // As with thumbnails, abort leads straight into the error and finished handlers, so an
        // oversized frame is reported as a failed download and never decoded.
        frameBytes.clear();
        frameReply->abort();
    }
}

void CameraCap::capture_downloadError(QNetworkReply::NetworkError)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    const QString text = reply ? reply->errorString() : QString();
    qCDebug(lcKerfXpert) << "capture_downloadError" << text;
    // Qt emits finished after this signal. With the buffer empty that handler delivers no image,
    // and it sees the reply's error and adds no second message. It does send readyForCapture(true)
    // again, so listeners must accept the repeat.
    frameBytes.clear();
    emit displayCaptureError(QCoreApplication::translate("CameraCap", "The network camera did not deliver a frame: %1").arg(text));
    emit readyForCapture(true);
}

void CameraCap::capture_downloadFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (reply)
        reply->deleteLater();
    if (reply == frameReply)
        frameReply = nullptr;
    const bool failed = reply && reply->error() != QNetworkReply::NoError;
    // The bytes are taken over and the member emptied before any signal goes out, so a listener
    // that starts another capture from its slot does not have its buffer cleared by this method.
    const QByteArray bytes = frameBytes;
    frameBytes.clear();
    const QImage image = DecodeFrame(bytes);
    if (!image.isNull()) {
        emit processCapturedImage(nextCaptureId, image);
        ++nextCaptureId;
    } else if (!failed) {
        emit displayCaptureError(QCoreApplication::translate("CameraCap", "The network camera sent a frame that is not a readable image"));
    }
    emit readyForCapture(true);
}

bool CameraCap::GetExposureRange(int &minimum, int &maximum, int &value, bool &manual) const
{
    // Without a Qt camera there is no exposure control, so network cameras return false and the
    // output arguments stay untouched.
    QCameraExposure *exposure = qtCamera ? qtCamera->exposure() : nullptr;
    if (!exposure || !exposure->isAvailable())
        return false;
    minimum = -kSliderLimit;
    maximum = kSliderLimit;
    // Converts EV to slider steps: a compensation of 0.5 EV gives 0.5 / 0.01 = 50.
    value = int(qRound(exposure->exposureCompensation() / kEvPerStep));
    manual = exposure->exposureMode() == QCameraExposure::ExposureManual;
    return true;
}

bool CameraCap::GetBrightnessRange(int &minimum, int &maximum, int &value, bool &manual) const
{
    QCameraImageProcessing *processing = qtCamera ? qtCamera->imageProcessing() : nullptr;
    if (!processing || !processing->isAvailable())
        return false;
    minimum = -kSliderLimit;
    maximum = kSliderLimit;
    value = int(qRound(processing->brightness() / kBrightnessPerStep));
    // Automatic is stored as brightness 0, as SetBrightness writes it, so a non-zero value is read
    // as manual. A manual setting of 0 therefore reads back as automatic.
    manual = processing->brightness() != 0.0;
    return true;
}

bool CameraCap::SetExposure(int value, bool manual)
{
    QCameraExposure *exposure = qtCamera ? qtCamera->exposure() : nullptr;
    if (!exposure || !exposure->isAvailable())
        return false;
    const auto mode = manual ? QCameraExposure::ExposureManual : QCameraExposure::ExposureAuto;
    // Checked before anything is changed, so an unsupported mode leaves the camera's current
    // exposure as it was.
    if (!exposure->isExposureModeSupported(mode))
        return false;
    exposure->setExposureMode(mode);
    // A slider value of 150 becomes 1.5 EV. In automatic mode the value is ignored and the
    // compensation returns to 0.
    exposure->setExposureCompensation(manual ? value * kEvPerStep : 0.0);
    qCDebug(lcKerfXpert) << "Set Exposure succeeded - min:" << -kSliderLimit << "max:" << kSliderLimit;
    return true;
}

bool CameraCap::SetBrightness(int value, bool manual)
{
    QCameraImageProcessing *processing = qtCamera ? qtCamera->imageProcessing() : nullptr;
    if (!processing || !processing->isAvailable())
        return false;
    // Qt's neutral brightness is the camera's automatic one.
    processing->setBrightness(manual ? qBound(-1.0, value * kBrightnessPerStep, 1.0) : 0.0);
    qCDebug(lcKerfXpert) << "Set Brightness succeeded - min:" << -kSliderLimit << "max:" << kSliderLimit;
    return true;
}

void CameraCap::HandlePowerMessage(quintptr, qintptr) {}
