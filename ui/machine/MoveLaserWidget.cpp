/*
 * Builds the dock that jogs the laser, sends it to saved positions, test fires it and shows the
 * speed and power overrides, on two stacked pages. Jog and target values live in Prefs in
 * millimetre units; the boxes show them in display units, and their valueChanged slots write edits
 * back unless updating is set. ConfigureForDevice fits the controls to the current protocol and
 * device profile, so it has to run again when either changes. Saved-position moves and override
 * steps go straight to the protocol, while firing and position queries go through
 * Core_MachineControl.
 */
#include "ui/machine/MoveLaserWidget.h"
#include "core/prefs/ConstantTables.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/machine/MachineLooks_p.h"
#include "ui/machine/StoredCoordinatesEditor.h"
#include "core/geometry/DebugFlag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

using machinelooks::ResourceIcon;

const char kJogButtonStyle[] =
    "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #d8d8d8);"
    " border: 1px solid grey; border-radius: 2px; }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 #bcd8f0); }"
    "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #bcd8f0, stop:1 white); }";

// Colour of the fire button while it is down; the normal colour is read from its palette in the
// constructor.
const QColor kFireOnColour(255, 96, 96);

// Limited to [low, high]; NaN takes low.
float Limit(float v, float low, float high)
{
    // The negated test is what catches NaN. Comparisons with NaN are false, so a plain v < low
    // would let it through to the return below.
    if (!(v >= low))
        return low;
    return v > high ? high : v;
}

QPushButton *JogButton(QWidget *parent, const char *name, const char *icon, const QString &fallback)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(28, 28);
    const QIcon i = ResourceIcon(icon);
    if (i.isNull())
        b->setText(fallback); // the icon set is not in this build's resources
    else
        b->setIcon(i);
    b->setIconSize(QSize(20, 18));
    b->setStyleSheet(QLatin1String(kJogButtonStyle));
    return b;
}

// The object name is part of the wiring: a slot such as on_pbFire_clicked is matched to its button
// by name, so renaming one without the other leaves the slot unconnected.
QPushButton *Button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel *Label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QDoubleSpinBox *SpinBox(QWidget *parent, const char *name)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    return s;
}

} // namespace

// The order matters. Retranslate writes to widgets that BuildForm creates, the plain button colour
// must be read before ShowFireColour first changes the palette, and the boxes are filled before
// the slots are connected, so that filling them at start-up stores nothing.
MoveLaserWidget::MoveLaserWidget(QWidget *parent) : QDockWidget(parent)
{
    BuildForm();
    Retranslate();
    fireColour = pbFire->palette().color(QPalette::Button);
    pbFire->setAutoFillBackground(true);
    updating = true;
    UpdateUnits();
    updating = false;
    RefreshSavedPositions();
    // Looks the children up by object name, so it can run only once BuildForm has made and named
    // them; a child added later would have to be connected by hand.
    QMetaObject::connectSlotsByName(this);
}

