/*
 * Shows a taper correction live on the selected shapes while the user sets orientation, diameters
 * and length. The opener calls SetShapes before showing the dialog; the show and every later field
 * change run ApplyWarp, which undoes the previous preview step and builds a new one from the same
 * sources and the box measured in SetShapes. At most one preview step is held at a time, and it is
 * either handed over by TakePreviewStep or undone by DropPreview. The field values also go into
 * statics, from which the next dialog starts.
 */
#include "ui/machine/TaperWarpDialog.h"

#include "core/base/LaserEvent.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoNode.h"
#include "geometry/vector/ShapeWarper.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

int TaperWarpDialog::keptOrientation = 0;
float TaperWarpDialog::keptTop = 100.0f;
float TaperWarpDialog::keptBottom = 90.0f;
float TaperWarpDialog::keptLength = 150.0f;

namespace {
// The minimum of 0.25 keeps diameters and length above zero.
QDoubleSpinBox *MakeBox(QWidget *parent, const char *name, double max, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    // The range has to precede the value: a new spin box ends at 99.99, so a value of 150 set
    // first would be cut to that.
    box->setRange(0.25, max);
    box->setValue(value);
    return box;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(align);
    return label;
}
} // namespace

TaperWarpDialog::TaperWarpDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TaperWarpDialog"));
    setWindowTitle(tr("Taper Warp"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/TaperWarp-Icon.png")));
    resize(441, 247);
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 3);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    grid->addWidget(MakeLabel(this, "label_7", tr("Object Top is:"), right), 0, 0);
    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    // The order matters: the index goes to SetTaper as the orientation and is kept in
    // keptOrientation, 0 for top, 1 for left, 2 for right.
    cbOrientation->addItems({tr("Top"), tr("Left"), tr("Right")});
    grid->addWidget(cbOrientation, 0, 1);
    grid->addWidget(MakeLabel(this, "label", tr("Top Diameter  (T):"), right), 1, 0);
    sbTopDiam = MakeBox(this, "sbTopDiam", 300.0, 100.0);
    grid->addWidget(sbTopDiam, 1, 1);
    grid->addWidget(MakeLabel(this, "label_3", tr("Length (L):"), right), 2, 0);
    sbLength = MakeBox(this, "sbLength", 1000.0, 150.0);
    grid->addWidget(sbLength, 2, 1);
    grid->addWidget(MakeLabel(this, "label_2", tr("Bottom Diameter (B):"), right), 3, 0);
    sbBotDiam = MakeBox(this, "sbBotDiam", 300.0, 90.0);
    grid->addWidget(sbBotDiam, 3, 1);

    auto *picture = new QGridLayout;
    picture->addWidget(MakeLabel(this, "label_5", tr("Top (T)"), Qt::AlignCenter), 0, 0);
    auto *image = MakeLabel(this, "lblImage", QString(), Qt::AlignCenter);
    image->setPixmap(QPixmap(QStringLiteral(":/res/icons/TaperWarp-Icon.png")));
    picture->addWidget(image, 1, 0);
    picture->addWidget(MakeLabel(this, "label_6", tr("Length (L)"), Qt::AlignCenter), 1, 1);
    picture->addWidget(MakeLabel(this, "label_4", tr("Bottom (B)"), Qt::AlignCenter), 2, 0);
    grid->addLayout(picture, 0, 2, 4, 1);

    lblCorrection = MakeLabel(this, "lblCorrection", tr("Correction:  0 %"), Qt::AlignCenter);
    grid->addWidget(lblCorrection, 4, 0, 1, 3);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 5, 0, 1, 3);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(cbOrientation, sbTopDiam);
    setTabOrder(sbTopDiam, sbLength);
    setTabOrder(sbLength, sbBotDiam);
    QMetaObject::connectSlotsByName(this);

    // The slots are connected by now, so these calls reach them; "updating" is still true and
    // makes them return, or ApplyWarp would run before any shapes are set.
    cbOrientation->setCurrentIndex(keptOrientation);
    sbTopDiam->setValue(keptTop);
    sbBotDiam->setValue(keptBottom);
    sbLength->setValue(keptLength);
    updating = false;
}

