#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class CutSetting;

// The preview's arithmetic, apart from any window: time in preview steps of 1/200 s,
// the time and statistics texts, playback speed and the wheel's zoom steps.
namespace PreviewTimeline {

constexpr int StepsPerSecond = 200;
constexpr float MinZoom = 0.001f;
constexpr float MaxZoom = 5000.0f;
constexpr float FittedZoom = 0.92f;
constexpr int PlaybackTickMs = 50;

// total seconds x 200, rounded half up.
int StepCount(float totalSeconds);
// One hundredth of the step count: the slider's page step.
int PageStep(int stepCount);
inline float StepSeconds(int step) { return float(step) / float(StepsPerSecond); }
// "m:ss" below one hour, "h:mm:ss" from one hour on; truncated, never rounded up.
QString FormatPreviewTime(float seconds);

// Slider positions -3..5 to factors 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 40.
float SpeedFactor(int sliderValue);
// "x 2" for a factor of at least 1, "/ 5" below.
QString SpeedLabel(float factor);
// Slider steps to advance for deltaMs of real time at factor.
int PlaybackAdvance(float factor, qint64 deltaMs);

float ClampZoom(float zoom);

// Wheel deltas to zoom factors: 40 units make a notch, three notches one zoom step.
struct WheelZoom
{
    int remainder = 0;
    // The factor for this delta (1 when no notch is complete yet).
    float Feed(int delta, bool invert);
};

// The job prints dark material: at least one Image layer with negative image and at most
// one layer of another kind among the plan's (non-null) settings.
bool ShouldInvert(const std::vector<CutSetting *> &settings);

// The statistics line; inches follows the display units.
QString StatsText(float cutDistance, float cutTime, float rapidDistance, float rapidTime,
                  float totalTime, bool inches, float distanceScale);

} // namespace PreviewTimeline
