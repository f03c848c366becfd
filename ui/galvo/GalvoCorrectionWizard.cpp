/*
 * Runs a lens calibration from the test mark to the stored correction values. The constructor
 * seeds field and box size and resets the field calibration of a Protocol_JCZFiber; Start and
 * Frame each rebuild the test pattern from its resource before using it. The page-change slot
 * drives the rest: it presets the measurements, redraws the guides and, on the results page,
 * solves before showing. Solver values stay per picture axis, and the swap bit of the orientation
 * code decides, on display and on Finish, which galvo gets which. The destructor reloads the
 * device settings.
 */
#include "ui/galvo/GalvoCorrectionWizard.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/state/AppState.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "ui/machine/FrameAdvanced.h"
#include "ui/machine/MachineResources.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

// Stays outside the unnamed namespace because Q_INIT_RESOURCE declares a function that has to be
// found in the global one.
static void InitGalvoCorrectionResources()
{
    InitMachineResources();
    Q_INIT_RESOURCE(GalvoCorrectionResources);
}

namespace {

// The picture as the orientation code shows it: the swap first, then the mirrors.
QTransform OrientationTransform(int code)
{
    // Each QTransform call acts on a point before the calls made earlier, so a picture point is
    // mirrored first and swapped last. The swap sends (x, y) to (-y, -x), which exchanges the two
    // axes when y is counted upwards. Code 5 takes (x, y) to (-x, y) and then to (-y, x), a
    // quarter turn.
    QTransform t;
    if (code & GalvoCorrectionWizard::SwapMask) {
        t.rotate(-90);
        t.scale(1, -1);
    }
    t.scale(code & GalvoCorrectionWizard::MirrorXMask ? -1 : 1,
            code & GalvoCorrectionWizard::MirrorYMask ? -1 : 1);
    return t;
}

} // namespace

void AssignCutSettingDeep(GroupShape *group, CutSetting *setting)
{
    // Recurses through nested groups. A group's own cutSetting is left as it was, and shapes keep
    // only the raw pointer, so the setting has to outlive them.
    for (Shape *child = group->FirstChild(); child; child = static_cast<Shape *>(child->next)) {
        if (child->Type() == Shape::Type_Group)
            AssignCutSettingDeep(static_cast<GroupShape *>(child), setting);
        else
            child->cutSetting = setting;
    }
}

// The order matters: resources before the form that shows them, the form before the slots are
// connected by name, and the slots before the spin boxes get their values.
GalvoCorrectionWizard::GalvoCorrectionWizard(QWidget *parent) : QWizard(parent)
{
    InitGalvoCorrectionResources();
    SetupUi();
    setWizardStyle(QWizard::MacStyle);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));

    // The profile of the running protocol wins over the application's current one, so that Finish
    // writes to the profile the protocol reports as its own. Both may be null.
    protocol = App().CurrentProtocol;
    device = protocol && protocol->Profile() ? protocol->Profile() : App().CurrentDeviceProfile;
    fieldSize = 300.0f;
    if (protocol && protocol->Profile())
        fieldSize = protocol->Profile()->Width;
    fieldSize = roundf(fieldSize);
    boxSize = float(ProposedBox(fieldSize));
    // Matches slots to object names, including the wizard's own, so the names given in SetupUi
    // must agree with the on_..._... slots.
    QMetaObject::connectSlotsByName(this);
    sbFieldSize->setValue(int(fieldSize));
    sbBoxSize->setValue(int(boxSize));
    // Called directly because setValue emits nothing when the value is unchanged. A field of 320
    // proposes 280, which the form already holds, and the percent label would keep its start text.
    on_sbBoxSize_valueChanged(sbBoxSize->value());

    // The cast gives null for a null protocol as well as for another type, so both skip the reset.
    if (auto *galvo = dynamic_cast<Protocol_JCZFiber *>(protocol))
        galvo->ResetFieldCalibration();
    InitOrientationIcons();
}

GalvoCorrectionWizard::~GalvoCorrectionWizard()
{
    // The job is stopped before the shapes and the cut setting it was made from are released.
    // After a normal finish jobStarted is already false and this does nothing.
    StopOwnJob();
    ClearTestJob();
    if (protocol)
        protocol->LoadDeviceSettings();
}

