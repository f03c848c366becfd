/*
 * Turns TEXT, ATTRIB and MTEXT entities into text shapes, and holds the routines that interpret
 * their inline formatting codes. A reader gathers the strings and placement values, then takes
 * colour, font, style and height from the codes before the text is cleaned, because cleaning
 * removes them. ResolveFont and MeasureFont then supply a font and the factor that turns a height
 * of capitals into a shape height. Only the first font code of a text has an effect, as a shape
 * has one font. The Dxf... functions edit the string they are given in place or write through
 * reference arguments, and mostly leave a value alone when its code is absent.
 */
#include "translators/dxf/DXFTranslator.h"

#include "core/fonts/FontLibrary.h"
#include "core/geometry/DebugFlag.h"
#include "core/geometry/Rect2.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"
#include "translators/dxf/DxfLimits.h"
#include "translators/dxf/DxfTextCodes.h"
#include "translators/dxf/DxfValues_p.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr float kDegree = 0.017453292f;

const QString &StrippedLetters()
{
    static const QString letters = QStringLiteral("WHACcpQ");
    return letters;
}

// The code's number between its letter and the next ";", when there is one.
bool CodeNumber(const QString &text, const QString &code, double &number)
{
    const int at = text.indexOf(code);
    if (at < 0)
        return false;
    const int semi = text.indexOf(QLatin1Char(';'), at + 2);
    if (semi < 0)
        return false;
    bool ok = false;
    number = text.midRef(at + 2, semi - at - 2).toDouble(&ok);
    return ok && std::isfinite(number);
}

// The pair is used as scale factors, so the preferences can flip text along either axis; without
// preferences it stays as given.
Point2 MirrorPair(float x, float y)
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs ? prefs->MirrorPoint(Point2(x, y)) : Point2(x, y);
}

struct Metrics
{
    float capHeight, ascent, descent, lineHeight;
};

Metrics MeasureFont(const KXFont &font)
{
    KXFont copy = font;
    // Measuring at a fixed 100 pixels makes the results comparable between fonts; the readers
    // divide 100 by the cap height to scale the shape.
    copy.SetPixelSize(100);
    const TextFont measure(copy);
    Metrics m{float(measure.CapHeight()), float(measure.Ascent()), float(measure.Descent()),
              float(measure.Height())};
    // A font without a cap height measures as a usual one would.
    if (!(m.capHeight > 0))
        m.capHeight = 70.0f;
    if (!(m.lineHeight > 0))
        m.lineHeight = 100.0f;
    return m;
}

} // namespace

// Takes font name, bold and italic from the first "\f" code and deletes the codes it handles.
// "{\fArial|b1|i0|c0|p34;Text}" leaves "Text" with font Arial and bold set. Bold and italic are
// reset at the start, whereas fontName keeps the caller's value when no name is found.
void DxfParseFontCodes(QString &text, QString &fontName, bool &bold, bool &italic)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        text = text.mid(1, text.size() - 2);
    bold = italic = false;
    bool first = true;
    int codes = 0;
    for (int i = text.indexOf(QLatin1String("\\f"), 0, Qt::CaseInsensitive);
         i >= 0 && codes < kDxfMaxTextCodes;
         i = text.indexOf(QLatin1String("\\f"), i + 1, Qt::CaseInsensitive)) {
        const int semi = text.indexOf(QLatin1Char(';'), i + 2);
        // A code without its ";" stays in the text; the search moves on behind it.
        if (semi < 0)
            continue;
        ++codes;
        const QString body = text.mid(i + 2, semi - i - 2);
        qCDebug(lcKerfXpert) << body;
        for (const QString &part : body.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("b0") || part == QLatin1String("i0"))
                continue;
            if (part == QLatin1String("b1")) {
                if (first)
                    bold = true;
            } else if (part == QLatin1String("i1")) {
                if (first)
                    italic = true;
            } else if (part.startsWith(QLatin1Char('c')) || part.startsWith(QLatin1Char('p'))) {
                continue;
            } else if (first) {
                fontName = part;
                qCDebug(lcKerfXpert) << "Font:" << part;
            }
        }
        text.remove(i, semi - i + 1);
        // Later codes are still removed from the text but no longer change the font or style.
        first = false;
    }
}

