// Controller settings of the GRBL and Marlin families: the table the settings window
// shows, reading the controller's values and writing changed ones back.
#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"

#include "core/geometry/DebugFlag.h"
#include "core/platform/Folders.h"
#include "jobs/MotionSimParams.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace {

// A single bit of a mask setting has the id n * 65536 + b, so it cannot collide with a plain
// setting number, which stays below 65536. Bit 1 of $10, for example, is 10 * 65536 + 1 = 655361.
constexpr qint32 kBit = 65536;

MachineSettingDef Row(qint32 id, const QString &label, int type, double maximum = 0.0,
                      int decimals = 0)
{
    MachineSettingDef d;
    d.id = id;
    d.label = label;
    d.type = type;
    d.maximum = maximum;
    d.decimals = decimals;
    return d;
}

// Takes the untranslated text and translates it here, while callers of Row pass a label that is
// already translated. The id does not identify a heading: several share 0, which is also the id of
// the $0 row, so a lookup by id has to look at the type as well.
MachineSettingDef Heading(qint32 id, const char *label)
{
    return Row(id, QCoreApplication::translate("MachineSettings", label), MachineSettingDef::Heading);
}

// Works on its own copy and returns it, so it can wrap a Row in the middle of a << chain.
MachineSettingDef Preferred(MachineSettingDef d, double value)
{
    d.hasPreferred = 1;
    d.preferred = value;
    return d;
}

// Blocks the calling thread for at most 10 * 50 ms, half a second, and returns without saying
// whether the protocol is still busy. Callers go on either way and rely on the result of their own
// command.
void WaitWhileBusy(Protocol_GCode_Base *p)
{
    for (int i = 0; i < 10 && p->IsBusy(); ++i)
        QThread::msleep(50);
}

// Marlin report letters by M code, with the setting ids they fill.
struct MarlinWord
{
    int code;
    char letter;
    qint32 id;
};

// The letter alone does not name a setting: X is 258 under M201 but 257 under M203. The ids must
// match those of GetMarlinMachineSettingsTable, since reading and writing both go through this
// table, and the words of a written line appear in the order given here.
const MarlinWord kMarlinWords[] = {
    {92, 'X', 256},  {92, 'Y', 272},  {92, 'Z', 288},  {201, 'X', 258}, {201, 'Y', 274},
    {201, 'Z', 290}, {203, 'X', 257}, {203, 'Y', 273}, {203, 'Z', 289}, {204, 'P', 304},
    {204, 'T', 305}, {205, 'B', 336}, {205, 'J', 339}, {205, 'S', 337}, {205, 'T', 338},
    {205, 'X', 340}, {205, 'Y', 341}, {205, 'Z', 342}, {206, 'X', 368}, {206, 'Y', 369},
    {206, 'Z', 370},
};

// These settings hold one flag per bit. Reading splits them into bit ids and writing merges the
// bits again, so both directions must agree on this list.
bool IsGrblMask(qint32 n)
{
    return n == 2 || n == 3 || n == 10 || n == 23;
}

} // namespace

