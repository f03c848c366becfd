/*
 * Walks the user through aligning a camera to the laser bed on seven stacked pages: a notice when
 * lens calibration is lacking, the camera choice, the pattern cut, a manual or an automatic
 * capture, the four corner marks and the finish. The navigation slots change the page index and
 * then call UpdatePage, which sets buttons, fields and camera for the new page. Camera signals
 * deliver readiness and the frame, which is undistorted into capturedImage; its size, the marked
 * points and targetScale go to the solver. Cutting is handed to the pattern job after the fields
 * are copied into it. The result is stored only once the dialog is accepted.
 */
#include "ui/camera/CameraAlignmentWizard.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "geometry/camera/CameraAlignment.h"
#include "geometry/camera/CameraSettings.h"
#include "ui/camera/CameraAlignmentPatternJob.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/widgets/BitmapInteractionWidget.h"
#include "core/geometry/DebugFlag.h"

#include <QCameraViewfinder>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE declares an external function, so it must not be used inside a namespace; that
// is why this helper stands outside the anonymous one below. It has to run before the first icon
// or pixmap path is used, or resources linked from a static library may not be found.
static void InitWizardResources()
{
    Q_INIT_RESOURCE(CameraAlignmentResources);
    Q_INIT_RESOURCE(MainFormIcons);
}

// Static, so the scale outlives one wizard and the next one opens with the scale last used. It is
// a factor, not a percentage: 1.36 here is 136 in the spin box.
float CameraAlignmentWizard::targetScale = 1.0f;
// Set once the scale has been worked out from the work area, so that a later visit to page 2, or a
// later wizard, keeps what the user chose.
bool CameraAlignmentWizard::targetScaleInitialised = false;

namespace {

// Compared with the protocol's name in two places: it turns on automatic capture in showEvent and
// picks the card as the target in WriteLensDataToMachine.
const char kAutoCaptureDevice[] = "Vantorex 2 / Core";
// The %1 is filled with the number of the marker to click next, 1 to 4.
const char kNextMarkerHtml[] =
    "<html><head/><body><p><span style=\" font-size:28pt; font-weight:600;\">%1</span></p></body></html>";

// Only writes the log line; the caller still has to enable or disable the button itself.
void LogNext(bool on, const char *suffix = "")
{
    qCDebug(lcKerfXpert).noquote() << (on ? QStringLiteral("NEXT: Enabled") : QStringLiteral("NEXT: Disabled"))
                              + QString::fromLatin1(suffix);
}

QPushButton *HeadButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(34, 28);
    b->setMaximumSize(34, 34);
    b->setIcon(QIcon(QStringLiteral(":/res/icons/") + QString::fromLatin1(icon)));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QDoubleSpinBox *DoubleBox(QWidget *parent, const char *name)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// The window may be null; then no pattern job is made and each use of patternJob or window has to
// test for that. The job keeps a reference to the window, so the window must outlive the wizard.
// The form is built before the camera signals are connected because the slots touch its widgets.
CameraAlignmentWizard::CameraAlignmentWizard(QWidget *parent, AlignmentPatternWindow *w)
    : QDialog(parent), window(w)
{
    if (window)
        patternJob = std::make_unique<CameraAlignmentPatternJob>(*window);
    SetupForm();
    CameraCap &camera = CameraCap::Instance();
    connect(&camera, &CameraCap::readyForCapture, this, &CameraAlignmentWizard::readyForCapture);
    connect(&camera, &CameraCap::processCapturedImage, this, &CameraAlignmentWizard::processCapturedImage);
    connect(&camera, &CameraCap::imageSaved, this, &CameraAlignmentWizard::imageSaved);
    // A frame that never comes must not leave the capture waiting for it.
    connect(&camera, &CameraCap::displayCaptureError, this, &CameraAlignmentWizard::CaptureFailed);
}

// Both steps need the object still whole: the job calls back into the window as it goes, and
// StopCamera reads the page and changes buttons, which Qt deletes only later, in the base class
// destructor.
CameraAlignmentWizard::~CameraAlignmentWizard()
{
    patternJob.reset(); // the pattern project gives way to a new empty one
    StopCamera();
}

void CameraAlignmentWizard::SetupForm()
{
    InitWizardResources();
    // This name is needed by on_CameraAlignmentWizard_accepted: connectSlotsByName also matches
    // the dialog itself, and without the name Finish would close the wizard and store nothing.
    setObjectName(QStringLiteral("CameraAlignmentWizard"));
    resize(772, 588);
    setWindowTitle(tr("Camera Alignment Wizard"));
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(3, 3, 3, 3);
    // A page's index is simply the order in which it is added below. UpdatePage, Next, Back and
    // the camera slots all test these numbers, so inserting or moving a page means changing them
    // too.
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    top->addWidget(stackedWidget, 1);

    // Page 0: no lens calibration.
    auto *page0 = new QWidget;
    page0->setObjectName(QStringLiteral("page_0"));
    auto *l0 = new QVBoxLayout(page0);
    label_8 = Label(page0, "label_8",
                    tr("You need to run the Lens Calibration wizard\nbefore you can perform the camera alignment."));
    label_8->setAlignment(Qt::AlignCenter);
    l0->addWidget(label_8);
    stackedWidget->addWidget(page0);

    // Page 1: the camera.
    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("page_1"));
    auto *l1 = new QVBoxLayout(page1);
    l1->addWidget(Label(page1, "label", tr("Select your camera:")));
    cbCameras = new QComboBox(page1);
    cbCameras->setObjectName(QStringLiteral("cbCameras"));
    l1->addWidget(cbCameras);
    // The whole stack, not just the viewfinder, is handed to CameraCap when the camera is opened
    // for pages 0 to 2; page 3 has a stack of its own, swPreview.
    swPreview2 = new QStackedWidget(page1);
    swPreview2->setObjectName(QStringLiteral("swPreview2"));
    auto *camPage2 = new QWidget;
    camPage2->setObjectName(QStringLiteral("pg1_CamView_2"));
    auto *lc2 = new QVBoxLayout(camPage2);
    cvCameraView = new QCameraViewfinder(camPage2);
    cvCameraView->setObjectName(QStringLiteral("cvCameraView"));
    cvCameraView->setFixedSize(400, 300);
    lc2->addWidget(cvCameraView);
    swPreview2->addWidget(camPage2);
    auto *labelPage2 = new QWidget;
    labelPage2->setObjectName(QStringLiteral("pg2_Label2"));
    auto *ll2 = new QVBoxLayout(labelPage2);
    lblImage2 = Label(labelPage2, "lblImage2", QString());
    ll2->addWidget(lblImage2);
    swPreview2->addWidget(labelPage2);
    l1->addWidget(swPreview2, 1);
    stackedWidget->addWidget(page1);

