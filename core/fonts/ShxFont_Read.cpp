// Reading the four SHX file variants into the glyph table.

#include "core/fonts/ShxFont.h"

#include "core/base/GlobalFlags.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

enum class Kind { Shapes, BigFont, UniFont };

struct Signature
{
    const char *text;
    int minSize; // the file must be longer than this before the prefix is compared
    Kind kind;
};

const Signature kSignatures[] = {
    {"AutoCAD-86 shapes 1.0", 20, Kind::Shapes},
    {"AutoCAD-86 shapes 1.1", 20, Kind::Shapes},
    {"AutoCAD-86 bigfont 1.0", 21, Kind::BigFont},
    {"AutoCAD-86 unifont 1.0", 21, Kind::UniFont},
};

// The values index kErrors, so both lists must keep the same order.
enum Error {
    ErrUnknown,
    ErrTooLarge,
    ErrTooShort,
    ErrIndexPastEnd,
    ErrNamePastEnd,
    ErrIncomplete,
    ErrOffsetOutside,
    ErrTooManyGlyphs,
};

const char *const kErrors[] = {
    "Not an SHX font file (unknown signature)",
    "The SHX file is too large",
    "The SHX file is too short",
    "The SHX file is corrupt: its glyph index runs past the end of the file",
    "The SHX file is corrupt: its font name runs past the end of the file",
    "The SHX file is corrupt: incomplete data at character %1",
    "The SHX file is corrupt: a glyph definition lies outside the file",
    "The SHX file is corrupt: it claims more than 65535 glyphs or too much glyph data",
};

} // namespace

// Bounds-checked little-endian cursor over the file image.
struct ShxFont::Reader
{
    // Borrowed from the byte array given to Load, which must outlive the reader.
    const uchar *data = nullptr;
    qint64 size = 0;
    qint64 pos = 0;
    QString error;

    // Subtracting from size, after pos is known to be within it, keeps a large n from overflowing
    // the sum pos + n.
    bool Has(qint64 n) const { return n >= 0 && pos <= size && size - pos >= n; }
    // Neither U16At nor U32At checks bounds: the caller must have tested the size first. The bytes
    // 0x34 0x12 give 0x1234.
    quint16 U16At(qint64 at) const { return quint16(data[at] | (data[at + 1] << 8)); }
    quint32 U32At(qint64 at) const
    {
        // Each byte is widened before the shift, because a top byte of 0x80 or more shifted by 24
        // as an int would reach the sign bit.
        return quint32(data[at]) | (quint32(data[at + 1]) << 8) | (quint32(data[at + 2]) << 16)
               | (quint32(data[at + 3]) << 24);
    }
    bool ReadU16(quint16 &v)
    {
        if (!Has(2))
            return false;
        v = U16At(pos);
        pos += 2;
        return true;
    }
    bool ReadU32(quint32 &v)
    {
        if (!Has(4))
            return false;
        v = U32At(pos);
        pos += 4;
        return true;
    }
    // NUL-terminated text at the cursor; the cursor moves past the NUL.
    bool ReadCString(QByteArray &out)
    {
        if (pos >= size)
            return false;
        const void *nul = std::memchr(data + pos, 0, size_t(size - pos));
        if (!nul)
            return false;
        const qint64 end = static_cast<const uchar *>(nul) - data;
        out = QByteArray(reinterpret_cast<const char *>(data + pos), int(end - pos));
        pos = end + 1;
        return true;
    }
    QByteArray Bytes(qint64 at, qint64 n) const
    {
        return QByteArray(reinterpret_cast<const char *>(data + at), int(n));
    }
    // Returns false whatever the code, so that a reader can record the message and leave in one
    // statement. A negative arg leaves the text without substitution.
    bool Fail(int code, int arg = -1)
    {
        error = QString::fromLatin1(kErrors[code]);
        if (arg >= 0)
            error = error.arg(arg);
        return false;
    }
    bool FailIncomplete(int index)
    {
        qCDebug(lcKerfXpert).noquote()
            << QStringLiteral("--Error: Font file corrupt (incomplete data at character %1)")
                   .arg(index);
        return Fail(ErrIncomplete, index);
    }
};