// The mask settings 2, 3, 10 and 23 have no row of their own here; they appear as one row per bit,
// with ids built from kBit. The other rows use the plain setting number as id.
void GetGrblMachineSettingsTable(MachineSettingTable &t)
{
    using D = MachineSettingDef;
    t.clear();
    t << Heading(0, "General config");
    // Bit 0 of $10 is offered as a choice between two positions instead of a check box; the choice
    // numbers 0 and 1 are the two values of the bit.
    D status = Preferred(Row(10 * kBit + 0, QCoreApplication::translate("MachineSettings", "Status: Position reporting ($10)"), D::Choice), 0);
    status.choices = {{0, QCoreApplication::translate("MachineSettings", "Workspace Position")}, {1, QCoreApplication::translate("MachineSettings", "Machine Position")}};
    t << status << Row(10 * kBit + 1, QCoreApplication::translate("MachineSettings", "Status: Show buffer data ($10)"), D::Bool)
      << Row(11, QCoreApplication::translate("MachineSettings", "Junction deviation (mm) ($11)"), D::Real, 5, 4)
      << Row(12, QCoreApplication::translate("MachineSettings", "Arc tolerance (mm) ($12)"), D::Real, 5, 4)
      << Preferred(Row(13, QCoreApplication::translate("MachineSettings", "Report inches ($13)"), D::Bool), 0)
      << Heading(0, "Homing and Limits")
      << Row(20, QCoreApplication::translate("MachineSettings", "Soft limits ($20)"), D::Bool) << Row(21, QCoreApplication::translate("MachineSettings", "Hard limits ($21)"), D::Bool)
      << Row(22, QCoreApplication::translate("MachineSettings", "Homing cycle ($22)"), D::Bool)
      << Row(24, QCoreApplication::translate("MachineSettings", "Homing feed rate (slow) (mm/min) ($24)"), D::Real, 10000, 2)
      << Row(25, QCoreApplication::translate("MachineSettings", "Homing seek rate (fast) (mm/min) ($25)"), D::Real, 10000, 2)
      << Row(26, QCoreApplication::translate("MachineSettings", "Homing debounce (ms) ($26)"), D::Integer, 1000)
      << Row(27, QCoreApplication::translate("MachineSettings", "Homing pull-off (mm) ($27)"), D::Real, 100, 3)
      << Row(30, QCoreApplication::translate("MachineSettings", "Max spindle speed (RPM), S-Value max ($30)"), D::Integer, 60000)
      << Row(31, QCoreApplication::translate("MachineSettings", "Min spindle speed (RPM), S-Value min ($31)"), D::Integer, 60000)
      << Preferred(Row(32, QCoreApplication::translate("MachineSettings", "Laser mode enable ($32)"), D::Bool), 1)
      << Row(33, QCoreApplication::translate("MachineSettings", "PWM Frequency (hz) ($33)"), D::Integer, 20000)
      << Row(34, QCoreApplication::translate("MachineSettings", "PWM off value (%) ($34)"), D::Integer, 100)
      << Row(35, QCoreApplication::translate("MachineSettings", "PWM min value (%) ($35)"), D::Integer, 100)
      << Row(36, QCoreApplication::translate("MachineSettings", "PWM max value (%) ($36)"), D::Integer, 100)
      << Heading(-2, "Outputs setup")
      << Row(0, QCoreApplication::translate("MachineSettings", "Step pulse (microseconds) ($0)"), D::Integer, 10000)
      << Row(1, QCoreApplication::translate("MachineSettings", "Step idle delay (ms) ($1)"), D::Integer, 1000)
      << Row(4, QCoreApplication::translate("MachineSettings", "Step enable invert ($4)"), D::Bool)
      << Row(5, QCoreApplication::translate("MachineSettings", "Limit pins invert ($5)"), D::Bool)
      << Row(6, QCoreApplication::translate("MachineSettings", "Probe pin invert ($6)"), D::Bool);
    const char axes[] = "XYZA";
    // The axis index serves both as bit number and as offset into the numbered groups. For Y, a is
    // 1, which gives the bit ids 2 * 65536 + 1, 3 * 65536 + 1 and 23 * 65536 + 1 and the settings
    // 101, 111, 121, 131 and 141.
    for (int a = 0; a < 4; ++a) {
        const QString l{QLatin1Char(axes[a])};
        auto label = [&](const char *text, int n) {
            return QCoreApplication::translate("MachineSettings", text).arg(l).arg(n);
        };
        t << Row(2 * kBit + a, label("%1 Step pin invert ($%2)", 2), D::Bool)
          << Row(3 * kBit + a, label("%1 Direction pin invert ($%2)", 3), D::Bool)
          << Row(23 * kBit + a, label("%1 Homing direction invert ($%2)", 23), D::Bool)
          << Row(100 + a, label("%1 Steps per mm ($%2)", 100 + a), D::Real, 10000, 3)
          << Row(110 + a, label("%1 Max rate (mm/min) ($%2)", 110 + a), D::Real, 100000, 3)
          << Row(120 + a, label("%1 Acceleration (mm/sec^2) ($%2)", 120 + a), D::Real, 100000, 3)
          << Row(130 + a, label("%1 Max travel (mm) ($%2)", 130 + a), D::Real, 100000, 3)
          << Row(140 + a, label("%1 driver current (amps) ($%2)", 140 + a), D::Real, 5, 3);
    }
}