    // Page 2: the pattern job.
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("page_2"));
    auto *l2 = new QVBoxLayout(page2);
    label_2 = Label(page2, "label_2",
                    tr("To align the camera view, we're going to cut the image below onto a sheet of paper, "
                       "cardboard, or thin wood.  The material should be at least 200mm (8\") square - a typical "
                       "sheet of letter paper will work for this."));
    label_2->setWordWrap(true);
    l2->addWidget(label_2);
    auto *row2 = new QHBoxLayout;
    auto *grid = new QGridLayout;
    // Running grid row: r is raised only by the last widget of a row, so widgets that share a row
    // must be added before that r++.
    int r = 0;
    auto *label15 = Label(page2, "label_15",
                          tr("1) Place a blank piece of material in the center of your workspace, at least 200mm "
                             "x 200mm. Set the material thickness appropriately."));
    label15->setWordWrap(true);
    grid->addWidget(label15, r++, 0, 1, 4);
    lblSupportHeight = Label(page2, "lblSupportHeight", tr("Support Height"));
    sbSupportHeight = DoubleBox(page2, "sbSupportHeight");
    sbSupportHeight->setMaximum(300);
    grid->addWidget(lblSupportHeight, r, 0);
    grid->addWidget(sbSupportHeight, r++, 1);
    sbMatThickness = DoubleBox(page2, "sbMatThickness");
    grid->addWidget(Label(page2, "lblMatThickness", tr("Material Thickness")), r, 0);
    grid->addWidget(sbMatThickness, r++, 1);
    auto *label6 = Label(page2, "label_6",
                         tr("2) Enter appropriate speed and power settings for your system to get a moderately "
                            "dark surface mark on your chosen material."));
    label6->setWordWrap(true);
    grid->addWidget(label6, r++, 0, 1, 4);
    sbFillSpeed = DoubleBox(page2, "sbFillSpeed");
    sbFillPower = DoubleBox(page2, "sbFillPower");
    sbLineSpeed = DoubleBox(page2, "sbLineSpeed");
    sbLinePower = DoubleBox(page2, "sbLinePower");
    // Starting values only; the first showEvent replaces range and value once the machine type and
    // the speed unit are known.
    for (QDoubleSpinBox *b : {sbFillSpeed, sbLineSpeed}) {
        b->setDecimals(1);
        b->setRange(0.1, 500);
        b->setSingleStep(5);
        b->setValue(50);
    }
    // The decimals are set before the range because Qt rounds the limits to them: with one decimal
    // the upper limit of 99.99 becomes 100.0. These power values are not set again later, so 60 is
    // what the user first sees.
    for (QDoubleSpinBox *b : {sbFillPower, sbLinePower}) {
        b->setDecimals(1);
        b->setRange(1, 99.99);
        b->setValue(60);
    }
    grid->addWidget(Label(page2, "lblFillSpeed", tr("Fill Speed:")), r, 0);
    grid->addWidget(sbFillSpeed, r, 1);
    grid->addWidget(Label(page2, "lblFillPower", tr("Fill Power:")), r, 2);
    grid->addWidget(sbFillPower, r++, 3);
    grid->addWidget(Label(page2, "lblLineSpeed", tr("Line Speed:")), r, 0);
    grid->addWidget(sbLineSpeed, r, 1);
    grid->addWidget(Label(page2, "lblLinePower", tr("Line Power:")), r, 2);
    grid->addWidget(sbLinePower, r++, 3);
    auto *scaleLabel = Label(page2, "lblScale", tr("Scale:"));
    scaleLabel->setToolTip(tr("Scale larger or smaller if necessary to get good results for your machine and camera"));
    sbScale = new QSpinBox(page2);
    sbScale->setObjectName(QStringLiteral("sbScale"));
    sbScale->setRange(30, 500);
    sbScale->setSingleStep(10);
    // Slots are not connected yet, so this does not reach on_sbScale_valueChanged and cannot
    // overwrite a targetScale kept from an earlier wizard.
    sbScale->setValue(100);
    cbAirAssist = new QCheckBox(tr("Air Assist"), page2);
    cbAirAssist->setObjectName(QStringLiteral("cbAirAssist"));
    cbAirAssist->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator { width: 32px; height: 16px; }"
        "QCheckBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }"
        "QCheckBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); }"));
    grid->addWidget(scaleLabel, r, 0);
    grid->addWidget(sbScale, r, 1);
    grid->addWidget(cbAirAssist, r++, 2, 1, 2);
    auto *label14 = Label(page2, "label_14", tr("3) Click the \"Frame\" button to ensure that material is positioned correctly."));
    label14->setWordWrap(true);
    pbFrame = new QPushButton(QIcon(QStringLiteral(":/res/icons/frame-all-128.png")), tr("Frame"), page2);
    pbFrame->setObjectName(QStringLiteral("pbFrame"));
    grid->addWidget(label14, r, 0, 1, 3);
    grid->addWidget(pbFrame, r++, 3);
    auto *label7 = Label(page2, "label_7",
                         tr("4) Run the cut, and make adjustments if necessary to get dark output on your material. "
                            "When complete, click Next to continue."));
    label7->setWordWrap(true);
    pbStart = new QPushButton(QIcon(QStringLiteral(":/res/icons/play-128.png")), tr("Start"), page2);
    pbStart->setObjectName(QStringLiteral("pbStart"));
    pbStop = new QPushButton(QIcon(QStringLiteral(":/res/icons/stop-128.png")), tr("Stop"), page2);
    pbStop->setObjectName(QStringLiteral("pbStop"));
    grid->addWidget(label7, r++, 0, 1, 4);
    grid->addWidget(pbStart, r, 2);
    grid->addWidget(pbStop, r++, 3);
    row2->addLayout(grid, 1);
    label_3 = Label(page2, "label_3", QString());
    label_3->setPixmap(QPixmap(QStringLiteral(":/res/graphics/alignment-targets.png")));
    row2->addWidget(label_3);
    l2->addLayout(row2, 1);
    stackedWidget->addWidget(page2);

    // Page 3: the head out of view and the capture.
    auto *page3 = new QWidget;
    page3->setObjectName(QStringLiteral("page_3"));
    auto *l3 = new QHBoxLayout(page3);
    auto *left3 = new QVBoxLayout;
    left3->addWidget(Label(page3, "label_9", tr("1) Use these buttons to jog your laser head to clear it from the camera view")));
    auto *heads = new QGridLayout;
    pbBL = HeadButton(page3, "pbBL", "upper-left-128.png", tr("Back Left"));
    pbBM = HeadButton(page3, "pbBM", "mid-top.png", tr("Back Middle"));
    pbBR = HeadButton(page3, "pbBR", "upper-right-128.png", tr("Back Right"));
    pb_YPos = HeadButton(page3, "pb_YPos", "arrow-141-up-128.svg", QString());
    pbML = HeadButton(page3, "pbML", "mid-left.png", tr("Middle Left"));
    pb_XNeg = HeadButton(page3, "pb_XNeg", "arrow-88-left-128.svg", QString());
    pb_XPos = HeadButton(page3, "pb_XPos", "arrow-24-right-128.svg", QString());
    pbMR = HeadButton(page3, "pbMR", "mid-right.png", tr("Middle Right"));
    pb_YNeg = HeadButton(page3, "pb_YNeg", "arrow-203-down-128.svg", QString());
    pbFL = HeadButton(page3, "pbFL", "lower-left-128.png", tr("Front Left"));
    pbFM = HeadButton(page3, "pbFM", "mid-bottom.png", tr("Front Middle"));
    pbFR = HeadButton(page3, "pbFR", "lower-right-128.png", tr("Front Right"));
    heads->addWidget(pbBL, 0, 0);
    heads->addWidget(pbBM, 0, 2);
    heads->addWidget(pbBR, 0, 4);
    heads->addWidget(pb_YPos, 1, 2);
    heads->addWidget(pbML, 2, 0);
    heads->addWidget(pb_XNeg, 2, 1);
    heads->addWidget(pb_XPos, 2, 3);
    heads->addWidget(pbMR, 2, 4);
    heads->addWidget(pb_YNeg, 3, 2);
    heads->addWidget(pbFL, 4, 0);
    heads->addWidget(pbFM, 4, 2);
    heads->addWidget(pbFR, 4, 4);
    left3->addLayout(heads);
    left3->addWidget(Label(page3, "label_10", tr("2) Press below to capture the alignment image")));
    pbCapture = new QPushButton(tr("Capture Image"), page3);
    pbCapture->setObjectName(QStringLiteral("pbCapture"));
    // Stays off until readyForCapture reports a ready camera while page 3 is showing.
    pbCapture->setEnabled(false);
    left3->addWidget(pbCapture);
    swPreview = new QStackedWidget(page3);
    swPreview->setObjectName(QStringLiteral("swPreview"));
    auto *camPage = new QWidget;
    camPage->setObjectName(QStringLiteral("pg1_CamView"));
    auto *lc = new QVBoxLayout(camPage);
    cvCamera2 = new QCameraViewfinder(camPage);
    cvCamera2->setObjectName(QStringLiteral("cvCamera2"));
    cvCamera2->setFixedSize(240, 180);
    lc->addWidget(cvCamera2);
    swPreview->addWidget(camPage);
    auto *labelPage = new QWidget;
    labelPage->setObjectName(QStringLiteral("pg2_Label"));
    auto *ll = new QVBoxLayout(labelPage);
    lblImage = Label(labelPage, "lblImage", QString());
    ll->addWidget(lblImage);
    swPreview->addWidget(labelPage);
    left3->addWidget(swPreview, 1);
    l3->addLayout(left3);
    auto *right3 = new QVBoxLayout;
    lblUndistortInstruction = Label(page3, "lblUndistortInstruction",
                                    tr("3) When the captured image shows all four corners clearly, click Next to "
                                       "continue\n\nIf the capture is distorted or incomplete,\nyou may need to run "
                                       "the Lens Calibration wizard."));
    right3->addWidget(lblUndistortInstruction);
    lblCapView = Label(page3, "lblCapView", QString());
    lblCapView->setScaledContents(true);
    right3->addWidget(lblCapView, 1);
    l3->addLayout(right3, 1);
    stackedWidget->addWidget(page3);

    // Page 4: waiting for the automatic capture.
    auto *page4 = new QWidget;
    page4->setObjectName(QStringLiteral("page_4"));
    auto *l4 = new QVBoxLayout(page4);
    label_13 = Label(page4, "label_13", tr("Waiting for capture to complete..."));
    l4->addWidget(label_13);
    stackedWidget->addWidget(page4);

    // Page 5: the markers.
    auto *page5 = new QWidget;
    page5->setObjectName(QStringLiteral("page_5"));
    auto *l5 = new QVBoxLayout(page5);
    auto *top5 = new QHBoxLayout;
    auto *label11 = Label(page5, "label_11",
                          tr("Pan and Zoom to find the four corner marks, and double-click in the center of each one "
                             "as precisely as you can.\nIt is important that you mark the corners in their numbered "
                             "order (1, 2, 3, 4).\nTo change one, simply double-click a new point near it.  When you "
                             "have marked all four corners, click Next to continue."));
    label11->setWordWrap(true);
    top5->addWidget(label11, 1);
    pbUndoLast = new QPushButton(tr("Undo Last"), page5);
    pbUndoLast->setObjectName(QStringLiteral("pbUndoLast"));
    top5->addWidget(pbUndoLast);
    l5->addLayout(top5);
    bmPreview = new BitmapInteractionWidget(page5);
    bmPreview->setObjectName(QStringLiteral("bmPreview"));
    l5->addWidget(bmPreview, 1);
    stackedWidget->addWidget(page5);

    // Page 6: done.
    auto *page6 = new QWidget;
    page6->setObjectName(QStringLiteral("page_6"));
    auto *l6 = new QVBoxLayout(page6);
    label_12 = Label(page6, "label_12", tr("You're done!  Press the Finish button below to exit."));
    l6->addWidget(label_12);
    stackedWidget->addWidget(page6);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    lblPleaseClick = Label(this, "lblPleaseClick",
                           QStringLiteral("<html><head/><body><p><span style=\" font-size:18pt;\">%1</span></p></body></html>")
                               .arg(tr("Click marker:")));
    lblNextMarker = Label(this, "lblNextMarker", QString::fromLatin1(kNextMarkerHtml).arg(1));
    pbZoomIn = new QPushButton(tr("Zoom In"), this);
    pbZoomIn->setObjectName(QStringLiteral("pbZoomIn"));
    pbZoomOut = new QPushButton(tr("Zoom Out"), this);
    pbZoomOut->setObjectName(QStringLiteral("pbZoomOut"));
    pbCancel = new QPushButton(tr("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbBack = new QPushButton(tr("Back"), this);
    pbBack->setObjectName(QStringLiteral("pbBack"));
    pbNext = new QPushButton(tr("Next"), this);
    pbNext->setObjectName(QStringLiteral("pbNext"));
    // Push buttons in a QDialog are auto-default, so Enter typed in a field could otherwise press
    // one of these and leave the page or close the wizard.
    for (QPushButton *b : {pbZoomIn, pbZoomOut, pbCancel, pbBack, pbNext})
        b->setAutoDefault(false);
    bottom->addWidget(lblPleaseClick);
    bottom->addWidget(lblNextMarker);
    bottom->addStretch(1);
    bottom->addWidget(pbZoomIn);
    bottom->addWidget(pbZoomOut);
    bottom->addWidget(pbCancel);
    bottom->addWidget(pbBack);
    bottom->addWidget(pbNext);
    top->addLayout(bottom);

    QWidget *order[] = {cbCameras, sbSupportHeight, sbMatThickness, sbFillSpeed, sbFillPower, sbLineSpeed,
                        sbLinePower, sbScale, cbAirAssist, pbFrame, pbStart, pbStop, pbBL, pbBM, pbBR,
                        pb_YPos, pbML, pb_XNeg, pb_XPos, pbMR, pb_YNeg, pbFL, pbFM, pbFR, pbCapture,
                        pbUndoLast, pbZoomIn, pbZoomOut, pbCancel, pbBack, pbNext};
    // setTabOrder links one pair at a time, so the pairs must form a chain: each widget is the
    // second of one call before it is the first of the next.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    stackedWidget->setCurrentIndex(0);

    // Without the window there is no pattern job and no head to move.
    if (!window)
        for (QPushButton *b : {pbFrame, pbStart, pbStop, pbBL, pbBM, pbBR, pb_YPos, pbML, pb_XNeg, pb_XPos,
                               pbMR, pb_YNeg, pbFL, pbFM, pbFR})
            b->setEnabled(false);
    // Connects the on_<object>_<signal> slots, so it must come after the widgets exist and have
    // their names. Running last also keeps the values set above from firing slots while the form
    // is half built.
    QMetaObject::connectSlotsByName(this);
}

// Does the setup that depends on protocol, device and requestedCamera, which the constructor does
// not receive; they must be set before the first show to have an effect. The shown flag makes
// later shows, such as after minimising, leave the page and the typed values alone.
void CameraAlignmentWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown)
        return;
    shown = true;
    ConfigureDistanceSpinBox(sbSupportHeight, 0, 60, 1, 1);
    ConfigureDistanceSpinBox(sbMatThickness, 0, 300, 1, 1);
    const bool galvo = protocol && protocol->IsGalvo();
    for (QDoubleSpinBox *b : {sbFillSpeed, sbLineSpeed}) {
        // The range goes in before the value because a spin box clamps to the range it has at that
        // moment. The default is scaled to the display unit: with a SpeedUnitScale of 60, 50 is
        // entered as 3000, which the form's first limit of 500 would have cut down.
        ConfigureSpeedSpinBox(b, 0.1f, galvo ? 5000 : 500, 5, 1);
        b->setValue((galvo ? 500 : 50) * double(SpeedUnitScale));
    }
    // Must be known before FillCameraList, which uses it to choose a camera by name.
    autoCaptureMode = protocol && protocol->GetName() == QLatin1String(kAutoCaptureDevice);
    FillCameraList();

    QVector<double> matrix, distortion;
    // Both lists have to be present to count as calibrated; a null device counts as not
    // calibrated. The values read here serve only as that test, the lens itself is filled by
    // ReadLensKeys below.
    bool calibrated = device && device->GetDoubleList(CameraKeys::DistortionMatrix, distortion)
                      && device->GetDoubleList(CameraKeys::CameraMatrix, matrix);
    // The automatic capture machine may go on without a calibration of its own: it gets a built-in
    // camera matrix and eight distortion coefficients. Other machines are held on page 0. A stored
    // calibration skips this block.
    if (!calibrated && autoCaptureMode) {
        qCDebug(lcKerfXpert) << "setting camera defaults";
        lens.SetCameraMatrix((cv::Mat_<double>(3, 3) << 1483.8502589088248, 0, 1415.4422848922031, 0,
                              1484.0865846660035, 1034.6199453259687, 0, 0, 1));
        lens.SetDistortionCoefficients((cv::Mat_<double>(8, 1) << -0.40652154361315296, 0.2044621542752187,
                                        0.0001595361769587702, 0.00025960475794754834, -0.0566932939336911, 0,
                                        0, 0));
        lens.SetCalibrated(true);
        calibrated = true;
    }
    // The camera list was filled while page 0 was still current, so opening the camera there
    // changed no buttons. UpdatePage below then sets Next from the list's choice.
    stackedWidget->setCurrentIndex(calibrated ? 1 : 0);
    if (device)
        ReadLensKeys(*device, lens, fisheye);
    // The flag is passed on even without a device, so the lens and the member agree in either
    // case.
    lens.SetFisheye(fisheye);
    UpdatePage();
}

