#include "core/shapes/OffsetBuilder.h"

#include "core/base/GlobalFlags.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/geometry/CubicCurve.h"

#include <exception>
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <clipper.hpp>

#include <cmath>

using namespace ClipperLib;

namespace {

// A flattened copy of path in its full transform: straight prims only, runs kept.
PathShape *FlattenedCopy(PathShape &path, float tol)
{
    auto *flat = new PathShape;
    flat->cutSetting = path.cutSetting;
    const XForm t = path.FullTransform();
    QVector<Vert> verts;
    QVector<Prim> prims;
    int previousEnd = -1;
    int lastIndex = -1;
    QVector<Point2> points;
    auto addVertex = [&](const Point2 &p) {
        Vert v;
        v.pos = p;
        v.out = Point2(1.0f, 0.0f);
        v.in = Point2(1.0f, 0.0f);
        verts.append(v);
        return verts.size() - 1;
    };
    int runStartSource = -1;
    int runStartFlat = -1;
    for (int i = 0; i < path.prims.size(); ++i) {
        const Prim &p = path.prims[i];
        if (p.start != previousEnd) {
            lastIndex = addVertex(t.Map(path.verts[p.start].pos));
            runStartSource = p.start;
            runStartFlat = lastIndex;
        }
        points.clear();
        if (p.kind == PRIM_CUBIC) {
            const Vert &a = path.verts[p.start];
            const Vert &b = path.verts[p.end];
            FlattenCubic(t.Map(a.pos), t.Map(a.out), t.Map(b.in), t.Map(b.pos), tol, points);
            if (!points.isEmpty())
                points.removeFirst();
        } else {
            points.append(t.Map(path.verts[p.end].pos));
        }
        for (int k = 0; k < points.size(); ++k) {
            const bool closing = k == points.size() - 1 && p.end == runStartSource;
            const int next = closing ? runStartFlat : addVertex(points[k]);
            prims.append({PRIM_LINE, lastIndex, next});
            lastIndex = next;
        }
        previousEnd = p.end;
    }
    flat->verts = verts;
    flat->prims = prims;
    return flat;
}

} // namespace

OffsetBuilder::OffsetBuilder() : m_offset(std::make_unique<ClipperOffset>(2.0, 0.25)) {}

OffsetBuilder::OffsetBuilder(float dist, int corners, const QVector<Shape *> &shapes)
    : OffsetBuilder()
{
    distance = dist;
    cornerStyle = corners;
    sources = shapes;
}

OffsetBuilder::~OffsetBuilder()
{
    Clear();
}

void OffsetBuilder::Clear()
{
    qDeleteAll(collected);
    collected.clear();
}

void OffsetBuilder::CountLayer(CutSetting *setting)
{
    const int layer = setting && setting->layer ? qMax(setting->layer->index, 0) : 0;
    if (layerCounts.size() <= layer) {
        layerCounts.resize(layer + 1);
        layerCuts.resize(layer + 1);
    }
    ++layerCounts[layer];
    layerCuts[layer] = setting;
}

CutSetting *OffsetBuilder::OutputCutSetting() const
{
    int best = -1;
    for (int i = 0; i < layerCounts.size(); ++i) {
        if (layerCounts[i] > 0 && (best < 0 || layerCounts[i] > layerCounts[best]))
            best = i;
    }
    if (best >= 0)
        return layerCuts[best];
    for (CutSetting *c : layerCuts) {
        if (c)
            return c;
    }
    return nullptr;
}

