/*
 * Places a text character by character along the path it follows. A PathWalker moves along the
 * path by distance, each glyph is turned to the tangent at the middle of its advance, and
 * AppendGlyphs or AppendShxString adds it under that frame. Every placed character also leaves a
 * caret segment; caretSegments is appended to here, not cleared. followedPath must be set before
 * the call.
 */
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathWalker.h"
#include "core/shapes/TextLayoutSupport.h"
#include "core/shapes/TextShape.h"

#include <cmath>

using namespace TextLayoutSupport;

void TextShape::LayoutOnPath()
{
    const bool mx = MirrorX();
    const bool my = MirrorY();
    float d = mx ? -1.0f : 1.0f;
    float e = my ? -1.0f : 1.0f;
    const float k = my ? 1.0f : -1.0f;
    const Prefs *prefs = Prefs::Singleton();
    Point2 f = prefs ? prefs->MirrorPoint({1.0f, -1.0f}) : Point2(1.0f, -1.0f);
    float phi = 0.0f;
    // A single mirror is expressed as a half turn plus a flipped vertical axis. With only mx set,
    // d goes from -1 to 1, e from 1 to -1 and phi to pi.
    if (mx != my) {
        f.y = -f.y;
        phi = float(M_PI);
        d = -d;
        e = -e;
    }
    // Factor from font units to text units: height 20 with a squeeze factor of 0.5 gives 0.1.
    const float s = SqueezeFactor() * height / 100.0f;
    const TextFont measure(font);
    PathShape *guide = followedPath->OutlinePath();
    if (!guide)
        return;
    PathWalker walker(followedPath);
    QString str = DisplayText();
    if (rightToLeft)
        std::reverse(str.begin(), str.end());

    const float width = float(oldWidth || font.IsShx()
                                  ? measure.Advance(str)
                                  : measure.TextWidth(str) + qMax(str.size() - 1, 0) * letterSpacing)
                        * s;
    // Tightens the spacing along the path only, as the glyph scale below uses s alone. Width 200
    // against a limit of 100 gives 0.5.
    const float q = (maxWidth > 0.0f && width > maxWidth) ? maxWidth / width : 1.0f;
    const float length = float(guide->Length());
    // Start distance along the path. Length 100 and width 40 give 60 for right and 30 for centre;
    // it turns negative when the text is longer than the path.
    float o = 0.0f;
    if (alignH == ALIGN_H_RIGHT)
        o = length - width;
    else if (alignH == ALIGN_H_CENTRE)
        o = (length - width) / 2.0f;
    float u = 0.0f;
    if (alignV == ALIGN_V_TOP)
        u = float(measure.CapHeight()) * -s;
    else if (alignV == ALIGN_V_MIDDLE)
        u = float(measure.StrikeOutPos()) * -s;

    auto frameAt = [&](const Point2 &p, const Point2 &tangent) {
        const float a = std::atan2(tangent.y, tangent.x) + phi;
        XForm frame(std::cos(a), -std::sin(a), std::sin(a), std::cos(a), 0.0f, 0.0f);
        frame = XForm::Multiply(frame, XForm(f.x, 0.0f, 0.0f, f.y, p.x, p.y));
        return frame;
    };
    auto recordCaret = [&](const XForm &frame) {
        caretSegments.append({frame.Map({0.0f, u * f.y}), frame.Map({0.0f, (u + height) * f.y})});
    };

    // An empty text still gets one caret at its aligned start, so there is a place to begin
    // typing.
    if (str.isEmpty()) {
        if (walker.Advance(o, true))
            recordCaret(frameAt(walker.Position(), walker.Direction()));
        return;
    }
    // Prefix advances of the integer metrics, in one pass.
    const QVector<qreal> prefix = PrefixAdvances(TextFontF(font), str);
    float last = 0.0f;
    for (int j = 0; j < str.size(); ++j) {
        const QChar ch = str.at(j);
        // a is the distance after rounding the running sum, not each advance, so rounding errors
        // do not pile up. Example: prefix 60, advance 60, s 0.1, q 1, o 5 and no letter spacing
        // give a = 11 and b = 3, so the walker stops at 8 for the frame and then moves on to 11.
        const float a = float(qRound(prefix[j])) * s * q + o;
        const float b = (float(measure.CharAdvance(ch)) + letterSpacing) * s * q * 0.5f;
        if (!walker.Advance(a - b - last, true))
            break;
        Point2 p, tangent;
        walker.Direction(p, tangent);
        // Failing here means that the path ended in the glyph's second half: the glyph is still
        // placed, then the loop stops. A failure of the first step drops the glyph.
        const bool lastGlyph = !walker.Advance(b, false);
        last = a;
        XForm frame = frameAt(p, tangent);
        recordCaret(frame);
        // The caret above keeps the plain path point, while the glyph frame has the text's own
        // translation taken out.
        frame.dx = p.x - xform.dx;
        frame.dy = p.y - xform.dy;
        // The frame sits at the middle of the advance, so the glyph is shifted by half of it, b,
        // and by the vertical alignment, both in the frame's own axes.
        frame = XForm::Multiply(XForm::FromTranslation({k * b, f.y * u}), frame);
        if (font.IsShx())
            AppendShxString(QString(ch), Point2(d * s, -e * s), frame);
        else
            AppendGlyphs(QString(ch), Point2(d * s, e * s), frame);
        if (lastGlyph)
            break;
    }
}
