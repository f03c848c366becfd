/*
 * Guides the user through measuring where a head-mounted camera looks compared with the laser. The
 * first page engraves a grid target at the middle of the bed; the second runs steps 0 to 7, in
 * which double-clicks on live frames place markers. A timer requests frames from the shared
 * CameraCap, and processCapturedImage corrects and shows them. The clicked points P1 to P5 feed
 * Measure, which finds scale, offset and rotation, and four corner markers then feed
 * SolvePerspective. Markers hold image pixels with y negated, so code that needs pixels flips the
 * sign. Finish stores the results in the device, while closing early puts back the keys written
 * for the check.
 */
#include "ui/camera/HeadCameraAlignmentWizard.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/geometry/XForm.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"
#include "core/state/AppState.h"
#include "geometry/camera/CameraOverlay.h"
#include "geometry/camera/CameraSettings.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/widgets/BitmapInteractionWidget.h"
#include "core/geometry/DebugFlag.h"

#include <QCameraViewfinder>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimerEvent>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Distance between neighbouring grid lines and circles of the target in mm; eight steps make 25,
// the reach of the pattern from its centre. Measure divides by two steps, 6.25, so a change here
// must be carried over there.
constexpr float kGridStep = 3.125f;

QDoubleSpinBox *MakeSpin(QWidget *parent, const char *name, double min, double max, double step,
                         double value, int decimals = 1)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Decimals and range come before the value, because QDoubleSpinBox rounds to the decimals and
    // clamps to the range in force when the value is set.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QRect &geometry, const char *icon = nullptr)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    if (icon)
        button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

// Distance from the origin, so (3, 4) gives 5. Squares under 1e-11 count as exactly 0.
double Length(const QPointF &p)
{
    const double squared = p.x() * p.x() + p.y() * p.y();
    return squared < 1e-11 ? 0.0 : std::sqrt(squared);
}

} // namespace

// The widgets must exist before ShowPage and before the signals are connected, since the slots use
// them directly. The timer starts last and runs until the dialog goes, but doCapture_timer does
// nothing until a camera is ready.
HeadCameraAlignmentWizard::HeadCameraAlignmentWizard(QWidget *parent) : QDialog(parent)
{
    SetupUi();
    page = 0;
    ShowPage();
    connect(&CameraCap::Instance(), &CameraCap::readyForCapture, this, &HeadCameraAlignmentWizard::readyForCapture);
    connect(&CameraCap::Instance(), &CameraCap::processCapturedImage, this,
            &HeadCameraAlignmentWizard::processCapturedImage);
    connect(&CameraCap::Instance(), &CameraCap::imageSaved, this, &HeadCameraAlignmentWizard::imageSaved);
    connect(bmPreview, &BitmapInteractionWidget::imageDoubleClicked, this,
            &HeadCameraAlignmentWizard::on_image_doubleClicked);
    logNextFrameSize = true;
    timerId = startTimer(250, Qt::CoarseTimer);
}

HeadCameraAlignmentWizard::~HeadCameraAlignmentWizard()
{
    // The camera stays open: the opener reconnects the dock's camera.
    disconnect(&CameraCap::Instance(), nullptr, this, nullptr);
}

