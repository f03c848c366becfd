/*
 * Turns the fill and image shapes of a plan's layers into scanned or offset-filled paths and puts
 * these in the layer lists in place of their sources. BuildLayerOutput runs three stages in order:
 * images that scan together, flood-filled groups, then the remaining fills and images one by one.
 * The stages share one Stage object with the scanner, the progress count and the set of handled
 * shapes, so a later stage skips what an earlier one made. The link graph and the optional tree
 * give up a source before it is deleted, since they refer to shapes by pointer. Running out of
 * memory becomes a plan warning, while a refused setting or a cancel ends the build.
 */
#include "jobs/CutBuilder.h"

#include "core/base/ProgressSink.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "geometry/raster/ImageScanner.h"
#include "geometry/raster/RasterScanner.h"
#include "jobs/CutPlan.h"
#include "jobs/FillGrouping.h"
#include "jobs/JobProtocolInfo.h"
#include "jobs/LayerOutput.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

// Interpolates line shift and start adjustment linearly between the two table entries around speed
// s. The search relies on ascending speeds in the table. With no profile, compensation switched
// off or an empty table, the result holds the speed and otherwise the struct's defaults.
ReverseIntervalValue ReverseIntervalAt(const DeviceProfile *profile, float s)
{
    ReverseIntervalValue r;
    r.speed = s;
    if (!profile || !profile->ReverseIntervalCompensation || profile->ReverseIntervals.isEmpty())
        return r;
    const QVector<ReverseInterval> &t = profile->ReverseIntervals;
    if (t.size() == 1) {
        r.lineShift = t[0].LineShift;
        r.startAdjust = t[0].StartAdjust;
        return r;
    }
    // i is the upper entry of the chosen segment and stays between 1 and size - 1, so t[i - 1] is
    // valid. Speeds outside the table use the first or last segment and are extrapolated from it.
    int i = 1;
    if (s < t[0].Speed)
        i = 1;
    else if (s >= t.last().Speed)
        i = t.size() - 1;
    else
        while (i < t.size() - 1 && !(s <= t[i].Speed))
            ++i;
    const ReverseInterval &a = t[i - 1], &b = t[i];
    // With a shift of 0.1 at speed 100 and 0.3 at 200, speed 150 gives u = 0.5 and shift 0.2, and
    // speed 250 gives u = 1.5 and shift 0.4. Two entries with equal speeds give u = 0, which
    // avoids a division by zero and takes the lower entry.
    const float span = b.Speed - a.Speed;
    const float u = span != 0.0f ? (s - a.Speed) / span : 0.0f;
    r.lineShift = a.LineShift + u * (b.LineShift - a.LineShift);
    r.startAdjust = a.StartAdjust + u * (b.StartAdjust - a.StartAdjust);
    // Extrapolating below the table would turn a zero in the first entry into some other value, so
    // a zero there holds for lower speeds too. Shift and adjustment are tested separately.
    if (s <= t[0].Speed) {
        if (t[0].LineShift == 0.0f)
            r.lineShift = 0.0f;
        if (t[0].StartAdjust == 0.0f)
            r.startAdjust = 0.0f;
    }
    return r;
}

