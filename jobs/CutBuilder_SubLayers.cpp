/*
 * Splits path and bitmap shapes into one shape per output pass of their layer, and adjusts the
 * plan's copies of the cut settings to the device and preferences. Expansion reuses the design
 * shape for the first pass it can take and clones it for the others. Preparation strips disabled
 * passes but records the original numbers of those left, because pass copies are filed by original
 * number and not by position. Reducing passes and renumbering priorities expect no null settings,
 * which preparation erases.
 */
#include "jobs/CutBuilder.h"

#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool IsPathOrBitmap(const Shape *s)
{
    return s->Type() == Shape::Type_Path || s->Type() == Shape::Type_Bitmap;
}

bool Eligible(const SubLayer &sub, bool closed)
{
    if (!sub.suboutput || sub.isCleanup)
        return false;
    return closed || (sub.type != CutType_Scan && sub.type != CutType_Offset);
}

bool IsImageMode(const CutSetting &s, int mode)
{
    return s.IsImage() && s.ditherMode == mode;
}

} // namespace

// The plan copy standing for pass `position` of a layer copy, filed under the pass's
// original number so that every batch finds the same copy for the same pass.
CutSetting *CutBuilder::PassCopy(CutPlan &plan, CutSetting *layer, int position)
{
    const int number = plan.OriginalSubLayer(layer, position);
    const LayerKey key = plan.LayerKeyOf(layer);
    std::map<int, CutSetting *> &copies = LayerCopiesFor(plan, key);
    auto found = copies.find(number);
    if (found != copies.end())
        return found->second;
    std::unique_ptr<CutSetting> copy(layer->Clone(position));
    copy->subLayerNumber = number;
    CutSetting *raw = plan.AddCutSetting(std::move(copy));
    copies[number] = raw;
    if (key.layer)
        plan.designLayerOf[raw] = key.layer;
    return raw;
}

void CutBuilder::ExpandSubLayers(CutPlan &plan, PathTree *tree)
{
    const size_t count = plan.output.size();
    // Shapes without a pass, deleted once the tree lets go of them.
    std::vector<std::unique_ptr<Shape>> dropped;
    // The shapes of each layer, counted first: a record's maps are sized once for its layer.
    std::unordered_map<const CutSetting *, size_t> perLayer;
    for (size_t i = 0; i < count; ++i) {
        const Shape *s = plan.output[i];
        // This must finish before the main loop, which points shapes at pass copies. Shapes of
        // other types are counted too, so the number is an upper estimate used for reserving.
        if (s && s->cutSetting)
            ++perLayer[s->cutSetting];
    }
    for (size_t i = 0; i < count; ++i) {
        Shape *s = plan.output[i];
        if (!s || !s->cutSetting || !IsPathOrBitmap(s))
            continue;
        PathShape *outline = s->OutlinePath();
        const bool closed = outline && outline->UpdateClosed();
        // Kept in a local because the first pass taken may replace s->cutSetting, while later
        // passes must still be read from the original layer.
        CutSetting *layer = s->cutSetting;
        const int passes = int(layer->subLayers.size());
        bool taken = false;
        for (int b = 0; b < passes; ++b) {
            if (!Eligible(layer->subLayers[size_t(b)], closed))
                continue;
            Shape *shape = s;
            // The first eligible pass takes the shape itself, and a pass with original number 0
            // keeps the layer's own setting. With passes 0, 1 and 2 and pass 0 refused, the shape
            // moves to the copy for pass 1 and a clone gets the copy for pass 2.
            if (!taken) {
                if (plan.OriginalSubLayer(layer, b) != 0)
                    s->cutSetting = PassCopy(plan, layer, b);
                taken = true;
            } else {
                std::unique_ptr<Shape> clone(s->Clone());
                clone->cutSetting = PassCopy(plan, layer, b);
                shape = clone.get();
                plan.looseShapes.push_back(clone.release());
            }
            CutSetting *cs = shape->cutSetting;
            if (shape->Type() == Shape::Type_Path) {
                const int t = cs->Primary().type;
                static_cast<PathShape *>(shape)->SetJobMark(
                    PathShape::Mark_FillShape, t == CutType_Scan || t == CutType_Offset);
            }
            // The flag marks the layer's last position, not the last pass this shape takes: if the
            // third of three passes is refused, both calls get false.
            LayerShapes &record = plan.LayerShapesFor(cs, b == passes - 1);
            if (record.shapes.empty()) {
                const size_t expected = perLayer[layer];
                record.shapes.reserve(expected);
                record.sourceOf.reserve(expected);
                record.copyOf.reserve(expected);
            }
            record.shapes.push_back(shape);
            record.sourceOf.Add(shape, s);
            record.copyOf.Add(s, shape);
        }
        if (!taken) {
            // A freed address may come back for a later shape: no map may keep it.
            plan.sourceOf.erase(s);
            // The slot is nulled and not erased, so the loop's indexes stay valid; readers of
            // output must expect null entries. Ownership passes to dropped, which frees the shape
            // on return.
            plan.output[i] = nullptr;
            dropped.emplace_back(s);
        }
    }
    if (tree && !dropped.empty()) {
        std::vector<Shape *> list;
        list.reserve(dropped.size());
        for (const std::unique_ptr<Shape> &s : dropped)
            list.push_back(s.get());
        tree->RemoveShapes(list);
    }
}

