/*
 * Does the arithmetic and text formatting of the preview: seconds to slider steps, slider
 * positions to speeds, elapsed time to steps, and wheel movement to zoom factors. The results
 * depend only on the arguments, except in WheelZoom, which carries a remainder from call to call.
 */
#include "ui/machine/PreviewTimeline.h"

#include "core/document/CutSetting.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace PreviewTimeline {

int StepCount(float totalSeconds)
{
    // Written as a negated test so that NaN gives 0 steps as well. The limit below is applied
    // before the cast, because converting a double beyond the int range is undefined.
    if (!(totalSeconds > 0.0f))
        return 0;
    const double steps = double(totalSeconds) * StepsPerSecond + 0.5;
    return steps >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                             : int(steps);
}

int PageStep(int stepCount)
{
    return stepCount / 100;
}

// Fractions of a second are dropped: 125.7 gives "2:05", and 3725 gives 62 minutes and so
// "1:02:05". Negative values and NaN show as "0:00".
QString FormatPreviewTime(float seconds)
{
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    const qint64 m = qint64(seconds / 60.0f);
    const int s = int(seconds - float(m) * 60.0f);
    if (m < 60)
        return QString::asprintf("%d:%02d", int(m), s);
    return QString::asprintf("%d:%02d:%02d", int(m / 60), int(m % 60), s);
}

// Values beyond the tables use the last entry: -2 gives 0.2, and anything below -3 gives 0.1.
float SpeedFactor(int value)
{
    static const float kSlow[] = {0.5f, 0.2f, 0.1f};
    static const float kFast[] = {1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 40.0f};
    if (value < 0)
        return kSlow[qMin(-value, 3) - 1];
    return kFast[qMin(value, 5)];
}

QString SpeedLabel(float factor)
{
    if (factor >= 1.0f)
        return QString::asprintf("x %d", int(factor));
    // The 0.4 keeps a quotient just under a whole number from being cut down by one: 0.1 gives
    // about 10.4 and so "/ 10".
    return QString::asprintf("/ %d", int(1.0f / factor + 0.4f));
}

int PlaybackAdvance(float factor, qint64 deltaMs)
{
    return int(double(factor) * StepsPerSecond * double(deltaMs) / 1000.0 + 0.5);
}

float ClampZoom(float zoom)
{
    if (!(zoom >= MinZoom)) // NaN too
        return MinZoom;
    return zoom > MaxZoom ? MaxZoom : zoom;
}

// Collects small deltas until 40 units make a step; three steps (120) multiply the zoom by
// 1.1764705, or by 0.85 the other way, which nearly cancel. Division truncates toward zero, so -50
// gives one step back and leaves -10. A result of 1 means no change.
float WheelZoom::Feed(int delta, bool invert)
{
    remainder += invert ? -delta : delta;
    const int notches = remainder / 40;
    remainder %= 40;
    if (notches == 0)
        return 1.0f;
    const double p = double(notches) / 3.0;
    return float(p >= 0.0 ? std::pow(1.1764705, p) : std::pow(0.85, -p));
}

// One negative image with one other layer inverts, but two other layers prevent it. Null entries
// are not counted, and an empty list gives false.
bool ShouldInvert(const std::vector<CutSetting *> &settings)
{
    int negatives = 0;
    int others = 0;
    for (const CutSetting *c : settings) {
        if (!c)
            continue;
        if (c->IsImage() && c->negative)
            ++negatives;
        else
            ++others;
    }
    return negatives >= 1 && others <= 1;
}

// Distances arrive in millimetres; distanceScale is applied only for inches.
QString StatsText(float cutDistance, float cutTime, float rapidDistance, float rapidTime,
                  float totalTime, bool inches, float distanceScale)
{
    if (inches)
        return QCoreApplication::translate(
                   "PreviewDialog",
                   "Cut distance: %1 in (~%2)   Rapid moves: %3 in (~%4)   Total time estimated: %5",
                   "preview info in inches")
            .arg(qRound(cutDistance * distanceScale))
            .arg(FormatPreviewTime(cutTime))
            .arg(qRound(rapidDistance * distanceScale))
            .arg(FormatPreviewTime(rapidTime))
            .arg(FormatPreviewTime(totalTime));
    return QCoreApplication::translate(
               "PreviewDialog",
               "Cut distance: %1 mm (~%2)   Rapid moves: %3 mm (~%4)   Total time estimated: %5",
               "preview info in mm")
        .arg(qRound(cutDistance))
        .arg(FormatPreviewTime(cutTime))
        .arg(qRound(rapidDistance))
        .arg(FormatPreviewTime(rapidTime))
        .arg(FormatPreviewTime(totalTime));
}

} // namespace PreviewTimeline