int GalvoCorrectionWizard::ProposedBox(float field)
{
    // Adding 0.5 before rounding turns the rounding upwards: 300 gives 25.5, then 26, so 260; 175
    // gives 14.875, then 15.375, so 150.
    return 10 * int(roundf(field * 0.85f / 10.0f + 0.5f));
}

void GalvoCorrectionWizard::on_sbFieldSize_valueChanged(int value)
{
    // A new field size replaces a box size typed by hand. Going through the spin box leaves
    // boxSize to the other slot.
    fieldSize = float(value);
    sbBoxSize->setValue(ProposedBox(fieldSize));
}

void GalvoCorrectionWizard::on_sbBoxSize_valueChanged(int value)
{
    boxSize = float(value);
    lblBoxPercent->setText(tr("%1% of field.  (About 85% to 90% is ideal)")
                               .arg(double(boxSize / fieldSize * 100.0f), 0, 'f', 1));
}

int GalvoCorrectionWizard::OrientationCode() const
{
    // The array index is the code itself. The buttons exclude one another, so the first checked
    // one is the only one; with none checked the result is the unturned orientation.
    for (int code = 0; code < 8; ++code)
        if (pbOrient[code] && pbOrient[code]->isChecked())
            return code;
    return 0;
}

void GalvoCorrectionWizard::InitOrientationIcons()
{
    const QPixmap picture(QStringLiteral(":/res/graphics/OrientationDragon.png"));
    // Starts at 1 because code 0 shows the picture unchanged, which SetupUi has already set.
    for (int code = 1; code < 8; ++code)
        pbOrient[code]->setIcon(QIcon(picture.transformed(OrientationTransform(code))));
}

void GalvoCorrectionWizard::ClearTestJob()
{
    // The list goes first as it points into the project, and the cut setting goes last as the
    // shapes point to it.
    patternShapes.clear();
    patternProject.reset();
    testCutSetting.reset();
}

