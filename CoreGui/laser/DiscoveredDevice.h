#pragma once

#include "jobs/MotionSimParams.h"

#include <QJsonObject>
#include <QString>

// One controller found by the discovery scan: what the probe learned about it and what a
// new device profile takes from it.
struct DiscoveredDevice
{
    QString Name;        // device type name of the protocol registry
    QString Port;        // serial port, FTDI serial number or "<index|address>"; may be empty
    float Width = 0.0f;  // bed, mm
    float Height = 0.0f;
    QString DisplayName; // model text
    int SpindleMax = 0;  // GRBL $30
    int StatusMask = 0;  // GRBL $10
    int LaserMode = -1;  // GRBL $32, -1 when not reported
    int ConnectionType = 0;
    bool PerMinuteSpeeds = false;
    int BaudRate = 115200; // 0: none applies
    bool HomeOnStartup = true;
    bool EnableDTR = true;
    bool IsDSP = false;
    bool IsGalvo = false;
    bool Supported = true;
    QJsonObject ProfileJson; // device-profile keys merged into the new profile
    MotionSimParams Motion;
};

// Largest bed side a controller may report, mm.
constexpr float MaxDiscoveredBedSize = 10000.0f;

// A bed side as a controller reported it, when finite and within (0, MaxDiscoveredBedSize].
bool IsUsableBedSize(float mm);
// Text from a controller made safe to show: control and non-ASCII bytes dropped, trimmed,
// at most 64 characters.
QString CleanDeviceText(const QString &text);
// Brings every field that came from a controller into its range: texts cleaned, a bed side
// that is not usable becomes 0, out-of-range numbers take their defaults, motion limits that
// are not finite and above 0 take the defaults of MotionSimParams.
void CleanDiscoveredDevice(DiscoveredDevice &device);
