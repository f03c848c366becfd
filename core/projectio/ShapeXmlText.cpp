/*
 * Turns transforms and point lists into blank-separated text and back. Numbers are written with
 * AppendG and read through ToFloat, so a piece that cannot be read counts as 0 and parsing never
 * fails as a whole.
 */
#include "core/projectio/ShapeXmlText.h"

#include "core/projectio/PathDataText.h"

#include <QStringList>

#include <cmath>

namespace {

float ToFloat(const QStringRef &text)
{
    // Infinite results are refused as well: 1e300 parses as a double but does not fit a float, so
    // it gives 0.
    bool ok = false;
    const float v = float(text.toDouble(&ok));
    return ok && std::isfinite(v) ? v : 0.0f;
}

} // namespace

QString FormatXFormText(const XForm &t)
{
    QByteArray out;
    const float members[] = {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy};
    for (int i = 0; i < 6; ++i) {
        if (i)
            out.append(' ');
        AppendG(out, members[i], 8);
    }
    return QString::fromLatin1(out);
}

void ParseXFormText(const QString &text, XForm &t)
{
    float *members[] = {&t.m11, &t.m12, &t.m21, &t.m22, &t.dx, &t.dy};
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char(' '));
    // Bounded on both sides: "1 0 0 1 5" sets dx to 5 and leaves dy, and a seventh part is
    // ignored.
    for (int i = 0; i < 6 && i < parts.size(); ++i)
        *members[i] = ToFloat(parts.at(i));
}

QString FormatTabsText(const QVector<Point2> &points)
{
    QByteArray out;
    for (const Point2 &p : points) {
        AppendG(out, p.x, 8);
        out.append(',');
        AppendG(out, p.y, 8);
        out.append(' ');
    }
    return QString::fromLatin1(out);
}

QVector<Point2> ParseTabsText(const QString &text)
{
    QVector<Point2> points;
    for (const QStringRef &part : text.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QVector<QStringRef> pieces = part.split(QLatin1Char(','));
        // "3,4 5 6,7,8" gives the single point (3, 4).
        if (pieces.size() == 2)
            points.append(Point2(ToFloat(pieces.at(0)), ToFloat(pieces.at(1))));
    }
    return points;
}
