/*
 * Puts text on a circle in two ways. The Warp methods send a flat line's points through Warper,
 * which bends the glyph shapes themselves, while LayoutBentLine turns and places each glyph as a
 * rigid piece. Warper finds positions and angles with BendPoint and passes cubics to a
 * PathBuilder. That builder holds the outline's vertex and prim lists from its construction until
 * Finish, so the outline must not be changed by other means in between.
 */
#include "core/base/GlobalFlags.h"
#include "core/shapes/TextLayoutSupport.h"
#include "core/shapes/TextShape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QPainterPath>

#include <cmath>

using namespace TextLayoutSupport;

namespace {

// x' = cos x + sin y, y' = -sin x + cos y.
Point2 Rotate(const Point2 &v, float angle)
{
    // A positive angle turns clockwise when y points up: at 90 degrees (1, 0) becomes (0, -1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c * v.x + s * v.y, -s * v.x + c * v.y};
}

// Maps the points of one line onto the circle and builds warped cubics from them.
class Warper
{
public:
    Warper(PathBuilder &out, const Point2 &centre, float lineRadius)
        : m_out(out), m_centre(centre), m_radius(lineRadius)
    {
    }

    Point2 Map(const Point2 &p, float *angle) const
    {
        return TextShape::BendPoint(p, m_centre, m_radius, angle);
    }
    float Theta(const Point2 &p) const
    {
        float a = 0.0f;
        Map(p, &a);
        return a;
    }
    // The radius on which the point itself travels, as opposed to m_radius, which sets how much
    // angle a given x is worth.
    float Rho(const Point2 &p) const { return std::fabs(p.y - m_centre.y); }

    void Start(const Point2 &p)
    {
        m_out.MoveTo(Map(p, nullptr));
        // Kept unwarped, because the next segment starts from the flat point and maps it again.
        m_last = p;
    }
    void Line(const Point2 &p, const Point2 &q)
    {
        // A straight line turns into an arc, so it is written as a cubic, with handles taken at
        // 5/12 and 7/12 of its length.
        const Point2 k1 = p + (q - p) * (5.0f / 12.0f);
        const Point2 k2 = p + (q - p) * (7.0f / 12.0f);
        float ap = 0.0f, aq = 0.0f;
        const Point2 mp = Map(p, &ap);
        const Point2 mq = Map(q, &aq);
        const float c1 = (k1.x - p.x > 1e-6f)
                             ? std::fabs((ap - Theta(k1)) * Rho(k1) / (k1.x - p.x))
                             : 1.0f;
        const float c2 = (k2.x - q.x > 1e-6f)
                             ? std::fabs((aq - Theta(k2)) * Rho(k2) / (k2.x - q.x))
                             : 1.0f;
        const Point2 h1 = mp + Rotate(k1 - p, ap) * c1;
        const Point2 h2 = mq + Rotate(k2 - q, aq) * c2;
        // Line and Cubic can be called with no open run; the run then begins at the mapped start,
        // so that CubicTo has a vertex to hang its first handle on.
        if (!m_out.InRun())
            m_out.MoveTo(mp);
        m_out.CubicTo(h1, h2, mq);
        m_last = q;
    }
    void Cubic(const Point2 &p, const Point2 &c1, const Point2 &c2, const Point2 &q)
    {
        float ap = 0.0f, aq = 0.0f;
        const Point2 mp = Map(p, &ap);
        const Point2 mq = Map(q, &aq);
        if (!m_out.InRun())
            m_out.MoveTo(mp);
        // Each handle turns with the end it belongs to, which keeps a smooth join smooth after the
        // warp. Its length is unchanged.
        m_out.CubicTo(mp + Rotate(c1 - p, ap), mq + Rotate(c2 - q, aq), mq);
        m_last = q;
    }
    Point2 Last() const { return m_last; }

private:
    PathBuilder &m_out;
    Point2 m_centre;
    float m_radius;
    Point2 m_last;
};

} // namespace

Point2 TextShape::BendPoint(const Point2 &pt, const Point2 &centre, float lineRadius,
                            float *angle)
{
    // The x distance becomes an arc length on lineRadius. With centre (0, 50) and radius 50, the
    // point (25, 0) gets theta 0.5 and rho 50 and lands near (23.97, 6.12). A zero radius gives
    // theta 0 instead of a division by zero.
    const float o = std::fabs(lineRadius);
    const float theta = o > 0.0f ? pt.x / o : 0.0f;
    const float rho = std::fabs(pt.y - centre.y);
    const float sx = centre.x + rho * std::sin(theta);
    // With the centre above the text, moving right along the arc climbs, so the angle is negated
    // to make Rotate turn the other way. Below, with the centre under the text, the arc falls to
    // the right and theta is used as it is.
    if (centre.y >= 0.0f) {
        if (angle)
            *angle = -theta;
        return {sx, centre.y - rho * std::cos(theta)};
    }
    if (angle)
        *angle = theta;
    return {sx, centre.y + rho * std::cos(theta)};
}