// Rebuilds the list with "None" as entry 0, so camera i stands at index i + 1. Entry 0 carries no
// data, which is how CameraChanged tells it from a real camera.
void CameraAlignmentWizard::FillCameraList()
{
    // Clearing and adding would change the current index and so open and close cameras in the
    // middle of the rebuild.
    const QSignalBlocker block(cbCameras);
    cbCameras->clear();
    cbCameras->addItem(tr("None"));
    CameraCap &camera = CameraCap::Instance();
    camera.EnumerateCameras();
    int chosen = 0;
    for (int i = 0; i < camera.CameraCount(); ++i) {
        const QString name = camera.CameraName(i), id = camera.CameraId(i);
        cbCameras->addItem(name, QVariant::fromValue(KXCamInfo{name, id}));
        const int index = cbCameras->count() - 1;
        // The requested id wins wherever it stands; the known names count only while nothing is
        // chosen. With "PC Camera" at 1 and the requested one at 2, chosen goes from 1 to 2; the
        // other way round it stays at 1.
        if (id == requestedCamera)
            chosen = index;
        else if (autoCaptureMode && chosen == 0
                 && (name == QLatin1String("VX2 Camera") || name == QLatin1String("PC Camera")))
            chosen = index;
    }
    // The index is put at 0 silently and signals are released before the real choice is made, so
    // that a chosen camera fires currentIndexChanged exactly once and is opened. If the choice is
    // 0 the index does not change and nothing is opened.
    cbCameras->setCurrentIndex(0);
    cbCameras->blockSignals(false);
    cbCameras->setCurrentIndex(chosen);
}