// Marlin has no numbered settings, so the ids are keys of this program that kMarlinWords ties to M
// codes and letters. Id 1, the unit type, has no entry there: it is filled from the report and no
// line is written for it.
void GetMarlinMachineSettingsTable(MachineSettingTable &t)
{
    using D = MachineSettingDef;
    auto real = [](qint32 id, const QString &label, double maximum) {
        return Row(id, label, D::Real, maximum, 3);
    };
    t.clear();
    t << Heading(0, "General config") << Row(1, QCoreApplication::translate("MachineSettings", "Marlin Unit Type"), D::ReadOnlyText)
      << Heading(0, "Homing and Limits");
    const char axes[] = "XYZ";
    for (int a = 0; a < 3; ++a) {
        const QString l{QLatin1Char(axes[a])};
        // Axis ids lie 16 apart, with steps, feedrate and acceleration in a row: Z, with a = 2,
        // gets 288, 289 and 290. Home offsets are packed closer, and Z gets 370.
        t << real(256 + 16 * a, QCoreApplication::translate("MachineSettings", "%1 Steps per <unit>").arg(l), 10000)
          << real(257 + 16 * a, QCoreApplication::translate("MachineSettings", "%1 Max feedrate (<unit>/sec)").arg(l), 100000)
          << real(258 + 16 * a, QCoreApplication::translate("MachineSettings", "%1 Max Acceleration (<unit>/sec^2)").arg(l), 100000)
          << Row(368 + a, QCoreApplication::translate("MachineSettings", "%1 Home Offset").arg(l), D::Real, 100000, 3);
        // last() is the home offset row because that row ends the chain above; a row appended
        // after it would receive the negative minimum in its place.
        t.last().minimum = -100000; // M206 offsets are signed
    }
    t << real(304, QCoreApplication::translate("MachineSettings", "Tool starting acceleration (<unit>/s^2)"), 10000)
      << real(305, QCoreApplication::translate("MachineSettings", "Travel starting acceleration (<unit>/s^2)"), 10000)
      << Heading(0, "Advanced Settings")
      << real(336, QCoreApplication::translate("MachineSettings", "Minimum segment time (µs)"), 1000000)
      << real(337, QCoreApplication::translate("MachineSettings", "Minimum tool feedrate (<unit>/s)"), 10000)
      << real(338, QCoreApplication::translate("MachineSettings", "Minimum travel feedrate (<unit>/s)"), 10000)
      << real(339, QCoreApplication::translate("MachineSettings", "Junction deviation"), 10000) << real(340, QCoreApplication::translate("MachineSettings", "X jerk"), 10000)
      << real(341, QCoreApplication::translate("MachineSettings", "Y jerk"), 10000) << real(342, QCoreApplication::translate("MachineSettings", "Z jerk"), 10000);
}

// The type stored for a value matters later: GrblSettingLines writes an int as a whole number, a
// bool as 0 or 1 and a double with six decimals. Setting numbers that match no branch leave no
// entry, so they are neither shown nor written back.
void GrblSettingsToValues(const QMap<int, float> &settings, MachineSettingValues &values)
{
    values.clear();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        const int n = it.key();
        const float v = it.value();
        if (n == 0 || n == 1 || n == 26) {
            values[n] = int(v);
        } else if (IsGrblMask(n)) {
            // The mask is kept whole as well as split. $3=5 gives values[3] = 5 and the bits X
            // true, Y false, Z true, A false. Bits beyond those split off survive in the whole
            // value alone, which is why it is stored too.
            const int mask = int(v);
            values[n] = mask;
            for (int b = 0; b < (n == 10 ? 2 : 4); ++b)
                values[n * kBit + b] = bool(mask & (1 << b));
        } else if (n == 4 || n == 5 || n == 6 || n == 13 || n == 20 || n == 21 || n == 22
                   || n == 32) {
            values[n] = v != 0.0f;
        } else if (n == 11 || n == 12 || n == 24 || n == 25 || n == 27 || n == 30 || n == 31
                   || (n >= 33 && n <= 36) || (n >= 100 && n <= 143 && n % 10 <= 3)) {
            // The n % 10 test admits four axes in each group of ten: 103 passes, 104 does not, 110
            // passes again.
            values[n] = double(v);
        }
    }
}