void ShxFont::Table::AddCode(int code, int index)
{
    codes.insert(quint16(code), index);
}

// Turns the code map into a flat array with -1 for codes without a glyph. Codes 65 and 66 alone
// give 67 entries, the first 65 of them -1. It has to run after the last AddCode.
void ShxFont::Table::BuildLookup()
{
    lookup.clear();
    if (codes.isEmpty())
        return;
    lookup.assign(size_t(codes.lastKey()) + 1, -1);
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        lookup[it.key()] = it.value();
}

// Takes the name off the front of a definition: with the NUL at index 3, four bytes go and a
// length of 10 becomes 6. Call it once per glyph, since a second pass would cut at a zero byte of
// the remaining data.
void ShxFont::SplitGlyphName(ShxGlyph &glyph)
{
    const int nul = glyph.bytes.indexOf('\0');
    if (nul < 0)
        return;
    glyph.name = QString::fromUtf8(glyph.bytes.constData(), nul);
    glyph.bytes.remove(0, nul + 1);
    glyph.length -= nul + 1;
}

// Reads into a new table and publishes it only once a reader has succeeded. A failed load does not
// keep the former font: it leaves the empty table and zero metrics.
bool ShxFont::Load(const QByteArray &file, QString *error)
{
    Reader in;
    in.data = reinterpret_cast<const uchar *>(file.constData());
    in.size = file.size();
    in.pos = 0;

    auto table = std::make_shared<Table>();
    bool ok = false;
    if (in.size > MaxFileSize) {
        in.Fail(ErrTooLarge);
    } else {
        const Signature *sig = nullptr;
        for (const Signature &s : kSignatures) {
            const int n = int(std::strlen(s.text));
            if (in.size > s.minSize && file.startsWith(QByteArray::fromRawData(s.text, n))) {
                sig = &s;
                break;
            }
        }
        if (!sig)
            in.Fail(ErrUnknown);
        else if (sig->kind == Kind::Shapes)
            ok = LoadShapes(in, *table);
        else if (sig->kind == Kind::BigFont)
            ok = LoadBigFont(in, *table);
        else
            ok = LoadUniFont(in, *table);
    }

    if (!ok) {
        if (error)
            *error = in.error;
        m_table = EmptyTable();
        m_capHeight = m_descent = m_xWidth = 0.0f;
        return false;
    }
    // The lookup is complete before the table is shared, and the table is in place before
    // UpdateMetrics, which draws text with it.
    table->BuildLookup();
    m_table = std::move(table);
    UpdateMetrics();
    if (error)
        error->clear();
    return true;
}

// An index of code and length pairs comes first, then the definitions back to back in the same
// order, without offsets.
bool ShxFont::LoadShapes(Reader &in, Table &t)
{
    if (in.size < 30)
        return in.Fail(ErrTooShort);
    const int count = in.U16At(28);
    in.pos = 30;
    // The count comes from the file, so the reservation is capped by the four-byte entries that
    // could fit: 430 bytes allow 100, whatever the count says.
    t.glyphs.reserve(int(std::min<qint64>(count, (in.size - 30) / 4)));
    for (int k = 0; k < count; ++k) {
        quint16 code = 0, length = 0;
        if (!in.ReadU16(code) || !in.ReadU16(length))
            return in.Fail(ErrIndexPastEnd);
        ShxGlyph g;
        g.code = code;
        g.length = length;
        t.glyphs.append(g);
        t.AddCode(code, k);
    }

    int firstNamed = 0;
    // A leading entry with code 0 carries the font name. Reading the name moves the cursor to that
    // entry's own data, taken as four bytes whatever length the index gave.
    if (!t.glyphs.isEmpty() && t.glyphs[0].code == 0) {
        t.glyphs[0].length = 4;
        QByteArray name;
        if (!in.ReadCString(name))
            return in.Fail(ErrNamePastEnd);
        t.name = QString::fromUtf8(name);
        firstNamed = 1;
    }

    for (int k = 0; k < t.glyphs.size(); ++k) {
        ShxGlyph &g = t.glyphs[k];
        if (!in.Has(g.length))
            return in.FailIncomplete(k);
        g.bytes = in.Bytes(in.pos, g.length);
        in.pos += g.length;
    }
    // The leading font entry is left whole: a zero among its four bytes is not the end of a name.
    for (int k = firstNamed; k < t.glyphs.size(); ++k)
        SplitGlyphName(t.glyphs[k]);
    return true;
}