void CameraAlignmentWizard::on_cbCameras_currentIndexChanged(int)
{
    CameraChanged();
}

// Closes the current camera and opens the selected one in the preview of the current page.
// UpdatePage also calls it on entering pages 2 and 3, since the two pages show the picture in
// different stacks and the camera has to be opened again to move.
void CameraAlignmentWizard::CameraChanged()
{
    const QVariant data = cbCameras->currentData();
    if (!data.isValid()) {
        StopCamera();
        qCDebug(lcKerfXpert) << "NEXT: Disabled: currentData is null";
        pbNext->setEnabled(false);
        return;
    }
    const KXCamInfo info = KXCamInfo::FromVariant(data);
    // The old camera is closed first; on pages 1 and 3 this also switches off the button that
    // needs a picture until the new camera reports ready.
    StopCamera();
    CameraCap &camera = CameraCap::Instance();
    camera.OpenByName(info.id, stackedWidget->currentIndex() <= 2 ? swPreview2 : swPreview);
    camera.StartPreview();
}

// Withdraws whatever readiness had allowed: Next on page 1, Capture on page 3. On other pages the
// buttons are left alone, so reopening the camera on page 2 does not take Next away.
void CameraAlignmentWizard::StopCamera()
{
    const int page = stackedWidget->currentIndex();
    if (page == 1) {
        LogNext(false, " (ReadyForCapture)");
        pbNext->setEnabled(false);
    } else if (page == 3) {
        pbCapture->setEnabled(false);
    }
    cameraReady = false;
    CameraCap::Instance().Close();
}

