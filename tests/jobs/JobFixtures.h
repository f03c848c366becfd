#pragma once

#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"

#include <QImage>

#include <initializer_list>
#include <memory>
#include <vector>

namespace jobtest {

// A layer setting with its own record: slot index, priority and one pass per type.
inline std::unique_ptr<CutSetting> Layer(int index, int priority,
                                         std::initializer_list<int> passTypes = {CutType_Cut})
{
    auto cs = std::make_unique<CutSetting>();
    cs->layer->index = index;
    cs->layer->name = QStringLiteral("L%1").arg(index);
    cs->name = cs->layer->name;
    cs->priority = priority;
    cs->subLayers.clear();
    for (int t : passTypes) {
        SubLayer sub;
        sub.type = t;
        cs->subLayers.push_back(sub);
    }
    return cs;
}

inline std::unique_ptr<RectShape> Rect(CutSetting *layer, float cx, float cy, float w, float h)
{
    auto r = std::make_unique<RectShape>();
    r->cutSetting = layer;
    r->halfWidth = w / 2;
    r->halfHeight = h / 2;
    r->xform = XForm::FromTranslation({cx, cy});
    return r;
}

// A path of straight lines through the points of each run; a closed run's last line ends
// on the run's first vertex.
inline std::unique_ptr<PathShape> Path(CutSetting *layer,
                                       const std::vector<std::vector<Point2>> &runs,
                                       bool closed)
{
    auto p = std::make_unique<PathShape>();
    p->cutSetting = layer;
    for (const std::vector<Point2> &run : runs) {
        const int first = p->verts.size();
        for (const Point2 &pt : run) {
            Vert v;
            v.pos = pt;
            v.out = v.in = {1.0f, 0.0f};
            p->verts.append(v);
        }
        const int n = int(run.size());
        for (int i = 0; i + 1 < n; ++i)
            p->prims.append({PRIM_LINE, first + i, first + i + 1});
        if (closed)
            p->prims.append({PRIM_LINE, first + n - 1, first});
    }
    return p;
}

inline std::unique_ptr<PathShape> Square(CutSetting *layer, float cx, float cy, float half,
                                         bool closed = true)
{
    return Path(layer,
                {{{cx - half, cy - half}, {cx + half, cy - half}, {cx + half, cy + half},
                  {cx - half, cy + half}}},
                closed);
}

// A black image of w x h pixels at one pixel per millimetre.
inline QImage BlackImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 255));
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    return img;
}

} // namespace jobtest
