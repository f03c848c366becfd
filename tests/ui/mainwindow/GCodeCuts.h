/*
 * Reduces a G-code text to the bounding box and the number of its lit, moving G1 lines. DecodeCuts
 * walks the text line by line, carries position and laser state over to the next line, and folds
 * each such move into a Decoded.
 */
#pragma once

#include "core/geometry/Rect2.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kxtest {

// The extent of the lit G1 moves of a G-code text (absolute millimetres), read apart from
// the encoder: the laser is lit from M3/M4 with S above 0 to M5.
struct Decoded
{
    // Meaningful only when cuts is above 0.
    Rect2 extent;
    int cuts = 0;
};
inline Decoded DecodeCuts(const QByteArray &gcode)
{
    Decoded d;
    double x = 0, y = 0;
    bool lit = false;
    const QRegularExpression word(QStringLiteral("([A-Z])(-?[0-9]*\\.?[0-9]+)"));
    for (const QString &raw : QString::fromLatin1(gcode).split(QLatin1Char('\n'))) {
        const QString line = raw.section(QLatin1Char(';'), 0, 0).toUpper();
        int g = -1;
        // An axis missing from the line keeps its last position, and -1 marks a line without an S
        // word.
        double nx = x, ny = y, s = -1;
        auto it = word.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            const QChar c = m.captured(1).at(0);
            const double v = m.captured(2).toDouble();
            if (c == QLatin1Char('G'))
                g = int(v);
            else if (c == QLatin1Char('X'))
                nx = v;
            else if (c == QLatin1Char('Y'))
                ny = v;
            else if (c == QLatin1Char('S'))
                s = v;
            else if (c == QLatin1Char('M') && (v == 3 || v == 4))
                lit = true;
            else if (c == QLatin1Char('M') && v == 5)
                lit = false;
        }
        // Applied after all words of the line, so "M3 S0" leaves the laser unlit.
        if (s == 0)
            lit = false;
        // The G number is not carried over, so a line with coordinates alone moves the position
        // but counts no cut.
        if (g == 1 && lit && (nx != x || ny != y)) {
            const Rect2 seg = Rect2::FromCorners(Point2(float(x), float(y)), Point2(float(nx), float(ny)));
            // The first segment replaces the default rectangle, which would otherwise be united
            // into the extent.
            if (d.cuts++ == 0)
                d.extent = seg;
            else
                Rect2::Unite(d.extent, seg);
        }
        x = nx;
        y = ny;
    }
    return d;
}

} // namespace kxtest