void MoveLaserWidget::BuildForm()
{
    setObjectName(QStringLiteral("MoveLaserWidget"));
    resize(386, 270);
    setMinimumSize(286, 270);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    auto *outer = new QVBoxLayout(contents);
    outer->setContentsMargins(0, 0, 0, 0);
    swPanes = new QStackedWidget(contents);
    swPanes->setObjectName(QStringLiteral("swPanes"));
    swPanes->setMinimumHeight(30);
    outer->addWidget(swPanes);

    pg_Move = new QWidget(swPanes);
    pg_Move->setObjectName(QStringLiteral("pg_Move"));
    auto *move = new QVBoxLayout(pg_Move);
    move->setContentsMargins(2, 2, 2, 2);
    move->setSpacing(2);

    gbGoToPosition = new QFrame(pg_Move);
    gbGoToPosition->setObjectName(QStringLiteral("gbGoToPosition"));
    auto *go = new QGridLayout(gbGoToPosition);
    go->setContentsMargins(0, 0, 0, 0);
    pbQueryPos = Button(gbGoToPosition, "pbQueryPos");
    // Without this policy Qt does not emit customContextMenuRequested, and the right-click slot of
    // this button would not run.
    pbQueryPos->setContextMenuPolicy(Qt::CustomContextMenu);
    lblXPos = Label(gbGoToPosition, "lblXPos");
    lblYPos = Label(gbGoToPosition, "lblYPos");
    lblZPos = Label(gbGoToPosition, "lblZPos");
    lblUPos = Label(gbGoToPosition, "lblUPos");
    go->addWidget(pbQueryPos, 0, 0);
    go->addWidget(lblXPos, 0, 1, 1, 2);
    go->addWidget(lblYPos, 0, 3, 1, 2);
    go->addWidget(lblZPos, 0, 5);
    go->addWidget(lblUPos, 0, 6);
    lblMoveToPos = Label(gbGoToPosition, "lblMoveToPos");
    lblX = Label(gbGoToPosition, "lblX");
    lblY = Label(gbGoToPosition, "lblY");
    sbXCoord = SpinBox(gbGoToPosition, "sbXCoord");
    sbYCoord = SpinBox(gbGoToPosition, "sbYCoord");
    // A value set from code is held to this range as well: a position of -5 copied into a target
    // box shows as 0.
    for (QDoubleSpinBox *s : {sbXCoord, sbYCoord}) {
        s->setDecimals(2);
        s->setRange(0.0, 3000.0);
    }
    pbGoToPos = Button(gbGoToPosition, "pbGoToPos");
    go->addWidget(lblMoveToPos, 1, 0);
    go->addWidget(lblX, 1, 1);
    go->addWidget(sbXCoord, 1, 2);
    go->addWidget(lblY, 1, 3);
    go->addWidget(sbYCoord, 1, 4);
    go->addWidget(pbGoToPos, 1, 5, 1, 2);
    lblMoveToPos_2 = Label(gbGoToPosition, "lblMoveToPos_2");
    cbSavedPositions = new QComboBox(gbGoToPosition);
    cbSavedPositions->setObjectName(QStringLiteral("cbSavedPositions"));
    pbManagePositions = Button(gbGoToPosition, "pbManagePositions");
    go->addWidget(lblMoveToPos_2, 2, 0);
    go->addWidget(cbSavedPositions, 2, 1, 1, 3);
    go->addWidget(pbManagePositions, 2, 4, 1, 3);
    move->addWidget(gbGoToPosition);
    auto *line = new QFrame(pg_Move);
    line->setObjectName(QStringLiteral("lnPosSeparator"));
    line->setFrameShape(QFrame::HLine);
    move->addWidget(line);

    auto *row = new QHBoxLayout;
    auto *jog = new QGridLayout;
    jog->setSpacing(2);
    pbJogANeg = JogButton(pg_Move, "pbJogANeg", ":/res/icons/ccw-2-128.svg", QStringLiteral("A-"));
    pbJogYPos = JogButton(pg_Move, "pbJogYPos", ":/res/icons/arrow-141-up-128.svg", QStringLiteral("Y+"));
    pbJogAPos = JogButton(pg_Move, "pbJogAPos", ":/res/icons/cw-2-128.png", QStringLiteral("A+"));
    pbJogXNeg = JogButton(pg_Move, "pbJogXNeg", ":/res/icons/arrow-88-left-128.svg", QStringLiteral("X-"));
    pbHomeXY = JogButton(pg_Move, "pbHomeXY", ":/res/icons/home-3-128.png", QStringLiteral("H"));
    pbJogXPos = JogButton(pg_Move, "pbJogXPos", ":/res/icons/arrow-24-right-128.svg", QStringLiteral("X+"));
    pbJogZNeg = JogButton(pg_Move, "pbJogZNeg", ":/res/icons/arrow-down-6-128.svg", QStringLiteral("Z-"));
    pbJogYNeg = JogButton(pg_Move, "pbJogYNeg", ":/res/icons/arrow-203-down-128.svg", QStringLiteral("Y-"));
    pbJogZPos = JogButton(pg_Move, "pbJogZPos", ":/res/icons/arrow-up-6-128.svg", QStringLiteral("Z+"));
    // Laid out by direction of travel: Y above and below, X to either side and home in the middle.
    // A and Z take the corners, negative on the left.
    QPushButton *grid[3][3] = {{pbJogANeg, pbJogYPos, pbJogAPos},
                               {pbJogXNeg, pbHomeXY, pbJogXPos},
                               {pbJogZNeg, pbJogYNeg, pbJogZPos}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            jog->addWidget(grid[r][c], r, c);
    cbJogContinuous = new QCheckBox(pg_Move);
    cbJogContinuous->setObjectName(QStringLiteral("cbJogContinuous"));
    cbJogContinuous->setStyleSheet(SwitchStyleSheet());
    jog->addWidget(cbJogContinuous, 3, 0, 1, 3);
    row->addLayout(jog);

    auto *values = new QGridLayout;
    values->setSpacing(2);
    lblDist = Label(pg_Move, "lblDist");
    sbJogDistance = SpinBox(pg_Move, "sbJogDistance");
    lbDistUnit = Label(pg_Move, "lbDistUnit");
    lblSpeed = Label(pg_Move, "lblSpeed");
    sbJogSpeed = SpinBox(pg_Move, "sbJogSpeed");
    lbSpeedUnit = Label(pg_Move, "lbSpeedUnit");
    label_2 = Label(pg_Move, "label_2");
    sbJogZSpeed = SpinBox(pg_Move, "sbJogZSpeed");
    lbZSpeedUnit = Label(pg_Move, "lbZSpeedUnit");
    QWidget *valueRows[3][3] = {{lblDist, sbJogDistance, lbDistUnit},
                                {lblSpeed, sbJogSpeed, lbSpeedUnit},
                                {label_2, sbJogZSpeed, lbZSpeedUnit}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            values->addWidget(valueRows[r][c], r, c);
    pbSetOrigin = Button(pg_Move, "pbSetOrigin");
    pbClearOrigin = Button(pg_Move, "pbClearOrigin");
    pbSetFinishPos = Button(pg_Move, "pbSetFinishPos");
    pbFocusZ = Button(pg_Move, "pbFocusZ");
    pbFocusZ->setIcon(ResourceIcon(":/res/icons/focus.png"));
    auto *origin = new QHBoxLayout;
    origin->setSpacing(2);
    for (QPushButton *b : {pbSetOrigin, pbClearOrigin, pbSetFinishPos, pbFocusZ})
        origin->addWidget(b);
    values->addLayout(origin, 3, 0, 1, 3);
    cbJogFromAbsoluteZero = new QCheckBox(pg_Move);
    cbJogFromAbsoluteZero->setObjectName(QStringLiteral("cbJogFromAbsoluteZero"));
    cbJogFromAbsoluteZero->setStyleSheet(SwitchStyleSheet());
    values->addWidget(cbJogFromAbsoluteZero, 4, 0, 1, 3);
    auto *fire = new QHBoxLayout;
    lblPower = Label(pg_Move, "lblPower");
    sbFirePower = SpinBox(pg_Move, "sbFirePower");
    // This range is the ceiling for test firing. setValue clamps to it too, so a larger figure
    // from the device profile shows as 20, and FirePower cannot answer more than that.
    sbFirePower->setRange(0.0, 20.0);
    sbFirePower->setSingleStep(0.25);
    sbFirePower->setDecimals(2);
    sbFirePower->setSuffix(QStringLiteral("%"));
    sbFirePower->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A half-typed power is never sent to a firing laser: the value counts once entered.
    sbFirePower->setKeyboardTracking(false);
    pbFire = Button(pg_Move, "pbFire");
    // One click latches the button and the next releases it. The clicked signal then carries the
    // new state, which on_pbFire_clicked takes as its argument.
    pbFire->setCheckable(true);
    fire->addWidget(lblPower);
    fire->addWidget(sbFirePower);
    fire->addWidget(pbFire);
    values->addLayout(fire, 5, 0, 1, 3);
    row->addLayout(values);
    move->addLayout(row);
    move->addStretch(1);
    swPanes->addWidget(pg_Move);

    pg_Adjust = new QWidget(swPanes);
    pg_Adjust->setObjectName(QStringLiteral("pg_Adjust"));
    auto *adjust = new QVBoxLayout(pg_Adjust);
    // Builds one override group and hands back its percent label and five buttons through the
    // references, with buttons[i] belonging to names[i] and icons[i]. The index order of +10, +1,
    // reset, -1, -10 is shared with the assignments below and the arrays in Retranslate, so a new
    // order has to be made in all of them.
    auto makeGroup = [this](const char *name, const char *label, QLabel *&percent,
                            const std::array<const char *, 5> &names,
                            std::array<QPushButton *, 5> &buttons) {
        auto *g = new QGroupBox(pg_Adjust);
        g->setObjectName(QLatin1String(name));
        auto *l = new QHBoxLayout(g);
        percent = Label(g, label);
        l->addWidget(percent);
        const char *icons[5] = {":/res/icons/arrow-up-6-128.svg", ":/res/icons/arrow-up-6-128.svg",
                                ":/res/icons/ccw-2-128.svg", ":/res/icons/arrow-down-6-128.svg",
                                ":/res/icons/arrow-down-6-128.svg"};
        for (int i = 0; i < 5; ++i) {
            buttons[i] = Button(g, names[i]);
            buttons[i]->setIcon(ResourceIcon(icons[i]));
            l->addWidget(buttons[i]);
        }
        return g;
    };
    std::array<QPushButton *, 5> speed{}, power{};
    adjust->addWidget(makeGroup("groupBox", "lblSpeedPercent", lblSpeedPercent,
                                {"pbSpeedAdd10", "pbSpeedAdd1", "pbSpeedReset", "pbSpeedSub1", "pbSpeedSub10"},
                                speed));
    adjust->addWidget(makeGroup("groupBox_2", "lblPowerPercent", lblPowerPercent,
                                {"pbPowerAdd10", "pbPowerAdd1", "pbPowerReset", "pbPowerSub1", "pbPowerSub10"},
                                power));
    pbSpeedAdd10 = speed[0], pbSpeedAdd1 = speed[1], pbSpeedReset = speed[2], pbSpeedSub1 = speed[3],
    pbSpeedSub10 = speed[4];
    pbPowerAdd10 = power[0], pbPowerAdd1 = power[1], pbPowerReset = power[2], pbPowerSub1 = power[3],
    pbPowerSub10 = power[4];
    swPanes->addWidget(pg_Adjust);
    swPanes->setCurrentIndex(0);
    setWidget(contents);

    // The array is the path of the Tab key: each pass links a widget to the one before it, first
    // order[0] to order[1], then order[1] to order[2], up to the last.
    QWidget *order[] = {sbXCoord, sbYCoord, pbGoToPos, cbSavedPositions, pbManagePositions,
                        pbJogANeg, pbJogYPos, pbJogAPos, pbJogXNeg, pbHomeXY, pbJogXPos,
                        pbJogZNeg, pbJogYNeg, pbJogZPos, sbJogDistance, sbJogSpeed, sbJogZSpeed,
                        pbSetOrigin, pbClearOrigin, pbSetFinishPos, pbFocusZ, sbFirePower, pbFire,
                        cbJogContinuous};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Needs every widget of BuildForm to exist. It can run again later; the position labels then go
// back to their bare captions until the next position is shown.
void MoveLaserWidget::Retranslate()
{
    setWindowTitle(tr("Move"));
    pbQueryPos->setText(tr("Get Position"));
    pbQueryPos->setToolTip(tr("Get the current position of the laser (Right-click to set the 'Move to Position' values from it)"));
    lblXPos->setText(tr("X: "));
    lblYPos->setText(tr("Y:"));
    lblZPos->setText(tr("Z: "));
    lblUPos->setText(tr("U:"));
    lblMoveToPos->setText(tr("Move to Position"));
    lblX->setText(tr("X"));
    lblY->setText(tr("Y"));
    sbXCoord->setToolTip(tr("input X coordinate"));
    sbYCoord->setToolTip(tr("input Y coordinate"));
    pbGoToPos->setText(tr("Go"));
    lblMoveToPos_2->setText(tr("Saved Positions:"));
    pbManagePositions->setText(tr("Manage"));
    pbJogYPos->setToolTip(tr("Move Y+ (Ctrl = small steps, Shift = big steps) "));
    pbJogXNeg->setToolTip(tr("Move X- (Ctrl = small steps, Shift = big steps)"));
    pbJogXPos->setToolTip(tr("Move X+ (Ctrl = small steps, Shift = big steps)"));
    pbJogYNeg->setToolTip(tr("Move Y- (Ctrl = small steps, Shift = big steps)"));
    pbHomeXY->setToolTip(tr("Home X/Y"));
    pbJogZPos->setToolTip(tr("Move Z+"));
    pbJogZNeg->setToolTip(tr("Move Z-"));
    pbJogANeg->setToolTip(tr("Move A axis negative"));
    pbJogAPos->setToolTip(tr("Move A axis positive"));
    cbJogContinuous->setText(tr("Continuous Jog"));
    lblDist->setText(tr("Distance"));
    lblSpeed->setText(tr("Speed"));
    label_2->setText(tr("Z-Speed"));
    pbSetOrigin->setText(tr("Set\nOrigin"));
    pbSetOrigin->setToolTip(tr("Set the machine zero (origin) to the current position"));
    pbClearOrigin->setText(tr("Clear\nOrigin"));
    pbClearOrigin->setToolTip(tr("Clear the origin back to absolute 0,0"));
    pbSetFinishPos->setText(tr("Set Finish\nPosition"));
    pbSetFinishPos->setToolTip(tr("Set the position the laser returns to when finished cutting. Defaults to the origin (X0, Y0)"));
    pbFocusZ->setText(tr("Focus Z"));
    pbFocusZ->setToolTip(tr("Run the auto-focus cycle (Alt+Shift+Z)"));
    cbJogFromAbsoluteZero->setText(tr("Move From Machine Zero"));
    lblPower->setText(tr("Power"));
    sbFirePower->setToolTip(tr("Power setting for test firing the laser"));
    pbFire->setText(tr("Fire"));
    pbFire->setToolTip(tr("Test fire the laser"));
    // The group boxes have no members of their own and are found by the names given in BuildForm.
    // findChild answers null for a name it does not find, so the two places must agree.
    findChild<QGroupBox *>(QStringLiteral("groupBox"))->setTitle(tr("Adjust Speed"));
    findChild<QGroupBox *>(QStringLiteral("groupBox_2"))->setTitle(tr("Adjust Power"));
    const QString texts[5] = {tr("+10%"), tr("+1%"), tr("Reset"), tr("-1%"), tr("-10%")};
    QPushButton *speed[5] = {pbSpeedAdd10, pbSpeedAdd1, pbSpeedReset, pbSpeedSub1, pbSpeedSub10};
    QPushButton *power[5] = {pbPowerAdd10, pbPowerAdd1, pbPowerReset, pbPowerSub1, pbPowerSub10};
    for (int i = 0; i < 5; ++i) {
        speed[i]->setText(texts[i]);
        power[i]->setText(texts[i]);
    }
    // Written only while the label is empty, so that another pass over the texts leaves a
    // percentage set by ShowOverrides alone.
    if (lblSpeedPercent->text().isEmpty())
        lblSpeedPercent->setText(QStringLiteral("100%"));
}

// Fixes the size of the nine jog pad buttons by giving each the same minimum and maximum, so the
// layout cannot stretch them. The margin is 8 across and 6 down: an icon of 20 by 18 gives a
// button of 28 by 24.
void MoveLaserWidget::SetJogButtonIconSize(const QSize &size)
{
    const QSize button(size.width() + 8, size.height() + 6);
    for (QPushButton *b : {pbJogANeg, pbJogAPos, pbJogXNeg, pbJogXPos, pbJogYNeg, pbJogYPos, pbJogZNeg,
                           pbJogZPos, pbHomeXY}) {
        b->setMinimumSize(button);
        b->setMaximumSize(button);
        b->setIconSize(size);
    }
}

int MoveLaserWidget::Decimals() const { return DisplayUnitsMetricDistance() ? 2 : 3; }

// Sets the boxes up for the current display units, then fills them again from the stored
// millimetre values instead of converting the numbers on show, so repeated unit changes do not add
// up rounding errors. The reload comes last because setValue clamps and rounds to the range and
// decimals in force at that moment.
void MoveLaserWidget::UpdateUnits()
{
    // Keeps the valueChanged slots from storing while a box changes over. Otherwise a number from
    // the old unit could be read in the new one: 100 mm taken as 100 inches would be stored as
    // 2540 mm.
    updating = true;
    ConfigureSpeedSpinBox(sbJogSpeed, 0.1f, 1000.0f, 0.8333f, 1);
    ConfigureSpeedSpinBox(sbJogZSpeed, 0.1f, 100.0f, 0.8333f, 1);
    ConfigureDistanceSpinBox(sbJogDistance, 0.0f, 5000.0f, 10.0f, 2);
    updating = false;
    lbDistUnit->setText(DistanceUnitLabel);
    lbSpeedUnit->setText(SpeedUnitLabel);
    lbZSpeedUnit->setText(SpeedUnitLabel);
    // The flag is a plain bool and not a count. LoadJogSettings raises it again for itself and
    // lowers it at its end, so a caller that raised it beforehand is no longer covered after this
    // call.
    LoadJogSettings();
}

// Fills the jog and target boxes from Prefs. The ranges and decimals must already suit the current
// units, which UpdateUnits sees to before calling this. Without Prefs the boxes keep what they
// show.
void MoveLaserWidget::LoadJogSettings()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    updating = true;
    // A stored value outside a box's range is taken as the box clamps it: what is sent is
    // what is shown.
    const auto show = [](QDoubleSpinBox *box, float &stored, double scale) {
        box->setValue(double(stored) * scale);
        // Rounding to the box's decimals moves a value by no more than half of the last place, so
        // a larger gap means that it was clamped. With two decimals and a scale of 1 the limit is
        // 0.005: 12.344 shown as 12.34 leaves the stored value as it is, while 6000 in a box that
        // ends at 5000 is stored as 5000.
        if (std::fabs(box->value() - double(stored) * scale) > 0.5 * std::pow(10.0, -box->decimals()))
            stored = float(box->value() / scale);
    };
    show(sbJogSpeed, prefs->MoveJogSpeed, double(SpeedUnitScale));
    show(sbJogZSpeed, prefs->MoveJogZSpeed, double(SpeedUnitScale));
    show(sbJogDistance, prefs->MoveJogDistance, double(DistanceUnitScale));
    sbXCoord->setValue(ToDisplayDistance(prefs->MoveXCoord));
    sbYCoord->setValue(ToDisplayDistance(prefs->MoveYCoord));
    updating = false;
}

// The stored millimetre values, which the boxes show in display units: a box never read
// in units other than those it was filled in.
void MoveLaserWidget::GetJogParams(float &distance, float &speed, float &power, bool &absolute, bool z)
{
    // The boxes are read only when there are no Prefs, and are then converted back from display
    // units. The z flag chooses between the two speeds; the distance is shared by all axes.
    const Prefs *prefs = Prefs::Singleton();
    distance = prefs ? prefs->MoveJogDistance : float(FromDisplayDistance(sbJogDistance->value()));
    speed = prefs ? (z ? prefs->MoveJogZSpeed : prefs->MoveJogSpeed)
                  : float(FromDisplaySpeed((z ? sbJogZSpeed : sbJogSpeed)->value()));
    absolute = cbJogFromAbsoluteZero->isChecked();
    // Zero unless test fire is on, so an ordinary jog asks for no beam. Otherwise it is the
    // percentage in the power box.
    power = IsFiring() ? FirePower() : 0.0f;
}

// Takes the speed from the same place as GetJogParams does for X and Y, so a move to a saved
// position travels at the XY jog speed.
float MoveLaserWidget::JogSpeed() const
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs ? prefs->MoveJogSpeed : float(FromDisplaySpeed(sbJogSpeed->value()));
}

// Reads the boxes and not Prefs, so the target is exactly what is on show, limits and rounding
// included, turned back into stored units.
void MoveLaserWidget::GetGoToTarget(float &x, float &y) const
{
    x = float(FromDisplayDistance(sbXCoord->value()));
    y = float(FromDisplayDistance(sbYCoord->value()));
}

bool MoveLaserWidget::IsJogContinuous() const { return cbJogContinuous->isChecked(); }
// The state of the button alone. IsFiring also asks that the power box has not been hidden, and is
// the one to use when deciding on beam power.
bool MoveLaserWidget::IsFireOn() const { return pbFire->isChecked(); }
// Hidden by the device set-up, not merely off screen with the dock.
bool MoveLaserWidget::IsFiring() const { return !sbFirePower->isHidden() && pbFire->isChecked(); }
float MoveLaserWidget::FirePower() const { return float(sbFirePower->value()); }

// Changes the look only: neither the checked state nor the laser is touched.
void MoveLaserWidget::ShowFireColour(bool on)
{
    QPalette pal = pbFire->palette();
    pal.setColor(QPalette::Button, on ? kFireOnColour : fireColour);
    pbFire->setAutoFillBackground(true);
    pbFire->setPalette(pal);
}

// Brings the button in line with a state decided elsewhere. setChecked does not emit clicked, so
// on_pbFire_clicked does not run and no fire command goes out from here.
void MoveLaserWidget::SetFireOn(bool on)
{
    pbFire->setChecked(on);
    ShowFireColour(on);
}

// Takes stored units and converts them for display. With copy set the target boxes take the
// position too, and their valueChanged slots then store it in Prefs as the new target.
void MoveLaserWidget::ShowPositionXY(float x, float y, bool copy)
{
    const int d = Decimals();
    lblXPos->setText(tr("X: ") + QString::number(ToDisplayDistance(x), 'f', d));
    lblYPos->setText(tr("Y: ") + QString::number(ToDisplayDistance(y), 'f', d));
    if (copy) {
        sbXCoord->setValue(ToDisplayDistance(x));
        sbYCoord->setValue(ToDisplayDistance(y));
    }
    // repaint draws at once, where update would wait for the event loop; the labels therefore
    // change even if the caller stays busy afterwards.
    lblXPos->repaint();
    lblYPos->repaint();
}

void MoveLaserWidget::ShowPosition(float x, float y, float z, float u, bool copy)
{
    const int d = Decimals();
    lblZPos->setText(tr("Z: ") + QString::number(ToDisplayDistance(z), 'f', d));
    // U is shown as it comes, without the distance conversion the other axes get; only its number
    // of decimals follows the display units.
    lblUPos->setText(tr("U: ") + QString::number(double(u), 'f', d));
    ShowPositionXY(x, y, copy);
    lblZPos->repaint();
    lblUPos->repaint();
}

// Enables the jog buttons for the chosen mode. The protocol is asked about stepped and continuous
// jogging separately for XY, Z and A, as it may support one and not the other. Without a protocol
// all buttons stay as they were.
void MoveLaserWidget::UpdateJogControls(bool continuous)
{
    Protocol *p = App().CurrentProtocol;
    if (!p)
        return;
    const bool xy = continuous ? p->SupportsContinuousJogXY() : p->SupportsJogXY();
    for (QPushButton *b : {pbJogXNeg, pbJogXPos, pbJogYNeg, pbJogYPos})
        b->setEnabled(xy);
    // A continuous jog has no set length, so the distance box is of use for stepped jogs only.
    sbJogDistance->setEnabled(!continuous && p->SupportsJogXY());
    const bool z = continuous ? p->SupportsContinuousJogZ() : p->SupportsJogZ();
    pbJogZNeg->setEnabled(z);
    pbJogZPos->setEnabled(z);
    const bool a = continuous ? p->SupportsContinuousJogA() : p->SupportsJogA();
    pbJogANeg->setEnabled(a);
    pbJogAPos->setEnabled(a);
}

// Hides what the device does not have and disables what it cannot do at present, then loads the
// device's fire power and saved positions. Both protocol and profile may be null: each feature
// then counts as absent.
void MoveLaserWidget::ConfigureForDevice()
{
    Protocol *p = App().CurrentProtocol;
    DeviceProfile *profile = App().CurrentDeviceProfile;
    // A galvo protocol disables the whole dock. Having no protocol does not, so the separate
    // controls below are switched one by one.
    setEnabled(!(p && p->IsGalvo()));
    // True only if there is a profile, it holds the key and the value is true; a missing key
    // counts as off.
    auto flag = [profile](const char *key) {
        bool v = false;
        return profile && profile->GetBool(key, v) && v;
    };
    const bool origin = p && p->SupportsUserOrigin();
    pbSetOrigin->setVisible(origin);
    pbClearOrigin->setVisible(origin);
    pbSetFinishPos->setVisible(p && p->SupportsFinishPosition());
    pbFocusZ->setVisible(p && p->SupportsAutoFocus());
    // For the Z jog buttons this is only a starting state: with a protocol, UpdateJogControls
    // below sets them again for the jog mode, and the A buttons likewise. The focus button and the
    // Z speed box keep what is set here.
    const bool z = p && p->SupportsZJog();
    for (QWidget *w : {static_cast<QWidget *>(pbFocusZ), static_cast<QWidget *>(pbJogZNeg),
                       static_cast<QWidget *>(pbJogZPos), static_cast<QWidget *>(sbJogZSpeed)})
        w->setEnabled(z);
    pbJogANeg->setEnabled(p && p->SupportsAJog());
    pbJogAPos->setEnabled(p && p->SupportsAJog());
    // Test fire only where the device has it and its settings switch it on.
    const bool fire = p && p->SupportsTestFire() && flag("LaserFire_Enable");
    for (QWidget *w : {static_cast<QWidget *>(lblPower), static_cast<QWidget *>(sbFirePower),
                       static_cast<QWidget *>(pbFire)})
        w->setVisible(fire);
    float power = 0.0f;
    if (profile && profile->GetFloat("LaserFire_Power", power)) {
        // Loading must not look like an edit. With signals on, on_sbFirePower_valueChanged would
        // write the value straight back to the profile and, if the fire button were down, run the
        // fire handler.
        const QSignalBlocker quiet(sbFirePower);
        sbFirePower->setValue(power);
    }
    // A G-code protocol needs the profile's EnableGrblJCommand as well; for other protocols their
    // own answer is enough.
    const bool continuous = p && p->SupportsContinuousJog()
        && (!p->IsGCodeProtocol() || flag("EnableGrblJCommand"));
    cbJogContinuous->setVisible(continuous);
    // setChecked does not emit clicked, so clearing the box for a device without continuous jog
    // leaves the JogContinuous preference as it was, ready for a device that has it.
    cbJogContinuous->setChecked(continuous && Prefs::Singleton() && Prefs::Singleton()->JogContinuous);
    // Has to follow the line above, since it reads the box. When continuous jog is not offered the
    // box is clear, and the buttons are set for stepped jogs.
    UpdateJogControls(cbJogContinuous->isChecked());
    RefreshSavedPositions();
}

void MoveLaserWidget::on_cbJogContinuous_clicked()
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->JogContinuous = cbJogContinuous->isChecked();
    UpdateJogControls(cbJogContinuous->isChecked());
}

