/*
 * Checks that choosing a display unit by index updates the global labels and scales, and that
 * conversions and spin box settings follow them. Because that state is shared by the whole
 * process, each test holds a guard that puts index 0 back when it ends. The spin box tests cover
 * both the computed numbers and the order in which they reach a box.
 */
#include "core/base/DisplayUnits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct UnitsGuard
{
    // Runs also when a failed assertion leaves the test early, so the next test starts from index
    // 0.
    ~UnitsGuard() { SetDisplayUnits(0); }
};

} // namespace

TEST(DisplayUnits, TableAndConversionsBothWays)
{
    UnitsGuard guard;
    struct Row
    {
        int index;
        const char *dist, *speed, *shortSpeed;
        float distScale, speedScale;
        bool metric;
    };
    // The last two rows pair inch distances with millimetre speeds, and the metric flag follows
    // the distance alone. The per-minute inch scale is 0.03937008 * 60 = 2.3622048.
    const Row rows[] = {
        {0, "mm", "mm/sec", "mm/s", 1.0f, 1.0f, true},
        {1, "mm", "mm/min", "mm/m", 1.0f, 60.0f, true},
        {2, "in", "in/sec", "in/s", 0.03937008f, 0.03937008f, false},
        {3, "in", "in/min", "in/m", 0.03937008f, 2.3622048f, false},
        {4, "in", "mm/sec", "mm/s", 0.03937008f, 1.0f, false},
        {5, "in", "mm/min", "mm/m", 0.03937008f, 60.0f, false},
    };
    for (const Row &r : rows) {
        SetDisplayUnits(r.index);
        EXPECT_EQ(DisplayUnitIndex, r.index);
        EXPECT_EQ(DistanceUnitLabel, QString::fromLatin1(r.dist)) << r.index;
        EXPECT_EQ(SpeedUnitLabel, QString::fromLatin1(r.speed)) << r.index;
        EXPECT_EQ(ShortSpeedUnitLabel, QString::fromLatin1(r.shortSpeed)) << r.index;
        EXPECT_FLOAT_EQ(DistanceUnitScale, r.distScale) << r.index;
        EXPECT_FLOAT_EQ(SpeedUnitScale, r.speedScale) << r.index;
        EXPECT_EQ(DisplayUnitsMetricDistance(), r.metric) << r.index;

        // 25.4 mm is one inch; 10 mm/s is 600 mm/min.
        const double inch = ToDisplayDistance(25.4);
        EXPECT_NEAR(inch, r.metric ? 25.4 : 1.0, 1e-6) << r.index;
        EXPECT_NEAR(FromDisplayDistance(inch), 25.4, 1e-5) << r.index;
        const double shown = ToDisplaySpeed(10.0);
        EXPECT_NEAR(shown, 10.0 * double(r.speedScale), 1e-9) << r.index;
        EXPECT_NEAR(FromDisplaySpeed(shown), 10.0, 1e-5) << r.index;
    }
}

TEST(DisplayUnits, OutOfRangeIndexChangesOnlyTheIndex)
{
    UnitsGuard guard;
    SetDisplayUnits(3);
    // The bad index is stored, while labels and scales keep the values of choice 3 set above.
    for (int bad : {7, -1, 6}) {
        SetDisplayUnits(bad);
        EXPECT_EQ(DisplayUnitIndex, bad);
        EXPECT_EQ(DistanceUnitLabel, QStringLiteral("in"));
        EXPECT_EQ(SpeedUnitLabel, QStringLiteral("in/min"));
        EXPECT_EQ(ShortSpeedUnitLabel, QStringLiteral("in/m"));
        EXPECT_FLOAT_EQ(SpeedUnitScale, 2.3622048f);
    }
    EXPECT_EQ(FindDisplayUnitChoice(6), nullptr);
}

TEST(DisplayUnits, SpinBoxDecimalsAndRange)
{
    UnitsGuard guard;
    struct Case
    {
        int units;
        bool speed;
        int p;
        int decimals;
    };
    // Inch distances gain two decimals and inches per second gain one, while the per-minute speeds
    // drop from 1 to 0.
    const Case cases[] = {
        {0, false, 2, 2}, {2, false, 2, 4}, {2, false, 1, 3}, {0, false, 0, 0},
        {0, true, 1, 1}, {1, true, 1, 0}, {2, true, 1, 2}, {3, true, 1, 0},
        {0, false, -3, 0}, {1, true, -2, 0}, // never below zero
    };
    for (const Case &c : cases) {
        SetDisplayUnits(c.units);
        const SpinBoxSetup s = c.speed ? SpeedSpinBoxSetup(1, 100, 0.5f, c.p)
                                       : DistanceSpinBoxSetup(1, 100, 0.5f, c.p);
        EXPECT_EQ(s.decimals, c.decimals) << c.units << " " << c.speed << " " << c.p;
        const float scale = c.speed ? SpeedUnitScale : DistanceUnitScale;
        // The expected product is rounded as a float before widening. Multiplying in double could
        // miss this tight comparison for the inch scales.
        EXPECT_DOUBLE_EQ(s.minimum, double(1.0f * scale));
        EXPECT_DOUBLE_EQ(s.maximum, double(100.0f * scale));
        EXPECT_DOUBLE_EQ(s.singleStep, double(0.5f * scale));
    }
}

namespace {

// Records the order of calls and rounds the range to the decimals set, as a spin box does.
struct FakeBox
{
    int decimals = 2;
    double minimum = 0, maximum = 99, step = 1;
    double Round(double v) const { return std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals); }
    // Rounds the stored range again, but digits already lost do not return. A minimum of 0.0039
    // set while decimals is 2 would become 0 and stay there.
    void setDecimals(int d) { decimals = d; minimum = Round(minimum); maximum = Round(maximum); }
    void setMinimum(double v) { minimum = Round(v); }
    void setMaximum(double v) { maximum = Round(v); }
    void setSingleStep(double v) { step = v; }
};

} // namespace

TEST(DisplayUnits, ConfigureKeepsSmallInchMinimum)
{
    UnitsGuard guard;
    SetDisplayUnits(2);
    FakeBox box;
    // Three places become five in inches, so the minimum is kept as 0.00394.
    ConfigureDistanceSpinBox(&box, 0.1f, 1000.0f, 1.0f, 3); // 0.1 mm = 0.0039 in
    EXPECT_EQ(box.decimals, 5);
    EXPECT_NEAR(box.minimum, 0.1 / 25.4, 1e-5);
    EXPECT_NEAR(box.maximum, 1000 / 25.4, 1e-4);
    // The template argument is spelled out because nullptr gives no box type to deduce.
    ConfigureSpeedSpinBox<FakeBox>(nullptr, 0, 1, 1, 1); // no box: nothing happens
}
