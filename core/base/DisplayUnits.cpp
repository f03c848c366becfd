/*
 * Holds the program-wide display units and derives spin box settings from them. SetDisplayUnits
 * copies a row of kChoices into the globals; the two set-up functions read the scales at the time
 * of the call, so a field set up earlier needs a new set-up after the units change.
 */
#include "core/base/DisplayUnits.h"

#include <cmath>

namespace {

constexpr float kPerInch = 1.0f / 25.4f;
constexpr float kPerMinInch = 60.0f / 25.4f;

const DisplayUnitChoice kChoices[DisplayUnitChoiceCount] = {
    {"mm", 1.0f, "mm/sec", "mm/s", 1.0f},
    {"mm", 1.0f, "mm/min", "mm/m", 60.0f},
    {"in", kPerInch, "in/sec", "in/s", kPerInch},
    {"in", kPerInch, "in/min", "in/m", kPerMinInch},
    {"in", kPerInch, "mm/sec", "mm/s", 1.0f},
    {"in", kPerInch, "mm/min", "mm/m", 60.0f},
};

int ClampDecimals(float d)
{
    if (!(d > 0.0f)) // also NaN
        return 0;
    // The limit is applied before the cast, so even infinity gives a valid int.
    return d > 15.0f ? 15 : int(d);
}

SpinBoxSetup Scaled(float min, float max, float step, float scale)
{
    SpinBoxSetup s;
    s.minimum = double(min * scale);
    s.maximum = double(max * scale);
    s.singleStep = double(step * scale);
    return s;
}

} // namespace

// These start values repeat row 0 of kChoices and have to change with it.
int DisplayUnitIndex = 0;
float DistanceUnitScale = 1.0f;
float SpeedUnitScale = 1.0f;
QString DistanceUnitLabel = QStringLiteral("mm");
QString SpeedUnitLabel = QStringLiteral("mm/sec");
QString ShortSpeedUnitLabel = QStringLiteral("mm/s");

const DisplayUnitChoice *FindDisplayUnitChoice(int index)
{
    if (index < 0 || index >= DisplayUnitChoiceCount)
        return nullptr;
    return &kChoices[index];
}

void SetDisplayUnits(int index)
{
    DisplayUnitIndex = index;
    const DisplayUnitChoice *c = FindDisplayUnitChoice(index);
    if (!c)
        return;
    DistanceUnitScale = c->distanceScale;
    SpeedUnitScale = c->speedScale;
    DistanceUnitLabel = QString::fromLatin1(c->distanceLabel);
    SpeedUnitLabel = QString::fromLatin1(c->speedLabel);
    ShortSpeedUnitLabel = QString::fromLatin1(c->shortSpeedLabel);
}

SpinBoxSetup DistanceSpinBoxSetup(float min, float max, float step, int p)
{
    SpinBoxSetup s = Scaled(min, max, step, DistanceUnitScale);
    // In inches with p = 2, x is about 2540 and its logarithm 3.4, hence 4 decimals; in
    // millimetres the result is 2.
    const float x = std::pow(10.0f, float(p)) / DistanceUnitScale;
    s.decimals = ClampDecimals(std::ceil(std::log10(x)));
    return s;
}

SpinBoxSetup SpeedSpinBoxSetup(float min, float max, float step, int p)
{
    SpinBoxSetup s = Scaled(min, max, step, SpeedUnitScale);
    // Rounding up before the logarithm lifts an x below 1 to 1, which means 0 decimals. In mm/min
    // with p = 2, x is about 1.67, rounds up to 2 and also gives 0.
    const float x = std::pow(10.0f, float(p)) / SpeedUnitScale;
    s.decimals = ClampDecimals(std::log10(std::ceil(x)));
    return s;
}