void TextShape::WarpPainterPath(const QPainterPath &path, const Point2 &scale, const XForm &t,
                                const Point2 &centre, float lineRadius)
{
    qCDebug(lcKerfXpert) << "lineRad" << lineRadius;
    PathBuilder builder(*outline);
    Warper warp(builder, centre, lineRadius);
    auto map = [&](const QPainterPath::Element &e) {
        return t.Map({scale.x * float(e.x), scale.y * float(e.y)});
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            builder.EndRun();
            warp.Start(map(e));
            break;
        case QPainterPath::LineToElement: warp.Line(warp.Last(), map(e)); break;
        case QPainterPath::CurveToElement:
            // Control points are mapped by the flat transform only; Warper needs them unbent, as
            // offsets from the ends of the curve.
            if (i + 2 < count && path.elementAt(i + 1).type == QPainterPath::CurveToDataElement
                && path.elementAt(i + 2).type == QPainterPath::CurveToDataElement) {
                warp.Cubic(warp.Last(), map(e), map(path.elementAt(i + 1)),
                           map(path.elementAt(i + 2)));
                i += 2;
            }
            break;
        default: break;
        }
    }
    builder.Finish();
}

void TextShape::WarpShxPath(const PathShape &path, const Point2 &centre, float lineRadius)
{
    qCDebug(lcKerfXpert) << "lineRad" << lineRadius;
    PathBuilder builder(*outline);
    Warper warp(builder, centre, lineRadius);
    // No vertex has index -1, so the first prim starts a run.
    int previousEnd = -1;
    for (int i = 0; i < path.prims.size(); ++i) {
        const Prim &p = path.prims[i];
        const Vert &a = path.verts[p.start];
        const Vert &b = path.verts[p.end];
        // Prims that share a vertex continue the run; any other start index begins a new one.
        if (p.start != previousEnd) {
            builder.EndRun();
            warp.Start(a.pos);
        }
        // Only a cubic's handles are positions. Vertices of straight lines can carry the marker
        // (1, 0) there, which must not be warped as a point.
        if (p.kind == PRIM_CUBIC)
            warp.Cubic(a.pos, a.out, b.in, b.pos);
        else
            warp.Line(a.pos, b.pos);
        previousEnd = p.end;
    }
    // Until this call the outline's lists are still in the builder.
    builder.Finish();
}

void TextShape::LayoutBentLine(const QString &line, const Point2 &pos, float q)
{
    // The same formula as in RebuildOutline, and it must stay the same, since bendActive was
    // decided from it. That check also guarantees that bendHandleY is not zero here.
    const float radius = (bendHandleX * bendHandleX + bendHandleY * bendHandleY)
                         / (2.0f * bendHandleY);
    const float d = SqueezeFactor() * height / 100.0f;
    const TextFontF measure(font);
    const float width = float(LineWidth(line, -1)) * d;
    if (maxWidth > 0.0f && width > maxWidth)
        q = maxWidth / width;
    float f = 0.0f;
    if (alignH == ALIGN_H_LEFT)
        f = -width;
    else if (alignH == ALIGN_H_CENTRE)
        f = -width / 2.0f;
    // m moves the point about which a glyph turns away from the baseline. It enters twice, in c
    // and in the frame's first shift, and the two cancel at angle 0, where the baseline lies at
    // pos.y again.
    float m = 0.0f;
    if (alignV == ALIGN_V_TOP)
        m = -float(measure.CapHeight()) * d;
    else if (alignV == ALIGN_V_MIDDLE)
        m = -float(measure.StrikeOutPos()) * d;
    const float g = MirrorX() ? 1.0f : -1.0f;
    const float k = MirrorX() ? -1.0f : 1.0f;
    // The sign is opposite to the y scale in RebuildOutline because the frame below flips y once
    // more.
    const float t = (MirrorY() ? -1.0f : 1.0f) * d;
    const float cx = 0.0f;
    const float cy = radius;
    const float rho0 = std::fabs(cy - pos.y);
    const float c = std::fabs(pos.y - m - cy);
    // rho0 is a divisor in the loop; a line lying exactly at the centre's height adds nothing.
    if (rho0 <= 0.0f)
        return;
    const QVector<qreal> prefix = TextLayoutSupport::PrefixAdvances(measure, line);
    for (int j = 0; j < line.size(); ++j) {
        const QChar ch = line.at(j);
        const float a = float(prefix[j]);
        const float e = (float(measure.CharAdvance(ch)) + letterSpacing) * d * q;
        // prefix[j] reaches to the end of character j, so taking off half its width e gives its
        // middle. Two glyphs of advance 50 at d = 0.2, with no letter spacing or squeeze, have
        // their middles at 5 and 15; dividing by rho0 = 100 gives 0.05 and 0.15 radians, before f
        // is counted.
        float angle = (a * d * q - e / 2.0f + f) * k / rho0;
        const float x = cx + c * std::sin(angle);
        float y;
        // The same choice of side as in BendPoint, including the negated angle.
        if (cy >= 0.0f) {
            y = cy - c * std::cos(angle);
            angle = -angle;
        } else {
            y = cy + c * std::cos(angle);
        }
        // The order matters: centre the glyph on its turning point, rotate it, flip it, and only
        // then move it to the circle. Rotating after the move would swing it about the origin.
        XForm frame = XForm::FromTranslation({-e / 2.0f, -m});
        const float r = angle * g;
        const XForm rot(std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0.0f, 0.0f);
        frame = XForm::Multiply(frame, rot);
        frame = XForm::Multiply(frame, XForm(k, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f));
        frame = XForm::Multiply(frame, XForm::FromTranslation({x, y}));
        if (font.IsShx())
            AppendShxString(QString(ch), Point2(d, -t), frame);
        else
            AppendGlyphs(QString(ch), Point2(d, t), frame);
    }
}
