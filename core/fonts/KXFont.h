#pragma once

// The font value of the program (a system font or an SHX vector font) and the measuring
// wrappers that answer without the caller asking which kind it holds.

#include "core/fonts/ShxFont.h"

#include <QFont>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <memory>

class QFontMetrics;
class QFontMetricsF;

// Prefix advances of the last SHX text measured, so that a layout asking for the first
// j + 1 characters of the same text for every j stays linear. Not shared between threads.
class ShxAdvanceCache
{
public:
    // Advance of the first count characters (count <= 0: all) of text.
    float Advance(const ShxFont &font, const QString &text, int count) const;

private:
    mutable QString m_text;
    mutable QVector<float> m_prefix;
};

struct KXFont
{
    // Bit 1 of Flags: an SHX font; only Shx is used then, else only Font.
    static constexpr int ShxFlag = 2;

    int Flags = 0;
    QString Family; // shown to the user
    QString Name;   // the library files the font under its lower-cased form
    QFont Font;
    ShxFont Shx;

    bool IsShx() const { return (Flags & ShxFlag) != 0; }

    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetLetterSpacing(QFont::SpacingType type, double spacing);
    void SetPixelSize(int size);
};

Q_DECLARE_METATYPE(KXFont)

// What both measuring wrappers hold: the font, Qt metrics (Metrics: QFontMetrics or
// QFontMetricsF) for a system font, none for an SHX one, and the SHX advance cache.
template <class Metrics>
class FontMeasure
{
public:
    explicit FontMeasure(const KXFont &font);
    ~FontMeasure();
    FontMeasure(const FontMeasure &other);
    FontMeasure &operator=(const FontMeasure &other);

    bool IsShx;

    const KXFont &Font() const { return m_font; }

protected:
    KXFont m_font;
    std::unique_ptr<Metrics> m_metrics;
    ShxAdvanceCache m_cache;
};

extern template class FontMeasure<QFontMetrics>;
extern template class FontMeasure<QFontMetricsF>;

// Integer measurements. SHX measurements never move the wrapper's font: they run on a
// scratch copy of the interpreter state; text advances come from ShxAdvanceCache. For SHX
// fonts a count <= 0 means the whole text; for system fonts Qt's rules apply (0 is empty,
// negative is all).
class TextFont : public FontMeasure<QFontMetrics>
{
public:
    using FontMeasure<QFontMetrics>::FontMeasure;

    int Ascent() const;
    float AscentF() const;
    int CapHeight() const;
    int Descent() const;
    int Height() const;
    int Advance(const QString &text, int count = -1) const;
    int CharAdvance(QChar c) const;
    int TextWidth(const QString &text, int count = -1) const;
    int StrikeOutPos() const;
};

// Floating-point measurements, with the same rules as TextFont.
class TextFontF : public FontMeasure<QFontMetricsF>
{
public:
    using FontMeasure<QFontMetricsF>::FontMeasure;

    qreal Advance(const QString &text, int count = -1) const;
    qreal CharAdvance(QChar c) const;
    qreal CapHeight() const;
    qreal LineSpacing() const;
    qreal StrikeOutPos() const;
    qreal TextWidth(const QString &text, int count = -1) const;
    // Element j is Advance (first j + 1 characters), computed in one pass over the text.
    QVector<qreal> PrefixAdvances(const QString &text) const;
};
