/*
 * Runs smoothing and line and arc refitting live on the selected paths while the dialog is open.
 * The constructor collects the sources and their counts, builds the form and makes a first run;
 * after that the control signals lead to Recompute, which takes the previous run back before
 * making the next. The applied flag ties the two together: it holds the outcome of Run and is
 * tested before UndoLastRun, so at most one run of this dialog is outstanding.
 */
#include "ui/design/OptimizeShapesDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/shapes/PathShape.h"
#include "ui/design/DesignForms_p.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

using namespace designforms;

namespace {

// Slider positions are whole numbers from 0 to 200: position 40 means 40 * 0.025 = 1 mm of
// smoothing, but 40 * 0.002 = 0.08 mm on a fit slider.
constexpr float kSmoothStep = 0.025f; // mm per slider step: 0 to 5 mm
constexpr float kFitStep = 0.002f;    // mm per slider step: 0 to 0.4 mm

} // namespace

// Callers pass millimetres whatever the display units are; only the inch branch converts. Five
// decimals keep a single fit step visible in inches, since 0.002 mm is about 0.00008 in.
QString ToolDistanceText(float mm)
{
    if (DisplayUnitsMetricDistance())
        return QString::asprintf("%1.3f mm", double(mm));
    return QString::asprintf("%1.5f in", ToDisplayDistance(mm));
}

// Adds to the running totals, so a set is counted by one call per shape into a fresh Counts. A
// null shape, or one without an outline path, adds nothing.
void OptimizeShapesDialog::Counts::Add(Shape *shape)
{
    PathShape *path = shape ? shape->OutlinePath() : nullptr;
    if (!path)
        return;
    points += path->verts.size();
    // Any primitive that is not a cubic counts as a line.
    for (const Prim &p : path->prims) {
        if (p.kind == PRIM_CUBIC)
            ++curves;
        else
            ++lines;
    }
}

OptimizeShapesDialog::OptimizeShapesDialog(QWidget *parent, const QVector<Shape *> &selection)
    : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (Shape *s : selection) {
        // Nulls and other shape types are dropped, and a path listed twice is taken once, so it is
        // neither optimized nor counted twice.
        if (s && s->Type() == Shape::Type_Path && !optimizer.inputs.contains(s)) {
            optimizer.inputs.append(s);
            // Counted before the first run, while the sources are untouched; these numbers stay
            // the left side of the results text.
            sourceStats.Add(s);
        }
    }
    SetupForm();
    Recompute();
}

OptimizeShapesDialog::~OptimizeShapesDialog()
{
    // A new QDialog has the result Rejected, so a dialog destroyed without having been closed
    // takes its run back just as Cancel or Escape does. After OK the run stays.
    if (applied && result() == Rejected)
        optimizer.UndoLastRun();
}

