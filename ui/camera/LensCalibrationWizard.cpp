/*
 * Runs a three-page dialog whose state is the index of stackedWidget: 0 chooses the camera, 1
 * captures the card, 2 finishes. The button slots change that index or the number of images kept
 * in lens, then UpdatePage brings pictures and buttons into line. Frames come back from the shared
 * CameraCap as signals; processCapturedImage hands them to lens and unlocks Next by the score. A
 * preset fills the same lens object instead, so the accepted handler stores either result in one
 * way. SetProtocol has to be called before the first show, which reads the protocol's name.
 */
#include "ui/camera/LensCalibrationWizard.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"
#include "geometry/camera/CameraSettings.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"

#include <QCameraViewfinder>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kContext[] = "LensCalibrationWizard";
// Compared with Protocol::GetName for equality, both to choose the pictures and to choose where
// lens data is written, so it must match that name to the letter.
const char kVantorex2[] = "Vantorex 2 / Core";
const char kPatternPage[] = "https://docs.kerfxpert.com/camera/circle-pattern";

// Without preferences the answer is false, so the image counts as unrotated.
bool Rotate90()
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs && prefs->CameraRotate90;
}

void Log(const QString &text)
{
    qCDebug(lcKerfXpert).noquote() << text;
}

// The parent owns the label. The object name is more than decoration: connectSlotsByName uses it
// to find the sender, as for label_8 and on_label_8_linkActivated.
QLabel *NamedLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// The widgets must exist before the camera signals are connected, because the slots use them
// without null checks.
LensCalibrationWizard::LensCalibrationWizard(QWidget *parent) : QDialog(parent)
{
    // Registers the compiled-in resources, which a linker can drop when they sit in a static
    // library. It comes before SetupUi, which already loads a picture from them.
    Q_INIT_RESOURCE(LensCalibrationResources);
    qRegisterMetaType<KXCamInfo>("KXCamInfo");
    BuildPresets();
    SetupUi();
    CameraCap &cap = CameraCap::Instance();
    connect(&cap, &CameraCap::readyForCapture, this, &LensCalibrationWizard::readyForCapture);
    connect(&cap, &CameraCap::processCapturedImage, this, &LensCalibrationWizard::processCapturedImage);
    connect(&cap, &CameraCap::imageSaved, this, &LensCalibrationWizard::imageSaved);
    // A frame that never comes (the camera went away) is said, and Capture is offered again.
    connect(&cap, &CameraCap::displayCaptureError, this, &LensCalibrationWizard::DisplayCaptureError);
}

// Child widgets are deleted only later, in the base class destructor, so CloseCamera can still
// reach the buttons and the preset list here.
LensCalibrationWizard::~LensCalibrationWizard()
{
    // Only a camera this dialog opened is closed: the opener may have its own open by now.
    if (cameraOpen)
        CloseCamera();
}

// The position in this vector is the preset's identity: FillPresetList stores it as item data and
// LoadPreset looks it up again. The first row below gets index 1 and the file
// ":/res/lenses/kx5mp_160_fisheye.kxcm".
void LensCalibrationWizard::BuildPresets()
{
    presets.clear();
    // Index 0 must stay the "no preset" entry. on_pbNext_clicked takes 0 as a request for full
    // calibration, and the zero width makes FillPresetList offer it for each resolution.
    presets.append({QCoreApplication::translate("LensCalibrationWizard", "(None - do full calibration)"), 0, 0, QString()});
    // Twelve rows give the indexes 1 to 12. LoadPreset has the same 12 as its upper bound, so an
    // added row also needs that bound raised.
    const struct
    {
        const char *label;
        int width, height;
        const char *file;
    } rows[] = {
        {"KX Camera 5MP 160 (fisheye)", 2592, 1944, "kx5mp_160_fisheye"},
        {"KX Camera 5MP 120 (fisheye)", 2592, 1944, "kx5mp_120_fisheye"},
        {"KX Camera 5MP 90 (standard)", 2592, 1944, "kx5mp_90_standard"},
        {"KX Camera 5MP 70 (standard)", 2592, 1944, "kx5mp_70_standard"},
        {"KX Head Camera 5MP (standard)", 2592, 1944, "kx5mp_head_standard"},
        {"KX Overhead Camera 5MP Gen 2 (fisheye)", 2592, 1944, "kx5mp_gen2_fisheye"},
        {"KX Camera 4K 160 (fisheye)", 3840, 2160, "kx4k_160_fisheye"},
        {"KX Camera 4K 120 (fisheye)", 3840, 2160, "kx4k_120_fisheye"},
        {"KX Camera 4K 90 (standard)", 3840, 2160, "kx4k_90_standard"},
        {"KX Camera 4K 60 (standard)", 3840, 2160, "kx4k_60_standard"},
        {"KX Camera 8MP 150 (fisheye)", 3264, 2448, "kx8mp_150_fisheye"},
        {"KX Camera 8MP 90 (standard)", 3264, 2448, "kx8mp_90_standard"},
    };
    for (const auto &r : rows)
        presets.append({QString::fromLatin1(r.label), r.width, r.height,
                        QStringLiteral(":/res/lenses/%1.kxcm").arg(QLatin1String(r.file))});
}