void HeadCameraAlignmentWizard::SetupUi()
{
    setObjectName(QStringLiteral("HeadCameraAlignmentWizard"));
    setFixedSize(887, 545);
    swPages = new QStackedWidget(this);
    swPages->setObjectName(QStringLiteral("swPages"));
    swPages->setGeometry(18, 10, 851, 481);

    pg_TargetSetup = new QWidget;
    pg_TargetSetup->setObjectName(QStringLiteral("pg_TargetSetup"));
    label_3 = MakeLabel(pg_TargetSetup, "label_3", QRect(20, 20, 811, 40));
    label_3->setWordWrap(true);
    // The two passes of the target: power and speed each.
    const auto passBox = [this](QGroupBox *&box, const char *boxName, int x, QLabel *&powerLabel,
                                const char *powerLabelName, QDoubleSpinBox *&power, const char *powerName,
                                QLabel *&speedLabel, const char *speedLabelName, QDoubleSpinBox *&speed,
                                const char *speedName, QLabel *&units, const char *unitsName) {
        // The widget pointers come in by reference, so this lambda fills the dialog's own members,
        // once for the grid lines and once for the labels.
        box = new QGroupBox(pg_TargetSetup);
        box->setObjectName(QLatin1String(boxName));
        box->setGeometry(x, 80, 250, 110);
        powerLabel = MakeLabel(box, powerLabelName, QRect(10, 30, 60, 24));
        power = MakeSpin(box, powerName, 0.5, 100, 0.5, 10);
        power->setGeometry(80, 30, 90, 24);
        speedLabel = MakeLabel(box, speedLabelName, QRect(10, 65, 60, 24));
        speed = MakeSpin(box, speedName, 1, 400, 10, 50);
        speed->setGeometry(80, 65, 90, 24);
        units = MakeLabel(box, unitsName, QRect(175, 65, 70, 24));
    };
    passBox(groupBox, "groupBox", 20, label, "label", sbPower, "sbPower", label_2, "label_2", sbSpeed,
            "sbSpeed", lblSpeedUnits, "lblSpeedUnits");
    passBox(groupBox_2, "groupBox_2", 290, label_4, "label_4", sbPower_2, "sbPower_2", label_5, "label_5",
            sbSpeed_2, "sbSpeed_2", lblSpeedUnits_2, "lblSpeedUnits_2");
    grpHeightControl = new QGroupBox(pg_TargetSetup);
    grpHeightControl->setObjectName(QStringLiteral("grpHeightControl"));
    grpHeightControl->setGeometry(560, 80, 270, 110);
    lblSupport = MakeLabel(grpHeightControl, "lblSupport", QRect(10, 30, 120, 24));
    sbSupportHeight = MakeSpin(grpHeightControl, "sbSupportHeight", 0, 50, 0.1, 0);
    sbSupportHeight->setGeometry(140, 30, 110, 24);
    lblMaterial = MakeLabel(grpHeightControl, "lblMaterial", QRect(10, 65, 120, 24));
    sbMaterialHeight = MakeSpin(grpHeightControl, "sbMaterialHeight", 0, 300, 0.1, 0);
    sbMaterialHeight->setGeometry(140, 65, 110, 24);
    pbFrameAlign = MakeButton(pg_TargetSetup, "pbFrameAlign", QRect(20, 210, 100, 30));
    pbPreview = MakeButton(pg_TargetSetup, "pbPreview", QRect(130, 210, 100, 30));
    pbStartAlign = MakeButton(pg_TargetSetup, "pbStartAlign", QRect(240, 210, 100, 30));
    swPages->addWidget(pg_TargetSetup);

    page_2 = new QWidget;
    page_2->setObjectName(QStringLiteral("page_2"));
    cbCameras = new QComboBox(page_2);
    cbCameras->setObjectName(QStringLiteral("cbCameras"));
    cbCameras->setGeometry(10, 10, 241, 26);
    swPreviewStack = new QStackedWidget(page_2);
    swPreviewStack->setObjectName(QStringLiteral("swPreviewStack"));
    swPreviewStack->setGeometry(10, 45, 241, 151);
    pg1_CamView = new QWidget;
    pg1_CamView->setObjectName(QStringLiteral("pg1_CamView"));
    cvCameraView = new QCameraViewfinder(pg1_CamView);
    cvCameraView->setObjectName(QStringLiteral("cvCameraView"));
    cvCameraView->setMinimumSize(100, 75);
    cvCameraView->setMaximumSize(400, 300);
    cvCameraView->setGeometry(0, 0, 200, 150);
    swPreviewStack->addWidget(pg1_CamView);
    pg2_Image = new QWidget;
    pg2_Image->setObjectName(QStringLiteral("pg2_Image"));
    lblImage = MakeLabel(pg2_Image, "lblImage", QRect(0, 0, 241, 151));
    lblImage->setScaledContents(true);
    swPreviewStack->addWidget(pg2_Image);
    pbYRear = MakeButton(page_2, "pbYRear", QRect(105, 215, 40, 40), ":/res/icons/arrow-141-up-128.svg");
    pbLeft = MakeButton(page_2, "pbLeft", QRect(40, 262, 40, 40), ":/res/icons/arrow-88-left-128.svg");
    sbDistance = MakeSpin(page_2, "sbDistance", 1, 30, 2, 10);
    sbDistance->setGeometry(87, 270, 76, 24);
    sbDistance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pbRight = MakeButton(page_2, "pbRight", QRect(170, 262, 40, 40), ":/res/icons/arrow-24-right-128.svg");
    pbYFront = MakeButton(page_2, "pbYFront", QRect(105, 309, 40, 40), ":/res/icons/arrow-203-down-128.svg");
    bmPreview = new BitmapInteractionWidget(page_2);
    bmPreview->setObjectName(QStringLiteral("bmPreview"));
    bmPreview->setGeometry(270, 10, 531, 381);
    lblInstructions = MakeLabel(page_2, "lblInstructions", QRect(10, 400, 711, 60));
    lblInstructions->setWordWrap(true);
    swPages->addWidget(page_2);

    pbBack = MakeButton(this, "pbBack", QRect(680, 505, 90, 30));
    pbNext = MakeButton(this, "pbNext", QRect(779, 505, 90, 30));

    QWidget *order[] = {sbPower,  sbSpeed, sbPower_2, sbSpeed_2, sbSupportHeight, sbMaterialHeight,
                        pbFrameAlign, pbPreview, pbStartAlign, cbCameras, pbYRear, pbRight,
                        pbYFront, pbLeft, sbDistance, pbBack, pbNext};
    // Links each widget to the one before it, so the array order is the keyboard order.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    RetranslateUi();
    // Joins slots named on_<object>_<signal> to the children by object name, so the names set
    // above must keep matching the slot names. It has to run after the widgets are made.
    QMetaObject::connectSlotsByName(this);
}

void HeadCameraAlignmentWizard::RetranslateUi()
{
    setWindowTitle(tr("Head-Mounted Camera Alignment"));
    label_3->setText(tr("First, we're going to engrave a small pattern to find the offset between the camera and the laser."));
    groupBox->setTitle(tr("Grid lines"));
    label->setText(tr("Power:"));
    label_2->setText(tr("Speed:"));
    lblSpeedUnits->setText(tr("mm/sec"));
    groupBox_2->setTitle(tr("Number labels"));
    label_4->setText(tr("Power:"));
    label_5->setText(tr("Speed:"));
    lblSpeedUnits_2->setText(tr("mm/sec"));
    grpHeightControl->setTitle(tr("Height Control"));
    lblSupport->setText(tr("Support:"));
    lblMaterial->setText(tr("Material:"));
    pbFrameAlign->setText(tr("Frame"));
    pbPreview->setText(tr("Preview"));
    pbStartAlign->setText(tr("Start"));
    lblInstructions->setText(tr("Instructions:"));
    pbBack->setText(tr("Back"));
    pbNext->setText(tr("Next"));
}

