// The lens correction preview and the field and single-axis calculators, with the
// numbers a user would see.
#include "core/base/DisplayUnits.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/galvo/CalibrateGalvoFieldDialog.h"
#include "ui/galvo/CalibrateSingleAxisDialog.h"
#include "ui/galvo/GalvoCorrectionTest.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <cmath>

namespace {

// The order is that of the dialog's distances array. The six straight distances come first so that
// a loop from Htop to Vrgt covers them and leaves out the two diagonals.
enum { Htop, Hmid, Hbot, Vlft, Vmid, Vrgt, DiaBack, DiaFwd };

quint16 At(const std::array<quint16, GalvoCorrectionTables::Nodes> &t, int c, int r)
{
    // The tables are stored row by row. Column 64 with row 32 is therefore the middle of a side
    // edge, and column 32 with row 64 the middle of the top or bottom edge.
    return t[r * GalvoCorrectionTables::Side + c];
}

} // namespace

TEST(GalvoCorrectionTest, SimulatedMarksOfTheNinePointGrid)
{
    GalvoCorrectionTest d;
    // the first view is drawn once the dialog is up
    d.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.lblImage->pixmap(Qt::ReturnByValue).isNull(); }, 5000));
    EXPECT_EQ(d.lblImage->pixmap(Qt::ReturnByValue).size(), QSize(512, 512));

    // Nothing to correct: a straight 80 mm grid.
    for (int i = Htop; i <= Vrgt; ++i)
        EXPECT_NEAR(d.distances[i], 80.0f, 1e-3f) << i;
    // The diagonal of an 80 mm square: 80 times the square root of 2 is 113.137.
    EXPECT_NEAR(d.distances[DiaBack], 113.137f, 1e-3f);
    EXPECT_NEAR(d.distances[DiaFwd], 113.137f, 1e-3f);
    EXPECT_EQ(At(d.Tables().galvo1, 64, 32), 0);

    d.sbXScale->setValue(110);
    EXPECT_NEAR(d.distances[Hmid], 88.0f, 1e-3f);
    EXPECT_NEAR(d.distances[Vmid], 80.0f, 1e-3f);
    // Each control goes back to neutral before the next one is tried, otherwise the effects would
    // add up in the same tables.
    d.sbXScale->setValue(100);

    // X bulge alone: full at the middle of the side edges, none at the top and bottom, so
    // the side lines bow outwards.
    d.sbXBulge->setValue(1.125);
    // Table entries are a sign bit, 0x8000, and a size of up to 4095. The opposite edge in the
    // next line has the same size with the sign bit set.
    EXPECT_EQ(At(d.Tables().galvo1, 64, 32), 4095);
    EXPECT_EQ(At(d.Tables().galvo1, 0, 32), 0x8000 | 4095);
    EXPECT_EQ(At(d.Tables().galvo1, 64, 0), 0);
    EXPECT_EQ(At(d.Tables().galvo1, 64, 64), 0);
    EXPECT_EQ(At(d.Tables().galvo2, 64, 32), 0);
    EXPECT_GT(d.distances[Hmid], d.distances[Htop] + 1.0f);
    EXPECT_GT(d.distances[Htop], 80.5f);
    EXPECT_NEAR(d.distances[Htop], d.distances[Hbot], 1e-3f);
    EXPECT_NEAR(d.distances[Vmid], 80.0f, 1e-3f);
    d.sbXBulge->setValue(1.0);
    EXPECT_EQ(At(d.Tables().galvo1, 64, 32), 0);

    // Trapezoid and skew at their limits.
    d.sbYTrap->setValue(0.875);
    EXPECT_EQ(At(d.Tables().galvo2, 64, 64), 0x8000 | 4095);
    EXPECT_EQ(At(d.Tables().galvo2, 0, 64), 4095);
    d.sbYTrap->setValue(1.0);
    d.sbXSkew->setValue(1.125);
    // Half way along the edge the skew reaches half of the full 4095, cut to 2047.
    EXPECT_EQ(At(d.Tables().galvo1, 32, 64), 2047);
    EXPECT_EQ(At(d.Tables().galvo1, 32, 0), 0x8000 | 2047);

    // A grid larger than the field reads the border cells; a field of 0 stays harmless.
    d.sbSize->setValue(300);
    d.sbField->setValue(0);
    EXPECT_EQ(d.ApplyCorrection(Point2(0, 0)).x, 0.0f);
}