// Readiness opens Next on page 1 and Capture on page 3. It is also remembered in cameraReady,
// because in automatic mode the camera is opened on page 2 and may be ready long before page 4
// needs it.
void CameraAlignmentWizard::readyForCapture(bool ready)
{
    const int page = stackedWidget->currentIndex();
    if (page == 1) {
        LogNext(ready, " (ReadyForCapture)");
        pbNext->setEnabled(ready);
    } else if (page == 3) {
        pbCapture->setEnabled(ready);
    }
    cameraReady = ready;
    // Takes the automatic picture when the camera becomes ready only after the head move is over.
    // If it was ready earlier, AutoVantorexCapture takes the picture itself; capturePending is
    // cleared by whichever comes first, so one run asks for one frame.
    if (autoCaptureArmed && ready && capturePending) {
        capturePending = false;
        if (!capturing) {
            capturing = true;
            CameraCap::Instance().Capture(true);
        }
    }
}

void CameraAlignmentWizard::SetNextEnabled(bool on)
{
    LogNext(on);
    pbNext->setEnabled(on);
}

// Page order is 0 (a dead end), 1, 2, then 3 for manual or 4 for automatic capture, then 5 and 6.
// Page 3 has to skip 4, the waiting page. processCapturedImage also calls this to leave page 4
// without a click.
void CameraAlignmentWizard::on_pbNext_clicked()
{
    const int page = stackedWidget->currentIndex();
    if (page == 0)
        return;
    // accept() emits accepted, and the slot for that signal solves again and stores the result.
    if (page == 6) {
        accept();
        return;
    }
    // Markers that give no alignment are found before the last page, where nothing but
    // Finish is left to press.
    if (page == 5 && !SolveMarkers(true))
        return;
    int next = page + 1;
    if (page == 2)
        next = autoCaptureMode ? 4 : 3;
    else if (page == 3)
        next = 5;
    stackedWidget->setCurrentIndex(next);
    UpdatePage();
}

// Goes back to the page before, except that 4 and 5 return to where the capture was started: page
// 3 when manual, page 2 when automatic. So from 5 in automatic mode the user passes through page 4
// again and gets a new picture.
void CameraAlignmentWizard::on_pbBack_clicked()
{
    const int page = stackedWidget->currentIndex();
    int back = page - 1;
    if (page == 4 || page == 5)
        back = autoCaptureMode ? 2 : 3;
    if (back < 0)
        return;
    stackedWidget->setCurrentIndex(back);
    UpdatePage();
}

