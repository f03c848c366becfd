/*
 * Feeds thicknesses, tolerance and mode from the form to a slot resizer and tells a listener when
 * its matches may have changed. The form works in display units, the resizer and the remembered
 * values in millimetres, so values are scaled on the way in and out. SetSelection filters the
 * shapes and loads them into the resizer but does not search; Recompute must follow, as it does at
 * the first show and after Apply. ApplyResize commits to the undo stack and returns the shapes to
 * carry on with.
 */
#include "ui/design/SlotResizerDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "ui/design/DesignForms_p.h"
#include "ui/widgets/ProgressDialogSink.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using designforms::Named;

// Static and in millimetres, so the next dialog of the same run starts with the last sizes, even
// if the display unit has changed in between.
float SlotResizerDialog::rememberedTolerance = 0.1f;
float SlotResizerDialog::rememberedNewSize = 3.0f;
float SlotResizerDialog::rememberedOldSize = 2.0f;

SlotResizerDialog::SlotResizerDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetupForm();
    for (QLabel *l : {lblOldUnits, lblNewUnits, lblTolUnits})
        l->setText(DistanceUnitLabel);
    // The limits must suit the unit before the values go in, because setValue clips to the range.
    if (!DisplayUnitsMetricDistance()) {
        ConfigureDistanceSpinBox(sbOldSize, 0.0f, 200.0f, 0.5f, 3);
        ConfigureDistanceSpinBox(sbNewSize, 0.0f, 200.0f, 0.5f, 3);
        ConfigureDistanceSpinBox(sbTolerance, 0.0f, 5.0f, 0.05f, 3);
    }
    // The resizer is set directly, since the value slots are not connected yet and would not pass
    // these numbers on.
    resizer.SetTolerance(rememberedTolerance);
    resizer.newSize = rememberedNewSize;
    resizer.oldSize = rememberedOldSize;
    // The boxes are filled before their slots are connected: nothing is computed yet.
    sbTolerance->setValue(rememberedTolerance * DistanceUnitScale);
    sbNewSize->setValue(rememberedNewSize * DistanceUnitScale);
    sbOldSize->setValue(rememberedOldSize * DistanceUnitScale);
    QMetaObject::connectSlotsByName(this);
}

// Runs for every way of closing, so sizes are remembered after Cancel too. The boxes can still be
// read here, as Qt deletes child widgets only after this body.
SlotResizerDialog::~SlotResizerDialog()
{
    rememberedTolerance = float(sbTolerance->value() / DistanceUnitScale);
    rememberedNewSize = float(sbNewSize->value() / DistanceUnitScale);
    rememberedOldSize = float(sbOldSize->value() / DistanceUnitScale);
}

// Creates the controls under the object names that connectSlotsByName looks up later, so a renamed
// control would lose its slot.
void SlotResizerDialog::SetupForm()
{
    setObjectName(QStringLiteral("SlotResizerDialog"));
    setWindowTitle(tr("Resize Slots"));
    resize(363, 210);
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(6, 3, 6, 3);

    groupBox = Named<QGroupBox>(this, "groupBox");
    groupBox->setTitle(tr("Adjust:"));
    auto *modes = new QVBoxLayout(groupBox);
    const QString slotTip = tr("Resize rectangular slots (inward from shape edges) to a new thickness.");
    rbSlotDepth = Named<QRadioButton>(groupBox, "rbSlotDepth");
    rbSlotDepth->setText(tr("Slot Depth"));
    rbSlotDepth->setToolTip(slotTip);
    rbSlotDepth->setChecked(true);
    rbSlotWidth = Named<QRadioButton>(groupBox, "rbSlotWidth");
    rbSlotWidth->setText(tr("Slot Width"));
    rbSlotWidth->setToolTip(slotTip);
    rbTabHeight = Named<QRadioButton>(groupBox, "rbTabHeight");
    rbTabHeight->setText(tr("Tab Height"));
    rbTabHeight->setToolTip(tr("Resize rectangular tabs (prodtruding from shape edges) to a new thickness."));
    for (QRadioButton *rb : {rbSlotDepth, rbSlotWidth, rbTabHeight})
        modes->addWidget(rb);
    grid->addWidget(groupBox, 0, 0, 3, 1);

    // One table entry per number row; field and unitLabel point at the dialog's members, which the
    // loop fills in.
    struct Row
    {
        const char *label, *box, *units, *text;
        QDoubleSpinBox **field;
        QLabel **unitLabel;
        double max, step;
    } rows[] = {
        {"label", "sbOldSize", "lblOldUnits", QT_TR_NOOP("Old Material Thickness"), &sbOldSize, &lblOldUnits, 200, 0.5},
        {"label_2", "sbNewSize", "lblNewUnits", QT_TR_NOOP("New Material Thickness"), &sbNewSize, &lblNewUnits, 200, 0.5},
        {"label_3", "sbTolerance", "lblTolUnits", QT_TR_NOOP("Tolerance:"), &sbTolerance, &lblTolUnits, 5, 0.05},
    };
    int r = 0;
    for (const Row &row : rows) {
        auto *label = Named<QLabel>(this, row.label);
        // QT_TR_NOOP only marks the text for the translation tools; the lookup happens here.
        label->setText(tr(row.text));
        auto *box = designforms::SpinBox<QDoubleSpinBox>(this, row.box);
        box->setDecimals(3);
        // The maximum tells the kinds of row apart: the two thicknesses (200) start at 0.1, so
        // they cannot be zero, while the tolerance (5) may go down to 0.
        box->setRange(row.max > 100 ? 0.1 : 0.0, row.max);
        box->setSingleStep(row.step);
        auto *units = Named<QLabel>(this, row.units);
        // Only a starting text; the constructor replaces it with the label of the current distance
        // unit.
        units->setText(QStringLiteral("mm"));
        *row.field = box;
        *row.unitLabel = units;
        grid->addWidget(label, r, 1);
        grid->addWidget(box, r, 2);
        grid->addWidget(units, r, 3);
        ++r;
    }
    const QString tolTip = tr("Amount of variation allowed when searching for matching slots");
    findChild<QLabel *>(QStringLiteral("label_3"))->setToolTip(tolTip);
    sbTolerance->setToolTip(tolTip);

    lblStatus = Named<QLabel>(this, "lblStatus");
    lblStatus->setWordWrap(true);
    grid->addWidget(lblStatus, 3, 0, 1, 4);
    pbApply = Named<QPushButton>(this, "pbApply");
    pbApply->setText(tr("Apply"));
    pbApply->setToolTip(tr("Commit the current changes to the design, but leave the Resize tool open"));
    // Keeps Enter in a number box from pressing Apply, which would commit to the design.
    pbApply->setAutoDefault(false);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Ends the dialog with an accepted result; ApplyResize is not called on this path.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(pbApply, 4, 0);
    grid->addWidget(buttonBox, 4, 1, 1, 3);

    setTabOrder(sbOldSize, sbNewSize);
    setTabOrder(sbNewSize, sbTolerance);
    setTabOrder(sbTolerance, rbSlotDepth);
    setTabOrder(rbSlotDepth, rbSlotWidth);
    setTabOrder(rbSlotWidth, rbTabHeight);
}