// Unwraps brace groups one at a time and cleans each through DxfParseFontCodes.
// "{\fArial|b1;A}{\fTimes|i1;B}" becomes "AB" in bold Arial. Text without a complete group is
// parsed as a whole, so codes outside braces count in that case.
void DxfProcessBraceGroups(QString &text, QString &fontName, bool &bold, bool &italic)
{
    bool any = false;
    int from = 0;
    for (int groups = 0; groups < kDxfMaxTextCodes; ++groups) {
        int start = -1;
        for (int i = from; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('{') && (i == 0 || text.at(i - 1) != QLatin1Char('\\'))) {
                start = i;
                break;
            }
        if (start < 0)
            break;
        int end = -1;
        // A group ends at the next unescaped closing brace; nesting is not tracked, so an inner
        // opening brace remains inside the group.
        for (int i = start + 1; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('}') && text.at(i - 1) != QLatin1Char('\\')) {
                end = i;
                break;
            }
        if (end < 0)
            break;
        QString group = text.mid(start, end - start + 1);
        if (!any) {
            DxfParseFontCodes(group, fontName, bold, italic);
        } else {
            // The style of later groups goes into throwaway variables, because the shape takes a
            // single font.
            QString name;
            bool b = false, it = false;
            DxfParseFontCodes(group, name, b, it);
        }
        text.replace(start, end - start + 1, group);
        any = true;
        // The group has lost its braces by now, so the search resumes just past its start in the
        // shortened text.
        from = start + 1;
    }
    if (!any)
        DxfParseFontCodes(text, fontName, bold, italic);
}

void DxfApplyColorCode(const QString &text, QColor &colour)
{
    const int at = text.indexOf(QLatin1String("\\c"));
    if (at < 0)
        return;
    const int semi = text.indexOf(QLatin1Char(';'), at + 2);
    if (semi < 0)
        return;
    bool ok = false;
    const int value = text.midRef(at + 2, semi - at - 2).toInt(&ok);
    // Red sits in the lowest byte and blue in the third: 255 is pure red, 16711680 pure blue. The
    // colour is left alone when the number does not parse.
    if (ok)
        colour = QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff, 255);
}

// Replaces the entity's height with the first "\H" value, taken as it stands without the unit
// mapping of Len(). A relative form such as "\H2x;" does not parse and changes nothing.
void DxfApplyHeightCode(const QString &text, float &height)
{
    double v = 0;
    if (CodeNumber(text, QStringLiteral("\\H"), v))
        height = float(v);
}

void DxfStripCode(QChar letter, QString &text)
{
    const QString code = QStringLiteral("\\") + letter;
    // Searches from the start each time because a removal can join a backslash to a following
    // letter. Each round takes out at least the backslash and the letter, so the loop ends.
    // Without a ";" the rest of the text goes with the code.
    for (int at = text.indexOf(code); at >= 0; at = text.indexOf(code)) {
        const int semi = text.indexOf(QLatin1Char(';'), at + 2);
        text.remove(at, semi < 0 ? text.size() - at : semi - at + 1);
    }
}

// Gives the result of DxfStripCode for each letter in turn, but in one pass per letter instead of
// shifting the text at every removal.
void DxfStripCodes(const QString &letters, QString &text)
{
    QString out;
    for (const QChar letter : letters) {
        if (!text.contains(letter))
            continue;
        out.clear();
        out.reserve(text.size());
        const int n = text.size();
        for (int i = 0; i < n;) {
            const QChar c = text.at(i);
            // A code also forms where a removal brings a backslash and the letter together.
            if (c == letter && !out.isEmpty() && out.at(out.size() - 1) == QLatin1Char('\\')) {
                out.chop(1);
                const int semi = text.indexOf(QLatin1Char(';'), i + 1);
                i = semi < 0 ? n : semi + 1;
                continue;
            }
            out.append(c);
            ++i;
        }
        text.swap(out);
    }
}