// The steps depend on their order. Tabs are gathered per source setting first, because the last
// step looks them up through s->source, and disabled passes go before values are cleared, so that
// Primary() is taken from the passes that remain.
void CutBuilder::PrepareLayerSettings(CutPlan &plan, const JobProtocolInfo *protocol,
                                      const Prefs *prefs, const Project *project)
{
    // 1. Which layers have tabs on some design shape (a leaf on the layer with an outline),
    // in one walk of the design for every layer.
    if (prefs && !prefs->SimpleMode && project) {
        struct Layer
        {
            const LayerInfo *layer;
            bool shapes;   // some shape is on it
            bool tabs;     // one of them has tabs
        };
        std::vector<Layer> layers;
        for (const CutSetting *e : plan.sourceSettings) {
            const bool listed = std::any_of(layers.begin(), layers.end(),
                                            [&](const Layer &l) { return l.layer == e->layer; });
            if (e->layer && !listed)
                layers.push_back({e->layer, false, false});
        }
        const auto visit = [&](Shape *leaf) {
            const LayerInfo *on = leaf->LayerOf();
            for (Layer &l : layers) {
                if (l.layer != on)
                    continue;
                // A leaf without an outline leaves its layer unmarked; a layer with only such
                // leaves gets no entry in layerHasTabs here, which differs from an entry of false.
                if (!leaf->OutlinePath())
                    return;
                l.shapes = true;
                if (!l.tabs && !leaf->EffectiveTabs(false, false).isEmpty())
                    l.tabs = true;
                return;
            }
        };
        if (!layers.empty()) {
            for (Shape *s = project->FirstShape(); s; s = GroupShape::NextSibling(s)) {
                if (s->Type() == Shape::Type_Group) {
                    for (Shape *leaf : static_cast<GroupShape *>(s)->CollectLeaves())
                        visit(leaf);
                } else {
                    visit(s);
                }
            }
        }
        for (CutSetting *e : plan.sourceSettings) {
            for (const Layer &l : layers) {
                if (l.layer == e->layer && l.shapes)
                    plan.layerHasTabs[e] = l.tabs;
            }
        }
    }

    // 2. Disabled passes go; a copy always keeps one pass to be its primary.
    for (size_t i = plan.cutSettings.size(); i-- > 0;) {
        CutSetting *s = plan.cutSettings[i];
        if (!s) {
            plan.cutSettings.erase(plan.cutSettings.begin() + std::ptrdiff_t(i));
            continue;
        }
        std::vector<int> numbers(s->subLayers.size());
        // The numbers are read before any pass is erased, then shortened in step with the passes:
        // 0, 1, 2 with pass 1 disabled leaves 0, 2.
        for (size_t k = 0; k < numbers.size(); ++k)
            numbers[k] = plan.OriginalSubLayer(s, int(k));
        bool removed = false;
        for (size_t k = s->subLayers.size(); k-- > 0;) {
            // Going from the back, a setting with every pass disabled loses all but position 0,
            // which stays with suboutput off and is still refused by Eligible.
            if (s->subLayers[k].suboutput || s->subLayers.size() == 1)
                continue;
            s->subLayers.erase(s->subLayers.begin() + std::ptrdiff_t(k));
            numbers.erase(numbers.begin() + std::ptrdiff_t(k));
            removed = true;
        }
        if (removed)
            plan.keptSubLayers[s] = numbers;
    }

    // 3. Values the device or the preferences don't allow.
    for (CutSetting *s : plan.cutSettings) {
        SubLayer &p = s->Primary();
        // These four are read before ApplySimpleMode and the assignments below, so later tests use
        // the setting as it arrived, while p.type is read afresh.
        const bool image = s->IsImage();
        const bool grey = IsImageMode(*s, Dither_Grayscale);
        const bool dots = IsImageMode(*s, Dither_DotMode);
        const bool hasCut = s->HasCut();
        if (protocol) {
            if (protocol->isGalvo) {
                if (grey || dots)
                    p.useDotCorrection = false;
                if (hasCut)
                    p.dotMode = false;
            } else if (!image || grey) {
                p.useDotCorrection = false;
            }
        }
        if (grey || dots)
            p.scanOpt = 0;
        if (prefs) {
            if (prefs->SimpleMode) {
                s->ApplySimpleMode();
            } else {
                // The lookup adds no entry, so a setting whose source has none keeps its overcut,
                // as does one whose layer has no tabs.
                auto it = plan.layerHasTabs.find(s->source);
                if (it != plan.layerHasTabs.end() && it->second)
                    p.overcut = 0.0f;
            }
        }
        if (protocol) {
            if (!image && !protocol->supportsPowerScale) {
                p.minPower = 0.0f;
                p.minPower2 = 0.0f;
            }
            if (!protocol->isGalvo)
                p.anglePerPass = 0.0f;
        }
        s->manualTabs = true;
        if (!hasCut) {
            p.perforate = false;
            p.dotMode = false;
            p.leadIn = false;
            p.leadOut = false;
            p.enableCutThroughStart = false;
            p.enableCutThroughEnd = false;
            p.throughPower = 0.0f;
            p.throughPower2 = 0.0f;
            if (!dots) {
                p.startDelay = 0.0f;
                p.endDelay = 0.0f;
            }
            if (p.type == CutType_Offset)
                p.scanOpt = 0;
        }
        if (protocol && (p.type == CutType_Scan || p.type == CutType_ScanCut) && p.floodFill
            && !protocol->supportsFloodFill)
            p.floodFill = false;
        if (!hasCut && p.type != CutType_Scan && p.type != CutType_Offset)
            p.enablePPI = false;
    }
}

