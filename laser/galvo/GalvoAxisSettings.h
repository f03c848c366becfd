#pragma once

// Settings of one external axis; also the head of the rotary settings.
struct ExternalAxisSettings
{
    int axis = 0;
    float steps = 5000.0f; // per turn (rotary) or per mm
    int minSpeed = 500;    // steps per second
    int maxSpeed = 3000;
    int accelTime = 100; // ms
    int returnSpeed = 3000;
    int homeSpeed = 500;
    int homeTimeout = 10; // s
    bool isRotary = true;
    bool reverse = false;
    bool returnToStart = true;
    bool doHome = false;
};

struct GalvoRotarySettings : ExternalAxisSettings
{
    GalvoRotarySettings();
    float diameter = 50.0f;
    float objectDiameter = 50.0f;
    bool isChuck = true;
    bool splitByShape = false;
    bool runWholeSlice = false;
    float splitSize = 5.0f;
    float splitOverlap = 0.1f;
    float maxShapeSize = 20.0f;
    float outputCenter = -1.0f;
};