// Returns 0 for left, 1 for centre and 2 for right, matching alignH, or -1 without a match. It has
// to see the raw codes, so ReadMText calls it before DxfCleanMText.
int DxfMTextJustification(const QString &text)
{
    struct Rule
    {
        QRegularExpression pattern;
        int result;
        const char *message;
    };
    // Compiled once and tried in this order, so the explicit alignment codes win over the
    // positioning ones. The last two need a decimal point: "\pi12.5;" matches, "\pi12;" does not.
    static const Rule rules[] = {
        {QRegularExpression(QStringLiteral("\\\\pxql;")), 0, "xrec left found:"},
        {QRegularExpression(QStringLiteral("\\\\pxqc;")), 1, "xrec centered found:"},
        {QRegularExpression(QStringLiteral("\\\\pxqr;")), 2, "xrec right found:"},
        {QRegularExpression(QStringLiteral("\\\\W[0-9]+\\.[0-9]+; ")), 1,
         "AC1015 positioning found:"},
        {QRegularExpression(QStringLiteral("\\\\pi[0-9]+\\.[0-9]+;")), 1,
         "AC1018 positioning found:"},
    };
    for (const Rule &rule : rules)
        if (rule.pattern.match(text).hasMatch()) {
            qCDebug(lcKerfXpert) << rule.message << text;
            return rule.result;
        }
    qCDebug(lcKerfXpert) << "No position found";
    return -1;
}

void DxfReplaceSpecialCodes(QString &text)
{
    if (!text.contains(QLatin1String("%%")))
        return;
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n;) {
        // A code needs two percent signs and a character after them; anything shorter is copied as
        // it is.
        if (text.at(i) != QLatin1Char('%') || i + 2 >= n || text.at(i + 1) != QLatin1Char('%')) {
            out.append(text.at(i++));
            continue;
        }
        const QChar c = text.at(i + 2).toLower();
        if (c == QLatin1Char('c')) {
            out.append(QChar(0x00D8));
        } else if (c == QLatin1Char('d')) {
            out.append(QChar(0x00B0));
        } else if (c == QLatin1Char('p')) {
            out.append(QChar(0x00B1));
        } else if (c == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
        } else if (c == QLatin1Char('u') || c == QLatin1Char('o') || c == QLatin1Char('k')) {
            // Underline, overline and strike-through switches: the outline has no such lines.
        } else if (c.isDigit()) {
            int code = 0, digits = 0;
            // At most three digits belong to the code: "%%0651" gives character 65, "A", followed
            // by a plain "1". A code of zero adds nothing.
            while (digits < 3 && i + 2 + digits < n && text.at(i + 2 + digits).isDigit())
                code = code * 10 + text.at(i + 2 + digits++).digitValue();
            if (code > 0)
                out.append(QChar(ushort(code)));
            i += 2 + digits;
            continue;
        } else {
            // An unknown code loses nothing: one "%" is copied and the scan moves on by a single
            // character, so "%%x" comes out unchanged.
            out.append(text.at(i++));
            continue;
        }
        i += 3;
    }
    text.swap(out);
}

