/*
 * Reads numbers and transform lists from SVG attribute text. SvgNumberReader moves a position
 * through a string it does not own, and ParseSvgTransform drives it over the names, brackets and
 * values of a list, multiplying each item into one matrix. Numbers are limited to the float range
 * as they are read, since callers narrow them to float, and the finished matrix is checked once
 * more because products can still overflow.
 */
#include "geometry/vector/SvgValues.h"

#include <cmath>
#include <limits>

namespace {

// Just these five characters count; other Unicode spaces, such as the no-break space, end a list.
bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
           || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// ASCII only, because the callers subtract '0' from the character code.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

} // namespace

bool FiniteXForm(const XForm &x)
{
    return std::isfinite(x.m11) && std::isfinite(x.m12) && std::isfinite(x.m21)
           && std::isfinite(x.m22) && std::isfinite(x.dx) && std::isfinite(x.dy);
}

void SvgNumberReader::SkipSeparators(bool comma)
{
    while (i < s.size() && IsSpace(s.at(i)))
        ++i;
    // One comma at most is taken: in "1,,2" the second comma stays, and the next read fails there.
    if (comma && i < s.size() && s.at(i) == QLatin1Char(',')) {
        ++i;
        while (i < s.size() && IsSpace(s.at(i)))
            ++i;
    }
}

// Scans sign, digits, fraction and exponent in one pass, then converts. For "-1.5e3" the mantissa
// is 15, fraction 1 and exponent 3, so power is 2 and the value -1500. On failure value keeps its
// old content.
bool SvgNumberReader::Next(double &value)
{
    const int start = i;
    SkipSeparators(true);
    const int from = i;
    const int n = s.size();
    const QChar *c = s.constData();
    int j = i;
    const bool negative = j < n && c[j] == QLatin1Char('-');
    if (j < n && (c[j] == QLatin1Char('+') || negative))
        ++j;
    // The digits as one integer while it stays exact in a double (15 digits at most).
    quint64 mantissa = 0;
    int digits = 0, fraction = 0;
    while (j < n && IsDigit(c[j])) {
        // The integer may wrap on a very long number; that does no harm, as more than 15 digits go
        // to the library conversion, which reads the text again.
        mantissa = mantissa * 10 + quint64(c[j].unicode() - '0');
        ++j, ++digits;
    }
    bool bareDot = false;
    if (j < n && c[j] == QLatin1Char('.')) {
        ++j;
        while (j < n && IsDigit(c[j])) {
            mantissa = mantissa * 10 + quint64(c[j].unicode() - '0');
            ++j, ++digits, ++fraction;
        }
        bareDot = fraction == 0;
    }
    // A lone sign or dot is no number, and the position returns to before the separators.
    if (digits == 0) {
        i = start;
        return false;
    }
    int exponent = 0;
    bool exponentShort = true;
    if (j < n && (c[j] == QLatin1Char('e') || c[j] == QLatin1Char('E'))) {
        int k = j + 1;
        const bool down = k < n && c[k] == QLatin1Char('-');
        if (k < n && (c[k] == QLatin1Char('+') || down))
            ++k;
        // An "e" counts as an exponent only with a digit behind it: "2em" gives 2 and leaves "em"
        // unread.
        if (k < n && IsDigit(c[k])) {
            const int first = k;
            while (k < n && IsDigit(c[k])) {
                // Four digits are enough to tell an exponent out of range and keep the int from
                // overflowing. Longer ones, even "1e00005", take the library conversion.
                if (k - first < 4)
                    exponent = exponent * 10 + (c[k].unicode() - '0');
                ++k;
            }
            exponentShort = k - first <= 4;
            if (down)
                exponent = -exponent;
            j = k;
        }
    }
    // A mantissa below 2^53 and a power of ten up to 1e22 are both exact doubles, so one
    // multiplication or division rounds as the full conversion does.
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int power = exponent - fraction;
    double v = 0.0;
    bool ok = false;
    if (digits <= 15 && !bareDot && exponentShort && power >= -22 && power <= 22) {
        v = power < 0 ? double(mantissa) / kPowers[-power] : double(mantissa) * kPowers[power];
        if (negative)
            v = -v;
        ok = true;
    } else {
        v = s.midRef(from, j - from).toDouble(&ok);
    }
    // Beyond the float range the position stays on the number itself, after its separators, unlike
    // the case without digits.
    if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
        i = from;
        return false;
    }
    value = v;
    i = j;
    return true;
}