void MoveLaserWidget::on_pbQueryPos_customContextMenuRequested(const QPoint &)
{
    if (Core_MachineControl *control = Core_MachineControl::Global())
        control->QueryPos_clicked(true);
}

// Runs for a click, and also from on_sbFirePower_valueChanged while the button is down. The colour
// changes first and is taken back if there is no machine control to pass the request to.
void MoveLaserWidget::on_pbFire_clicked(bool checked)
{
    ShowFireColour(checked);
    if (Core_MachineControl *control = Core_MachineControl::Global())
        control->Fire_clicked(checked);
    else
        SetFireOn(false); // nothing could switch the beam on
}

// The power belongs to the device and not to Prefs: it goes into the current profile, from which
// ConfigureForDevice reads it. Without a profile it stays in the box alone.
void MoveLaserWidget::StoreFirePower()
{
    if (DeviceProfile *profile = App().CurrentDeviceProfile)
        profile->SetFloat("LaserFire_Power", float(sbFirePower->value()));
}

// Also runs when Enter is pressed or the focus leaves with the value unchanged, so a profile that
// had no power stored yet receives the one on show.
void MoveLaserWidget::on_sbFirePower_editingFinished() { StoreFirePower(); }

void MoveLaserWidget::on_sbFirePower_valueChanged(double)
{
    // Without keyboard tracking this runs for an entered or stepped value, once.
    StoreFirePower();
    // With the button down, a new power takes the same path as a click, so the machine control
    // hears of it without the button being released first.
    if (pbFire->isChecked())
        on_pbFire_clicked(true);
}

