/*
 * Builds and runs a test pattern of equal squares whose line interval rises in even steps from the
 * minimum to the maximum, each labelled with its interval. Speed and power are the same for all
 * squares. The controls hold display units, while the job and the device profile hold internal
 * ones, so values are converted on each crossing. Each action button rebuilds the job from the
 * controls before using it, and the settings are loaded on the first show and saved on OK.
 */
#include "ui/machine/IntervalTest.h"

#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/geometry/XForm.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace {

// Squares per row. The horizontal placement in BuildTestJob is centred for five columns, so its
// offset of 4 sizes must change along with this.
constexpr int kColumns = 5;

QLabel *Label(QWidget *parent, const char *name, const QString &text,
              Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(align);
    return label;
}

QDoubleSpinBox *Box(QWidget *parent, const char *name, int decimals, double min, double max,
                    double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Decimals and range come before the value, because a spin box rounds and clamps what it is
    // given. A new box stops at 99.99, so a speed of 100 set first would be cut.
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text, const char *icon)
{
    auto *button = new QPushButton(QIcon(QLatin1String(icon)), text, parent);
    button->setObjectName(QLatin1String(name));
    button->setIconSize(QSize(20, 20));
    return button;
}

} // namespace

IntervalTest::IntervalTest(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("IntervalTest"));
    setWindowTitle(tr("Interval Test"));
    resize(440, 240);
    auto *grid = new QGridLayout(this);
    // The caption and field columns share the spare width; the unit columns 2 and 5 stay narrow.
    for (int c : {0, 1, 3, 4})
        grid->setColumnStretch(c, 1);
    sbSpeed = Box(this, "sbSpeed", 1, 1, 1000, 100);
    sbPower = Box(this, "sbPower", 1, 1, 100, 15);
    sbSteps = new QSpinBox(this);
    sbSteps->setObjectName(QStringLiteral("sbSteps"));
    // The lower limit also protects the interval formula in BuildTestJob, which divides by the
    // number of steps minus one.
    sbSteps->setRange(5, 25);
    sbMinInterval = Box(this, "sbMinInterval", 3, 0.01, 2, 0.05);
    sbMaxInterval = Box(this, "sbMaxInterval", 3, 0.01, 2, 0.13);
    sbSize = Box(this, "sbSize", 2, 2, 20, 10);
    lblSpeedUnit = Label(this, "lblSpeedUnit", QStringLiteral("mm/sec"), Qt::AlignLeft | Qt::AlignVCenter);
    lblSpacingUnitMin = Label(this, "lblSpacingUnitMin", QStringLiteral("mm"), Qt::AlignLeft | Qt::AlignVCenter);
    lblSpacingUnitMax = Label(this, "lblSpacingUnitMax", QStringLiteral("mm"), Qt::AlignLeft | Qt::AlignVCenter);
    lblSizeUnit = Label(this, "lblSizeUnit", QStringLiteral("mm"), Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Label(this, "label", tr("Speed:")), 0, 0);
    grid->addWidget(sbSpeed, 0, 1);
    grid->addWidget(lblSpeedUnit, 0, 2);
    grid->addWidget(Label(this, "label_3", tr("Min Interval:")), 0, 3);
    grid->addWidget(sbMinInterval, 0, 4);
    grid->addWidget(lblSpacingUnitMin, 0, 5);
    grid->addWidget(Label(this, "label_2", tr("Power:")), 1, 0);
    grid->addWidget(sbPower, 1, 1);
    grid->addWidget(Label(this, "label_10", QStringLiteral("%"), Qt::AlignLeft | Qt::AlignVCenter), 1, 2);
    grid->addWidget(Label(this, "label_4", tr("Max Interval:")), 1, 3);
    grid->addWidget(sbMaxInterval, 1, 4);
    grid->addWidget(lblSpacingUnitMax, 1, 5);
    grid->addWidget(Label(this, "label_5", tr("Steps:")), 2, 0);
    grid->addWidget(sbSteps, 2, 1);
    grid->addWidget(Label(this, "label_6", tr("Size:")), 2, 3);
    grid->addWidget(sbSize, 2, 4);
    grid->addWidget(lblSizeUnit, 2, 5);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0, 1, 6);
    // Radio buttons with the same parent exclude each other, so BuildTestJob needs to read just
    // the dither button.
    rbFill = new QRadioButton(tr("Simple Fill"), this);
    rbFill->setObjectName(QStringLiteral("rbFill"));
    rbFill->setChecked(true);
    rbDither = new QRadioButton(tr("Dithered Image"), this);
    rbDither->setObjectName(QStringLiteral("rbDither"));
    grid->addWidget(rbFill, 4, 1);
    grid->addWidget(rbDither, 4, 4);
    grid->setRowStretch(5, 1);
    auto *buttons = new QGridLayout;
    buttons->setObjectName(QStringLiteral("gridLayout_2"));
    pbPreview = Button(this, "pbPreview", tr("Preview"), ":/res/icons/desktop-2-128.png");
    pbFrame = Button(this, "pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png");
    pbStart = Button(this, "pbStart", tr("Start"), ":/res/icons/play-128.png");
    buttons->addWidget(pbPreview, 0, 0);
    buttons->addWidget(pbFrame, 0, 1);
    buttons->addWidget(pbStart, 0, 2);
    grid->addLayout(buttons, 6, 0, 1, 6);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    pbSend = Button(this, "pbSend", tr("Send"), ":/res/icons/arrow-up-6-128.svg");
    pbSave = Button(this, "pbSave", tr("Save"), ":/res/icons/save-128.png");
    row->addWidget(pbSend);
    row->addWidget(pbSave);
    grid->addLayout(row, 8, 0, 1, 6);
    grid->setRowStretch(10, 1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 11, 0, 1, 6);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Chains the focus order pair by pair, running down the left column of fields before the right
    // one.
    QWidget *order[] = {sbSpeed, sbPower, sbSteps, sbMinInterval, sbMaxInterval, sbSize,
                        pbPreview, pbFrame, pbStart, pbSend, pbSave};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Needs the object names set above: it connects the button slots and, through the dialog's own
    // name, on_IntervalTest_accepted.
    QMetaObject::connectSlotsByName(this);

    ConfigureSpeedSpinBox(sbSpeed, 1.0f, 1000.0f, 10.0f, 1);
    ConfigureDistanceSpinBox(sbSize, 1.0f, 25.4f, 1.0f, 0);
    ConfigureDistanceSpinBox(sbMinInterval, 0.01f, 2.0f, 0.01f, 2);
    ConfigureDistanceSpinBox(sbMaxInterval, 0.01f, 2.0f, 0.01f, 2);
    // The unit texts given at creation are placeholders, replaced here by the units the user has
    // chosen.
    lblSpacingUnitMin->setText(DistanceUnitLabel);
    lblSpacingUnitMax->setText(DistanceUnitLabel);
    lblSizeUnit->setText(DistanceUnitLabel);
    lblSpeedUnit->setText(SpeedUnitLabel);
}

