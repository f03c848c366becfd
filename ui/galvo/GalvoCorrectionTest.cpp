/*
 * Previews how correction tables bend a 3 by 3 grid and logs the distances between its points. The
 * distortion boxes feed ComputeDistortionCorrection, which rebuilds the tables; UpdateView then
 * places the grid, passes its points through ApplyCorrection, and draws and measures them. Field,
 * size and scale act only on the grid, so their slots skip the table step. Coordinates run in
 * three systems: millimetres in the boxes, signed 16-bit board units for the lookup, and pixels
 * for the picture.
 */
#include "ui/galvo/GalvoCorrectionTest.h"

#include "laser/galvo/GalvoCorrectionSolver.h"
#include "ui/galvo/GalvoDialogParts_p.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Sign-magnitude entry to a signed offset.
float Decode(quint16 v)
{
    // The low 15 bits are the size and the top bit the sign, so 0x0005 is 5 and 0x8005 is -5.
    // Reading the entry as two's complement would give wrong negative offsets.
    const float magnitude = float(v & 0x7fff);
    return v & 0x8000 ? -magnitude : magnitude;
}

// Maps board units to the 512-pixel picture: -32768 lands on 0, 0 on 256 and 32768 on 512.
QPointF Screen(const Point2 &p)
{
    return QPointF(p.x / 128.0 + 256.0, p.y / 128.0 + 256.0);
}

} // namespace

GalvoCorrectionTest::GalvoCorrectionTest(QWidget *parent)
    : QDialog(parent), tables(std::make_unique<GalvoCorrectionTables>())
{
    SetupUi();
    QMetaObject::connectSlotsByName(this);
    // The first picture is made from the event loop, after construction. The boxes got their
    // values before the slots were connected, so nothing else triggers it.
    QTimer::singleShot(10, this, &GalvoCorrectionTest::UpdateBoth);
}

GalvoCorrectionTest::~GalvoCorrectionTest() = default;

void GalvoCorrectionTest::SetupUi()
{
    setObjectName(QStringLiteral("GalvoCorrectionTest"));
    setWindowTitle(tr("Dialog"));
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lblImage = new QLabel;
    lblImage->setObjectName(QStringLiteral("lblImage"));
    lblImage->setScaledContents(true);
    lblImage->setMinimumSize(256, 256);
    row->addWidget(lblImage, 1);
    auto *form = new QFormLayout;
    auto box = [](const char *name, int decimals, double low, double high, double step,
                  double value, const QString &suffix) {
        auto *b = new QDoubleSpinBox;
        b->setObjectName(QLatin1String(name));
        b->setDecimals(decimals);
        b->setRange(low, high);
        b->setSingleStep(step);
        b->setValue(value);
        b->setSuffix(suffix);
        return b;
    };
    sbField = box("sbField", 2, 0, 500, 5, 110, tr("mm"));
    sbSize = box("sbSize", 2, 0, 500, 5, 80, tr("mm"));
    sbXScale = box("sbXScale", 2, 0, 200, 1, 100, QString());
    sbYScale = box("sbYScale", 2, 0, 200, 1, 100, QString());
    sbXBulge = box("sbXBulge", 3, 0.875, 1.125, 0.005, 1, QString());
    sbYBulge = box("sbYBulge", 3, 0.875, 1.125, 0.005, 1, QString());
    sbXTrap = box("sbXTrap", 3, 0.875, 1.125, 0.005, 1, QString());
    sbYTrap = box("sbYTrap", 3, 0.875, 1.125, 0.005, 1, QString());
    sbXSkew = box("sbXSkew", 3, 0.875, 1.125, 0.005, 1, QString());
    sbYSkew = box("sbYSkew", 3, 0.875, 1.125, 0.005, 1, QString());
    form->addRow(tr("Field"), sbField);
    form->addRow(tr("Size"), sbSize);
    form->addRow(tr("X Scale"), sbXScale);
    form->addRow(tr("X Bulge"), sbXBulge);
    form->addRow(tr("X Trapezoid"), sbXTrap);
    form->addRow(tr("X Skew"), sbXSkew);
    form->addRow(galvo_ui::HorizontalLine());
    form->addRow(tr("Y Scale"), sbYScale);
    form->addRow(tr("Y Bulge"), sbYBulge);
    form->addRow(tr("Y Trapezoid"), sbYTrap);
    form->addRow(tr("Y Skew"), sbYSkew);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    galvo_ui::AddOkCancel(this, right);
    row->addLayout(right);
    outer->addLayout(row);
}