Protocol *HeadCameraAlignmentWizard::CurrentProtocol() const
{
    return currentProtocol ? currentProtocol() : App().CurrentProtocol;
}

// Jogs by a relative distance through the hook; with no hook set the head stays where it is.
void HeadCameraAlignmentWizard::MoveHead(float dx, float dy)
{
    if (moveHeadBy)
        moveHeadBy(dx, dy, 0.0f);
}

// Entering the second page starts the alignment over: SetupAlignment refills the camera list and
// goes back to step 0.
void HeadCameraAlignmentWizard::ShowPage()
{
    swPages->setCurrentIndex(page);
    if (page == 0) {
        pbBack->setEnabled(false);
        pbNext->setEnabled(true);
        SetupZ();
    } else {
        pbBack->setEnabled(true);
        // Set before SetupAlignment, because choosing the camera there switches Next off again
        // until readyForCapture reports that frames can be taken.
        pbNext->setEnabled(true);
        SetupAlignment();
    }
}

// Decides whether the height fields apply and leaves the answer in zEnabled and relativeZOnly,
// which RunTarget reads later. Both start as false, so a missing protocol or device, or a protocol
// without a Z axis, hides the fields.
void HeadCameraAlignmentWizard::SetupZ()
{
    zEnabled = relativeZOnly = false;
    Protocol *p = CurrentProtocol();
    DeviceProfile *current = App().CurrentDeviceProfile;
    if (p && p->SupportsZAxis() && current) {
        current->GetBool("EnableZ", zEnabled);
        current->GetBool("RelativeZOnly", relativeZOnly);
    }
    ConfigureDistanceSpinBox(sbSupportHeight, 0.0f, 50.0f, 0.1f, 1);
    ConfigureDistanceSpinBox(sbMaterialHeight, 0.0f, 300.0f, 0.1f, 1);
    lblSupport->setText(tr("Support (%1)").arg(DistanceUnitLabel));
    lblMaterial->setText(tr("Material (%1)").arg(DistanceUnitLabel));
    if (!zEnabled || relativeZOnly) {
        sbSupportHeight->setValue(0);
        sbMaterialHeight->setValue(0);
        grpHeightControl->setEnabled(false);
        grpHeightControl->hide();
        return;
    }
    grpHeightControl->setEnabled(true);
    grpHeightControl->show();
    // The protocol is not null here: zEnabled can only have become true in the branch above that
    // tested it.
    if (p->SupportsSupportHeight()) {
        const Prefs *prefs = Prefs::Singleton();
        sbSupportHeight->setValue(ToDisplayDistance(prefs ? prefs->SupportHeight : 0.0f));
    }
    if (p->SupportsMaterialHeight()) {
        const Project *project = CurrentProject();
        sbMaterialHeight->setValue(ToDisplayDistance(project ? project->materialHeight : 0.0f));
    }
}

// Builds the target anew from the current field values, so framing, preview and start use the
// latest power and speed. Lines and circles go on a cut layer, the digits on a scan layer with the
// next priority number.
void HeadCameraAlignmentWizard::BuildTarget()
{
    target.Clear();
    const auto addLayer = [this](int type, int entry, double power, double speed, int priority) {
        auto *cs = new CutSetting;
        SubLayer &sub = cs->Primary();
        sub.type = type;
        sub.minPower = sub.maxPower = float(power);
        sub.speed = float(speed);
        cs->SetLayer(LayerTables::Current().LayerEntry(unsigned(entry)));
        cs->priority = priority;
        target.layers.append(cs);
        return cs;
    };
    CutSetting *lines = addLayer(CutType_Cut, 0, sbPower->value(), sbSpeed->value(), 0);
    CutSetting *labels = addLayer(CutType_Scan, 1, sbPower_2->value(), sbSpeed_2->value(), 1);
    const Prefs *prefs = Prefs::Singleton();
    // Signs of the bed axes: -1 where an axis is mirrored. They move the digits so that they sit
    // correctly beside their crossings.
    const float c = prefs && prefs->MirrorX ? -1.0f : 1.0f;
    const float d = prefs && prefs->MirrorY ? -1.0f : 1.0f;
    const WorkArea &area = ProgramWorkArea();
    XForm centre = XForm::Identity;
    XForm::Translate(centre, Point2(area.width / 2, area.height / 2));
    const auto add = [&](Shape *shape, CutSetting *layer, const XForm &xf) {
        shape->cutSetting = layer;
        shape->SetXForm(xf);
        target.AddShape(shape);
    };
    // Circles with radii from 3.125 to 25 around the bed's centre.
    for (int i = 1; i <= 8; ++i) {
        auto *circle = new EllipseShape;
        circle->radiusX = circle->radiusY = kGridStep * float(i);
        add(circle, lines, centre);
    }
    // Step i adds a pair of upright and a pair of level lines, each 50 long; i = 3 puts them at
    // -9.375 and 9.375. At i = 0 both lines of a pair would coincide, so only one is added and the
    // centre lines are not burned twice. The second line of a pair runs backwards, starting at the
    // end where the first one stopped.
    for (int i = 0; i < 8; ++i) {
        const float g = kGridStep * float(i);
        auto *path = new PathShape;
        path->AddLine(Point2(g, -25), Point2(g, 25));
        if (i > 0)
            path->AddLine(Point2(-g, 25), Point2(-g, -25));
        path->AddLine(Point2(-25, -g), Point2(25, -g));
        if (i > 0)
            path->AddLine(Point2(25, g), Point2(-25, g));
        add(path, lines, centre);
    }
    const KXFont font = MachineTestJob::SystemFont(this->font());
    // Without mirroring the digits are centred at (0, 1), (3.875, 1) and (0.25, -2.625) from the
    // middle, next to the centre and the crossings one step along X and Y. With X mirrored, the
    // "1" moves to 2.375 on the other side of its crossing.
    const struct
    {
        const char *text;
        Point2 at;
    } numbers[] = {{"0", Point2(0, d)},
                   {"1", Point2(kGridStep + 0.75f * c, d)},
                   {"2", Point2(0.25f * c * d, (0.5f - kGridStep * c) * d)}};
    for (const auto &n : numbers) {
        auto *text = new TextShape;
        text->font = font;
        text->height = 4.0f;
        text->alignH = ALIGN_H_CENTRE;
        text->alignV = ALIGN_V_MIDDLE;
        text->bold = text->italic = text->weld = false;
        text->SetText(QString::fromLatin1(n.text));
        XForm xf = centre;
        XForm::Translate(xf, n.at);
        add(text, labels, xf);
    }
}