namespace {

// A stacked fraction after its "\S": upper part, separator, lower part, up to the ";".
// "1/2" and the diagonal "1#2" read as 1/2; the tolerance or power form "1^2" puts the two
// parts side by side. A backslash takes the next character as it is.
int AppendStack(const QString &text, int i, QString &out)
{
    QString upper, lower;
    QChar separator;
    const int n = text.size();
    for (; i < n; ++i) {
        QChar c = text.at(i);
        if (c == QLatin1Char(';')) {
            ++i;
            break;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            c = text.at(++i);
        } else if (separator.isNull()
                   && (c == QLatin1Char('/') || c == QLatin1Char('#') || c == QLatin1Char('^'))) {
            separator = c;
            // "^ " is how the format writes a literal caret.
            if (c == QLatin1Char('^') && i + 1 < n && text.at(i + 1) == QLatin1Char(' '))
                ++i;
            continue;
        }
        (separator.isNull() ? upper : lower).append(c);
    }
    // "1^2" gives "1 2", and a tolerance with one part empty adds no stray blank. Without a
    // separator the upper part holds everything.
    out += upper;
    if (separator == QLatin1Char('^')) {
        if (!upper.isEmpty() && !lower.isEmpty())
            out += QLatin1Char(' ');
    } else if (!separator.isNull()) {
        out += QLatin1Char('/');
    }
    out += lower;
    return i;
}

// Checks the length first so that the character access stays in range, and accepts ASCII digits
// alone, since QChar's own digit test admits other scripts.
bool HexDigits(const QString &text, int at, int count)
{
    if (at + count > text.size())
        return false;
    for (int k = at; k < at + count; ++k)
    {
        const ushort u = text.at(k).unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

} // namespace

// Resolves what is left after the valued codes are stripped, in a single pass into a new string.
// What an escape produces is therefore not read again: two backslashes and a "~" give a backslash
// and a "~", not a blank.
void DxfResolveEscapes(QString &text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{') || c == QLatin1Char('}')) {
            // What brace groups leave: "{}" and "{ }" go whole, a lone brace by itself.
            if (c == QLatin1Char('{') && text.midRef(i, 3) == QLatin1String("{ }"))
                i += 3;
            else
                ++i;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break; // a backslash that ends the text
        const QChar code = text.at(i + 1);
        // From here on i stands behind the code letter, and the cases below move it past their
        // arguments.
        i += 2;
        switch (code.unicode()) {
        case '\\':
        case '{':
        case '}':
            out.append(code);
            break;
        case '~':
            // Text shapes never wrap, so a plain blank keeps the words together.
            out.append(QLatin1Char(' '));
            break;
        case 'N':
            out.append(QLatin1Char('\n')); // a column break
            break;
        case 'S':
            i = AppendStack(text, i, out);
            break;
        case 'U':
            // \U+XXXX: a character by its code point.
            if (i < n && text.at(i) == QLatin1Char('+') && HexDigits(text, i + 1, 4)) {
                const ushort u = ushort(text.mid(i + 1, 4).toUInt(nullptr, 16));
                if (u != 0)
                    out.append(QChar(u));
                i += 5;
            }
            break;
        case 'M':
            // \M+nXXXX: a character of a double-byte code page, which has no mapping here.
            if (i < n && text.at(i) == QLatin1Char('+') && HexDigits(text, i + 1, 5))
                i += 6;
            break;
        case 'A': case 'C': case 'c': case 'F': case 'f': case 'H': case 'Q': case 'T':
        case 'W': case 'p': {
            // Codes that run to a ";"; without one only the code letter goes.
            const int semi = text.indexOf(QLatin1Char(';'), i);
            if (semi >= 0)
                i = semi + 1;
            break;
        }
        default:
            // Switches without a value (underline, overline, strike-through, \X) and codes
            // this reader does not know: the code goes, the text stays.
            break;
        }
    }
    text.swap(out);
}

QString DxfCleanMText(const QString &raw, bool streaming)
{
    QString text = raw;
    // Comes first, because DxfResolveEscapes has no case for "\P" and would drop the line break.
    // The match is case-sensitive, so the paragraph code "\p" is left for the stripping.
    text.replace(QLatin1String("\\P"), QStringLiteral("\n"));
    if (streaming) {
        DxfStripCodes(StrippedLetters(), text);
    } else {
        for (const QChar letter : StrippedLetters())
            DxfStripCode(letter, text);
    }
    DxfResolveEscapes(text);
    return text;
}

// Tries the requested font, then the default one, then the application's own. An extension decides
// which library is searched: ".shx" names go to the SHX fonts, ".ttf" and ".otf" to the system
// fonts, and names without one to both, system first. A KXFont with an empty name stands for "not
// found", and the last fallback can still return one.
KXFont DXFTranslator::ResolveFont(const QString &requested) const
{
    const FontLibrary &library = FontLibrary::Global();
    const Prefs *prefs = Prefs::Singleton();
    const QString defaultName = prefs ? prefs->DefaultFontName : QStringLiteral("Arial");
    auto combined = [&library](const QString &name) -> KXFont {
        if (const KXFont *f = library.FindSystemFont(name))
            return *f;
        if (const KXFont *f = library.FindShxFont(name))
            return *f;
        return KXFont();
    };
    const QString name = requested.isEmpty() ? defaultName : requested;
    const QString lower = name.toLower();
    KXFont found;
    if (lower.endsWith(QLatin1String(".shx"))) {
        const QString base = lower.left(lower.size() - 4);
        if (const KXFont *f = library.FindShxFont(base))
            found = *f;
    } else if (lower.endsWith(QLatin1String(".ttf")) || lower.endsWith(QLatin1String(".otf"))) {
        const QString base = lower.left(lower.size() - 4);
        if (const KXFont *f = library.FindSystemFont(base))
            found = *f;
    } else if (library.HasSystemFont(name) || library.HasShxFont(name)) {
        found = combined(name);
    }
    if (!found.Name.isEmpty())
        return found;
    if (library.HasSystemFont(defaultName) || library.HasShxFont(defaultName))
        return combined(defaultName);
    return combined(QFont().family());
}

void DXFTranslator::ReadText()
{
    ReadTextEntity(false);
}

void DXFTranslator::ReadAttrib()
{
    ReadTextEntity(true);
}

// Serves TEXT and ATTRIB, which differ in the vertical alignment code, in repeated alignment codes
// and in the choice of anchor.
void DXFTranslator::ReadTextEntity(bool attrib)
{
    QString text, style = QStringLiteral("STANDARD");
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, height = 0;
    float width = 1, rotation = 0;
    int horizontal = 0, vertical = 0, have = 0;
    bool second = false, seenH = false, seenV = false, geometry = false;
    const int verticalCode = attrib ? 74 : 73;
    int code = 0;
    QByteArray value;
    while (NextGeometryPair(code, value, geometry)) {
        // Tested ahead of the switch because the code depends on the entity. An ATTRIB keeps the
        // first alignment value it meets, a TEXT the last.
        if (code == verticalCode) {
            if (!attrib || !seenV)
                vertical = DxfInt(value);
            seenV = true;
            continue;
        }
        switch (code) {
        case 1: text += QString::fromUtf8(value); have |= 1; break;
        case 3: text += QString::fromUtf8(value); break;
        case 7: style = QString::fromUtf8(value).toUpper(); break;
        case 10: x1 = X(DxfDouble(value)); have |= 2; break;
        case 20: y1 = Y(DxfDouble(value)); have |= 4; break;
        case 11: x2 = X(DxfDouble(value)); second = true; break;
        case 21: y2 = Y(DxfDouble(value)); second = true; break;
        case 40: height = Len(DxfDouble(value)); have |= 8; break;
        case 41: width = DxfFloat(value); break;
        case 50: rotation = DxfFloat(value); break;
        case 71: break;
        case 72:
            if (!attrib || !seenH)
                horizontal = DxfInt(value);
            seenH = true;
            break;
        default: ApplyCommonCode(code, value); break;
        }
    }
    if (!entityVisible || !currentGroup)
        return;
    // Text from code 1, both coordinates of the first point and the height are required; code 3
    // text alone does not suffice.
    if (have != 15) {
        NoteLeftOut(attrib ? "ATTRIB" : "TEXT");
        return;
    }

    XForm r;
    XForm::SetRotation(r, -rotation * kDegree);
    const Point2 mirror = MirrorPair(width, 1.0f);
    XForm s;
    XForm::Scale(s, mirror);
    XForm xf = XForm::Multiply(s, r);
    int alignH = horizontal;
    const Point2 first{float(x1), float(y1)}, other{float(x2), float(y2)};
    Point2 anchor = first;
    if (attrib) {
        if ((horizontal != 0 || vertical != 0) && second)
            anchor = other;
    } else if (horizontal == 4) {
        alignH = 1;
        anchor = second ? other : first;
    } else if (horizontal != 0 || vertical != 0) {
        anchor = second ? other : first;
    }
    XForm::SetTranslation(xf, anchor);

    DxfApplyColorCode(text, currentColour);
    auto *shape = new TextShape;
    shape->weld = false;
    BeginShape(shape);
    QString fontName;
    const auto st = textStyles.find(style);
    // The style supplies a starting font name, the family before the file; a font code in the text
    // overrides it below.
    if (st != textStyles.end())
        fontName = st->second.fontFamily.isEmpty() ? st->second.fontFile.toLower()
                                                    : st->second.fontFamily;
    bool bold = false, italic = false;
    DxfProcessBraceGroups(text, fontName, bold, italic);
    float h = float(height);
    DxfApplyHeightCode(text, h);
    // Runs after the formatting codes have been read, so characters it produces are not mistaken
    // for braces or backslashes.
    DxfReplaceSpecialCodes(text);

    shape->alignH = alignH >= 0 && alignH <= 2 ? alignH : 0;
    shape->alignV = vertical == 2 ? 1 : vertical == 3 ? 0 : 2;
    shape->font = ResolveFont(fontName);
    shape->bold = bold;
    shape->italic = italic;
    const Metrics m = MeasureFont(shape->font);
    // The file gives the height of capitals, the shape wants the full size: with a cap height of
    // 70, a height of 7 becomes 10.
    shape->height = 100.0f / m.capHeight * h;
    float v = 0;
    // Shift as a fraction of the line height. With ascent 90, descent 20 and line height 110,
    // middle gives -20/110 and top -70/110, so top-aligned text moves by about 0.64 of its height.
    // Baseline text stays put.
    if (shape->alignV == 1)
        v = (m.ascent - m.lineHeight) / m.lineHeight;
    else if (shape->alignV == 0)
        v = (m.descent - m.ascent) / m.lineHeight;
    XForm::Translate(xf, Point2(0, -v * shape->height));
    if (text.isEmpty() || !FiniteXForm(xf)) {
        EndShape(shape, false);
        return;
    }
    shape->SetXForm(xf);
    shape->SetText(text);
    EndShape(shape, true);
}

// Reads a multi-line text, which may take its string from an extension record. The anchor is first
// worked out from the reference width and line count, then corrected by the shape's real bounds
// unless a dictionary handle was given.
void DXFTranslator::ReadMText()
{
    QString text, style, dictionary;
    double x = 0, y = 0, height = 0, width = 0;
    float dx = 1, dy = 0, rotation = 0, spacing = 0;
    int attachment = 0, have = 0;
    bool ended = false;
    int code = 0;
    QByteArray value;
    while (!ended && NextEntityPair(code, value)) {
        // Ends the reading early, so that codes behind it cannot overwrite the values already
        // gathered.
        if (code == 101)
            break;
        switch (code) {
        case 1: text += QString::fromUtf8(value); have |= 1; break;
        case 3: text += QString::fromUtf8(value); break;
        case 7: style = QString::fromUtf8(value).toUpper(); break;
        case 10: x = X(DxfDouble(value)); have |= 2; break;
        case 20: y = Y(DxfDouble(value)); have |= 4; break;
        // Direction vector and rotation angle exclude each other; whichever comes later resets the
        // other to its neutral value.
        case 11: dx = DxfFloat(value); rotation = 0; break;
        case 21: dy = DxfFloat(value); rotation = 0; break;
        case 40: height = Len(DxfDouble(value)); have |= 8; break;
        case 41: width = Len(DxfDouble(value)); have |= 16; break;
        // Turns a line spacing factor into extra space relative to the text height: 1 gives 0, 2
        // gives 1.375.
        case 44: spacing = (DxfFloat(value) - 1.0f) * 1.375f; break;
        case 50: rotation = DxfFloat(value); dx = 1; dy = 0; break;
        case 71: attachment = DxfInt(value); have |= 32; break;
        case 72: break; // drawing direction, not used
        case 102: {
            QString handle;
            bool kept = true;
            // Reads up to the closing 102 and keeps the last 360 handle. If the input or the
            // section ends first, the handle is discarded and the outer loop stops.
            while (true) {
                const qint64 mark = Mark();
                if (!ReadPair(code, value)) {
                    kept = false;
                    break;
                }
                if (code == 102)
                    break;
                if (code == 0 && value == "ENDSEC") {
                    Rewind(mark); // the section loop still meets its end
                    kept = false;
                    break;
                }
                if (code == 360)
                    handle = QString::fromUtf8(value);
            }
            if (kept)
                dictionary = handle;
            ended = !kept;
            break;
        }
        default: ApplyCommonCode(code, value); break;
        }
    }
    // The drawing direction (72) is unused; without a reference width (41) the text is not
    // wrapped (width 0) and without an attachment point (71) it hangs from its top left, as
    // the format's defaults say.
    if (!entityVisible || !currentGroup)
        return;
    if ((have & 15) != 15) {
        NoteLeftOut("MTEXT");
        return;
    }
    if (!(have & 32))
        attachment = 1;
    // Attachment points outside 1 to 9 are taken as the nearest one.
    attachment = qBound(1, attachment, 9);

    DxfApplyColorCode(text, currentColour);
    auto *shape = new TextShape;
    shape->weld = false;
    BeginShape(shape);

    // The result is in degrees. A vector (0,1) gives 360 - 90 = 270, the same direction as the -90
    // that comes from a rotation of 90. The vector (1,0) is the neutral value, so the rotation
    // decides then.
    const float a = (dx != 1.0f || dy != 0.0f)
                        ? (6.2831855f - float(std::atan2(dy, dx))) * 57.29578f
                        : -rotation;
    XForm r;
    if (a != 0.0f)
        XForm::SetRotation(r, a * kDegree);
    const Point2 insertion{float(x), float(y)};
    XForm::SetTranslation(r, insertion);

    if (!dictionary.isEmpty()) {
        const auto d = mtextDictionaries.find(dictionary);
        if (d != mtextDictionaries.end()) {
            // The handle leads through the dictionary to a record; if either lookup fails, the
            // text of codes 1 and 3 stays. The colour was already taken from that text, while
            // width, font and height come from the replacement.
            const auto record = xrecordTexts.find(d->second);
            if (record != xrecordTexts.end() && !record->second.isEmpty()) {
                text = record->second;
                qCDebug(lcKerfXpert) << "MTEXT using xrecord raw string instead of code 1 string";
            }
        }
    }

    QString fontName;
    float styleWidth = 1.0f;
    const auto st = style.isEmpty() ? textStyles.end() : textStyles.find(style);
    if (st != textStyles.end()) {
        fontName = st->second.fontFamily.isEmpty() ? st->second.fontFile.toLower()
                                                    : st->second.fontFamily;
        styleWidth = st->second.widthFactor;
    }
    double w = 1;
    // Set again because CodeNumber may leave another value behind when it fails.
    if (!CodeNumber(text, QStringLiteral("\\W"), w))
        w = 1;
    const Point2 m2 = MirrorPair(float(w) * styleWidth, 1.0f);
    XForm s;
    XForm::Scale(s, m2);
    const XForm t = XForm::Multiply(s, r);

    bool bold = false, italic = false;
    DxfProcessBraceGroups(text, fontName, bold, italic);
    float h = float(height);
    DxfApplyHeightCode(text, h);

    // Attachment points run row by row from the top left: 6 gives column 2 and row 1, the middle
    // right.
    shape->alignH = (attachment - 1) % 3;
    shape->alignV = (attachment - 1) / 3;
    shape->font = ResolveFont(fontName);
    shape->bold = bold;
    shape->italic = italic;
    const Metrics m = MeasureFont(shape->font);

    // Has to count before DxfCleanMText turns "\P" into line breaks. Lines made by other means are
    // not included.
    const int lines = text.count(QLatin1String("\\P")) + 1;
    shape->height = h * 100.0f / m.capHeight;
    shape->lineSpacing = spacing * 100.0f;
    // Three lines of height 10 with spacing 0.5 make 3 * 10 + 2 * 5 = 40. A single line counts as
    // 0, as its height is already covered by h below.
    const float total = lines > 1 ? lines * shape->height
                                        + (lines - 1) * shape->height * spacing
                                  : 0.0f;
    float v = 0;
    if (shape->alignV == 0)
        v = -h - total;
    else if (shape->alignV == 1)
        v = 0.5f * (h - total);
    // Offset from the insertion point to the aligned edge: the justification picks a place in the
    // reference width, the attachment is then subtracted. Right-justified text of width 100
    // attached at the centre gives 100 - 50 = 50.
    double e = 0;
    const int justification = DxfMTextJustification(text);
    switch (justification) {
    case 0: shape->alignH = 0; e = 0; break;
    case 1: shape->alignH = 1; e = width / 2; break;
    case 2: shape->alignH = 2; e = width; break;
    default:
        qCDebug(lcKerfXpert) << "UNHANDLED JUSTIFICATION:" << justification;
        e = 0;
        break;
    }
    switch (attachment % 3) {
    case 0: e -= width; break;
    case 2: e -= width / 2; break;
    default: break;
    }
    // The row has been turned into v above; keeping it as an alignment too would apply it twice.
    shape->alignV = 2;
    const XForm xf =
        XForm::Multiply(XForm::FromTranslation(Point2(float(e) * m2.x, v * m2.y)), t);

    text = DxfCleanMText(text);
    // Follows the cleaning so that a character such as "%%092", a backslash, is not read as the
    // start of a code.
    DxfReplaceSpecialCodes(text);
    if (text.isEmpty() || !FiniteXForm(xf)) {
        EndShape(shape, false);
        return;
    }
    shape->SetXForm(xf);
    shape->SetText(text);
    // Bounds needs the text and transform set just above. The shift puts the attachment point of
    // the real bounds on the insertion point, whatever e and v gave; the top row takes the larger
    // y. A handle skips this even when its lookup found no text.
    if (dictionary.isEmpty()) {
        const Rect2 b = shape->Bounds();
        const int hc = (attachment - 1) % 3, kc = (attachment - 1) / 3;
        const float ax = b.x + (hc == 0 ? 0.0f : hc == 1 ? b.width / 2 : b.width);
        const float ay = b.y + (kc == 0 ? b.height : kc == 1 ? b.height / 2 : 0.0f);
        shape->Translate(Point2(insertion.x - ax, insertion.y - ay));
    }
    EndShape(shape, true);
}
