/*
 * Keeps a live preview in step with a form of angles, copy count, centre and options. Control
 * edits arrive through slots that Qt connects by object name, pass through UpdatePreview, and end
 * in the builder, which drops its old copies and makes new ones. End, Step and Copies depend on
 * one another, so the loading flag stops a value set by code from starting another round. The
 * selection is handed to the builder on first show, not in the constructor. Accepting stores the
 * settings in the preferences and leaves the current copies in the builder.
 */
#include "ui/design/RadialArrayDialog.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/prefs/Prefs.h"
#include "ui/design/DesignForms_p.h"
#include "core/shapes/Shape.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

using namespace designforms;

namespace {

// Decimals are set before the range and value because QDoubleSpinBox rounds both to the decimals
// in force. The centre boxes reuse this helper and raise their precision afterwards.
QDoubleSpinBox *AngleBox(QWidget *parent, const char *name, double min, double max, double value)
{
    auto *box = SpinBox<QDoubleSpinBox>(parent, name);
    box->setDecimals(1);
    box->setRange(min, max);
    box->setWrapping(false);
    box->setValue(value);
    return box;
}

} // namespace

RadialArrayDialog::RadialArrayDialog(QWidget *parent, const QVector<Shape *> &sel)
    : QDialog(parent), selection(sel)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    builder.project = CurrentProject();
    SetupForm();
    // The builder has no sources yet, so this call only clears and returns; the first real preview
    // comes from LoadSelection.
    UpdatePreview();
}

// Covers the ways of closing that never press a button of the box, such as Escape: copies still
// held by the builder are cleared here.
RadialArrayDialog::~RadialArrayDialog()
{
    on_buttonBox_rejected();
}

