#include "laser/dsp/Protocol_Topwisdom.h"

#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspNumbers.h"

namespace {

constexpr int kSettleMs = 150;
using S = DspSettingsLayout;

QString T(const char *text)
{
    return DspSettings::Tr(text);
}

DspSettingsLayout TopwisdomLayout()
{
    S s;
    s.Heading(0, "User Settings");
    s.Real(0x0209, "Idle speed (mm/s)", 0, 1000, 3, 1000);
    s.Real(0x020A, "Idle acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0217, "Idle jerk (mm/s^3)", 0, 10000000, 3, 1000);
    s.Real(0x0211, "Min acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0212, "Speed rate (0.1 to 5.0)", 0.1, 5, 2, 100);
    s.Whole(0x0206, "Back speed (mm/s)", 1, 100);
    s.Real(0x0017, "Focus height (mm)", 0, 100, 3, 1000);
    s.Heading(0, "Rotary Settings");
    s.Real(0x000C, "Rotary diameter (mm)", 0, 10000, 3, 1000);
    s.Real(0x000A, "Reference diameter (mm)", 0, 100000, 3, 1000);
    s.Real(0x000B, "Reference resolution", 0, 1000000, 8, 1e8);
    s.Choice(0x0001, 0x70, T("Machine Mode (rotary, etc)"),
             {{0, T("Normal")}, {32, T("Rotary mode")}, {48, T("Metal cutting")},
              {64, T("Rotating knife")}},
             S::Masked);
    s.Heading(-2, "Manufacturer Settings");
    const QVector<MachineSettingChoice> negPos{{0, T("Negative")}, {1, T("Positive")}};
    const char letters[5] = {'X', 'Y', 'Z', 'U', 'V'};
    const char *groups[5] = {"X Axis Settings", "Y Axis Settings", "Z Axis Settings",
                             "U Axis Settings", "V Axis Settings"};
    for (int a = 0; a < 5; ++a) {
        const quint16 b = quint16(0x0020 + 0x10 * a);
        const QString A = QString(QLatin1Char(letters[a])) + QLatin1Char(' ');
        s.Heading(-1, groups[a]);
        s.Choice(b, 0x4000, A + T("Pulse Edge"), {{0, T("Falling Edge")}, {1, T("Rising Edge")}},
                 S::BitChoice);
        s.OnOff(b, 0x2000, A + T("Limit Enabled"));
        s.Choice(b, 0x1000, A + T("Keypad Direction"), negPos, S::BitChoice);
        s.Choice(b, 0x0400, A + T("Homing Direction"), negPos, S::BitChoice);
        s.Choice(b, 0x0200, A + T("Limit Switch Polarity"), negPos, S::BitChoice);
        const int at = s.table.size();
        s.Real(quint16(b + 1), "Step length (um)", 0, 1000, 6, 1e8);
        s.Real(quint16(b + 3), "Max Speed (mm/sec)", 0, 10000, 3, 1000);
        s.Real(quint16(b + 4), "Corner Speed (mm/sec)", 0, 1000, 3, 1000);
        s.Real(quint16(b + 5), "Max Accel (mm/sec^2)", 0, 100000, 3, 1000);
        s.Real(quint16(b + 6), "Range (mm)", 0, 10000, 3, 1000);
        s.Real(quint16(b + 8), "Max Jerk (mm/sec^3)", 0, 100000, 3, 1000);
        for (int i = at; i < s.table.size(); ++i)
            s.table[i].label = A + s.table[i].label;
    }
    s.Heading(-1, "Laser Settings");
    s.Choice(0x0010, 0x18, T("Tube Type"), {{0, T("Glass Tube")}, {8, T("Coherent")}, {16, T("RF")}},
             S::Masked);
    s.Whole(0x0011, "Laser pwm rate (hz)", 0, 100);
    s.Whole(0x0012, "Laser minimum power (%)", 0, 100);
    s.Whole(0x0013, "Laser maximum power (%)", 0, 100);
    s.Choice(0x0016, 0x1, T("PWM polarity"), negPos, S::Masked);
    s.HiddenField(0x0004, 0x1, S::Bit);
    s.HiddenField(0x0004, 0x4, S::Bit);
    for (quint16 reg : {0x0001, 0x0010, 0x0016})
        s.AcceptAnyMasked(reg);
    s.SetWordOrder({0x0020, 0x0030, 0x0040, 0x0010, 0x0050, 0x0060, 0x0004, 0x0001, 0x0016});
    return s;
}

QVector<quint16> TopwisdomSettingRegisters()
{
    QVector<quint16> r{0x0209, 0x020A, 0x0217, 0x0211, 0x0212, 0x0213,
                       0x0206, 0x0001, 0x000A, 0x000B, 0x000C};
    for (quint16 b : {0x0020, 0x0030, 0x0040, 0x0050, 0x0060})
        r += {b, quint16(b + 1), quint16(b + 3), quint16(b + 4), quint16(b + 5), quint16(b + 6),
              quint16(b + 8), quint16(b + 0x0404)};
    r += {0x0010, 0x0011, 0x0012, 0x0013, 0x0016, 0x0200, 0x0214, 0x0017};
    return r;
}

} // namespace

void Protocol_Topwisdom::GetMachineSettingsTable(MachineSettingTable &table)
{
    table = TopwisdomLayout().table;
}

bool Protocol_Topwisdom::ReadSettingRegisters(RegisterValueList &registers)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    registers.clear();
    progress.Open(T("Reading controller settings..."), 3, false);
    const QVector<quint16> list = TopwisdomSettingRegisters();
    QByteArray p(2, '\0');
    DspSettings::AppendReads(p, 0xD4, list);
    progress.SetValue(1);
    progress.SetValue(2);
    ScrambleBuffer(p);
    QByteArray reply;
    if (!SendPacket(p, reply, 531)) {
        progress.Close();
        return false;
    }
    DspSettings::ParseRecords(reply, replyDataOffset, 0xD4, registers);
    progress.SetValue(2);
    progress.Close();
    return true;
}

bool Protocol_Topwisdom::ReadMachineSettings(MachineSettingValues &values)
{
    return DspSettings::ReadValues(*this, TopwisdomLayout(), values);
}

bool Protocol_Topwisdom::WriteSettingRegisters(const RegisterValueList &registers)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    if (registers.isEmpty())
        return true;
    QByteArray p(2, '\0');
    for (const auto &pair : registers) {
        p.append(char(0xD4));
        p.append(char(0x01));
        PutWord16(p, pair.first);
        PutNumber5Wide(p, pair.second);
        PutNumber5Wide(p, pair.second);
    }
    ScrambleBuffer(p);
    QByteArray reply;
    return SendPacket(p, reply, 0);
}

bool Protocol_Topwisdom::WriteMachineSettings(const MachineSettingValues &values)
{
    return DspSettings::WriteValues(*this, TopwisdomLayout(), values);
}

QMap<char, qint32> Protocol_Topwisdom::GetAxisStepSettings(const MachineSettingValues &values)
{
    return DspAxisStepSettings(values, true);
}