void CameraAlignmentWizard::on_pbCancel_clicked()
{
    reject();
}

// Reads the current index, so it must run after setCurrentIndex. It sets up a page on every entry,
// including when the user comes back to it.
void CameraAlignmentWizard::UpdatePage()
{
    UpdateMarkerPrompt();
    const int page = stackedWidget->currentIndex();
    const bool zoom = page == 5;
    pbZoomIn->setVisible(zoom);
    pbZoomOut->setVisible(zoom);
    pbNext->setText(page == 6 ? tr("Finish") : tr("Next"));
    switch (page) {
    case 0:
        pbNext->hide();
        pbBack->hide();
        break;
    case 1:
        pbNext->show();
        pbBack->show();
        // Shown but disabled: page 0 is only for a missing calibration, and there would be no Next
        // on it to return with.
        pbBack->setEnabled(false);
        SetNextEnabled(cbCameras->currentIndex() > 0);
        break;
    case 2: {
        pbBack->setEnabled(true);
        SetNextEnabled(true);
        pbCapture->setEnabled(false);
        // Comes after the button states, so that with "None" selected CameraChanged has the last
        // word and Next ends up disabled.
        CameraChanged();
        // Fits the pattern to the shorter side of the bed, rounded to two decimals. The pattern is
        // 201 mm wide at scale 1, so 220 leaves a margin. For a 400 x 300 bed, 300 / 220 = 1.3636
        // gives 1.36, a pattern of about 273 mm.
        if (!targetScaleInitialised && !autoCaptureMode) {
            const WorkArea &area = ProgramWorkArea();
            const double shorter = std::min(double(area.width), double(area.height));
            targetScale = float(std::lround(shorter / 220.0 * 100.0) / 100.0);
            targetScaleInitialised = true;
        }
        // Rounded, not cut: 1.15 is held as a float just below 1.15, and plain truncation would
        // show 114. The value is then read back because the box stops at 30 and 500: a scale of
        // 0.27 shows 30 and becomes 0.30. If the box already stood at 30 no signal is sent, so the
        // slot alone would miss it.
        sbScale->setValue(int(std::lround(double(targetScale) * 100)));
        // The spin box clamps: the scale is what it shows.
        targetScale = float(sbScale->value() / 100.0);
        if (const Project *project = CurrentProject())
            sbMatThickness->setValue(ToDisplayDistance(double(project->materialHeight)));
        // Only the automatic machine uses a support height, 10 mm shown in display units. For the
        // others the field is hidden but must still be zeroed, since CopyPatternFields reads it
        // whether visible or not.
        if (autoCaptureMode) {
            sbSupportHeight->setValue(ToDisplayDistance(10));
            sbSupportHeight->show();
            lblSupportHeight->show();
        } else {
            sbSupportHeight->setValue(0);
            sbSupportHeight->hide();
            lblSupportHeight->hide();
        }
        break;
    }
    case 3:
        pbBack->setEnabled(true);
        // Next waits for a frame taken on this visit; processCapturedImage switches it on. The
        // preview of an earlier capture is cleared to match.
        SetNextEnabled(false);
        CameraChanged();
        lblUndistortInstruction->hide();
        lblCapView->clear();
        break;
    case 4:
        // AutoVantorexCapture sleeps on the GUI thread, so it is put off for 50 ms to let the
        // waiting page be drawn first.
        if (autoCaptureMode)
            QTimer::singleShot(50, this, &CameraAlignmentWizard::AutoVantorexCapture);
        break;
    case 5:
        bmPreview->showOutline = false;
        bmPreview->SetImage(capturedImage);
        bmPreview->update();
        // The page can be entered many times but the signal is connected once; a second connection
        // would run the slot twice for each double-click. Name matching does not help here, as no
        // widget is called "image".
        if (!doubleClickConnected) {
            connect(bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this,
                    &CameraAlignmentWizard::on_image_doubleClicked);
            doubleClickConnected = true;
        }
        // Markers placed on an earlier visit may still be in the list, so the buttons follow the
        // list and not the fact that the page was just opened.
        SetNextEnabled(bmPreview->markers.size() == 4);
        pbUndoLast->setEnabled(!bmPreview->markers.isEmpty());
        UpdateMarkerPrompt();
        break;
    default:
        break;
    }
}

// Shows the number to click next: with two markers placed it reads 3. It is hidden on other pages
// and once all four are set, so it has to be called after each change of page or of the marker
// list.
void CameraAlignmentWizard::UpdateMarkerPrompt()
{
    const int count = bmPreview->markers.size();
    const bool prompt = stackedWidget->currentIndex() == 5 && count < 4;
    lblPleaseClick->setVisible(prompt);
    lblNextMarker->setVisible(prompt);
    if (prompt)
        lblNextMarker->setText(QString::fromLatin1(kNextMarkerHtml).arg(std::min(count + 1, 4)));
}

// Keeps the shared factor in step with the box, so 136 becomes 1.36. The solver uses this factor
// too, so it must still be the scale at which the pattern was cut.
void CameraAlignmentWizard::on_sbScale_valueChanged(int value)
{
    targetScale = float(value / 100.0);
}

// The pattern job does not see the widgets, only this copy, so it is refreshed before each action
// that uses it; otherwise Frame or Start would work with old numbers. Distances and speeds go over
// in display units, as the job's fields expect, and the scale goes back to a percentage.
void CameraAlignmentWizard::CopyPatternFields()
{
    if (!patternJob)
        return;
    AlignmentPatternFields &f = patternJob->fields;
    f.scalePercent = double(targetScale) * 100.0;
    f.supportHeight = sbSupportHeight->value();
    f.matThickness = sbMatThickness->value();
    f.fillSpeed = sbFillSpeed->value();
    f.fillPower = sbFillPower->value();
    f.lineSpeed = sbLineSpeed->value();
    f.linePower = sbLinePower->value();
    f.airAssist = cbAirAssist->isChecked();
}

void CameraAlignmentWizard::PlaceTargets()
{
    CopyPatternFields();
    if (patternJob)
        patternJob->PlaceTargets();
}