// Builds the lines in two passes, whole masks first and single bits on top, so the order of the
// entries in `changed` does not matter. A caller that changes one bit must also pass the whole
// mask, because a mask missing from `changed` starts at 0 and its other bits would go out cleared.
QList<QByteArray> GrblSettingLines(const MachineSettingValues &changed)
{
    MachineSettingValues out;
    QMap<qint32, int> masks;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (it.key() < 0 || it.key() >= kBit)
            continue;
        if (IsGrblMask(it.key()))
            masks[it.key()] = it.value().toInt();
        else
            out[it.key()] = it.value();
    }
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        // Splits a bit id again: 196609 is n = 3 and b = 1, and setting that bit in a mask of 5
        // gives 7. Bits above 31 are skipped because the shift below works on an int.
        const qint32 n = it.key() / kBit, b = it.key() % kBit;
        if (it.key() < kBit || !IsGrblMask(n) || b > 31)
            continue;
        int &mask = masks[n];
        mask = it.value().toBool() ? (mask | (1 << b)) : (mask & ~(1 << b));
    }
    for (auto it = masks.cbegin(); it != masks.cend(); ++it)
        out[it.key()] = it.value();

    QList<QByteArray> lines;
    for (auto it = out.cbegin(); it != out.cend(); ++it) {
        QByteArray line;
        switch (it.value().userType()) {
        case QMetaType::Bool:
            line = QByteArray("$") + QByteArray::number(it.key()) + '='
                + (it.value().toBool() ? '1' : '0');
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            line = QByteArray("$") + QByteArray::number(it.key()) + '='
                + QByteArray::number(it.value().toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            line = QByteArray("$") + QByteArray::number(it.key()) + '='
                + QByteArray::number(it.value().toDouble(), 'f', 6);
            break;
        // The continue belongs to the for loop, so a value of another type, such as text, produces
        // no line at all.
        default:
            continue;
        }
        qCDebug(lcKerfXpert) << "Machine setting" << it.key() << it.value();
        line += '\n';
        if (it.key() == 22)
            lines.prepend(line); // homing first: the limits that follow may depend on it
        else
            lines.append(line);
    }
    return lines;
}

// Goes over the report twice. The unit is looked for in the complete lines, comments included, and
// a later G20 or G21 replaces an earlier one; the values are then read from the lines with their
// comments cut off. M92 X80 Y80 fills ids 256 and 272 with 80.
void MarlinReportToValues(const QByteArray &report, MachineSettingValues &values)
{
    values.clear();
    values[1] = QStringLiteral("unknown");
    const QList<QByteArray> lines = report.split('\n');
    for (const QByteArray &line : lines) {
        if (line.contains("G21"))
            values[1] = QStringLiteral("mm");
        else if (line.contains("G20"))
            values[1] = QStringLiteral("inch");
    }
    for (QByteArray line : lines) {
        // Letters in a comment would otherwise be taken for words of the command.
        const int semi = line.indexOf(';');
        if (semi >= 0)
            line.truncate(semi);
        QMap<char, QByteArray> words;
        ParseWordMap(line.trimmed(), words);
        if (!words.contains('M'))
            continue;
        const int code = words.value('M').toInt();
        for (const MarlinWord &w : kMarlinWords) {
            if (w.code != code || !words.contains(w.letter))
                continue;
            // A word whose number cannot be read leaves its setting out, so that a made-up 0 is
            // not shown as the controller's value.
            bool ok = false;
            const double v = words.value(w.letter).toDouble(&ok);
            if (ok)
                values[w.id] = v;
        }
    }
}

// Gathers the changed words of one M code into one line, so changes to ids 256 and 288 give a
// single M92 with X and Z. Codes without a change give no line, and ids unknown to kMarlinWords
// are ignored.
QList<QByteArray> MarlinSettingLines(const MachineSettingValues &changed, int decimals,
                                     const Protocol_GCode_Base &writer)
{
    QList<QByteArray> lines;
    // Has to hold each code that kMarlinWords uses; a code added to the table alone would be read
    // but not written.
    const int codes[] = {92, 201, 203, 204, 205, 206};
    for (int code : codes) {
        QByteArray words;
        for (const MarlinWord &w : kMarlinWords) {
            if (w.code != code || !changed.contains(w.id))
                continue;
            words += ' ';
            words += w.letter;
            writer.AppendNumber(float(changed.value(w.id).toDouble()), decimals, words);
        }
        if (!words.isEmpty())
            lines << QByteArray("M") + QByteArray::number(code) + words + '\n';
    }
    return lines;
}

void Protocol_GRBL::GetMachineSettingsTable(MachineSettingTable &table)
{
    GetGrblMachineSettingsTable(table);
}

// The values come from the map the thread keeps, not from the reply to this call. True means that
// the command went through, not that a given setting is present, so users of the result test for
// the keys they need, as GetMotionParams does.
bool Protocol_GRBL::ReadMachineSettings(MachineSettingValues &values)
{
    WaitWhileBusy(this);
    if (!SendCommandWithTimeout(QByteArrayLiteral("$$\n"), true))
        return false;
    QThread::msleep(50);
    GrblSettingsToValues(thread ? thread->ControllerSettings() : QMap<int, float>(), values);
    return true;
}

