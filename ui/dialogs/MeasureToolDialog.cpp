/*
 * Measures a whole shape, one segment of its outline or the gap between two points, and shows the
 * results in mm or inches. The setters store what to measure and a mode, then UpdateMeasurements
 * clears or fills the labels. Values stay in mm until they are turned into text, so switching
 * units just formats them again. Whole-shape figures are kept in the labels and recomputed when
 * the shape pointer differs from lastShape. The shape is read again on later updates, so it must
 * stay alive while it is set here.
 */
#include "ui/dialogs/MeasureToolDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/XForm.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

QLabel *Caption(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *Value(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The casts make the subtraction run in double, and hypot avoids overflow in the squares.
double Distance(const Point2 &a, const Point2 &b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

} // namespace

MeasureToolDialog::MeasureToolDialog(QWidget *parent) : QDialog(parent)
{
    BuildForm();
    metric = DisplayUnitsMetricDistance();
    // Needs the names given in BuildForm: "pbUnits" for the button's slot, and the dialog's own
    // "MeasureToolDialog" for the slot that handles its finished signal.
    QMetaObject::connectSlotsByName(this);
}

void MeasureToolDialog::BuildForm()
{
    setObjectName(QStringLiteral("MeasureToolDialog"));
    setWindowTitle(tr("Measurement"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/ruler-120.png")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(436, 221);
    auto *grid = new QGridLayout(this);
    // One grid row with two caption/value pairs. The value fields point at the label members, so
    // the loop below can create each label and store it in its member.
    struct Row
    {
        int row;
        const char *leftName;
        QString left;
        QLabel **leftValue;
        const char *leftValueName;
        const char *rightName;
        QString right;
        QLabel **rightValue;
        const char *rightValueName;
    };
    const Row rows[] = {
        {3, "label_5", tr("Nodes:"), &lblNodes, "lblNodes", "label", tr("Segment Length:"), &lblLength, "lblLength"},
        {4, "label_6", tr("Lines:"), &lblLines, "lblLines", "label_11", tr("Start Point:"), &lblStartPt, "lblStartPt"},
        {5, "label_7", tr("Curves:"), &lblCurves, "lblCurves", "label_12", tr("End Point:"), &lblEndPt, "lblEndPt"},
        {6, "label_4", tr("Perimeter Length:"), &lblPerimeter, "lblPerimeter", "label_13", tr("Difference:"),
         &lblDifference, "lblDifference"},
        {8, "label_14", tr("Width"), &lblWidth, "lblWidth", "label_3", tr("Angle:"), &lblAngle, "lblAngle"},
        {9, "label_15", tr("Height"), &lblHeight, "lblHeight", "label_9", tr("Arc Radius:"), &lblArcRadius,
         "lblArcRadius"},
        {10, "label_8", tr("Closed/Open:"), &lblClosedOpen, "lblClosedOpen", "label_10", tr("Arc Center:"),
         &lblArcCenter, "lblArcCenter"},
    };
    for (const Row &r : rows) {
        grid->addWidget(Caption(this, r.leftName, r.left), r.row, 0);
        *r.leftValue = Value(this, r.leftValueName);
        grid->addWidget(*r.leftValue, r.row, 1);
        grid->addWidget(Caption(this, r.rightName, r.right), r.row, 2);
        *r.rightValue = Value(this, r.rightValueName);
        grid->addWidget(*r.rightValue, r.row, 3);
    }
    grid->addWidget(Caption(this, "label_2", tr("Area:")), 11, 0);
    lblArea = Value(this, "lblArea");
    grid->addWidget(lblArea, 11, 1);
    // The text is provisional; showEvent replaces it with the unit in use.
    pbUnits = new QPushButton(QStringLiteral("mm"), this);
    pbUnits->setObjectName(QStringLiteral("pbUnits"));
    pbUnits->setToolTip(tr("Switch between mm and inches for the values displayed here"));
    grid->addWidget(pbUnits, 11, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 11, 3);
    const int stretches[4] = {1, 1, 1, 2};
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretches[c]);
}

// A null shape switches to Nothing, which blanks the labels.
void MeasureToolDialog::SetShape(Shape *s)
{
    shape = s;
    mode = s ? WholeShape : Nothing;
    UpdateMeasurements();
}

// The index is not checked here but in ShowSegmentFigures, against the outline of that moment.
void MeasureToolDialog::SetSegment(Shape *s, int index)
{
    shape = s;
    segment = index;
    mode = Segment;
    UpdateMeasurements();
}

void MeasureToolDialog::SetPoints(const Point2 &a, const Point2 &b)
{
    pointA = a;
    pointB = b;
    mode = TwoPoints;
    // Dropping the shape makes the update blank the whole-shape labels and forget lastShape, so
    // the same shape is measured afresh when it is set again.
    shape = nullptr;
    UpdateMeasurements();
}

// Takes mm and uses the precision last set by UpdateMeasurements: 25.4 gives "25.40" in metric and
// "1.0000" in inches.
QString MeasureToolDialog::Number(double mm) const
{
    return QString::number(metric ? mm : mm / 25.4, 'f', decimals);
}

QString MeasureToolDialog::PointText(const Point2 &p) const
{
    return QStringLiteral("%1x, %2y").arg(Number(p.x), Number(p.y));
}

QString MeasureToolDialog::LengthText(double mm) const
{
    return QStringLiteral("%1 %2").arg(Number(mm), metric ? QStringLiteral("mm") : QStringLiteral("in"));
}

void MeasureToolDialog::UpdateMeasurements()
{
    if (!shape || mode == Nothing) {
        for (QLabel *l : {lblArea, lblNodes, lblLines, lblCurves, lblPerimeter, lblWidth, lblHeight,
                          lblClosedOpen, lblArcCenter, lblArcRadius})
            l->clear();
        // In two-point mode these five labels are about to be overwritten below, so they are left
        // alone.
        if (mode != TwoPoints)
            for (QLabel *l : {lblStartPt, lblEndPt, lblLength, lblDifference, lblAngle})
                l->clear();
        lastShape = nullptr;
    }
    // Set before any text is made, since Number reads it. Inches get more digits because 0.01 in
    // is already 0.254 mm.
    decimals = metric ? 2 : 4;
    // A repeated call with the same pointer skips this work. Code that needs fresh figures for the
    // same shape must reset lastShape first, as the unit button does.
    if (shape && shape != lastShape)
        ShowShapeFigures();
    if (mode == Segment && shape)
        ShowSegmentFigures();
    if (mode == TwoPoints) {
        lblStartPt->setText(PointText(pointA));
        lblEndPt->setText(PointText(pointB));
        lblLength->setText(LengthText(Distance(pointA, pointB)));
        lblDifference->setText(PointText(pointB - pointA));
        ShowLineAngle(pointA, pointB);
    }
}

// A shape without an outline shows zeros instead of leaving the previous shape's figures in place.
void MeasureToolDialog::ShowShapeFigures()
{
    const bool closed = shape->IsClosed();
    PathShape *outline = shape->OutlinePath();
    const XForm xf = shape->FullTransform();
    double area = 0.0, perimeter = 0.0, width = 0.0, height = 0.0;
    int nodes = 0, lines = 0, curves = 0;
    if (outline) {
        // The sign of the area depends on the direction of the outline, so it is dropped; an open
        // shape encloses nothing and gets 0.
        area = closed ? std::fabs(double(outline->SignedArea(&xf))) : 0.0;
        perimeter = outline->Length(&xf);
        const Rect2 &bounds = shape->Bounds();
        width = bounds.width;
        height = bounds.height;
        nodes = outline->verts.size();
        for (const Prim &p : outline->prims) {
            if (p.kind == PRIM_CUBIC)
                ++curves;
            else if (p.kind == PRIM_LINE)
                ++lines;
        }
    }
    // Area needs the square of the length factor, 25.4 * 25.4 = 645.16, so it cannot go through
    // Number: 1290.32 mm^2 shows as 2.0000 in^2.
    lblArea->setText(metric ? tr("%1 mm^2").arg(area, 0, 'f', decimals)
                            : tr("%1 in^2").arg(area / 645.16, 0, 'f', decimals));
    const QString unit = metric ? QStringLiteral("%1 mm") : QStringLiteral("%1 in");
    lblPerimeter->setText(unit.arg(Number(perimeter)));
    lblWidth->setText(unit.arg(Number(width)));
    lblHeight->setText(unit.arg(Number(height)));
    lblNodes->setText(QString::number(nodes));
    lblLines->setText(QString::number(lines));
    lblCurves->setText(QString::number(curves));
    lblClosedOpen->setText(closed ? tr("Closed") : tr("Open"));
    lastShape = shape;
}

void MeasureToolDialog::ShowLineAngle(const Point2 &a, const Point2 &b)
{
    // Points this close together have no meaningful direction, so the angle is left blank.
    if (Distance(a, b) <= 0.001) {
        lblAngle->clear();
        return;
    }
    Point2 d = b - a;
    // The direction is mirrored, not the points, so the angle follows the preferences while the
    // point and difference labels keep the unmirrored coordinates.
    if (const Prefs *prefs = Prefs::Singleton())
        d = prefs->MirrorPoint(d);
    // The result runs from -180 to 180: a direction of (1, 1) gives 45.0 and (0, -2) gives -90.0.
    const double degrees = std::atan2(double(d.y), double(d.x)) * 180.0 / kPi;
    lblAngle->setText(QStringLiteral("%1\u00B0").arg(degrees, 0, 'f', 1));
}

// Maps the segment's points through the shape's full transform first, so lengths and radii are
// those of the placed shape. An index outside the outline leaves the labels as they are.
void MeasureToolDialog::ShowSegmentFigures()
{
    PathShape *outline = shape->OutlinePath();
    if (!outline || segment < 0 || segment >= outline->prims.size())
        return;
    const XForm xf = shape->FullTransform();
    const Prim &prim = outline->prims[segment];
    const Vert &start = outline->verts[prim.start];
    const Vert &end = outline->verts[prim.end];
    const Point2 a = xf.Map(start.pos), b = xf.Map(end.pos);
    lblStartPt->setText(PointText(a));
    lblEndPt->setText(PointText(b));
    lblDifference->setText(PointText(b - a));
    // Whatever is not a cubic is measured as the straight line between its ends, which has no arc
    // figures.
    if (prim.kind != PRIM_CUBIC) {
        lblLength->setText(LengthText(Distance(a, b)));
        ShowLineAngle(a, b);
        lblArcCenter->clear();
        lblArcRadius->clear();
        return;
    }
    // A cubic is bounded by the outgoing handle of its start and the incoming handle of its end.
    // Mapping the four points gives the mapped curve itself, so no sampling is needed.
    const Point2 c1 = xf.Map(start.out), c2 = xf.Map(end.in);
    Point2 centre;
    float radius = 0.0f;
    bool arc = false;
    if (shape->Type() == Shape::Type_Ellipse) {
        auto *ellipse = static_cast<EllipseShape *>(shape);
        float rotation = 0.0f, shear = 0.0f;
        Point2 translation, scale;
        XForm::Decompose(xf, rotation, translation, scale, shear);
        // An ellipse is still a circle after the transform if its radii match, both scales match
        // and there is no shear. Centre and radius then come straight from the shape: radiusX 10
        // at scale 1.5 gives 15. Other cases go to the arc fit below.
        if (std::fabs(ellipse->radiusX - ellipse->radiusY) < 1e-4f && std::fabs(scale.x - scale.y) < 1e-4f
            && std::fabs(shear) < 1e-4f) {
            centre = translation;
            radius = scale.x * ellipse->radiusX;
            arc = true;
        }
    }
    if (!arc)
        arc = FitArcToCubic(a, c1, c2, b, centre, radius);
    if (arc) {
        lblArcCenter->setText(PointText(centre));
        lblArcRadius->setText(LengthText(radius));
        const double ua = Distance(centre, a), ub = Distance(centre, b);
        // The angle between the two radii, from their dot product. With the centre at (0, 0), a at
        // (10, 0) and b at (0, 10), the cosine is 0 and the label reads 90.0. A zero radius would
        // divide by zero, so it counts as angle 0.
        double cosine = ua > 0.0 && ub > 0.0
                            ? ((double(a.x) - centre.x) * (double(b.x) - centre.x)
                               + (double(a.y) - centre.y) * (double(b.y) - centre.y))
                                  / (ua * ub)
                            : 1.0;
        // Rounding can push the quotient just past 1 or -1, where acos returns NaN.
        cosine = std::max(-1.0, std::min(1.0, cosine));
        lblAngle->setText(QStringLiteral("%1\u00B0").arg(std::acos(cosine) * 180.0 / kPi, 0, 'f', 1));
    } else {
        lblArcCenter->clear();
        lblArcRadius->clear();
        lblAngle->clear();
    }
    // Measured along the curve even when an arc was found, so it does not depend on the quality of
    // the fit.
    lblLength->setText(LengthText(CubicLength(a, c1, c2, b)));
}

void MeasureToolDialog::showEvent(QShowEvent *event)
{
    if (firstShow) {
        const Prefs *prefs = Prefs::Singleton();
        // Holding Shift while opening, or a negative stored X, leaves the placement to the window
        // system.
        if (prefs && !(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) && prefs->MeasurePosX >= 0.0f) {
            qCDebug(lcKerfXpert) << "restoring measure window";
            const QPoint at(int(prefs->MeasurePosX), int(prefs->MeasurePosY));
            // The stored spot may lie on a monitor that is no longer connected; moving there would
            // open the window out of sight.
            if (QGuiApplication::screenAt(at))
                move(at);
        }
        // Read again because the setting may have changed since construction. Later shows keep the
        // unit chosen with the button.
        metric = DisplayUnitsMetricDistance();
        pbUnits->setText(metric ? QStringLiteral("mm") : QStringLiteral("in"));
        firstShow = false;
    }
    QDialog::showEvent(event);
}

void MeasureToolDialog::on_pbUnits_clicked()
{
    metric = !metric;
    // The whole-shape labels hold text in the old unit, and this makes the update write them
    // again.
    lastShape = nullptr;
    pbUnits->setText(metric ? QStringLiteral("mm") : QStringLiteral("in"));
    UpdateMeasurements();
}

// Runs however the dialog is closed with a result, accepted or rejected, and stores the position
// that showEvent restores.
void MeasureToolDialog::on_MeasureToolDialog_finished(int)
{
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->MeasurePosX = float(pos().x());
        prefs->MeasurePosY = float(pos().y());
    }
}
