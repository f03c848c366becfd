// Font state, size and the measuring operations (no path is built for measuring).

#include "core/fonts/ShxFont.h"

#include <cmath>

namespace {

// Glyph() returns a reference, so an index outside the table needs an object that outlives the
// call.
const ShxGlyph kNoGlyph;

} // namespace

// One empty table shared by all default-constructed fonts, which lets the accessors read m_table
// without a null check.
std::shared_ptr<const ShxFont::Table> ShxFont::EmptyTable()
{
    static const std::shared_ptr<const ShxFont::Table> empty =
        std::make_shared<const ShxFont::Table>();
    return empty;
}

ShxFont::ShxFont() : m_table(EmptyTable()) {}

bool ShxFont::IsEmpty() const
{
    return m_table->glyphs.isEmpty();
}

QString ShxFont::Name() const
{
    return m_table->name;
}

int ShxFont::GlyphCount() const
{
    return m_table->glyphs.size();
}

const ShxGlyph &ShxFont::Glyph(int index) const
{
    if (index < 0 || index >= m_table->glyphs.size())
        return kNoGlyph;
    return m_table->glyphs[index];
}

// The lookup vector is indexed by code; codes beyond its end are reported as missing, like those
// stored as -1.
int ShxFont::GlyphIndex(int code) const
{
    const std::vector<int> &lookup = m_table->lookup;
    if (code < 0 || size_t(code) >= lookup.size())
        return -1;
    return lookup[size_t(code)];
}

const QMap<quint16, int> &ShxFont::Codes() const
{
    return m_table->codes;
}

void ShxFont::SetSize(int size)
{
    if (size < 1)
        return;
    m_size = size;
    // Makes the cap height come out as size output units: cap height 20 and size 100 give scale 5.
    const float s = m_capHeight > 0.0f ? float(size) / m_capHeight : 1.0f;
    // A denormal cap height would give an infinite scale.
    m_scale = (std::isfinite(s) && s > 0.0f) ? s : 1.0f;
}

float ShxFont::SpacingStep() const
{
    // Letter spacing is in output units but the pen moves in glyph units: spacing 2 at scale 0.5
    // is a step of 4.
    return m_scale > 0.0f ? m_letterSpacing / m_scale : 0.0f;
}

float ShxFont::AdvanceOn(ShxPenState &st, const QString &text, int count, bool spacing) const
{
    const int n = (count < 0 || count > text.size()) ? text.size() : count;
    const float step = spacing ? SpacingStep() : 0.0f;
    const float start = st.pen.x;
    const QChar *chars = text.constData();
    for (int k = 0; k < n; ++k) {
        const int index = GlyphIndex(chars[k].unicode());
        // A character without a glyph adds neither advance nor spacing.
        if (index < 0)
            continue;
        RunTopGlyph(index, st, nullptr);
        // Spacing follows the last glyph too, so it is part of the total.
        st.pen.x += step;
    }
    return (st.pen.x - start) * m_scale;
}

float ShxFont::CharAdvance(QChar c)
{
    const Point2 saved = m_state.pen;
    const float advance = AdvanceOn(m_state, QString(c), -1, false);
    // Without this the next text would start where the measured character ended.
    m_state.pen = saved;
    return advance;
}

float ShxFont::TextAdvance(const QString &text, int count) const
{
    ShxPenState st = m_state;
    return AdvanceOn(st, text, count, true);
}

float ShxFont::MeasureCharAdvance(QChar c) const
{
    ShxPenState st = m_state;
    return AdvanceOn(st, QString(c), -1, false);
}

QVector<float> ShxFont::PrefixAdvances(const QString &text) const
{
    QVector<float> out;
    out.reserve(text.size());
    ShxPenState st = m_state;
    const float step = SpacingStep();
    const float start = st.pen.x;
    // Carries one state through the text, so each element equals TextAdvance of that many
    // characters. At scale 0.5 and step 2, glyph advances 10 and 6 give 6 and 10; a missing
    // character between them repeats the 6.
    for (const QChar c : text) {
        const int index = GlyphIndex(c.unicode());
        if (index >= 0) {
            RunTopGlyph(index, st, nullptr);
            st.pen.x += step;
        }
        out.append((st.pen.x - start) * m_scale);
    }
    return out;
}
