/*
 * Edits the records of two motors through one set of fields. The first show reads both records
 * from the protocol and copies the selected one into edited; UpdateUnits carries edited to the
 * widgets and ReadFields carries the widgets back to edited and to the motor's own record.
 * Accepting the dialog writes both records to the protocol. The filling flag separates changes
 * made by UpdateUnits from those made by the user. The test button moves the axis out, waits, and
 * moves it back by the same number of steps.
 */
#include "ui/galvo/ExternalAxisSetup_Galvo.h"

#include "CoreGui/laser/Protocol.h"
#include "ui/galvo/GalvoDialogParts_p.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

// Must not be negative: the test casts it to an unsigned long for the sleep. Being static, it is
// shared by every instance of the dialog.
int ExternalAxisSetup_Galvo::returnPauseMs = 1000;

namespace {

// The lower limit of 1 matters for the maximum speed, which TestWaitMs divides by.
QSpinBox *SpeedBox(const char *name, int high)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(1, high);
    return box;
}

// The test's distance in steps: one turn, or 50 mm of a linear stage.
float TestDistance(const ExternalAxisSettings &s)
{
    return s.steps * (s.isRotary ? 1.0f : 50.0f);
}

} // namespace

ExternalAxisSetup_Galvo::ExternalAxisSetup_Galvo(QWidget *parent) : QDialog(parent)
{
    SetupUi();
    // Needs the finished widgets and their object names. The dialog's own name counts too, since
    // its accepted signal is matched to on_ExternalAxisSetup_Galvo_accepted that way.
    QMetaObject::connectSlotsByName(this);
    // The name-based connection covers only clicked, which rbMotor1 does not emit when the user
    // picks Motor 2. The toggled signal reports that case with checked false.
    connect(rbMotor1, &QRadioButton::toggled, this, &ExternalAxisSetup_Galvo::on_rbMotor1_clicked);
}

ExternalAxisSetup_Galvo::~ExternalAxisSetup_Galvo() = default;