// Stops at the first line that fails. Lines sent before it are not taken back, so after false the
// controller may hold part of the changes.
bool Protocol_GRBL::WriteMachineSettings(const MachineSettingValues &values)
{
    const QList<QByteArray> lines = GrblSettingLines(values);
    for (const QByteArray &line : lines) {
        if (!SendCommandWithTimeout(line, true))
            return false;
    }
    return true;
}

QVector<MachineSettingValues> Protocol_GRBL::MachineSettingWriteSteps(const MachineSettingValues &values)
{
    // Homing first, as one write sends it: soft limits are refused while homing is off.
    QVector<MachineSettingValues> steps = Protocol::MachineSettingWriteSteps(values);
    // Starts at 1 because a homing step at 0 is already in place. The remaining steps keep their
    // order.
    for (int i = 1; i < steps.size(); ++i) {
        if (steps[i].contains(22)) {
            steps.prepend(steps.takeAt(i));
            break;
        }
    }
    return steps;
}

// If reading fails, params is left as it was; if an X or Y limit is missing, it has already been
// reset to its defaults.
bool Protocol_GRBL::GetMotionParams(MotionSimParams &params)
{
    MachineSettingValues v;
    if (!ReadMachineSettings(v))
        return false;
    params = MotionSimParams();
    if (!v.contains(110) || !v.contains(111) || !v.contains(120) || !v.contains(121))
        return false;
    // GRBL gives rates in mm/min and the simulation gets them per second: 6000 becomes 100. With
    // 50 for Y, the rapid speed below is the mean, 75.
    params.maxSpeedX = float(v.value(110).toDouble() / 60.0);
    params.maxSpeedY = float(v.value(111).toDouble() / 60.0);
    params.rapidSpeed = (params.maxSpeedX + params.maxSpeedY) / 2.0f;
    params.maxAccelX = params.scanAccelX = float(v.value(120).toDouble());
    params.maxAccelY = params.scanAccelY = float(v.value(121).toDouble());
    params.fastWhiteScan = skipWhite;
    params.fastWhiteScanSpeed = std::min(params.maxSpeedX, rapidSpeed);
    params.plannerBlocks = thread ? int(thread->plannerBlocks) : 0;
    return true;
}

// Lists the axes the controller reported, so one without $103 gets no entry for A.
QMap<char, qint32> Protocol_GRBL::GetAxisStepSettings(const MachineSettingValues &values)
{
    QMap<char, qint32> out;
    const char letters[] = "XYZA";
    for (int a = 0; a < 4; ++a) {
        if (values.contains(100 + a))
            out[letters[a]] = 100 + a;
    }
    return out;
}

void Protocol_Marlin::GetMachineSettingsTable(MachineSettingTable &table)
{
    GetMarlinMachineSettingsTable(table);
}

bool Protocol_Marlin::ReadMachineSettings(MachineSettingValues &values)
{
    WaitWhileBusy(this);
    // Collecting must start before the command goes out, or the first lines of the report could be
    // missed. If the command fails it is switched off again.
    if (thread)
        thread->StartCollecting();
    if (!SendCommandWithTimeout(QByteArrayLiteral("M503 S0\n"), true)) {
        if (thread)
            thread->collectReplies = false;
        return false;
    }
    QThread::msleep(50);
    const QByteArray report = thread ? thread->CollectedReplies() : QByteArray();
    // Leaves a copy of the latest report on disk, replacing the one before. The values are parsed
    // from memory, so a file that cannot be opened does not fail the read.
    QFile file(SettingsFolder() + QStringLiteral("/Marlin_M503_name.gcode"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(report);
    MarlinReportToValues(report, values);
    return true;
}

bool Protocol_Marlin::WriteMachineSettings(const MachineSettingValues &values)
{
    bool allTaken = true;
    // The call stands left of && so that the remaining lines are still sent after one was refused;
    // the other way round, the first failure would skip them.
    for (const QByteArray &line : MarlinSettingLines(values, coordDecimals, *this))
        allTaken = SendCommandWithTimeout(line, true) && allTaken;
    // A refused line would leave a half-written set in RAM; storing it would make it
    // outlive the next reset, so the EEPROM keeps its last good state instead.
    if (!allTaken)
        return false;
    return SendCommandWithTimeout(QByteArrayLiteral("M500\n"), true);
}
