/*
 * Takes a field size and two scale percentages and recomputes both scales whenever the new size is
 * edited. Prepare keeps the starting values as floats, the scales as fractions, and derives the
 * largest size allowed. Each edit then reaches the value slot, which clamps it, computes from the
 * starting values and has Refresh show the outcome. Prepare must come before the first edit,
 * because the slot divides by currentField. Run wraps the whole exchange for a caller.
 */
#include "ui/galvo/CalibrateGalvoFieldDialog.h"

#include "core/base/DisplayUnits.h"
#include "ui/galvo/GalvoDialogParts_p.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The name is functional: the constructor connects slots by object name, so renaming "sbNewField"
// would silently detach its slot.
QDoubleSpinBox *Box(const char *name, int decimals, double low, double high, const QString &suffix,
                    bool readOnly)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSuffix(suffix);
    if (readOnly) {
        box->setReadOnly(true);
        box->setEnabled(false);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    return box;
}

} // namespace

CalibrateGalvoFieldDialog::CalibrateGalvoFieldDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalibrateGalvoFieldDialog"));
    setWindowTitle(tr("Adjust Galvo Field Size"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const QString mm = tr("mm");
    sbNewField = Box("sbNewField", 3, 10, 1000, mm, false);
    sbCurrentField = Box("sbCurrentField", 3, 10, 1000, mm, true);
    sbMaximumField = Box("sbMaximumField", 3, 10, 1000, mm, true);
    sbG1Scale = Box("sbG1Scale", 4, 0, 500, QStringLiteral("%"), true);
    sbG2Scale = Box("sbG2Scale", 4, 0, 500, QStringLiteral("%"), true);
    sbG1Scale->setValue(100);
    sbG2Scale->setValue(100);
    const QString newTip = tr("Enter the size you would like to use, up to the maximum field size shown below");
    const QString maxTip = tr("The maximum usable field size, based on your current field and scale factors");
    auto *newLabel = new QLabel(tr("New field size:"));
    newLabel->setObjectName(QStringLiteral("label_5"));
    newLabel->setToolTip(newTip);
    sbNewField->setToolTip(newTip);
    auto *maxLabel = new QLabel(tr("Maximum field size:"));
    maxLabel->setObjectName(QStringLiteral("label_2"));
    maxLabel->setToolTip(maxTip);
    sbMaximumField->setToolTip(maxTip);
    form->addRow(tr("Current field size:"), sbCurrentField);
    form->addRow(maxLabel, sbMaximumField);
    form->addRow(newLabel, sbNewField);
    form->addRow(galvo_ui::HorizontalLine());
    form->addRow(tr("Adjusted galvo 1 scale:"), sbG1Scale);
    form->addRow(tr("Adjusted galvo 2 scale:"), sbG2Scale);
    outer->addLayout(form);
    buttonBox = galvo_ui::AddOkCancel(this, outer);
    // Has to follow the layout work: it searches the dialog's children by name, and the boxes
    // become children only once the form joins the outer layout.
    QMetaObject::connectSlotsByName(this);
}

void CalibrateGalvoFieldDialog::Prepare(double field, double galvo1Percent, double galvo2Percent)
{
    currentField = newField = float(field);
    galvo1Scale = adjustedGalvo1Scale = float(galvo1Percent / 100.0);
    galvo2Scale = adjustedGalvo2Scale = float(galvo2Percent / 100.0);
    for (QDoubleSpinBox *box : {sbCurrentField, sbNewField, sbMaximumField}) {
        ConfigureDistanceSpinBox(box, 10, 15000, 10, 2);
        box->setSuffix(DistanceUnitLabel);
    }
    // With a field of 110 and scales of 80 % and 88 %, the limit is 110 / 0.88 = 125.
    maximumField = currentField * (1.0f / std::max(galvo1Scale, galvo2Scale));
    sbMaximumField->setValue(double(maximumField));
    {
        // Both calls below can emit valueChanged, which would run the slot and replace newField
        // with the number read back from the box.
        const QSignalBlocker block(sbNewField);
        sbNewField->setMaximum(double(maximumField));
        sbNewField->setValue(double(newField));
    }
    sbCurrentField->setValue(double(currentField));
    sbG1Scale->setValue(double(galvo1Scale * 100.0f));
    sbG2Scale->setValue(double(galvo2Scale * 100.0f));
}

void CalibrateGalvoFieldDialog::Refresh()
{
    {
        // The slot itself calls Refresh, so writing a clamped size back unblocked would enter the
        // slot again.
        const QSignalBlocker block(sbNewField);
        sbNewField->setValue(double(newField));
    }
    sbCurrentField->setValue(double(currentField));
    sbG1Scale->setValue(double(adjustedGalvo1Scale * 100.0f));
    sbG2Scale->setValue(double(adjustedGalvo2Scale * 100.0f));
}

void CalibrateGalvoFieldDialog::on_sbNewField_valueChanged(double value)
{
    newField = float(value);
    if (newField > maximumField)
        newField = maximumField;
    if (newField < 1.0f)
        newField = 1.0f;
    // Computed from the starting scales, not the last adjusted ones, so successive edits don't
    // accumulate. From 110 to 120, scales of 0.80 and 0.88 become about 0.873 and 0.96.
    adjustedGalvo1Scale = newField / currentField * galvo1Scale;
    adjustedGalvo2Scale = newField / currentField * galvo2Scale;
    Refresh();
}

bool CalibrateGalvoFieldDialog::Run(QWidget *parent, double &field, double &galvo1Percent,
                                    double &galvo2Percent)
{
    CalibrateGalvoFieldDialog dialog(parent);
    dialog.Prepare(field, galvo1Percent, galvo2Percent);
    // On cancel the caller's three values stay untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    field = double(dialog.newField);
    galvo1Percent = double(dialog.adjustedGalvo1Scale * 100.0f);
    galvo2Percent = double(dialog.adjustedGalvo2Scale * 100.0f);
    return true;
}
