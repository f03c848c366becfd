/*
 * Describes the controller's settings and moves their values in and out. TopwisdomLayout ties
 * registers to labels, ranges and choices, while TopwisdomSettingRegisters is a separate list of
 * what a read asks for. The two share register numbers but nothing keeps them in step, so a new
 * field usually means a change in both. Writing works from the caller's register list and does not
 * consult the layout.
 */
#include "laser/dsp/Protocol_Topwisdom.h"

#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspNumbers.h"

#include <QCoreApplication>

namespace {

using S = DspSettingsLayout;

DspSettingsLayout TopwisdomLayout()
{
    S s;
    s.Heading(0, "User Settings");
    s.Real(0x0209, "Idle speed (mm/s)", 0, 1000, 3, 1000);
    s.Real(0x020A, "Idle acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0217, "Idle jerk (mm/s^3)", 0, 10000000, 3, 1000);
    s.Real(0x0211, "Min acceleration (mm/s^2)", 0, 100000, 3, 1000);
    // The last two arguments are the decimals and the factor between the shown and the stored
    // number, so 0.1 to 5.0 is stored as 10 to 500.
    s.Real(0x0212, "Speed rate (0.1 to 5.0)", 0.1, 5, 2, 100);
    s.Whole(0x0206, "Back speed (mm/s)", 1, 100);
    s.Real(0x0017, "Focus height (mm)", 0, 100, 3, 1000);
    s.Heading(0, "Rotary Settings");
    s.Real(0x000C, "Rotary diameter (mm)", 0, 10000, 3, 1000);
    s.Real(0x000A, "Reference diameter (mm)", 0, 100000, 3, 1000);
    s.Real(0x000B, "Reference resolution", 0, 1000000, 8, 1e8);
    // Several settings can share a register, so the mask picks out bits 4 to 6. Choice values are
    // given in place, not counted from zero: 48 is 0x30 inside 0x70.
    s.Choice(0x0001, 0x70, QCoreApplication::translate("RuidaProtocol", "Machine Mode (rotary, etc)"),
             {{0, QCoreApplication::translate("RuidaProtocol", "Normal")}, {32, QCoreApplication::translate("RuidaProtocol", "Rotary mode")}, {48, QCoreApplication::translate("RuidaProtocol", "Metal cutting")},
              {64, QCoreApplication::translate("RuidaProtocol", "Rotating knife")}},
             S::Masked);
    s.Heading(-2, "Manufacturer Settings");
    using Bit = DspSettings::AxisBit;
    // The small numbers are offsets from an axis's base register. They match the offsets added to
    // each base in TopwisdomSettingRegisters, so change them together.
    DspSettings::AppendAxisGroups(s, 5,
                                  {{0x4000, "Pulse Edge", Bit::Edge},
                                   {0x2000, "Limit Enabled", Bit::OnOff},
                                   {0x1000, "Keypad Direction", Bit::Direction},
                                   {0x0400, "Homing Direction", Bit::Direction},
                                   {0x0200, "Limit Switch Polarity", Bit::Direction}},
                                  {{1, "Step length (um)", 0, 1000, 6, 1e8},
                                   {3, "Max Speed (mm/sec)", 0, 10000, 3, 1000},
                                   {4, "Corner Speed (mm/sec)", 0, 1000, 3, 1000},
                                   {5, "Max Accel (mm/sec^2)", 0, 100000, 3, 1000},
                                   {6, "Range (mm)", 0, 10000, 3, 1000},
                                   {8, "Max Jerk (mm/sec^3)", 0, 100000, 3, 1000}});
    s.Heading(-1, "Laser Settings");
    s.Choice(0x0010, 0x18, QCoreApplication::translate("RuidaProtocol", "Tube Type"), {{0, QCoreApplication::translate("RuidaProtocol", "Glass Tube")}, {8, QCoreApplication::translate("RuidaProtocol", "Coherent")}, {16, QCoreApplication::translate("RuidaProtocol", "RF")}},
             S::Masked);
    s.Whole(0x0011, "Laser pwm rate (hz)", 0, 100);
    s.Whole(0x0012, "Laser minimum power (%)", 0, 100);
    s.Whole(0x0013, "Laser maximum power (%)", 0, 100);
    s.Choice(0x0016, 0x1, QCoreApplication::translate("RuidaProtocol", "PWM polarity"), {{0, QCoreApplication::translate("RuidaProtocol", "Negative")}, {1, QCoreApplication::translate("RuidaProtocol", "Positive")}}, S::Masked);
    s.HiddenField(0x0004, 0x1, S::Bit);
    s.HiddenField(0x0004, 0x4, S::Bit);
    // A mask can hold values that no choice lists, such as 24 under the tube mask 0x18, so these
    // registers are marked to accept them.
    for (quint16 reg : {0x0001, 0x0010, 0x0016})
        s.AcceptAnyMasked(reg);
    s.SetWordOrder({0x0020, 0x0030, 0x0040, 0x0010, 0x0050, 0x0060, 0x0004, 0x0001, 0x0016});
    return s;
}

// The batch asks for 59 registers: 11 general ones, 8 for each of five axes and 8 more. A register
// missing here is not requested by ReadSettingRegisters.
QVector<quint16> TopwisdomSettingRegisters()
{
    QVector<quint16> r{0x0209, 0x020A, 0x0217, 0x0211, 0x0212, 0x0213,
                       0x0206, 0x0001, 0x000A, 0x000B, 0x000C};
    // Axis bases lie 0x10 apart. For 0x0020 this gives 0x0020, 0x0021, 0x0023 to 0x0026, 0x0028
    // and 0x0424; 0x0026 is also the register ReadBedSize uses for the width.
    for (quint16 b : {0x0020, 0x0030, 0x0040, 0x0050, 0x0060})
        r += {b, quint16(b + 1), quint16(b + 3), quint16(b + 4), quint16(b + 5), quint16(b + 6),
              quint16(b + 8), quint16(b + 0x0404)};
    r += {0x0010, 0x0011, 0x0012, 0x0013, 0x0016, 0x0200, 0x0214, 0x0017};
    return r;
}

} // namespace

DspSettingsLayout Protocol_Topwisdom::SettingsLayout() const
{
    return TopwisdomLayout();
}

bool Protocol_Topwisdom::ReadSettingRegisters(RegisterValueList &registers)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    return ReadRegisterBatch(TopwisdomSettingRegisters(), registers);
}

bool Protocol_Topwisdom::WriteSettingRegisters(const RegisterValueList &registers)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    // An empty list is a success and sends nothing.
    if (registers.isEmpty())
        return true;
    // All registers travel in one command, so the result covers the whole set and does not tell
    // which entry failed.
    QByteArray p = Command({});
    for (const auto &pair : registers) {
        p.append(char(0xD4));
        p.append(char(0x01));
        PutWord16(p, pair.first);
        // The record carries the value twice: D4 01, the register word, then two equal five-byte
        // numbers, 14 bytes per register.
        PutNumber5Wide(p, pair.second);
        PutNumber5Wide(p, pair.second);
    }
    return SendCommand(p);
}
