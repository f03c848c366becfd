/*
 * Turns a job byte stream into commands and replays them, per controller family, into moves. The
 * stream is split first; a family decoder then walks the commands in order, keeping position,
 * power, scale and layer in a State that is copied into a Move at each motion command. A setting
 * therefore affects just the moves after it. Checksums are worked out from the raw bytes along the
 * way, and a motion code that cannot be read is noted in Job::error without ending the walk.
 */
#include "DspJobDecoder.h"

namespace dspdecode {

QList<QByteArray> SplitCommands(const QByteArray &bytes)
{
    QList<QByteArray> out;
    for (char c : bytes) {
        // The empty check gives operand bytes ahead of the first code a command of their own.
        // Every command thus holds at least one byte, which is why the decoders can read c[0]
        // without a size check.
        if ((quint8(c) & 0x80) || out.isEmpty())
            out.append(QByteArray());
        out.last().append(c);
    }
    return out;
}

// The caller must supply five readable bytes. Five groups make 35 bits, so the top three fall off
// the unsigned shift, and negatives come back through the cast: 0F 7F 7F 74 24 gives -1500.
qint32 Number5(const char *b)
{
    quint32 v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | quint8(b[i]);
    return qint32(v);
}

qint32 Number14(const char *b)
{
    // Bit 13 is the sign: 7F 7F first reads as 16383, and taking off 0x4000 leaves -1.
    int v = (quint8(b[0]) << 7) | quint8(b[1]);
    if (v & 0x2000)
        v -= 0x4000;
    return v;
}

int Unsigned14(const char *b)
{
    return (quint8(b[0]) << 7) | quint8(b[1]);
}

float Percent(const char *b)
{
    // The full 14-bit value 16383 becomes 100, so 8192 reads as about 50.
    return float(Unsigned14(b)) / 163.83f;
}

QList<QByteArray> Find(const Job &job, const QByteArray &prefix)
{
    QList<QByteArray> out;
    for (const QByteArray &c : job.commands)
        if (c.startsWith(prefix))
            out.append(c);
    return out;
}

namespace {

struct State
{
    Job job;
    qint32 x = 0, y = 0;
    float power = 0.0f;
    float scale = 1.0f;
    int layer = -1;