// Rebuilds the list from the current profile; with no profile it ends up empty. Changing the
// entries or the current index from code does not emit activated, so a refresh never starts a
// move.
void MoveLaserWidget::RefreshSavedPositions()
{
    QString remembered;
    if (cbSavedPositions->count() > 0)
        remembered = cbSavedPositions->currentData().value<UserCoord>().Name;
    cbSavedPositions->clear();
    if (DeviceProfile *profile = App().CurrentDeviceProfile) {
        // Items must stay in the order of UserCoords, because on_cbSavedPositions_activated uses
        // the list index to look up the coordinate there. The {Z} mark tells the user that
        // choosing the entry may move Z too.
        for (const UserCoord &c : profile->UserCoords)
            cbSavedPositions->addItem(c.IncludeZ ? c.Name + QStringLiteral(" {Z}") : c.Name,
                                      QVariant::fromValue(c));
    }
    if (!remembered.isEmpty()) {
        const int i = cbSavedPositions->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            cbSavedPositions->setCurrentIndex(i);
    }
}

// Choosing an entry moves the laser at once, without a press of Go. activated comes from the
// user's choice only, and also when the current entry is chosen again, which repeats the move.
void MoveLaserWidget::on_cbSavedPositions_activated(int index)
{
    DeviceProfile *profile = App().CurrentDeviceProfile;
    Protocol *p = App().CurrentProtocol;
    // The index is checked against the profile and not the list, as the profile may have changed
    // since the list was last filled.
    if (!profile || index < 0 || index >= profile->UserCoords.size() || !p)
        return;
    const UserCoord c = profile->UserCoords.at(index);
    if (c.IncludeZ)
        qCDebug(lcKerfXpert) << "Coordinate selected:" << c.XPos << c.YPos << c.ZPos;
    else
        qCDebug(lcKerfXpert) << "Coordinate selected:" << c.XPos << c.YPos;
    // The boxes get the saved figures before the limits below are applied, and their slots store
    // them as the current target. This happens even if the controller then refuses the move.
    sbXCoord->setValue(ToDisplayDistance(c.XPos));
    sbYCoord->setValue(ToDisplayDistance(c.YPos));
    const float speed = JogSpeed();
    Core_MachineControl *control = Core_MachineControl::Global();
    // Starts from 0 unless test fire is on, and stays 0 when there is no machine control.
    const float power = control ? control->LitPower(IsFiring() ? FirePower() : 0.0f) : 0.0f;
    const WorkArea &area = App().WorkArea;
    // With a SizeB().x of 400, a saved X of 450 is sent as 400 and one of -3 as 0.
    const float x = Limit(c.XPos, 0.0f, float(area.SizeB().x));
    const float y = Limit(c.YPos, 0.0f, float(area.SizeB().y));
    // Z is held to the range a saved position can be given, like X and Y to the bed.
    const float z = Limit(c.ZPos, 0.0f, kSavedPositionMaxZ);
    bool taken;
    // Z moves only if the position includes it and the protocol has both Z jog and a Z axis; in
    // any other case X and Y move alone and the saved Z is left out.
    if (c.IncludeZ && p->SupportsZJog() && p->SupportsZAxis())
        taken = p->MoveToXYZ(x, y, z, speed, float(FromDisplaySpeed(sbJogZSpeed->value())), power, true);
    else
        taken = p->MoveTo(x, y, speed, power, true);
    // The display follows only a move the controller took.
    if (!taken)
        return;
    // The limited values go to the labels and the marker. Copying is off so that the boxes keep
    // the saved figures set above.
    ShowPositionXY(x, y, false);
    if (control)
        control->ShowMarker(Point2(x, y));
}

