#pragma once

#include <QString>

class DeviceProfile;
class ProgressSink;
struct JobProtocolInfo;

// Line shift and start adjustment of a device at a scan speed.
struct ReverseIntervalValue
{
    float speed = 0.0f;
    float lineShift = 0.0f;
    float startAdjust = 0.0f;
};

// The device's scanning-offset table read at speed: the straight line through the two rows
// around it (the first or last two outside the table); (speed, 0, 0) with the compensation
// off, an empty table or no profile.
ReverseIntervalValue ReverseIntervalAt(const DeviceProfile *profile, float speed);

// What the layer output stage reads beside the plan.
struct LayerOutputContext
{
    const JobProtocolInfo *protocol = nullptr; // null: a preview without a device
    const DeviceProfile *profile = nullptr;
    bool mirrorYPreference = false;
    ProgressSink *progress = nullptr;
    int progressBase = 0;
};

// What the cut path finishing reads beside the plan.
struct FinishContext
{
    const JobProtocolInfo *protocol = nullptr;
    const DeviceProfile *profile = nullptr;
    float outputTolerance = 0.025f; // the preference "OutputTolerance"
    bool simpleMode = false;        // the preference "SimpleMode"
    float overlapDistance = 0.05f;  // the project's "Optimize_OverlapDist"
    int byLayerRank = 0;            // the project's "Optimize_ByLayer"
    ProgressSink *progress = nullptr;
    // The protocol's cylinder correction and the progress value of its label.
    bool cylinderEnabled = false;
    int cylinderAxis = 0;
    float cylinderDiameter = 50.0f;
    float cylinderMirrorDistance = 100.0f;
    bool cylinderConvex = true;
    int cylinderProgress = 0;
};