void HeadCameraAlignmentWizard::on_pbFrameAlign_clicked()
{
    BuildTarget();
    if (!target.Frame(host))
        lblInstructions->setText(tr("The target could not be framed: is the laser connected?"));
}

void HeadCameraAlignmentWizard::on_pbPreview_clicked()
{
    RunTarget(4);
}

void HeadCameraAlignmentWizard::on_pbStartAlign_clicked()
{
    RunTarget(1);
}

// Burns or previews the target with settings that do not depend on the user's own. The heights
// typed on the page are stored for good, whereas the optimisation and display preferences are
// changed only around generateJob.
void HeadCameraAlignmentWizard::RunTarget(int mode)
{
    BuildTarget();
    Protocol *p = CurrentProtocol();
    if (zEnabled && !relativeZOnly && p) {
        Prefs *prefs = Prefs::Singleton();
        // The fields show display units, so the values are converted back before they are stored.
        if (p->SupportsSupportHeight() && prefs)
            prefs->SupportHeight = float(FromDisplayDistance(sbSupportHeight->value()));
        if (p->SupportsMaterialHeight())
            if (Project *project = CurrentProject())
                project->materialHeight = float(FromDisplayDistance(sbMaterialHeight->value()));
        if (refreshHeightFields)
            refreshHeightFields();
    }
    Prefs *prefs = Prefs::Singleton();
    bool optimizeCuts = true, allowReverse = true, reduceTravel = true, showPosition = false, simple = false;
    if (prefs) {
        optimizeCuts = prefs->Optimize_OptimizeCuts;
        allowReverse = prefs->Optimize_AllowReverse;
        reduceTravel = prefs->Optimize_ReduceTravel;
        showPosition = prefs->ShowLaserPosition;
        simple = prefs->SimpleMode;
        // The override lasts until the block after generateJob. An early return added in between
        // would leave the user's preferences changed.
        prefs->Optimize_OptimizeCuts = prefs->Optimize_AllowReverse = prefs->Optimize_ReduceTravel = true;
        prefs->ShowLaserPosition = prefs->SimpleMode = false;
    }
    // The answer is kept and passed back after the job, as is that of setOptimize, so both window
    // options end as these calls reported them.
    const bool cutSelected = host.setCutSelected ? host.setCutSelected(false) : false;
    const bool optimize = setOptimize ? setOptimize(true) : true;
    const bool done = host.generateJob && host.generateJob(target.shapes, target.bounds, mode);
    if (prefs) {
        prefs->Optimize_OptimizeCuts = optimizeCuts;
        prefs->Optimize_AllowReverse = allowReverse;
        prefs->Optimize_ReduceTravel = reduceTravel;
        prefs->ShowLaserPosition = showPosition;
        prefs->SimpleMode = simple;
    }
    if (host.setCutSelected)
        host.setCutSelected(cutSelected);
    if (setOptimize)
        setOptimize(optimize);
    // Reports a missing hook only; when the hook exists and answers false, no text is set here.
    if (!done && !host.generateJob)
        lblInstructions->setText(tr("The target could not be sent: no laser window to run it."));
}

void HeadCameraAlignmentWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId)
        doCapture_timer();
    else
        QDialog::timerEvent(event);
}

// Keeps at most one request open: capturePending is set here and cleared by processCapturedImage,
// so a slow camera does not pile up requests. The logging flag is true for just the first frame
// after a camera was chosen.
void HeadCameraAlignmentWizard::doCapture_timer()
{
    if (!cameraReady || capturePending)
        return;
    capturePending = true;
    CameraCap::Instance().Capture(logNextFrameSize);
    logNextFrameSize = false;
}

