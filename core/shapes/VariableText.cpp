/*
 * Turns the stored text into the string that is measured and drawn. DisplayText picks an expansion
 * by variableKind and applies the forced upper case last. The CSV and serial forms share one
 * number, the global current value plus this text's own offset, so several texts can show
 * consecutive records in one pass. Both formatters scan the pattern once and carry a small state
 * from character to character.
 */
#include "core/base/GlobalFlags.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"

#include <QDateTime>

namespace {

// variableKind holds these numbers and is stored in project files, so existing values must not be
// renumbered.
enum VariableKind { Kind_None = 0, Kind_DateTime = 1, Kind_Csv = 2, Kind_Serial = 3, Kind_Cut = 4 };

} // namespace

QString TextShape::DisplayText() const
{
    QString out = text;
    if (EvaluateVariableText) {
        const int n = VariableTextData::Global().current + variableOffset;
        switch (variableKind) {
        // The clock is read on every call, so two calls can return different strings.
        case Kind_DateTime: out = QDateTime::currentDateTime().toString(text); break;
        case Kind_Csv: out = FormatCsvFields(text, n); break;
        case Kind_Serial: out = FormatSerial(text, n); break;
        case Kind_Cut: out = ExpandVariableText(text); break;
        default: break;
        }
    }
    return forceCase ? out.toUpper() : out;
}

// A percent sign followed by digits names a column counted from 0, and a doubled one gives a
// literal percent sign: "%0-%1" joins the first two fields, "%%1" gives "%1". A single percent
// sign before other text, or at the end, is dropped.
QString TextShape::FormatCsvFields(const QString &pattern, int record)
{
    const VariableTextData &data = VariableTextData::Global();
    QString out;
    bool percent = false;
    const int len = pattern.size();
    for (int i = 0; i < len; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%')) {
            if (percent)
                out += c;
            percent = !percent;
        } else if (c.isDigit() && c.unicode() < 128) {
            if (!percent) {
                out += c;
                continue;
            }
            int j = i;
            // Takes the whole run of digits, so "%12" is column 12 and not column 1 followed by a
            // 2. Digits of other scripts are copied as text.
            while (j < len && pattern.at(j).unicode() < 128 && pattern.at(j).isDigit())
                ++j;
            bool ok = false;
            const int column = pattern.mid(i, j - i).toInt(&ok);
            // The dashes appear only when the number does not fit an int. A column outside the row
            // gives an empty string.
            out += ok ? data.Field(record, column) : QStringLiteral("---");
            percent = false;
            i = j - 1;
        } else {
            out += c;
            percent = false;
        }
    }
    return out;
}

namespace {

// Quoted text from the character after the opening quote: up to the next quote or the end;
// two quotes with nothing between them give one. Returns the index of the closing quote.
int ReadQuoted(const QString &format, int i, QString &out)
{
    const int close = format.indexOf(QLatin1Char('\''), i + 1);
    // Without a closing quote the rest of the format is literal, and the returned size ends the
    // caller's loop.
    const int stop = close < 0 ? format.size() : close;
    if (stop == i + 1)
        out += QLatin1Char('\'');
    else
        out += format.midRef(i + 1, stop - i - 1);
    return stop;
}

} // namespace

// A run of d is decimal, h or H hexadecimal, and the run length is the width. With 7, "ddd" gives
// "7" and "0ddd" gives "007"; with 1234, "ddd" gives "234". Literal d, h or H must stand in
// quotes, as in "'Week 'd".
QString TextShape::FormatSerial(const QString &format, int value)
{
    QString out;
    bool zeroPending = false;
    bool numberWritten = false;
    const int len = format.size();
    for (int i = 0; i < len; ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            if (zeroPending)
                out += QLatin1Char('0');
            zeroPending = false;
            i = ReadQuoted(format, i, out);
        } else if (c == QLatin1Char('0')) {
            if (zeroPending)
                out += QLatin1Char('0');
            // A zero is held back until the next character shows whether it asks for padding or is
            // text. Only the last zero of a run is held: "00ddd" with 7 gives "0007".
            zeroPending = true;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('h') || c == QLatin1Char('H')) {
            // One number per format: a second run, as in "d/d", replaces the whole result by this
            // message.
            if (numberWritten)
                return QStringLiteral("bad serial format");
            int j = i;
            while (j < len && format.at(j) == c)
                ++j;
            const int width = j - i;
            QString number = c == QLatin1Char('d') ? QString::number(value)
                                                   : QString::number(value, 16);
            if (c == QLatin1Char('H'))
                number = number.toUpper();
            // A single letter is the plain number; longer runs keep the last digits.
            if (width > 1 && number.size() > width)
                number = number.right(width);
            else if (number.size() < width && zeroPending)
                out += QString(width - number.size(), QLatin1Char('0'));
            out += number;
            zeroPending = false;
            numberWritten = true;
            i = j - 1;
        } else {
            if (zeroPending)
                out += QLatin1Char('0');
            zeroPending = false;
            out += c;
        }
    }
    if (zeroPending)
        out += QLatin1Char('0');
    return out;
}