void OffsetBuilder::Prepare()
{
    const float tol = coarse ? 0.125f : qMin(OutputTolerance(), 0.03125f);
    const int join = cornerStyle == Offset_Round    ? jtRound
                     : cornerStyle == Offset_Square ? jtSquare
                                                    : jtMiter;
    if (collected.isEmpty() || tol != cachedTolerance) {
        layerCounts.clear();
        layerCuts.clear();
        Clear();
        for (Shape *s : sources)
            AddShape(s);
        // Orientation by nesting depth needs the nesting tree, which callers here never
        // ask for (quiet use): the paths keep their own orientation.
        cachedTolerance = tol;
        for (PathShape *p : collected)
            CountLayer(p->cutSetting);
    } else if (m_loadedJoin == join && m_loadedOuterOnly == outerOnly) {
        return;
    }
    m_loadedJoin = join;
    m_loadedOuterOnly = outerOnly;
    m_offset->Clear();
    const EndType openEnd = cornerStyle == Offset_Round    ? etOpenRound
                            : cornerStyle == Offset_Square ? etOpenSquare
                                                           : etOpenButt;
    for (PathShape *path : collected) {
        Path run;
        int previousEnd = -1;
        int runStart = -1;
        // A run is closed by index, or by ending exactly where it started.
        auto flush = [&](bool closed) {
            if (run.size() > 2 && run.front() == run.back()) {
                run.pop_back();
                closed = true;
            }
            if (!run.empty())
                m_offset->AddPath(run, JoinType(join), closed ? etClosedPolygon : openEnd);
            run.clear();
        };
        auto point = [&](int v) {
            const Point2 p = path->verts[v].pos;
            return IntPoint(cInt(std::llround(double(p.x) * scale)),
                            cInt(std::llround(double(p.y) * scale)));
        };
        for (int i = 0; i < path->prims.size(); ++i) {
            const Prim &p = path->prims[i];
            if (p.kind != PRIM_LINE)
                continue;
            if (p.start != previousEnd) {
                flush(previousEnd == runStart && runStart >= 0);
                runStart = p.start;
                run.push_back(point(p.start));
            }
            if (p.end != runStart)
                run.push_back(point(p.end));
            previousEnd = p.end;
        }
        flush(previousEnd == runStart && runStart >= 0);
    }
}

void OffsetBuilder::AddShape(Shape *shape)
{
    if (!shape)
        return;
    if (shape->IsGroup()) {
        auto *group = static_cast<GroupShape *>(shape);
        for (MinNode *n = group->children.head; n; n = n->next)
            AddShape(static_cast<Shape *>(n));
        return;
    }
    PathShape *path = shape->OutlinePath();
    if (!path || path->prims.isEmpty())
        return;
    const float tol = coarse ? 0.125f : qMin(OutputTolerance(), 0.03125f);
    collected.append(FlattenedCopy(*path, tol));
}

void OffsetBuilder::Run(bool runCoarse, bool runFitArcs)
{
    coarse = runCoarse;
    fitArcs = runFitArcs;
    QElapsedTimer timer;
    timer.start();
    Prepare();
    const qint64 prep = timer.restart();
    m_offset->ArcTolerance = arcTolerance != 0.0 ? arcTolerance : (distance < 0.2f ? 0.8 : 2.0);
    m_offset->MiterLimit = 3.0;
    result = nullptr;
    QVector<Shape *> rings;
    qint64 compute = 0;
    qint64 build = 0;
    // Rings of a distance of 0 or more never run out: such a repeat runs once.
    const bool ringMode = repeat && distance < 0.0f;
    for (int n = ringMode ? 0 : 1;; ++n) {
        Paths solution;
        timer.restart();
        try {
            m_offset->Execute(solution, double(float(n) * distance * float(scale)));
        } catch (const std::exception &) {
            solution.clear(); // coordinates beyond the clipper's range: nothing to offset
        }
        compute += timer.restart();
        CutSetting *cut = OutputCutSetting();
        GroupShape *group = solution.size() >= 2 ? new GroupShape : nullptr;
        PathShape *single = nullptr;
        for (const Path &points : solution) {
            if (points.empty())
                continue;
            auto *path = new PathShape;
            path->cutSetting = cut;
            QVector<Vert> verts;
            QVector<Prim> prims;
            verts.reserve(int(points.size()));
            for (const IntPoint &ip : points) {
                Vert v;
                v.pos = Point2(float(double(ip.X) / scale), float(double(ip.Y) / scale));
                v.out = Point2(1.0f, 0.0f);
                v.in = Point2(1.0f, 0.0f);
                verts.append(v);
            }
            for (int i = 0; i + 1 < verts.size(); ++i)
                prims.append({PRIM_LINE, i, i + 1});
            if (!prims.isEmpty())
                prims.append({PRIM_LINE, verts.size() - 1, 0});
            path->verts = verts;
            path->prims = prims;
            if (!coarse && fitArcs)
                path->FitArcs(OutputTolerance() * 0.25f);
            if (group)
                group->AddChild(path, true);
            else
                single = path;
        }
        build += timer.restart();
        Shape *out = group ? static_cast<Shape *>(group) : single;
        if (!ringMode) {
            result = out;
            break;
        }
        if (out) {
            rings.append(out);
            continue;
        }
        if (!rings.isEmpty()) {
            auto *all = new GroupShape;
            for (int i = rings.size() - 1; i >= 0; --i)
                all->AddChild(rings[i], true);
            result = all;
        }
        break;
    }
    if (DebugLogging)
        qDebug() << "Offset prep:" << prep << "compute:" << compute << "build:" << build;
}
