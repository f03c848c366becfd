/*
 * Describes, reads and writes the stored settings of a Ruida controller, and derives motion
 * limits, usage totals and scanning offsets from or for its registers. RuidaLayout says how
 * registers map to labelled settings for a model, and RuidaSettingRegisters lists the raw
 * registers to copy; both depend on modelIndex and must agree. The settings calls that work with
 * labelled values pass that layout to DspSettings, while the raw calls loop over registers
 * themselves. The register and scan offset writers finish by writing zero to 0x0207 and 0x020B,
 * after all other values are in place.
 */
#include "laser/dsp/Protocol_Ruida.h"

#include "CoreGui/laser/PortOpenGuard.h"
#include "core/device/DeviceProfile.h"
#include "jobs/MotionSimParams.h"
#include "laser/dsp/DspNumbers.h"
#include "laser/dsp/DspSettings.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr int kSettleMs = 150;
using S = DspSettingsLayout;

// Decides which models have the docking, delay, air assist and extra Z and U speed settings. The
// layout and the register list both ask here, so a model added to the switch gains them in both
// places.
bool WideModel(int model)
{
    switch (model) {
    case 11: case 13: case 14: case 15: case 16: case 18:
        return true;
    default:
        return false;
    }
}

// Builds the settings table for one model, in display order. The last number of a Real entry is
// the scale between the shown value and the stored integer: a diameter of 50 with scale 1000 is
// stored as 50000, matching what RotaryWrite sends. Several entries may name the same register,
// each owning different bits of it.
DspSettingsLayout RuidaLayout(int model)
{
    const bool m = WideModel(model);
    S s;
    s.Heading(0, "Cut Parameters");
    s.Real(0x0005, "Idle speed (mm/s)", 0, 1000, 3, 1000);
    s.Real(0x020A, "Idle acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0203, "Idle delay (ms)", 0, 10000, 3, 1000);
    s.Real(0x0201, "Start speed (mm/s)", 0, 1000, 3, 1000);
    s.Real(0x0209, "Min acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0202, "Max acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Whole(0x021A, "Accel factor % (0 to 200)", 0, 200);
    s.Whole(0x021C, "G0 accel factor % (0 to 200)", 0, 200);
    s.Whole(0x021B, "Speed factor % (0 to 200)", 0, 200);
    s.Heading(0, "Engraving Parameters");
    s.Real(0x0224, "X start speed (mm/sec)", 0, 2000, 3, 1000);
    s.Real(0x0234, "Y start speed (mm/sec)", 0, 2000, 3, 1000);
    s.Real(0x0225, "X acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x0235, "Y acceleration (mm/s^2)", 0, 100000, 3, 1000);
    s.Real(0x000E, "Line shift speed (mm/sec)", 0, 10000, 3, 1000);
    // The scale here is 10 rather than 1000, so 85 percent is held as 850.
    s.Real(0x000B, "Facula Size (50 - 99%)", 50, 99, 3, 10);
    s.Whole(0x0237, "Engraving factor % (0 to 100)", 0, 100);
    s.Heading(0, "Rotary Parameters");
    // This is the same bit that RotaryWrite changes. The wireless panel option further down uses
    // bit 0x4 of this register, so neither may be written as a whole-register value.
    s.OnOff(0x0226, 0x1, QCoreApplication::translate("RuidaProtocol", "Enable Rotary"));
    s.Real(0x021F, "Pulses per rotation", 0, 1e8, 3, 1000);
    s.Real(0x0221, "Diameter", 0, 1000000, 3, 1000);
    s.Heading(0, "Miscellaneous");
    s.Real(0x020E, "Focus Distance", 0, 1000000, 3, 1000);
    s.Real(0x002B, "X Axis Backlash (mm)", -1000, 1000, 3, 1000);
    s.Real(0x003B, "Y Axis Backlash (mm)", -1000, 1000, 3, 1000);
    s.OnOff(0x0226, 0x4, QCoreApplication::translate("RuidaProtocol", "Enable wireless panel speed shift"));
    s.Real(0x0231, "Wireless panel speed fast (mm/sec)", 0, 1000000, 3, 1000);
    s.Real(0x0232, "Wireless panel speed slow (mm/sec)", 0, 1000000, 3, 1000);
    if (m) {
        s.Real(0x0215, "X Axis docking position (mm)", 0, 20000, 3, 1000);
        s.Real(0x0216, "Y Axis docking position (mm)", 0, 20000, 3, 1000);
        s.Real(0x022D, "Z Axis docking position (mm)", 0, 20000, 3, 1000);
        s.Real(0x0233, "Reset delay (ms)", 0, 1000, 3, 1000);
        s.Real(0x0238, "Status on delay (ms)", 0, 1000, 3, 1000);
        s.Real(0x0351, "Status off delay (ms)", 0, 1000, 3, 1000);
        s.Real(0x0352, "Finish delay (ms)", 0, 1000, 3, 1000);
        s.OnOff(0x030F, 0x1, QCoreApplication::translate("RuidaProtocol", "Focus Enabled"));
        s.OnOff(0x030F, 0x8, QCoreApplication::translate("RuidaProtocol", "Z Axis return to docking"));
        // The mode occupies bits 9 and 10, hence mask 0x600 with a shift of 9: choice 1 is stored
        // as 0x200.
        s.Choice(0x030F, 0x600, QCoreApplication::translate("RuidaProtocol", "Air Assist Mode"),
                 {{0, QCoreApplication::translate("RuidaProtocol", "On/off with laser")}, {1, QCoreApplication::translate("RuidaProtocol", "On/off by layer")}}, S::Shifted, 9);
    } else {
        // On other models the same three fields of 0x030F are declared as hidden, with identical
        // masks and shift. A change to one branch needs the same change in the other.
        s.HiddenField(0x030F, 0x1, S::Bit);
        s.HiddenField(0x030F, 0x8, S::Bit);
        s.HiddenField(0x030F, 0x600, S::Shifted, 9);
    }
    s.Choice(0x0010, 0x400, QCoreApplication::translate("RuidaProtocol", "Engraving Mode"), {{0, QCoreApplication::translate("RuidaProtocol", "Common Mode")}, {1, QCoreApplication::translate("RuidaProtocol", "Special Mode")}},
             S::Shifted, 10);
    QVector<MachineSettingChoice> returns{
        {0, QCoreApplication::translate("RuidaProtocol", "Absolute Origin")}, {1, QCoreApplication::translate("RuidaProtocol", "No Return")}, {2, QCoreApplication::translate("RuidaProtocol", "Origin")}};
    // The docking choice is added only for models that also get the docking positions above.
    if (m)
        returns.append({3, QCoreApplication::translate("RuidaProtocol", "Docking point")});
    // The choice is stored shifted up by 14 bits, so choice 2, the origin, becomes 32768.
    s.ShiftedWhole(0x0200, "Return Position", returns, 14);

    s.Heading(-2, "Vendor Settings");
    s.Real(0x000C, "Homing Speed (mm/sec)", 0, 1000000, 3, 1000);
    const QVector<MachineSettingChoice> lowHigh{{0, QCoreApplication::translate("RuidaProtocol", "Low")}, {1, QCoreApplication::translate("RuidaProtocol", "High")}};
    s.Choice(0x0004, 0x200, QCoreApplication::translate("RuidaProtocol", "Laser 1 Output Signal"), lowHigh, S::BitChoice);
    s.Choice(0x0004, 0x400, QCoreApplication::translate("RuidaProtocol", "Laser 2 Output Signal"), lowHigh, S::BitChoice);
    s.OnOff(0x0004, 0x20, QCoreApplication::translate("RuidaProtocol", "Water Protect Enable, Laser 1"));
    s.OnOff(0x0004, 0x40, QCoreApplication::translate("RuidaProtocol", "Water Protect Enable, Laser 2"));
    s.OnOff(0x0004, 0x2, QCoreApplication::translate("RuidaProtocol", "Enable air-assist output"));
    s.OnOff(0x0004, 0x1, QCoreApplication::translate("RuidaProtocol", "Enable door open protect"));
    const char *axisGroups[4] = {"X Axis Settings", "Y Axis Settings", "Z Axis Settings",
                                 "U Axis Settings"};
    for (int a = 0; a < 4; ++a) {
        // The four axes use identical register blocks 0x10 apart, starting at 0x0020. For Z, a is
        // 2 and the base is 0x0040, which puts step length at 0x0041 and maximum acceleration at
        // 0x0045.
        const quint16 b = quint16(0x0020 + 0x10 * a);
        s.Heading(-1, axisGroups[a]);
        // With AxisIndex the second argument is a position from 1 to 8, not a bit mask as in the
        // entries above. Positions 1 and 7 have no visible setting and are declared hidden below,
        // so all eight are accounted for once.
        s.OnOff(b, 8, QCoreApplication::translate("RuidaProtocol", "Enable Homing"), S::AxisIndex);
        s.OnOff(b, 6, QCoreApplication::translate("RuidaProtocol", "Limit Trigger"), S::AxisIndex);
        s.OnOff(b, 5, QCoreApplication::translate("RuidaProtocol", "Invert Keypad Direction"), S::AxisIndex);
        s.OnOff(b, 4, QCoreApplication::translate("RuidaProtocol", "PWM Rising Edge Valid"), S::AxisIndex);
        s.OnOff(b, 3, QCoreApplication::translate("RuidaProtocol", "Limiter Polarity"), S::AxisIndex);
        s.OnOff(b, 2, QCoreApplication::translate("RuidaProtocol", "Direction Polarity"), S::AxisIndex);
        for (qint32 index : {1, 7})
            s.HiddenField(b, index, S::AxisIndex);
        // Step length needs finer resolution than the other axis values, so its scale is 1000000:
        // 5 um is stored as 5000000.
        s.Real(quint16(b + 1), "Step length (um)", 0, 10000, 6, 1000000);
        s.Real(quint16(b + 3), "Max speed (mm/sec)", 0, 1000000, 3, 1000);
        s.Real(quint16(b + 4), "Jumpoff speed (mm/s^2)", 0, 1000000, 3, 1000);
        s.Real(quint16(b + 5), "Max acceleration (mm/s^2)", 0, 1000000, 3, 1000);
        s.Real(quint16(b + 6), "Max travel (mm)", 0, 1000000, 6, 1000);
        s.Real(quint16(b + 7), "Keypad jumpoff speed (mm/sec)", 0, 1000000, 3, 1000);
        s.Real(quint16(b + 8), "Keypad acceleration (mm/s^2)", 0, 1000000, 3, 1000);
        s.Real(quint16(b + 9), "E-Stop acceleration (mm/s^2)", 0, 1000000, 3, 1000);
        s.Real(quint16(b + 10), "Home offset (mm)", 0, 1000000, 3, 1000);
        // These speeds sit outside the axis blocks, so their addresses are written out instead of
        // being computed from the base.
        if (m && a == 2) {
            s.Real(0x0240, "Z Home Speed (mm/sec)", 0, 1000000, 3, 1000);
            s.Real(0x0241, "Z Work Speed (mm/sec)", 0, 1000000, 3, 1000);
        } else if (m && a == 3) {
            s.Real(0x0242, "U Home Speed (mm/sec)", 0, 1000000, 3, 1000);
            s.Real(0x0243, "U Work Speed (mm/sec)", 0, 1000000, 3, 1000);
        }
    }
    s.Heading(-1, "Laser Settings");
    const QVector<MachineSettingChoice> tubes{
        {0, QCoreApplication::translate("RuidaProtocol", "Glass Tube")}, {1, QCoreApplication::translate("RuidaProtocol", "RF (no pre-ignition)")}, {2, QCoreApplication::translate("RuidaProtocol", "RF (with pre-ignition)")}};
    s.Choice(0x0010, 0x3, QCoreApplication::translate("RuidaProtocol", "Tube Type"), tubes, S::Shifted, 0);
    // Model 18 has a type for a second tube, held in bits 2 and 3 beside the first tube's bits 0
    // and 1. Choice 2 is therefore stored as 0x8 here and as 0x2 for the first tube.
    if (model == 18)
        s.Choice(0x0010, 0xC, QCoreApplication::translate("RuidaProtocol", "Tube 2 Type"), tubes, S::Shifted, 2);
    s.OnOff(0x0010, 0x8000, QCoreApplication::translate("RuidaProtocol", "Multi-Tube Enable"));
    s.OnOff(0x0010, 0x2000, QCoreApplication::translate("RuidaProtocol", "Laser 1 Enabled"));
    s.OnOff(0x0010, 0x4000, QCoreApplication::translate("RuidaProtocol", "Laser 2 Enabled"));
    s.Whole(0x0012, "Laser 1 minimum power (%)", 0, 100);
    s.Whole(0x0013, "Laser 1 maximum power (%)", 0, 100);
    s.Whole(0x0011, "Laser 1 frequency (hz)", 0, 100000);
    s.Whole(0x001A, "Laser 1 pre-ignition frequency (hz)", 0, 100000);
    s.Whole(0x001B, "Laser 1 pre-ignition percent (%)", 0, 100, 10);
    s.Whole(0x0018, "Laser 2 minimum power (%)", 0, 100);
    s.Whole(0x0019, "Laser 2 maximum power (%)", 0, 100);
    s.Whole(0x0017, "Laser 2 frequency (hz)", 0, 100000);
    s.Whole(0x001C, "Laser 2 pre-ignition frequency (hz)", 0, 100000);
    s.Whole(0x001D, "Laser 2 pre-ignition percent (%)", 0, 100, 10);
    // These are the registers that several settings share as packed bits, as opposed to those that
    // hold a single value.
    s.SetWordOrder({0x0020, 0x0030, 0x0040, 0x0050, 0x0226, 0x0004, 0x0010, 0x030F});
    return s;
}

// Lists each register once, even where the layout draws many settings from it. That makes 78
// registers for an ordinary model and 90 for a wide one. A visible setting added to RuidaLayout
// needs its register here too, or raw reads will leave it out.
QVector<quint16> RuidaSettingRegisters(int model)
{
    QVector<quint16> r{0x0005, 0x020A, 0x0203, 0x0201, 0x0209, 0x0202, 0x021A, 0x021C,
                       0x021B, 0x0010, 0x0004, 0x0224, 0x0234, 0x0225, 0x0235, 0x000E,
                       0x000B, 0x0237, 0x020E, 0x0200, 0x002B, 0x003B, 0x000C, 0x0020,
                       0x0030, 0x0040, 0x0050, 0x0226, 0x021F, 0x0221, 0x0231, 0x0232};
    for (quint16 b : {0x0020, 0x0030, 0x0040, 0x0050}) {
        r.append(quint16(b + 1));
        // Offset 2 is skipped because no setting in the layout uses it. Offset 11, the backlash,
        // is listed above for X and Y only.
        for (int k = 3; k <= 10; ++k)
            r.append(quint16(b + k));
    }
    r += {0x0012, 0x0013, 0x0011, 0x001A, 0x001B, 0x0018, 0x0019, 0x0017, 0x001C, 0x001D};
    if (WideModel(model))
        r += {0x0215, 0x0216, 0x022D, 0x0233, 0x0238, 0x0351, 0x0352, 0x030F,
              0x0240, 0x0241, 0x0242, 0x0243};
    return r;
}

} // namespace

// Needs no connection: the table depends only on the modelIndex held at the time of the call.
void Protocol_Ruida::GetMachineSettingsTable(MachineSettingTable &table)
{
    table = RuidaLayout(modelIndex).table;
}

// Copies raw register values in list order, with no scaling or unpacking. The old contents are
// dropped only after the controller has proved ready; if a later read fails, the list holds just
// the registers read up to then and the result is false.
bool Protocol_Ruida::ReadSettingRegisters(RegisterValueList &registers)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!EnsureReady() || !DetectKey())
        return false;
    const QVector<quint16> list = RuidaSettingRegisters(modelIndex);
    registers.clear();
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Reading controller settings..."), list.size(), false);
    for (int i = 0; i < list.size(); ++i) {
        qint32 v = 0;
        if (!ReadRegisterValue(list[i], v)) {
            // The progress display must be closed on every way out of the loop, including failure.
            progress.Close();
            return false;
        }
        registers.append({list[i], v});
        progress.SetValue(i);
    }
    progress.Close();
    return true;
}

