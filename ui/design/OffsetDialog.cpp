/*
 * Shows an offset of the selected shapes live in the project while the user sets distance,
 * direction and corner style. The constructor builds the form, loads the stored settings and
 * schedules the first Preview, which removes the old preview shapes, runs the builder once or
 * twice and adds the results to the project. The dialog owns those shapes until RemovePreview
 * takes them out and deletes them. The flag busy keeps Preview from running during setup or inside
 * itself. Distances are kept in millimetres, and only the spin box may show inches.
 */
#include "ui/design/OffsetDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "ui/design/DesignForms_p.h"
#include "ui/widgets/NumericFields.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace designforms;

namespace {

constexpr float kMmPerInch = 25.4f;

} // namespace

OffsetDialog::OffsetDialog(QWidget *parent, const QVector<Shape *> &sel)
    : QDialog(parent), builder(std::make_unique<OffsetBuilder>()), selection(sel)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    busy = true;
    SetupForm();
    LoadSettings();
    busy = false;
    // The first preview waits until the event loop runs, after the constructor has returned. With
    // this as context, the timer's call is dropped if the dialog is gone by then.
    QTimer::singleShot(10, this, &OffsetDialog::Preview);
}

OffsetDialog::~OffsetDialog()
{
    // Without a builder, Preview and on_sbDistance_editingFinished return at once, so no new
    // preview can appear while the old one is taken away.
    builder.reset();
    RemovePreview();
}

