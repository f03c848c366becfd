// Text paths and the metrics taken from them.

#include "core/fonts/ShxFont.h"
#include "core/fonts/ShxStrokeSink.h"
#include "core/geometry/Rect2.h"

namespace {

// Temporary: end points only, until the path class is available.
class BoundsSink : public ShxStrokeSink
{
public:
    Rect2 r;
    bool any = false;
    void Add(const Point2 &p)
    {
        if (!any)
            r = Rect2::FromPoint(p);
        else
            Rect2::Include(r, p);
        any = true;
    }
    void Line(const Point2 &a, const Point2 &b) override { Add(a); Add(b); }
    void Arc(const Point2 &a, const Point2 &b, const Point2 &, float, float, float, bool) override
    {
        Add(a);
        Add(b);
    }
    void SagittaArc(const Point2 &a, const Point2 &b, float) override { Add(a); Add(b); }
};

} // namespace

void ShxFont::UpdateMetrics()
{
    auto measure = [this](const QString &text) {
        m_state = ShxPenState();
        BoundsSink sink;
        for (const QChar c : text) {
            const int index = GlyphIndex(c.unicode());
            if (index < 0)
                continue;
            RunTopGlyph(index, m_state, &sink);
            m_state.pen.x += SpacingStep();
        }
        Rect2 r = sink.r;
        r.width *= m_scale;
        r.height *= m_scale;
        return r;
    };
    const Rect2 x = measure(QStringLiteral("X"));
    const Rect2 xj = measure(QStringLiteral("Xj"));
    if (x.height > 0.0f) {
        m_capHeight = x.height;
        m_descent = xj.height - x.height;
        m_xWidth = x.width;
    } else {
        m_capHeight = m_descent = m_xWidth = 0.0f;
    }
}