// Builds the form by hand. Object names equal the member names because the on_<name>_<signal>
// slots are wired by name at the end.
void LensCalibrationWizard::SetupUi()
{
    // The dialog needs this name itself: on_LensCalibrationWizard_accepted is connected to the
    // dialog's own accepted signal through it.
    setObjectName(QStringLiteral("LensCalibrationWizard"));
    resize(871, 557);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);

    auto *left = new QVBoxLayout;
    auto *pictures = new QHBoxLayout;
    lblCaptureAngle = NamedLabel(this, "lblCaptureAngle");
    lblCaptureAngle->setFixedSize(190, 120);
    lblCaptureAngle->setScaledContents(true);
    lblCaptureAngle->setPixmap(QPixmap(QStringLiteral(":/res/graphics/capture_angle.png")));
    lblTicTac = NamedLabel(this, "lblTicTac");
    lblTicTac->setMinimumSize(160, 120);
    lblTicTac->setMaximumSize(360, 120);
    lblTicTac->setAlignment(Qt::AlignCenter);
    // UpdatePage scales the picture itself to keep its proportions; letting the label stretch it
    // would distort the card.
    lblTicTac->setScaledContents(false);
    pictures->addWidget(lblCaptureAngle);
    pictures->addWidget(lblTicTac);
    left->addLayout(pictures);
    label_2 = NamedLabel(this, "label_2");
    left->addWidget(label_2);
    swPreview = new QStackedWidget(this);
    swPreview->setObjectName(QStringLiteral("swPreview"));
    // Created without a parent; adding the page to the stacked widget below gives it its owner.
    // The same goes for the other pages.
    pg1_CamView = new QWidget;
    pg1_CamView->setObjectName(QStringLiteral("pg1_CamView"));
    auto *viewLayout = new QVBoxLayout(pg1_CamView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    camView = new QCameraViewfinder(pg1_CamView);
    camView->setObjectName(QStringLiteral("camView"));
    camView->setMinimumSize(320, 240);
    camView->setMaximumSize(400, 300);
    viewLayout->addWidget(camView);
    pg2_Label = new QWidget;
    pg2_Label->setObjectName(QStringLiteral("pg2_Label"));
    auto *labelLayout = new QVBoxLayout(pg2_Label);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    lblImage = NamedLabel(pg2_Label, "lblImage");
    labelLayout->addWidget(lblImage);
    swPreview->addWidget(pg1_CamView);
    swPreview->addWidget(pg2_Label);
    swPreview->setMinimumSize(320, 240);
    swPreview->setMaximumSize(400, 300);
    left->addWidget(swPreview);
    left->addStretch(1);
    outer->addLayout(left);

    auto *right = new QVBoxLayout;
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    page_0 = new QWidget;
    page_0->setObjectName(QStringLiteral("page_0"));
    auto *p0 = new QVBoxLayout(page_0);
    label = NamedLabel(page_0, "label");
    p0->addWidget(label);
    lvCameras = new QListWidget(page_0);
    lvCameras->setObjectName(QStringLiteral("lvCameras"));
    p0->addWidget(lvCameras);
    rbStandardLens = new QRadioButton(page_0);
    rbStandardLens->setObjectName(QStringLiteral("rbStandardLens"));
    rbFisheyeLens = new QRadioButton(page_0);
    rbFisheyeLens->setObjectName(QStringLiteral("rbFisheyeLens"));
    // Only the button's starting state. The fisheye member is not touched until Next is clicked or
    // a preset is loaded.
    rbFisheyeLens->setChecked(true);
    p0->addWidget(rbStandardLens);
    p0->addWidget(rbFisheyeLens);
    auto *hlPresets = new QHBoxLayout;
    hlPresets->setObjectName(QStringLiteral("hlPresets"));
    lblUsePreset = NamedLabel(page_0, "lblUsePreset");
    cbCameraPreset = new QComboBox(page_0);
    cbCameraPreset->setObjectName(QStringLiteral("cbCameraPreset"));
    hlPresets->addWidget(lblUsePreset);
    hlPresets->addWidget(cbCameraPreset, 1);
    p0->addLayout(hlPresets);
    lblUsePresetDesc = NamedLabel(page_0, "lblUsePresetDesc");
    lblUsePresetDesc->setWordWrap(true);
    p0->addWidget(lblUsePresetDesc);
    stackedWidget->addWidget(page_0);

    page_1 = new QWidget;
    page_1->setObjectName(QStringLiteral("page_1"));
    auto *p1 = new QVBoxLayout(page_1);
    label_3 = NamedLabel(page_1, "label_3");
    label_3->setTextFormat(Qt::PlainText);
    label_3->setWordWrap(true);
    p1->addWidget(label_3);
    label_8 = NamedLabel(page_1, "label_8");
    label_8->setTextFormat(Qt::RichText);
    label_8->setOpenExternalLinks(false); // on_label_8_linkActivated opens it
    label_8->setTextInteractionFlags(Qt::TextBrowserInteraction);
    p1->addWidget(label_8);
    pbCapture = new QPushButton(page_1);
    pbCapture->setObjectName(QStringLiteral("pbCapture"));
    p1->addWidget(pbCapture);
    lblCaptureStatus = NamedLabel(page_1, "lblCaptureStatus");
    lblCaptureStatus->setAlignment(Qt::AlignCenter);
    lblCaptureStatus->setWordWrap(true);
    p1->addWidget(lblCaptureStatus);
    cbHoneycombCheck = new QCheckBox(page_1);
    cbHoneycombCheck->setObjectName(QStringLiteral("cbHoneycombCheck"));
    cbHoneycombCheck->setChecked(true);
    p1->addWidget(cbHoneycombCheck);
    lblCapResult = NamedLabel(page_1, "lblCapResult");
    lblCapResult->setFixedSize(400, 300);
    // The label stretches its pixmap to the fixed 400 x 300 area.
    lblCapResult->setScaledContents(true);
    lblCapResult->setAlignment(Qt::AlignCenter);
    p1->addWidget(lblCapResult, 0, Qt::AlignHCenter);
    p1->addStretch(1);
    stackedWidget->addWidget(page_1);

    page_2 = new QWidget;
    page_2->setObjectName(QStringLiteral("page_2"));
    auto *p2 = new QVBoxLayout(page_2);
    label_5 = NamedLabel(page_2, "label_5");
    label_6 = NamedLabel(page_2, "label_6");
    label_7 = NamedLabel(page_2, "label_7");
    pbAlignCamera = new QPushButton(page_2);
    pbAlignCamera->setObjectName(QStringLiteral("pbAlignCamera"));
    p2->addWidget(label_5);
    p2->addWidget(label_6);
    p2->addWidget(label_7);
    p2->addWidget(pbAlignCamera, 0, Qt::AlignLeft);
    p2->addStretch(1);
    stackedWidget->addWidget(page_2);
    right->addWidget(stackedWidget, 1);

    auto *buttons = new QHBoxLayout;
    pbCancel = new QPushButton(this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbBack = new QPushButton(this);
    pbBack->setObjectName(QStringLiteral("pbBack"));
    pbNext = new QPushButton(this);
    pbNext->setObjectName(QStringLiteral("pbNext"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one of these three unintentionally.
    for (QPushButton *b : {pbCancel, pbBack, pbNext})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(pbCancel);
    buttons->addWidget(pbBack);
    buttons->addWidget(pbNext);
    right->addLayout(buttons);
    outer->addLayout(right, 1);

    RetranslateUi();
    stackedWidget->setCurrentIndex(0);
    // Must follow the creation and naming of all widgets, since only existing objects are matched.
    // Coming last, it also keeps the initial setChecked and page changes above from calling the
    // slots.
    QMetaObject::connectSlotsByName(this);
}

// Sets only texts. pbNext gets its first-page caption here; the navigation slots and
// processCapturedImage change it later to Finish, Skip or Next.
void LensCalibrationWizard::RetranslateUi()
{
    setWindowTitle(QCoreApplication::translate("LensCalibrationWizard", "Lens Calibration Wizard"));
    label_2->setText(QCoreApplication::translate("LensCalibrationWizard", "Camera view:"));
    label->setText(QCoreApplication::translate("LensCalibrationWizard", "Please select your camera from the list below:"));
    rbStandardLens->setText(QCoreApplication::translate("LensCalibrationWizard", "Standard Lens"));
    rbStandardLens->setToolTip(QCoreApplication::translate("LensCalibrationWizard", "Select this if your camera uses a standard, non distorting lens"));
    rbFisheyeLens->setText(QCoreApplication::translate("LensCalibrationWizard", "Fisheye Lens"));
    rbFisheyeLens->setToolTip(QCoreApplication::translate("LensCalibrationWizard", "Select this option if your camera has a high-distortion fisheye lens"));
    lblUsePreset->setText(QCoreApplication::translate("LensCalibrationWizard", "Use Preset:"));
    lblUsePresetDesc->setText(
        QCoreApplication::translate("LensCalibrationWizard", "You can use one of the presets if you have an official KerfXpert camera, though full calibration may "
           "give slightly better results.\n\nIf you wish to use a preset, choose the one for your camera type and "
           "lens, then click the 'Next' button below."));
    label_3->setText(QCoreApplication::translate("LensCalibrationWizard", "Place the \"circles pattern\" card in the camera view roughly as shown, and click "
                        "'Capture'. Try to get the lowest score possible - 0.3 or less is ideal.  With a score of "
                        "1.0 or less, you can click next to continue."));
    // The two-argument form of arg fills both places in one pass, so a percent sign in the address
    // cannot be mistaken for a placeholder.
    label_8->setText(QStringLiteral("<a href=\"%1\"><span style=\"text-decoration: underline; color:#0000ff;\">%2"
                                    "</span></a>")
                         .arg(QLatin1String(kPatternPage), QCoreApplication::translate("LensCalibrationWizard", "Click here to download the circle pattern image")));
    pbCapture->setText(QCoreApplication::translate("LensCalibrationWizard", "Capture", "Capture calibration image button"));
    cbHoneycombCheck->setText(QCoreApplication::translate("LensCalibrationWizard", "Honeycomb check enabled"));
    cbHoneycombCheck->setToolTip(QCoreApplication::translate("LensCalibrationWizard", "Turn this off if you keep getting \"Honeycomb visible\" but you do not have "
                                    "a honeycomb bed showing"));
    label_5->setText(QCoreApplication::translate("LensCalibrationWizard", "That's it!  You're finished!"));
    label_6->setText(QCoreApplication::translate("LensCalibrationWizard", "Click Finish to close the wizard and store your camera calibration"));
    label_7->setText(QCoreApplication::translate("LensCalibrationWizard", "We recommend that you run the camera alignment wizard next.\nClick the Align Camera button "
                        "below to go there next."));
    pbAlignCamera->setText(QCoreApplication::translate("LensCalibrationWizard", "Align Camera"));
    pbCancel->setText(QCoreApplication::translate("LensCalibrationWizard", "Cancel"));
    pbBack->setText(QCoreApplication::translate("LensCalibrationWizard", "Back"));
    pbNext->setText(QCoreApplication::translate("LensCalibrationWizard", "Next"));
}

// The setup runs on the first show only; a later show keeps the page, the camera list and the
// captures as they were.
void LensCalibrationWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown)
        return;
    // Fixed here for the dialog's lifetime: a protocol set after the first show does not change
    // the pictures or the camera preselection.
    vantorexMode = protocol && protocol->GetName() == QLatin1String(kVantorex2);
    CameraCap &cap = CameraCap::Instance();
    lvCameras->clear();
    lvCameras->addItem(QCoreApplication::translate("LensCalibrationWizard", "None"));
    const int count = cap.EnumerateCameras();
    // Row 0 is "None", so camera i sits in row i + 1. A preselect of 0 also means "no match yet",
    // which lets the first matching camera win: a match at i = 2 selects row 3.
    int preselect = 0;
    for (int i = 0; i < count; ++i) {
        const KXCamInfo info{cap.CameraName(i), cap.CameraId(i)};
        auto *item = new QListWidgetItem(info.name, lvCameras);
        item->setData(Qt::UserRole, QVariant::fromValue(info));
        if (vantorexMode && preselect == 0
            && (info.name == QLatin1String("VX2 Camera") || info.name == QLatin1String("PC Camera")))
            preselect = i + 1;
    }
    // Selecting the row triggers on_lvCameras_itemSelectionChanged, which opens the preselected
    // camera without a click from the user.
    lvCameras->setCurrentRow(preselect);
    shown = true;
    UpdatePage();
}

// Closes the previous camera before trying the next one. The "None" row carries no user data, so
// its invalid variant leaves the camera closed, while chosenCamera keeps the last id picked.
void LensCalibrationWizard::on_lvCameras_itemSelectionChanged()
{
    CameraCap &cap = CameraCap::Instance();
    QListWidgetItem *item = lvCameras->currentItem();
    const QVariant data = item ? item->data(Qt::UserRole) : QVariant();
    CloseCamera();
    if (data.isValid()) {
        chosenCamera = KXCamInfo::FromVariant(data).id;
        // The result is kept in cameraOpen because the destructor closes the shared CameraCap only
        // if this dialog has it open.
        cameraOpen = cap.OpenByName(chosenCamera, swPreview);
        if (cameraOpen)
            cap.StartPreview();
    }
    // Repeated after opening because the presets depend on the resolution, and the fill done by
    // CloseCamera ran without a camera.
    FillPresetList();
}

// Calls readyForCapture directly, so Next on the first page or Capture on the second is disabled
// at once, without waiting for a signal.
void LensCalibrationWizard::CloseCamera()
{
    CameraCap::Instance().Close();
    cameraOpen = false;
    readyForCapture(false);
}

// Rebuilds the list for the active camera and puts the choice back on entry 0. With no active
// camera, or with the 90 degree rotation on, the preset controls are hidden and the list stays
// empty.
void LensCalibrationWizard::FillPresetList()
{
    cbCameraPreset->clear();
    CameraCap &cap = CameraCap::Instance();
    const bool offer = cap.IsActive() && !Rotate90();
    lblUsePreset->setVisible(offer);
    cbCameraPreset->setVisible(offer);
    lblUsePresetDesc->setVisible(offer);
    if (!offer)
        return;
    int w = 0, h = 0;
    cap.GetResolution(w, h);
    for (int i = 0; i < presets.size(); ++i) {
        const LensPreset &p = presets[i];
        // An unknown resolution (w is 0) lets each preset through. Since rows are left out
        // otherwise, the index is stored as item data: a 3840 x 2160 camera gets five rows with
        // the data 0, 7, 8, 9 and 10.
        if (p.width == 0 || w == 0 || (p.width == w && p.height == h))
            cbCameraPreset->addItem(p.label, i);
    }
    cbCameraPreset->setCurrentIndex(0);
}

// Brings pictures and buttons into line with the current page and card position. Callers change
// the page or position, and disable Next, before calling; this method then enables Next again
// where the page allows it.
void LensCalibrationWizard::UpdatePage()
{
    const int page = stackedWidget->currentIndex();
    if (page == 0) {
        FillPresetList();
        // Only ever enables Next. Disabling it is left to readyForCapture(false) and to the
        // navigation slots.
        if (CameraCap::Instance().IsActive())
            pbNext->setEnabled(true);
        pbBack->setEnabled(false);
        lblTicTac->clear();
        lblCaptureAngle->hide();
    } else if (page == 1) {
        // Positions count from 0 but the picture files from 1, so position 0 loads tictac_1 and
        // position 8 loads tictac_9.
        const int position = CapturePosition();
        const QString path = (vantorexMode ? QStringLiteral(":/res/vantorex/vx2_tictac_%1.jpg")
                                           : QStringLiteral(":/res/graphics/tictac_%1.jpg"))
                                 .arg(position + 1);
        const QPixmap picture(path);
        if (!picture.isNull() && picture.height() > 0) {
            // Width that keeps the proportions at a height of 120. The cast to double comes before
            // the division: 640 x 480 gives 1.333 * 120 = 160, where integer division would give
            // 120.
            const int width = int(double(picture.width()) / picture.height() * 120.0);
            lblTicTac->setPixmap(picture.scaled(width, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        } else {
            qCDebug(lcKerfXpert).noquote() << path + QStringLiteral(" not found");
        }
        lblCapResult->clear();
        // The first position is taken from overhead with either lens; after that the hint differs
        // between fisheye and standard. In vantorexMode the picture loaded by SetupUi stays.
        if (!vantorexMode) {
            const char *angle = position == 0 ? ":/res/graphics/capture_angle_overhead.png"
                                : fisheye     ? ":/res/graphics/capture_angle_overhead_facing.png"
                                              : ":/res/graphics/capture_angle_overhead_flat.png";
            lblCaptureAngle->setPixmap(QPixmap(QLatin1String(angle)));
        }
        lblCaptureAngle->show();
        lblCaptureStatus->clear();
        pbBack->setEnabled(true);
    } else {
        lblTicTac->clear();
        lblCaptureAngle->hide();
        // Undoes the disabling done by on_pbNext_clicked just before, so that Finish can be
        // clicked.
        pbNext->setEnabled(true);
    }
}

// The camera's state controls a different button on each page: Next on page 0, Capture on page 1,
// none on the finish page. On page 0 the presets are refilled too, as the resolution may only be
// known now.
void LensCalibrationWizard::readyForCapture(bool ready)
{
    switch (stackedWidget->currentIndex()) {
    case 0:
        pbNext->setEnabled(ready);
        FillPresetList();
        break;
    case 1:
        pbCapture->setEnabled(ready);
        break;
    default:
        break;
    }
}

void LensCalibrationWizard::GoToFinishPage()
{
    stackedWidget->setCurrentIndex(2);
    pbNext->setText(QCoreApplication::translate("LensCalibrationWizard", "Finish", "Finish the calibration / close the window"));
}

void LensCalibrationWizard::on_pbNext_clicked()
{
    const int page = stackedWidget->currentIndex();
    if (page == 0) {
        // LoadPreset stands last because it changes lens and fisheye, so it runs only for a real
        // choice. If it fails, the user goes on to the full calibration with the lens type from
        // the radio buttons.
        if (cbCameraPreset->isVisible() && cbCameraPreset->currentData().toInt() != 0 && LoadPreset()) {
            GoToFinishPage();
        } else {
            fisheye = rbFisheyeLens->isChecked();
            stackedWidget->setCurrentIndex(1);
        }
    } else if (page == 1) {
        // Position 8 is the ninth and last card position, so Next leads to the finish page from
        // there. From any earlier one it raises the count of images to keep, for example from 3 to
        // 4, and that count is the new position.
        if (CapturePosition() == 8)
            GoToFinishPage();
        else
            lens.SetImagesToKeep(CapturePosition() + 1);
        Log(QStringLiteral("Next: %1").arg(CapturePosition()));
    } else {
        accept();
        return;
    }
    // These tests see the position after the change above. From position 5 on, with an average
    // error of at most 0.3, a step may be skipped: moving from 4 to 5 at 0.25 leaves Next enabled
    // and captioned Skip. At 0.35 a new capture has to unlock it.
    if (stackedWidget->currentIndex() != 1 || CapturePosition() < 5 || lens.AverageError() > 0.3f)
        pbNext->setEnabled(false);
    else
        pbNext->setText(QCoreApplication::translate("LensCalibrationWizard", "Skip", "Skip this calibration step"));
    // Must come after the disabling above, which also hits the finish page; UpdatePage enables the
    // button there again.
    UpdatePage();
}

// Steps back one card position, from 4 to 3 for instance, and leaves for the camera page only from
// position 0. Coming back from the finish page keeps the position.
void LensCalibrationWizard::on_pbBack_clicked()
{
    const int page = stackedWidget->currentIndex();
    if (page == 1) {
        if (CapturePosition() == 0)
            stackedWidget->setCurrentIndex(0);
        else
            lens.SetImagesToKeep(CapturePosition() - 1);
    } else if (page == 2) {
        stackedWidget->setCurrentIndex(1);
        pbNext->setText(QCoreApplication::translate("LensCalibrationWizard", "Next"));
    }
    // The position returned to needs a new capture before Next works. UpdatePage lifts this on
    // page 0 if the camera is active.
    pbNext->setEnabled(false);
    UpdatePage();
}

void LensCalibrationWizard::on_pbCancel_clicked()
{
    // Clears cameraOpen as well, so the destructor will not close the shared camera a second time.
    CloseCamera();
    reject();
}

void LensCalibrationWizard::on_pbCapture_clicked()
{
    // If the capture is refused, the button keeps its caption and stays usable. Otherwise it is
    // disabled so that a second click cannot start another request while this one is pending.
    if (!CameraCap::Instance().Capture(true))
        return;
    pbCapture->setText(QCoreApplication::translate("LensCalibrationWizard", "Capturing image..."));
    pbCapture->setEnabled(false);
}

void LensCalibrationWizard::DisplayCaptureError(QString message)
{
    // The status label belongs to the capture page, so an error that arrives on another page is
    // dropped.
    if (stackedWidget->currentIndex() != 1)
        return;
    lblCaptureStatus->setText(message);
    pbCapture->setText(QCoreApplication::translate("LensCalibrationWizard", "Capture", "Capture calibration image button"));
}

void LensCalibrationWizard::processCapturedImage(int requestId, QImage image)
{
    // The same request can be delivered twice; the repeat only restores the button, as adding the
    // image again would count it double. lastRequestId starts at INT_MAX so that a first id of 0
    // is not taken for a repeat.
    if (requestId == lastRequestId) {
        pbCapture->setText(QCoreApplication::translate("LensCalibrationWizard", "Capture", "Capture calibration image button"));
        pbCapture->setEnabled(true);
        return;
    }
    pbCapture->setText(QCoreApplication::translate("LensCalibrationWizard", "Processing image..."));
    // The calibration below runs in this same call and holds up the event loop, so the new caption
    // must be painted immediately to be seen.
    pbCapture->repaint();
    lastRequestId = requestId;
    Log(QStringLiteral("reqID %1").arg(requestId));
    // The lens type is handed over only at the first position, so the images that follow are
    // worked on with the same type.
    if (CapturePosition() == 0)
        lens.SetFisheye(fisheye);
    const bool rotate = Rotate90();
    QImage undistorted;
    bool found = false;
    const float score = lens.AddCalibrationImage(image, undistorted, found, rotate, cbHoneycombCheck->isChecked());

    QString status = found ? QCoreApplication::translate("LensCalibrationWizard", "Pattern found", "circle pattern detected")
                           : QCoreApplication::translate("LensCalibrationWizard", "Pattern NOT found", "circle pattern not detected");
    // This special score replaces the found or not found wording, since it says more about why the
    // picture was refused.
    if (score == LensCalibrator::kScoreTooTextured)
        status = QCoreApplication::translate("LensCalibrationWizard", "Noisy image (honeycomb visible?)");
    // The image arrives unrotated, so the sides are swapped for the message only: 2592 x 1944 is
    // reported as 1944 x 2592.
    const int w = rotate ? image.height() : image.width();
    const int h = rotate ? image.width() : image.height();
    QString text = QCoreApplication::translate("LensCalibrationWizard", "Image %1 (%2 x %3) : %4",
                      "Calibration feedback - capture index, width x height, pattern status)")
                       .arg(lens.ImageCount())
                       .arg(w)
                       .arg(h)
                       .arg(status);
    if (found) {
        text += QString::asprintf(" - Score: %1.2f", double(score));
        // With the pattern found, 0.25 reads "Great", 0.80 reads "Not bad", and both unlock Next;
        // 1.20 asks for another try and leaves Next as it was.
        if (score > 1.0f) {
            text += QCoreApplication::translate("LensCalibrationWizard", " - try again");
        } else {
            text += double(score) < 0.3 ? QCoreApplication::translate("LensCalibrationWizard", " - Great! Click Next") : QCoreApplication::translate("LensCalibrationWizard", " - Not bad! Click Next");
            pbNext->setText(QCoreApplication::translate("LensCalibrationWizard", "Next", "advance to the next capture"));
            pbNext->setEnabled(true);
        }
    } else {
        text += QCoreApplication::translate("LensCalibrationWizard", " - try again");
        // From position 5 on, a failed capture leaves Next alone, so a step that could be skipped
        // before can still be skipped.
        if (CapturePosition() < 5)
            pbNext->setEnabled(false);
    }
    lblCaptureStatus->setText(text);
    Log(text);
    // The preview appears only once lens has a calibration and returned a corrected image; until
    // then the result label is left as it is.
    if (lens.IsCalibrated() && !undistorted.isNull()) {
        const QSize size = rotate ? QSize(300, 400) : QSize(400, 300);
        lblCapResult->setPixmap(
            QPixmap::fromImage(undistorted.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    pbCapture->setText(QCoreApplication::translate("LensCalibrationWizard", "Capture", "Capture calibration image button"));
    pbCapture->setEnabled(true);
}

// The wizard works on the image passed to processCapturedImage, so the file written by the capture
// is not needed and is deleted.
void LensCalibrationWizard::imageSaved(int, QString path)
{
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}

// Returns false before touching lens or fisheye if the index is out of range or the resource
// cannot be opened, so the caller can fall back to full calibration.
bool LensCalibrationWizard::LoadPreset()
{
    const int index = cbCameraPreset->currentData().toInt();
    if (index < 1 || index > 12 || index >= presets.size())
        return false;
    QFile file(presets[index].file);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // Defaults for keys absent from the file: an identity matrix and five zero coefficients.
    cv::Mat matrix = cv::Mat::eye(3, 3, CV_64F);
    cv::Mat distortion = cv::Mat::zeros(5, 1, CV_64F);
    const QString fisheyeKey = QLatin1String(CameraKeys::IsFisheye);
    // Read before the coefficients because their number depends on it. If the key is absent,
    // fisheye keeps its current value.
    if (root.contains(fisheyeKey))
        fisheye = root.value(fisheyeKey).toBool(false);
    const QString matrixKey = QLatin1String(CameraKeys::CameraMatrix);
    if (root.contains(matrixKey)) {
        const QJsonArray values = root.value(matrixKey).toArray();
        // The nine values are stored column by column: value 1 goes to row 1, column 0, and value
        // 6 to row 0, column 2. The accepted handler writes in the same order, and the two must
        // change together. Missing entries read as 0.
        for (int i = 0; i < 9; ++i)
            matrix.at<double>(i % 3, i / 3) = values.at(i).toDouble(0.0);
    }
    const QString distortionKey = QLatin1String(CameraKeys::DistortionMatrix);
    if (root.contains(distortionKey)) {
        const QJsonArray values = root.value(distortionKey).toArray();
        // OpenCV's fisheye model takes exactly four coefficients, so a short list is padded with
        // zeros. For a standard lens the list decides the count, up to five.
        const int n = fisheye ? 4 : std::min(int(values.size()), 5);
        distortion = cv::Mat::zeros(n, 1, CV_64F);
        for (int i = 0; i < n; ++i)
            distortion.at<double>(i) = values.at(i).toDouble(0.0);
    }
    lens.SetCameraMatrix(matrix);
    lens.SetDistortionCoefficients(distortion);
    return true;
}

// Runs for both Finish and Align Camera, as each calls accept. The camera is released first, even
// when there is no profile to store into.
void LensCalibrationWizard::on_LensCalibrationWizard_accepted()
{
    CloseCamera();
    if (!device)
        return;
    device->SetBool(CameraKeys::IsFisheye, fisheye);
    Log(QStringLiteral("Storing camera matrix"));
    QVector<double> matrix;
    const cv::Mat &k = lens.CameraMatrix();
    for (int i = 0; i < 9; ++i) {
        // Without a 3 x 3 matrix an identity is stored: i % 4 is 0 for 0, 4 and 8, the diagonal.
        // Elements are read as double, so the matrix must be CV_64F, as LoadPreset makes it.
        const double v = (k.rows == 3 && k.cols == 3) ? k.at<double>(i % 3, i / 3) : (i % 4 == 0 ? 1.0 : 0.0);
        matrix.append(v);
        // Seventeen significant digits are enough to restore a double exactly from the log.
        Log(QString::number(v, 'g', 17));
    }
    device->SetDoubleList(CameraKeys::CameraMatrix, matrix);
    Log(QStringLiteral("Storing distortion matrix"));
    QVector<double> distortion;
    const cv::Mat &d = lens.DistortionCoefficients();
    for (int i = 0; i < int(d.total()); ++i) {
        distortion.append(d.at<double>(i));
        Log(QString::number(distortion.last(), 'g', 17));
    }
    device->SetDoubleList(CameraKeys::DistortionMatrix, distortion);
    // The cast gives null for a null protocol as well as for another type, so protocol can be used
    // inside without its own check.
    if (auto *vendor = dynamic_cast<Protocol_GCode_Base *>(protocol)) {
        const QString type = protocol->GetName();
        // Starts as true so that a protocol matching none of the three names gives no warning.
        bool written = true;
        if (type == QLatin1String(kVantorex2))
            written = vendor->WriteLensDataToCard();
        else if (type == QLatin1String("Vantorex 3"))
            written = vendor->WriteLensDataToSystem();
        else if (type == QLatin1String("iVorta"))
            written = vendor->WriteLensDataToDevice();
        if (!written)
            qWarning().noquote() << "The lens data could not be written to the" << type;
    }
    // Sent last, when the profile holds the new lens values and any write to the machine has been
    // tried.
    SendLaserEvent(1003);
}

void LensCalibrationWizard::on_pbAlignCamera_clicked()
{
    // Set before accept, so that handlers of the accepted signal and the code after the dialog
    // closes already see it.
    alignRequested = true;
    accept();
}

void LensCalibrationWizard::on_label_8_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

// Nothing to do on a change: processCapturedImage reads the box afresh for each image.
void LensCalibrationWizard::on_cbHoneycombCheck_stateChanged(int) {}