void OffsetDialog::SetupForm()
{
    setObjectName(QStringLiteral("OffsetDialog"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/offset.png")));
    resize(473, 179);
    auto *column = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = Named<QLabel>(this, "label");
    sbDistance = SpinBox<QNumEntry>(this, "sbDistance");
    // One range for each unit: the last argument, 0 for millimetres and 1 for inches, is the
    // number LoadSettings passes to SetSpinBoxUnits. A step of 0.0625, a sixteenth of an inch,
    // needs the four decimals.
    sbDistance->SetRange(0, 1000, 1, 2, 0);
    sbDistance->SetRange(0, 40, 0.0625, 4, 1);
    row->addWidget(label, 2);
    row->addWidget(sbDistance, 1);
    row->addStretch(1);
    column->addLayout(row);

    auto *groups = new QHBoxLayout;
    auto group = [&](const char *name, const QString &title) {
        auto *box = Named<QGroupBox>(this, name);
        box->setTitle(title);
        // The layout installs itself on the box; radio and check below add their buttons through
        // box->layout() and would meet null without it.
        new QVBoxLayout(box);
        groups->addWidget(box);
        return box;
    };
    auto radio = [](QGroupBox *box, const char *name, const QString &text) {
        // Radio buttons with the same parent exclude each other, so making the box the parent
        // keeps direction and corner style independent choices.
        auto *b = Named<QRadioButton>(box, name);
        b->setText(text);
        box->layout()->addWidget(b);
        return b;
    };
    auto check = [](QGroupBox *box, const char *name, const QString &text, const QString &tip) {
        auto *b = Named<QCheckBox>(box, name);
        b->setText(text);
        b->setToolTip(tip);
        box->layout()->addWidget(b);
        return b;
    };
    QGroupBox *direction = group("gbDirection", QCoreApplication::translate("OffsetDialog", "Direction"));
    rbOutward = radio(direction, "rbOutward", QCoreApplication::translate("OffsetDialog", "Outward (left)"));
    rbInward = radio(direction, "rbInward", QCoreApplication::translate("OffsetDialog", "Inward (right)"));
    rbBoth = radio(direction, "rbBoth", QCoreApplication::translate("OffsetDialog", "Both"));
    QGroupBox *corners = group("gb_Corners", QCoreApplication::translate("OffsetDialog", "Corner Style"));
    rbRoundCorner = radio(corners, "rbRoundCorner", QCoreApplication::translate("OffsetDialog", "Round"));
    rbSquareCorner = radio(corners, "rbSquareCorner", QCoreApplication::translate("OffsetDialog", "Bevel"));
    rbMiteredCorner = radio(corners, "rbMiteredCorner", QCoreApplication::translate("OffsetDialog", "Corner"));
    QGroupBox *options = group("groupBox", QCoreApplication::translate("OffsetDialog", "Options"));
    cbOuterOnly = check(options, "cbOuterOnly", QCoreApplication::translate("OffsetDialog", "Outer shapes only"),
                        QCoreApplication::translate("OffsetDialog", "Only offset the outer shapes - useful when you just want an outline"));
    cbSelectResult = check(options, "cbSelectResult", QCoreApplication::translate("OffsetDialog", "Select resulting objects"),
                           QCoreApplication::translate("OffsetDialog", "After offsetting, the resulting shapes will replace the current selection"));
    cbDeleteOriginal = check(options, "cbDeleteOriginal", QCoreApplication::translate("OffsetDialog", "Delete original objects"),
                             QCoreApplication::translate("OffsetDialog", "After offsetting, the original shapes will be deleted"));
    cbOptimize = check(options, "cbOptimize", QCoreApplication::translate("OffsetDialog", "Optimize / Simplify results"),
                       QCoreApplication::translate("OffsetDialog", "After offsetting, the resulting curves will be processed with a curve fitter to reduce the complexity of the output"));
    rbOutward->setChecked(true);
    rbRoundCorner->setChecked(true);
    column->addLayout(groups);

    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    column->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QWidget *order[] = {sbDistance, rbOutward, rbInward, rbBoth, rbRoundCorner, rbSquareCorner,
                        rbMiteredCorner, cbOuterOnly, cbSelectResult, cbDeleteOriginal, cbOptimize};
    // Each call links one widget to its predecessor, so the pairs have to be set in sequence for
    // the chain to follow the array.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    setWindowTitle(QCoreApplication::translate("OffsetDialog", "Offset"));
    label->setText(QCoreApplication::translate("OffsetDialog", "Offset Distance"));
    sbDistance->setToolTip(QCoreApplication::translate("OffsetDialog", "How far the generated offset curve will be from the source shapes"));
    // Comes last because it finds children by object name: sbDistance has to exist for
    // on_sbDistance_editingFinished to be connected.
    QMetaObject::connectSlotsByName(this);
}

void OffsetDialog::LoadSettings()
{
    std::unique_ptr<Prefs> defaults;
    // Without a shared Prefs object the form takes the values of a temporary default one, which
    // lives until this function returns.
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs) {
        defaults = std::make_unique<Prefs>();
        prefs = defaults.get();
    }
    QRadioButton *directions[] = {rbOutward, rbInward, rbBoth};
    QRadioButton *corners[] = {rbRoundCorner, rbSquareCorner, rbMiteredCorner};
    // The array positions are the numbers StoreSettings writes, so both orders have to change
    // together. Stored values out of range are pulled in: -1 selects the first button, 7 the last.
    directions[qBound(0, prefs->OffsetDirection, 2)]->setChecked(true);
    corners[qBound(0, prefs->OffsetCorners, 2)]->setChecked(true);
    cbOuterOnly->setChecked(prefs->OffsetOuterOnly);
    cbSelectResult->setChecked(prefs->OffsetSelectOutput);
    cbDeleteOriginal->setChecked(prefs->OffsetDeleteOriginals);
    cbOptimize->setChecked(prefs->OffsetOptimizeOutput);
    inches = !DisplayUnitsMetricDistance();
    // The unit is set before the value, which is already converted to it: a stored 12.7 shows as
    // 0.5 in inches.
    SetSpinBoxUnits(sbDistance, inches ? 1 : 0);
    sbDistance->setValue(inches ? prefs->OffsetDistance / kMmPerInch : prefs->OffsetDistance);
}

float OffsetDialog::DistanceMm() const
{
    // Never carries the direction: the ranges start at 0, and Preview adds the sign. In inches,
    // 0.5 gives 12.7.
    const float shown = float(sbDistance->value());
    return inches ? shown * kMmPerInch : shown;
}

Shape *OffsetDialog::RunBuilder(float distance)
{
    builder->distance = distance;
    builder->Run(true, false);
    // Ownership passes from the builder to the dialog here. The shape is returned and later
    // deleted by RemovePreview even when there is no project to add it to; null means the run made
    // nothing.
    Shape *made = builder->result.release();
    if (made) {
        if (Project *project = CurrentProject())
            project->AddShape(made, true);
    }
    return made;
}

void OffsetDialog::Preview()
{
    if (busy || !builder)
        return;
    busy = true;
    RemovePreview();
    float distance = DistanceMm();
    // The sign selects the side: 5 mm inward runs as -5. For both directions the distance stays
    // positive here, and a second run below uses -5.
    if (rbInward->isChecked())
        distance = -distance;
    both = rbBoth->isChecked();
    builder->cornerStyle = rbSquareCorner->isChecked()    ? Offset_Square
                           : rbMiteredCorner->isChecked() ? Offset_Mitered
                                                          : Offset_Round;
    // The sources are handed over once, before the first run; later previews change only the
    // distance, corner style and outerOnly.
    if (!sourcesSet) {
        builder->sources = selection;
        sourcesSet = true;
    }
    builder->outerOnly = cbOuterOnly->isChecked();
    // Holds the sole result for either single direction, inward included; previewIn is filled only
    // when both sides are wanted.
    previewOut = RunBuilder(distance);
    if (both)
        previewIn = RunBuilder(-distance);
    busy = false;
    // Sent once the new shapes are in the project, so the redraw can show them.
    SendLaserEvent(LE_Redraw);
}

void OffsetDialog::on_sbDistance_editingFinished()
{
    if (busy || !builder)
        return;
    // The builder holds the signed distance of its last run.
    if (std::fabs(DistanceMm() - std::fabs(builder->distance)) >= 0.0001f)
        Preview();
}

void OffsetDialog::RemovePreview()
{
    Project *project = CurrentProject();
    // Goes through the addresses of the members so that each can be set to null; a second call, as
    // from the destructor after StoreSettings, then finds nothing to delete.
    for (Shape **preview : {&previewOut, &previewIn}) {
        if (!*preview)
            continue;
        // Taken out before the delete, or the project would be left pointing at a freed shape.
        if (project)
            project->RemoveShape(*preview, true);
        delete *preview;
        *preview = nullptr;
    }
}

void OffsetDialog::StoreSettings()
{
    // The preview goes even when there are no preferences to write to.
    RemovePreview();
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // Stored in millimetres and without a sign whatever unit is shown; the direction is kept
    // separately in the next line.
    prefs->OffsetDistance = DistanceMm();
    prefs->OffsetDirection = rbInward->isChecked() ? 1 : rbBoth->isChecked() ? 2 : 0;
    prefs->OffsetCorners = rbSquareCorner->isChecked() ? 1 : rbMiteredCorner->isChecked() ? 2 : 0;
    prefs->OffsetOuterOnly = cbOuterOnly->isChecked();
    prefs->OffsetSelectOutput = cbSelectResult->isChecked();
    prefs->OffsetDeleteOriginals = cbDeleteOriginal->isChecked();
    prefs->OffsetOptimizeOutput = cbOptimize->isChecked();
}
