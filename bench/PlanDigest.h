#pragma once

// A digest of a built plan's output for the benchmarks' labels: the same plan gives the same
// text, whatever made it.
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <string>

namespace benchsupport {

// MD5 over the output in order: each shape's kind, order number, setting (by its place in
// the plan's settings, with its pass number, priority and primary type) and, for a path, its
// start vertex, marks, vertices and prims. The first 16 hex digits.
inline std::string PlanDigest(const CutPlan &plan)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    auto add = [&](const auto &value) {
        md5.addData(reinterpret_cast<const char *>(&value), int(sizeof value));
    };
    add(qint64(plan.output.size()));
    for (const Shape *s : plan.output) {
        if (!s) {
            add(qint32(-1));
            continue;
        }
        add(qint32(s->Type()));
        add(qint32(s->orderNumber));
        const auto at = std::find(plan.cutSettings.begin(), plan.cutSettings.end(), s->cutSetting);
        add(qint32(at - plan.cutSettings.begin()));
        if (const CutSetting *cs = s->cutSetting) {
            add(qint32(cs->subLayerNumber));
            add(qint32(cs->priority));
            add(qint32(cs->subLayers.empty() ? -1 : cs->Primary().type));
        }
        if (s->Type() != Shape::Type_Path)
            continue;
        const auto *p = static_cast<const PathShape *>(s);
        add(qint32(p->startVertex));
        add(quint8(p->jobMarks));
        add(qint32(p->verts.size()));
        for (const Vert &v : p->verts) {
            for (float f : {v.pos.x, v.pos.y, v.out.x, v.out.y, v.in.x, v.in.y})
                add(f);
            add(v.flag);
        }
        add(qint32(p->prims.size()));
        for (const Prim &r : p->prims)
            for (qint32 i : {r.kind, r.start, r.end})
                add(i);
    }
    return md5.result().toHex().left(16).toStdString();
}

} // namespace benchsupport