namespace {

// NaN and infinity fail as well as zero and negative values; comparing with 0 alone would let
// infinity through.
bool Positive(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

// The values one scan needs, worked out by Stage::Settings. Callers set grouped afterwards, and
// the interval too for bitmaps.
struct ScanSettings
{
    float angle = 0.0f;
    float interval = 0.1f;
    float overscan = 0.0f;
    float join = 0.0f;
    bool bidir = true;
    bool grouped = false;
};

// State of one stage call.
struct Stage
{
    CutPlan &plan;
    const LayerOutputContext &ctx;
    // May be null, so it is tested before use.
    PathTree *tree;
    // One scanner serves the whole call: threshold, shift and trim stay as set for one shape until
    // they are overwritten for another.
    RasterScanner scanner;
    std::unordered_set<Shape *> handled;
    // total sums globalRepeat over the shapes to process, step is one repeat's share of the 2000
    // progress units, and done counts finished sources.
    int total = 0;
    int step = 2000;
    int done = 0;

    Stage(CutPlan &p, const LayerOutputContext &c, PathTree *t) : plan(p), ctx(c), tree(t) {}

    bool IsGalvo() const { return ctx.protocol && ctx.protocol->isGalvo; }
    // True when cross-hatch lines go into the same path as the main lines, which is also the
    // choice without a protocol. Otherwise the cross-hatch becomes an output shape of its own.
    bool AppendsCrossHatch() const
    {
        return !ctx.protocol || ctx.protocol->isGCode || ctx.protocol->isGalvo;
    }
    bool Cancelled() const { return ctx.progress && ctx.progress->WasCancelled(); }
    // With total 8 and done 2 this is progressBase + 1500. The test for total > 0 avoids a
    // division by zero when there is nothing to scan.
    int ProgressValue() const
    {
        return ctx.progressBase + 1000 + (total > 0 ? int(2000.0f * float(done) / float(total)) : 0);
    }
    void ShowProgress(const char *label)
    {
        if (!ctx.progress)
            return;
        ctx.progress->SetLabelText(QCoreApplication::translate("CutBuilder", label));
        ctx.progress->SetValue(ProgressValue());
    }
    // Preview jobs and jobs without a profile leave the scanner's values alone, so a preview shows
    // no reverse interval compensation.
    void SetReverseInterval(const SubLayer &p)
    {
        if (!plan.HasOption(CutPlan::PreviewJob) && ctx.profile) {
            const ReverseIntervalValue r = ReverseIntervalAt(ctx.profile, p.speed);
            scanner.lineShift = r.lineShift;
            scanner.startAdjust = r.startAdjust;
        }
    }

    ScanSettings Settings(const CutSetting &cs) const
    {
        const SubLayer &p = cs.Primary();
        ScanSettings s;
        s.angle = p.angle;
        if (p.autoRotate)
            s.angle += p.accumulatedRotation;
        // A mirrored Y axis turns the scan by half a circle. An angle of 90 becomes 270 and wraps
        // to -90, while 0 becomes 180 and stays there.
        if (ctx.profile && ctx.profile->MirrorY) {
            s.angle += 180.0f;
            if (s.angle > 180.0f)
                s.angle -= 360.0f;
        }
        s.interval = p.interval;
        // Overscan is a percentage of the speed: 2.5 percent at speed 200 gives 5, which is the
        // join distance as well. Without overscan the join distance still follows the speed, at
        // 200 being 8, or 0.4 on a galvo. A null protocol counts as supporting overscan.
        if (p.overscan && (!ctx.protocol || ctx.protocol->supportsOverscan)) {
            s.overscan = s.join = p.overscanPercent / 100.0f * p.speed;
        } else {
            s.overscan = 0.0f;
            s.join = IsGalvo() ? p.speed / 500.0f : p.speed * 0.04f;
        }
        s.bidir = p.bidir;
        return s;
    }

    // Adds a warning to the plan and leaves it to the caller to stop. The image's file name
    // appears if source is a bitmap with a source path and layerText is false; otherwise the text
    // names the layer alone.
    void OutOfMemory(Shape *source, const CutSetting &cs, bool layerText)
    {
        auto *bitmap = dynamic_cast<BitmapShape *>(source);
        QString text;
        if (!layerText && bitmap && !bitmap->sourcePath.isEmpty())
            text = QCoreApplication::translate("CutBuilder", "Out of memory attempting to rasterize image '%1' on layer '%2'")
                       .arg(QFileInfo(bitmap->sourcePath).fileName(), cs.name);
        else
            text = QCoreApplication::translate("CutBuilder", "Out of memory attempting to rasterize output for layer '%1'").arg(cs.name);
        plan.warnings.append(QCoreApplication::translate("CutBuilder", "Out of memory error") + QStringLiteral(": ") + text);
    }

    // One scan of list; null after a memory failure. The result takes the first shape's
    // priority, sequence number and cut setting.
    std::unique_ptr<PathShape> Scan(const QVector<Shape *> &list, const ScanSettings &s, float angle,
                                    float interval)
    {
        // list must hold at least one shape, because front() is read below. The returned pointer
        // owns the path until a caller releases it into outs or the plan.
        scanner.Scan(list, angle, interval, s.overscan, s.bidir, s.grouped, s.join);
        std::unique_ptr<PathShape> out(scanner.TakeOutput());
        if (out) {
            out->cutOrderPriority = list.front()->cutOrderPriority;
            out->orderNumber = list.front()->orderNumber;
            out->cutSetting = list.front()->cutSetting;
        }
        return out;
    }

    // Adds a further output at the end of outs. The first output takes over its source's node
    // through ReplaceShape; a further one needs its own links, to the shape it follows and to its
    // cut setting. after need not be the last entry of outs.
    void InsertAfterLast(std::vector<Shape *> &outs, Shape *shape, Shape *after)
    {
        outs.push_back(shape);
        handled.insert(shape);
        plan.linkGraph.AddLink(shape, ShapeLinkGraph::ShapeNode, after, ShapeLinkGraph::ShapeNode);
        plan.linkGraph.AddLink(shape->cutSetting, ShapeLinkGraph::SettingNode, shape,
                               ShapeLinkGraph::ShapeNode);
    }

    // Number of scans at successive angles: 1 if there are fewer than minPasses passes or no turn
    // between them. If the turns add up to full circles, as 4 passes of 90 degrees do, the count
    // is divided by AnglePassDivisor; 3 passes of 45 degrees add up to 135 and stay 3. The final
    // qMax keeps the division from ending at 0.
    int AnglePasses(const SubLayer &p, int minPasses) const
    {
        int n = 1;
        if (p.numPasses >= minPasses && p.anglePerPass != 0.0f) {
            n = p.numPasses;
            const float t = float(p.numPasses) * p.anglePerPass;
            if (std::fmod(std::fabs(t), 360.0f) < 0.0001f)
                n = p.numPasses / AnglePassDivisor(t, p.numPasses);
        }
        return qMax(n, 1);
    }

    void Raster(Shape *source, const CutSetting &cs, const ScanSettings &s,
                std::vector<Shape *> &outs);
    void Slices(Shape *source, const CutSetting &cs, const ScanSettings &s,
                std::vector<Shape *> &outs);
    PathShape *ImageGroup(const QVector<Shape *> &images, const CutSetting &cs);
    void OffsetFill(Shape *source, const CutSetting &cs, std::vector<Shape *> &outs);
    bool FloodFill(LayerShapes &ls, size_t &index, GroupShape *group, QString *error);
};

// Scans one shape and appends its angle passes to one path per global repeat. The first path
// replaces the source in the link graph, and those of later repeats are handed to the plan through
// AddRepeatOutput. The source stays alive here; BuildLayerOutput deletes it.
void Stage::Raster(Shape *source, const CutSetting &cs, const ScanSettings &s,
                   std::vector<Shape *> &outs)
{
    const SubLayer &p = cs.Primary();
    scanner.threshold = 128;
    const int passes = AnglePasses(p, 2);
    const QVector<Shape *> list{source};
    Shape *recording = nullptr;
    // Slices changes the threshold from pass to pass, so it takes over the pass loop; this applies
    // just when the angle passes come down to one.
    if (passes == 1 && p.type == CutType_Image && cs.ditherMode == Dither_3DSlice
        && p.numPasses > 1) {
        Slices(source, cs, s, outs);
        return;
    }
    // The angle runs on across repeats: from 0 with 2 passes of 30 degrees, the first repeat scans
    // at 0 and 30 and the second starts at 60.
    float angle = s.angle;
    for (int r = 0; r < cs.globalRepeat; ++r) {
        PathShape *S = nullptr;
        // Takes the first path of a repeat. recording is null until the first output exists and
        // then names the shape that later repeats are recorded under.
        auto place = [&](PathShape *out) {
            S = out;
            out->groupLink = source->groupLink;
            if (!recording) {
                outs.insert(outs.begin(), out);
                plan.linkGraph.ReplaceShape(source, out);
                recording = out;
            } else {
                plan.AddRepeatOutput(recording, out->cutSetting, out);
            }
        };
        for (int n = 0; n < passes; ++n) {
            // stop ends the passes of this repeat, but the next repeat still runs. Besides a
            // memory failure, an empty cross-hatch sets it.
            bool stop = false;
            std::unique_ptr<PathShape> res = Scan(list, s, angle, s.interval);
            if (!res) {
                OutOfMemory(source, cs, false);
                stop = true;
            } else if (!S) {
                place(res.release());
            } else {
                S->AppendFrom(*res);
            }
            if (p.crossHatch) {
                std::unique_ptr<PathShape> ch = Scan(list, s, angle + 90.0f, p.interval);
                if (!ch) {
                    OutOfMemory(source, cs, false);
                    stop = true;
                } else if (ch->prims.isEmpty()) {
                    stop = true;
                } else if (!S) {
                    place(ch.release());
                } else if (AppendsCrossHatch()) {
                    S->AppendFrom(*ch);
                } else {
                    // From here on, later repeats are recorded under the cross-hatch shape, while
                    // S still collects the further passes of this repeat. The pointer is saved
                    // before release() gives up ownership.
                    recording = ch.get();
                    InsertAfterLast(outs, ch.release(), S);
                }
            }
            angle += p.anglePerPass;
            if (stop)
                break;
        }
    }
}

// Scans one image d times with a falling threshold. Slices collect in one path until a cleanup
// scan, if the layer has one, closes it and the next slice opens another.
void Stage::Slices(Shape *source, const CutSetting &cs, const ScanSettings &s,
                   std::vector<Shape *> &outs)
{
    const SubLayer &p = cs.Primary();
    const int d = p.numPasses;
    const QVector<Shape *> list{source};
    PathShape *current = nullptr;
    // A second pass of the layer cleans up after every few slices.
    CutSetting *clone = nullptr;
    SubLayer C;
    int every = 1;
    float cleanAngle = 0.0f;
    // The interval has to be positive because the copied setting's dpi is 25.4 / interval, for
    // example 254 for 0.1.
    if (cs.subLayers.size() > 1 && Positive(cs.subLayers[1].interval)) {
        qCDebug(lcKerfXpert) << "Clean!";
        C = cs.subLayers[1];
        // The second sublayer's pass count is read as the number of slices between two cleanups,
        // which is why the copied setting gets a pass count of 1.
        every = qMax(C.numPasses, 1);
        cleanAngle = C.angle;
        std::unique_ptr<CutSetting> copy(cs.Clone(1));
        copy->Primary().numPasses = 1;
        copy->dpi = 25.4f / copy->Primary().interval;
        clone = plan.AddCutSetting(std::move(copy));
    }
    for (int k = 0; k < d; ++k) {
        if (Cancelled())
            break;
        // For d = 5 the thresholds are 255, 204, 153, 102 and 51, so the last slice stays above 0.
        // Odd slices are turned by 90 degrees.
        scanner.threshold = 255 - k * 255 / d;
        const float angle = p.angle + ((k & 1) ? 90.0f : 0.0f);
        std::unique_ptr<PathShape> res = Scan(list, s, angle, s.interval);
        if (!res) {
            OutOfMemory(source, cs, false);
            break;
        }
        if (!current) {
            current = res.release();
            // The first path takes the source's place in the graph. Paths begun after a cleanup
            // are linked to that cleanup, which is then the last entry of outs.
            if (outs.empty()) {
                current->groupLink = source->groupLink;
                outs.push_back(current);
                plan.linkGraph.ReplaceShape(source, current);
            } else {
                InsertAfterLast(outs, current, outs.back());
            }
        } else {
            current->AppendFrom(*res);
        }
        if (p.crossHatch) {
            const std::unique_ptr<PathShape> ch = Scan(list, s, angle + 90.0f, p.interval);
            if (!ch || ch->prims.isEmpty()) {
                if (!ch)
                    OutOfMemory(source, cs, false);
                break;
            }
            current->AppendFrom(*ch);
        }
        // Runs after the last slice of a batch. With d = 6 and every = 2, the cleanup at k = 1
        // uses threshold 255 and the one at k = 3 uses 170, the same as the first slice of its
        // batch. floodFill on the cleanup sublayer fixes the threshold at 255.
        if (clone && k % every == every - 1 && !outs.empty()) {
            scanner.threshold = C.floodFill ? 255 : 255 - (k - every + 1) * 255 / d;
            ScanSettings cs2;
            cs2.interval = C.interval;
            cs2.bidir = C.bidir;
            // Scan gives its output the cut setting of the first shape in the list, so the source
            // borrows the cleanup setting for this one call. It is put back before the result is
            // checked, so a failure can't leave it changed.
            CutSetting *own = source->cutSetting;
            source->cutSetting = clone;
            std::unique_ptr<PathShape> clean = Scan(list, cs2, cleanAngle, C.interval);
            source->cutSetting = own;
            if (!clean) {
                OutOfMemory(source, cs, false);
                break;
            }
            InsertAfterLast(outs, clean.release(), current ? current : outs.back());
            // The next slice has to open a new path; added to the old one, it would come before
            // the cleanup in outs.
            current = nullptr;
            cleanAngle += C.anglePerPass;
        }
    }
    // The breaks above lead here too, so the shared scanner doesn't keep a slice's threshold.
    scanner.threshold = 128;
}

// Scans the images together into one path, or returns null if there are none or the scan yields
// nothing. It deletes the images on success and failure alike, so the caller must not keep
// pointers to them.
PathShape *Stage::ImageGroup(const QVector<Shape *> &images, const CutSetting &cs)
{
    if (images.isEmpty())
        return nullptr;
    const SubLayer &p = cs.Primary();
    // Looked up first because the images are gone by the end, while the output carries this link.
    Shape *top = FillGrouping::TopGroup(images.front());
    ImageScanner is;
    if (!plan.HasOption(CutPlan::PreviewJob) && ctx.profile) {
        const ReverseIntervalValue r = ReverseIntervalAt(ctx.profile, p.speed);
        is.lineShift = r.lineShift;
        is.startAdjust = r.startAdjust;
    }
    ShowProgress("Rasterizing vectors / images...");
    is.SetProgress(ctx.progress, ProgressValue(), step * images.size());
    is.endTrim = p.useDotCorrection ? p.dotWidth * 0.5f : 0.0f;
    const float overscan = p.overscan && (!ctx.protocol || ctx.protocol->supportsOverscan)
                               ? p.overscanPercent / 100.0f * p.speed
                               : 0.0f;
    // The dpi value is turned into a line distance: 254 gives 0.1.
    is.Scan(images, p.angle, ctx.mirrorYPreference, 1.0f / (cs.dpi / 25.4f), overscan, p.bidir);
    done += images.size();
    PathShape *out = is.TakeOutput();
    if (out) {
        out->groupLink = top;
        out->cutSetting = images.front()->cutSetting;
        out->cutOrderPriority = images.front()->cutOrderPriority;
        out->orderNumber = images.front()->orderNumber;
        plan.linkGraph.AddNode(out, ShapeLinkGraph::ShapeNode);
        handled.insert(out);
        // Merging comes before replacing: the other images join the first one's node, and the
        // output then takes over that shared node.
        for (int i = 1; i < images.size(); ++i)
            plan.linkGraph.MergeNodes(images[i], images.front());
        plan.linkGraph.ReplaceShape(images.front(), out);
    } else {
        OutOfMemory(images.front(), cs, images.size() > 1);
        for (Shape *img : images)
            plan.linkGraph.Unlink(img);
    }
    for (Shape *img : images) {
        if (tree)
            tree->Remove(img);
        handled.erase(img); // a later shape may be given the same address
        delete img;
    }
    return out;
}

// Gathers the offset rings of one shape in a single path. If they have no vertices, outs stays
// empty and BuildLayerOutput removes the source from its list.
void Stage::OffsetFill(Shape *source, const CutSetting &cs, std::vector<Shape *> &outs)
{
    ShowProgress("Generating offset fills...");
    OffsetBuilder builder;
    builder.sources = {source};
    // CheckScanSetting has already refused an interval that is not above 0, so this distance is
    // strictly negative.
    builder.distance = -cs.Primary().interval;
    builder.repeat = true;
    builder.cornerStyle = Offset_Mitered;
    builder.progress = ctx.progress;
    builder.progressBase = ProgressValue();
    builder.reverseRings = IsGalvo();
    builder.Run(false, false);
    std::unique_ptr<Shape> result(std::move(builder.result));

    // P remains valid after fill.release() passes ownership to outs.
    auto fill = std::make_unique<PathShape>();
    PathShape *P = fill.get();
    P->CopyBaseFrom(*source);
    P->SetJobMark(PathShape::Mark_FillShape, false);
    P->SetJobMark(PathShape::Mark_OddDepth, false);
    P->SetJobMark(PathShape::Mark_OffsetFill, true);
    if (result) {
        ShapeTreeIterator it(result.get());
        for (; it.Current(); it.Next(true))
            if (auto *ring = dynamic_cast<PathShape *>(it.Current()))
                P->AppendFrom(*ring);
    }
    if (P->verts.isEmpty()) {
        plan.linkGraph.Unlink(source);
        return;
    }
    // sourceOf leads from the flattened shape back to its design shape, whose powerScale is
    // written into out.x of the fill's vertices. A scale of 1 leaves them as built.
    auto design = plan.sourceOf.find(source);
    if (design != plan.sourceOf.end() && design->second && design->second->powerScale != 1.0f)
        for (Vert &v : P->verts.Writable())
            v.out.x = design->second->powerScale;
    outs.insert(outs.begin(), fill.release());
    plan.linkGraph.ReplaceShape(source, P);
}

// Scans the group's children one at a time, joins the results into one path per repeat and deletes
// the group. index is the caller's loop position: it moves past new outputs, but stays if the slot
// is erased, as the next shape then slides into it. A memory failure also returns true, so the
// build goes on with the other shapes.
bool Stage::FloodFill(LayerShapes &ls, size_t &index, GroupShape *group, QString *error)
{
    const CutSetting &cs = *ls.setting;
    const SubLayer &p = cs.Primary();
    ScanSettings s = Settings(cs);
    s.grouped = true;
    if (IsGalvo())
        scanner.snakeOrder = true;
    ShowProgress("Rasterizing flood fills...");
    scanner.SetProgress(ctx.progress, ProgressValue(), step);
    scanner.threshold = 128;
    const int passes = AnglePasses(p, 2);
    // Cleared now so that the list holds no pointer to the group once it is deleted.
    ls.shapes[index] = nullptr;
    Shape *F = group->FirstChild();
    std::vector<Shape *> outs;
    Shape *recording = nullptr;
    float angle = s.angle;
    bool failed = false;
    for (int r = 0; r < cs.globalRepeat && !failed && F; ++r) {
        PathShape *U = nullptr;
        auto take = [&](PathShape *out) {
            U = out;
            out->cutOrderPriority = F->cutOrderPriority;
            out->orderNumber = F->orderNumber;
            out->groupLink = F->groupLink;
            if (!recording) {
                outs.insert(outs.begin(), out);
                plan.linkGraph.ReplaceShape(F, out);
                if (tree)
                    tree->ReplaceShape(F, out);
                recording = out;
            } else {
                plan.AddRepeatOutput(recording, out->cutSetting, out);
            }
        };
        for (int n = 0; n < passes && !failed; ++n) {
            for (Shape *c = F; c && !failed; c = GroupShape::NextSibling(c)) {
                std::unique_ptr<PathShape> res = Scan({c}, s, angle, s.interval);
                if (!res) {
                    failed = true;
                } else if (!U) {
                    take(res.release());
                } else {
                    U->AppendFrom(*res);
                    // The children's nodes are merged during the first pass of the first repeat;
                    // later scans of the same children have nothing new to merge.
                    if (r == 0 && n == 0)
                        plan.linkGraph.MergeNodes(c, U);
                }
            }
            if (p.crossHatch && !failed) {
                for (Shape *c = F; c && !failed; c = GroupShape::NextSibling(c)) {
                    std::unique_ptr<PathShape> ch = Scan({c}, s, angle + 90.0f, p.interval);
                    if (!ch) {
                        failed = true;
                    } else if (ch->prims.isEmpty()) {
                        // an empty cross-hatch adds nothing
                    } else if (!U) {
                        take(ch.release());
                    } else if (AppendsCrossHatch()) {
                        U->AppendFrom(*ch);
                    } else {
                        ch->groupLink = F->groupLink;
                        recording = ch.get();
                        InsertAfterLast(outs, ch.release(), U);
                    }
                }
            }
            angle += p.anglePerPass;
        }
    }
    // Has to run before the group is deleted, because F is one of its children.
    if (failed)
        OutOfMemory(F, cs, true);
    for (Shape *o : outs)
        handled.insert(o);
    // The group's other children leave the graph before they go with the group.
    for (Shape *c = F; c; c = GroupShape::NextSibling(c)) {
        plan.linkGraph.Unlink(c);
        if (tree)
            tree->Remove(c);
    }
    plan.linkGraph.Unlink(group);
    if (tree)
        tree->Remove(group);
    delete group;
    if (failed) {
        // Outputs made before the failure are dropped with the group's slot.
        for (Shape *o : outs) {
            plan.linkGraph.Unlink(o);
            if (tree)
                tree->Remove(o);
            // Taken out of the set before the delete, so that no dead address stays marked as
            // handled.
            handled.erase(o);
            delete o;
        }
        ls.shapes.erase(ls.shapes.begin() + long(index));
        (void)error;
        return true;
    }
    if (outs.empty()) {
        ls.shapes.erase(ls.shapes.begin() + long(index));
        return true;
    }
    ls.shapes[index] = outs[0];
    ls.shapes.insert(ls.shapes.begin() + long(index) + 1, outs.begin() + 1, outs.end());
    index += outs.size();
    return true;
}

GroupShape *AsGroup(Shape *s)
{
    return s && s->Type() == Shape::Type_Group ? static_cast<GroupShape *>(s) : nullptr;
}

QString BadSetting(const CutSetting &cs, const QString &what)
{
    return QCoreApplication::translate("CutBuilder", "Layer '%1' cannot be engraved: its %2 must be above 0.").arg(cs.name, what);
}

// Refuses settings that would make a scan or offset fill divide by zero or never end.
bool CheckScanSetting(const CutSetting &cs, bool bitmap, QString *error)
{
    // The first failing value is the one reported. A bitmap takes its line distance from the dpi,
    // so its interval matters just for cross-hatching, which Stage::Raster scans at p.interval.
    const SubLayer &p = cs.Primary();
    QString what;
    if (!Positive(p.speed))
        what = QCoreApplication::translate("CutBuilder", "speed");
    else if (bitmap && !Positive(cs.dpi))
        what = QCoreApplication::translate("CutBuilder", "resolution");
    else if (!bitmap && !Positive(p.interval))
        what = QCoreApplication::translate("CutBuilder", "line interval");
    else if (bitmap && p.crossHatch && !Positive(p.interval))
        what = QCoreApplication::translate("CutBuilder", "line interval");
    if (what.isEmpty())
        return true;
    // error may be null; the caller then learns of the refusal through the return value alone.
    if (error)
        *error = BadSetting(cs, what);
    return false;
}

} // namespace

// Returns false after a cancel, with plan.cancelled set, or for a refused setting, with the reason
// in error if one was passed. Layers handled before that point keep their new outputs. Groups that
// get flood-filled are deleted and leave fillGroups.
bool CutBuilder::BuildLayerOutput(CutPlan &plan, const LayerOutputContext &context,
                                  QSet<GroupShape *> &fillGroups, PathTree *tree,
                                  QString *error)
{
    Stage st(plan, context, tree);
    for (LayerShapes *ls : plan.layerShapesOrder)
        for (Shape *s : ls->shapes)
            if (s && s->cutSetting
                && (fillGroups.contains(AsGroup(s)) || IsFillShape(s)
                    || s->Type() == Shape::Type_Bitmap))
                st.total += qMax(s->cutSetting->globalRepeat, 0);
    // The integer share of 2000 progress units: a total of 8 gives steps of 250.
    st.step = st.total > 0 ? 2000 / st.total : 2000;

    auto cancel = [&]() {
        plan.cancelled = true;
        return false;
    };

    // Image groups.
    for (LayerShapes *ls : plan.layerShapesOrder) {
        const CutSetting &cs = *ls->setting;
        const SubLayer &p = cs.Primary();
        // Option 1 scans images together by their top group, option 2 takes the layer's images in
        // one scan. Images skipped here are left for the last stage.
        if (p.type != CutType_Image || (p.scanOpt != 1 && p.scanOpt != 2) || cs.passThrough)
            continue;
        // Just the exact angles 0 and 180 pass this test; other angles and these three dither
        // modes are scanned image by image.
        if ((p.angle != 0.0f && p.angle != 180.0f) || cs.ditherMode == Dither_Grayscale
            || cs.ditherMode == Dither_3DSlice || cs.ditherMode == Dither_DotMode)
            continue;
        if (st.Cancelled())
            return cancel();
        if (!CheckScanSetting(cs, true, error))
            return false;
        std::vector<Shape *> &list = ls->shapes;
        auto isImage = [&](Shape *s) {
            return s && s->Type() == Shape::Type_Bitmap && s->cutSetting == ls->setting
                   && !st.handled.count(s);
        };
        // Each round of the loop takes one group. For images of groups A, B, A, the first round
        // takes the two of A, the second takes B, and the third finds nothing and ends the loop.
        std::vector<PathShape *> made;
        for (;;) {
            QVector<Shape *> taken;
            Shape *top = nullptr;
            for (Shape *&slot : list) {
                if (!isImage(slot))
                    continue;
                if (p.scanOpt == 1) {
                    // An image without a group is passed over and waits for the last stage.
                    if (!slot->groupLink)
                        continue;
                    Shape *t = FillGrouping::TopGroup(slot);
                    if (!taken.isEmpty() && t != top)
                        continue;
                    top = t;
                }
                taken.append(slot);
                st.handled.insert(slot);
                // ImageGroup will delete this image, so its slot is emptied now; the empty slots
                // are erased after the loop.
                slot = nullptr;
            }
            if (taken.isEmpty())
                break;
            if (PathShape *out = st.ImageGroup(taken, cs))
                made.push_back(out);
            if (p.scanOpt == 2)
                break;
        }
        // The joined outputs go to the end of the layer's list, not to where their images stood.
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        list.insert(list.end(), made.begin(), made.end());
    }

    // Flood fills.
    for (LayerShapes *ls : plan.layerShapesOrder) {
        const SubLayer &p = ls->setting->Primary();
        if (p.type != CutType_Scan || !p.floodFill)
            continue;
        st.SetReverseInterval(p);
        // The loop has no increment of its own, because FloodFill moves i past its outputs or
        // leaves it on the next shape.
        for (size_t i = 0; i < ls->shapes.size();) {
            GroupShape *g = AsGroup(ls->shapes[i]);
            if (!g || !fillGroups.contains(g) || !g->cutSetting
                || !g->cutSetting->Primary().floodFill) {
                ++i;
                continue;
            }
            if (st.Cancelled())
                return cancel();
            if (!CheckScanSetting(*ls->setting, false, error))
                return false;
            // Must happen before FloodFill deletes g, or the set would keep a dead pointer.
            fillGroups.remove(g);
            st.FloodFill(*ls, i, g, error);
        }
    }

    // Every other fill and image shape, one by one.
    for (LayerShapes *ls : plan.layerShapesOrder) {
        CutSetting &cs = *ls->setting;
        const SubLayer &p = cs.Primary();
        if (p.type == CutType_Cut)
            continue;
        std::vector<Shape *> &list = ls->shapes;
        for (size_t i = 0; i < list.size();) {
            Shape *source = list[i];
            // Shapes made by the earlier stages are in handled and are not scanned a second time.
            if (!source || st.handled.count(source) || !source->cutSetting) {
                ++i;
                continue;
            }
            const bool bitmap = source->Type() == Shape::Type_Bitmap;
            if (!bitmap && !IsFillShape(source)) {
                ++i;
                continue;
            }
            if (st.Cancelled())
                return cancel();
            if (!CheckScanSetting(cs, bitmap, error))
                return false;
            st.ShowProgress("Rasterizing vectors / images...");
            st.SetReverseInterval(p);
            st.scanner.endTrim = p.useDotCorrection ? p.dotWidth * 0.5f : 0.0f;
            ScanSettings s = st.Settings(cs);
            // A bitmap's lines follow its resolution: 254 dpi gives 0.1.
            if (bitmap)
                s.interval = 25.4f / cs.dpi;
            s.grouped = p.floodFill && (!context.protocol || context.protocol->supportsFloodFill);
            if (s.grouped && st.IsGalvo())
                st.scanner.snakeOrder = true;
            std::vector<Shape *> outs;
            if (p.type == CutType_Offset) {
                st.OffsetFill(source, cs, outs);
            } else {
                st.scanner.SetProgress(context.progress, st.ProgressValue(), st.step);
                st.Raster(source, cs, s, outs);
            }
            // With several outputs, the last one takes the source's place in the tree, whereas the
            // link graph gave that place to the first.
            Shape *last = outs.empty() ? nullptr : outs.back();
            if (tree) {
                if (last && last->Type() == Shape::Type_Path)
                    tree->ReplaceShape(source, last);
                else
                    tree->Remove(source);
            }
            if (outs.empty())
                plan.linkGraph.Unlink(source);
            // Tree and graph have let go of the source by now; its list slot is erased or
            // overwritten just below.
            delete source;
            st.done += 1;
            if (outs.empty()) {
                list.erase(list.begin() + long(i));
                continue;
            }
            list[i] = outs[0];
            list.insert(list.begin() + long(i) + 1, outs.begin() + 1, outs.end());
            for (Shape *o : outs)
                st.handled.insert(o);
            i += outs.size();
        }
        // Outputs with nothing in them leave the plan.
        for (size_t i = list.size(); i-- > 0;) {
            // Walking backwards keeps the positions still to come valid after an erase. The cast
            // yields null for shapes that are not paths, and these stay in the list.
            auto *path = dynamic_cast<PathShape *>(list[i]);
            if (!path || !path->prims.isEmpty() || !path->verts.isEmpty())
                continue;
            if (tree)
                tree->Remove(path);
            plan.linkGraph.Unlink(path);
            delete path;
            list.erase(list.begin() + long(i));
        }
    }
    return true;
}

// Uses the test from FillGrouping, so fills are recognized here by the same rule as there.
bool CutBuilder::IsFillShape(const Shape *shape)
{
    return FillGrouping::IsFillShape(shape);
}