bool GalvoCorrectionWizard::LoadTestPattern()
{
    // The pattern is read anew each time because PrepareTestJob moves its shapes; reusing them
    // would add one shift to the next. A failed load leaves the job empty.
    ClearTestJob();
    QFile file(QStringLiteral(":/res/misc/GalvoCalibration.kxpt2"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    auto project = std::make_unique<Project>();
    if (!project->Load(file))
        return false;
    testCutSetting = std::make_unique<CutSetting>();
    testCutSetting->Primary().type = 0;
    for (Shape *s = project->FirstShape(); s; s = static_cast<Shape *>(s->next)) {
        if (s->Type() == Shape::Type_Group)
            AssignCutSettingDeep(static_cast<GroupShape *>(s), testCutSetting.get());
        else
            s->cutSetting = testCutSetting.get();
        // The list keeps file order, and a group counts as one entry. PrepareTestJob and Start
        // address the shapes by these positions, so the order in the resource is part of the
        // contract.
        patternShapes.append(s);
    }
    patternProject = std::move(project);
    return true;
}

bool GalvoCorrectionWizard::PrepareTestJob()
{
    if (!LoadTestPattern())
        return false;
    if (patternShapes.size() < 6) {
        ClearTestJob();
        return false;
    }
    // Pattern units are hundredths of the field. With a 260 box in a 300 field r is 0.867 and t is
    // 50 - 43.33 = 6.67, the inset on each side. Entries 2 to 5 each move by t along one axis, and
    // entry 1 is scaled by r. Entry 0 stays untouched because Start takes the job bounds from it.
    const float r = boxSize / fieldSize;
    const float t = 50.0f - 50.0f * r;
    const Point2 moves[4] = {{0, t}, {t, 0}, {0, -t}, {-t, 0}};
    for (int i = 0; i < 4; ++i) {
        Shape *edge = patternShapes[2 + i];
        XForm xf = edge->xform;
        XForm::Translate(xf, moves[i]);
        edge->SetXForm(xf);
    }
    Shape *mark = patternShapes[1];
    XForm xf = mark->xform;
    XForm::ScaleXY(xf, r, r);
    mark->SetXForm(xf);

    SubLayer &p = testCutSetting->Primary();
    // Turns mm/s into pattern units per second: 300 mm/s on a 300 mm field becomes 100, so the
    // beam covers the real distance at the speed entered.
    p.speed = 100.0f / fieldSize * float(sbSpeed->value());
    p.minPower = p.maxPower = float(sbPower->value());
    p.frequency = int(sbFreq->value() * 1000.0);
    p.QPulseWidth = float(sbQPulse->value());
    return true;
}

void GalvoCorrectionWizard::on_pbStart_clicked()
{
    if (!PrepareTestJob() || !host.generateJob)
        return;
    // From here to the end, shared program state is changed for one job and put back. What each
    // hook returns is handed to it again afterwards, so no early return may be added in between.
    const bool cutSelected = host.setCutSelected ? host.setCutSelected(false) : false;
    const bool selectionOrigin = host.setUseSelectionOrigin ? host.setUseSelectionOrigin(false) : false;
    Prefs *prefs = Prefs::Singleton();
    bool simple = false, optimize = false;
    if (prefs) {
        simple = prefs->SimpleMode;
        optimize = prefs->Optimize_OptimizeCuts;
        prefs->SimpleMode = prefs->Optimize_OptimizeCuts = false;
    }
    WorkArea &area = ProgramWorkArea();
    const float width = area.width, height = area.height;
    // The work area has to match the pattern's 100 units while the job is generated; the real size
    // in mm would not fit its coordinates.
    area.width = area.height = 100.0f;

    // The flag is only ever set here. A refused second start leaves it alone, so an earlier job
    // still counts as the wizard's own.
    if (host.generateJob(patternShapes, patternShapes[0]->Bounds(), 1))
        jobStarted = true;

    area.width = width;
    area.height = height;
    if (prefs) {
        prefs->SimpleMode = simple;
        prefs->Optimize_OptimizeCuts = optimize;
    }
    if (host.setUseSelectionOrigin)
        host.setUseSelectionOrigin(selectionOrigin);
    if (host.setCutSelected)
        host.setCutSelected(cutSelected);
}

void GalvoCorrectionWizard::on_pbFrame_clicked()
{
    if (protocol && protocol->ControllerUnreachable()) {
        AskYesNo(tr("Laser not ready"), protocol->NotConnectedText(), false, true);
        return;
    }
    if (!PrepareTestJob())
        return;
    // The inner scope destroys the frame dialog before Start runs. Start calls PrepareTestJob
    // again, which frees the shapes the dialog was given.
    bool start = false;
    {
        FrameAdvanced frame(this);
        frame.SetProtocol(protocol);
        frame.SetJob(patternShapes, {});
        frame.SetOptions(false, false, false, false, false);
        frame.SetMode(2);
        frame.StartFraming();
        frame.exec();
        start = frame.startRequested;
    }
    // The timer lets this click handler return first, and with the wizard as context it does not
    // fire once the wizard is destroyed.
    if (start)
        QTimer::singleShot(1, this, &GalvoCorrectionWizard::on_pbStart_clicked);
}

void GalvoCorrectionWizard::on_pbStop_clicked()
{
    // Unlike StopOwnJob, this does not ask who started the job.
    if (protocol)
        protocol->Stop();
}

void GalvoCorrectionWizard::StopOwnJob()
{
    // Clearing the flag makes a second call harmless; both the finished slot and the destructor
    // come through here.
    if (jobStarted && protocol && protocol->IsBusy())
        protocol->Stop();
    jobStarted = false;
}

void GalvoCorrectionWizard::on_GalvoCorrectionWizard_currentIdChanged(int id)
{
    // The ids follow the order of the addPage calls in SetupUi, so moving a page there means
    // changing the cases here.
    switch (id) {
    case 0:
        sbFieldSize->setFocus();
        break;
    case 1:
        sbSpeed->setFocus();
        // With a perfect lens each point lies half a box from the centre line, 130 mm for a 260
        // box. Coming back to this page overwrites measurements already entered.
        for (QDoubleSpinBox *box : sbH)
            box->setValue(double(boxSize * 0.5f));
        for (QDoubleSpinBox *box : sbV)
            box->setValue(double(boxSize * 0.5f));
        break;
    case 3:
    case 4: {
        const bool horizontal = id == 3;
        QDoubleSpinBox *first = horizontal ? sbH[0] : sbV[0];
        first->setFocus();
        first->selectAll();
        (horizontal ? lblMeasure_H : lblMeasure_V)->setPixmap(MeasureGuide(horizontal));
        break;
    }
    case 5:
        // ShowResults reads the solver, so solving comes first; it is repeated on each visit to
        // pick up changed measurements.
        SolveMeasurements();
        ShowResults();
        break;
    default:
        break;
    }
}

void GalvoCorrectionWizard::DrawMeasureArrow(QPainter &painter, const QPointF &from,
                                             const QPointF &to, int number)
{
    painter.setPen(QPen(QColor(128, 0, 0), 2));
    // u points from the arrow's end back to its start and n is at right angles to it. Both ends
    // get a head. For an arrow drawn right to left u is (1, 0) and n is (0, -1), which puts the
    // number 4 pixels above the line. A zero length falls back to (1, 0) to avoid dividing by
    // zero.
    const QPointF d = from - to;
    const double length = std::hypot(d.x(), d.y());
    const QPointF u = length > 0 ? d / length : QPointF(1, 0);
    const QPointF n(u.y(), -u.x());
    painter.drawLine(from, to);
    painter.drawLine(to, to + 8 * u + 8 * n);
    painter.drawLine(to, to + 8 * u - 8 * n);
    painter.drawLine(from, from - 8 * u + 8 * n);
    painter.drawLine(from, from - 8 * u - 8 * n);
    painter.drawText((from + to) / 2 + 4 * n, QString::number(number));
}

QPixmap GalvoCorrectionWizard::MeasureGuide(bool horizontal) const
{
    static const int kHorizontal[6][4] = {{234, 35, 39, 35},   {439, 35, 244, 35},
                                          {234, 239, 39, 239}, {439, 239, 244, 239},
                                          {234, 444, 39, 444}, {444, 444, 244, 444}};
    static const int kVertical[6][4] = {{34, 234, 34, 44},   {239, 234, 239, 44},
                                        {444, 234, 444, 44}, {34, 434, 34, 244},
                                        {239, 434, 239, 244}, {444, 434, 444, 244}};
    // Only the picture is turned. The arrows are painted afterwards at fixed places, so their
    // numbers stay readable and keep matching the input boxes in every orientation.
    QPixmap guide = QPixmap(QStringLiteral(":/res/graphics/CalibrationGuide.png"))
                        .transformed(OrientationTransform(OrientationCode()));
    // A painter cannot draw on a null pixmap.
    if (guide.isNull())
        return guide;
    QPainter painter(&guide);
    painter.setRenderHint(QPainter::Antialiasing);
    const int(*arrows)[4] = horizontal ? kHorizontal : kVertical;
    for (int i = 0; i < 6; ++i)
        DrawMeasureArrow(painter, QPointF(arrows[i][0], arrows[i][1]),
                         QPointF(arrows[i][2], arrows[i][3]), i + 1);
    return guide;
}

void GalvoCorrectionWizard::SolveMeasurements()
{
    float H[6], V[6];
    for (int i = 0; i < 6; ++i) {
        H[i] = float(sbH[i]->value());
        V[i] = float(sbV[i]->value());
    }
    // Distances are entered as positive numbers, and the sign comes from the point's place around
    // the centre, which is (0, 0) by definition. With 130 everywhere the top left corner is (-130,
    // 130). The table is indexed row first, while SetPoint takes the column first.
    solver.InitNominalGrid(fieldSize, boxSize / fieldSize);
    const Point2 grid[3][3] = {{{-H[0], V[0]}, {0, V[1]}, {H[1], V[2]}},
                               {{-H[2], 0}, {0, 0}, {H[3], 0}},
                               {{-H[4], -V[3]}, {0, -V[4]}, {H[5], -V[5]}}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            solver.SetPoint(column, row, grid[row][column]);
    solver.Solve();
}

void GalvoCorrectionWizard::ScaledResults(float &galvo1Scale, float &galvo2Scale, float &field) const
{
    float x = solver.scale1, y = solver.scale2;
    field = fieldSize;
    // The larger scale sets the limit so that neither axis ends above 1. For scales 0.9 and 0.8 on
    // a 300 field, 333.3 is cut to the even 332, and the scales become 0.996 and 0.885. The solver
    // is not changed, so the box can be toggled freely.
    const float m = std::max(x, y);
    if (cbMaximizeArea->isChecked() && m < 1.0f) {
        field = float(2 * (int(fieldSize / m) / 2));
        x *= field / fieldSize;
        y *= field / fieldSize;
    }
    const bool swap = OrientationCode() & SwapMask;
    galvo1Scale = swap ? y : x;
    galvo2Scale = swap ? x : y;
}

void GalvoCorrectionWizard::ShowScales()
{
    // Kept apart from ShowResults because the maximise choice changes only the scales and the
    // field, not bulge or trapezoid.
    float g1 = 1, g2 = 1, field = fieldSize;
    ScaledResults(g1, g2, field);
    lblG1Scale->setText(QString::number(double(g1 * 100.0f), 'f', 4));
    lblG2Scale->setText(QString::number(double(g2 * 100.0f), 'f', 4));
    lblMaxField->setText(QString::number(double(field), 'g', 6));
    lblRecommended->setText(QString::number(double(fieldSize), 'g', 6));
}

void GalvoCorrectionWizard::ShowResults()
{
    const int code = OrientationCode();
    const bool swap = code & SwapMask;
    QString x = tr("X axis"), y = tr("Y axis");
    if (code & MirrorXMask)
        x += QLatin1Char(' ') + tr("(reversed)", "laser axis is reversed");
    if (code & MirrorYMask)
        y += QLatin1Char(' ') + tr("(reversed)", "laser axis is reversed");
    lblG1Axis->setText(swap ? y : x);
    lblG2Axis->setText(swap ? x : y);
    // Solver values 1 and 2 belong to the picture's axes; a swap hands each to the other galvo, as
    // ScaledResults does for the scales.
    const float b1 = swap ? solver.bulge2 : solver.bulge1, b2 = swap ? solver.bulge1 : solver.bulge2;
    const float t1 = swap ? solver.trapezoid2 : solver.trapezoid1,
                t2 = swap ? solver.trapezoid1 : solver.trapezoid2;
    lblG1Bulge->setText(QString::number(double(b1), 'f', 4));
    lblG1Trapezoid->setText(QString::number(double(t1), 'f', 4));
    lblG2Bulge->setText(QString::number(double(b2), 'f', 4));
    lblG2Trapezoid->setText(QString::number(double(t2), 'f', 4));
    ShowScales();
}

void GalvoCorrectionWizard::on_cbMaximizeArea_stateChanged(int)
{
    ShowScales();
}

void GalvoCorrectionWizard::on_GalvoCorrectionWizard_finished(int result)
{
    // Runs before the result is looked at, so a cancelled wizard stops its job too. A result of 0
    // is a rejected dialog and leaves the profile as it was.
    StopOwnJob();
    if (result == 0 || !device)
        return;
    float g1 = 1, g2 = 1, field = fieldSize;
    // Computed by the same method as the labels, so the stored scales and field are those last
    // shown.
    ScaledResults(g1, g2, field);
    const int code = OrientationCode();
    const bool swap = code & SwapMask;
    device->Width = device->Height = field;
    device->SetBool("Galvo_1_is_X", !swap);
    device->SetFloat("Galvo_1_Sign", code & MirrorXMask ? -1.0f : 1.0f);
    device->SetFloat("Galvo_2_Sign", code & MirrorYMask ? -1.0f : 1.0f);
    device->SetFloat("Galvo_1_Scale", g1);
    device->SetFloat("Galvo_1_Bulge", swap ? solver.bulge2 : solver.bulge1);
    device->SetFloat("Galvo_1_Trapezoid", swap ? solver.trapezoid2 : solver.trapezoid1);
    device->SetFloat("Galvo_2_Scale", g2);
    device->SetFloat("Galvo_2_Bulge", swap ? solver.bulge1 : solver.bulge2);
    device->SetFloat("Galvo_2_Trapezoid", swap ? solver.trapezoid1 : solver.trapezoid2);
    // Has to follow the writes above, so that the protocol loads the new values.
    if (protocol)
        protocol->LoadDeviceSettings();
}
