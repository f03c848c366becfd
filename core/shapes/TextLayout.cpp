/*
 * Turns a text into one outline path. RebuildOutline chooses the route: a followed path, glyphs
 * set one by one on a circle, or whole lines that are either placed straight or warped. For the
 * line routes LinePosition gives each line's start and squeeze, and the Append methods add the
 * resulting shapes to outline, which must exist by then. All measuring happens with the font at
 * 100 pixels and is scaled by height / 100 afterwards, so PrepareFont has to run before anything
 * is measured.
 */
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextLayoutSupport.h"
#include "core/shapes/TextShape.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>
#include <memory>

namespace TextLayoutSupport {

bool MirrorX()
{
    const Prefs *prefs = Prefs::Singleton();
    // Without a Prefs object the axis counts as not mirrored.
    return prefs && prefs->MirrorX;
}

bool MirrorY()
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs && prefs->MirrorY;
}

QStringList SplitLines(const QString &text)
{
    // An empty text gives one empty line, so the list has at least one entry.
    return text.split(QLatin1Char('\n'));
}

QVector<qreal> PrefixAdvances(const TextFontF &measure, const QString &text)
{
    if (measure.IsShx)
        return measure.PrefixAdvances(text);
    const QFontMetricsF metrics(measure.Font().Font);
    QVector<qreal> out;
    out.reserve(text.size());
    qreal sum = 0.0;
    for (int j = 0; j < text.size(); ++j) {
        // The window reaches from two characters before j to one after it. For j = 5 it holds
        // characters 3 to 6, and the advance of its first three minus that of its first two is
        // what character 5 adds.
        const int start = qMax(0, j - 2);
        const QString window = text.mid(start, j - start + 2);
        sum += metrics.horizontalAdvance(window, j - start + 1)
               - (j > start ? metrics.horizontalAdvance(window, j - start) : 0.0);
        out.append(sum);
    }
    return out;
}

void AppendPathLists(PathShape &to, const PathShape &from)
{
    // Grows by doubling: glyph-by-glyph appends stay linear overall.
    const int k = to.verts.size();
    QVector<Vert> &vs = to.verts.Writable();
    for (const Vert &v : from.verts)
        vs.append(v);
    QVector<Prim> &ps = to.prims.Writable();
    // k is the vertex count before the copy: with 10 vertices already there, a prim from 0 to 1
    // becomes 10 to 11.
    for (Prim p : from.prims) {
        p.start += k;
        p.end += k;
        ps.append(p);
    }
    to.stateFlags |= Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
}

} // namespace TextLayoutSupport

using namespace TextLayoutSupport;

void TextShape::PrepareFont()
{
    // The fixed size makes every measure a value per 100 units of height. Letter spacing is in the
    // same units: at height 20 a spacing of 5 comes out as 1, before any squeeze.
    font.SetPixelSize(100);
    font.SetLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.SetBold(bold);
    font.SetItalic(italic);
}

qreal TextShape::LineWidth(const QString &line, int count)
{
    // A negative count means the whole line.
    const QString cut = count < 0 ? line : line.left(count);
    const TextFontF measure(font);
    // This branch takes the advance as it is; the one below adds the gaps itself, so four
    // characters with a letter spacing of 5 gain 15.
    if (oldWidth || font.IsShx())
        return measure.Advance(cut);
    // An empty line has no gaps between characters (not minus one gap).
    return measure.TextWidth(cut) + qMax(cut.size() - 1, 0) * qreal(letterSpacing);
}

Point2 TextShape::LinePosition(const QString &line, int i, int count, float *lineSqueeze)
{
    PrepareFont();
    const float s = SqueezeFactor() * height / 100.0f;
    const TextFontF measure(font);
    const float pitch = float((lineSpacing / 100.0 + 1.0) * measure.LineSpacing());
    float h = float(LineWidth(line, count));
    float q = 1.0f;
    if (maxWidth > 0.0f && maxWidth < h * s) {
        q = maxWidth / (h * s);
        h *= q;
    }
    if (lineSqueeze)
        *lineSqueeze = q;
    float x = 0.0f;
    if (alignH == ALIGN_H_CENTRE)
        x = -h / 2.0f;
    else if (alignH == ALIGN_H_RIGHT)
        x = -h;
    x = x * (MirrorX() ? -1.0f : 1.0f) * s;
    // lineCount must agree with the number of lines being placed, since the vertical alignment is
    // worked out from it.
    const int n = lineCount;
    float y = 0.0f;
    if (alignV == ALIGN_V_TOP)
        y = n * pitch;
    else if (alignV == ALIGN_V_MIDDLE)
        y = n * pitch / 2.0f;
    // For three lines, top alignment puts the baselines 1, 2 and 3 pitches from the origin, middle
    // alignment at -0.5, 0.5 and 1.5, and otherwise the last line sits at 0. Without MirrorY the
    // sign turns, so later lines have smaller y.
    y = (y - (n - i - 1) * pitch) * (MirrorY() ? 1.0f : -1.0f) * s;
    return {x, y};
}

void TextShape::AppendShxString(const QString &str, const Point2 &scale, const XForm &t)
{
    const std::unique_ptr<PathShape> path(font.Shx.BuildTextPath(str));
    if (!path)
        return;
    path->xform = XForm::Multiply(XForm(scale.x, 0.0f, 0.0f, scale.y, 0.0f, 0.0f), t);
    // The transform must be baked into the vertices first, because AppendPathLists copies vertices
    // and prims but not xform.
    path->BakeTransform(0);
    AppendPathLists(*outline, *path);
}