void GalvoCorrectionTest::UpdateBoth()
{
    ComputeDistortionCorrection();
    UpdateView();
}

void GalvoCorrectionTest::ComputeDistortionCorrection()
{
    xBulge = float(sbXBulge->value());
    yBulge = float(sbYBulge->value());
    xSkew = float(sbXSkew->value());
    ySkew = float(sbYSkew->value());
    xTrapezoid = float(sbXTrap->value());
    yTrapezoid = float(sbYTrap->value());
    // The initializer is positional and all six values are floats, so a swapped pair would still
    // compile. The order is bulge, skew, trapezoid, each with X before Y.
    const GalvoDistortion factors{xBulge, yBulge, xSkew, ySkew, xTrapezoid, yTrapezoid};
    if (factors.IsIdentity()) {
        // The tables may still hold an earlier result, so they are cleared and not just skipped.
        // Zero entries decode to no offset, and ApplyCorrection then returns points unchanged.
        tables->galvo1.fill(0);
        tables->galvo2.fill(0);
        return;
    }
    GalvoTableGains gains;
    gains.skew = 8.0f * 2047.0f;
    gains.trapezoid = 8.0f * 4095.0f;
    SynthesizeCorrectionTables(factors, *tables, gains);
}

// Finds the table cell around the point and blends its four corner offsets, first along X and then
// along Y. The galvo1 table gives the X offset and galvo2 the Y offset. Infinite or NaN
// coordinates come back unchanged, because they have no valid cell.
Point2 GalvoCorrectionTest::ApplyCorrection(const Point2 &point) const
{
    if (!tables || !std::isfinite(point.x) || !std::isfinite(point.y))
        return point;
    // Within the board's range before it becomes an integer (a field of 0 scales to infinity).
    auto word = [](float v) { return int(roundf(std::clamp(v, -32768.0f, 32767.0f))) + 32768; };
    const int ix = word(point.x), iy = word(point.y);
    // Cells are 1024 units wide. For x = 1536 the shifted word is 34304, which gives column 33 and
    // a fraction of 512 / 1024 = 0.5.
    const int cx = ix / 1024, cy = iy / 1024;
    const int side = GalvoCorrectionTables::Side;
    // Limits both neighbours to the table, so the last column or row is reused at the edge instead
    // of reading past the end.
    const int c0 = std::clamp(cx, 0, side - 1), c1 = std::clamp(cx + 1, 0, side - 1);
    const int r0 = std::clamp(cy, 0, side - 1), r1 = std::clamp(cy + 1, 0, side - 1);
    const float fx = float(ix - 1024 * c0) / 1024.0f, fy = float(iy - 1024 * r0) / 1024.0f;
    auto lookup = [&](const std::array<quint16, GalvoCorrectionTables::Nodes> &t) {
        auto at = [&](int c, int r) { return Decode(t[r * side + c]); };
        const float top = at(c0, r0) + (at(c1, r0) - at(c0, r0)) * fx;
        const float bottom = at(c0, r1) + (at(c1, r1) - at(c0, r1)) * fx;
        return top + (bottom - top) * fy;
    };
    // Only the lookup position was clamped; the offset is added to the original point, so one
    // outside the range stays outside.
    return Point2(point.x + lookup(tables->galvo1), point.y + lookup(tables->galvo2));
}

// A corrected line can be curved, so it is drawn as eight chords, with each intermediate point
// corrected separately. Correcting only the ends would always show a straight line.
void GalvoCorrectionTest::DrawCorrectedLine(QPainter &painter, const Point2 &from, const Point2 &to) const
{
    QPointF last = Screen(ApplyCorrection(from));
    for (int i = 1; i <= 8; ++i) {
        const Point2 p = from + (to - from) * (float(i) / 8.0f);
        const QPointF next = Screen(ApplyCorrection(p));
        painter.drawLine(last, next);
        last = next;
    }
}

