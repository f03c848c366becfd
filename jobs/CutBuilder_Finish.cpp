/*
 * Turns the ordered shapes of plan.output into their final cut geometry, in place. Kerf and leads
 * come first, then overlap removal, tabs with perforation or dots, galvo repeats, the cylinder
 * warp and the fast-pause splitting, each working on what the one before left. The stages up to
 * the tabs mostly rewrite the outline inside an existing path object, so pointers to it stay good;
 * overlap removal may delete whole paths, and the repeat and cylinder stages change the list
 * itself. Steps that touch one shape alone walk a second list sorted by address, while plan.output
 * keeps the cut order.
 */
#include "jobs/CutBuilder.h"

#include "core/base/ProgressSink.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/document/CutSetting.h"
#include "core/geometry/Distance.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/CylinderWarp.h"
#include "geometry/vector/OverlapFinder.h"
#include "jobs/AddressOrder.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"
#include "jobs/LayerOutput.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

namespace {

bool IsPath(const Shape *s)
{
    return s && s->Type() == Shape::Type_Path;
}

// Collects the leaves depth first in child order; the groups themselves are not added. The leaves
// still belong to their group, so the list must not outlive it.
void FlattenGroups(QVector<Shape *> &out, Shape *s)
{
    if (auto *g = dynamic_cast<GroupShape *>(s)) {
        for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
            FlattenGroups(out, c);
    } else {
        out.append(s);
    }
}

// The run holding the prim start nearest anchor goes first, a closed one entered at that
// prim; every run stays whole (islands of an offset are cut each in one go).
void StartAtNearestRun(PathShape &S, const Point2 &anchor)
{
    // At 0 the prim already comes first, and below 0 there is none to move.
    const int nearest = S.NearestPrimStart(anchor);
    if (nearest <= 0)
        return;
    QVector<Prim> &prims = S.prims.Writable();
    const int n = prims.size();
    int b = nearest;
    // A run is a stretch of prims in which each starts at the vertex where the one before ends.
    // The two loops widen it from nearest to [b, e).
    while (b > 0 && prims[b].start == prims[b - 1].end)
        --b;
    int e = nearest + 1;
    while (e < n && prims[e].start == prims[e - 1].end)
        ++e;
    // Only a closed run can be entered in the middle without breaking it. With a closed run of
    // prims 3 to 6 and nearest 5, this gives 5 6 3 4, and the rotation below puts them before 0 1
    // 2. An open run is moved as it stands.
    if (prims[e - 1].end == prims[b].start)
        std::rotate(prims.begin() + b, prims.begin() + nearest, prims.begin() + e);
    std::rotate(prims.begin(), prims.begin() + b, prims.begin() + e);
}

// Offsets a closed path by its kerf and writes the result back into S, then restores the chosen
// start point and the winding. The caller must take oldStart before the call, because the vertices
// are replaced here. S is left alone when the kerf is 0, the path is open or it has no prims.
void Kerf(CutPlan &plan, const FinishContext &ctx, OffsetBuilder &builder, PathShape &S,
          bool hadStart, const Point2 &oldStart)
{
    const SubLayer &p = S.cutSetting->Primary();
    const float k = p.kerf;
    if (!(std::fabs(k) > 0.0f) || !S.IsClosed() || S.prims.isEmpty())
        return;
    const float areaBefore = S.SignedArea();
    builder.sources = {&S};
    // Holes, at odd nesting depth, are offset with the opposite sign to outer outlines, so that
    // the kerf is taken up on the proper side of both.
    builder.distance = S.oddClosedDepth() ? -k : k;
    builder.Run(false, true);
    float power = 1.0f;
    auto design = plan.sourceOf.find(&S);
    if (design != plan.sourceOf.end() && design->second)
        power = design->second->powerScale;
    // Taken before S is overwritten, so that the new outline can begin near the old first vertex.
    const Point2 anchor = S.verts[S.prims[0].start].pos;
    std::unique_ptr<Shape> result(std::move(builder.result));
    if (result) {
        QVector<Shape *> children;
        if (auto *g = dynamic_cast<GroupShape *>(result.get())) {
            for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
                children.append(c);
        } else {
            children.append(result.get());
        }
        bool first = true;
        for (Shape *c : children) {
            c->powerScale = power;
            std::unique_ptr<Shape> conv(Shape::ToPaths(c, ctx.outputTolerance * 0.5f));
            QVector<Shape *> paths;
            if (conv)
                FlattenGroups(paths, conv.get());
            for (Shape *cp : paths) {
                auto *path = dynamic_cast<PathShape *>(cp);
                if (!path)
                    continue;
                // The first path replaces the geometry of S and the others are appended as further
                // runs, so an offset that falls into islands stays one shape in the plan. If no
                // path comes out, S keeps its old outline.
                if (first) {
                    S.verts = path->verts;
                    S.prims = path->prims;
                    first = false;
                } else {
                    S.AppendFrom(*path);
                }
            }
        }
        StartAtNearestRun(S, anchor);
        S.MarkOutlineDirty();
    }
    builder.Clear();
    if (hadStart) {
        // The offset moves the outline by about |k|, so the old start should lie within that
        // distance; a tenth is added as margin. A kerf of 0.1 searches up to 0.11.
        const float t = 1.1f * std::fabs(k);
        const int sv = S.startVertex;
        // The index may now point at another vertex or past the end, so it counts only if the
        // vertex found there is near the old start.
        const bool kept = sv >= 0 && sv < S.verts.size()
                          && Point2::Length(S.verts[sv].pos - oldStart) <= t;
        if (!kept) {
            float limit = t;
            int prim = -1;
            float u = 0.0f;
            Point2 q;
            if (CutBuilder::FindNearestPathPoint(oldStart, S, limit, prim, u, q)) {
                const int a = S.prims[prim].start;
                const int e = S.prims[prim].end;
                Vert v = S.verts[a];
                v.pos = q;
                v.flag = quint8(v.flag & 0xff);
                // The new vertex takes index e, and every index from e up moves by one. A prim 2-3
                // becomes 2-3 and 3-4, where 3 is the new vertex; a closing prim 5-0 becomes 6-0
                // and 0-1.
                S.verts.insert(e, v);
                QVector<Prim> &prims = S.prims.Writable();
                for (Prim &pr : prims) {
                    if (pr.start >= e)
                        ++pr.start;
                    if (pr.end >= e)
                        ++pr.end;
                }
                const int end = prims[prim].end; // e + 1 after the shift
                Prim added = prims[prim];
                added.start = e;
                added.end = end;
                prims[prim].end = e;
                prims.insert(prim + 1, added);
                // The second half begins at the new vertex, so the path now starts at the point
                // nearest the old start.
                S.SetStartPrim(prim + 1);
                S.Rebuild();
                S.MarkOutlineDirty();
            }
            // The old index is dropped whether or not a point was found, since it was not
            // confirmed for the new vertices.
            S.startVertex = -1;
        }
    }
    // An offset may come back wound the other way; a change in the sign of the area is undone to
    // keep the cutting direction. An area of 0 on either side leaves the path as it is.
    const float areaAfter = S.SignedArea();
    if ((areaBefore < 0 && 0 < areaAfter) || (areaBefore > 0 && 0 > areaAfter))
        S.Reverse();
}

} // namespace