void RadialArrayDialog::SetupForm()
{
    setObjectName(QStringLiteral("RadialArrayDialog"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/CircularArray.svg")));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(3);
    grid->setContentsMargins(6, 6, 6, 6);
    // Stays set until the slots are connected, so no half-built form can reach UpdatePreview.
    loading = true;
    sbStart = AngleBox(this, "sbStart", -360000, 360000, 0);
    sbEnd = AngleBox(this, "sbEnd", -360000, 360000, 360);
    sbStep = AngleBox(this, "sbStep", -360, 360, 45);
    sbCopies = SpinBox<QSpinBox>(this, "sbCopies");
    sbCopies->setRange(1, 720);
    sbCopies->setValue(8);
    sbCenterX = AngleBox(this, "sbCenterX", -2000, 2000, 0);
    sbCenterY = AngleBox(this, "sbCenterY", -2000, 2000, 0);
    sbCenterX->setDecimals(2);
    sbCenterY->setDecimals(2);
    const char *labels[][2] = {{"label", "Start"}, {"label_2", "End"}, {"label_3", "Step"},
                               {"label_4", "Copies"}, {"label_5", "Center"}};
    QWidget *fields[] = {sbStart, sbEnd, sbStep, sbCopies, sbCenterX};
    for (int i = 0; i < 5; ++i) {
        auto *label = Named<QLabel>(this, labels[i][0]);
        label->setText(QCoreApplication::translate("RadialArrayDialog", labels[i][1]));
        grid->addWidget(label, i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    grid->addWidget(sbCenterY, 4, 2);
    cbUseLastSelected = Named<QCheckBox>(this, "cbUseLastSelected");
    cbRotateObjects = Named<QCheckBox>(this, "cbRotateObjects");
    cbIncVariableText = Named<QCheckBox>(this, "cbIncVariableText");
    sbIncrementBy = Named<QSpinBox>(this, "sbIncrementBy");
    // A new spin box holds 0, so this range also lifts the starting increment to 1.
    sbIncrementBy->setRange(1, 100);
    cbGroupResults = Named<QCheckBox>(this, "cbGroupResults");
    cbSelectResults = Named<QCheckBox>(this, "cbSelectResults");
    for (QCheckBox *box : {cbUseLastSelected, cbRotateObjects, cbIncVariableText, cbGroupResults,
                           cbSelectResults})
        box->setChecked(true);
    grid->addWidget(cbUseLastSelected, 5, 0, 1, 3);
    grid->addWidget(cbRotateObjects, 6, 0, 1, 3);
    grid->addWidget(cbIncVariableText, 7, 0, 1, 2);
    grid->addWidget(sbIncrementBy, 7, 2);
    grid->addWidget(cbGroupResults, 8, 0, 1, 3);
    grid->addWidget(cbSelectResults, 9, 0, 1, 3);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttonBox, 10, 0, 1, 3);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &RadialArrayDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QWidget *order[] = {sbStart, sbEnd, sbStep, sbCopies, sbCenterX, sbCenterY, cbUseLastSelected,
                        cbRotateObjects, cbIncVariableText, sbIncrementBy, cbSelectResults};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    setWindowTitle(QCoreApplication::translate("RadialArrayDialog", "Circular Array"));
    sbCenterX->setSuffix(QCoreApplication::translate("RadialArrayDialog", "x"));
    sbCenterY->setSuffix(QCoreApplication::translate("RadialArrayDialog", "y"));
    cbUseLastSelected->setText(QCoreApplication::translate("RadialArrayDialog", "Use last selected object position as center"));
    cbRotateObjects->setText(QCoreApplication::translate("RadialArrayDialog", "Rotate object copies"));
    cbIncVariableText->setText(QCoreApplication::translate("RadialArrayDialog", "Auto-Increment variable text"));
    cbIncVariableText->setToolTip(QCoreApplication::translate("RadialArrayDialog", "When using variable text objects automatically increment the Offset value for each duplicated text entry"));
    cbGroupResults->setText(QCoreApplication::translate("RadialArrayDialog", "Group Results"));
    cbSelectResults->setText(QCoreApplication::translate("RadialArrayDialog", "Select Results"));
    // Connects slots named on_<object>_<signal> to children with that object name. The names given
    // to the controls above must therefore match the slot names exactly, and the children must
    // exist before this call.
    QMetaObject::connectSlotsByName(this);
    loading = false;
}

void RadialArrayDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // LoadSelection appends to the builder's sources, so a second run after a hide and show would
    // enter every shape twice and reset the user's edits.
    if (!shown) {
        shown = true;
        LoadSelection();
    }
}

// Fills the builder and the form from the selection and the preferences, then triggers one preview
// through the End value. An empty selection leaves the defaults in place and also guards the
// first() call below.
void RadialArrayDialog::LoadSelection()
{
    for (Shape *s : qAsConst(selection))
        builder.sources.push_back(s);
    if (builder.sources.empty())
        return;
    Rect2 bounds = selection.first()->Bounds();
    for (Shape *s : qAsConst(selection))
        Rect2::Unite(bounds, s->Bounds());
    // Without the flag, each value set here would rebuild the preview from a mix of old and new
    // settings.
    loading = true;
    if (const Prefs *prefs = Prefs::Singleton()) {
        sbStart->setValue(prefs->RadialArral_Start);
        sbCopies->setValue(prefs->RadialArray_NumCopies);
        cbRotateObjects->setChecked(prefs->RadialArray_RotateCopies);
        cbUseLastSelected->setChecked(prefs->RadialArray_UseLastAsCenter);
        cbSelectResults->setChecked(prefs->RadialArray_SelectResults);
        cbGroupResults->setChecked(prefs->RadialArray_GroupResults);
    }
    // The default centre is the middle of the box around the whole selection: x 10 and width 40
    // give 30. The spin box then limits it to its range and rounds it to two decimals.
    sbCenterX->setValue(bounds.x + bounds.width / 2);
    sbCenterY->setValue(bounds.y + bounds.height / 2);
    loading = false;
    const Prefs *prefs = Prefs::Singleton();
    const double end = prefs ? prefs->RadialArral_End : 360.0;
    // End goes last, with loading off, so its slot derives Step and builds the preview. setValue
    // emits nothing when the value is unchanged, for example 360 over the default 360, so the slot
    // is then called directly.
    if (sbEnd->value() != end)
        sbEnd->setValue(end);
    else
        on_sbEnd_valueChanged(end);
}

// End keeps Start and Copies fixed and derives Step: from 0 to 360 with 8 copies gives 45. Copies
// cannot be 0 because its range starts at 1.
void RadialArrayDialog::on_sbEnd_valueChanged(double value)
{
    if (loading)
        return;
    // Setting Step would otherwise run its slot, which would write End back from the rounded Step.
    // With 7 copies, 360 / 7 shows as 51.4, and End would become 359.8.
    loading = true;
    sbStep->setValue((value - sbStart->value()) / sbCopies->value());
    loading = false;
    UpdatePreview();
}

// A new count keeps both angles and spreads the copies again: 0 to 360 with 12 copies makes Step
// 30.
void RadialArrayDialog::on_sbCopies_valueChanged(int value)
{
    if (loading)
        return;
    loading = true;
    sbStep->setValue((sbEnd->value() - sbStart->value()) / value);
    loading = false;
    UpdatePreview();
}

// Works the other way round, moving End to fit the step: start 0, step 30 and 6 copies give 180.
void RadialArrayDialog::on_sbStep_valueChanged(double value)
{
    if (loading)
        return;
    loading = true;
    sbEnd->setValue(sbStart->value() + value * sbCopies->value());
    loading = false;
    UpdatePreview();
}

void RadialArrayDialog::UpdatePreview()
{
    if (loading)
        return;
    // The previous copies must go before the builder gets new settings, or they would stay in the
    // project beside the new ones.
    on_buttonBox_rejected();
    if (builder.sources.empty())
        return;
    // Step is not passed on. The builder works from the two angles and the count, so rounding in
    // the Step box does not reach the copies when End or Copies was edited.
    builder.startAngle = float(sbStart->value());
    builder.endAngle = float(sbEnd->value());
    builder.numCopies = sbCopies->value();
    builder.centerX = float(sbCenterX->value());
    builder.centerY = float(sbCenterY->value());
    builder.rotateCopies = cbRotateObjects->isChecked();
    builder.useLastAsCenter = cbUseLastSelected->isChecked();
    builder.incVariableText = cbIncVariableText->isChecked();
    builder.incrementBy = sbIncrementBy->value();
    if (builder.Build())
        builder.AddPreviewToProject();
    SendLaserEvent(LE_Redraw);
}

// Serves as the Cancel slot and also as the common clearing step for UpdatePreview and the
// destructor.
void RadialArrayDialog::on_buttonBox_rejected()
{
    builder.ClearCopies();
}

// Saves the settings that LoadSelection reads back next time. The centre is not stored, since it
// is worked out afresh from each selection, and the copies are deliberately not cleared here.
void RadialArrayDialog::accept()
{
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->RadialArral_Start = float(sbStart->value());
        prefs->RadialArral_End = float(sbEnd->value());
        prefs->RadialArray_NumCopies = sbCopies->value();
        prefs->RadialArray_RotateCopies = cbRotateObjects->isChecked();
        prefs->RadialArray_UseLastAsCenter = cbUseLastSelected->isChecked();
        prefs->RadialArray_SelectResults = cbSelectResults->isChecked();
        prefs->RadialArray_GroupResults = cbGroupResults->isChecked();
    }
    PostLaserEvent(LE_DeviceOrUnitsChanged);
    QDialog::accept();
}
