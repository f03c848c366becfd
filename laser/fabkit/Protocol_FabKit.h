#pragma once

#include "CoreGui/laser/Protocol_GCode.h"

// A kit laser on Smoothie-style firmware: the Smoothieware link and texts, with its own
// auto focus and dwell in milliseconds.
class Protocol_FabKit : public Protocol_Smoothie
{
    Q_OBJECT
public:
    ~Protocol_FabKit() override { StopThread(); }
    QString GetName() override { return QStringLiteral("FabKit"); }
    bool SupportsAutoFocus() override { return true; }
    bool NoFastPause() override { return true; }
    bool SupportsCutThrough() override { return false; }
    bool SupportsTestFire() override { return false; }
    bool DwellInMilliseconds() override { return true; }
    QByteArray GetFocusCommand() override { return QByteArrayLiteral("G28.2Z\nG92 Z0\n"); }
};

// iVorta engravers: GRBL with a device information query, analogue readings, a camera
// calibration store and a Z probe.
class Protocol_GRBL_iVorta : public Protocol_GRBL
{
    Q_OBJECT
public:
    Protocol_GRBL_iVorta();
    ~Protocol_GRBL_iVorta() override { StopThread(); }
    QString GetName() override { return QStringLiteral("iVorta"); }
    bool HasBaudRateSetting() override { return false; }
    int GetBaudRate() override { return 0; }
    void SetBaudRate(int) override {}
    bool SupportsGCodeClustering() override { return false; }
    bool SupportsConstantPower() override { return false; }
    bool SupportsGrblJog() override { return false; }
    bool SupportsAutoFocus() override { return true; }
    bool SupportsZFocusOffset() override { return true; }
    float GetDefaultZFocusOffset() override { return 6.0f; }
    void ApplyZFocusOffset() override;
    QByteArray GetFocusCommand() override;

    float focusOffset = 6.0f;
    bool focusOffsetLoaded = false;
};