// Opens the editor of saved positions, offering it the laser's present position. The dialog is
// modal, so the code after exec waits for it to close.
void MoveLaserWidget::on_pbManagePositions_clicked()
{
    float x = 0, y = 0, z = 0, u = 0;
    Core_MachineControl *control = Core_MachineControl::Global();
    // A failed query may have filled in some of the values, so all three are put back to zero
    // before the editor sees them. This also covers having no machine control, where the query is
    // skipped.
    if (!control || !control->QueryPosition(x, y, z, u))
        x = y = z = 0.0f;
    StoredCoordinatesEditor editor(this);
    Protocol *p = App().CurrentProtocol;
    editor.SetDeviceProfile(App().CurrentDeviceProfile);
    editor.SetCurrentPosition(x, y, z);
    editor.SetZAllowed(p && p->SupportsZJog());
    if (editor.exec() == QDialog::Accepted)
        RefreshSavedPositions();
}

// Clamps both percentages before showing them, so callers may pass on a target beyond the ends:
// 195 plus 10 becomes 205 and is held at 200, 12 minus 10 becomes 2 and is held at 10.
void MoveLaserWidget::ShowOverrides()
{
    speedOverride = qBound(10, speedOverride, 200);
    powerOverride = qBound(10, powerOverride, 200);
    lblSpeedPercent->setText(QString::asprintf("%d%%", speedOverride));
    // The power shown is the two overrides multiplied, so a change of speed alters it too: speed
    // 110 and power 90 give 99%. The division drops the fraction, so 105 and 55 give 57%, from
    // 57.75.
    lblPowerPercent->setText(QString::asprintf("%d%%", powerOverride * speedOverride / 100));
}