// Next and the timer's captures both depend on the camera being ready, so this slot switches them
// together.
void HeadCameraAlignmentWizard::readyForCapture(bool ready)
{
    pbNext->setEnabled(ready);
    qCDebug(lcKerfXpert) << (ready ? "NEXT: Enabled (ReadyForCapture)" : "NEXT: Disabled (ReadyForCapture)");
    cameraReady = ready;
}

void HeadCameraAlignmentWizard::StopCamera()
{
    pbNext->setEnabled(false);
    qCDebug(lcKerfXpert) << "NEXT: Disabled (ReadyForCapture)";
    // Dropped before the camera closes, so that a timer tick finds no ready camera and requests no
    // frame from it.
    cameraReady = false;
    CameraCap::Instance().Close();
}

void HeadCameraAlignmentWizard::on_cbCameras_currentIndexChanged(int)
{
    const QVariant data = cbCameras->currentData();
    // The "None" row was added without data, so its data is invalid: the camera is closed and Next
    // stays off.
    if (!data.isValid()) {
        StopCamera();
        qCDebug(lcKerfXpert) << "NEXT: Disabled: currentData is null";
        pbNext->setEnabled(false);
        return;
    }
    // The previous camera is closed before the new one opens. Next comes back on when
    // readyForCapture reports the new camera.
    StopCamera();
    CameraCap &camera = CameraCap::Instance();
    camera.OpenByName(KXCamInfo::FromVariant(data).id, swPreviewStack);
    camera.StartPreview();
    logNextFrameSize = true;
}

void HeadCameraAlignmentWizard::FillCameraList()
{
    // Blocks the combo's signals until the function returns, otherwise clearing and filling the
    // list would open and close cameras on the way. The slot is called once by hand at the end
    // instead.
    const QSignalBlocker block(cbCameras);
    cbCameras->clear();
    cbCameras->addItem(tr("None"));
    CameraCap &camera = CameraCap::Instance();
    const int count = camera.EnumerateCameras();
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
        const KXCamInfo info{camera.CameraName(i), camera.CameraId(i)};
        cbCameras->addItem(info.name, QVariant::fromValue(info));
        // Row 0 is "None", so camera i sits in row i + 1. The test for 0 makes the first camera
        // with the requested id win.
        if (chosen == 0 && !requestedCamera.isEmpty() && info.id == requestedCamera)
            chosen = cbCameras->count() - 1;
    }
    cbCameras->setCurrentIndex(chosen);
    // The choice runs as if the user made it, "None" included: the camera closes and Next waits.
    on_cbCameras_currentIndexChanged(chosen);
}

// Turns a raw frame into the picture that clicks are measured on. Once SolvePerspective has run,
// frames are undistorted and then warped, so the last step shows the corrected view; before that
// they are only undistorted.
void HeadCameraAlignmentWizard::processCapturedImage(int requestId, QImage image)
{
    // Cleared before the checks, because a repeated id or a null image must not stop the timer
    // from asking for the next frame.
    capturePending = false;
    if (requestId == lastRequestId)
        return;
    lastRequestId = requestId;
    if (image.isNull())
        return;
    if (perspectiveOn && !perspective.empty()) {
        cv::Mat undistorted;
        lens.UndistortFrame(image, undistorted, true, false);
        // The resolution is taken from the undistorted frame before the warp, and Finish stores it
        // in the device.
        resolutionX = float(undistorted.cols);
        resolutionY = float(undistorted.rows);
        MatToQImage(WarpFrameToBed(undistorted, perspective), frameImage, true);
        if (!frameImage.isNull())
            frameImage = frameImage.convertToFormat(QImage::Format_RGB32);
    } else {
        lens.Undistort(image, frameImage, true, false);
        resolutionX = float(frameImage.width());
        resolutionY = float(frameImage.height());
    }
    // Later frames replace only the picture, which leaves the user's markers alone. The first
    // frame also puts a marker in the middle: at 640 by 480 that is (320, -240).
    if (bmPreview->HasImage()) {
        bmPreview->SetPixmapImage(frameImage);
    } else {
        bmPreview->SetImage(frameImage);
        bmPreview->markers = {QPointF(image.width() / 2, -(image.height() / 2))};
    }
    bmPreview->update();
}

// The wizard works on the image from memory, so the file a capture leaves on disk is deleted.
void HeadCameraAlignmentWizard::imageSaved(int, QString path)
{
    if (!path.isEmpty() && QFile::exists(path))
        QFile::remove(path);
}

void HeadCameraAlignmentWizard::SetupAlignment()
{
    // Comes before the lens keys are read and step 0 is entered. The camera opened here delivers
    // its frames later, through the event loop.
    FillCameraList();
    step = 0;
    if (device)
        ReadLensKeys(*device, lens, fisheye);
    lens.SetFisheye(fisheye);
    EnterStep();
}

// The first marker, or (0, 0) when there is none.
QPointF HeadCameraAlignmentWizard::CurrentMarker() const
{
    return bmPreview->markers.isEmpty() ? QPointF(0, 0) : bmPreview->markers.first();
}

