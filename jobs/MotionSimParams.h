#pragma once

class DeviceProfile;

// A machine's motion limits, kept in each device profile as thirteen "Sim_" keys.
// Speeds in mm/s, accelerations in mm/s², the corner tolerance in mm.
struct MotionSimParams
{
    float maxSpeedX = 500.0f;
    float maxSpeedY = 400.0f;
    float maxAccelX = 3000.0f;
    float maxAccelY = 3000.0f;
    float scanAccelX = 3000.0f;
    float scanAccelY = 3000.0f;
    float cornerTolerance = 0.01f;
    float minCornerSpeed = 1.0f;
    float rapidSpeed = 400.0f;
    bool fastWhiteScan = false;
    float fastWhiteScanSpeed = 400.0f;
    float speedFactor = 1.0f;
    float globalFactor = 1.0f;
    // Moves the controller plans over ("Sim_PlannerBlocks": the controller's report, or
    // the user's); 0 when not known.
    int plannerBlocks = 0;

    // Galvo heads: 7000 mm/s, 1 500 000 mm/s², fast white scan on.
    void SetGalvoDefaults();
    // Each key present with a usable value overwrites its member; a missing key, one of
    // another type, or a value that would make times infinite or NaN (a speed, acceleration
    // or factor not above 0, a negative tolerance) keeps the member. Null: nothing.
    void LoadFromDevice(const DeviceProfile *profile);
    // Writes all thirteen keys, and the planner's blocks when known. Null: nothing.
    void SaveToDevice(DeviceProfile *profile) const;
    // Writes only the fast white scan flag and speed. Null: nothing.
    void SaveWhiteScanToDevice(DeviceProfile *profile) const;
    // Whether the profile holds its own axis limits (a speed or acceleration key), taken
    // from a controller or set by the user; without them the estimate uses the defaults.
    static bool LimitsStoredIn(const DeviceProfile &profile);
    // The values the device settings show: the eleven numbers, not the fast white scan.
    bool SameShownValues(const MotionSimParams &other) const;
};