bool ShxFont::LoadBigFont(Reader &in, Table &t)
{
    if (in.size < 31)
        return in.Fail(ErrTooShort);
    const int ranges = in.U16At(29);
    in.pos = 31;
    if (!in.Has(qint64(ranges) * 4))
        return in.Fail(ErrIndexPastEnd);
    in.pos += qint64(ranges) * 4;

    qint64 indexEnd = -1; // the first definition's offset closes the index
    qint64 copied = 0;
    for (bool first = true;; first = false) {
        // With the first entry at 35 and its offset 59, entries are read at 35, 43 and 51; the
        // next would end past 59.
        if (!first && in.pos + 8 > indexEnd)
            break;
        quint16 code = 0, length = 0;
        quint32 offset = 0;
        if (!in.ReadU16(code) || !in.ReadU16(length) || !in.ReadU32(offset))
            return in.Fail(ErrIndexPastEnd);
        if (first) {
            indexEnd = offset;
            if (in.pos > indexEnd)
                break;
        }
        // Code 0 is accepted in the first entry alone.
        if (!first && code == 0)
            continue;
        // The sum is formed in 64 bits so that an offset near the 32-bit limit cannot wrap round
        // into the file.
        if (qint64(offset) >= in.size || qint64(offset) + length > in.size)
            return in.Fail(ErrOffsetOutside);
        // Entries may overlap: bound the glyphs and the bytes copied for them.
        copied += length;
        if (t.glyphs.size() >= 65535 || copied > MaxFileSize)
            return in.Fail(ErrTooManyGlyphs);
        ShxGlyph g;
        g.code = code;
        g.length = length;
        g.bytes = in.Bytes(offset, length);
        t.AddCode(code, t.glyphs.size());
        t.glyphs.append(g);
    }
    for (ShxGlyph &g : t.glyphs)
        SplitGlyphName(g);
    return true;
}

// Here each header stands directly before its data, so the file is read in one forward pass. The
// first entry differs: a length that is not used, the font name, then six bytes.
bool ShxFont::LoadUniFont(Reader &in, Table &t)
{
    if (in.size < 29)
        return in.Fail(ErrTooShort);
    const quint32 count = in.U32At(25);
    if (count > 65535)
        return in.Fail(ErrTooManyGlyphs);
    in.pos = 29;
    t.glyphs.reserve(int(std::min<qint64>(count, (in.size - 29) / 4 + 1)));

    if (count > 0) {
        quint16 ignoredLength = 0;
        QByteArray name;
        if (!in.ReadU16(ignoredLength))
            return in.Fail(ErrIndexPastEnd);
        if (!in.ReadCString(name))
            return in.Fail(ErrNamePastEnd);
        t.name = QString::fromLatin1(name);
        if (!in.Has(6))
            return in.FailIncomplete(0);
        ShxGlyph g;
        g.code = 0;
        g.length = 6;
        g.bytes = in.Bytes(in.pos, 6);
        in.pos += 6;
        t.AddCode(0, 0);
        t.glyphs.append(g);
    }
    for (int k = 1; k < int(count); ++k) {
        quint16 code = 0, length = 0;
        if (!in.ReadU16(code) || !in.ReadU16(length))
            return in.Fail(ErrIndexPastEnd);
        if (!in.Has(length))
            return in.FailIncomplete(k);
        ShxGlyph g;
        g.code = code;
        g.length = length;
        g.bytes = in.Bytes(in.pos, length);
        in.pos += length;
        t.AddCode(code, t.glyphs.size());
        t.glyphs.append(g);
    }
    for (int k = 1; k < t.glyphs.size(); ++k)
        SplitGlyphName(t.glyphs[k]);
    return true;
}
