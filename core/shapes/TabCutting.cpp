#include "core/shapes/TabCutting.h"

#include <algorithm>
#include <cmath>

TabPulse::TabPulse(float tabSize, float tabCutPower, float pulseWidth)
{
    power = tabCutPower > 1.0f ? tabCutPower / 100.0f : tabCutPower;
    // Above 100 % the off pulse would get a negative length.
    power = std::min(power, 1.0f);
    width = pulseWidth >= tabSize ? pulseWidth / 2.0f : pulseWidth;
    pulsed = power > 0.0f && width > 0.0f;
    // Narrower pulses would only multiply the pieces (and never end for tiny widths).
    if (pulsed)
        width = std::max(width, kMinPulseWidth);
}

namespace {

void EmitTab(QVector<TabSegment> &out, float length, const TabPulse &pulse)
{
    if (!pulse.pulsed) {
        out.append({TabSegment::Tab, std::max(length, 0.0f)});
        return;
    }
    const float offLength = (1.0f - pulse.power) * pulse.width;
    const float onLength = pulse.power * pulse.width;
    float left = length;
    while (left > 0.0f) {
        const float before = left;
        const float off = std::min(offLength, left);
        out.append({TabSegment::Tab, off});
        left -= off;
        if (left <= 0.0f)
            break;
        const float on = std::min(onLength, left);
        out.append({TabSegment::Pulse, on});
        left -= on;
        if (left > 0.0f && left >= before) {
            // Pulses too narrow to shorten a float this long: the rest stays uncut.
            out.append({TabSegment::Tab, left});
            break;
        }
    }
}

} // namespace

QVector<TabSegment> BuildTabSegments(QVector<float> gaps, bool closed, float tabSize,
                                     const TabPulse &pulse)
{
    QVector<TabSegment> out;
    if (gaps.size() < 2)
        return out;
    float startTab = 0.0f;
    bool wrappedEnd = false;
    if (gaps[0] < 0.0f) {
        // The first tab covers the start; on a closed path its front part lies at the end.
        if (closed)
            gaps.last() += gaps[0];
        startTab = gaps[0] + tabSize;
        gaps.removeFirst();
    } else if (closed && gaps.last() < 0.0f) {
        // The last tab runs past the end into the start.
        const float f = gaps.takeLast();
        gaps[0] += f;
        gaps.prepend(f);
        wrappedEnd = true;
    }
    if (startTab > 0.0f)
        EmitTab(out, startTab, pulse);
    for (int i = 0; i < gaps.size(); ++i) {
        float tab = tabSize;
        if (i == 0 && wrappedEnd) {
            tab = -gaps[0];
        } else if (gaps[i] < 0.0f) {
            // Overlaps the previous tab (or the start tab, when the first tab covered the start).
            tab = gaps[i] + tabSize;
        } else {
            out.append({TabSegment::Cut, gaps[i]});
        }
        if (i + 1 < gaps.size())
            EmitTab(out, tab, pulse);
    }
    return out;
}
