/*
 * Applies style and size settings to a font value and measures text for either kind of font. Each
 * measuring method branches on IsShx: a system font asks the Qt metrics object, while an SHX font
 * scales glyph units by Scale() or takes advances through m_cache. Metrics and cache belong to the
 * wrapper's own copy of the font, so changing the caller's KXFont later has no effect until a
 * wrapper is built or assigned from it.
 */
#include "core/fonts/KXFont.h"

#include <QFontMetrics>
#include <QFontMetricsF>

void KXFont::SetBold(bool bold)
{
    // ShxFont has no weight setting, so the call changes nothing for an SHX font.
    if (!IsShx())
        Font.setWeight(bold ? 75 : 50);
}

void KXFont::SetItalic(bool italic)
{
    if (!IsShx())
        Font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    Shx.SetItalic(italic);
}

void KXFont::SetLetterSpacing(QFont::SpacingType type, double spacing)
{
    if (!IsShx())
        Font.setLetterSpacing(type, spacing);
    // The type reaches only the QFont. ShxFont takes the number as output units, whatever the
    // type.
    Shx.SetLetterSpacing(float(spacing));
}

void KXFont::SetPixelSize(int size)
{
    // For an SHX font the size becomes the scaled cap height, and a size below 1 is ignored.
    if (IsShx())
        Shx.SetSize(size);
    else
        Font.setPixelSize(size);
}

float ShxAdvanceCache::Advance(const ShxFont &font, const QString &text, int count) const
{
    if (text.isEmpty())
        return 0.0f;
    // The same text again, or a leading part of it: answer from the prefixes. The same
    // string data needs no comparison, so a layout's per-glyph calls stay linear.
    const bool same = text.constData() == m_text.constData() && text.size() == m_text.size();
    const int n = (count <= 0 || count > text.size()) ? text.size() : count;
    // For "ABC" asked with counts 1, 2 and 3, the first call stores three prefixes and the others
    // read m_prefix[1] and m_prefix[2]. The font is not part of the key, so a cache must serve one
    // unchanged font.
    if (!same
        && (m_prefix.isEmpty() || text.size() > m_text.size() || !m_text.startsWith(text))) {
        // A new text measured whole needs no prefixes; its leading parts do.
        if (n == text.size())
            return font.TextAdvance(text);
        m_text = text;
        m_prefix = font.PrefixAdvances(text);
    }
    return m_prefix[n - 1];
}

namespace {

inline float StrikeHeight(const ShxFont &f)
{
    // Half the scaled cap height, with 1 as the fallback for a font without a cap height.
    const float h = f.Scale() * f.CapHeight() * 0.5f;
    return h > 0.0f ? h : 1.0f;
}

} // namespace

// ---- FontMeasure ----

template <class Metrics>
FontMeasure<Metrics>::FontMeasure(const KXFont &font) : IsShx(font.IsShx()), m_font(font)
{
    if (!IsShx)
        m_metrics = std::make_unique<Metrics>(m_font.Font);
}

// Defined here because the header only forward-declares the metrics classes, and unique_ptr needs
// the complete type to delete one.
template <class Metrics>
FontMeasure<Metrics>::~FontMeasure() = default;

// The unique_ptr cannot be copied, so the copy builds its own metrics from the font and starts
// with an empty cache.
template <class Metrics>
FontMeasure<Metrics>::FontMeasure(const FontMeasure &other) : FontMeasure(other.m_font)
{
}

template <class Metrics>
FontMeasure<Metrics> &FontMeasure<Metrics>::operator=(const FontMeasure &other)
{
    if (this != &other) {
        m_font = other.m_font;
        IsShx = other.IsShx;
        // Must follow the assignment of m_font, from which the new metrics are built.
        m_metrics.reset(IsShx ? nullptr : new Metrics(m_font.Font));
        m_cache = ShxAdvanceCache(); // its prefixes were the old font's
    }
    return *this;
}

template class FontMeasure<QFontMetrics>;
template class FontMeasure<QFontMetricsF>;

// ---- TextFont ----