void GalvoCorrectionTest::UpdateView()
{
    const float field = float(sbField->value()), size = float(sbSize->value());
    xScale = float(sbXScale->value() / 100.0);
    yScale = float(sbYScale->value() / 100.0);
    // Board units per millimetre. A field of 110 gives about 595.8, so a size of 80 puts the outer
    // points 40 mm, or about 23831 units, from the centre.
    const float k = 65535.0f / field;
    Point2 nominal[3][3], marked[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            nominal[c][r] = Point2(float(c - 1) * size / 2.0f * k * xScale,
                                   float(r - 1) * size / 2.0f * k * yScale);
            const Point2 p = ApplyCorrection(nominal[c][r]);
            // Back to millimetres, but with the scale left in: without distortion, a size of 80
            // and an X scale of 50 % make the horizontal spans 40.
            marked[c][r] = Point2(p.x / k, p.y / k);
        }
    // Each entry names two grid points as column and row: three horizontal spans, three vertical
    // ones and both diagonals. An undistorted 80 mm square gives 80 for the sides and about 113.14
    // for the diagonals.
    const struct
    {
        const char *label;
        int c0, r0, c1, r1;
    } spans[8] = {{"htop=", 0, 0, 2, 0}, {"hmid=", 0, 1, 2, 1}, {"hbot=", 0, 2, 2, 2},
                  {"vlft=", 0, 0, 0, 2}, {"vmid=", 1, 0, 1, 2}, {"vrgt=", 2, 0, 2, 2},
                  {"dia\\=", 0, 0, 2, 2}, {"dia/=", 0, 2, 2, 0}};
    qCDebug(lcKerfXpert).noquote() << "-------------------------";
    for (int i = 0; i < 8; ++i) {
        const auto &s = spans[i];
        distances[i] = Point2::Length(marked[s.c1][s.r1] - marked[s.c0][s.r0]);
        qCDebug(lcKerfXpert).noquote() << s.label << distances[i];
    }

    QPixmap view(512, 512);
    view.fill(palette().color(QPalette::Window));
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&view);
        for (int r = 0; r < 3; ++r)
            DrawCorrectedLine(painter, nominal[0][r], nominal[2][r]);
        for (int c = 0; c < 3; ++c)
            DrawCorrectedLine(painter, nominal[c][0], nominal[c][2]);
    }
    lblImage->setPixmap(view);

    // the solver's answer to a fixed sample, for the debug log
    GalvoCorrectionSolver sample;
    sample.InitNominalGrid(175, 0.9142857f);
    // Indexed by row first, unlike nominal and marked, which put the column first; SetPoint takes
    // the column first again. The solver is local, so this sample changes neither the tables nor
    // the picture.
    const Point2 points[3][3] = {{{-87.5f, 96}, {0, 93.5f}, {88, 95}},
                                 {{-91.7f, 0}, {0, 0}, {91.9f, 0}},
                                 {{-87.8f, -96}, {0, -93.5f}, {88, -95}}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            sample.SetPoint(column, row, points[row][column]);
    sample.Solve();
}

// These four values enter only when the grid is placed, so the existing tables remain valid.
void GalvoCorrectionTest::on_sbField_valueChanged(double) { UpdateView(); }
void GalvoCorrectionTest::on_sbSize_valueChanged(double) { UpdateView(); }
void GalvoCorrectionTest::on_sbXScale_valueChanged(double) { UpdateView(); }
void GalvoCorrectionTest::on_sbYScale_valueChanged(double) { UpdateView(); }
// The distortion factors are built into the tables, so the tables must be recomputed before the
// picture is redrawn.
void GalvoCorrectionTest::on_sbXBulge_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbYBulge_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbXTrap_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbYTrap_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbXSkew_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbYSkew_valueChanged(double) { UpdateBoth(); }