// Mirrors P1 through the given point to guess the crossing twice as far out. With P1 at (320,
// -240) and a click at (400, -240) the guess is (480, -240). A click at (500, -240) gives x = 680,
// outside a 640 wide frame: the result is false and the markers stay as they were.
bool HeadCameraAlignmentWizard::PredictInside(const QPointF &from, QPointF &prediction)
{
    const double x = 2.0 * double(from.x()) - double(P1.x());
    const double y = 2.0 * double(from.y()) - double(P1.y());
    // Written even when the guess lies outside the frame. The caller then skips the step, but
    // Measure still needs P3 and P5, which in that case are exact doublings.
    prediction = QPointF(x, y);
    const double w = frameImage.width(), h = frameImage.height();
    if (x >= 0 && -y >= 0 && x < w && -y < h) {
        bmPreview->markers = {prediction};
        return true;
    }
    return false;
}

// Prepares the current step and answers false only when steps 3 or 5 have no visible point to
// show, so that Next and Back pass over them.
bool HeadCameraAlignmentWizard::EnterStep()
{
    // Read before the switch, since some steps replace the markers. Steps 1, 2 and 4 take the
    // marker's present place as their starting point, and a double-click overwrites it.
    const QPointF m = CurrentMarker();
    bool result = true;
    switch (step) {
    case 0:
        lblInstructions->setText(tr("Use the arrow buttons to jog until the target pattern is roughly in the middle of the preview.  Click Next when ready."));
        cameraRotation = 0.0f;
        if (Protocol *p = CurrentProtocol()) {
            const WorkArea &area = ProgramWorkArea();
            // Sends the head to the bed's centre, where BuildTarget put the middle of the pattern.
            p->MoveTo(area.width / 2, area.height / 2, 0.0f, 0.0f, true);
        }
        break;
    case 1:
        lblInstructions->setText(tr("Double-click the center of the target pattern.  When the marker is accurately placed, click Next."));
        P1 = m;
        break;
    case 2:
        lblInstructions->setText(tr("Double-click the line crossing labeled '1', near the center of the pattern."));
        P2 = m;
        break;
    case 3:
        lblInstructions->setText(tr("Double-click to align the marker with the new grid location."));
        result = PredictInside(P2, P3);
        break;
    case 4:
        lblInstructions->setText(tr("Double-click the line crossing labeled '2', near the center of the pattern."));
        P4 = m;
        break;
    case 5:
        lblInstructions->setText(tr("Double-click to align the marker with the new grid location."));
        result = PredictInside(P4, P5);
        break;
    case 6:
        lblInstructions->setText(tr("Double-click near the four markers to align them to the center of the nearest grid corners."));
        // Needs P1, P3 and P5, so it has to follow the steps that set them.
        Measure();
        break;
    case 7:
        lblInstructions->setText(tr("Double-click a point in the view to jog there and verify the accuracy."));
        SolvePerspective();
        break;
    default:
        break;
    }
    bmPreview->update();
    return result;
}

