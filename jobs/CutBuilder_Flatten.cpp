#include "jobs/CutBuilder.h"

#include "core/document/CutSetting.h"
#include "core/platform/DebugLog.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"

namespace {

constexpr float kJoinTolerance = 0.0001f;

bool IsPathOrBitmap(const Shape *s)
{
    return s->Type() == Shape::Type_Path || s->Type() == Shape::Type_Bitmap;
}

// A text on a pass that scans by group keeps its letters together.
bool ScansTextByGroup(const Shape *design)
{
    if (design->Type() != Shape::Type_Text || !design->cutSetting)
        return false;
    const SubLayer &p = design->cutSetting->Primary();
    return p.type != CutType_Cut && p.scanOpt == 1;
}

} // namespace

std::map<int, CutSetting *> &CutBuilder::LayerCopiesFor(CutPlan &plan, const LayerKey &layer)
{
    return plan.settingsByLayer[layer];
}

void CutBuilder::FlattenShape(CutPlan &plan, Shape *design, const XForm &transform,
                              float tolerance)
{
    if (design)
        Flatten(plan, design, transform, tolerance, design->groupLink);
}

// groupLink is the link the design shape would carry: passed down instead of written into
// the design's members.
void CutBuilder::Flatten(CutPlan &plan, Shape *design, const XForm &transform, float tolerance,
                         Shape *groupLink)
{
    switch (design->Type()) {
    case Shape::Type_Bitmap: {
        std::unique_ptr<Shape> copy(design->Clone());
        copy->groupLink = design->parent;
        XForm xf = design->xform;
        if (design->parent)
            xf = XForm::Multiply(xf, design->parent->FullTransform());
        copy->SetXForm(XForm::Multiply(xf, transform));
        AddFlattenedShape(plan, std::move(copy), design);
        return;
    }
    case Shape::Type_Group:
        for (Shape *c = static_cast<GroupShape *>(design)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            Flatten(plan, c, transform, tolerance, design);
        return;
    case Shape::Type_Array: {
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(design)->TakeGeneratedShapes();
        // The plan owns the copies from here on, whatever happens to their flat shapes.
        plan.generatedShapes.insert(plan.generatedShapes.end(), copies.begin(), copies.end());
        for (Shape *g : copies) {
            g->InvalidateAll();
            Flatten(plan, g, transform, tolerance, groupLink);
        }
        return;
    }
    default:
        break;
    }

    std::unique_ptr<Shape> converted(Shape::ToPathsWith(design, tolerance, transform));
    if (!converted || converted->Type() != Shape::Type_Path)
        return;
    std::unique_ptr<PathShape> path(static_cast<PathShape *>(converted.release()));
    path->groupLink = groupLink;
    if (!path->HasBreaks()) {
        path->JoinGaps(kJoinTolerance, false);
        AddFlattenedShape(plan, std::move(path), design);
        return;
    }
    // Automatic tabs of a path outside the project would only regenerate the layer's
    // design shapes; manual ones are snapped onto the converted outline.
    if (path->ActiveTabsManual())
        path->EffectiveTabs(false, false);
    path->SetTabsAuto(true);
    Shape *link = ScansTextByGroup(design) ? design : groupLink;
    QVector<Shape *> runs;
    path->SplitSubpaths(runs);
    path.reset();
    std::vector<std::unique_ptr<Shape>> owned;
    owned.reserve(size_t(runs.size()));
    for (Shape *r : runs)
        owned.emplace_back(r);
    for (std::unique_ptr<Shape> &r : owned) {
        static_cast<PathShape *>(r.get())->JoinGaps(kJoinTolerance, false);
        r->groupLink = link;
        AddFlattenedShape(plan, std::move(r), design);
    }
}

void CutBuilder::AddFlattenedShape(CutPlan &plan, std::unique_ptr<Shape> flat, Shape *design)
{
    if (!flat)
        return;
    if (!IsPathOrBitmap(flat.get())) {
        AppendToDebugLog("Can't add this shape type to flattened paths: "
                         + flat->TypeName().toUtf8() + '\n');
        return;
    }
    CutSetting *layer = flat->cutSetting;
    if (!layer || !layer->doOutput || layer->IsTool())
        return;

    const int priority = layer->priority;
    Shape *s = flat.release();
    plan.sourceOf[s] = design;
    s->orderNumber = qint32(plan.output.size());
    plan.output.push_back(s);

    CutSetting *effective = layer->RefreshLibraryLink();
    plan.AddSourceSetting(effective);

    std::map<int, CutSetting *> &copies = LayerCopiesFor(plan, {priority, layer});
    const int pass = effective->subLayerNumber;
    auto found = copies.find(pass);
    if (found != copies.end()) {
        s->cutSetting = found->second;
        return;
    }

    auto copy = std::make_unique<CutSetting>(*effective);
    auto record = std::make_unique<LayerInfo>(*layer->layer);
    record->owned = true;
    record->useCount = 1;
    copy->SetLayer(record.release());
    copy->useCount = 1;
    copy->priority = priority;
    copy->subLayerNumber = layer->subLayerNumber;
    copy->name = layer->name;
    copy->source = effective;
    CutSetting *raw = plan.AddCutSetting(std::move(copy));
    copies[pass] = raw;
    plan.designLayerOf[raw] = layer;
    s->cutSetting = raw;
}
