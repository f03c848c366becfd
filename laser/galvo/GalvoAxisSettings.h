#pragma once

// Settings of one external axis; also the head of the rotary settings.
struct ExternalAxisSettings
{
    int axis = 0;
    float steps = 0.0f;
    int minSpeed = 0;
    int maxSpeed = 0;
    int accelTime = 0;
    int returnSpeed = 0;
    int homeSpeed = 0;
    int homeTimeout = 0;
    bool isRotary = false;
    bool reverse = false;
    bool returnToStart = false;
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
