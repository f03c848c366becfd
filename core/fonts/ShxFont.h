#pragma once

// A compiled single-stroke shape font ("*.shx"): the glyph table read from the file, the
// metrics, the size settings and the state of the glyph interpreter.
//
// Glyph coordinates are glyph units, y up; output coordinates are glyph units times Scale().
// The glyph table is immutable once loaded and shared between copies, so copying a font is
// cheap and still behaves like a deep copy; the interpreter state is per copy.

#include "core/geometry/Point2.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class PathShape;
class ShxStrokeSink;

struct ShxGlyph
{
    qint32 code = 0;   // shape number (a 16-bit character code)
    qint32 length = 0; // definition bytes after the name has been split off
    QString name;
    QByteArray bytes;
};

// Pen, vector scale and position stack of the interpreter; not reset between glyphs.
struct ShxPenState
{
    float vectorScale = 1.0f;
    Point2 pen;
    QVector<Point2> stack;
    bool penDown = true;
};

class ShxFont
{
public:
    // Guards against hostile files: glyphs calling glyphs nest at most this deep, the
    // glyphs one top-level glyph calls run at most this many commands in all, the position
    // stack holds at most this many points, the vector scale never grows past
    // MaxVectorScale, and files above the size limit are refused.
    static constexpr int MaxCallDepth = 16;
    static constexpr int MaxCommandsPerGlyph = 8192;
    static constexpr int MaxStackDepth = 1024;
    static constexpr float MaxVectorScale = 1e6f;
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    ShxFont();

    // Reads a whole file image; on success sets the glyphs, codes, name and metrics. On
    // failure the font is left empty and error (when given) says why.
    bool Load(const QByteArray &file, QString *error = nullptr);
    bool IsEmpty() const;

    // The text's glyph strokes in output units; the caller owns the path.
    PathShape *BuildTextPath(const QString &text);
    // Advance in output units; this runs the interpreter on this font's own state (the pen
    // is restored, the vector scale and stack are not).
    float CharAdvance(QChar c);

    // The same measurements on a scratch copy of the interpreter state: the font is left
    // untouched. count < 0 means the whole text.
    float TextAdvance(const QString &text, int count = -1) const;
    float MeasureCharAdvance(QChar c) const;
    // Element j is the advance of the first j + 1 characters, in one pass over the text.
    QVector<float> PrefixAdvances(const QString &text) const;

    // Runs one glyph (by table index) into the path or the sink; a null target only moves
    // the pen. Indexes outside the table do nothing.
    void DrawGlyph(int index, PathShape *path);
    void DrawGlyph(int index, ShxStrokeSink *sink);

    void SetSize(int size);
    void SetItalic(bool italic) { m_italic = italic; }
    void SetLetterSpacing(float spacing) { m_letterSpacing = spacing; }

    float Scale() const { return m_scale; }
    float CapHeight() const { return m_capHeight; }
    float Descent() const { return m_descent; }
    float XWidth() const { return m_xWidth; }
    int Size() const { return m_size; }
    bool Italic() const { return m_italic; }
    float LetterSpacing() const { return m_letterSpacing; }

    QString Name() const;
    int GlyphCount() const;
    const ShxGlyph &Glyph(int index) const;
    // Table index of a character code, -1 when the font lacks it.
    int GlyphIndex(int code) const;
    // Ordered code map; a repeated shape number maps to its last glyph.
    const QMap<quint16, int> &Codes() const;

    const ShxPenState &PenState() const { return m_state; }

    // Moves the text before the first NUL of the definition into the name.
    static void SplitGlyphName(ShxGlyph &glyph);

private:
    struct Table
    {
        QString name;
        QVector<ShxGlyph> glyphs;
        QMap<quint16, int> codes;
        std::vector<int> lookup; // code -> index, -1 for none
        void AddCode(int code, int index);
        void BuildLookup();
    };
    struct Reader;
    static std::shared_ptr<const Table> EmptyTable();

    static bool LoadShapes(Reader &in, Table &t);
    static bool LoadBigFont(Reader &in, Table &t);
    static bool LoadUniFont(Reader &in, Table &t);
    void UpdateMetrics();

    // The interpreter proper; returns false when the budget of called glyphs ran out.
    bool RunGlyph(int index, ShxPenState &st, ShxStrokeSink *sink, int depth, int *active,
                  int &budget) const;
    void RunTopGlyph(int index, ShxPenState &st, ShxStrokeSink *sink) const;
    float AdvanceOn(ShxPenState &st, const QString &text, int count, bool spacing) const;
    float SpacingStep() const;

    std::shared_ptr<const Table> m_table;
    ShxPenState m_state;
    float m_capHeight = 0.0f;
    float m_descent = 0.0f;
    float m_xWidth = 0.0f;
    float m_letterSpacing = 0.0f;
    int m_size = 100;
    float m_scale = 1.0f;
    bool m_italic = false;
};