void IntervalTest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading once keeps what the user typed when the same dialog is hidden and shown again.
    if (!firstShow)
        return;
    firstShow = false;
    // These defaults, in internal units, are what the user sees when there is no device profile.
    // They replace the values the constructor gave the boxes, so size opens at 15 mm, not 10.
    float minInterval = 0.07f, maxInterval = 0.15f, speed = 70.0f, power = 20.0f, size = 15.0f;
    int steps = 10;
    if (deviceProfile) {
        deviceProfile->GetFloat("IntervalTest_MinInterval", minInterval);
        deviceProfile->GetFloat("IntervalTest_MaxInterval", maxInterval);
        deviceProfile->GetFloat("IntervalTest_Speed", speed);
        deviceProfile->GetFloat("IntervalTest_Power", power);
        deviceProfile->GetInt("IntervalTest_Steps", steps);
        deviceProfile->GetFloat("IntervalTest_Size", size);
    }
    sbSpeed->setValue(ToDisplaySpeed(speed));
    sbPower->setValue(power);
    sbSteps->setValue(steps);
    sbMinInterval->setValue(ToDisplayDistance(minInterval));
    sbMaxInterval->setValue(ToDisplayDistance(maxInterval));
    sbSize->setValue(ToDisplayDistance(size));
}

