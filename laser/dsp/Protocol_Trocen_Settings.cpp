/*
 * Describes the controller's settings by register number and moves them in batches between machine
 * and program. TrocenLayout gives the labels, limits and scales, while TrocenSettingRegisters
 * lists what to fetch, so a new setting has to go into both. Reading and writing need an idle
 * machine. GetMotionParams derives the simulation limits from the same registers.
 */
#include "laser/dsp/Protocol_Trocen.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "jobs/MotionSimParams.h"
#include "laser/dsp/DspNumbers.h"

namespace {

DspSettingsLayout TrocenLayout()
{
    DspSettingsLayout s;
    s.Heading(0, "User Settings");
    // The last two numbers of a row belong together: 3 goes with 1000, 1 with 10 and 6 with
    // 1000000, so the scale is ten to the power of the decimals.
    s.Real(0x0005, "Idle speed (mm/s)", 0, 1000, 3, 1000);
    s.Real(0x0201, "Start speed (mm/s)", 0, 1000, 3, 1000);
    s.Real(0x0209, "Min acceleration (mm/s^2)", 0, 10000, 3, 1000);
    s.Real(0x020A, "Idle acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0202, "Cutting acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0225, "Engraving acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0214, "Idle jerk limit (mm/s^3)", 0, 10000000, 3, 1000);
    s.Real(0x0211, "Cutting jerk limit (mm/s^3)", 0, 10000000, 3, 1000);
    s.Real(0x0212, "Speed factor", 0.1, 5, 1, 10);
    s.Real(0x000C, "X/Y homing speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Real(0x0070, "Z homing speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Real(0x0071, "U homing speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Real(0x0103, "Z axis speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Real(0x0104, "U axis speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Real(0x0101, "Keypad move speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Real(0x057A, "Frame move speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Real(0x057B, "Frame cut speed (mm/s)", 0.1, 1000, 3, 1000);
    s.Heading(-2, "Manufacturer Settings");
    using Bit = DspSettings::AxisBit;
    // The first number in the second list is an offset from an axis block: offset 6 in block
    // 0x0020 is register 0x0026, which ProbeDevice reads as the bed width.
    DspSettings::AppendAxisGroups(s, 4,
                                  {{0x2000, "Pulse Edge", Bit::Edge},
                                   {0x1000, "Keypad Direction", Bit::Direction},
                                   {0x0400, "Limit Switch Polarity", Bit::Direction},
                                   {0x0200, "Homing Direction", Bit::Direction}},
                                  {{1, "Step length (um)", 0, 1000, 6, 1000000},
                                   {3, "Max Speed (mm/sec)", 0, 10000, 3, 1000},
                                   {4, "Start Speed (mm/sec)", 0, 1000, 3, 1000},
                                   {5, "Max Accel (mm/sec^2)", 0, 100000, 3, 1000},
                                   {6, "Range (mm)", 0, 10000, 3, 1000}});
    s.SetWordOrder({0x0020, 0x0030, 0x0040, 0x0050});
    return s;
}

QVector<quint16> TrocenSettingRegisters()
{
    QVector<quint16> r{0x0005, 0x0201, 0x0212, 0x0214, 0x0211, 0x0209, 0x0202, 0x020A, 0x0225,
                       0x000C, 0x0070, 0x0071, 0x0103, 0x0104, 0x0101, 0x057A, 0x057B};
    // Six registers per axis block; offset 2 is left out. The casts are needed because b + 1 is an
    // int, which a braced list of quint16 does not accept.
    for (quint16 b : {0x0020, 0x0030, 0x0040, 0x0050})
        r += {b, quint16(b + 1), quint16(b + 3), quint16(b + 4), quint16(b + 5), quint16(b + 6)};
    return r;
}

} // namespace

DspSettingsLayout Protocol_Trocen::SettingsLayout() const
{
    return TrocenLayout();
}

bool Protocol_Trocen::MachineIdle()
{
    qint32 status = 0;
    // The whole word must be zero, a stricter test than the busy bit used for moves. A failed read
    // counts as not idle.
    return ReadStatusWord(status) && status == 0;
}

bool Protocol_Trocen::ReadSettingRegisters(RegisterValueList &registers)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // Settings are not read while the machine works.
    if (!MachineIdle())
        return false;
    return ReadRegisterBatch(TrocenSettingRegisters(), registers);
}

bool Protocol_Trocen::WriteSettingRegisters(const RegisterValueList &registers)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // Two idle readings in a row are required before a write, against one for a read.
    if (!MachineIdle() || !MachineIdle())
        return false;
    QByteArray p = Command({});
    // Each setting becomes one record of 0xD7 0x01, register and value, and all records travel in
    // a single command.
    for (const auto &pair : registers) {
        p.append(char(0xD7));
        p.append(char(0x01));
        PutWord16(p, pair.first);
        PutNumber5(p, pair.second);
    }
    return SendCommand(p);
}

bool Protocol_Trocen::GetMotionParams(MotionSimParams &params)
{
    MachineSettingValues v;
    if (!ReadMachineSettings(v))
        return false;
    if (!DspSettings::MotionLimits(v, params))
        return false;
    auto f = [&v](quint16 reg) { return v.value(reg).toFloat(); };
    if (!v.contains(0x0225))
        return false;
    // The lower limit wins: with 8000 for the X axis and 5000 for engraving, scanAccelX is 5000.
    params.scanAccelX = qMin(f(0x0025), f(0x0225));
    params.scanAccelY = qMin(f(0x0035), f(0x0225));
    params.globalFactor = 0.8f;
    return true;
}
