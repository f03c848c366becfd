// The job gate's part of galvo live framing: the shapes traced and the job started from it.
#include "ui/mainwindow/JobGate.h"

#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "jobs/CutPlan.h"

#include <QElapsedTimer>
#include <QSet>
#include <QtDebug>

namespace {

// Output layers pass whatever their frame switch says, unlike in AddOutputToHull; that switch
// matters for tool layers that are not output. A shape without a layer passes too.
bool FramedLayer(const Shape *shape)
{
    const CutSetting *layer = shape->cutSetting;
    return !layer || (layer->IsTool() && layer->frame) || layer->doOutput;
}

// The bounds must lie wholly inside the area, so a shape crossing its edge is dropped entirely.
// Whatever goes into arrays is also in list; the set marks which entries were generated by an
// array.
void AddIfInside(Shape *shape, const Rect2 &area, QVector<Shape *> &list, QSet<Shape *> &arrays,
                 bool fromArray)
{
    if (JobGate::IsGuideLine(shape) || !FramedLayer(shape)
        || !Rect2::ContainsRect(area, shape->Bounds()))
        return;
    list.append(shape);
    if (fromArray)
        arrays.insert(shape);
}

// Every non-group shape below s (s itself when it is not a group), depth first.
template <class F>
void ForEachLeaf(Shape *s, F f)
{
    if (!s->IsGroup()) {
        f(s);
        return;
    }
    for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = GroupShape::NextSibling(c))
        ForEachLeaf(c, f);
}

} // namespace

// Generated copies are owned by copies, while list and arrays hold bare pointers to them or to
// shapes inside them. The caller must therefore keep copies alive as long as it uses the other
// two.
void JobGate::AddFrameShapes(Shape *shape, const Rect2 &area, QVector<Shape *> &list,
                             QSet<Shape *> &arrays, std::vector<std::unique_ptr<Shape>> &copies)
{
    if (!shape)
        return;
    if (!shape->IsArray()) {
        ForEachLeaf(shape, [&](Shape *s) { AddIfInside(s, area, list, arrays, false); });
        return;
    }
    for (Shape *copy : static_cast<ArrayShape *>(shape)->TakeGeneratedShapes()) {
        copies.emplace_back(copy);
        // A generated copy may itself be a group, so its leaves are tested one by one and marked
        // as coming from an array.
        ForEachLeaf(copy, [&](Shape *s) { AddIfInside(s, area, list, arrays, true); });
    }
}

void JobGate::GalvoFrameShapes(QVector<Shape *> &list, QSet<Shape *> &arrays,
                               std::vector<std::unique_ptr<Shape>> &copies) const
{
    // With the rotary on, the wrapped axis is open.
    const Rect2 area = AllowedArea();
    auto add = [&](Shape *s) { AddFrameShapes(s, area, list, arrays, copies); };
    // With this option on, a missing or empty selection gives an empty list and never falls back
    // to the whole project. Selected groups are opened before add is called, so that an array
    // inside one is still expanded into its copies.
    if (cutSelected) {
        if (selection)
            for (Shape *s : selection->Shapes())
                ForEachLeaf(s, add);
        return;
    }
    if (!project)
        return;
    ShapeTreeIterator it(project->shapes);
    for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr)
        if (!s->IsGroup())
            add(s);
}

// Origin, start height and bounds are taken from the plan, so this job is placed as the plan was
// built and no anchor is worked out again. The result is just whether the protocol accepted the
// cuts.
bool JobGate::GenerateFrameJob(CutPlan &plan)
{
    if (!protocol)
        return false;
    JobOptions options;
    FillJobOptions(options, startFrom == AbsoluteCoords ? Point2() : plan.jobOrigin, plan.startZ,
                   plan.jobBounds);
    generating = true;
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes; // the galvo keeps what it needs
    const bool ok = protocol->GenerateCuts(&plan, options, bytes, false);
    qInfo() << "Protocol::GenerateCuts time:" << timer.elapsed();
    generating = false;
    return ok;
}

bool JobGate::AdvanceAfterRotaryRun()
{
    // The flag holds back the advance for one run. It is cleared below in every case, so the next
    // run advances again unless the flag is set anew.
    if (!fromHere && protocol && protocol->IsGalvo())
        LayerTables::Current().AdvanceAutoRotateAngles();
    fromHere = false;
    // Tells whether any layer rotates by itself, not whether the angles were advanced just now.
    return LayerTables::Current().AnyLayerAutoRotates();
}