Rect2 IntervalTest::BuildTestJob()
{
    // Each build starts from an empty job; otherwise a second press would add its squares to those
    // of the first.
    job.Clear();
    const int n = sbSteps->value();
    const float i0 = float(FromDisplayDistance(sbMinInterval->value()));
    const float i1 = float(FromDisplayDistance(sbMaxInterval->value()));
    const float s = float(FromDisplayDistance(sbSize->value()));
    const float speed = float(FromDisplaySpeed(sbSpeed->value()));
    const float power = float(sbPower->value());
    const bool dithered = rbDither->isChecked();
    const WorkArea &area = ProgramWorkArea();
    const float cx = area.width * 0.5f, cy = area.height * 0.5f;
    // Rounds up so that a partly filled last row counts: 10 steps give 2 rows and 11 give 3.
    const int rows = (n + kColumns - 1) / kColumns;
    const KXFont font = MachineTestJob::SystemFont(this->font());
    const bool metric = DisplayUnitsMetricDistance();
    const QImage gradient(QStringLiteral(":/res/icons/HorizontalGradient.png"));

    // Numbers the layers in the order they are made. A dithered step makes two layers, so step 0
    // takes 0 and 1 and step 1 takes 2 and 3; a filled step takes one.
    int priority = 0;
    auto layer = [&](int type, int index, float interval) {
        CutSetting *l = job.AddLayer(type, index, priority++);
        SubLayer &sub = l->Primary();
        // Equal minimum and maximum power leave the interval as the setting that differs from
        // square to square.
        sub.minPower = sub.maxPower = power;
        sub.speed = speed;
        sub.interval = interval;
        return l;
    };
    for (int i = 0; i < n; ++i) {
        // Fills row by row: step 7 lands in column 2 of row 1, both counted from zero.
        const int c = i % kColumns, r = i / kColumns;
        // Centres are two sizes apart, which leaves a gap one size wide between squares for the
        // labels. Columns run from 4 sizes left of the middle to 4 right of it, so column 2 lies
        // on the middle.
        const Point2 centre(cx - 4.0f * s + 2.0f * s * float(c), cy - float(rows) * s + 2.0f * s * float(r));
        // Both ends are included. From 0.07 to 0.15 in 10 steps, each step adds about 0.0089, so
        // step 0 gets 0.07 and step 9 gets 0.15. A minimum above the maximum simply makes the
        // intervals fall.
        const float interval = i0 + float(i) * (i1 - i0) / float(n - 1);
        // Made in dithered mode too, because the label is engraved with this layer even when the
        // square uses the image layer.
        CutSetting *scan = layer(CutType_Scan, i, interval);
        scan->Primary().scanOpt = 2;
        XForm place;
        XForm::Translate(place, centre);
        Shape *square = nullptr;
        if (dithered) {
            CutSetting *image = layer(CutType_Image, i, interval);
            image->ditherMode = Dither_Ordered;
            // Turns the line spacing in millimetres into lines per inch: 0.1 mm gives 254 dpi.
            image->dpi = 25.4f / interval;
            auto *bitmap = new BitmapShape;
            bitmap->SetImage(gradient, true, false, false);
            bitmap->halfWidth = bitmap->halfHeight = s * 0.5f;
            bitmap->cutSetting = image;
            square = bitmap;
        } else {
            auto *rect = new RectShape;
            rect->halfWidth = rect->halfHeight = s * 0.5f;
            rect->cutSetting = scan;
            square = rect;
        }
        square->SetXForm(place);

        auto *label = new TextShape;
        label->cutSetting = scan;
        label->font = font;
        // The label is turned a quarter, so its height runs across the gap between columns and has
        // to stay below one size.
        label->height = 0.6f * s;
        label->alignH = label->alignV = 1;
        label->bold = label->italic = label->weld = false;
        // Inches need more decimals: 0.07 mm is about 0.0028 inch, which two decimals would show
        // as 0.00.
        label->SetText(QString::asprintf(metric ? "%1.2f" : "%1.4f", double(interval * DistanceUnitScale)));
        XForm turn;
        XForm::Rotate(turn, float(M_PI / 2));
        XForm moved = place;
        // Starts from the square's own placement and shifts it one size left, to the middle of the
        // gap. With size 10 and a square centred at x = 200, the gap runs from 185 to 195 and the
        // label sits at 190.
        XForm::Translate(moved, Point2(-s, 0.0f));
        label->SetXForm(XForm::Multiply(turn, moved));
        job.AddShape(square);
        job.AddShape(label);
    }
    return job.bounds;
}

bool IntervalTest::RunTestJob(int mode)
{
    // Rebuilding on each press makes the job follow the controls as they stand now; the returned
    // bounds are not needed here.
    BuildTestJob();
    return job.Run(host, mode);
}

void IntervalTest::on_IntervalTest_accepted()
{
    // Runs on OK alone, so cancelling leaves the profile unchanged. The keys must match those read
    // in showEvent, and internal units keep the stored values valid when the display units change.
    if (!deviceProfile)
        return;
    deviceProfile->SetFloat("IntervalTest_MinInterval", float(FromDisplayDistance(sbMinInterval->value())));
    deviceProfile->SetFloat("IntervalTest_MaxInterval", float(FromDisplayDistance(sbMaxInterval->value())));
    deviceProfile->SetFloat("IntervalTest_Speed", float(FromDisplaySpeed(sbSpeed->value())));
    deviceProfile->SetFloat("IntervalTest_Power", float(sbPower->value()));
    deviceProfile->SetInt("IntervalTest_Steps", sbSteps->value());
    deviceProfile->SetFloat("IntervalTest_Size", float(FromDisplayDistance(sbSize->value())));
}

// The four buttons build the same job and differ just in the mode passed to Run; the numbers do
// not follow the button order.
void IntervalTest::on_pbPreview_clicked() { RunTestJob(4); }
void IntervalTest::on_pbStart_clicked() { RunTestJob(1); }
void IntervalTest::on_pbSave_clicked() { RunTestJob(3); }
void IntervalTest::on_pbSend_clicked() { RunTestJob(2); }

void IntervalTest::on_pbFrame_clicked()
{
    // Framing rebuilds as well, so the framed area reflects the current size and number of steps
    // even if nothing has been run before.
    BuildTestJob();
    job.Frame(host);
}