void TextShape::AppendGlyphs(const QString &str, const Point2 &scale, const XForm &t)
{
    QPainterPath glyphs;
    glyphs.addText(0.0, 0.0, font.Font, str);
    AppendPainterPath(glyphs, scale, t);
}

void TextShape::AppendPainterPath(const QPainterPath &path, const Point2 &scale, const XForm &t)
{
    PathBuilder builder(*outline);
    const int count = path.elementCount();
    auto map = [&](const QPainterPath::Element &e) {
        return t.Map({scale.x * float(e.x), scale.y * float(e.y)});
    };
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: builder.MoveTo(map(e)); break;
        case QPainterPath::LineToElement: builder.LineTo(map(e)); break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as three elements: first control point, second control point, end
            // point. The two data elements are consumed here, hence the extra step of 2; an
            // incomplete curve adds nothing.
            if (i + 2 < count && path.elementAt(i + 1).type == QPainterPath::CurveToDataElement
                && path.elementAt(i + 2).type == QPainterPath::CurveToDataElement) {
                builder.CubicTo(map(e), map(path.elementAt(i + 1)), map(path.elementAt(i + 2)));
                i += 2;
            }
            break;
        default: break;
        }
    }
    builder.Finish();
}

void TextShape::RebuildOutline()
{
    delete outline;
    outline = nullptr;
    if (fontMissing && backupPath) {
        // The saved look stays until the font is there again.
        outline = backupPath->Clone();
        return;
    }
    PrepareFont();
    caretSegments.clear();
    outline = new PathShape;
    outline->cutSetting = cutSetting;

    // A size or spacing that is not a number lays out nothing rather than NaN vertices.
    const bool finiteSizes = std::isfinite(height) && std::isfinite(letterSpacing)
                             && std::isfinite(lineSpacing);
    if (!finiteSizes) {
        bendActive = false;
    } else if (FollowsPath()) {
        // The flag is raised just while LayoutOnPath runs. A text that follows itself is not laid
        // out and keeps an empty outline.
        m_layingOut = true;
        if (followedPath != this)
            LayoutOnPath();
        m_layingOut = false;
    } else {
        bendActive = false;
        bendHandleShown = true;
        float radius = 0.0f;
        if (bend && bendHandleY != 0.0f) {
            // Radius of the circle through the origin and the handle, with its centre on the y
            // axis. Handle (30, 10) gives 1000 / 20 = 50, and (30, 10) is indeed 50 away from (0,
            // 50). A negative handle y puts the centre on the other side.
            radius = (bendHandleX * bendHandleX + bendHandleY * bendHandleY)
                     / (2.0f * bendHandleY);
            // A radius close to zero or extremely large is laid out as straight text.
            bendActive = std::fabs(radius) > 0.001f && std::fabs(radius) < 10000000.0f;
        } else if (!bend && bounds.width > 0.0f) {
            bendHandleX = 0.45f * bounds.width;
            bendHandleY = 0.0f;
        }
        const Point2 centre(0.0f, radius);
        const float s = SqueezeFactor() * height / 100.0f;
        const Point2 scale((MirrorX() ? -1.0f : 1.0f) * s, (MirrorY() ? 1.0f : -1.0f) * s);
        const QStringList lines = SplitLines(DisplayText());
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            float q = 1.0f;
            const Point2 p = LinePosition(line, i, -1, &q);
            // Without bendDistort the glyphs keep their shape and are only turned. With it, the
            // line is built flat and its points are then warped.
            if (bendActive && !bendDistort) {
                LayoutBentLine(line, p, q);
            } else if (font.IsShx()) {
                // Squeezed like system-font lines, so that the line fits its start position.
                const std::unique_ptr<PathShape> path(font.Shx.BuildTextPath(line));
                if (!path)
                    continue;
                // The y scale is the negative of the one used for system fonts, whose painter
                // paths have y pointing down.
                path->xform = XForm(scale.x * q, 0.0f, 0.0f, -scale.y, p.x, p.y);
                path->BakeTransform(0);
                // The last argument is the distance from the centre to this line's baseline, so x
                // distances keep their length there, while points nearer to the centre are
                // compressed and those farther out stretched.
                if (bendActive)
                    WarpShxPath(*path, centre, centre.y - p.y);
                else
                    outline->AppendFrom(*path);
            } else {
                QPainterPath glyphs;
                glyphs.addText(0.0, 0.0, font.Font, line);
                // q scales x about the line's own start; p is already the position of the squeezed
                // line.
                const XForm lineT(q, 0.0f, 0.0f, 1.0f, p.x, p.y);
                if (bendActive)
                    WarpPainterPath(glyphs, scale, lineT, centre, centre.y - p.y);
                else
                    AppendPainterPath(glyphs, scale, lineT);
            }
        }
    }

    WeldOutline();

    outline->cutSetting = cutSetting;
    outline->cutOrderPriority = cutOrderPriority;
    outline->powerScale = powerScale;
    outline->stateFlags &= quint8(~State_OutlineDirty);
    outline->xform = xform;
    // Marked stale before Bounds is called below, since both the vertices and the transform are
    // new.
    outline->stateFlags |= State_BoundsDirty | State_ControlBoundsDirty | State_InverseDirty;
    bounds = outline->Bounds();
    const float width = bounds.width;
    if (!FollowsPath() && width > 0.0f) {
        bendHandleShown = true;
        // An unbent text keeps its handle on the axis at 45 % of the new width, for example at 90
        // for a width of 200. With bend set, the handle stays where it is.
        if (!bend) {
            bendHandleX = 0.45f * width;
            bendHandleY = 0.0f;
        }
    } else {
        bendHandleShown = false;
    }
}