// Defined here, where UndoNode is a complete type, as the unique_ptr member needs. It does not
// call Undo on a preview still held, so the opener has to take or drop the step first.
TaperWarpDialog::~TaperWarpDialog() = default;

// Keeps the shape pointers without owning them and measures their joint bounds once. Call it while
// no preview is applied, or the box would describe warped shapes.
bool TaperWarpDialog::SetShapes(const QVector<Shape *> &shapes)
{
    sources = shapes;
    sourceBox = Rect2();
    bool first = true;
    for (Shape *s : shapes) {
        // The first bounds replace the box instead of being united with it, so the default Rect2
        // has no part in the result.
        if (first)
            sourceBox = s->Bounds();
        else
            Rect2::Unite(sourceBox, s->Bounds());
        first = false;
    }
    boxWidth = sourceBox.width;
    boxHeight = sourceBox.height;
    // A single straight vertical line, for example, has no width and is refused.
    return !shapes.isEmpty() && boxWidth > 0.0f && boxHeight > 0.0f;
}

void TaperWarpDialog::DropPreview()
{
    if (!preview)
        return;
    // Undo has to run while the step still exists; resetting the pointer alone would drop the
    // means to restore the shapes.
    preview->Undo();
    preview.reset();
}

// Leaves the member null, so a later DropPreview does nothing and the warp stays in the design.
// The result is null when the last ApplyWarp produced no preview.
std::unique_ptr<UndoNode> TaperWarpDialog::TakePreviewStep()
{
    return std::move(preview);
}

// Checks the taper first, then swaps the preview, and asks for a redraw on either path. On failure
// the label shows the warper's message in place of the correction.
void TaperWarpDialog::ApplyWarp()
{
    const Prefs *prefs = Prefs::SingletonSlot();
    ShapeWarper warper;
    float c = 1.0f;
    if (!warper.SetTaper(sourceBox, cbOrientation->currentIndex(), float(sbTopDiam->value()),
                         float(sbBotDiam->value()), float(sbLength->value()),
                         prefs && prefs->MirrorX, prefs && prefs->MirrorY, &c)) {
        // Nothing sensible to show: the design goes back to its sources.
        DropPreview();
        lblCorrection->setText(warper.error);
        SendLaserEvent(LE_Redraw);
        return;
    }
    // Six significant digits hide float rounding: a factor of 0.95f, slightly less than 0.95 in
    // binary, still reads 95.
    lblCorrection->setText(tr("Correction: %0").arg(double(c) * 100.0, 0, 'g', 6));
    warper.sources.assign(sources.begin(), sources.end());
    // The old warp is undone before the new one is built, so that changes do not pile up on each
    // other. If Rebuild fails, the design simply stays unwarped.
    DropPreview();
    if (warper.Rebuild(true))
        preview = warper.PreviewStep();
    SendLaserEvent(LE_Redraw);
}

void TaperWarpDialog::on_cbOrientation_currentIndexChanged(int index)
{
    if (updating)
        return;
    // Stored on every change rather than on OK, so the value is remembered after Cancel too.
    keptOrientation = index;
    ApplyWarp();
}

void TaperWarpDialog::on_sbTopDiam_valueChanged(double value)
{
    if (updating)
        return;
    keptTop = float(value);
    ApplyWarp();
}

void TaperWarpDialog::on_sbLength_valueChanged(double value)
{
    if (updating)
        return;
    keptLength = float(value);
    ApplyWarp();
}

void TaperWarpDialog::on_sbBotDiam_valueChanged(double value)
{
    if (updating)
        return;
    keptBottom = float(value);
    ApplyWarp();
}

// Gives a preview from the starting values before any field is touched. Showing again is harmless,
// since ApplyWarp drops the earlier preview first.
void TaperWarpDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ApplyWarp();
}