// Sorts the given shapes into usable and unsupported ones and reports the latter in the status
// label. Null entries are passed over. With two closed paths, a group and an open path, three
// shapes are kept and the text names grouped and open shapes.
void SlotResizerDialog::SetSelection(const QVector<Shape *> &list)
{
    shapes.clear();
    bool grouped = false, unsupported = false, open = false;
    for (Shape *s : list) {
        if (!s)
            continue;
        if (s->IsGroup()) {
            // Locked shapes are left out whatever their type. Groups are left out whole; their
            // members are not looked at.
            grouped = true;
        } else if (s->IsLocked() || (s->Type() != Shape::Type_Path && s->Type() != Shape::Type_Rect)) {
            unsupported = true;
        } else {
            shapes.append(s);
            if (!s->IsClosed())
                open = true; // kept: the resizer skips it
        }
    }
    if (grouped || unsupported || open) {
        QString text = tr("Your selection contains the following unsupported items:\n");
        if (grouped)
            text += tr("- Grouped shapes") + QLatin1Char('\n');
        if (unsupported)
            text += tr("- Shapes that are not paths or rectangles") + QLatin1Char('\n');
        if (open)
            text += tr("- Shapes that are not closed") + QLatin1Char('\n');
        lblStatus->setText(text);
    }
    // The progress dialog lives until the end of the function, so it spans the whole SetShapes
    // call.
    ProgressDialogSink progress(this, QString());
    progress.dialog.setWindowTitle(tr("Computing Inner/Outer shapes..."));
    resizer.SetShapes(shapes, &progress, 0, 1000);
}

// Returns an empty list when nothing was committed, which callers must tell apart from a new
// selection.
QVector<Shape *> SlotResizerDialog::ApplyResize()
{
    if (!resizer.Commit(ProgramUndoStack()))
        return {};
    return resizer.shapes;
}

void SlotResizerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first search waits until the dialog appears, so the selection should be set before that.
    // Later shows keep the existing result.
    if (firstShow) {
        firstShow = false;
        Recompute();
    }
}

// The search comes first, so that the listener sees the new matches. The listener is optional.
void SlotResizerDialog::Recompute()
{
    resizer.Update();
    if (matchesChanged)
        matchesChanged();
}

void SlotResizerDialog::on_sbOldSize_valueChanged(double value)
{
    // Divides by the scale to get millimetres: at a scale of 0.5, a shown 4 becomes 8.
    resizer.oldSize = float(value / DistanceUnitScale);
    Recompute();
}

void SlotResizerDialog::on_sbNewSize_valueChanged(double value)
{
    resizer.newSize = float(value / DistanceUnitScale);
    Recompute();
}

void SlotResizerDialog::on_sbTolerance_valueChanged(double value)
{
    // Goes through the setter, unlike the two sizes, which are plain fields.
    resizer.SetTolerance(float(value / DistanceUnitScale));
    Recompute();
}

void SlotResizerDialog::SetMode(int mode)
{
    // A radio button also reports a click when it is already selected; the test avoids switching
    // again and notifying for nothing.
    if (mode == resizer.mode)
        return;
    resizer.SetMode(mode);
    if (matchesChanged)
        matchesChanged();
}

// clicked is emitted for the button the user pressed and not for the one switched off, so one
// click gives one mode change.
void SlotResizerDialog::on_rbSlotDepth_clicked(bool checked)
{
    if (checked)
        SetMode(Slot_Depth);
}

void SlotResizerDialog::on_rbSlotWidth_clicked(bool checked)
{
    if (checked)
        SetMode(Slot_Width);
}

void SlotResizerDialog::on_rbTabHeight_clicked(bool checked)
{
    if (checked)
        SetMode(Slot_TabHeight);
}

void SlotResizerDialog::on_pbApply_clicked()
{
    const QVector<Shape *> list = ApplyResize();
    // Nothing changed: carry on with the same shapes rather than with none.
    if (!list.isEmpty())
        SetSelection(list);
    // Needed in both cases: SetSelection only loads the shapes, and after a commit the matches
    // must be searched again with the current sizes.
    Recompute();
}
