/*
 * Translates between character indices and places on the laid-out text. CaretPoint goes from index
 * to point, CharIndexAt from point to index, and CharIndexOnLine chains the two to step between
 * lines. Straight and bent text is measured afresh from LinePosition and the prepared font,
 * whereas text on a path relies on caretSegments from its last layout. An index counts each line
 * break as one character.
 */
#include "core/shapes/TextLayoutSupport.h"
#include "core/shapes/TextShape.h"

#include <cmath>

using namespace TextLayoutSupport;

namespace {

// Line and column of a character index in the lines.
void LineAndColumn(const QStringList &lines, int index, int &line, int &column)
{
    line = 0;
    column = index;
    while (line + 1 < lines.size() && column > lines.at(line).size()) {
        column -= lines.at(line).size() + 1;
        ++line;
    }
    // An index before the start or past the end is pulled to the nearest column of the line.
    column = qBound(0, column, lines.isEmpty() ? 0 : lines.at(line).size());
}

} // namespace

Point2 TextShape::CaretPoint(int index, bool world)
{
    const QStringList lines = SplitLines(text);
    int line = 0, column = 0;
    LineAndColumn(lines, index, line, column);
    float q = 1.0f;
    const Point2 p = LinePosition(lines.at(line), line, -1, &q);
    // Made after LinePosition, because that call prepares the font being measured.
    const TextFontF measure(font);
    const float advance = column > 0 ? float(measure.Advance(lines.at(line), column)) : 0.0f;
    const float x = advance * height / 100.0f * q * (MirrorX() ? -1.0f : 1.0f) + p.x;
    // Half a pitch from the baseline towards the glyphs, so the point lies within the line and not
    // on its edge.
    const float y = p.y
                    - float((lineSpacing / 100.0 + 1.0) * measure.LineSpacing()) * height / 100.0f
                          * (MirrorY() ? 1.0f : -1.0f) * 0.5f;
    const Point2 pt(x, y);
    return world ? xform.Map(pt) : pt;
}

