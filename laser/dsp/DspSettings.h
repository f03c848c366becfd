#pragma once

#include "CoreGui/laser/MachineSetting.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// Registers read or written, in order: (address, value).
using RegisterValueList = QVector<QPair<quint16, qint32>>;

// A controller kind's settings: the rows the editor shows and how each row maps onto the
// registers. Whole-register rows scale the register; word registers carry fields.
class DspSettingsLayout
{
public:
    enum FieldKind { Bit, BitChoice, Shifted, Masked, AxisIndex };
    struct Field
    {
        quint16 reg;
        qint32 selector;
        FieldKind kind;
        int shift;
    };

    MachineSettingTable table;

    // --- building, in display order ---
    void Heading(qint32 id, const char *label);
    void Real(quint16 reg, const char *label, double minimum, double maximum, int decimals,
              double scale);
    void Whole(quint16 reg, const char *label, double minimum, double maximum, double scale = 1.0);
    // A field row; labels may be given as text when built from parts.
    void OnOff(quint16 reg, qint32 selector, const QString &label, FieldKind kind = Bit,
               int shift = 0);
    void Choice(quint16 reg, qint32 selector, const QString &label,
                const QVector<MachineSettingChoice> &choices, FieldKind kind, int shift = 0);
    // A field that no row shows but the read still reports (Ruida axis words).
    void HiddenField(quint16 reg, qint32 selector, FieldKind kind, int shift = 0);
    // A whole-register row whose value is register >> shift (write: value << shift).
    void ShiftedWhole(quint16 reg, const char *label, const QVector<MachineSettingChoice> &choices,
                      int shift);
    void SetWordOrder(const QVector<quint16> &order) { words = order; }
    // Fields of a word that the write accepts besides the rows' own.
    void AcceptAnyMasked(quint16 reg) { anyMasked.append(reg); }

    // --- conversions ---
    void ToValues(const RegisterValueList &registers, MachineSettingValues &values) const;
    // false with a readable reason when a value does not fit its register or a field
    // comes without the raw word of its register.
    bool ToRegisters(const MachineSettingValues &values, RegisterValueList &out,
                     QString &error) const;
    bool IsWord(quint16 reg) const { return words.contains(reg); }

private:
    struct Scale
    {
        double scale;
        bool integer;
        int shift;
    };
    QMap<quint16, Scale> scales;
    QVector<Field> fields;
    QVector<quint16> words;
    QVector<quint16> anyMasked;
    const Field *FindField(quint16 reg, qint32 selector) const;
};

struct MotionSimParams;
class Protocol;

namespace DspSettings {
// Speeds and the smaller of each axis acceleration and the cutting acceleration (0x0202),
// after resetting the record. false when a register is missing; the fields set stay.
bool MotionLimits(const MachineSettingValues &values, MotionSimParams &params);
// The write list of the values; a value that cannot be written posts its reason and
// gives false.
bool WriteList(Protocol *protocol, const DspSettingsLayout &layout, const MachineSettingValues &values,
               RegisterValueList &out);
// A device's setting registers read and named by layout; false when the read fails.
template <class Device>
bool ReadValues(Device &device, const DspSettingsLayout &layout, MachineSettingValues &values)
{
    RegisterValueList registers;
    if (!device.ReadSettingRegisters(registers))
        return false;
    values.clear();
    layout.ToValues(registers, values);
    return true;
}
// The values written to a device's setting registers (see WriteList).
template <class Device>
bool WriteValues(Device &device, const DspSettingsLayout &layout, const MachineSettingValues &values)
{
    RegisterValueList registers;
    return WriteList(&device, layout, values, registers) && device.WriteSettingRegisters(registers);
}
// The 9-byte records <tag> 01 <address> <value> of a batched register reply, from offset on.
void ParseRecords(const QByteArray &reply, int offset, quint8 tag, RegisterValueList &out);
// Asks each register with <tag> 00 <address>, after the packet's head bytes.
void AppendReads(QByteArray &packet, quint8 tag, const QVector<quint16> &registers);

// A row of each axis group: a bit of the axis word (base register)...
struct AxisBit
{
    enum Kind { Edge, Direction, OnOff };
    qint32 mask;
    const char *label;
    Kind kind;
};
// ...or a register at base + offset.
struct AxisReal
{
    int offset;
    const char *label;
    double minimum, maximum;
    int decimals;
    double scale;
};
// One group per axis (X, Y, Z, U, V: the first count), the axis word at 0x0020 + 0x10 * axis,
// each label led by the axis letter: the bit rows, then the register rows.
void AppendAxisGroups(DspSettingsLayout &layout, int count, const QVector<AxisBit> &bits,
                      const QVector<AxisReal> &reals);
// The register list of the scanning-offset table and statistics helpers.
QString HoursText(qint64 seconds);
} // namespace DspSettings

// The step-length setting of each axis present in the values: X 0x0021, Y 0x0031, Z 0x0041,
// U 0x0051, and V 0x0061 where the controller has it.
QMap<char, qint32> DspAxisStepSettings(const MachineSettingValues &values, bool withV);