void CameraAlignmentWizard::PrepareTargets()
{
    CopyPatternFields();
    if (patternJob)
        patternJob->PrepareTargets();
}

void CameraAlignmentWizard::on_pbFrame_clicked()
{
    CopyPatternFields();
    if (patternJob)
        patternJob->Frame();
}

void CameraAlignmentWizard::on_pbStart_clicked()
{
    CopyPatternFields();
    if (patternJob)
        patternJob->Start();
}

// Stopping uses none of the fields, so nothing is copied and the stop goes out at once.
void CameraAlignmentWizard::on_pbStop_clicked()
{
    if (patternJob)
        patternJob->Stop();
}

// u and v are -1, 0 or 1 from the centre of the bed. Mirroring is done in these centred
// coordinates, where a flip is a change of sign, and only then is the point moved to bed
// millimetres. On a 400 x 300 bed (-1, 1) goes to (0, 300); with x flipped it becomes (1, 1) and
// goes to (400, 300).
void CameraAlignmentWizard::MoveHeadToCorner(int u, int v)
{
    if (!window)
        return;
    Point2 p = Point2(float(u), float(v));
    if (const Prefs *prefs = Prefs::Singleton())
        p = prefs->MirrorPoint(p);
    const WorkArea &area = ProgramWorkArea();
    window->MoveLaserTo(Point2(p.x * area.width / 2 + area.width / 2, p.y * area.height / 2 + area.height / 2));
}

void CameraAlignmentWizard::JogHead(float dx, float dy)
{
    if (window)
        window->MoveLaserBy(dx, dy, 0);
}

// Here u = -1 is left and v = 1 is the back of the bed, before any mirroring. The four arrow
// buttons at the end move by 20 mm from where the head is.
void CameraAlignmentWizard::on_pbBL_clicked() { MoveHeadToCorner(-1, 1); }
void CameraAlignmentWizard::on_pbBM_clicked() { MoveHeadToCorner(0, 1); }
void CameraAlignmentWizard::on_pbBR_clicked() { MoveHeadToCorner(1, 1); }
void CameraAlignmentWizard::on_pbML_clicked() { MoveHeadToCorner(-1, 0); }
void CameraAlignmentWizard::on_pbMR_clicked() { MoveHeadToCorner(1, 0); }
void CameraAlignmentWizard::on_pbFL_clicked() { MoveHeadToCorner(-1, -1); }
void CameraAlignmentWizard::on_pbFM_clicked() { MoveHeadToCorner(0, -1); }
void CameraAlignmentWizard::on_pbFR_clicked() { MoveHeadToCorner(1, -1); }
void CameraAlignmentWizard::on_pb_YPos_clicked() { JogHead(0, 20); }
void CameraAlignmentWizard::on_pb_XNeg_clicked() { JogHead(-20, 0); }
void CameraAlignmentWizard::on_pb_YNeg_clicked() { JogHead(0, -20); }
void CameraAlignmentWizard::on_pb_XPos_clicked() { JogHead(20, 0); }

void CameraAlignmentWizard::on_pbCapture_clicked()
{
    // One frame at a time: the flag is cleared when the frame arrives or when the camera reports
    // an error.
    if (capturing)
        return;
    capturing = true;
    CameraCap::Instance().Capture(true);
}

// PlaceMarker decides whether the click adds a marker or moves one close by, with the image width
// as its measure. A moved marker leaves the count as it was, so buttons, outline and prompt need
// no update and the slot returns early.
void CameraAlignmentWizard::on_image_doubleClicked(QPointF &point)
{
    using CameraAlignment::Placement;
    const Placement placed = CameraAlignment::PlaceMarker(bmPreview->markers, point, capturedImage.width());
    bmPreview->update();
    if (placed == Placement::Moved)
        return;
    if (bmPreview->markers.size() == 4)
        bmPreview->showOutline = true;
    // The outline was switched on for the fourth marker just above; it is taken off again after
    // the message, as the user has to start over. Next and the prompt then follow the list as
    // PlaceMarker left it.
    if (placed == Placement::OutOfOrder) {
        AskYesNo(tr("Marker order incorrect?"),
                 tr("It appears you have clicked the markers out of order.\nYou will need to redo this and click "
                    "them in numbered order."),
                 false, true);
        bmPreview->showOutline = false;
        bmPreview->update();
    }
    SetNextEnabled(bmPreview->markers.size() == 4);
    pbUndoLast->setEnabled(true);
    UpdateMarkerPrompt();
}

void CameraAlignmentWizard::on_pbZoomIn_clicked()
{
    bmPreview->ClampScale(1.25f);
}

void CameraAlignmentWizard::on_pbZoomOut_clicked()
{
    bmPreview->ClampScale(0.6666667f);
}

void CameraAlignmentWizard::on_pbUndoLast_clicked()
{
    if (!bmPreview->markers.isEmpty()) {
        bmPreview->markers.removeLast();
        // The outline belongs to a full set of four, so it goes as soon as one marker is missing.
        if (bmPreview->markers.size() < 4)
            bmPreview->showOutline = false;
        bmPreview->update();
    }
    pbUndoLast->setEnabled(!bmPreview->markers.isEmpty());
    SetNextEnabled(bmPreview->markers.size() == 4);
    UpdateMarkerPrompt();
}

