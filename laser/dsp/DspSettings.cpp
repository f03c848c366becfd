#include "laser/dsp/DspSettings.h"

#include "CoreGui/laser/Protocol.h"
#include "jobs/MotionSimParams.h"
#include "laser/dsp/DspNumbers.h"

#include <QCoreApplication>

#include <cmath>

namespace DspSettings {
QString HoursText(qint64 s)
{
    return QString::asprintf("%d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
}

void AppendAxisGroups(DspSettingsLayout &s, int count, const QVector<AxisBit> &bits,
                      const QVector<AxisReal> &reals)
{
    const QVector<MachineSettingChoice> negPos{{0, QCoreApplication::translate("RuidaProtocol", "Negative")}, {1, QCoreApplication::translate("RuidaProtocol", "Positive")}};
    const QVector<MachineSettingChoice> edges{{0, QCoreApplication::translate("RuidaProtocol", "Falling Edge")}, {1, QCoreApplication::translate("RuidaProtocol", "Rising Edge")}};
    const char letters[5] = {'X', 'Y', 'Z', 'U', 'V'};
    const char *groups[5] = {"X Axis Settings", "Y Axis Settings", "Z Axis Settings",
                             "U Axis Settings", "V Axis Settings"};
    for (int a = 0; a < qMin(count, 5); ++a) {
        const quint16 b = quint16(0x0020 + 0x10 * a);
        const QString A = QString(QLatin1Char(letters[a])) + QLatin1Char(' ');
        s.Heading(-1, groups[a]);
        for (const AxisBit &bit : bits) {
            if (bit.kind == AxisBit::OnOff)
                s.OnOff(b, bit.mask, A + QCoreApplication::translate("RuidaProtocol", bit.label));
            else
                s.Choice(b, bit.mask, A + QCoreApplication::translate("RuidaProtocol", bit.label), bit.kind == AxisBit::Edge ? edges : negPos,
                         DspSettingsLayout::BitChoice);
        }
        for (const AxisReal &r : reals) {
            s.Real(quint16(b + r.offset), r.label, r.minimum, r.maximum, r.decimals, r.scale);
            s.table.last().label = A + s.table.last().label;
        }
    }
}

bool MotionLimits(const MachineSettingValues &v, MotionSimParams &params)
{
    params = MotionSimParams();
    auto f = [&v](quint16 reg) { return v.value(reg).toFloat(); };
    if (!v.contains(0x0023) || !v.contains(0x0033) || !v.contains(0x0005))
        return false;
    params.maxSpeedX = f(0x0023);
    params.maxSpeedY = f(0x0033);
    params.rapidSpeed = f(0x0005);
    if (!v.contains(0x0202) || !v.contains(0x0025) || !v.contains(0x0035))
        return false;
    params.maxAccelX = qMin(f(0x0025), f(0x0202));
    params.maxAccelY = qMin(f(0x0035), f(0x0202));
    return true;
}

bool WriteList(Protocol *protocol, const DspSettingsLayout &layout, const MachineSettingValues &values,
               RegisterValueList &out)
{
    QString error;
    if (layout.ToRegisters(values, out, error))
        return true;
    protocol->PostMessage(error, 0);
    return false;
}

void ParseRecords(const QByteArray &reply, int offset, quint8 tag, RegisterValueList &out)
{
    for (int at = offset; at + 4 <= reply.size();) {
        if (quint8(reply[at]) == tag && quint8(reply[at + 1]) == 0x01 && at + 9 <= reply.size()) {
            const quint16 reg = quint16(quint8(reply[at + 2]) << 8 | quint8(reply[at + 3]));
            out.append({reg, DecodeNumber5(reply, at + 4)});
            at += 9;
        } else {
            at += 4;
        }
    }
}

void AppendReads(QByteArray &packet, quint8 tag, const QVector<quint16> &registers)
{
    for (quint16 reg : registers) {
        packet.append(char(tag));
        packet.append('\0');
        PutWord16(packet, reg);
    }
}

} // namespace DspSettings

void DspSettingsLayout::Heading(qint32 id, const char *label)
{
    MachineSettingDef d;
    d.id = id;
    d.label = QCoreApplication::translate("RuidaProtocol", label);
    d.type = MachineSettingDef::Heading;
    table.append(d);
}

void DspSettingsLayout::Real(quint16 reg, const char *label, double minimum, double maximum,
                           int decimals, double scale)
{
    MachineSettingDef d;
    d.id = reg;
    d.label = QCoreApplication::translate("RuidaProtocol", label);
    d.type = MachineSettingDef::Real;
    d.minimum = minimum;
    d.maximum = maximum;
    d.decimals = decimals;
    table.append(d);
    scales.insert(reg, {scale, false, 0});
}

void DspSettingsLayout::Whole(quint16 reg, const char *label, double minimum, double maximum,
                            double scale)
{
    MachineSettingDef d;
    d.id = reg;
    d.label = QCoreApplication::translate("RuidaProtocol", label);
    d.type = MachineSettingDef::Integer;
    d.minimum = minimum;
    d.maximum = maximum;
    table.append(d);
    scales.insert(reg, {scale, scale == 1.0, 0});
}

void DspSettingsLayout::OnOff(quint16 reg, qint32 selector, const QString &label, FieldKind kind,
                            int shift)
{
    MachineSettingDef d;
    d.id = qint32(reg) * 65536 + selector;
    d.label = label;
    d.type = MachineSettingDef::Bool;
    table.append(d);
    HiddenField(reg, selector, kind, shift);
}

void DspSettingsLayout::Choice(quint16 reg, qint32 selector, const QString &label,
                             const QVector<MachineSettingChoice> &choices, FieldKind kind,
                             int shift)
{
    MachineSettingDef d;
    d.id = qint32(reg) * 65536 + selector;
    d.label = label;
    d.type = MachineSettingDef::Choice;
    d.choices = choices;
    table.append(d);
    HiddenField(reg, selector, kind, shift);
}

void DspSettingsLayout::HiddenField(quint16 reg, qint32 selector, FieldKind kind, int shift)
{
    if (!FindField(reg, selector))
        fields.append({reg, selector, kind, shift});
}

void DspSettingsLayout::ShiftedWhole(quint16 reg, const char *label,
                                   const QVector<MachineSettingChoice> &choices, int shift)
{
    MachineSettingDef d;
    d.id = reg;
    d.label = QCoreApplication::translate("RuidaProtocol", label);
    d.type = MachineSettingDef::Choice;
    d.choices = choices;
    table.append(d);
    scales.insert(reg, {1.0, true, shift});
}

const DspSettingsLayout::Field *DspSettingsLayout::FindField(quint16 reg, qint32 selector) const
{
    for (const Field &f : fields)
        if (f.reg == reg && f.selector == selector)
            return &f;
    return nullptr;
}

void DspSettingsLayout::ToValues(const RegisterValueList &registers,
                               MachineSettingValues &values) const
{
    for (const auto &pair : registers) {
        const quint16 reg = pair.first;
        const qint32 v = pair.second;
        const auto s = scales.find(reg);
        if (s != scales.end()) {
            if (s->shift)
                values.insert(reg, qint32(quint32(v) >> s->shift));
            else if (s->integer)
                values.insert(reg, v);
            else
                values.insert(reg, double(v) / s->scale);
        }
        if (!IsWord(reg))
            continue;
        values.insert(reg, v);
        for (const Field &f : fields) {
            if (f.reg != reg)
                continue;
            const qint32 key = qint32(reg) * 65536 + f.selector;
            switch (f.kind) {
            case Bit: values.insert(key, bool(v & f.selector)); break;
            case BitChoice: values.insert(key, (v & f.selector) ? 1 : 0); break;
            case Shifted: values.insert(key, qint32((v & f.selector) >> f.shift)); break;
            case Masked: values.insert(key, qint32(v & f.selector)); break;
            case AxisIndex: values.insert(key, bool(v & (1 << (7 + f.selector)))); break;
            }
        }
    }
}

bool DspSettingsLayout::ToRegisters(const MachineSettingValues &values, RegisterValueList &out,
                                  QString &error) const
{
    out.clear();
    QMap<quint16, qint32> wordTable;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() < 0 || it.key() > 0xFFFF)
            continue;
        const quint16 reg = quint16(it.key());
        const auto s = scales.find(reg);
        if (s != scales.end()) {
            double scaled = 0.0;
            if (s->shift)
                scaled = it.value().toDouble() * double(1 << s->shift);
            else if (s->integer)
                scaled = double(it.value().toLongLong());
            else
                scaled = std::trunc(it.value().toDouble() * s->scale);
            if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) {
                error = QCoreApplication::translate("RuidaProtocol", "The value %1 of register 0x%2 does not fit in the "
                                        "controller's 32 bits.")
                            .arg(it.value().toString())
                            .arg(reg, 4, 16, QLatin1Char('0'));
                return false;
            }
            out.append({reg, qint32(scaled)});
        } else if (IsWord(reg)) {
            wordTable.insert(reg, qint32(it.value().toLongLong()));
        }
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (it.key() <= 0xFFFF)
            continue;
        const quint16 reg = quint16(it.key() / 65536);
        const qint32 selector = it.key() % 65536;
        if (!IsWord(reg))
            continue;
        const Field *f = FindField(reg, selector);
        const bool masked = !f && anyMasked.contains(reg);
        if (!f && !masked)
            continue;
        if (!wordTable.contains(reg)) {
            // Without the register's own word the other bits would be lost.
            error = QCoreApplication::translate("RuidaProtocol", "The setting 0x%1 came without the value of its register.")
                        .arg(it.key(), 8, 16, QLatin1Char('0'));
            return false;
        }
        qint32 word = wordTable.value(reg);
        const qint64 v = it.value().toLongLong();
        const bool on = it.value().toBool() || v != 0;
        const FieldKind kind = masked ? Masked : f->kind;
        switch (kind) {
        case Bit:
        case BitChoice: word = on ? (word | selector) : (word & ~selector); break;
        case AxisIndex: {
            const qint32 bit = 1 << (7 + selector);
            word = on ? (word | bit) : (word & ~bit);
            break;
        }
        case Shifted: word = qint32(v << f->shift) | (word & ~selector); break;
        case Masked: word = qint32(v) | (word & ~selector); break;
        }
        wordTable.insert(reg, word);
    }
    for (quint16 reg : words)
        if (wordTable.contains(reg))
            out.append({reg, wordTable.value(reg)});
    return true;
}

QMap<char, qint32> DspAxisStepSettings(const MachineSettingValues &values, bool withV)
{
    QMap<char, qint32> out;
    const char letters[5] = {'X', 'Y', 'Z', 'U', 'V'};
    for (int i = 0; i < (withV ? 5 : 4); ++i) {
        const qint32 id = 0x0021 + 0x10 * i;
        if (values.contains(id))
            out.insert(letters[i], id);
    }
    return out;
}
