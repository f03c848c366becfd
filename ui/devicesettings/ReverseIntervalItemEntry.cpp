/*
 * Builds a small form for one scanning-offset row and carries its values between the row and three
 * spin boxes. The caller fills Row, then shows the dialog; showEvent() converts Row to display
 * units for the boxes. OK runs on_buttonBox_accepted(), which converts the boxes back into Row
 * before the dialog closes, so the caller reads the result from Row. Cancel writes nothing back.
 */
#include "ui/devicesettings/ReverseIntervalItemEntry.h"

#include "core/base/DisplayUnits.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>

ReverseIntervalItemEntry::ReverseIntervalItemEntry(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReverseIntervalItemEntry"));
    setWindowTitle(tr("Scan Offset Entry"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(370, 171);
    gridLayout = new QGridLayout(this);
    // Builds one line of the form: name, box and units in columns 0 to 2. The pointers are taken
    // by reference, so the call fills the dialog's own members. The units label stays empty until
    // its text is set further down.
    auto make = [this](int row, QLabel *&name, const char *nameId, const QString &text,
                       QDoubleSpinBox *&box, const char *boxId, const QString &tip, QLabel *&units,
                       const char *unitsId) {
        name = new QLabel(text, this);
        name->setObjectName(QLatin1String(nameId));
        box = new QDoubleSpinBox(this);
        box->setObjectName(QLatin1String(boxId));
        box->setToolTip(tip);
        units = new QLabel(this);
        units->setObjectName(QLatin1String(unitsId));
        gridLayout->addWidget(name, row, 0);
        gridLayout->addWidget(box, row, 1);
        gridLayout->addWidget(units, row, 2);
    };
    make(0, lblSpeed, "lblSpeed", tr("Speed"), sbSpeed, "sbSpeed",
         tr("The speed at which to apply this offset"), lblSpeedUnits, "lblSpeedUnits");
    // Holds the fourth column of the grid, which the note and the buttons below span.
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 0, 3);
    make(1, lblReverseAdjust, "lblReverseAdjust", tr("Line Shift"), sbLineShift, "sbLineShift",
         tr("How much to offset each scanning line"), lblShiftUnits, "lblShiftUnits");
    make(2, lblStartOffset, "lblStartOffset", tr("Initial Offset"), sbStartOffset, "sbStartOffset",
         tr("How much to shift the whole scan"), lblStartOffsetUnits, "lblStartOffsetUnits");
    label = new QLabel(tr("NOTE: If you are entering values provided by the maker of your\n"
                          "machine, be sure you are in the correct units first (usually mm)."),
                       this);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 3, 0, 1, 4);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    gridLayout->addWidget(buttonBox, 4, 0, 1, 4);

    // These limits match the bounds of the scanning offsets file, 0 to 3000 for the speed and -30
    // to 30 for both shifts, so a change here belongs there too.
    ConfigureSpeedSpinBox(sbSpeed, 0, 3000, 10, 1);
    ConfigureDistanceSpinBox(sbLineShift, -30, 30, 0.25f, 3);
    ConfigureDistanceSpinBox(sbStartOffset, -30, 30, 0.25f, 3);
    lblSpeedUnits->setText(ShortSpeedUnitLabel);
    lblShiftUnits->setText(DistanceUnitLabel);
    lblStartOffsetUnits->setText(DistanceUnitLabel);

    // Finds on_buttonBox_accepted() through the object name "buttonBox", so the names must be set
    // by now. Slots run in the order they were connected: this one stores Row before the accept()
    // connected below closes the dialog.
    QMetaObject::connectSlotsByName(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reloads the boxes from Row at each show, so a reused dialog does not keep the entries of a
// cancelled edit. Row has to be set before showing.
void ReverseIntervalItemEntry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    sbSpeed->setValue(ToDisplaySpeed(Row.Speed));
    sbLineShift->setValue(ToDisplayDistance(Row.LineShift));
    sbStartOffset->setValue(ToDisplayDistance(Row.StartAdjust));
}

void ReverseIntervalItemEntry::on_buttonBox_accepted()
{
    Row.Speed = float(FromDisplaySpeed(sbSpeed->value()));
    Row.LineShift = float(FromDisplayDistance(sbLineShift->value()));
    Row.StartAdjust = float(FromDisplayDistance(sbStartOffset->value()));
}