// Two separate values: step is the code the protocol gets, target is the percentage the dock
// keeps. Nothing is read back from the controller, so the label shows what was asked for. The step
// is sent even when the shown value is already at its limit.
void MoveLaserWidget::AdjustSpeed(int step, int target)
{
    if (Protocol *p = App().CurrentProtocol)
        p->AdjustSpeedOverride(step);
    speedOverride = target;
    ShowOverrides();
}

// Works as AdjustSpeed does, for power.
void MoveLaserWidget::AdjustPower(int step, int target)
{
    if (Protocol *p = App().CurrentProtocol)
        p->AdjustPowerOverride(step);
    powerOverride = target;
    ShowOverrides();
}

// Step codes for both overrides: 2 and -2 go with ten percent, 1 and -1 with one percent, and 0
// with the reset to 100. Code and target must be changed together, or the label drifts from what
// was sent.
void MoveLaserWidget::on_pbSpeedAdd10_clicked() { AdjustSpeed(2, speedOverride + 10); }
void MoveLaserWidget::on_pbSpeedAdd1_clicked() { AdjustSpeed(1, speedOverride + 1); }
void MoveLaserWidget::on_pbSpeedReset_clicked() { AdjustSpeed(0, 100); }
void MoveLaserWidget::on_pbSpeedSub1_clicked() { AdjustSpeed(-1, speedOverride - 1); }
void MoveLaserWidget::on_pbSpeedSub10_clicked() { AdjustSpeed(-2, speedOverride - 10); }
void MoveLaserWidget::on_pbPowerAdd10_clicked() { AdjustPower(2, powerOverride + 10); }
void MoveLaserWidget::on_pbPowerAdd1_clicked() { AdjustPower(1, powerOverride + 1); }
void MoveLaserWidget::on_pbPowerReset_clicked() { AdjustPower(0, 100); }
void MoveLaserWidget::on_pbPowerSub1_clicked() { AdjustPower(-1, powerOverride - 1); }
void MoveLaserWidget::on_pbPowerSub10_clicked() { AdjustPower(-2, powerOverride - 10); }