int TextFont::Ascent() const
{
    if (!IsShx)
        return m_metrics->ascent();
    return qRound(m_font.Shx.Scale() * m_font.Shx.CapHeight());
}

float TextFont::AscentF() const
{
    // m_metrics holds integer metrics here, so the fractional ascent needs a QFontMetricsF built
    // for each call.
    if (!IsShx)
        return float(QFontMetricsF(m_font.Font).ascent());
    return m_font.Shx.Scale() * m_font.Shx.CapHeight();
}

int TextFont::CapHeight() const
{
    if (!IsShx)
        return m_metrics->capHeight();
    return qRound(m_font.Shx.Scale() * m_font.Shx.CapHeight());
}

int TextFont::Descent() const
{
    if (!IsShx)
        return m_metrics->descent();
    return qRound(m_font.Shx.Scale() * m_font.Shx.Descent());
}

int TextFont::Height() const
{
    if (!IsShx)
        return m_metrics->height();
    const float s = m_font.Shx.Scale();
    // Rounds the sum once: a descent of 2.4 and a cap height of 7.4 give 10, while Descent() +
    // Ascent() gives 9.
    return qRound(s * m_font.Shx.Descent() + s * m_font.Shx.CapHeight());
}

int TextFont::Advance(const QString &text, int count) const
{
    if (!IsShx)
        return m_metrics->horizontalAdvance(text, count);
    return qRound(m_cache.Advance(m_font.Shx, text, count));
}

int TextFont::CharAdvance(QChar c) const
{
    if (!IsShx)
        return m_metrics->horizontalAdvance(c);
    return qRound(m_font.Shx.MeasureCharAdvance(c));
}

int TextFont::TextWidth(const QString &text, int count) const
{
    // The width of the inked area, which can differ from the advance; an SHX font answers with its
    // advance instead.
    if (!IsShx)
        return m_metrics->tightBoundingRect(text.left(count)).width();
    return qRound(m_cache.Advance(m_font.Shx, text, count));
}

int TextFont::StrikeOutPos() const
{
    if (!IsShx)
        return m_metrics->strikeOutPos();
    return int(StrikeHeight(m_font.Shx) + 0.5f);
}

// ---- TextFontF ----

qreal TextFontF::Advance(const QString &text, int count) const
{
    if (!IsShx)
        return m_metrics->horizontalAdvance(text, count);
    return m_cache.Advance(m_font.Shx, text, count);
}

qreal TextFontF::CharAdvance(QChar c) const
{
    if (!IsShx)
        return m_metrics->horizontalAdvance(c);
    return m_font.Shx.MeasureCharAdvance(c);
}

qreal TextFontF::CapHeight() const
{
    if (!IsShx)
        return m_metrics->capHeight();
    return m_font.Shx.Scale() * m_font.Shx.CapHeight();
}

qreal TextFontF::LineSpacing() const
{
    if (!IsShx)
        return m_metrics->lineSpacing();
    const float s = m_font.Shx.Scale();
    const float c = m_font.Shx.CapHeight();
    const float d = m_font.Shx.Descent();
    // Line spacing is the height plus a tenth of it: cap height 20, descent 4 and scale 0.5 give
    // 12 + 1.2 = 13.2.
    const float tenth = float(0.1 * double((c + d) * s));
    return s * d + (s * c + tenth);
}

qreal TextFontF::StrikeOutPos() const
{
    if (!IsShx)
        return m_metrics->strikeOutPos();
    return StrikeHeight(m_font.Shx);
}

qreal TextFontF::TextWidth(const QString &text, int count) const
{
    if (!IsShx)
        return m_metrics->tightBoundingRect(text.left(count)).width();
    return Advance(text, count);
}

QVector<qreal> TextFontF::PrefixAdvances(const QString &text) const
{
    QVector<qreal> out;
    out.reserve(text.size());
    if (IsShx) {
        for (const float a : m_font.Shx.PrefixAdvances(text))
            out.append(a);
    } else {
        // Kerning and shaping make system-font prefixes non-additive: each is measured.
        for (int j = 0; j < text.size(); ++j)
            out.append(m_metrics->horizontalAdvance(text, j + 1));
    }
    return out;
}
