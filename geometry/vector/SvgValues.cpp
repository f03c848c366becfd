#include "geometry/vector/SvgValues.h"

#include <cmath>
#include <limits>

namespace {

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
           || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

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
    if (comma && i < s.size() && s.at(i) == QLatin1Char(',')) {
        ++i;
        while (i < s.size() && IsSpace(s.at(i)))
            ++i;
    }
}

bool SvgNumberReader::Next(double &value)
{
    const int start = i;
    SkipSeparators(true);
    const int from = i;
    int j = i;
    if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
        ++j;
    int digits = 0;
    while (j < s.size() && IsDigit(s.at(j)))
        ++j, ++digits;
    if (j < s.size() && s.at(j) == QLatin1Char('.')) {
        ++j;
        while (j < s.size() && IsDigit(s.at(j)))
            ++j, ++digits;
    }
    if (digits == 0) {
        i = start;
        return false;
    }
    if (j < s.size() && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
        int k = j + 1;
        if (k < s.size() && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
            ++k;
        if (k < s.size() && IsDigit(s.at(k))) {
            while (k < s.size() && IsDigit(s.at(k)))
                ++k;
            j = k;
        }
    }
    bool ok = false;
    const double v = s.midRef(from, j - from).toDouble(&ok);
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
            m.m22 = float(n == 2 ? a[1] : a[0]);
        } else if (name == QLatin1String("rotate") && (n == 1 || n == 3)) {
            const double c = std::cos(a[0] * kDegrees), s = std::sin(a[0] * kDegrees);
            const double cx = n == 3 ? a[1] : 0.0, cy = n == 3 ? a[2] : 0.0;
            // About (cx, cy): translate(cx, cy) rotate translate(-cx, -cy).
            m = {float(c), float(s), float(-s), float(c), float(cx - c * cx + s * cy),
                 float(cy - s * cx - c * cy)};
        } else if (name == QLatin1String("skewX") && n == 1) {
            m.m21 = float(std::tan(a[0] * kDegrees));
        } else if (name == QLatin1String("skewY") && n == 1) {
            m.m12 = float(std::tan(a[0] * kDegrees));
        } else {
            return fail(QStringLiteral("%1 with %2 values").arg(name).arg(n));
        }
        total = XForm::Multiply(m, total);
        r.SkipSeparators(true);
    }
    if (!FiniteXForm(total))
        return fail(QStringLiteral("the result is not finite"));
    out = total;
    return true;
}