// Derives scale, laser offset and camera rotation from the clicked crossings, moves the head over
// the target and then proposes four corner markers for SolvePerspective.
void HeadCameraAlignmentWizard::Measure()
{
    const float w = float(frameImage.width()), h = float(frameImage.height());
    const int wHalf = frameImage.width() / 2, hHalf = frameImage.height() / 2;
    const QPointF d1 = P3 - P1, d2 = P5 - P1;
    // P3 and P5 lie two grid steps, 6.25 mm, from the centre, so the scale is in pixels per mm: a
    // distance of 100 pixels gives 16.
    scaleX = float(Length(d1) / 6.25);
    scaleY = float(Length(d2) / 6.25);
    // The target's place in the view in mm, right and towards the rear of the machine.
    const float right = scaleX > 0 ? float(P1.x() - w * 0.5) / scaleX : 0.0f;
    // P1.y is negative, so adding it to half the height gives the distance above the middle. In a
    // frame 480 high with P1.y at -200 and a scale of 16, this is 40 / 16 = 2.5 mm to the rear.
    const float rear = scaleY > 0 ? float(h * 0.5 + P1.y()) / scaleY : 0.0f;
    const Prefs *prefs = Prefs::Singleton();
    const float mx = prefs && prefs->MirrorX ? -1.0f : 1.0f;
    const float my = prefs && prefs->MirrorY ? -1.0f : 1.0f;
    float px = 0.0f, py = 0.0f;
    // Without a known head position the offsets keep the values they had.
    if (Protocol *p = CurrentProtocol(); p && p->GetPositionXY(px, py)) {
        // The offset of the laser from the view's centre, in machine axes: the view looks
        // at the target's centre less the target's place in the view.
        const WorkArea &area = ProgramWorkArea();
        cameraOffsetX = px - area.width * 0.5f + mx * right;
        cameraOffsetY = py - area.height * 0.5f + my * rear;
    }
    // Both angles are 0 when the camera sits square: d1 then points right and d2 straight down.
    // For d1 = (100, 10) and d2 = (10, -100) both come to about 5.7 degrees. Averaging them evens
    // out small errors in the clicks.
    const double angle1 = std::atan2(d1.y(), d1.x()) * 57.29578;
    const double angle2 = std::atan2(d2.x(), -d2.y()) * 57.29578;
    cameraRotation = float((angle1 + angle2) * 0.5);
    qCDebug(lcKerfXpert) << "angle1:" << angle1 << "angle2:" << angle2 << "camRotation:" << cameraRotation
             << "camOffset:" << cameraOffsetX << cameraOffsetY << "camScale:" << scaleX << scaleY;

    // The head moves by the target's place in the view, turned into the machine's axes.
    const float theta = cameraRotation * 0.017453292f;
    const float e = scaleX > 0 ? float(P1.x() - wHalf) / scaleX : 0.0f;
    const float f = scaleY > 0 ? float(hHalf + P1.y()) / scaleY : 0.0f;
    MoveHead(e * std::cos(theta) + f * std::sin(theta), -e * std::sin(theta) + f * std::cos(theta));

    bmPreview->markers.clear();
    const float s = (scaleX + scaleY) * 0.5f;
    const float c = std::cos(theta), sn = std::sin(theta);
    // Turns an offset from the view's centre, in pixels, by the camera's rotation and gives real
    // image pixels with y downwards. At zero rotation it just adds half the frame size.
    const auto place = [&](float x, float y) { return QPointF(x * c + y * sn + w * 0.5f, -x * sn + y * c + h * 0.5f); };
    const auto inside = [&](const QPointF &q) { return q.x() >= 0 && q.x() < w && q.y() >= 0 && q.y() < h; };
    // Searches for the largest grid rectangle whose four turned corners are all visible, as widely
    // spaced markers make the perspective less sensitive to click errors. At 16 pixels per mm, a
    // 640 by 480 frame and no rotation, a step is 50 pixels, so 6 by 4 steps fit and gridX and
    // gridY become 18.75 and 12.5.
    float bestA = 0.0f, bestB = 0.0f, bestLength = -1.0f;
    for (int n = 7; n >= 1; --n) {
        for (int mm = 7; mm >= 1; --mm) {
            const float a = float(mm) * kGridStep * s, b = float(n) * kGridStep * s;
            if (!(inside(place(-a, -b)) && inside(place(a, -b)) && inside(place(a, b)) && inside(place(-a, b))))
                continue;
            const float length = std::sqrt(a * a + b * b);
            if (length > bestLength) {
                bestLength = length;
                bestA = a;
                bestB = b;
                gridX = float(mm) * kGridStep;
                gridY = float(n) * kGridStep;
            }
        }
    }
    // The order runs around the rectangle from the corner at the smallest x and y.
    // SolvePerspective pairs markers with its destination points by index, so both must use the
    // same order.
    for (const QPointF &corner : {place(-bestA, -bestB), place(bestA, -bestB), place(bestA, bestB), place(-bestA, bestB)})
        bmPreview->markers.append(QPointF(corner.x(), -corner.y()));
    bmPreview->showOutline = true;
}

// Lists the matrix column by column: entry 1 is row 1 of column 0, entry 3 is row 0 of column 1.
// Gives an empty list while no 3 by 3 matrix has been solved.
QVector<double> HeadCameraAlignmentWizard::PerspectiveColumns() const
{
    QVector<double> values;
    if (perspective.rows != 3 || perspective.cols != 3)
        return values;
    for (int i = 0; i < 9; ++i)
        values.append(perspective.at<double>(i % 3, i / 3));
    return values;
}

// Finds the transform that carries the four adjusted markers to the places where a square,
// untilted camera would show those crossings. Then it writes the result to the device early, so
// that it is in force for the check in step 7.
void HeadCameraAlignmentWizard::SolvePerspective()
{
    cv::Point2f source[4], destination[4];
    for (int i = 0; i < 4; ++i) {
        const QPointF q = bmPreview->markers.value(i);
        // Negating y turns marker coordinates back into image pixels.
        source[i] = cv::Point2f(float(q.x()), float(-q.y()));
    }
    const float w = float(frameImage.width()), h = float(frameImage.height());
    const float s = (scaleX + scaleY) * 0.5f;
    // With a scale of 16 and a grid of 18.75 by 12.5 in a 640 by 480 frame, this corner lands at
    // (20, 40).
    destination[0] = cv::Point2f(w * 0.5f - s * gridX, h * 0.5f - s * gridY);
    destination[1] = cv::Point2f(w * 0.5f + s * gridX, h * 0.5f - s * gridY);
    destination[2] = cv::Point2f(w * 0.5f + s * gridX, h * 0.5f + s * gridY);
    destination[3] = cv::Point2f(w * 0.5f - s * gridX, h * 0.5f + s * gridY);
    perspective = cv::getPerspectiveTransform(source, destination);
    // From here on processCapturedImage warps incoming frames with this matrix.
    perspectiveOn = true;
    bmPreview->markers.clear();
    bmPreview->showOutline = false;
    const Prefs *prefs = Prefs::Singleton();
    for (const cv::Point2f &t : destination) {
        const Point2 q = prefs ? prefs->MirrorPoint(Point2(t.x, t.y)) : Point2(t.x, t.y);
        bmPreview->markers.append(QPointF(q.x, -q.y));
    }
    if (device) {
        // The old values are saved only the first time. Coming back to this step would otherwise
        // save the wizard's own matrix as the old one, and done could not restore the user's.
        if (!keptEarlyKeys) {
            keptEarlyKeys = true;
            oldPerspective = device->Settings.value(QStringLiteral("inversePerspective"));
            oldMapScale = device->Settings.value(QStringLiteral("mapScale"));
        }
        device->SetDoubleList("inversePerspective", PerspectiveColumns());
        device->SetFloat("mapScale", 1.0f);
        SendLaserEvent(LE_DeviceOrUnitsChanged);
    }
}