bool Protocol_Ruida::ReadMachineSettings(MachineSettingValues &values)
{
    return DspSettings::ReadValues(*this, RuidaLayout(modelIndex), values);
}

// Writes the pairs in the order given, as raw values, without comparing them with the layout. A
// failure stops the run: earlier registers keep their new values and the closing writes to 0x0207
// and 0x020B are not sent.
bool Protocol_Ruida::WriteSettingRegisters(const RegisterValueList &registers)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!EnsureReady() || !DetectKey())
        return false;
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Writing controller settings..."), registers.size(), false);
    for (int i = 0; i < registers.size(); ++i) {
        if (!WriteRegister(registers[i].first, registers[i].second)) {
            progress.Close();
            return false;
        }
        progress.SetValue(i);
    }
    progress.Close();
    return WriteRegister(0x0207, 0) && WriteRegister(0x020B, 0);
}

bool Protocol_Ruida::WriteMachineSettings(const MachineSettingValues &values)
{
    return DspSettings::WriteValues(*this, RuidaLayout(modelIndex), values);
}

// Reads the labelled settings and turns them into limits for the motion simulation. Some fields
// may already have been filled in when a later check returns false, so params should be used only
// after a true result.
bool Protocol_Ruida::GetMotionParams(MotionSimParams &params)
{
    MachineSettingValues v;
    if (!ReadMachineSettings(v))
        return false;
    if (!DspSettings::MotionLimits(v, params))
        return false;
    auto f = [&v](quint16 reg) { return v.value(reg).toFloat(); };
    // The acceleration factor is a percentage: 150 turns a limit of 3000 into 4500. If the setting
    // is absent, the limits stay as MotionLimits left them.
    if (v.contains(0x021A)) {
        params.maxAccelX *= f(0x021A) / 100.0f;
        params.maxAccelY *= f(0x021A) / 100.0f;
    }
    // Checked explicitly because a missing entry would read as 0 and give a scan acceleration of
    // zero.
    if (!v.contains(0x0225) || !v.contains(0x0235))
        return false;
    // Scanning can be no faster than the lower of the axis maximum and the engraving acceleration,
    // then reduced to 92.5 percent. With 8000 and 10000 the result is 7400.
    params.scanAccelX = 0.925f * qMin(f(0x0025), f(0x0225));
    params.scanAccelY = 0.925f * qMin(f(0x0035), f(0x0235));
    params.globalFactor = 1.0f;
    return true;
}

