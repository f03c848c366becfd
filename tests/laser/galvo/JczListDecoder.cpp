/*
 * Turns binary list packets into typed entries that tests can count, filter, compare as moves or
 * print. AddPacket() cuts a packet into 12-byte entries, looks up each code and puts the operand
 * into signed or microsecond form; the queries then walk the collected entries. Entries pile up
 * over successive packets in arrival order, so one decoder can hold a whole job. The board
 * emulator uses a fresh one for each packet.
 */
#include "tests/laser/galvo/JczListDecoder.h"

#include <QStringList>

namespace {

unsigned Word(const QByteArray &b, int at)
{
    return unsigned(static_cast<unsigned char>(b[at])) | (unsigned(static_cast<unsigned char>(b[at + 1])) << 8);
}

struct Row
{
    unsigned code;
    ListOp::Kind kind;
};

// The lookup from list word to kind. A new word needs a row here, and a case in AddPacket() if its
// operand is not simply the first argument.
const Row kRows[] = {
    {0x8001, ListOp::Jump},          {0x8002, ListOp::Nop},
    {0x8003, ListOp::Dot},           {0x8004, ListOp::Delay},
    {0x8005, ListOp::Mark},          {0x8006, ListOp::JumpSpeed},
    {0x8007, ListOp::LaserOnDelay},  {0x8008, ListOp::LaserOffDelay},
    {0x800A, ListOp::Period},        {0x800B, ListOp::PulseWidth},
    {0x800C, ListOp::MarkSpeed},     {0x800D, ListOp::JumpDelay},
    {0x800F, ListOp::CornerDelay},   {0x8011, ListOp::WritePort},
    {0x8012, ListOp::Power},         {0x801B, ListOp::FiberPeriod},
    {0x801C, ListOp::PointPower},    {0x801E, ListOp::FirstPulseKiller},
    {0x8021, ListOp::Oscillator},    {0x8026, ListOp::MopaPulse},
    {0x8051, ListOp::Begin},
};

} // namespace

bool JczListDecoder::AddPacket(const QByteArray &packet)
{
    if (packet.size() != 3072) {
        error = QStringLiteral("packet of %1 bytes").arg(packet.size());
        return false;
    }
    // Counted once the size is right, so a packet that fails on an unknown word is included.
    ++packets;
    for (int at = 0; at < 3072; at += 12) {
        ListOp op;
        op.code = Word(packet, at);
        for (int i = 0; i < 5; ++i)
            op.args[i] = Word(packet, at + 2 + 2 * i);
        for (const Row &r : kRows)
            if (r.code == op.code)
                op.kind = r.kind;
        switch (op.kind) {
        case ListOp::Jump:
        case ListOp::Mark:
            // Coordinates are sent with the centre at 0x8000: 0x8000 becomes 0, 0 becomes -32768
            // and 0xFFFF becomes 32767.
            op.x = int(op.args[0]) - 32768;
            op.y = int(op.args[1]) - 32768;
            op.value = long(op.args[3]);
            break;
        case ListOp::Delay:
        case ListOp::Dot:
        case ListOp::JumpDelay:
        case ListOp::CornerDelay:
            // These words count in units of 10 us, so 50 becomes 500.
            op.value = long(op.args[0]) * 10;
            break;
        case ListOp::LaserOnDelay:
        case ListOp::LaserOffDelay:
            // The sign travels in bit 15 of the second argument: 100 with 0x8000 gives -100.
            op.value = (op.args[1] & 0x8000) ? -long(op.args[0]) : long(op.args[0]);
            break;
        case ListOp::MopaPulse:
            op.value = long(op.args[1]);
            break;
        case ListOp::Unknown:
            error = QStringLiteral("unknown list word 0x%1").arg(op.code, 4, 16, QLatin1Char('0'));
            // Entries decoded before the unknown word stay in ops, so after a failure the list
            // ends just ahead of the bad entry.
            return false;
        default:
            op.value = long(op.args[0]);
            break;
        }
        ops.append(op);
    }
    return true;
}

// Stops at the first packet that fails; error then describes that one.
bool JczListDecoder::AddPackets(const QVector<QByteArray> &list)
{
    for (const QByteArray &p : list)
        if (!AddPacket(p))
            return false;
    return true;
}

int JczListDecoder::Count(ListOp::Kind kind) const
{
    int n = 0;
    for (const ListOp &op : ops)
        n += op.kind == kind;
    return n;
}

QVector<ListOp> JczListDecoder::OfKind(ListOp::Kind kind) const
{
    QVector<ListOp> out;
    for (const ListOp &op : ops)
        if (op.kind == kind)
            out.append(op);
    return out;
}

QVector<ListMove> JczListDecoder::Moves() const
{
    QVector<ListMove> out;
    for (const ListOp &op : ops)
        if (op.kind == ListOp::Jump || op.kind == ListOp::Mark)
            out.append({op.kind == ListOp::Mark, op.x, op.y});
    return out;
}

long long JczListDecoder::DelayMicroseconds() const
{
    long long us = 0;
    // Adds up explicit waits only. Jump and corner delays are settings that act on later moves, so
    // their values do not belong in the sum.
    for (const ListOp &op : ops)
        if (op.kind == ListOp::Delay || op.kind == ListOp::Dot)
            us += op.value;
    return us;
}

QVector<ListOp> JczListDecoder::WithoutPadding() const
{
    QVector<ListOp> out;
    for (const ListOp &op : ops)
        if (op.kind != ListOp::Nop)
            out.append(op);
    return out;
}

// One line for each entry, fit for comparing whole lists: "J 0 0", "M 100 0", "D 500". The rest
// show the code in hex and the value in decimal, so a jump speed of 837 reads "8006 837".
QString JczListDecoder::Text() const
{
    QStringList lines;
    for (const ListOp &op : WithoutPadding()) {
        switch (op.kind) {
        case ListOp::Jump: lines << QStringLiteral("J %1 %2").arg(op.x).arg(op.y); break;
        case ListOp::Mark: lines << QStringLiteral("M %1 %2").arg(op.x).arg(op.y); break;
        case ListOp::Delay: lines << QStringLiteral("D %1").arg(op.value); break;
        default: lines << QStringLiteral("%1 %2").arg(op.code, 4, 16).arg(op.value); break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}
