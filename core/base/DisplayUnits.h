#pragma once

#include <QString>

// Program-wide display units. Geometry is held in millimetres and speeds in mm/s; a value
// times the scale is what the user sees. Changed only through SetDisplayUnits.
// Index: 0 mm + mm/s, 1 mm + mm/min, 2 in + in/s, 3 in + in/min, 4 in + mm/s, 5 in + mm/min.
extern int DisplayUnitIndex;
extern float DistanceUnitScale;
extern float SpeedUnitScale;
extern QString DistanceUnitLabel;
extern QString SpeedUnitLabel;
extern QString ShortSpeedUnitLabel;

constexpr int DisplayUnitChoiceCount = 6;

struct DisplayUnitChoice
{
    const char *distanceLabel;
    float distanceScale;
    const char *speedLabel;
    const char *shortSpeedLabel;
    float speedScale;
};

// The row of the table for an index from 0 to 5, null otherwise.
const DisplayUnitChoice *FindDisplayUnitChoice(int index);

// Stores the index; for 0 to 5 also sets the scales and labels. Any other index leaves the
// previous scales and labels in place.
void SetDisplayUnits(int index);

inline bool DisplayUnitsMetricDistance() { return DisplayUnitIndex < 2; }

// Millimetres (mm/s) <-> what the current units show.
inline double ToDisplayDistance(double mm) { return mm * double(DistanceUnitScale); }
inline double FromDisplayDistance(double shown) { return shown / double(DistanceUnitScale); }
inline double ToDisplaySpeed(double mmPerSec) { return mmPerSec * double(SpeedUnitScale); }
inline double FromDisplaySpeed(double shown) { return shown / double(SpeedUnitScale); }

// Range, step and decimals of a numeric field in display units.
struct SpinBoxSetup
{
    double minimum = 0.0;
    double maximum = 0.0;
    double singleStep = 0.0;
    int decimals = 0;
};

// Decimals = ceil(log10(10^p / DistanceUnitScale)), never below 0.
SpinBoxSetup DistanceSpinBoxSetup(float min, float max, float step, int p);
// Decimals = trunc(log10(ceil(10^p / SpeedUnitScale))), never below 0.
SpinBoxSetup SpeedSpinBoxSetup(float min, float max, float step, int p);

// Applies a set-up to a QDoubleSpinBox (or anything with its setters). Decimals go first:
// the box rounds its range to the decimals it has at the time.
template <typename Box>
void ApplySpinBoxSetup(Box *box, const SpinBoxSetup &s)
{
    if (!box)
        return;
    box->setDecimals(s.decimals);
    box->setMinimum(s.minimum);
    box->setMaximum(s.maximum);
    box->setSingleStep(s.singleStep);
}

template <typename Box>
void ConfigureDistanceSpinBox(Box *box, float min, float max, float step, int p)
{
    ApplySpinBoxSetup(box, DistanceSpinBoxSetup(min, max, step, p));
}

template <typename Box>
void ConfigureSpeedSpinBox(Box *box, float min, float max, float step, int p)
{
    ApplySpinBoxSetup(box, SpeedSpinBoxSetup(min, max, step, p));
}