// Sends the head to a fixed spot, waits for it to get there and then takes the picture. It blocks
// the GUI thread while waiting. The picture is asked for even if the head was not seen to arrive
// or there is no protocol, so the wizard is not stuck on the waiting page for that reason.
void CameraAlignmentWizard::AutoVantorexCapture()
{
    capturePending = true;
    float x = 0, y = 0;
    bool arrived = false;
    if (protocol) {
        // G21 selects millimetres, so the coordinates hold whatever unit was active before. The
        // same 500 and 100 are tested below and must be changed together with this line.
        protocol->SendRawCommand("G21\nG0 X500 Y100 Z50 F3000", false);
        QThread::msleep(250);
        arrived = protocol->GetPositionXY(x, y) && x == 500 && y == 100;
        QElapsedTimer clock;
        clock.start();
        int attempts = 0;
        // A position that cannot be real, so the first round is not mistaken for a head standing
        // still.
        float px = -10000, py = -10000;
        // Ends on arrival, a lost connection, 15 s or five attempts. A failed read and an
        // unchanged position each count as an attempt. A head that stands still is given up after
        // six rounds, about 3 s. Reads that keep failing end it after three: 1, then 3, then 5,
        // because x and y stay the same too.
        while (protocol->IsConnected() && !arrived && attempts < 5 && clock.elapsed() < 15000) {
            QThread::msleep(500);
            // Read into copies, so that a failed call cannot spoil the last good position.
            float nx = x, ny = y;
            if (protocol->GetPositionXY(nx, ny)) {
                x = nx, y = ny;
                arrived = x == 500 && y == 100;
                qCDebug(lcKerfXpert) << "pos:" << x << y << "arrived:" << arrived;
            } else {
                ++attempts;
                qCDebug(lcKerfXpert) << "getPos failed, attempt" << attempts;
            }
            if (x == px && y == py) {
                ++attempts;
                qCDebug(lcKerfXpert) << "position static, attempt" << attempts;
            }
            px = x, py = y;
        }
        qCDebug(lcKerfXpert) << "capturing - attempts:" << attempts << "arrived:" << arrived;
    }
    // From here on readyForCapture may take the picture, should the camera not be ready yet.
    autoCaptureArmed = true;
    if (cameraReady && capturePending) {
        // Delivers the signals held up while this thread slept. One of them may be
        // readyForCapture, which can start the capture itself, so capturing is tested only after
        // this call.
        QCoreApplication::processEvents();
        capturePending = false;
        if (!capturing) {
            capturing = true;
            CameraCap::Instance().Capture(true);
        }
    }
}

// The wizard works on the image it gets in processCapturedImage, so the saved file is deleted. An
// empty path or a file already gone is ignored.
void CameraAlignmentWizard::imageSaved(int, QString path)
{
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}

// Turns the camera's frame into capturedImage, the picture that is previewed, marked and measured
// by the solver.
void CameraAlignmentWizard::processCapturedImage(int id, QImage image)
{
    // Cleared before the id is compared, so a frame delivered twice still frees the Capture button
    // while its picture is not processed again.
    capturing = false;
    if (id == lastFrameId)
        return;
    lastFrameId = id;
    qCDebug(lcKerfXpert) << "w:" << image.width() << "h:" << image.height();
    const Prefs *prefs = Prefs::Singleton();
    QImage undistorted;
    lens.Undistort(image, undistorted, true, prefs && prefs->CameraRotate90);
    capturedImage = undistorted;
    // The resolution follows the width of the raw frame, relative to the nominal width, and is the
    // same on both axes.
    const int dpm = int(image.width() / CameraAlignment::kNominalWidth * CameraAlignment::kNominalDotsPerMetre);
    capturedImage.setDotsPerMeterX(dpm);
    capturedImage.setDotsPerMeterY(dpm);
    lblCapView->setPixmap(QPixmap::fromImage(
        capturedImage.scaled(400, 300, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    lblUndistortInstruction->show();
    SetNextEnabled(true);
    // Moves on from the waiting page by itself. The zero timer lets this slot return to the camera
    // code before the page changes.
    if (stackedWidget->currentIndex() == 4)
        QTimer::singleShot(0, this, &CameraAlignmentWizard::on_pbNext_clicked);
}

// Camera errors can also come when the wizard has asked for nothing; those are ignored. Otherwise
// the flag is freed so that the user can try again, and the text appears where he is looking: in
// the preview, and on page 4 in place of the waiting message.
void CameraAlignmentWizard::CaptureFailed(const QString &error)
{
    if (!capturing)
        return;
    capturing = false;
    lblCapView->setText(error);
    if (stackedWidget->currentIndex() == 4)
        label_13->setText(error);
}

// Serves two moments with the same inputs. With report true, on leaving page 5, it only checks and
// shows the error, storing nothing. With report false, after Finish, it stores the result and
// stays silent on failure. The markers are in pixels of capturedImage, so image and markers must
// belong together.
bool CameraAlignmentWizard::SolveMarkers(bool report)
{
    CameraAlignment::Input input;
    input.imageWidth = capturedImage.width();
    input.imageHeight = capturedImage.height();
    input.markers = bmPreview->markers;
    input.targetScale = double(targetScale);
    input.workWidth = double(ProgramWorkArea().width);
    input.workHeight = double(ProgramWorkArea().height);
    input.autoCaptureMode = autoCaptureMode;
    CameraAlignment::Result result;
    QString error;
    if (!CameraAlignment::Solve(input, result, error)) {
        if (report)
            AskYesNo(tr("Camera alignment"), error, false, true);
        return false;
    }
    // The machine is written only after the device settings, and only if there is a device to
    // store them in. The outcome of the machine write does not change the return value.
    if (!report && device) {
        CameraAlignment::Store(*device, result);
        if (protocol)
            WriteLensDataToMachine(protocol);
    }
    return true;
}

// Runs on accept only; Cancel rejects the dialog, so the stored alignment stays as it was.
void CameraAlignmentWizard::on_CameraAlignmentWizard_accepted()
{
    SolveMarkers(false);
}

// The parameter hides the member of the same name. The cast gives null for a null pointer and for
// protocols not derived from Protocol_GCode_Base, and both return false.
bool CameraAlignmentWizard::WriteLensDataToMachine(Protocol *protocol)
{
    auto *vendor = dynamic_cast<Protocol_GCode_Base *>(protocol);
    if (!vendor)
        return false;
    // Where the lens data goes depends on the exact machine name; a name not listed here writes
    // nothing and returns false, so a new machine needs its own branch.
    const QString type = protocol->GetName();
    if (type == QLatin1String(kAutoCaptureDevice))
        return vendor->WriteLensDataToCard();
    if (type == QLatin1String("Vantorex 3"))
        return vendor->WriteLensDataToSystem();
    if (type == QLatin1String("iVorta"))
        return vendor->WriteLensDataToDevice();
    return false;
}
