/*
 * Runs the dock that picks a camera, shows its preview and passes exposure, brightness and overlay
 * opacity on. A new choice in the camera list leads to ConnectCamera or DisconnectCamera; both
 * work on the shared CameraCap object, whose signals come back to the slots here and switch the
 * capture buttons. While code fills the list or the sliders, the refreshing flag keeps the change
 * slots from acting as if the user had done it. The device, the protocol, the file dialog, the
 * capture action and the overlay are reached through replaceable hooks that may be empty.
 */
#include "ui/camera/CameraControlWidget.h"

#include "core/base/GlobalFlags.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "ui/camera/CameraCap.h"
#include "ui/platform/FileDialog.h"
#include "ui/widgets/QDynamicComboBox.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QCameraViewfinder>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

// A list entry without data, such as "None", yields an invalid variant and so a default KXCamInfo
// with an empty id, not an error.
KXCamInfo KXCamInfo::FromVariant(const QVariant &value)
{
    if (value.canConvert<KXCamInfo>())
        return value.value<KXCamInfo>();
    return {};
}

namespace {

QDoubleSpinBox *AdjustBox(QWidget *parent, const char *name, double limit, const char *suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setRange(-limit, limit);
    box->setSingleStep(0.5);
    box->setValue(0);
    box->setSuffix(QLatin1String(suffix));
    return box;
}

QLabel *RightLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

CameraControlWidget::CameraControlWidget(QWidget *parent) : QDockWidget(parent)
{
    qRegisterMetaType<KXCamInfo>("KXCamInfo");
    SetBuiltInLens(lens);
    BuildForm();
    pbSave->setEnabled(true);
    pbTrace->setEnabled(false);
    pbUpdateOverlay->setEnabled(false);
    // These stay hidden until SetupControl learns that the opened camera offers the setting.
    for (QWidget *w : {static_cast<QWidget *>(cbAutoExposure), static_cast<QWidget *>(hsExposure),
                       static_cast<QWidget *>(cbAutoBrightness), static_cast<QWidget *>(hsBrightness)}) {
        w->hide();
        w->setEnabled(false);
    }
    // Comes last on purpose: the widgets need their object names first, and the check boxes ticked
    // in BuildForm must not run their stateChanged slots during construction.
    QMetaObject::connectSlotsByName(this);
}

CameraControlWidget::~CameraControlWidget()
{
    // The window's hooks may already be gone (the dock dies with its window).
    enableCaptureAction = nullptr;
    setOverlayOpacity = nullptr;
    currentDevice = nullptr;
    currentProtocol = nullptr;
    canvas = nullptr;
    // Must follow the clearing above, because it calls SetCaptureButtons, which would call the
    // enableCaptureAction hook. The buttons it touches still exist: Qt deletes child widgets only
    // after this body has run.
    DisconnectCamera();
}

void CameraControlWidget::BuildForm()
{
    setObjectName(QStringLiteral("CameraControlWidget"));
    resize(323, 386);
    setContextMenuPolicy(Qt::CustomContextMenu);
    actionExport_Camera_Settings = new QAction(QIcon(QStringLiteral(":/res/icons/export-icon.png")), QString(), this);
    actionExport_Camera_Settings->setObjectName(QStringLiteral("actionExport_Camera_Settings"));
    actionImport_Camera_Settings = new QAction(QIcon(QStringLiteral(":/res/icons/import-icon.png")), QString(), this);
    actionImport_Camera_Settings->setObjectName(QStringLiteral("actionImport_Camera_Settings"));

    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *outer = new QVBoxLayout(contents);
    outer->setSpacing(2);
    outer->setContentsMargins(4, 4, 4, 4);

    auto *cameraRow = new QHBoxLayout;
    lblCamera = RightLabel(contents, "lblCamera");
    cbCamera = new QDynamicComboBox(contents);
    cbCamera->setObjectName(QStringLiteral("cbCamera"));
    cameraRow->addWidget(lblCamera, 1);
    cameraRow->addWidget(cbCamera, 2);
    outer->addLayout(cameraRow);

    auto *buttons = new QHBoxLayout;
    auto button = [contents, buttons](const char *name) {
        auto *b = new QPushButton(contents);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    pbUpdateOverlay = button("pbUpdateOverlay");
    pbTrace = button("pbTrace");
    pbSave = button("pbSave");
    pbSave->setMinimumWidth(24);
    outer->addLayout(buttons);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    auto check = [contents](const char *name) {
        auto *c = new QCheckBox(contents);
        c->setObjectName(QLatin1String(name));
        c->setChecked(true);
        return c;
    };
    auto slider = [contents](const char *name) {
        auto *s = new QSlider(Qt::Horizontal, contents);
        s->setObjectName(QLatin1String(name));
        // A provisional range; SetupControl replaces it with the camera's own.
        s->setRange(-200, 200);
        return s;
    };
    cbAutoExposure = check("cbAutoExposure");
    hsExposure = slider("hsExposure");
    cbAutoBrightness = check("cbAutoBrightness");
    hsBrightness = slider("hsBrightness");
    grid->addWidget(cbAutoExposure, 0, 0);
    grid->addWidget(hsExposure, 1, 0);
    grid->addWidget(cbAutoBrightness, 0, 1);
    grid->addWidget(hsBrightness, 1, 1);
    outer->addLayout(grid);

    // A check box, then two labelled adjustment entries.
    auto adjustRow = [contents, outer](QCheckBox *box, QLabel *&l1, const char *n1, QDoubleSpinBox *&b1,
                                       const char *m1, QLabel *&l2, const char *n2, QDoubleSpinBox *&b2,
                                       const char *m2, double limit, const char *suffix) {
        l1 = RightLabel(contents, n1);
        b1 = AdjustBox(contents, m1, limit, suffix);
        l2 = RightLabel(contents, n2);
        b2 = AdjustBox(contents, m2, limit, suffix);
        auto *row = new QHBoxLayout;
        for (QWidget *w : std::initializer_list<QWidget *>{box, l1, b1, l2, b2})
            row->addWidget(w);
        outer->addLayout(row);
    };
    cbFade = check("cbFade");
    // The check box is passed by value and so must be created beforehand, while the label and box
    // arguments are references to the class's pointers, which the lambda fills in.
    adjustRow(cbFade, label, "label", sbWidth, "sbWidth", label_2, "label_2", sbHeight, "sbHeight", 50, "%");
    cbShowBackground = check("cbShowBackground");
    adjustRow(cbShowBackground, label_3, "label_3", sbXShift, "sbXShift", label_5, "label_5", sbYShift, "sbYShift",
              500, " mm");

    lblStatus = new QLabel(contents);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    outer->addWidget(lblStatus);

    // CameraCap gets this stack when a camera is opened. Page 0 holds the viewfinder and page 1 a
    // plain label; the stack takes ownership of both pages, which are created without a parent.
    swPreviewStack = new QStackedWidget(contents);
    swPreviewStack->setObjectName(QStringLiteral("swPreviewStack"));
    pg1_CamView = new QWidget;
    pg1_CamView->setObjectName(QStringLiteral("pg1_CamView"));
    auto *viewLayout = new QVBoxLayout(pg1_CamView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    cvViewfinder = new QCameraViewfinder(pg1_CamView);
    cvViewfinder->setObjectName(QStringLiteral("cvViewfinder"));
    cvViewfinder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewLayout->addWidget(cvViewfinder);
    swPreviewStack->addWidget(pg1_CamView);
    pg2_Label = new QWidget;
    pg2_Label->setObjectName(QStringLiteral("pg2_Label"));
    auto *labelLayout = new QVBoxLayout(pg2_Label);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    lblImg = new QLabel(pg2_Label);
    lblImg->setObjectName(QStringLiteral("lblImg"));
    labelLayout->addWidget(lblImg);
    swPreviewStack->addWidget(pg2_Label);
    outer->addWidget(swPreviewStack, 1);

    setWidget(contents);
    Retranslate();
}

// Sets the texts in one place, so it can run again after a language change. It needs the complete
// form, hence its place at the end of BuildForm. A later call also wipes the current status
// message and whatever lblImg shows.
void CameraControlWidget::Retranslate()
{
    setWindowTitle(QCoreApplication::translate("CameraControlWidget", "Camera Control"));
    actionExport_Camera_Settings->setText(QCoreApplication::translate("CameraControlWidget", "Export Camera Settings"));
    actionImport_Camera_Settings->setText(QCoreApplication::translate("CameraControlWidget", "Import Camera Settings"));
    lblCamera->setText(QCoreApplication::translate("CameraControlWidget", "Camera:"));
    pbUpdateOverlay->setText(QCoreApplication::translate("CameraControlWidget", "Update Overlay"));
    pbUpdateOverlay->setToolTip(QCoreApplication::translate("CameraControlWidget", "Update the background camera capture"));
    pbTrace->setText(QCoreApplication::translate("CameraControlWidget", "Trace"));
    pbTrace->setToolTip(QCoreApplication::translate("CameraControlWidget", "Capture then trace the captured camera image"));
    pbSave->setText(QCoreApplication::translate("CameraControlWidget", "Save Settings"));
    pbSave->setToolTip(QCoreApplication::translate("CameraControlWidget", "Save the Shift and Size adjustments"));
    cbAutoExposure->setText(QCoreApplication::translate("CameraControlWidget", "Auto Exposure"));
    cbAutoBrightness->setText(QCoreApplication::translate("CameraControlWidget", "Auto Brightness"));
    cbFade->setText(QCoreApplication::translate("CameraControlWidget", "Fade"));
    cbFade->setToolTip(QCoreApplication::translate("CameraControlWidget", "Fade the background camera image, making it easier to see your project.\n"
                          "Turn this off to get a clearer camera image"));
    const struct
    {
        QLabel *label;
        QDoubleSpinBox *box;
        const char *text;
        const char *tip;
    } adjust[] = {
        {label, sbWidth, "Width", "Scale the camera capture horizontally to fine tune placement, if necessary"},
        {label_2, sbHeight, "Height", "Scale the camera capture vertically to fine tune placement, if necessary"},
        {label_3, sbXShift, "X Shift", "Shift the camera capture horizontally to fine tune placement, if necessary"},
        {label_5, sbYShift, "Y Shift", "Shift the camera capture vertically to fine tune placement, if necessary"},
    };
    for (const auto &a : adjust) {
        a.label->setText(QCoreApplication::translate("CameraControlWidget", a.text));
        a.label->setToolTip(QCoreApplication::translate("CameraControlWidget", a.tip));
        a.box->setToolTip(QCoreApplication::translate("CameraControlWidget", a.tip));
    }
    cbShowBackground->setText(QCoreApplication::translate("CameraControlWidget", "Show"));
    cbShowBackground->setToolTip(QCoreApplication::translate("CameraControlWidget", "Toggle to show or hide the background camera capture image."));
    lblStatus->clear();
    lblImg->clear();
}

// The hook wins over the program's current device. The result can be null, so callers check it.
DeviceProfile *CameraControlWidget::Device() const
{
    return currentDevice ? currentDevice() : PrefsAppLink::CurrentDevice();
}

Protocol *CameraControlWidget::CurrentProtocol() const
{
    return currentProtocol ? currentProtocol() : App().CurrentProtocol;
}

QStringList CameraControlWidget::ChooseFile(const QString &caption, const QString &filter, const QString &directory,
                                            FileDialogMode mode, const QString &suffix)
{
    if (chooseFile)
        return chooseFile(caption, filter, directory, mode, suffix);
    return ShowFileDialog(this, caption, filter, directory, mode, QString(), suffix);
}

// Switches the three buttons and the window's capture action together: off in DisconnectCamera,
// then as CameraCap reports readiness. The hook is tested first because calling an empty
// std::function throws.
void CameraControlWidget::SetCaptureButtons(bool on)
{
    pbUpdateOverlay->setEnabled(on);
    pbTrace->setEnabled(on);
    pbSave->setEnabled(on);
    if (enableCaptureAction)
        enableCaptureAction(on);
}

// The callers here use 0 for hidden, 0.5 for faded and 1 for full strength.
void CameraControlWidget::SetOpacity(float opacity)
{
    if (setOverlayOpacity)
        setOverlayOpacity(opacity);
}

void CameraControlWidget::RefreshCameraList()
{
    // Clearing and refilling the list changes its index several times; without the flag each
    // change would disconnect or connect a camera. It is a plain flag, not a counter, so this must
    // not run inside the guarded part of ConnectCamera, or the reset below would end that guard
    // early.
    refreshing = true;
    int noted = qMax(0, cbCamera->currentIndex());
    const QVariant current = cbCamera->currentData();
    const QString notedId = current.isValid() ? KXCamInfo::FromVariant(current).id : QString();
    const bool hadCamera = current.isValid();
    cbCamera->clear();
    // "None" carries no data. An invalid currentData is therefore the mark for "no camera"
    // throughout, and cameras start at index 1.
    cbCamera->addItem(QStringLiteral("None"));
    const int count = CameraCap::Instance().EnumerateCameras();
    int foundAt = -1;
    bool notedCounts = true;
    for (int i = 0; i < count; ++i) {
        const KXCamInfo info{CameraCap::Instance().CameraName(i), CameraCap::Instance().CameraId(i)};
        qCDebug(lcKerfXpert) << info.name << info.id;
        cbCamera->addItem(info.name, QVariant::fromValue(info));
        const int index = cbCamera->count() - 1;
        if (hadCamera && info.id == notedId && foundAt < 0)
            foundAt = index;
        // Checks whether the old position now holds a different camera. Say B was chosen at index
        // 2 and the new list is None, A, C, B: index 2 holds C, so notedCounts turns false and
        // foundAt, which is 3, is used.
        if (index == noted && (!hadCamera || info.id != notedId))
            notedCounts = false;
    }
    // The same camera stays chosen; with no match the previous position does.
    if (noted >= cbCamera->count())
        noted = 0;
    cbCamera->setCurrentIndex(notedCounts ? noted : (foundAt >= 0 ? foundAt : noted));
    refreshing = false;
}

// An empty id does nothing, and an unknown one leaves the selection as RefreshCameraList set it.
// The step through "None" may clear the device's LastCamera before the second change writes it
// again; cameraId is not read after that step, so it may refer to that same field.
void CameraControlWidget::SelectCameraById(const QString &cameraId)
{
    if (cameraId.isEmpty())
        return;
    RefreshCameraList();
    for (int i = 1; i < cbCamera->count(); ++i) {
        if (KXCamInfo::FromVariant(cbCamera->itemData(i)).id == cameraId) {
            qCDebug(lcKerfXpert) << "Setting camera to " << cameraId;
            // Through "None" first, so that the choice always connects.
            cbCamera->setCurrentIndex(0);
            cbCamera->setCurrentIndex(i);
            return;
        }
    }
    qCDebug(lcKerfXpert) << "Unable to find camera" << cameraId;
}

// Disconnecting first removes the old signal connections; otherwise each reconnect would add
// another set and the slots would run several times per signal. The new ones are made before the
// camera is opened, so signals sent while it opens are not missed.
void CameraControlWidget::ConnectCamera(const KXCamInfo &camera)
{
    DisconnectCamera();
    CameraCap &cap = CameraCap::Instance();
    connect(&cap, &CameraCap::readyForCapture, this, &CameraControlWidget::readyForCapture);
    connect(&cap, &CameraCap::processCapturedImage, this, &CameraControlWidget::processCapturedImage);
    connect(&cap, &CameraCap::imageSaved, this, &CameraControlWidget::imageSaved);
    connect(&cap, &CameraCap::displayCaptureError, this, &CameraControlWidget::DisplayCaptureError);
    const bool opened = cap.OpenByName(camera.id, swPreviewStack);
    LoadCameraSettings();
    // Setting up the sliders sends valueChanged. Without the flag, on_hsExposure_valueChanged
    // would answer with SetExposure(value, true) and turn a camera on automatic exposure to
    // manual.
    refreshing = true;
    int minimum = 0, maximum = 0, value = 0;
    bool manual = false;
    // When the open failed the ranges are not queried, and SetupControl hides the controls without
    // looking at the numbers.
    const bool exposure = opened && cap.GetExposureRange(minimum, maximum, value, manual);
    SetupControl(exposure, minimum, maximum, value, manual, cbAutoExposure, hsExposure);
    const bool brightness = opened && cap.GetBrightnessRange(minimum, maximum, value, manual);
    SetupControl(brightness, minimum, maximum, value, manual, cbAutoBrightness, hsBrightness);
    refreshing = false;
    if (opened)
        cap.StartPreview();
    else if (!camera.id.isEmpty())
        lblStatus->setText(tr("The camera \"%1\" could not be opened").arg(camera.name));
    lens.SetFisheye(state.fisheye);
}

void CameraControlWidget::SetupControl(bool available, int minimum, int maximum, int value, bool manual,
                                       QCheckBox *autoBox, QSlider *slider)
{
    autoBox->setVisible(available);
    slider->setVisible(available);
    if (!available) {
        autoBox->setEnabled(false);
        slider->setEnabled(false);
        return;
    }
    // The range goes first because setValue clamps to the range in force: with the initial -200 to
    // 200, a value of 500 would end up as 200.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    autoBox->setEnabled(true);
    autoBox->setChecked(!manual);
    // The slider can be moved only in manual mode. With value 40 and manual false, it shows 40
    // greyed out and the Auto box is ticked.
    slider->setEnabled(manual);
}

// Opens the chosen camera afresh without touching the device's LastCamera. With "None" chosen the
// id is empty, and a failed open then shows no message.
void CameraControlWidget::ReconnectCurrentCamera()
{
    ConnectCamera(KXCamInfo::FromVariant(cbCamera->currentData()));
}

void CameraControlWidget::on_hsExposure_valueChanged(int value)
{
    if (refreshing)
        return;
    qCDebug(lcKerfXpert) << "set exposure to" << value;
    CameraCap::Instance().SetExposure(value, true);
}

// The slider's position is sent in both directions: unticking Auto at 40 calls SetExposure(40,
// true), so manual mode starts from the value on show, and ticking it calls SetExposure(40,
// false).
void CameraControlWidget::on_cbAutoExposure_stateChanged(int)
{
    if (refreshing)
        return;
    const bool automatic = cbAutoExposure->isChecked();
    hsExposure->setEnabled(!automatic);
    CameraCap::Instance().SetExposure(hsExposure->value(), !automatic);
}

void CameraControlWidget::on_hsBrightness_valueChanged(int value)
{
    if (refreshing)
        return;
    qCDebug(lcKerfXpert) << "set brightness to" << value;
    CameraCap::Instance().SetBrightness(value, true);
}

void CameraControlWidget::on_cbAutoBrightness_stateChanged(int)
{
    if (refreshing)
        return;
    const bool automatic = cbAutoBrightness->isChecked();
    hsBrightness->setEnabled(!automatic);
    CameraCap::Instance().SetBrightness(hsBrightness->value(), !automatic);
}

// Also runs when nothing is connected, as on the first ConnectCamera. The buttons are switched off
// after Close, so a readiness signal sent during closing cannot leave them on; only then are all
// connections from CameraCap to this dock cut.
void CameraControlWidget::DisconnectCamera()
{
    CameraCap &cap = CameraCap::Instance();
    cap.Close();
    SetCaptureButtons(false);
    disconnect(&cap, nullptr, this, nullptr);
}

void CameraControlWidget::on_cbCamera_currentIndexChanged(int)
{
    if (refreshing)
        return;
    const QVariant data = cbCamera->currentData();
    DeviceProfile *device = Device();
    if (data.isValid()) {
        const KXCamInfo info = KXCamInfo::FromVariant(data);
        ConnectCamera(info);
        // Remembered even if the camera failed to open, since ConnectCamera returns no result.
        if (device)
            device->LastCamera = info.id;
    } else {
        DisconnectCamera();
        if (device)
            device->LastCamera.clear();
    }
}

void CameraControlWidget::readyForCapture(bool ready)
{
    SetCaptureButtons(ready);
}

// The file a capture leaves on disk is deleted, not kept; the picture itself arrives through
// processCapturedImage. An empty name skips the deletion but still ends the pending capture.
void CameraControlWidget::imageSaved(int, QString filename)
{
    if (!filename.isEmpty() && QFile::exists(filename))
        QFile::remove(filename);
    capturePending = false;
}

// Looks for cameras each time the list drops down, so one plugged in meanwhile appears.
void CameraControlWidget::on_cbCamera_popupShown()
{
    RefreshCameraList();
}

// Changing Fade while the overlay is hidden also brings it back: ticking "Show" runs its own slot,
// which picks 0.5 or 1 from the new Fade state.
void CameraControlWidget::on_cbFade_stateChanged(int)
{
    // Checking "Show" reports the opacity itself; otherwise report it here.
    if (!cbShowBackground->isChecked())
        cbShowBackground->setChecked(true);
    else
        SetOpacity(cbFade->isChecked() ? 0.5f : 1.0f);
}

void CameraControlWidget::on_cbShowBackground_stateChanged(int)
{
    if (!cbShowBackground->isChecked())
        SetOpacity(0.0f);
    else
        SetOpacity(cbFade->isChecked() ? 0.5f : 1.0f);
}

void CameraControlWidget::DisplayCameraError() {}

void CameraControlWidget::DisplayCaptureError(QString message)
{
    qCDebug(lcKerfXpert) << "Capture error:" << message;
    // Shown as well: a camera that stopped answering must not look like one still working.
    lblStatus->setText(message);
    // Read before capturePending is cleared, or it would always be false. An error that arrives
    // with no capture under way, such as one from the preview, thus does not count as a failed
    // capture.
    captureFailed = capturePending;
    capturePending = false;
}