TEST(CalibrateGalvoFieldDialog, ScalesFollowTheFieldUpToTheMaximum)
{
    // The display units are global state, and the literal numbers below hold for millimetres.
    SetDisplayUnits(0);
    CalibrateGalvoFieldDialog d;
    d.Prepare(110, 100, 102);
    // The larger scale sets the limit: galvo 2 stands at 102 %, so the field may shrink to 110 /
    // 1.02 = 107.843 before that scale is down to 100 %. The box shows it with two decimals.
    EXPECT_FLOAT_EQ(d.maximumField, 110.0f * (1.0f / 1.02f));
    EXPECT_NEAR(d.sbMaximumField->value(), 107.84, 1e-9);
    EXPECT_EQ(d.sbCurrentField->value(), 110.0);
    EXPECT_NEAR(d.sbG2Scale->value(), 102.0, 1e-4);

    d.sbNewField->setValue(100);
    EXPECT_FLOAT_EQ(d.newField, 100.0f);
    // Scales shrink with the field: 100 / 110 is 0.909091, and 1.02 times that is 0.927273.
    EXPECT_NEAR(d.adjustedGalvo1Scale * 100, 90.9091, 1e-4);
    EXPECT_NEAR(d.adjustedGalvo2Scale * 100, 92.7273, 1e-4);
    EXPECT_NEAR(d.sbG1Scale->value(), 90.9091, 1e-4);

    // beyond the maximum: the maximum, and neither scale above 100 %
    d.on_sbNewField_valueChanged(150);
    EXPECT_FLOAT_EQ(d.newField, d.maximumField);
    EXPECT_NEAR(d.adjustedGalvo2Scale, 1.0f, 1e-6f);
    EXPECT_NEAR(d.sbNewField->value(), 107.84, 1e-9);
    d.on_sbNewField_valueChanged(0.5);
    EXPECT_FLOAT_EQ(d.newField, 1.0f);

    // both at 100 %: the field can only shrink
    d.Prepare(110, 100, 100);
    EXPECT_FLOAT_EQ(d.maximumField, 110.0f);
    EXPECT_EQ(d.sbNewField->maximum(), 110.0);
}

TEST(CalibrateSingleAxisDialog, AdjustedScaleFromTheMeasuredMark)
{
    CalibrateSingleAxisDialog d;
    EXPECT_TRUE(d.lblTitle->text().isEmpty());
    d.SetAxisLabel(QStringLiteral("Calibrate Galvo 1 (X axis)"));
    EXPECT_EQ(d.lblTitle->text(), QStringLiteral("Calibrate Galvo 1 (X axis)"));
    const struct
    {
        // Adjusted is current times requested over measured: 100 * 100 / 98 = 102.0408 and 50 *
        // 100 / 102 = 49.0196. A measured length of 0 must give 0 instead of a division by zero.
        double current, requested, measured, adjusted;
    } cases[] = {{100, 100, 98, 102.0408}, {50, 100, 102, 49.0196}, {100, 100, 0, 0}};
    for (const auto &c : cases) {
        d.SetLength(c.current);
        d.sbRequested->setValue(c.requested);
        d.sbMeasured->setValue(c.measured);
        EXPECT_NEAR(d.Adjusted(), c.adjusted, 1e-4) << c.measured;
        // The box rounds to two decimals while Adjusted() keeps the full value, so the two are
        // compared with different numbers.
        EXPECT_NEAR(d.sbAdjusted->value(), std::round(c.adjusted * 100) / 100, 1e-9);
        EXPECT_EQ(d.sbCurrent->value(), c.current);
    }
}

TEST(GalvoCalibrationOpeners, OkTakesTheResultsCancelAndZeroKeepTheValues)
{
    SetDisplayUnits(0);
    double field = 110, g1 = 100, g2 = 102;
    // The handler has to be in place before Run, because Run does not return until the modal
    // dialog is closed.
    kxtest::OnNextModalDialog<CalibrateGalvoFieldDialog>([](CalibrateGalvoFieldDialog *d) {
        d->sbNewField->setValue(100);
        d->accept();
    });
    EXPECT_TRUE(CalibrateGalvoFieldDialog::Run(nullptr, field, g1, g2));
    EXPECT_NEAR(field, 100.0, 1e-4);
    EXPECT_NEAR(g1, 90.9091, 1e-4);
    EXPECT_NEAR(g2, 92.7273, 1e-4);
    kxtest::OnNextModalDialog<CalibrateGalvoFieldDialog>([](CalibrateGalvoFieldDialog *d) {
        // 90 differs from the accepted 100, so a cancelled dialog that still wrote its result
        // would be noticed.
        d->sbNewField->setValue(90);
        d->reject();
    });
    EXPECT_FALSE(CalibrateGalvoFieldDialog::Run(nullptr, field, g1, g2));
    EXPECT_NEAR(field, 100.0, 1e-4);

    double scale = 100;
    kxtest::OnNextModalDialog<CalibrateSingleAxisDialog>([](CalibrateSingleAxisDialog *d) {
        EXPECT_EQ(d->lblTitle->text(), QStringLiteral("Calibrate Galvo 2 (Y axis)"));
        d->sbMeasured->setValue(98);
        d->accept();
    });
    EXPECT_TRUE(CalibrateSingleAxisDialog::Run(nullptr, 2, false, scale));
    EXPECT_NEAR(scale, 102.0408, 1e-4);
    kxtest::OnNextModalDialog<CalibrateSingleAxisDialog>([](CalibrateSingleAxisDialog *d) {
        // OK with a measured length of 0 has no usable result. Run reports false and the scale
        // keeps the 102.0408 of the call before.
        d->sbMeasured->setValue(0);
        d->accept();
    });
    EXPECT_FALSE(CalibrateSingleAxisDialog::Run(nullptr, 1, true, scale));
    EXPECT_NEAR(scale, 102.0408, 1e-4);
}
