#pragma once

// What the caller hands with a job to its encoder and to framing.
struct JobOptions
{
    float originX = 0.0f, originY = 0.0f; // job origin, design coordinates (mm)
    int startFrom = 0;                    // 0 current position, 1 user origin, 2 absolute
    int alignH = 0, alignV = 0;
    bool mirrorX = false, mirrorY = false;
    float zStart = 0.0f;
    bool rotaryOn = false;
    int rotaryAxis = 1; // index into "XYZAB"
    float rotarySteps = 360.0f;
    float rotaryDiameter = 100.0f;
    bool feederEnable = false, feedFirst = false, feedPause = false;
    float feedDistance = 0.0f, feedDelay = 0.0f;
    int feedRepeat = 0;
    bool resume = false;
    int resumeShape = 0, resumePass = 0, resumePrimitives = 0;
};