    void Add(bool cut)
    {
        Move m;
        m.cut = cut;
        m.x = x;
        m.y = y;
        m.power = power;
        m.scale = scale;
        m.layer = layer;
        job.moves.push_back(m);
    }
    void Fail(const QByteArray &c)
    {
        if (job.error.isEmpty())
            job.error = QStringLiteral("cannot read ") + QString::fromLatin1(c.toHex(' '));
    }
};

// The shared move codes: absolute (5-group pairs) and relative (14-bit) forms.
bool Moves(State &s, const QByteArray &c, quint8 travelAbs, quint8 cutAbs,
           quint8 travelRel, quint8 cutRel)
{
    const quint8 code = quint8(c[0]);
    const char *o = c.constData() + 1;
    const int n = c.size() - 1;
    if ((code == travelAbs || code == cutAbs) && n == 10) {
        s.x = Number5(o);
        s.y = Number5(o + 5);
        const bool cut = code == cutAbs;
        if (cut)
            ++s.job.absoluteCuts;
        s.Add(cut);
        return true;
    }
    // A base of 0 switches that relative family off. Otherwise three codes in a row belong to it:
    // with base 0xA9, code 0xAA is kind 1 and moves x alone. A wrong operand count returns false,
    // which lets the caller record the command as unreadable.
    for (quint8 base : {travelRel, cutRel}) {
        if (base == 0 || code < base || code > base + 2)
            continue;
        const int kind = code - base; // 0 both, 1 x only, 2 y only
        if ((kind == 0 && n != 4) || (kind != 0 && n != 2))
            return false;
        if (kind == 0) {
            s.x += Number14(o);
            s.y += Number14(o + 2);
        } else if (kind == 1) {
            s.x += Number14(o);
        } else {
            s.y += Number14(o);
        }
        const bool cut = base == cutRel;
        if (cut)
            ++s.job.relativeCuts;
        s.Add(cut);
        return true;
    }
    return false;
}

Job DecodeRuida(const QByteArray &bytes)
{
    State s;
    s.job.commands = SplitCommands(bytes);
    qint64 sum = 0;
    for (const QByteArray &c : s.job.commands) {
        const quint8 code = quint8(c[0]);
        // The comparison comes before this command's own bytes join the sum, so the checksum
        // covers what precedes it, plus 0xD7.
        if (code == 0xE5 && c.size() == 7 && quint8(c[1]) == 0x05) {
            s.job.checksumFound = true;
            s.job.checksumOk = Number5(c.constData() + 2) == qint32(quint32(sum + 0xD7));
        }
        for (char b : c)
            sum += quint8(b);
        if (Moves(s, c, 0x88, 0xA8, 0x89, 0xA9))
            continue;
        if (code == 0xCA && c.size() == 3 && quint8(c[1]) == 0x02)
            s.layer = quint8(c[2]);
        else if (code == 0xC6 && c.size() == 4 && quint8(c[1]) == 0x02)
            s.power = Percent(c.constData() + 2);
        else if (code == 0xC1 && c.size() == 4 && quint8(c[1]) == 0x10) // six-laser models
            s.power = Percent(c.constData() + 2);
        else if (code == 0xC7 && c.size() == 3)
            s.scale = float(Unsigned14(c.constData() + 1)) / 16383.0f;
        else if (code == 0xDA && c.size() == 14 && c[1] == 0x01 && c[2] == 0x06 && c[3] == 0x20)
            s.job.cutLengthMm = Number5(c.constData() + 4);
        else if (code >= 0x80 && code <= 0x8F && code != 0x80)
            s.Fail(c);
        else if (code >= 0xA0 && code <= 0xAF)
            s.Fail(c);
    }
    return s.job;
}

Job DecodeTrocen(const QByteArray &bytes)
{
    State s;
    s.job.commands = SplitCommands(bytes);
    int offset = 0;
    qint64 sum = 0;
    for (const QByteArray &c : s.job.commands) {
        const quint8 code = quint8(c[0]);
        if (code == 0xD8 && c.size() == 7 && c[1] == 0x10) {
            s.job.checksumFound = true;
            s.job.checksumOk = Number5(c.constData() + 2) == qint32(quint32(sum));
        }
        // The offset runs over the whole stream, not one command, so the first four bytes stay out
        // of the sum however they are split. Adding after the check above keeps the checksum
        // command out of its own sum.
        for (int i = 0; i < c.size(); ++i, ++offset)
            if (offset >= 4)
                sum += quint8(c[i]);
        if (code == 0xE8 && c.size() == 7 && c[1] == 0x05)
            s.job.moveCountField = Number5(c.constData() + 2);
        if (code == 0x80 && c.size() == 11) {
            s.x = Number5(c.constData() + 1);
            s.y = Number5(c.constData() + 6);
            s.Add(false);
            continue;
        }
        // The zero bases leave relative travel out; A1 to A3 are the relative cuts.
        if (Moves(s, c, 0x00, 0xA0, 0x00, 0xA1))
            continue;
        if (code == 0xCB && c.size() == 4 && c[1] == 0x02)
            s.layer = Number14(c.constData() + 2);
        else if (code == 0xC9 && c.size() == 4 && c[1] == 0x02)
            s.power = Percent(c.constData() + 2);
        else if (code == 0xC7 && c.size() == 3)
            s.scale = float(Unsigned14(c.constData() + 1)) / 16383.0f;
        else if (code >= 0xA0 && code <= 0xA3)
            s.Fail(c);
    }
    return s.job;
}

Job DecodeTopwisdom(const QByteArray &bytes)
{
    State s;
    s.job.commands = SplitCommands(bytes);
    if (bytes.size() >= 6)
        s.job.lengthField = Number5(bytes.constData() + 1);
    const int at = bytes.lastIndexOf(QByteArray::fromHex("e302"));
    // The check command counts only when exactly two bytes follow its code and end the stream.
    if (at > 17 && at + 4 == bytes.size()) {
        quint8 c = 0xEF;
        for (int i = 17; i < at; ++i)
            c ^= quint8(bytes[i]);
        s.job.checksumFound = true;
        // An eight-bit XOR does not fit one 7-bit operand, so it is compared as its top bit and
        // then the low seven: 0xEF would be 01 6F.
        s.job.checksumOk = quint8(bytes[at + 2]) == (c >> 7) && quint8(bytes[at + 3]) == (c & 0x7F);
    }
    for (const QByteArray &c : s.job.commands) {
        const quint8 code = quint8(c[0]);
        if (code == 0x80 && c.size() == 11) {
            s.x = Number5(c.constData() + 1);
            s.y = Number5(c.constData() + 6);
            s.Add(false);
            continue;
        }
        if (Moves(s, c, 0x00, 0xA0, 0x00, 0xA1))
            continue;
        if (code == 0xE0 && c.size() >= 4 && c[1] == 0x11)
            s.layer = Number14(c.constData() + 2);
        else if (code == 0xC0 && c.size() == 4 && c[1] == 0x02)
            s.power = Percent(c.constData() + 2);
        else if (code == 0xC1 && c.size() == 3)
            s.scale = float(Unsigned14(c.constData() + 1)) / 16383.0f;
        else if (code >= 0xA0 && code <= 0xA3)
            s.Fail(c);
    }
    return s.job;
}

} // namespace

Job Decode(Family family, const QByteArray &bytes)
{
    switch (family) {
    case Family::Ruida: return DecodeRuida(bytes);
    case Family::Trocen: return DecodeTrocen(bytes);
    case Family::Topwisdom: return DecodeTopwisdom(bytes);
    }
    // Reached only by a value outside the enumerators; the job is then empty, with its fields at
    // their defaults.
    return {};
}

} // namespace dspdecode
