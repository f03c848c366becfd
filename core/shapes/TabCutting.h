#pragma once

#include <QVector>

// One stretch of a path cut at its tabs.
struct TabSegment
{
    enum Kind { Cut = 0, Tab = 1, Pulse = 2 };

    int kind = Cut;     // Cut: laser on; Tab: off; Pulse: on inside a tab
    float length = 0.0f;
};

// How a tab is cut: tabCutPower above 1 read as a percent (and capped at 100 %), a pulse
// width at least tabSize halved, and pulses no narrower than kMinPulseWidth.
struct TabPulse
{
    static constexpr float kMinPulseWidth = 0.001f;

    TabPulse(float tabSize, float tabCutPower, float pulseWidth);

    float power = 0.0f;
    float width = 0.0f;
    bool pulsed = false;
};

// The segment list for the gaps of PathShape::TabGaps (at least two entries) on a closed or
// open path: the stretches before, between and after the tabs, tabs of a closed path that
// cover its start or end wrapped around.
QVector<TabSegment> BuildTabSegments(QVector<float> gaps, bool closed, float tabSize,
                                     const TabPulse &pulse);
