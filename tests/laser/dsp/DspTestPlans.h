#pragma once

#include "DspJobDecoder.h"
#include "core/document/CutSetting.h"
#include "core/geometry/Point2.h"
#include "jobs/CutPlan.h"

#include <QColor>
#include <QVector>

#include <memory>

class PathShape;

namespace dsptest {

// A plan copy of a cut layer on slot `layer`, owned by the plan.
CutSetting *AddSetting(CutPlan &plan, int layer, int type = CutType_Cut,
                       QColor colour = QColor(Qt::red));
// A job path through the points (closed: back to the first), each vertex carrying its
// power scale (1 when `powers` is empty), appended to the plan's output.
PathShape *AddPath(CutPlan &plan, CutSetting *setting, const QVector<Point2> &points,
                   bool closed, const QVector<float> &powers = {});
// A raster path of scan lines: each pair of points one line, powers per line end.
PathShape *AddScanLines(CutPlan &plan, CutSetting *setting, const QVector<Point2> &points,
                        const QVector<float> &powers, float angle = 0.0f);

// The cut segments in micrometres from the origin, in the order the plan cuts them
// (one pass, no overcut, the vertices as rounded by the encoders).
struct Segment
{
    qint32 x0, y0, x1, y1;
    bool operator==(const Segment &o) const
    {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};
std::vector<Segment> PlannedCuts(CutPlan &plan, Point2 origin);
// The cut segments a decoded job draws (each cut from where the head stood).
std::vector<Segment> DecodedCuts(const dspdecode::Job &job);

} // namespace dsptest
