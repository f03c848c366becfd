// Text paths and the metrics taken from them.

#include "core/fonts/ShxFont.h"
#include "core/fonts/ShxStrokeSink.h"
#include "core/shapes/PathShape.h"

#include <cmath>
#include <memory>

namespace {

constexpr float kTwoPi = 6.2831855f;

// Adapter that hands the interpreter's strokes to a PathShape. The shape is borrowed: it must
// outlive the sink and is not freed here.
class PathSink : public ShxStrokeSink
{
public:
    explicit PathSink(PathShape *p) : path(p) {}
    void Line(const Point2 &a, const Point2 &b) override { path->AddLine(a, b); }
    void Arc(const Point2 &a, const Point2 &b, const Point2 &centre, float radius, float s,
             float e, bool clockwise) override
    {
        if (a == b && radius > 0.0f) {
            // A full circle that rounding closed exactly would add nothing: two halves.
            float w = e - s;
            // The sweep must run in the drawing direction before it is halved. Counter-clockwise
            // with s and e both 0, w becomes 2 pi and m is pi, so mid lies opposite a.
            if (clockwise && w >= 0.0f)
                w -= kTwoPi;
            else if (!clockwise && w <= 0.0f)
                w += kTwoPi;
            const float m = s + 0.5f * w;
            const Point2 mid = centre + Point2(std::cos(m), std::sin(m)) * radius;
            path->AddArc(a, mid, centre, radius, s, m, clockwise);
            path->AddArc(mid, b, centre, radius, m, e, clockwise);
            return;
        }
        path->AddArc(a, b, centre, radius, s, e, clockwise);
    }
    void SagittaArc(const Point2 &a, const Point2 &b, float sagitta) override
    {
        path->AddSagittaArc(a, b, sagitta);
    }

private:
    PathShape *path;
};

} // namespace

// The pen state is not reset here, unlike in BuildTextPath; with no path the glyph still runs, but
// without a sink.
void ShxFont::DrawGlyph(int index, PathShape *path)
{
    if (!path) {
        RunTopGlyph(index, m_state, nullptr);
        return;
    }
    PathSink sink(path);
    RunTopGlyph(index, m_state, &sink);
}

// Each call starts from a fresh pen state; the caller owns the returned shape.
PathShape *ShxFont::BuildTextPath(const QString &text)
{
    m_state = ShxPenState();
    auto *path = new PathShape();
    PathSink sink(path);
    const float step = SpacingStep();
    for (const QChar c : text) {
        const int index = GlyphIndex(c.unicode());
        // A character without a glyph is left out and adds no spacing either.
        if (index < 0)
            continue;
        RunTopGlyph(index, m_state, &sink);
        m_state.pen.x += step;
    }

    XForm xf;
    XForm::ScaleXY(xf, m_scale, m_scale);
    if (m_italic) {
        // The slant is in glyph units of height: it shrinks as the scale grows.
        xf.m12 = 0.0f;
        xf.m21 = 0.3f;
    }
    path->SetXForm(xf);
    path->BakeTransform(0);
    return path;
}

// Measures finished text paths, so scale and slant are included and m_state is reset. With an X 10
// high and an Xj 13 high, the cap height is 10 and the descent 3.
void ShxFont::UpdateMetrics()
{
    auto bounds = [this](const QString &text) {
        const std::unique_ptr<PathShape> path(BuildTextPath(text));
        return path->Bounds();
    };
    const Rect2 x = bounds(QStringLiteral("X"));
    const Rect2 xj = bounds(QStringLiteral("Xj"));
    if (x.height > 0.0f) {
        m_capHeight = x.height;
        m_descent = xj.height - x.height;
        m_xWidth = x.width;
    } else {
        m_capHeight = m_descent = m_xWidth = 0.0f;
    }
}
