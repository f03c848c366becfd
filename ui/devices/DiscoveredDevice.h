#pragma once

#include "jobs/MotionSimParams.h"

#include <QJsonObject>
#include <QString>

// One controller that a discovery probe recognised; the device list turns the chosen one
// into a device profile.
struct DiscoveredDevice
{
    QString Name;        // device type name
    QString Port;        // serial port, FTDI serial number or libusb device name
    float Width = 0.0f;  // mm
    float Height = 0.0f; // mm
    QString DisplayName; // model text
    int SpindleMax = 0;  // GRBL $30
    int StatusMask = 0;  // GRBL $10
    int LaserMode = -1;  // GRBL $32; -1 when not reported
    int ConnectionType = 0;
    bool PerMinuteSpeeds = false;
    int BaudRate = 115200; // 0: none applies
    bool HomeOnStartup = true;
    bool EnableDTR = true;
    bool IsDSP = false;
    bool IsGalvo = false;
    bool Supported = true;
    QJsonObject ProfileJson; // device keys merged in first
    MotionSimParams Motion;
};