// In steps 1 to 5 the click sets the matching point and becomes the sole marker. Step 6 moves one
// of four markers, and step 7 moves the head.
void HeadCameraAlignmentWizard::on_image_doubleClicked(QPointF &point)
{
    const int wHalf = frameImage.width() / 2, hHalf = frameImage.height() / 2;
    QPointF p = point;
    switch (step) {
    case 1: P1 = p; break;
    case 2: P2 = p; break;
    case 3: P3 = p; break;
    case 4: P4 = p; break;
    case 5: P5 = p; break;
    case 6: {
        // A click takes hold of a marker within 1/32 of the frame width, 20 pixels at 640. The
        // first marker in reach moves and the rest stay.
        const double reach = frameImage.width() / 32;
        for (QPointF &marker : bmPreview->markers) {
            if (Length(marker - p) < reach) {
                marker = p;
                bmPreview->update();
                break;
            }
        }
        // Returns here because the code after the switch would replace the four corner markers
        // with a single one.
        return;
    }
    case 7: {
        float px = 0.0f, py = 0.0f;
        Protocol *protocol = CurrentProtocol();
        if (protocol && protocol->GetPositionXY(px, py)) {
            const float s = (scaleX + scaleY) * 0.5f;
            // Pixels from the view's centre divided by pixels per mm give the jog. A click at
            // (400, -200) in a 640 by 480 frame at scale 16 moves the head by 5 and 2.5.
            if (s > 0)
                MoveHead(float(p.x() - wHalf) / s, float(hHalf - (-p.y())) / s);
            // After the jog the clicked spot should lie under the middle of the view, so the
            // marker goes there.
            p = QPointF(wHalf, -hHalf);
        }
        break;
    }
    default:
        break;
    }
    bmPreview->markers = {p};
    bmPreview->update();
}

// The four arrow buttons jog by the distance in the box, with rear and right as the positive
// directions.
void HeadCameraAlignmentWizard::on_pbYRear_clicked()
{
    MoveHead(0.0f, float(sbDistance->value()));
}

void HeadCameraAlignmentWizard::on_pbYFront_clicked()
{
    MoveHead(0.0f, -float(sbDistance->value()));
}

void HeadCameraAlignmentWizard::on_pbRight_clicked()
{
    MoveHead(float(sbDistance->value()), 0.0f);
}

void HeadCameraAlignmentWizard::on_pbLeft_clicked()
{
    MoveHead(-float(sbDistance->value()), 0.0f);
}

void HeadCameraAlignmentWizard::on_pbNext_clicked()
{
    if (page == 1 && step < 7) {
        // Passes over steps that have nothing to show: if the guess for step 3 is outside the
        // frame, step 2 leads straight to step 4. Step 7 answers true, so the loop ends there at
        // the latest.
        while (step < 7) {
            ++step;
            if (EnterStep())
                return;
        }
        return;
    }
    if (page == 0) {
        page = 1;
        ShowPage();
        return;
    }
    Finish();
}

// Stores the measured values in the device and closes the dialog as accepted. The scale kept is
// the mean of the X and Y scales.
void HeadCameraAlignmentWizard::Finish()
{
    if (device) {
        device->SetBool("isHeadCamera", true);
        device->SetFloat("cameraScale", (scaleX + scaleY) * 0.5f);
        device->SetFloat("cameraOffsetX", cameraOffsetX);
        device->SetFloat("cameraOffsetY", cameraOffsetY);
        device->SetFloat("cameraResolutionX", resolutionX);
        device->SetFloat("cameraResolutionY", resolutionY);
        device->SetDoubleList("inversePerspective", PerspectiveColumns());
    }
    // Forgetting the saved values keeps the new perspective in place, since done restores the old
    // keys only while this flag is set.
    keptEarlyKeys = false;
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    accept();
}

void HeadCameraAlignmentWizard::on_pbBack_clicked()
{
    if (page == 1 && step > 0) {
        // Goes back past steps without a visible point, as Next does. Step 0 answers true, so the
        // step number cannot drop below 0.
        do
            --step;
        while (!EnterStep());
        return;
    }
    if (page - 1 >= 0) {
        --page;
        ShowPage();
    }
}

// Cancelling or closing a QDialog ends up here too, so this one place covers the ways of leaving
// the wizard without finishing.
void HeadCameraAlignmentWizard::done(int result)
{
    // Closed without finishing: the perspective written for the check goes again.
    if (result != QDialog::Accepted && keptEarlyKeys && device) {
        keptEarlyKeys = false;
        for (const auto &key : {std::make_pair(QStringLiteral("inversePerspective"), oldPerspective),
                                std::make_pair(QStringLiteral("mapScale"), oldMapScale)}) {
            // An undefined value means the key did not exist before the check, so it is removed
            // instead of being stored empty.
            if (key.second.isUndefined())
                device->Settings.remove(key.first);
            else
                device->Settings.insert(key.first, key.second);
        }
        SendLaserEvent(LE_DeviceOrUnitsChanged);
    }
    QDialog::done(result);
}