// Rounds the total angle to whole turns and returns the greatest common divisor of turns and
// passes. It is at least 1, so callers can divide by it: 8 passes of 90 degrees make 720 degrees,
// 2 turns, and gcd(2, 8) is 2.
int AnglePassDivisor(float totalAngle, int passes)
{
    const long turns = std::lround(std::fabs(double(totalAngle)) / 360.0);
    if (turns <= 0 || passes <= 0)
        return 1;
    return int(std::gcd(turns, long(passes)));
}

void CutBuilder::ReducePasses(CutPlan &plan)
{
    for (CutSetting *s : plan.cutSettings) {
        SubLayer &p = s->Primary();
        if (IsImageMode(*s, Dither_3DSlice)) {
            p.numPasses = 1;
            continue;
        }
        if (p.type != CutType_Scan || p.numPasses <= 1 || p.anglePerPass == 0.0f)
            continue;
        const int n = p.numPasses;
        const float total = float(n) * p.anglePerPass;
        // For passes that end on whole turns, only the repeats of the set of distinct angles stay.
        // With 8 passes of 90 degrees, distinct is 8 / 2 = 4 and numPasses becomes 2; 3 passes of
        // 60 degrees end at 180 and become 1.
        if (std::fmod(std::fabs(total), 360.0f) < 0.0001f) {
            const int distinct = n / AnglePassDivisor(total, n);
            p.numPasses = n / distinct;
        } else {
            p.numPasses = 1;
        }
    }
}

// Replaces priorities by their dense rank, keeping order and ties: 5, 20, 5 become 0, 1, 0. The
// sorted levels hold every old value, so lower_bound finds an exact match.
void CutBuilder::RenumberPriorities(CutPlan &plan)
{
    std::vector<int> levels;
    for (const CutSetting *s : plan.cutSettings)
        levels.push_back(s->priority);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    for (CutSetting *s : plan.cutSettings)
        s->priority = int(std::lower_bound(levels.begin(), levels.end(), s->priority) - levels.begin());
}
