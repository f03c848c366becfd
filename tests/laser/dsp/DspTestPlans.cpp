#include "DspTestPlans.h"

#include "core/document/LayerInfo.h"
#include "core/shapes/PathShape.h"

#include <cmath>

namespace dsptest {

CutSetting *AddSetting(CutPlan &plan, int layer, int type, QColor colour)
{
    auto s = std::make_unique<CutSetting>();
    s->layer->index = layer;
    s->layer->color = colour;
    s->Primary().type = type;
    s->Primary().speed = 100.0f;
    s->Primary().minPower = 10.0f;
    s->Primary().maxPower = 50.0f;
    s->Primary().numPasses = 1;
    return plan.AddCutSetting(std::move(s));
}

namespace {

int AddVertex(PathShape *p, const Point2 &at, float power)
{
    Vert v;
    v.pos = at;
    v.out = Point2(power, 0.0f);
    v.in = Point2(power, 0.0f);
    p->verts.Writable().append(v);
    return p->verts.size() - 1;
}

} // namespace

PathShape *AddPath(CutPlan &plan, CutSetting *setting, const QVector<Point2> &points,
                   bool closed, const QVector<float> &powers)
{
    auto *p = new PathShape;
    p->cutSetting = setting;
    for (int i = 0; i < points.size(); ++i)
        AddVertex(p, points[i], powers.isEmpty() ? 1.0f : powers[i]);
    const int n = points.size();
    for (int i = 0; i + 1 < n; ++i)
        p->prims.Writable().append({PRIM_LINE, i, i + 1});
    if (closed && n > 2)
        p->prims.Writable().append({PRIM_LINE, n - 1, 0});
    p->UpdateBounds();
    plan.output.push_back(p);
    return p;
}

PathShape *AddScanLines(CutPlan &plan, CutSetting *setting, const QVector<Point2> &points,
                        const QVector<float> &powers, float angle)
{
    auto *p = new PathShape;
    p->cutSetting = setting;
    p->SetJobMark(PathShape::Mark_FillShape, true);
    p->scanAngle = angle;
    for (int i = 0; i + 1 < points.size(); i += 2) {
        const int a = AddVertex(p, points[i], powers[i]);
        const int b = AddVertex(p, points[i + 1], powers[i + 1]);
        p->prims.Writable().append({PRIM_LINE, a, b});
    }
    p->UpdateBounds();
    plan.output.push_back(p);
    return p;
}

std::vector<Segment> PlannedCuts(CutPlan &plan, Point2 origin)
{
    auto um = [](float v) { return qint32(std::lround(v * 1000.0f)); };
    std::vector<Segment> out;
    for (Shape *s : plan.output) {
        if (!s || s->Type() != Shape::Type_Path)
            continue;
        auto *p = static_cast<PathShape *>(s);
        for (const Prim &prim : p->prims) {
            const Point2 a = p->verts[prim.start].pos, b = p->verts[prim.end].pos;
            if (a == b)
                continue;
            out.push_back({um(a.x) - um(origin.x), um(a.y) - um(origin.y),
                           um(b.x) - um(origin.x), um(b.y) - um(origin.y)});
        }
    }
    return out;
}

std::vector<Segment> DecodedCuts(const dspdecode::Job &job)
{
    std::vector<Segment> out;
    qint32 x = 0, y = 0;
    bool placed = false;
    for (const dspdecode::Move &m : job.moves) {
        if (m.cut && placed)
            out.push_back({x, y, m.x, m.y});
        x = m.x;
        y = m.y;
        placed = true;
    }
    return out;
}

} // namespace dsptest