void ExternalAxisSetup_Galvo::SetupUi()
{
    setObjectName(QStringLiteral("ExternalAxisSetup_Galvo"));
    setWindowTitle(tr("External Axis Setup"));
    auto *outer = new QVBoxLayout(this);

    // a labelled row of two exclusive choices, the first checked
    auto choiceRow = [this, outer](QLabel *&caption, const QString &text, QButtonGroup *&group,
                                   const char *groupName, QRadioButton *&first, const char *firstName,
                                   const QString &firstText, QRadioButton *&second,
                                   const char *secondName, const QString &secondText) {
        auto *row = new QHBoxLayout;
        caption = new QLabel(text);
        first = new QRadioButton(firstText);
        first->setObjectName(QLatin1String(firstName));
        second = new QRadioButton(secondText);
        second->setObjectName(QLatin1String(secondName));
        // Radio buttons under one parent exclude each other by default. A group for each row keeps
        // the motor choice and the axis type independent.
        group = new QButtonGroup(this);
        group->setObjectName(QLatin1String(groupName));
        group->addButton(first);
        group->addButton(second);
        // Nothing is connected yet at this point, so the initial check does not reach the toggle
        // slots.
        first->setChecked(true);
        row->addWidget(caption);
        row->addWidget(first);
        row->addWidget(second);
        row->addStretch();
        outer->addLayout(row);
    };
    choiceRow(label_4, tr("Motor #"), btnGrpMotors, "btnGrpMotors", rbMotor1, "rbMotor1",
              tr("Motor 1"), rbMotor2, "rbMotor2", tr("Motor 2"));
    choiceRow(label, tr("Axis type:"), btnGrpAxisType, "btnGrpAxisType", rbRotating, "rbRotating",
              tr("Rotating"), rbLinear, "rbLinear", tr("Linear"));

    auto *axis = new QGroupBox(tr("Axis Settings"));
    axis->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(axis);
    lblStepsPerUnit = new QLabel(tr("Steps per unit:"));
    lblStepsPerUnit->setObjectName(QStringLiteral("lblStepsPerUnit"));
    sbStepsPerUnit = new QDoubleSpinBox;
    sbStepsPerUnit->setObjectName(QStringLiteral("sbStepsPerUnit"));
    sbStepsPerUnit->setDecimals(1);
    sbStepsPerUnit->setRange(1, 256000);
    cbReverseAxis = new QCheckBox(tr("Reverse direction"));
    cbReverseAxis->setObjectName(QStringLiteral("cbReverseAxis"));
    sbMinSpeed = SpeedBox("sbMinSpeed", 50000);
    sbMaxSpeed = SpeedBox("sbMaxSpeed", 50000);
    sbAccelTime = SpeedBox("sbAccelTime", 3000);
    cbReturnToStart = new QCheckBox(tr("Return to start position"));
    cbReturnToStart->setObjectName(QStringLiteral("cbReturnToStart"));
    sbReturnSpeed = SpeedBox("sbReturnSpeed", 50000);
    pbTest = new QPushButton(tr("Test"));
    pbTest->setObjectName(QStringLiteral("pbTest"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise start a motor movement.
    pbTest->setAutoDefault(false);
    const QString stepsPerSecond = tr("Steps/sec");
    grid->addWidget(lblStepsPerUnit, 0, 0);
    grid->addWidget(sbStepsPerUnit, 0, 1);
    grid->addWidget(cbReverseAxis, 0, 2);
    grid->addWidget(new QLabel(tr("Min Speed:")), 1, 0);
    grid->addWidget(sbMinSpeed, 1, 1);
    grid->addWidget(new QLabel(stepsPerSecond), 1, 2);
    grid->addWidget(new QLabel(tr("Max Speed:")), 2, 0);
    grid->addWidget(sbMaxSpeed, 2, 1);
    grid->addWidget(new QLabel(stepsPerSecond), 2, 2);
    grid->addWidget(new QLabel(tr("Acceleration time:")), 3, 0);
    grid->addWidget(sbAccelTime, 3, 1);
    grid->addWidget(new QLabel(tr("ms")), 3, 2);
    grid->addWidget(cbReturnToStart, 4, 0, 1, 3);
    grid->addWidget(new QLabel(tr("Return Speed:")), 5, 0);
    grid->addWidget(sbReturnSpeed, 5, 1);
    grid->addWidget(new QLabel(stepsPerSecond), 5, 2);
    grid->addWidget(pbTest, 6, 2);
    outer->addWidget(axis);

    auto *homing = new QGroupBox(tr("Homing"));
    homing->setObjectName(QStringLiteral("groupBox_2"));
    auto *hg = new QGridLayout(homing);
    cbHomeAxis = new QCheckBox(tr("Home on start"));
    cbHomeAxis->setObjectName(QStringLiteral("cbHomeAxis"));
    sbHomeSpeed = SpeedBox("sbHomeSpeed", 50000);
    sbHomeTimeout = SpeedBox("sbHomeTimeout", 60);
    hg->addWidget(cbHomeAxis, 0, 0, 1, 3);
    hg->addWidget(new QLabel(tr("Speed:")), 1, 0);
    hg->addWidget(sbHomeSpeed, 1, 1);
    hg->addWidget(new QLabel(stepsPerSecond), 1, 2);
    hg->addWidget(new QLabel(tr("Timeout:")), 2, 0);
    hg->addWidget(sbHomeTimeout, 2, 1);
    hg->addWidget(new QLabel(tr("Seconds")), 2, 2);
    outer->addWidget(homing);

    buttonBox = galvo_ui::AddOkCancel(this, outer);
}

// Loading waits for the first show because the opener sets protocol and motor after construction.
// The shown flag keeps a later show event from reading the records again over changes already
// made. Without a protocol the records keep their initial contents.
void ExternalAxisSetup_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown)
        return;
    if (protocol) {
        protocol->GetExternalAxis(motor0, 0);
        protocol->GetExternalAxis(motor1, 1);
    }
    edited = motor ? motor1 : motor0;
    UpdateUnits();
    shown = true;
}

// Fills every widget from edited and sets which fields are enabled. Spin boxes clamp to their
// ranges, so a record value outside a range is shown as the nearest limit, and ReadFields would
// then store that limit.
void ExternalAxisSetup_Galvo::UpdateUnits()
{
    // Checking the radio buttons below emits toggled. With the flag set, both radio slots return
    // at once instead of changing the record or calling this method again.
    filling = true;
    (motor ? rbMotor2 : rbMotor1)->setChecked(true);
    (edited.isRotary ? rbRotating : rbLinear)->setChecked(true);
    lblStepsPerUnit->setText(edited.isRotary ? tr("Steps per rotation") : tr("Steps per mm"));
    sbStepsPerUnit->setValue(double(edited.steps));
    cbReverseAxis->setChecked(edited.reverse);
    sbMinSpeed->setValue(edited.minSpeed);
    sbMaxSpeed->setValue(edited.maxSpeed);
    sbAccelTime->setValue(edited.accelTime);
    cbReturnToStart->setChecked(edited.returnToStart);
    sbReturnSpeed->setValue(edited.returnSpeed);
    sbReturnSpeed->setEnabled(edited.returnToStart);
    cbHomeAxis->setChecked(edited.doHome);
    sbHomeSpeed->setValue(edited.homeSpeed);
    sbHomeTimeout->setValue(edited.homeTimeout);
    sbHomeSpeed->setEnabled(edited.doHome);
    sbHomeTimeout->setEnabled(edited.doHome);
    filling = false;
}