// Switches to the override page and starts from 100%. Further calls do nothing until ShowMovePage
// has run, so they keep adjustments already made: after one +10 the speed stays at 110.
void MoveLaserWidget::InitOverrides()
{
    if (overridesShown)
        return;
    swPanes->setCurrentWidget(pg_Adjust);
    overridesShown = true;
    speedOverride = powerOverride = 100;
    ShowOverrides();
}

// Returns to the jog page and ends the override session, so that the next InitOverrides starts
// afresh. It sends no reset to the controller.
void MoveLaserWidget::ShowMovePage()
{
    swPanes->setCurrentWidget(pg_Move);
    if (overridesShown) {
        overridesShown = false;
        // Only the numbers go back; the labels, now on the hidden page, are rewritten by
        // ShowOverrides at the next InitOverrides.
        speedOverride = powerOverride = 100;
    }
}

// Stores an edit in millimetres whatever the box shows: with inches on display, 2 is stored as
// 50.8. The flag keeps out changes made by UpdateUnits and LoadJogSettings, which are not edits.
// The slots below follow the same pattern.
void MoveLaserWidget::on_sbJogDistance_valueChanged(double value)
{
    if (!updating && Prefs::Singleton())
        Prefs::Singleton()->MoveJogDistance = float(FromDisplayDistance(value));
}

// Needed for an edit to take effect at all: GetJogParams and JogSpeed prefer the stored speed to
// the box.
void MoveLaserWidget::on_sbJogSpeed_valueChanged(double value)
{
    if (!updating && Prefs::Singleton())
        Prefs::Singleton()->MoveJogSpeed = float(FromDisplaySpeed(value));
}

void MoveLaserWidget::on_sbJogZSpeed_valueChanged(double value)
{
    if (!updating && Prefs::Singleton())
        Prefs::Singleton()->MoveJogZSpeed = float(FromDisplaySpeed(value));
}

// Runs for typed values and also when ShowPositionXY copies a position or a saved entry is chosen,
// so Prefs holds the last target however it was set.
void MoveLaserWidget::on_sbXCoord_valueChanged(double value)
{
    if (!updating && Prefs::Singleton())
        Prefs::Singleton()->MoveXCoord = float(FromDisplayDistance(value));
}

void MoveLaserWidget::on_sbYCoord_valueChanged(double value)
{
    if (!updating && Prefs::Singleton())
        Prefs::Singleton()->MoveYCoord = float(FromDisplayDistance(value));
}