void OptimizeShapesDialog::SetupForm()
{
    setObjectName(QStringLiteral("OptimizeShapesDialog"));
    resize(419, 239);
    auto *column = new QVBoxLayout(this);
    // Builds one checkbox, label and slider group and stores the widgets through the reference
    // parameters, which are the dialog's member pointers.
    auto row = [&](const char *boxName, const char *text, bool checked, const char *labelName,
                   const char *sliderName, QCheckBox *&box, QLabel *&label, QSlider *&slider) {
        auto *line = new QHBoxLayout;
        box = Named<QCheckBox>(this, boxName);
        box->setText(QCoreApplication::translate("OptimizeShapesDialog", text));
        box->setChecked(checked);
        label = Named<QLabel>(this, labelName);
        label->setAlignment(Qt::AlignCenter);
        // Placeholder; the Recompute call at the end of the constructor writes the real distance.
        label->setText(QCoreApplication::translate("OptimizeShapesDialog", "0.5 mm"));
        line->addWidget(box);
        line->addWidget(label);
        column->addLayout(line);
        slider = Named<QSlider>(this, sliderName);
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(0, 200);
        slider->setValue(0);
        column->addWidget(slider);
    };
    row("cbSmoothShapes", "Smooth source shapes", false, "lblSmoothDistance", "hsSmoothDist",
        cbSmoothShapes, lblSmoothDistance, hsSmoothDist);
    row("cbLineFit", "Fit shapes to lines", true, "lblLineTolerance", "hsLineFit", cbLineFit,
        lblLineTolerance, hsLineFit);
    row("cbArcFit", "Fit shapes to arcs", true, "lblArcTolerance", "hsArcFit", cbArcFit,
        lblArcTolerance, hsArcFit);
    lblResults = Named<QLabel>(this, "lblResults");
    lblResults->setAlignment(Qt::AlignCenter);
    lblResults->setText(QCoreApplication::translate("OptimizeShapesDialog", "Results:"));
    column->addWidget(lblResults);
    lblResults_stats = Named<QLabel>(this, "lblResults_stats");
    lblResults_stats->setAlignment(Qt::AlignCenter);
    column->addWidget(lblResults_stats);
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    column->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(QCoreApplication::translate("OptimizeShapesDialog", "Optimize Shapes"));
    // Connects the on_<object>_<signal> slots by object name, so it needs the finished widgets.
    // Coming last, it also keeps the initial setValue and setChecked calls from starting a run.
    QMetaObject::connectSlotsByName(this);
}

void OptimizeShapesDialog::Recompute()
{
    if (!hsArcFit)
        return; // still building the form
    // The old run goes first so that the new one starts from the sources again; otherwise
    // smoothing would pile up with each slider step.
    if (applied)
        optimizer.UndoLastRun();
    applied = false;
    // An unchecked box passes 0 whatever its slider says, and the label shows that 0 too.
    const float smoothing = cbSmoothShapes->isChecked() ? hsSmoothDist->value() * kSmoothStep : 0.0f;
    const float lineTolerance = cbLineFit->isChecked() ? hsLineFit->value() * kFitStep : 0.0f;
    const float arcTolerance = cbArcFit->isChecked() ? hsArcFit->value() * kFitStep : 0.0f;
    lblSmoothDistance->setText(ToolDistanceText(smoothing));
    lblLineTolerance->setText(ToolDistanceText(lineTolerance));
    lblArcTolerance->setText(ToolDistanceText(arcTolerance));

    // Taken before the run, to tell afterwards which sources the run removed from the top level.
    const QVector<Shape *> placed = TopLevelInDocument(optimizer.inputs);
    // The arc tolerance comes before the line tolerance, the reverse of the form. Both are floats,
    // so a swap would compile unnoticed.
    applied = optimizer.Run(smoothing, arcTolerance, lineTolerance);
    // The replacements, and the sources the run left in place.
    resultStats = Counts();
    if (applied) {
        const QVector<Shape *> kept = TopLevelInDocument(optimizer.inputs);
        for (Shape *r : optimizer.results)
            resultStats.Add(r);
        // A source is left out only if it was at top level before the run and no longer is,
        // meaning a result stands in for it. One that stayed, or was not at top level to begin
        // with, still counts.
        for (Shape *s : optimizer.inputs)
            if (kept.contains(s) || !placed.contains(s))
                resultStats.Add(s);
    } else {
        resultStats = sourceStats;
    }
    lblResults->setText(QCoreApplication::translate("OptimizeShapesDialog", "%1 points  -=>  %2 points").arg(sourceStats.points).arg(resultStats.points));
    // An error takes the place of the line and curve counts; the point counts above it remain.
    if (!optimizer.error.isEmpty()) {
        lblResults_stats->setText(optimizer.error);
        return;
    }
    lblResults_stats->setText(QCoreApplication::translate("OptimizeShapesDialog", "%1 lines / %2 curves -=>  %3 lines / %4 curves")
                                  .arg(sourceStats.lines)
                                  .arg(sourceStats.curves)
                                  .arg(resultStats.lines)
                                  .arg(resultStats.curves));
}