// The counterpart of UpdateUnits. It updates the working copy and also the record of the current
// motor, so motor must be 0 or 1 for the values to reach a record.
void ExternalAxisSetup_Galvo::ReadFields()
{
    edited.isRotary = rbRotating->isChecked();
    edited.steps = float(sbStepsPerUnit->value());
    edited.reverse = cbReverseAxis->isChecked();
    edited.minSpeed = sbMinSpeed->value();
    edited.maxSpeed = sbMaxSpeed->value();
    edited.accelTime = sbAccelTime->value();
    edited.returnToStart = cbReturnToStart->isChecked();
    edited.returnSpeed = sbReturnSpeed->value();
    edited.doHome = cbHomeAxis->isChecked();
    edited.homeSpeed = sbHomeSpeed->value();
    edited.homeTimeout = sbHomeTimeout->value();
    if (motor == 0)
        motor0 = edited;
    else if (motor == 1)
        motor1 = edited;
}

// The fields are read first so that the current motor's record is up to date; then both motors are
// written, including one that was never selected.
void ExternalAxisSetup_Galvo::on_ExternalAxisSetup_Galvo_accepted()
{
    ReadFields();
    if (protocol) {
        protocol->SetExternalAxis(motor0, 0);
        protocol->SetExternalAxis(motor1, 1);
    }
}

// One slot serves both axis types: checking rbLinear unchecks rbRotating through the button group,
// which arrives here as false. The steps caption follows from UpdateUnits.
void ExternalAxisSetup_Galvo::on_rbRotating_toggled(bool checked)
{
    if (filling)
        return;
    edited.isRotary = checked;
    UpdateUnits();
}

void ExternalAxisSetup_Galvo::on_rbMotor1_clicked(bool checked)
{
    // a click also arrives after the toggle it caused
    if (filling || (checked ? 0 : 1) == motor)
        return;
    (motor ? motor1 : motor0) = edited;
    // The working copy has to be put back before this line, because motor decides which record it
    // belongs to.
    motor = checked ? 0 : 1;
    edited = motor ? motor1 : motor0;
    UpdateUnits();
}

void ExternalAxisSetup_Galvo::on_cbReturnToStart_stateChanged(int state)
{
    sbReturnSpeed->setEnabled(state != Qt::Unchecked);
}

void ExternalAxisSetup_Galvo::on_cbHomeAxis_stateChanged(int state)
{
    sbHomeSpeed->setEnabled(state != Qt::Unchecked);
    sbHomeTimeout->setEnabled(state != Qt::Unchecked);
}

// Travel time at full speed plus two acceleration times, with 250 ms to spare. A rotary axis with
// 10000 steps, a maximum speed of 5000 and 100 ms of acceleration gives 2000 + 200 + 250 = 2450
// ms. The maximum speed must not be 0.
int ExternalAxisSetup_Galvo::TestWaitMs(const ExternalAxisSettings &s)
{
    const float ms = TestDistance(s) / float(s.maxSpeed) * 1000.0f + 2.0f * float(s.accelTime);
    return int(ms) + 250;
}

void ExternalAxisSetup_Galvo::on_pbTest_clicked()
{
    if (!deviceProfile || !protocol)
        return;
    // The test uses what the fields show now, whether or not the dialog is accepted later. Reading
    // them also brings the speeds within the limits of their boxes.
    ReadFields();
    const ExternalAxisSettings &s = edited;
    // A fractional distance is cut to whole steps once, and both moves use that same count, so the
    // return cancels the outward move exactly.
    int steps = int(TestDistance(s));
    if (s.reverse)
        steps = -steps;
    // If the outward move is refused, no return move is sent.
    if (!protocol->MoveExternalAxis(0, s.minSpeed, s.maxSpeed, s.accelTime, steps, true))
        return;
    const int limit = TestWaitMs(s);
    QElapsedTimer waited;
    waited.start();
    // Ends when neither busy query reports activity or when the time limit is reached, so a status
    // that stays busy cannot hold the loop forever.
    while ((protocol->ExternalAxisBusy() || protocol->IsBusy()) && waited.elapsed() < limit)
        QThread::msleep(10);
    QThread::msleep(ulong(returnPauseMs));
    protocol->MoveExternalAxis(0, s.minSpeed, s.maxSpeed, s.accelTime, -steps, true);
}