int TextShape::CharIndexAt(const Point2 &world)
{
    const int length = text.size();
    if (FollowsPath()) {
        // Nothing has been laid out along the path, so there is no character to hit.
        if (caretSegments.isEmpty())
            return -1;
        int best = 0;
        float bestDistance = 0.0f;
        for (int i = 0; i < caretSegments.size(); ++i) {
            const Point2 a = caretSegments[i].first;
            const Point2 b = caretSegments[i].second;
            const Point2 ab = b - a;
            const float len2 = ab.x * ab.x + ab.y * ab.y;
            // Nearest point on the segment: t is limited to its two ends, and a segment of no
            // length is treated as the point a.
            float t = len2 > 0.0f ? ((world.x - a.x) * ab.x + (world.y - a.y) * ab.y) / len2 : 0.0f;
            t = qBound(0.0f, t, 1.0f);
            const Point2 c = a + ab * t;
            const float dist = (world.x - c.x) * (world.x - c.x) + (world.y - c.y) * (world.y - c.y);
            if (i == 0 || dist < bestDistance) {
                best = i;
                bestDistance = dist;
            }
        }
        const Point2 a = caretSegments[best].first;
        const Point2 b = caretSegments[best].second;
        // Past the glyph's start along the path: the caret goes after it.
        const Point2 along(b.y - a.y, a.x - b.x);
        // The segment stands across the path, so its perpendicular tells on which side the point
        // lies: nearest segment 3 gives index 3 before it and 4 past it.
        int index = best;
        if ((world.x - a.x) * along.x + (world.y - a.y) * along.y > 0.0f)
            ++index;
        // Right-to-left text counts from the other end: with 5 characters index 1 becomes 4, and
        // index 0 is held at 4 too. The inner maximum keeps the upper bound from falling to -1 for
        // an empty text.
        if (rightToLeft)
            index = qBound(0, length - index, qMax(length - 1, 0));
        return index;
    }
    // The segments above are compared with the world point directly; from here on the work is in
    // the text's own coordinates.
    const Point2 local = InverseXForm().Map(world);
    const QStringList lines = SplitLines(text);
    PrepareFont();
    const TextFontF measure(font);
    const float unit = height / 100.0f;
    const float ySign = MirrorY() ? 1.0f : -1.0f;
    const float pitch = float((lineSpacing / 100.0 + 1.0) * measure.LineSpacing()) * unit;
    const float radius = bendActive ? (bendHandleX * bendHandleX + bendHandleY * bendHandleY)
                                          / (2.0f * bendHandleY)
                                    : 0.0f;
    int before = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        float q = 1.0f;
        const Point2 p = LinePosition(line, i, -1, &q);
        const float y0 = p.y / (SqueezeFactor() > 0.0f ? SqueezeFactor() : 1.0f);
        const float y1 = y0 - ySign * pitch;
        float probeY = local.y;
        float x = local.x;
        float lo = qMin(y0, y1), hi = qMax(y0, y1);
        // On a circle, the distance from the centre takes the place of y, and the arc length along
        // the baseline that of x. With radius 50 and y0 = 0, the point (30, 10) has distance 50
        // and x = 0.6435 * 50, about 32.2.
        if (bendActive) {
            const float dist = std::hypot(local.x, local.y - radius);
            const float d0 = std::fabs(radius - y0);
            const float d1 = std::fabs(radius - y1);
            lo = qMin(d0, d1);
            hi = qMax(d0, d1);
            probeY = dist;
            x = std::atan2(local.x, std::fabs(local.y - radius)) * d0;
        }
        if (probeY >= lo && probeY <= hi) {
            int column = 0;
            float bestDistance = -1.0f;
            const QVector<qreal> prefix = PrefixAdvances(measure, line);
            // A line of n characters has n + 1 caret places, so j runs up to and including the
            // size. For places at 0, 10 and 20, x = 14 picks column 1; on a tie the earlier column
            // stays.
            for (int j = 0; j <= line.size(); ++j) {
                const float cx = (j > 0 ? float(prefix[j - 1]) : 0.0f) * unit * q
                                     * (MirrorX() ? -1.0f : 1.0f)
                                 + p.x;
                const float dist = std::fabs(cx - x);
                if (bestDistance < 0.0f || dist < bestDistance) {
                    bestDistance = dist;
                    column = j;
                }
            }
            if (rightToLeft)
                column = qBound(0, line.size() - column, qMax(line.size() - 1, 0));
            return before + column;
        }
        // The extra 1 is the line break, which makes the second line of "ab\ncd" start at 3.
        before += line.size() + 1;
    }
    return -1;
}

int TextShape::CharIndexOnLine(int index, int lineDelta)
{
    PrepareFont();
    const TextFontF measure(font);
    const float pitch = float((lineSpacing / 100.0 + 1.0) * measure.LineSpacing()) * height
                        / 100.0f * (MirrorY() ? 1.0f : -1.0f) * SqueezeFactor();
    Point2 p = CaretPoint(index, false);
    // A positive lineDelta goes to later lines, as pitch carries the same sign as the line order
    // in LinePosition.
    p.y += lineDelta * pitch;
    const int hit = CharIndexAt(xform.Map(p));
    // A step beyond the first or last line hits nothing, and the caret stays where it was.
    return hit < 0 ? index : hit;
}

std::pair<Point2, Point2> TextShape::CaretSegment(int index) const
{
    if (caretSegments.isEmpty())
        return {Point2(), Point2()};
    // The index after the last character has no segment of its own and gets the last one.
    return caretSegments.at(qBound(0, index, caretSegments.size() - 1));
}

float TextShape::CharWidth(const QString &str, int index)
{
    if (index < 0 || index >= str.size())
        return 0.0f;
    PrepareFont();
    const TextFont measure(font);
    // An advance of 50 with letter spacing 5 at height 20 gives 11 when nothing is squeezed.
    return (float(measure.CharAdvance(str.at(index))) + letterSpacing) * SqueezeFactor()
           * height / 100.0f;
}