bool CutBuilder::IsLineShape(const Shape *shape)
{
    if (!IsPath(shape) || !shape->cutSetting)
        return false;
    if (static_cast<const PathShape *>(shape)->isFillShape())
        return false;
    const int t = shape->cutSetting->Primary().type;
    return t == CutType_Cut || t == CutType_ScanCut || t == CutType_Tool;
}

// The caller sets limit to the search radius. When nothing is closer, the result is false and
// limit, prim, parameter and point keep their values.
bool CutBuilder::FindNearestPathPoint(const Point2 &p, const PathShape &path, float &limit,
                                      int &prim, float &parameter, Point2 &point)
{
    bool found = false;
    for (int i = 0; i < path.prims.size(); ++i) {
        const Point2 a = path.verts[path.prims[i].start].pos;
        const Point2 b = path.verts[path.prims[i].end].pos;
        float u = 0.0f;
        const float d = PointLineProjection(p, a, b, u);
        // Each hit lowers limit, so later prims must be strictly closer. A projection that falls
        // beyond either end of the chord is not a hit.
        if (d < limit && u >= 0.0f && u <= 1.0f) {
            limit = d;
            prim = i;
            parameter = u;
            point = a + (b - a) * u;
            found = true;
        }
    }
    return found;
}

bool CutBuilder::FinishCutPaths(CutPlan &plan, const FinishContext &ctx, QString *error)
{
    const bool galvo = ctx.protocol && ctx.protocol->isGalvo;
    std::vector<Shape *> &output = plan.output;

    // Kerf compensation and lead-ins. Each shape's steps read and change that shape alone:
    // they go in the order of the shapes' addresses, which reads memory in one sweep.
    std::vector<Shape *> byAddress = output;
    SortByAddress(byAddress);
    OffsetBuilder builder;
    builder.quiet = true;
    for (Shape *s : byAddress) {
        auto *S = IsPath(s) ? static_cast<PathShape *>(s) : nullptr;
        // The start position is saved ahead of Kerf, after which startVertex may no longer refer
        // to the same point.
        bool hadStart = false;
        Point2 oldStart;
        if (S && S->startVertex >= 0 && S->startVertex < S->verts.size()) {
            hadStart = true;
            oldStart = S->verts[S->startVertex].pos;
        }
        if (!IsLineShape(s))
            continue;
        // Kerf needs a closed outline, so leads are added only afterwards, to the compensated
        // path.
        Kerf(plan, ctx, builder, *S, hadStart, oldStart);
        const SubLayer &p = S->cutSetting->Primary();
        if ((p.leadIn || p.leadOut) && p.leadLength > 0.0f) {
            // Mirrored for holes, like the kerf, so that the leads lie on the matching side of the
            // outline.
            const float angle = S->oddClosedDepth() ? -p.leadAngle : p.leadAngle;
            S->AddLeads(p.leadIn, p.leadOut, p.leadLength, angle, p.leadStyle);
        }
    }

    // Overlap removal.
    if (plan.HasOption(CutPlan::RemoveOverlaps)) {
        int n = 0;
        for (Shape *s : output)
            if (IsPath(s) && !static_cast<PathShape *>(s)->isFillShape())
                ++n;
        if (ctx.progress) {
            ctx.progress->SetLabelText(
                QCoreApplication::translate("CutBuilder", "Removing overlapping lines..."));
            ctx.progress->SetValue(0);
        }
        QElapsedTimer timer;
        timer.start();
        std::unordered_set<const CutSetting *> done;
        int sum = 0;
        // Overlaps are looked for only among paths that share one plan setting. The first shape
        // with a setting gathers all of them; starting at l is enough, as an earlier one would
        // have put the setting in done.
        for (size_t l = 0; l < output.size(); ++l) {
            const CutSetting *C = output[l] ? output[l]->cutSetting : nullptr;
            if (!C || done.count(C))
                continue;
            done.insert(C);
            QVector<Shape *> L;
            for (size_t i = l; i < output.size(); ++i)
                if (output[i] && output[i]->cutSetting == C && IsPath(output[i])
                    && !static_cast<PathShape *>(output[i])->isFillShape())
                    L.append(output[i]);
            OverlapFinder finder;
            for (Shape *s : L)
                FlattenGroups(finder.shapes, s);
            finder.RemoveOverlaps(ctx.overlapDistance, ctx.progress, sum, sum + L.size());
            sum += L.size();
        }
        qCDebug(lcKerfXpert) << "Overlap removal:" << timer.elapsed();
        int removed = 0;
        // Paths left with fewer than two vertices have nothing to cut. Going backwards keeps the
        // indices still to be visited valid after an erase.
        for (size_t i = output.size(); i-- > 0;) {
            if (IsPath(output[i]) && static_cast<PathShape *>(output[i])->verts.size() < 2) {
                delete output[i];
                output.erase(output.begin() + long(i));
                ++removed;
            }
        }
        qCDebug(lcKerfXpert) << "Removed" << removed << "whole shapes";
        (void)n;
    }

    // Tabs, perforation and dots.
    float pulse = 0.05f;
    if (ctx.profile)
        ctx.profile->GetFloat("TabPulseWidth", pulse);
    // Overlap removal can only shrink output, so equal sizes mean the same shapes. After a
    // deletion byAddress holds dangling pointers and must be rebuilt before the next walk.
    if (byAddress.size() != output.size()) {
        byAddress = output;
        SortByAddress(byAddress);
    }
    for (Shape *s : byAddress) {
        if (!IsLineShape(s))
            continue;
        auto *S = static_cast<PathShape *>(s);
        const CutSetting &cs = *S->cutSetting;
        const SubLayer &p = cs.Primary();
        const bool perf = p.perforate && p.perfLen > 0.0f && p.perfSkip > 0.0f;
        const bool dots = p.dotMode && p.dotSpacing > 0.0f;
        // A dot is 0.05 long and the gap is the rest of the spacing: 0.3 gives 0.05 on and 0.25
        // off. At 0.05 or less the gap would be 0 or negative, so the spacing is halved instead:
        // 0.04 gives 0.02 and 0.02.
        float on = 0.05f, off = p.dotSpacing - 0.05f;
        if (p.dotSpacing <= 0.05f)
            on = off = p.dotSpacing / 2.0f;
        const int T = S->EffectiveTabs(false, false).size();
        std::unique_ptr<PathShape> R;
        // Simple mode ignores tabs except on a galvo; such a path can still be perforated or
        // dotted below. Where both are set, perforation wins over dots.
        if (T >= 1 && (!ctx.simpleMode || galvo)) {
            if (perf)
                R.reset(S->ApplyTabsAndPerforate(cs.tabSize, cs.tabCutPower, pulse, p.perfLen,
                                                 p.perfSkip, 0.0f));
            else if (dots)
                R.reset(S->ApplyTabsAndPerforate(cs.tabSize, cs.tabCutPower, pulse, on, off, 0.0f));
            else
                R.reset(S->ApplyTabs(cs.tabSize, cs.tabCutPower, pulse));
        } else if (perf) {
            R.reset(S->Perforate(p.perfLen, p.perfSkip, 0.0f));
        } else if (dots) {
            R.reset(S->Perforate(on, off, 0.0f));
        }
        // A missing or empty result leaves the path whole, so that it is still cut.
        if (R && !R->verts.isEmpty() && !R->prims.isEmpty()) {
            S->verts = R->verts;
            S->prims = R->prims;
            S->MarkOutlineDirty();
        }
        // Asked after each shape, so on a cancel some paths have been changed and others not; the
        // plan is then marked cancelled.
        if (ctx.progress && ctx.progress->WasCancelled()) {
            plan.cancelled = true;
            return false;
        }
    }

    // Global repeat of galvo layers.
    if (galvo && ctx.byLayerRank != -1) {
        // Works on runs of neighbouring shapes of one layer and repeats each run as a block: A B
        // with globalRepeat 3 becomes A B A B A B. The count comes from the first shape's setting,
        // and shapes without a layer are not repeated.
        for (size_t i = 0; i < output.size();) {
            const auto *layer = output[i] && output[i]->cutSetting ? output[i]->cutSetting->layer
                                                                  : nullptr;
            size_t end = i + 1;
            while (end < output.size() && output[end] && output[end]->cutSetting
                   && output[end]->cutSetting->layer == layer)
                ++end;
            const int n = output[i] && output[i]->cutSetting ? output[i]->cutSetting->globalRepeat : 1;
            std::vector<Shape *> copies;
            for (int r = 1; r < n && layer; ++r) {
                for (size_t j = i; j < end; ++j) {
                    Shape *F = output[j];
                    Shape *from = F;
                    // A scan is not cloned from its first output: repeat r takes entry r - 1 of
                    // the outputs recorded for it, and is left out when there is no such entry.
                    if (F->cutSetting->Primary().type == CutType_Scan) {
                        auto rec = plan.repeatOutputs.find(F);
                        from = rec != plan.repeatOutputs.end()
                                       && int(rec->second->shapes.size()) >= r
                                   ? rec->second->shapes[size_t(r - 1)]
                                   : nullptr;
                    }
                    if (from) {
                        Shape *copy = from->Clone();
                        copy->cutSetting = F->cutSetting;
                        copies.push_back(copy);
                    }
                }
            }
            output.insert(output.begin() + long(end), copies.begin(), copies.end());
            // Steps past the copies too; they carry the same layer and would otherwise be repeated
            // again.
            i = end + copies.size();
        }
    }

    // Cylinder correction: a design wider than the reachable band is cut down to it first.
    if (ctx.cylinderEnabled) {
        if (ctx.progress) {
            ctx.progress->SetLabelText(QCoreApplication::translate(
                "CutBuilder", "Calculating cylinder correction warp..."));
            ctx.progress->SetValue(ctx.cylinderProgress);
        }
        // Only a galvo with a profile has a field size here, the longer side of its work area;
        // otherwise 0 is passed.
        const float field =
            galvo && ctx.profile ? qMax(ctx.profile->Width, ctx.profile->Height) : 0.0f;
        CylinderWarp warp(galvo, ctx.cylinderAxis, ctx.cylinderDiameter, ctx.cylinderConvex,
                          ctx.cylinderMirrorDistance, field);
        // Such a warp refuses every design: cutting it down to the band would leave nothing.
        if (!warp.IsUsable()) {
            if (error)
                *error = QCoreApplication::translate(
                    "CutBuilder", "Cylinder correction cannot be applied: the cylinder diameter "
                                  "and the mirror distance must be above 0.");
            plan.cancelled = true;
            return false;
        }
        QVector<Shape *> all(output.begin(), output.end());
        float low = 0.0f, high = 0.0f;
        if (!warp.CheckDesign(all, low, high)) {
            QVector<Shape *> band;
            plan.SliceOutputToBand(low, high, ctx.cylinderAxis == 0, band);
            // The old shapes are deleted, so band must hold new ones only, and they may go only
            // after the slicing has read them.
            for (Shape *s : output)
                delete s;
            output.assign(band.begin(), band.end());
            // The warp must get the new shapes, as the pointers in all were just deleted.
            all = band;
        }
        // Comes before the fast-pause splitting, which then divides the warped lines.
        warp.Apply(all);
    }

    // Fast-pause splitting.
    if (plan.fastPauseInterval > 0.0f)
        for (Shape *s : output)
            if (IsPath(s) && s->cutSetting)
                static_cast<PathShape *>(s)->SubdivideLines(s->cutSetting->Primary().speed
                                                            * plan.fastPauseInterval);
    return true;
}