// Gathers everything before touching text, so a failed read leaves the caller's string as it was.
// On success the report is added after whatever the string already holds.
bool Protocol_Ruida::GetControllerInfo(QString &text)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!Connect())
        return false;
    qint32 on = 0, total = 0, travelX = 0, travelY = 0, count = 0, laserOn = 0, previous = 0;
    // Pairs each register with the variable it fills, so one loop handles all reads and stops at
    // the first failure.
    for (auto pair : {qMakePair(quint16(0x0401), &on), qMakePair(quint16(0x0402), &total),
                      qMakePair(quint16(0x0423), &travelX), qMakePair(quint16(0x0433), &travelY),
                      qMakePair(quint16(0x0403), &count), qMakePair(quint16(0x0411), &laserOn),
                      qMakePair(quint16(0x0408), &previous)})
        if (!ReadRegisterValue(pair.first, *pair.second))
            return false;
    QByteArray firmware;
    // The firmware version is text, so it is requested and received separately instead of through
    // ReadRegisterValue.
    if (!RequestRegister(0x057F) || !ReadTextReply(firmware))
        return false;
    // The first four bytes of the reply are not part of the version text. What follows is cut at
    // the first zero byte, so padding after the text is not shown; a reply of four bytes or fewer
    // gives an empty version.
    firmware = firmware.mid(4);
    const int zero = firmware.indexOf('\0');
    if (zero >= 0)
        firmware.truncate(zero);
    // Going through quint32 keeps a large count from turning negative. The value is in
    // milliseconds: 3723456 is shown as 1:02:03.456.
    const qint64 p = quint32(previous);
    QStringList lines{
        QCoreApplication::translate("RuidaProtocol", "Total 'on' time (HH:MM:SS): ") + DspSettings::HoursText(quint32(on)),
        QCoreApplication::translate("RuidaProtocol", "Total job processing time (HH:MM:SS): ") + DspSettings::HoursText(quint32(total)),
        QCoreApplication::translate("RuidaProtocol", "Previous job processing time (HH:MM:SS.msec): ")
            + QString::asprintf("%d:%02d:%02d.%3d", int(p / 3600000), int(p / 60000 % 60),
                                int(p / 1000 % 60), int(p % 1000)),
        QCoreApplication::translate("RuidaProtocol", "Total 'job 'laser on' time (HH:MM:SS): ") + DspSettings::HoursText(quint32(laserOn)),
        QCoreApplication::translate("RuidaProtocol", "Total job count: ") + QString::number(count),
        QCoreApplication::translate("RuidaProtocol", "X Total travel (M): ") + QString::number(travelX),
        QCoreApplication::translate("RuidaProtocol", "Y Total travel (M): ") + QString::number(travelY),
        QCoreApplication::translate("RuidaProtocol", "Mainboard firmware version: ") + QString::fromLatin1(firmware)};
    text += lines.join(QLatin1Char('\n'));
    return true;
}

