/*
 * Builds a row of parallel test lines, each on a layer with its own Z offset, and passes them to a
 * job runner to preview, start, save or frame. The constructor sets ranges and fallback values,
 * the first show loads the device profile over them, and OK writes the values back. The four
 * action buttons each rebuild the whole job from the widgets first, so no state is carried from
 * one run to the next. The protocol and the device profile have to be set before the first show,
 * because titles, ranges and stored values are taken from them just once.
 */
#include "ui/machine/FocusTest.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/fonts/ShxFont.h"
#include "core/geometry/XForm.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace {

// Keys of the device profile and their defaults.
struct FocusDefaults
{
    // Distances and speed are in internal units, not display units, and are converted when they go
    // into the spin boxes.
    float startZ = 0.0f, endZ = 10.0f, speed = 50.0f, minPower = 10.0f, maxPower = 20.0f;
    int steps = 20;
    bool highPower = false;
};

const char kSingleLineFont[] = ":/res/fonts/SingleLine.SHX";

QLabel *RightLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *IconButton(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    auto *button = new QPushButton(QIcon(QLatin1String(icon)), text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(30);
    return button;
}

} // namespace

FocusTest::FocusTest(QWidget *parent) : QDialog(parent)
{
    // connectSlotsByName matches slots such as on_pbStart_clicked by object name, the dialog's own
    // name included. Renaming an object here without its slot disconnects it, with no error at
    // compile time.
    setObjectName(QStringLiteral("FocusTest"));
    setWindowTitle(tr("Focus Test"));
    setWindowIcon(QIcon(QStringLiteral(":/res/vantorex/calibration.png")));
    resize(419, 192);
    auto *grid = new QGridLayout(this);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    auto box = [this](const char *name) {
        auto *b = new QDoubleSpinBox(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    sbStart = box("sbStart");
    sbEnd = box("sbEnd");
    sbSpeed = box("sbSpeed");
    sbMaxPower = box("sbMaxPower");
    sbMaxPower->setRange(1.0, 99.99);
    sbMinPower = box("sbMinPower");
    sbMinPower->setRange(0.0, 99.99);
    sbSteps = new QSpinBox(this);
    sbSteps->setObjectName(QStringLiteral("sbSteps"));
    sbSteps->setRange(2, 30);
    lblMaxPower = RightLabel(this, "lblMaxPower", tr("Max Power"));
    lblMinPower = RightLabel(this, "lblMinPower", tr("Min Power"));
    grid->addWidget(RightLabel(this, "label", tr("Start Z")), 2, 0);
    grid->addWidget(sbStart, 2, 1);
    grid->addWidget(lblMaxPower, 2, 2);
    grid->addWidget(sbMaxPower, 2, 3);
    grid->addWidget(RightLabel(this, "label_2", tr("End Z")), 3, 0);
    grid->addWidget(sbEnd, 3, 1);
    grid->addWidget(lblMinPower, 3, 2);
    grid->addWidget(sbMinPower, 3, 3);
    grid->addWidget(RightLabel(this, "label_5", tr("Speed")), 4, 0);
    grid->addWidget(sbSpeed, 4, 1);
    grid->addWidget(RightLabel(this, "label_6", tr("Steps")), 4, 2);
    grid->addWidget(sbSteps, 4, 3);
    cbHighPowerLaser = new QCheckBox(tr("High Power Laser Mode"), this);
    cbHighPowerLaser->setObjectName(QStringLiteral("cbHighPowerLaser"));
    cbHighPowerLaser->setToolTip(tr("Enable if you have a high power laser and the text is being over burned."));
    grid->addWidget(cbHighPowerLaser, 5, 3);
    pbPreview = IconButton(this, "pbPreview", tr("Preview"), ":/res/icons/desktop-2-128.png");
    pbFrame = IconButton(this, "pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png");
    pbSave = IconButton(this, "pbSave", tr("Save"), ":/res/icons/save-128.png");
    pbStart = IconButton(this, "pbStart", tr("Start"), ":/res/icons/play-128.png");
    grid->addWidget(pbPreview, 7, 0);
    grid->addWidget(pbFrame, 7, 1);
    grid->addWidget(pbSave, 7, 2);
    grid->addWidget(pbStart, 7, 3);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 8, 0, 1, 4);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QWidget *order[] = {sbStart, sbEnd, sbSpeed, sbMaxPower, sbMinPower, sbSteps,
                        cbHighPowerLaser, pbPreview, pbFrame, pbSave, pbStart};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Has to follow the creation and naming of the widgets, since it looks for children that exist
    // at this moment.
    QMetaObject::connectSlotsByName(this);

    // Ranges come before values because a spin box clamps setValue to the range it has at that
    // time.
    ConfigureDistanceSpinBox(sbStart, 0.0f, 100.0f, 1.0f, 2);
    ConfigureDistanceSpinBox(sbEnd, 0.0f, 100.0f, 1.0f, 2);
    ConfigureSpeedSpinBox(sbSpeed, 0.0f, 500.0f, 10.0f, 2);
    sbStart->setSuffix(DistanceUnitLabel);
    sbEnd->setSuffix(DistanceUnitLabel);
    sbSpeed->setSuffix(ShortSpeedUnitLabel);
    sbEnd->setValue(20.0);
    sbSpeed->setValue(50.0);
    sbMaxPower->setValue(50.0);
    sbMinPower->setValue(5.0);
    sbSteps->setValue(20);
    // Installs the placeholder, so protocol is never null after construction and TextProtocol can
    // use it without a test.
    SetProtocol(nullptr);
}

FocusTest::~FocusTest() = default;

void FocusTest::SetProtocol(Protocol *p)
{
    if (!p) {
        // The placeholder is created once and kept, so going back to null repeatedly reuses the
        // same object.
        if (!placeholder)
            placeholder = std::make_unique<Protocol_Dummy>();
        p = placeholder.get();
    }
    protocol = p;
}

bool FocusTest::TextProtocol() const
{
    return protocol->HasConsole();
}

void FocusTest::ApplyStepLimit()
{
    // High power mode gives each label a layer of its own, so a job takes 2 * (n + 1) layers: 15
    // steps make 32, against 31 for 30 steps without it. Protocols with a console keep 30 in both
    // modes. Lowering the maximum also clamps the current value, and raising it again does not
    // bring the old value back.
    sbSteps->setMaximum(cbHighPowerLaser->isChecked() && !TextProtocol() ? 15 : 30);
}

// Loads everything on the first show and leaves later shows alone, so values the user typed
// survive hiding and showing the dialog.
void FocusTest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    //: Save <laser file format name>
    pbSave->setText(tr("Save %1").arg(protocol->GetJobFileType()));
    if (TextProtocol()) {
        // Hiding does not clear the value: BuildTestJob still copies sbMinPower into every layer.
        lblMinPower->hide();
        sbMinPower->hide();
        const QString name = protocol->GetName();
        if (name == QLatin1String("Vantorex 2 / Core") || name == QLatin1String("Vantorex 3")) {
            // These ranges have to be widened before the stored values are set below, or a
            // negative start Z would be clamped to 0.
            ConfigureDistanceSpinBox(sbStart, -15.0f, 50.0f, 1.0f, 2);
            ConfigureDistanceSpinBox(sbEnd, -15.0f, 50.0f, 1.0f, 2);
        }
    }
    const Prefs *prefs = Prefs::Singleton();
    pbSave->setVisible(!(prefs && prefs->SimpleMode));

    FocusDefaults d;
    // Stays false without a device profile, so that case also ends in the warning and the closing
    // of the dialog below.
    bool zEnabled = false;
    if (deviceProfile) {
        deviceProfile->GetFloat("FocusTest_StartZ", d.startZ);
        deviceProfile->GetFloat("FocusTest_EndZ", d.endZ);
        deviceProfile->GetFloat("FocusTest_Speed", d.speed);
        deviceProfile->GetFloat("FocusTest_MinPower", d.minPower);
        deviceProfile->GetFloat("FocusTest_MaxPower", d.maxPower);
        deviceProfile->GetInt("FocusTest_Steps", d.steps);
        deviceProfile->GetBool("FocusTest_HPLaser", d.highPower);
        deviceProfile->GetBool("EnableZ", zEnabled);
    }
    sbStart->setValue(ToDisplayDistance(d.startZ));
    sbEnd->setValue(ToDisplayDistance(d.endZ));
    sbSpeed->setValue(ToDisplaySpeed(d.speed));
    sbMinPower->setValue(d.minPower);
    sbMaxPower->setValue(d.maxPower);
    {
        // The stored step count is clamped by the limit of the stored mode.
        const QSignalBlocker block(cbHighPowerLaser);
        // The signal is blocked and ApplyStepLimit is called by hand afterwards, which fixes the
        // order: mode, limit, then count. A stored count of 20 with high power on and no console
        // becomes 15.
        cbHighPowerLaser->setChecked(d.highPower);
    }
    ApplyStepLimit();
    sbSteps->setValue(d.steps);
    if (!zEnabled) {
        AskYesNo(tr("Z axis is not enabled"),
                 tr("For the focus test to work, Z axis must be enabled in Edit > Device Settings."),
                 false, true);
        // The zero timer lets the show event finish first; the dialog is then rejected from the
        // event loop.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

void FocusTest::on_cbHighPowerLaser_stateChanged(int)
{
    ApplyStepLimit();
}

// Shortens labels in a rising or falling series. With metric units and 9 as the last whole part,
// 9.5 gives ".5"; in inches 1.04 gives ".04", where the padding keeps it apart from ".4". The
// caller keeps lastWhole between calls and has to ask for the labels in the order they are drawn.
QString FocusTest::LabelText(float value, bool metric, int &lastWhole)
{
    const float whole = std::trunc(value);
    // Negative values get a whole part of their own (-0.x is not grouped with 0.x).
    const int key = int(whole) * 2 + (value < 0.0f ? 1 : 0);
    const float scale = metric ? 10.0f : 100.0f;
    const long digits = std::lround(std::fabs(value - whole) * scale);
    // Rounding can carry into the next whole number: metric 9.97 has whole part 9 but 10 tenths,
    // so the full "10.0" is printed instead of ".10".
    if (key != lastWhole || digits >= long(scale)) {
        lastWhole = key;
        return QString::asprintf(metric ? "%1.1f" : "%1.2f", double(value));
    }
    return QString::asprintf(metric ? ".%ld" : ".%02ld", digits);
}

// Replaces the job with n + 1 lines for n steps, as both ends are included. Start 0, end 10 and 20
// steps give 21 lines, 0.5 apart in Z. An end below the start works too, with a negative step.
Rect2 FocusTest::BuildTestJob()
{
    job.Clear();
    const float z0 = float(FromDisplayDistance(sbStart->value()));
    const float z1 = float(FromDisplayDistance(sbEnd->value()));
    const float speed = float(FromDisplaySpeed(sbSpeed->value()));
    const int n = sbSteps->value();
    const bool highPower = cbHighPowerLaser->isChecked();
    const float dz = (z1 - z0) / float(n);
    const WorkArea &area = ProgramWorkArea();
    const float cx = area.width * 0.5f, cy = area.height * 0.5f;
    const bool metric = DisplayUnitsMetricDistance();

    // The font resource is used if it can be both opened and parsed; otherwise the system font
    // replaces the whole object. Heights are 2.5 and 3.0, which metric units reduce to 1.75 and
    // 2.1.
    KXFont font;
    float height = 3.0f;
    QFile file{QString::fromLatin1(kSingleLineFont)};
    if (file.open(QIODevice::ReadOnly) && font.Shx.Load(file.readAll())) {
        font.Flags |= KXFont::ShxFlag;
        font.Family = font.Name = QStringLiteral("SingleLine");
        height = 2.5f;
    } else {
        font = MachineTestJob::SystemFont(this->font());
    }
    if (metric)
        height *= 0.7f;

    const Prefs *prefs = Prefs::Singleton();
    const bool mirrorX = prefs && prefs->MirrorX, mirrorY = prefs && prefs->MirrorY;
    // No value can produce this key: keys of negative values are odd and the others are zero or
    // more. The first label is therefore written in full.
    int lastWhole = -10000;
    for (int i = 0; i <= n; ++i) {
        const float z = z0 + float(i) * dz;
        // The Z offset belongs to the layer, so each line needs a layer to itself.
        CutSetting *line = job.AddLayer(CutType_Cut, i, i);
        SubLayer &sub = line->Primary();
        sub.minPower = float(sbMinPower->value());
        sub.maxPower = float(sbMaxPower->value());
        sub.speed = speed;
        // The sign is turned here while the label keeps z as entered: a line labelled 4 gets the
        // offset -4.
        sub.zOffset = -z;

        // Lines stand 3 apart and are centred on the work area: with 20 steps they run from cx -
        // 30 to cx + 30.
        const float x = cx - 1.5f * float(n) + 3.0f * float(i);
        auto *path = new PathShape;
        path->cutSetting = line;
        path->AddLine(Point2(x, cy - 10.0f), Point2(x, cy + 10.0f));
        job.AddShape(path);

        CutSetting *labelLayer = line;
        if (highPower) {
            // Label layers are numbered after the line layers, which take 0 to n: for 15 steps the
            // lines have 0 to 15 and the labels 16 to 31.
            labelLayer = job.AddLayer(CutType_Cut, n + 1 + i, n + 1 + i);
            // Assign comes first, so that the layer, the priority and the perforation set below
            // hold whatever it copied from the line.
            labelLayer->Assign(*line);
            labelLayer->SetLayer(new LayerInfo{n + 1 + i, QColor(), LayerInfo::CutLayer});
            labelLayer->priority = n + 1 + i;
            labelLayer->Primary().perforate = true;
            labelLayer->Primary().perfLen = 0.1f;
            labelLayer->Primary().perfSkip = 0.1f;
        }
        auto *label = new TextShape;
        label->cutSetting = labelLayer;
        label->font = font;
        label->height = height;
        label->bold = label->italic = label->weld = false;
        label->alignV = 1;
        // Mirroring both axes equals a half turn, which does not reverse the text, so the
        // alignment changes only when exactly one axis is mirrored.
        label->alignH = mirrorX != mirrorY ? 2 : 0;
        label->SetText(LabelText(z * DistanceUnitScale, metric, lastWhole));
        // The label starts 0.5 beyond the end of its line and, turned by a quarter, runs along the
        // line's direction. With Y mirrored it moves to the other end, and the sideways shift
        // changes sign with it.
        const Point2 anchor = mirrorY ? Point2(x - 0.75f, cy + 10.5f) : Point2(x + 0.75f, cy - 10.5f);
        XForm xf;
        XForm::SetRotation(xf, float(M_PI / 2));
        XForm::SetTranslation(xf, anchor);
        label->SetXForm(xf);
        job.AddShape(label);
    }
    return job.bounds;
}

// Turns off two host options that could restrict or shift the test job, then puts back the values
// the setters returned, whether or not the run succeeded. Either hook may be unset. The mode goes
// to the job unchanged: 1 from Start, 3 from Save, 4 from Preview.
bool FocusTest::RunTestJob(int mode)
{
    const bool cutSelected = host.setCutSelected ? host.setCutSelected(false) : false;
    const bool selectionOrigin = host.setUseSelectionOrigin ? host.setUseSelectionOrigin(false) : false;
    const bool done = job.Run(host, mode);
    if (host.setCutSelected)
        host.setCutSelected(cutSelected);
    if (host.setUseSelectionOrigin)
        host.setUseSelectionOrigin(selectionOrigin);
    return done;
}

void FocusTest::on_pbPreview_clicked()
{
    if (!deviceProfile) {
        AskYesNo(tr("No device selected"),
                 tr("In order to perform this operation, you need to set up and select a device."),
                 false, true);
        return;
    }
    BuildTestJob();
    RunTestJob(4);
}

void FocusTest::on_pbStart_clicked()
{
    BuildTestJob();
    RunTestJob(1);
}

void FocusTest::on_pbSave_clicked()
{
    BuildTestJob();
    RunTestJob(3);
}

void FocusTest::on_pbFrame_clicked()
{
    BuildTestJob();
    job.Frame(host);
}

// Runs on OK; Cancel stores nothing. Keys and units have to mirror those in showEvent, where the
// same values are read back.
void FocusTest::on_FocusTest_accepted()
{
    if (!deviceProfile)
        return;
    deviceProfile->SetFloat("FocusTest_StartZ", float(FromDisplayDistance(sbStart->value())));
    deviceProfile->SetFloat("FocusTest_EndZ", float(FromDisplayDistance(sbEnd->value())));
    deviceProfile->SetFloat("FocusTest_Speed", float(FromDisplaySpeed(sbSpeed->value())));
    deviceProfile->SetFloat("FocusTest_MinPower", float(sbMinPower->value()));
    deviceProfile->SetFloat("FocusTest_MaxPower", float(sbMaxPower->value()));
    deviceProfile->SetInt("FocusTest_Steps", sbSteps->value());
    deviceProfile->SetBool("FocusTest_HPLaser", cbHighPowerLaser->isChecked());
}