bool ParseSvgTransform(const QString &text, XForm &out, QString *error)
{
    // Returns false so that each error exit is a single return; the quoted text is cut to 80
    // characters.
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Unreadable transform \"%1\": %2").arg(text.left(80), why);
        return false;
    };
    XForm total = XForm::Identity;
    SvgNumberReader r(text);
    r.SkipSeparators(false);
    while (!r.AtEnd()) {
        int p = r.Position();
        while (p < text.size() && text.at(p).isLetter())
            ++p;
        const QString name = text.mid(r.Position(), p - r.Position());
        r.SetPosition(p);
        r.SkipSeparators(false);
        if (name.isEmpty() || r.Peek() != QLatin1Char('('))
            return fail(QStringLiteral("expected a transform name and \"(\""));
        r.SetPosition(r.Position() + 1);
        QVector<double> a;
        double v = 0;
        // Reading up to seven values, one more than the longest item needs, lets a surplus value
        // show in the count. An eighth is left over and fails the test for the closing bracket.
        while (a.size() < 7 && r.Next(v))
            a.append(v);
        r.SkipSeparators(false);
        if (r.Peek() != QLatin1Char(')'))
            return fail(QStringLiteral("expected \")\" after the values of %1").arg(name));
        r.SetPosition(r.Position() + 1);
        const int n = a.size();
        XForm m = XForm::Identity;
        if (name == QLatin1String("matrix") && n == 6) {
            m = {float(a[0]), float(a[1]), float(a[2]), float(a[3]), float(a[4]), float(a[5])};
        } else if (name == QLatin1String("translate") && (n == 1 || n == 2)) {
            m.dx = float(a[0]);
            m.dy = n == 2 ? float(a[1]) : 0.0f;
        } else if (name == QLatin1String("scale") && (n == 1 || n == 2)) {
            m.m11 = float(a[0]);
            // A single value scales both axes.
            m.m22 = float(n == 2 ? a[1] : a[0]);
        } else if (name == QLatin1String("rotate") && (n == 1 || n == 3)) {
            const double c = std::cos(a[0] * kDegrees), s = std::sin(a[0] * kDegrees);
            // rotate(90, 10, 0) gives an offset of (10, -10), which brings the centre (10, 0) back
            // onto itself.
            const double cx = n == 3 ? a[1] : 0.0, cy = n == 3 ? a[2] : 0.0;
            // About (cx, cy): translate(cx, cy) rotate translate(-cx, -cy).
            m = {float(c), float(s), float(-s), float(c), float(cx - c * cx + s * cy),
                 float(cy - s * cx - c * cy)};
        } else if (name == QLatin1String("skewX") && n == 1) {
            m.m21 = float(std::tan(a[0] * kDegrees));
        } else if (name == QLatin1String("skewY") && n == 1) {
            m.m12 = float(std::tan(a[0] * kDegrees));
        } else {
            // Reached by an unknown name and by a known one with the wrong count, such as rotate
            // with two values.
            return fail(QStringLiteral("%1 with %2 values").arg(name).arg(n));
        }
        // The new item goes in front of the total. With "translate(10,0) scale(2)" the point (1,
        // 0) becomes (2, 0) and then (12, 0); the opposite order would give (22, 0).
        total = XForm::Multiply(m, total);
        r.SkipSeparators(true);
    }
    // Two items of scale(1e30) are each readable, but their product exceeds a float.
    if (!FiniteXForm(total))
        return fail(QStringLiteral("the result is not finite"));
    out = total;
    return true;
}