// Stores the scanning offset table as a header, a block of speeds and a block of packed offsets,
// one entry per row in each block.
bool Protocol_Ruida::WriteScanOffsets(const QVector<ReverseInterval> &rows)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!EnsureReady() || !DetectKey())
        return false;
    // Sixteen rows is the limit the addresses allow: speeds fill 0x0545 to 0x0554 and the offsets
    // begin at 0x0555, so a seventeenth speed would land on the first offset. Further rows are not
    // sent.
    const int n = qMin(16, rows.size());
    // The row count sits in the low byte with the tag above it; at most 16, it never reaches the
    // tag bits.
    if (!WriteRegister(0x0544, qint32((DspKeys::RuidaScanOffsetTag << 8) | quint32(n))))
        return false;
    for (int i = 0; i < n; ++i) {
        const ReverseInterval &r = rows[i];
        const double speed = std::trunc(double(r.Speed) * 1000.0);
        // Writing the speed test as a negated range also refuses NaN, which fails every
        // comparison. The 32.767 limit is the largest magnitude whose thousandths fit a signed
        // 16-bit half.
        if (!(speed >= -2147483648.0 && speed <= 2147483647.0)
            || std::fabs(r.LineShift) > 32.767f || std::fabs(r.StartAdjust) > 32.767f) {
            PostMessage(QCoreApplication::translate("RuidaProtocol", "A scanning offset does not fit the controller's registers."), 0);
            return false;
        }
        const qint32 shift = DspRound(r.LineShift * 1000.0f);
        const qint32 adjust = DspRound(r.StartAdjust * 1000.0f);
        // Line shift goes in the upper half and start adjust in the lower. A shift of 0.1 and an
        // adjust of -0.05 give 100 and -50, packed as 0x0064FFCE. Without the mask, the sign bits
        // of a negative adjust would overwrite the shift.
        const qint32 w = qint32(quint32(shift) << 16 | (quint32(adjust) & 0xFFFF));
        if (!WriteRegister(quint16(0x0545 + i), qint32(speed))
            || !WriteRegister(quint16(0x0555 + i), w))
            return false;
    }
    return WriteRegister(0x0207, 0) && WriteRegister(0x020B, 0);
}

// Works from settings the caller has already read, so it opens no port here.
QMap<char, qint32> Protocol_Ruida::GetAxisStepSettings(const MachineSettingValues &values)
{
    return DspAxisStepSettings(values, false);
}
