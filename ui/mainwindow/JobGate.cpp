// The job gate: the shapes a job takes, its bounds, the plan, the encoding and the output.
#include "ui/mainwindow/JobGate.h"

#include "core/base/PointerSet.h"
#include "core/base/ProgressSink.h"
#include "core/base/ThreadedBlocks.h"
#include "ui/mainwindow/JobGate_p.h"

#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "core/shapes/VariableTextData.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/CylinderWarp.h"
#include "jobs/AddressOrder.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"
#include "jobs/MotionSim.h"
#include "jobs/Preflight.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/galvo/GalvoAxisSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace JobGateDetail;

namespace {

// The extent of the points PathShape::AddOutputBounds takes of a path (the ends of its
// prims, mapped as it maps them); unknown for a path with cubics or with a NaN, which may
// grow a rectangle that holds the extent.
struct PathExtent
{
    bool known = false;
    Point2 lo;
    Point2 hi;
};

// Takes the ends of each prim through the path's full transform and then extra, the same mapping
// the output rectangle gets. A path without prims returns unknown, since no point ever sets the
// corners.
PathExtent OutputExtent(const PathShape &path, const XForm &extra)
{
    PathExtent e;
    const XForm xf = path.FullTransform() * extra;
    const Vert *v = path.verts.constData();
    bool any = false;
    for (const Prim &p : path.prims) {
        // Returns with known still false even if lo and hi already hold earlier points, so callers
        // must test known before they read the corners.
        if (p.kind == PRIM_CUBIC)
            return e;
        for (const Point2 &q : {xf.Map(v[p.start].pos), xf.Map(v[p.end].pos)}) {
            // std::min and std::max keep their first argument when the second is NaN, so a NaN end
            // would vanish from the extent without a trace. Giving up here sends the path through
            // the full AddOutputBounds instead.
            if (std::isnan(q.x) || std::isnan(q.y))
                return e;
            if (!any) {
                e.lo = e.hi = q;
                any = true;
                continue;
            }
            e.lo = {std::min(e.lo.x, q.x), std::min(e.lo.y, q.y)};
            e.hi = {std::max(e.hi.x, q.x), std::max(e.hi.y, q.y)};
        }
    }
    e.known = any;
    return e;
}

// Every point of the extent is inside r by Rect2::Include's test: including them changes
// nothing.
bool HoldsExtent(const Rect2 &r, const PathExtent &e)
{
    // Testing two opposite corners is enough, because both r and the extent are axis-aligned
    // rectangles.
    return e.known && Rect2::ContainsPoint(r, e.lo) && Rect2::ContainsPoint(r, e.hi);
}

// Each distinct path of the list once, for work on threads that must not share a shape.
std::vector<PathShape *> DistinctPaths(const std::vector<Shape *> &shapes)
{
    std::vector<PathShape *> paths;
    for (Shape *s : shapes)
        if (s && s->Type() == Shape::Type_Path)
            paths.push_back(static_cast<PathShape *>(s));
    // Sorting by address brings repeats next to each other, which std::unique needs. The result no
    // longer follows the order of the list, so callers go by pointer or index and not by drawing
    // order.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace

namespace JobGateDetail {

// Per path of a walk, by shape in an open-addressed table: its extent, and where asked its
// rectangle as AddOutputBounds makes it from nothing with both flags waived.
struct PathRects
{
    // Sizes the entries for n paths. Without withRects the rectangle lists are left empty, and
    // that emptiness is what HasRects reports, so Reset(0, false) also withdraws the rectangles of
    // an earlier walk.
    void Reset(size_t n, bool withRects)
    {
        table.Reserve(n);
        extents.assign(n, PathExtent());
        rects.assign(withRects ? n : 0, Rect2());
        found.assign(withRects ? n : 0, 0);
    }
    void Insert(const Shape *s, int at) { table.Insert(s, at); }
    // The entry of s, or -1.
    int Find(const Shape *s) const { return table.Find(s); }
    bool HasRects() const { return !rects.empty(); }

    // The three lists share one index, the one the table gives for a shape. rects and found are
    // filled only when rectangles were asked for; found tells whether the path had any output
    // bounds at all.
    std::vector<PathExtent> extents;
    std::vector<Rect2> rects;
    // Held as char because worker threads write neighbouring entries at once. std::vector<bool>
    // packs several entries into one word, and such writes would race.
    std::vector<char> found;

private:
    PointerIndexMap table;
};

} // namespace JobGateDetail

namespace {

constexpr float kBoundsTolerance = 0.0002f; // mm a shape may stand outside the work area
constexpr float kRotaryOpen = 1e10f;

// Copies the protocol's abilities into a plain struct, so the plan builder gets values to read and
// not the live protocol object.
JobProtocolInfo InfoOf(Protocol &p)
{
    JobProtocolInfo info;
    info.isGalvo = p.IsGalvo();
    info.isGCode = p.IsGCodeProtocol();
    info.supportsPowerScale = p.SupportsPowerScale();
    info.supportsFloodFill = p.SupportsFloodFill();
    info.supportsOverscan = p.SupportsOverscan();
    info.ignoresFastPausing = p.IgnoresFastPausing();
    return info;
}

// A missing protocol and a rotary state that cannot be read both count as rotary off.
bool RotaryOn(Protocol *p)
{
    bool on = false;
    return p && p->GetRotaryEnabled(on) && on;
}

// The build's questions when the caller gives no answerer of its own: they go to the
// gate's choice box; without one they are shown and the build does not go on.
class GatePreflight : public PreflightUi
{
public:
    // Keeps a reference to the gate and a bare progress pointer, so it must not outlive either.
    // BuildPlan holds it on its stack for the length of one build; progress may be null.
    GatePreflight(const JobGate &gate, ProgressSink *progress) : gate(gate), progress(progress) {}

    // The question goes over the window, not under the build's progress dialog.
    void SuspendProgress() override
    {
        if (progress)
            progress->Suspend();
    }
    void ResumeProgress() override
    {
        if (progress)
            progress->Resume();
    }

    // Returns the index of the chosen button. The answer that refuses is the first button with a
    // reject or no role, or the default button when there is none: for Yes, No, Cancel with roles
    // yes, no, reject it is 1.
    int Ask(const PreflightQuestion &q) override
    {
        QStringList texts;
        int refuse = -1;
        for (size_t i = 0; i < q.buttons.size(); ++i) {
            texts << q.buttons[i].text;
            const auto role = q.buttons[i].role;
            if (refuse < 0
                && (role == PreflightQuestion::RejectRole || role == PreflightQuestion::NoRole))
                refuse = int(i);
        }
        if (refuse < 0)
            refuse = q.defaultButton;
        if (!gate.askChoice) {
            AskYesNo(q.title, q.text, false, true);
            return refuse;
        }
        const int chosen = gate.askChoice(q.title, q.text, texts);
        // A box closed without a button refuses.
        return chosen >= 0 && chosen < texts.size() ? chosen : refuse;
    }

    void SelectProblemShapes(const QString &undoText, const std::vector<Shape *> &ungroup,
                             const std::vector<Shape *> &select) override
    {
        UndoStack &stack = ProgramUndoStack();
        // The scope object has to stay alive until both pushes are done, so that they fall under
        // the one undo text. Ungrouping is pushed before the selection, which may name shapes that
        // were inside those groups.
        const UndoGroupScope group(stack, undoText);
        if (!ungroup.empty())
            stack.Push(new UndoUngroupSingleShapes(QVector<Shape *>(ungroup.begin(), ungroup.end())));
        stack.Push(new UndoChangeSelection(QVector<Shape *>(select.begin(), select.end())));
    }

private:
    const JobGate &gate;
    ProgressSink *progress;
};

} // namespace

// --- shapes and bounds ---

bool JobGate::IsGuideLine(const Shape *shape)
{
    // A guide line is a path on a tool layer made of exactly one prim and two vertices. Those
    // cheap tests come first, so that only candidates are transformed.
    if (!shape || shape->Type() != Shape::Type_Path || !shape->cutSetting
        || !shape->cutSetting->IsTool())
        return false;
    const auto *path = static_cast<const PathShape *>(shape);
    if (path->prims.size() != 1 || path->verts.size() != 2)
        return false;
    const XForm xf = path->FullTransform();
    const Point2 a = xf.Map(path->verts.at(0).pos);
    const Point2 b = xf.Map(path->verts.at(1).pos);
    // Far longer than any machine, along one axis.
    const float dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
    // Measured after the full transform, so scaling counts. A line from (0, -20000) to (0, 20000)
    // has dy 40000 and dx 0 and is a guide; one of the same height that leans by 1 mm is an
    // ordinary shape.
    return (dx >= 40000.0f && dy < 0.001f) || (dy >= 40000.0f && dx < 0.001f);
}

// Fills list with the job's top-level shapes, from the selection when Cut Selected is on and
// otherwise from the project. Groups go in whole; their children are looked at later, when
// DiscardOutOfBounds has to take a group apart. An empty result is explained to the user and
// returns false.
bool JobGate::GatherJobShapes(QVector<Shape *> &list)
{
    list.clear();
    turnedOffCutSelected = false;
    if (cutSelected && selection) {
        QVector<ArrayShape *> arrays;
        for (Shape *s : selection->Shapes()) {
            if (s->IsOutputEnabled() && !IsGuideLine(s))
                list.append(s);
            // A selected shape that serves as the source of an array brings that array into the
            // job, even if the array itself is not selected. The contains test keeps an array with
            // several selected sources from being added twice.
            if (s->arrayUser && !arrays.contains(s->arrayUser))
                arrays.append(s->arrayUser);
        }
        for (ArrayShape *a : arrays) {
            // The array now outputs from its selected sources only. The flag stays set after this
            // call, because the plan is built from the array later on.
            a->selectedSourcesOnly = true;
            if (!list.contains(a))
                list.append(a);
        }
    } else if (project) {
        for (MinNode *n = project->shapes.head; n; n = n->next) {
            Shape *s = static_cast<Shape *>(n);
            // Clears what an earlier Cut Selected job left on the array. It is done before the
            // output test, so arrays that are not output now are reset as well.
            if (s->IsArray())
                static_cast<ArrayShape *>(s)->selectedSourcesOnly = false;
            if (s->IsOutputEnabled() && !IsGuideLine(s))
                list.append(s);
        }
    }
    if (!list.isEmpty())
        return true;
    ExplainNothingToOutput();
    return false;
}

// Picks the message by the likely cause: layers are blamed when Cut Selected is off or something
// is selected, the selection when Cut Selected is on and the selection is empty or absent.
void JobGate::ExplainNothingToOutput()
{
    if (!cutSelected || (selection && !selection->IsEmpty())) {
        Tell(QCoreApplication::translate("MainWindow", "No Layers set to Output"), QCoreApplication::translate("MainWindow", "You have no layers in your project set to output."));
    } else {
        const bool ok = askConfirm
            ? askConfirm(QCoreApplication::translate("MainWindow", "Nothing Selected"),
                         QCoreApplication::translate("MainWindow", "You have 'Cut Selected Graphics' enabled, but have not selected anything."),
                         QCoreApplication::translate("MainWindow", "Turn off Cut Selected"), true)
            : true;
        if (!ok) {
            cutSelected = false;
            // Lets the caller see that the setting changed during this gather; GatherJobShapes
            // clears it at its start. The current run still ends without a job, and the change
            // counts from the next one.
            turnedOffCutSelected = true;
        }
    }
}

// Grows bounds by the output rectangles of the shapes that count and returns whether there were
// any. started is handed to each AddOutputBounds call, so the first shape sets the rectangle and
// later ones extend it. When the result is false, bounds holds nothing of use.
bool JobGate::CollectOutputShapes(Rect2 &bounds, bool includeAll, bool insideWorkAreaOnly) const
{
    bool started = false;
    const Rect2 work{0.0f, 0.0f, workSize.x, workSize.y};
    auto addSelected = [&]() {
        if (!selection)
            return;
        QVector<ArrayShape *> arrays;
        for (Shape *s : selection->Shapes()) {
            if (!IsGuideLine(s))
                s->AddOutputBounds(outputTransform, bounds, started, true, false);
            if (s->arrayUser && !arrays.contains(s->arrayUser))
                arrays.append(s->arrayUser);
        }
        for (ArrayShape *a : arrays) {
            // This walk only measures, so the array's flag is put back afterwards.
            // GatherJobShapes, in contrast, leaves it set for the job.
            const bool was = a->selectedSourcesOnly;
            a->selectedSourcesOnly = true;
            a->AddOutputBounds(outputTransform, bounds, started, true, false);
            a->selectedSourcesOnly = was;
        }
    };
    auto walk = [&](bool waiveOutput, bool outputLayersOnly) {
        if (!project)
            return;
        std::vector<Shape *> leaves;
        ShapeTreeIterator it(project->shapes);
        // Groups are passed over here because the iterator goes on to their children; adding both
        // would measure the same shapes twice and would ignore the children's own layers.
        for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr) {
            if (!s->IsGroup() && !IsGuideLine(s))
                leaves.push_back(s);
        }
        // The paths' own bounds and output extents on a few threads, each path on one; a
        // path whose extent the rectangle already holds adds nothing, in any order.
        const std::vector<PathShape *> paths = DistinctPaths(leaves);
        // Where Run keeps them, each path's own rectangle is made beside its extent, while its
        // points are at hand.
        PathRects own;
        // Run lends its table through keptRects so that DiscardOutOfBounds can reuse the
        // rectangles; any other caller gets a local table that goes with the walk. BoundsCheck may
        // refill the lent table, but only after the discard has read it.
        PathRects &extents = keptRects ? *keptRects : own;
        // With fewer than 1024 distinct paths the table stays empty: the loop below then measures
        // each shape itself, and HasRects is false for DiscardOutOfBounds, which makes its own
        // rectangles.
        extents.Reset(0, false);
        if (paths.size() >= 1024) {
            extents.Reset(paths.size(), keptRects != nullptr);
            RunInThreadedBlocks(paths.size(), 512, [&](size_t i) {
                // The returned rectangle is dropped on purpose. The call is made so that the
                // bounds are worked out on this thread before the serial loop below asks for them.
                if (insideWorkAreaOnly)
                    paths[i]->Bounds();
                extents.extents[i] = OutputExtent(*paths[i], outputTransform);
                if (extents.HasRects()) {
                    // AddOutputBounds takes its flag as a bool by reference, while the stored
                    // entry is a char, so a local carries the value across.
                    bool found = false;
                    paths[i]->AddOutputBounds(outputTransform, extents.rects[i], found, true, true);
                    extents.found[i] = found;
                }
            });
            // The table is filled only after the threads are done, since inserts change shared
            // storage. The index i ties each path to the extent written for it above.
            for (size_t i = 0; i < paths.size(); ++i)
                extents.Insert(paths[i], int(i));
        }
        for (Shape *s : leaves) {
            bool waive = waiveOutput;
            if (outputLayersOnly) {
                const CutSetting *layer = s->cutSetting;
                // A tool layer marked for framing is measured although it has no output, so its
                // output test is waived. Any other shape needs a layer with doOutput on; a shape
                // without a layer is skipped.
                const bool framedTool = layer && layer->IsTool() && layer->frame;
                if (!framedTool && !(layer && layer->doOutput))
                    continue;
                waive = framedTool; // a tool layer frames without output of its own
            }
            // Uses the exact work area with no tolerance, and drops shapes that cross the edge as
            // well as those wholly outside, so the job's anchor is not pulled by shapes the
            // discard removes.
            if (insideWorkAreaOnly && !Rect2::ContainsRect(work, s->Bounds()))
                continue;
            // Before the first shape has been added there is no rectangle to hold an extent, so
            // the shortcut waits for started.
            if (started) {
                const int e = extents.Find(s);
                if (e >= 0 && HoldsExtent(bounds, extents.extents[size_t(e)]))
                    continue;
            }
            s->AddOutputBounds(outputTransform, bounds, started, waive, false);
        }
    };
    // The order of these tests matters. Cut Selected together with the selection origin wins over
    // includeAll; includeAll in turn wins over Cut Selected alone, which makes the whole drawing
    // set the origin while only the selection is cut.
    if (cutSelected && selectionOrigin)
        addSelected();
    else if (includeAll)
        walk(true, false);
    else if (cutSelected)
        addSelected();
    else
        walk(false, true);
    return started;
}

// Takes a group apart: children wholly inside area are appended on their own, subgroups that are
// not inside are searched in the same way, and other children that cross the edge add to count.
// Children wholly outside are dropped without being counted.
void JobGate::CollectChildrenInside(GroupShape *group, const Rect2 &area, QVector<Shape *> &list,
                                    int &count)
{
    if (!group)
        return;
    for (Shape *c = group->FirstChild(); c; c = GroupShape::NextSibling(c)) {
        if (IsGuideLine(c))
            continue;
        const Rect2 &b = c->Bounds();
        if (Rect2::ContainsRectExpanded(area, b, kBoundsTolerance))
            list.append(c);
        else if (c->IsGroup())
            CollectChildrenInside(static_cast<GroupShape *>(c), area, list, count);
        else if (Rect2::Intersects(area, b))
            ++count;
    }
}

// Only with absolute coordinates do drawing positions equal machine positions. From any other
// start the job is shifted later, so its place in the drawing says nothing about the machine's
// edge.
bool JobGate::DiscardsOutOfBounds() const
{
    return startFrom == AbsoluteCoords && prefs && prefs->DiscardOutOfBoundsShapes;
}

// The work area, opened along the axis a rotary turns. With a 300 by 200 bed and a rotary on a
// machine that is not a galvo, x stays 0 to 300 while y runs from -1e10 to 1e10.
Rect2 JobGate::AllowedArea() const
{
    Rect2 area{0.0f, 0.0f, workSize.x, workSize.y};
    if (!RotaryOn(protocol))
        return area;
    if (protocol->IsGalvo()) {
        // The galvo's rotary settings name the axis (x for 0, y for 1); unread, nothing opens.
        GalvoRotarySettings settings;
        // An axis of -1 matches neither branch below, so unreadable settings leave the plain work
        // area in force.
        const int axis = protocol->GetGalvoRotary(settings) ? settings.axis : -1;
        if (axis == 0) {
            area.x = -kRotaryOpen;
            area.width = 2 * kRotaryOpen;
        } else if (axis == 1) {
            area.y = -kRotaryOpen;
            area.height = 2 * kRotaryOpen;
        }
        return area;
    }
    area.y = -kRotaryOpen;
    area.height = 2 * kRotaryOpen;
    return area;
}

// Replaces shapes with those that fit into allowed. False means the user declined to go on without
// the crossing shapes; by then shapes has already been replaced, which GenerateJob can afford
// because it holds its own copy of the list.
bool JobGate::DiscardOutOfBounds(QVector<Shape *> &shapes, const Rect2 &allowed)
{
    int crossing = 0;
    QVector<GroupShape *> groups;
    QVector<Shape *> kept;
    kept.reserve(shapes.size());
    // Both flags waived: a layer left out of framing is still cut. The paths' rectangles
    // are worked out on a few threads (each from nothing, so in any order).
    std::vector<Rect2> rects(size_t(shapes.size()));
    std::vector<char> known(size_t(shapes.size()), 0), founds(size_t(shapes.size()), 0);
    std::vector<int> paths;
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i]->Type() != Shape::Type_Path)
            continue;
        // Made by the walk before: the same call on the same path.
        const int kept = keptRects && keptRects->HasRects() ? keptRects->Find(shapes[i]) : -1;
        // Reuse is valid only while neither the shapes nor outputTransform have changed since the
        // walk. Run keeps to that by lending the table for a single GenerateJob call.
        if (kept >= 0) {
            rects[size_t(i)] = keptRects->rects[size_t(kept)];
            founds[size_t(i)] = keptRects->found[size_t(kept)];
            known[size_t(i)] = 1;
            continue;
        }
        paths.push_back(i);
    }
    RunInThreadedBlocks(paths.size(), 512, [&](size_t k) {
        const size_t i = size_t(paths[k]);
        bool found = false;
        shapes[int(i)]->AddOutputBounds(outputTransform, rects[i], found, true, true);
        // Each task writes only to its own index i, so the tasks share no entry. The same path
        // listed twice would break this, as two threads would then work on one shape.
        founds[i] = found;
        known[i] = 1;
    });
    for (int i = 0; i < shapes.size(); ++i) {
        Shape *s = shapes[i];
        Rect2 &b = rects[size_t(i)];
        bool found = founds[size_t(i)];
        // Shapes that are not paths, such as groups and arrays, are measured here on the calling
        // thread.
        if (!known[size_t(i)])
            s->AddOutputBounds(outputTransform, b, found, true, true);
        // A shape without any output bounds has nothing to cut and is dropped without adding to
        // the crossing count.
        if (!found)
            continue;
        if (Rect2::ContainsRectExpanded(allowed, b, kBoundsTolerance)) {
            kept.append(s);
        } else if (s->IsGroup()) {
            // Groups that do not fit are set aside and opened after the loop, so their surviving
            // children come after all the top-level shapes in the new list.
            groups.append(static_cast<GroupShape *>(s));
        } else if (Rect2::Intersects(allowed, b)) {
            ++crossing;
        }
    }
    for (GroupShape *g : groups)
        CollectChildrenInside(g, allowed, kept, crossing);
    shapes = kept;
    // Only shapes that cross the edge raise the question. Shapes lying wholly outside are left out
    // silently, so the list may come back empty and still return true.
    if (crossing > 0
        && !Ask(QCoreApplication::translate("MainWindow", "Shapes crossing machine bounds"),
                QCoreApplication::translate("MainWindow", "One or more shapes are crossing the edge of the machine workspace\nand will "
                   "not be sent. Continue?"),
                true))
        return false;
    return true;
}

// Returns 0 when no correction is on or the design fits, 1 when it does not fit and ask is false,
// 2 for Yes, 3 for No and 4 for Show Valid Area. validArea is set only for results other than 0.
// With force, a design that fits is treated like one that does not.
int JobGate::CheckCylinderCorrection(const QVector<Shape *> &shapes, Rect2 &validArea, bool ask,
                                     bool force)
{
    if (!protocol || !protocol->SupportsCylinderCorrection())
        return 0;
    bool on = false, convex = true;
    int axis = 0;
    float diameter = 50.0f, focus = 100.0f;
    if (!protocol->GetCylinderCorrection(on, axis, diameter, focus, convex) || !on)
        return 0;
    const bool galvo = protocol->IsGalvo();
    // For a galvo the last argument is the longer side of the field, so a 110 by 100 field gives
    // 110. Other machines pass 0.
    CylinderWarp warp(galvo, axis, diameter, convex, focus,
                      galvo ? std::max(workSize.x, workSize.y) : 0.0f);
    float low = 0.0f, high = 0.0f;
    if (warp.CheckDesign(shapes, low, high) && !force)
        return 0;
    validArea = warp.ValidArea(int(workSize.x), int(workSize.y));
    if (!ask)
        return 1;
    auto shown = [](float mm) {
        return QString::number(ToDisplayDistance(mm), 'g', 6) + DistanceUnitLabel;
    };
    const QString text =
        QCoreApplication::translate("MainWindow", "With the given cylinder correction parameters (%1 %2, mirror dist %3, %4)\n")
            .arg(QString(QChar(0x2300)), shown(diameter), shown(focus),
                 axis == 0 ? QCoreApplication::translate("MainWindow", "X axis") : QCoreApplication::translate("MainWindow", "Y axis"))
        + QCoreApplication::translate("MainWindow", "and the current design size and placement, it is impossible to output the entire design.\n")
        + QCoreApplication::translate("MainWindow", "Would you like to continue anyway?\n\n")
        + QCoreApplication::translate("MainWindow", "You may also click Show Valid Area to be shown the valid boundaries");
    const QStringList buttons{QCoreApplication::translate("MainWindow", "&Yes"), QCoreApplication::translate("MainWindow", "&No"), QCoreApplication::translate("MainWindow", "&Show Valid Area")};
    const int choice = askChoice ? askChoice(QCoreApplication::translate("MainWindow", "Impossible Cylinder Correction"), text, buttons) : 1;
    // Buttons count from 0 in the order of the list: Yes gives 2, Show Valid Area gives 4.
    // Anything else, including a closed box or no choice box at all, ends as 3, which stops the
    // job.
    return choice == 0 ? 2 : choice == 2 ? 4 : 3;
}

void JobGate::ShowValidCorrectionArea(const Rect2 &area)
{
    auto *group = new UndoGroup;
    group->text = QCoreApplication::translate("MainWindow", "Show Valid Correction Area");
    // The rectangle command takes the centre and the size, while area holds a corner: x 10 with
    // width 80 gives a centre of 50.
    auto *rect = new UndoCreateRect(Point2(area.x + area.width / 2, area.y + area.height / 2),
                                    Point2(area.width, area.height), 30, 0.0f);
    // Redo has to run before the selection command is made, because that command names
    // rect->shape, the rectangle this one creates.
    rect->Redo();
    group->commands.AddHead(rect);
    auto *select = new UndoChangeSelection(rect->shape);
    select->Redo();
    group->commands.AddHead(select);
    ProgramUndoStack().Push(group);
}

// --- the gate ---

JobGate::JobGate() = default;

JobGate::~JobGate()
{
    // Destroying a std::thread that is still joinable ends the program, so the last release is
    // waited for.
    if (releasing.joinable())
        releasing.join();
}

// Frees a plan with its heavy part on a worker thread. The point and primitive lists and the link
// graph are first moved out, then the plan with its shapes is deleted on this thread, and the
// moved lists are left to the worker. A null plan is ignored, which OwnPlan relies on when the
// caller supplied the plan.
void JobGate::ReleasePlan(std::unique_ptr<CutPlan> plan)
{
    if (!plan)
        return;
    // Lists held by this path alone and in no pool: once taken, no other thread can reach them.
    auto alone = [](const auto &list) {
        // A list shared with another shape, or one that belongs to a pool, stays in its path and
        // is released here with the plan. Only lists with one holder and no pool may be touched by
        // the worker without a lock.
        return list.HolderCount() == 1 && !list.Pool() && list.Storage()->pools.isEmpty();
    };
    struct Parts
    {
        std::vector<VertexArray> verts;
        std::vector<PrimitiveArray> prims;
        ShapeLinkGraph graph; // its nodes name shapes without reading them
    };
    auto lists = std::make_unique<Parts>();
    // The order of the output no longer matters: in the order of the shapes' addresses both
    // this walk and the plan's deletes read memory in one sweep.
    SortByAddress(plan->output);
    for (Shape *s : plan->output) {
        if (!s || s->Type() != Shape::Type_Path)
            continue;
        auto *path = static_cast<PathShape *>(s);
        if (alone(path->verts))
            lists->verts.push_back(std::move(path->verts));
        if (alone(path->prims))
            lists->prims.push_back(std::move(path->prims));
    }
    // The graph must leave the plan before the reset, or it would be destroyed on this thread
    // together with it.
    lists->graph.Swap(plan->linkGraph);
    plan.reset();
    // Assigning to a std::thread that is still joinable ends the program. Joining first also keeps
    // at most one release running at a time.
    if (releasing.joinable())
        releasing.join();
    // With no list to free a thread is not worth starting; the graph then goes here, together with
    // lists.
    if (lists->verts.empty() && lists->prims.empty())
        return;
    // The unique pointer moves into the lambda, so the worker is the sole owner. The lambda must
    // be mutable, because reset changes the captured pointer.
    releasing = std::thread([lists = std::move(lists)]() mutable { lists.reset(); });
}

// One complete job from the window's state: gather the shapes, check the cylinder correction,
// switch variable text to its output form, measure, and hand over to GenerateJob. Returns true
// when the job was output, planned or previewed.
bool JobGate::Run(int mode, CutPlan *plan)
{
    lastError.clear();
    refusedRunning = false;
    lastJob.clear();
    if (!protocol) {
        Tell(QCoreApplication::translate("MainWindow", "No device selected"),
             QCoreApplication::translate("MainWindow", "In order to perform this operation, you need to set up and select a device."));
        return false;
    }
    QVector<Shape *> list;
    if (!GatherJobShapes(list))
        return false;
    Rect2 validArea;
    // Only No and Show Valid Area end the run. Results 0 and 2 go on, the second because the user
    // accepted that part of the design cannot be output.
    switch (CheckCylinderCorrection(list, validArea, true, false)) {
    case 3:
        return false;
    case 4:
        ShowValidCorrectionArea(validArea);
        return false;
    default:
        break;
    }
    // The records are loaded before the switch below, because that switch refreshes the text
    // shapes, which then read them. Both come before measuring, since the evaluated text can
    // differ in size from the drawn one.
    LoadVariableText();
    SetVariableTextOutput(true);
    // With a rotary on, the walk measures every shape and not just those inside the bed, because
    // the allowed area is then open along an axis.
    const bool discard = DiscardsOutOfBounds() && !RotaryOn(protocol);
    Rect2 bounds;
    // The walk's path rectangles serve the discard; nothing changes the shapes in between.
    PathRects rects;
    keptRects = discard ? &rects : nullptr;
    CollectOutputShapes(bounds, true, discard);
    const bool ok = GenerateJob(list, bounds, mode, startFrom, plan);
    // rects is a local, so the pointer must be cleared before returning, or later walks would
    // write through a dangling pointer.
    keptRects = nullptr;
    // Reached on success and on failure alike, since the result of GenerateJob is kept in ok. An
    // early return between the two switches would leave the drawing showing its output text.
    SetVariableTextOutput(false);
    return ok;
}

void JobGate::LoadVariableText() const
{
    if (project)
        VariableTextData::Global().LoadCsv(false, QFileInfo(project->filePath).absolutePath());
}

void JobGate::SetVariableTextOutput(bool on) const
{
    // The flag is set first because the refresh that follows rebuilds the text shapes according to
    // it.
    EvaluateVariableText = on;
    if (project)
        project->RefreshTextShapes();
}

Point2 JobGate::JobAnchor(const Rect2 &bounds) const
{
    // The point of the job that lands on the start position, as the preferences choose it within
    // the rectangle; without preferences it is the rectangle's x and y corner.
    return prefs ? prefs->AnchorPoint(bounds.x, bounds.y, bounds.width, bounds.height)
                 : Point2(bounds.x, bounds.y);
}

// Works out the height the job starts from. go turns false only when the user declines one of the
// two questions, and the returned 0 means nothing then.
float JobGate::ZStart(int mode, int from, bool &go)
{
    go = true;
    // A preview neither queries the machine nor asks about heights.
    if (mode == PreviewJob)
        return 0.0f;
    const bool enableZ = DeviceBool(device, "EnableZ", false);
    const bool relativeZ = protocol->DefaultRelativeZOnly();
    // The device setting decides, and the protocol's own default fills in when it is absent.
    // relativeZ below still means the protocol's ability, not the user's setting.
    const bool relativeOnly = DeviceBool(device, "RelativeZOnly", relativeZ);
    if (DebugLogging)
        qInfo() << "EnableZ:" << enableZ << "Relative:" << relativeOnly;
    float z = 0.0f;
    float x = 0, y = 0, qz = 0, u = 0;
    if (from != AbsoluteCoords && enableZ && relativeZ
        && protocol->GetName().startsWith(QLatin1String("Vantorex"))) {
        if (protocol->GetPosition(x, y, qz, u)) {
            z = -qz;
            if (DebugLogging)
                qInfo() << "Relative moves supported - Queried Z:" << qz << "(negated for ZStart)";
        }
    }
    // Excludes the branch above, as one needs relativeZ and the other its absence. The queried
    // height is taken over unchanged here, whereas above it is negated: a reading of 12 gives 12
    // here and -12 there.
    if (enableZ && !relativeZ && (relativeOnly || from != AbsoluteCoords)) {
        if (protocol->GetPosition(x, y, qz, u)) {
            z = qz;
            if (DebugLogging)
                qInfo() << "Relative moves not supported - Queried Z:" << qz << "(used for ZStart)";
        } else if (!Ask(QCoreApplication::translate("MainWindow", "Could not connect to laser"),
                        QCoreApplication::translate("MainWindow", "I was unable to ask your laser it's current Z height value, so\nthe "
                           "starting Z height will be the Material Height setting in the main "
                           "cut list.\nDo you wish to continue?"),
                        true)) {
            go = false;
            return 0.0f;
        }
    }
    // The heights are added on top of any queried position. With nothing queried, a support of 10
    // and a material of 3 start the job at 13, before the calibration offset.
    if (!relativeOnly) {
        if (protocol->SupportsSupportHeight())
            z += supportHeight;
        if (protocol->SupportsMaterialHeight())
            z += materialHeight;
    }
    z += DeviceFloat(device, "CalibrationZOffset", 0.0f);
    if (auto *ruida = qobject_cast<Protocol_Ruida *>(protocol)) {
        // Tests the final height with all offsets in it: 0.05 asks, 0.2 does not, and any negative
        // value asks too.
        if (ruida->ModelIndex() == 14 && z < 0.1f
            && !Ask(QCoreApplication::translate("MainWindow", "Material Thickness set near zero"),
                    QCoreApplication::translate("MainWindow", "You are using a GWeike Cloud controller, and have your material thickness "
                       "set very close to zero.\nIf this is incorrect, it could cause your laser "
                       "head to impact the material. Do you want to continue?"),
                    true)) {
            go = false;
            return 0.0f;
        }
    }
    return z;
}

// Returns true when the job may go on, either because no check applies, because it fits, or
// because the user accepted the warning.
bool JobGate::BoundsCheck(const CutPlan &plan, int mode, int from, bool discard)
{
    if (protocol->ControllerChecksBounds() || !DeviceBool(device, "EnableBoundsCheck", true))
        return true;
    // Planning and starting are checked from any start position, saving only from the user origin
    // or absolute coordinates. Sending to the controller and previewing pass unchecked.
    if (!(mode == PlanOnly || mode == StartJob
          || (mode == SaveJob && (from == UserOrigin || from == AbsoluteCoords))))
        return true;
    Point2 origin;
    // When the machine cannot tell where it stands there is nothing to place the job against, so
    // the job passes without a question. Absolute coordinates need no origin.
    if (from == UserOrigin) {
        if (!protocol->SupportsUserOrigin() || !protocol->GetUserOrigin(origin.x, origin.y))
            return true;
    } else if (from == CurrentPosition) {
        if (!protocol->GetPositionXY(origin.x, origin.y))
            return true;
    }
    Rect2 design;
    CollectOutputShapes(design, false, discard);
    Rect2 output = plan.GetBounds(); // every output shape, not only the last one
    if (from != AbsoluteCoords) {
        const Point2 anchor = JobAnchor(design);
        // Moves the anchor onto the machine's start point. With the origin at (100, 50) and the
        // anchor at (20, 10) the shift is (80, 40), so a design that begins at x 20 is tested from
        // x 100.
        const Point2 shift = origin - anchor;
        design.x += shift.x;
        design.y += shift.y;
        output.x += shift.x;
        output.y += shift.y;
    }
    const Rect2 allowed = AllowedArea();
    QString text;
    // The design is tested before the full output, so the overscan wording appears only when the
    // shapes themselves fit. At most one question is asked.
    if (!Rect2::ContainsRectExpanded(allowed, design, kBoundsTolerance))
        text = QCoreApplication::translate("MainWindow", "Cut might be out of bounds - Continue anyway?");
    else if (!Rect2::ContainsRectExpanded(allowed, output, kBoundsTolerance))
        text = QCoreApplication::translate("MainWindow", "Cut might be out of bounds due to overscan settings - Continue anyway?");
    return text.isEmpty() || Ask(QCoreApplication::translate("MainWindow", "Cut out of bounds"), text, false);
}

// Builds, checks, encodes and outputs a job from a given list. Run calls it for the window's
// shapes, and Output calls it again when a preview ends in a start, send or save. bounds sets the
// anchor; a given plan is filled and stays with the caller.
bool JobGate::GenerateJob(QVector<Shape *> shapes, const Rect2 &bounds, int mode, int from,
                          CutPlan *givenPlan)
{
    lastError.clear();
    if (!protocol || !device) {
        lastError = QCoreApplication::translate("MainWindow", "In order to perform this operation, you need to set up and select a device.");
        Tell(QCoreApplication::translate("MainWindow", "No device selected"), lastError);
        return false;
    }
    // A galvo board marks what it is sent at once: without it nothing can go.
    if ((mode == StartJob || mode == SendJob) && protocol->IsGalvo() && protocol->ControllerUnreachable()) {
        lastError = protocol->NotConnectedText();
        Tell(QCoreApplication::translate("MainWindow", "Job not sent"), lastError);
        return false;
    }
    const Point2 anchor = JobAnchor(bounds);
    // Tests from and not the member startFrom, because a caller may pass another start mode than
    // the one set on the gate.
    const bool discard = from == AbsoluteCoords && prefs && prefs->DiscardOutOfBoundsShapes;
    if (discard && !DiscardOutOfBounds(shapes, AllowedArea()))
        return false;
    bool go = true;
    const float z = ZStart(mode, from, go);
    if (!go)
        return false;

    // A plan made here goes when the job is done, its largest part on a worker.
    struct OwnPlan
    {
        JobGate &gate;
        std::unique_ptr<CutPlan> plan;
        // Runs on every way out of GenerateJob, so a failed or cancelled job frees its plan in the
        // same manner as a finished one.
        ~OwnPlan() { gate.ReleasePlan(std::move(plan)); }
    } own{*this, nullptr};
    std::unique_ptr<CutPlan> &localPlan = own.plan;
    if (!givenPlan)
        localPlan = std::make_unique<CutPlan>();
    CutPlan &plan = givenPlan ? *givenPlan : *localPlan;
    QString error;
    // An error text means the build failed; false with no text means the user stopped it, which is
    // reported in the status line and not in a box.
    if (!BuildPlan(plan, shapes, anchor, mode, &error)) {
        if (!error.isEmpty()) {
            lastError = error;
            Tell(QCoreApplication::translate("MainWindow", "Job not sent"), QCoreApplication::translate("MainWindow", "The job could not be built:\n%1").arg(error));
        } else {
            // The user stopped it at one of the build's questions or its progress.
            lastError = plan.showProblemShapes
                ? QCoreApplication::translate("MainWindow", "Job not sent: the shapes that stopped it are selected.")
                : QCoreApplication::translate("MainWindow", "Job cancelled.");
            if (statusText)
                statusText(lastError);
        }
        return false;
    }
    if (!BoundsCheck(plan, mode, from, discard))
        return false;

    JobOptions options;
    // Absolute coordinates leave the design where it is: the encoders subtract the origin.
    FillJobOptions(options, from == AbsoluteCoords ? Point2() : anchor, z, bounds);
    // Overrides the gate's startFrom that FillJobOptions has just written, so that the options
    // match the mode of this call.
    options.startFrom = from;
    // Set only while Output runs a job chosen from the preview: the three values name the shape,
    // pass and primitive count to resume at.
    if (fromHere) {
        options.resume = true;
        options.resumeShape = fromHereValues[0];
        options.resumePass = fromHereValues[1];
        options.resumePrimitives = fromHereValues[2];
    }
    // The plan keeps the true anchor even for absolute coordinates, where the options carry a zero
    // origin.
    plan.jobOrigin = anchor;
    plan.startZ = z;
    plan.jobBounds = bounds;

    // Such a job goes to the runner and returns before the encoding, so neither GenerateCuts nor
    // Output is reached.
    if ((mode == StartJob || mode == SendJob) && galvoRotary && protocol->IsGalvo()
        && options.rotaryOn) {
        // The runner marks slice by slice and builds the plan again when it must.
        auto rebuild = [this, shapes, anchor](CutPlan &p) {
            SetVariableTextOutput(true);
            p.Clear();
            QString ignored;
            return BuildPlan(p, shapes, anchor, PlanOnly, &ignored);
        };
        galvoRotary(plan, shapes, rebuild);
        return true;
    }

    if (mode == StartJob || mode == SendJob)
        frameSent = false; // what runs from now on is a job
    // Planning and preview need no encoded bytes. lastJob receives them for the other modes, and
    // Output then sends or writes it.
    if (mode == StartJob || mode == SendJob || mode == SaveJob) {
        generating = true;
        QElapsedTimer timer;
        timer.start();
        const bool encoded = protocol->GenerateCuts(&plan, options, lastJob, mode == SaveJob);
        qInfo() << "Protocol::GenerateCuts time:" << timer.elapsed();
        generating = false;
        if (!encoded) {
            lastError = QCoreApplication::translate("MainWindow", "The device could not encode the job.");
            Tell(QCoreApplication::translate("MainWindow", "Job not sent"), lastError);
            // Whatever a failed encoding wrote is dropped, so lastJob never holds a partial job.
            lastJob.clear();
            return false;
        }
    }
    return Output(mode, plan, anchor, shapes, bounds);
}

// Turns the project's, device's and user's settings into plan options and a build context, then
// runs CutBuilder. False with an empty error means the build was cancelled.
bool JobGate::BuildPlan(CutPlan &plan, const QVector<Shape *> &shapes, const Point2 &anchor,
                        int mode, QString *error)
{
    const OptimizationSettings defaults;
    const OptimizationSettings &o = project ? project->optimization : defaults;
    const bool optimize = !prefs || prefs->Optimize_OptimizeCuts;
    plan.SetOption(CutPlan::OptimizeOrder, optimize);
    // With optimizing off, the detailed options are not written at all and the plan keeps the
    // values it came with.
    if (optimize) {
        plan.SetOption(CutPlan::InnerToOuter, o.innerToOuter);
        plan.SetOption(CutPlan::ByLayer, !prefs || prefs->Optimize_CutPriority);
        plan.SetOption(CutPlan::ReduceTravel, o.reduceTravel);
        plan.SetOption(CutPlan::OptimalEntryPoint, o.optimalEntryPoint);
        plan.SetOption(CutPlan::ReduceDirChanges, o.reduceDirChanges);
        plan.SetOption(CutPlan::AllowReverse, o.allowReverse);
        plan.SetOption(CutPlan::RemoveOverlaps, o.removeOverlaps);
    }
    if (mode == PreviewJob)
        plan.SetOption(CutPlan::PreviewJob, true);
    if (!protocol->IgnoresFastPausing() && DeviceBool(device, "FastPausing", true))
        plan.fastPauseInterval = 0.1f;

    // context stores addresses of locals such as info and ownPreflight, so all of them must stay
    // in scope until Build has returned.
    const JobProtocolInfo info = InfoOf(*protocol);
    JobBuildContext context;
    context.protocol = &info;
    context.profile = device;
    context.optimization = project ? &project->optimization : nullptr;
    context.prefs = prefs;
    context.project = project;
    std::unique_ptr<ProgressSink> ownProgress;
    if (!buildProgress && makeBuildProgress)
        ownProgress = makeBuildProgress();
    // A progress sink already set on the gate comes first; otherwise one is made for this build
    // and destroyed on return. Without either the pointer is null, which GatePreflight allows for.
    ProgressSink *progress = buildProgress ? buildProgress : ownProgress.get();
    GatePreflight ownPreflight(*this, progress);
    context.ui = preflight ? preflight : &ownPreflight;
    context.progress = progress;
    context.tolerance = prefs ? prefs->OutputTolerance : 0.05f;
    context.workSize = workSize;
    context.mirrorX = prefs && prefs->MirrorX;
    context.mirrorY = prefs && prefs->MirrorY;
    context.finish.outputTolerance = context.tolerance;
    context.finish.simpleMode = prefs && prefs->SimpleMode;
    if (protocol->SupportsCylinderCorrection()) {
        FinishContext &f = context.finish;
        // A failed read may leave some fields written, so the correction is switched off
        // explicitly.
        if (!protocol->GetCylinderCorrection(f.cylinderEnabled, f.cylinderAxis, f.cylinderDiameter,
                                             f.cylinderMirrorDistance, f.cylinderConvex))
            f.cylinderEnabled = false;
    }
    generating = true;
    const bool built = CutBuilder::Build(plan, shapes, anchor, context, outputTransform, error);
    generating = false;
    // A plan marked cancelled counts as not built even when Build itself reports success.
    return built && !plan.cancelled;
}

// Delivers the finished job according to mode. Leaving a case with break leads on to AfterJob;
// returning skips it, as failures and the preview do.
bool JobGate::Output(int mode, CutPlan &plan, const Point2 &anchor, const QVector<Shape *> &shapes,
                     const Rect2 &bounds)
{
    switch (mode) {
    case StartJob: {
        // The time estimate is handed over before sending, so the protocol has it when the job
        // starts. Only path shapes of the plan enter the simulation.
        if (protocol->IsGCodeProtocol()) {
            MotionSim sim;
            sim.LoadDeviceSettings(device);
            for (Shape *s : plan.output)
                if (s && s->Type() == Shape::Type_Path)
                    sim.jobList.emplace_back(s, s->cutSetting);
            sim.startPoint = anchor;
            protocol->SetJobTimeEstimate(sim.EstimateJob());
        }
        generating = true;
        const int result = protocol->SendJob(lastJob, false, false);
        generating = false;
        if (!Transferred(result))
            return false;
        // Logged once the controller took the job, so a refused transfer leaves no line.
        if (prefs && prefs->SaveJobLog)
            AppendJobLog(QString());
        break;
    }
    case SendJob: {
        if (project && DeviceBool(device, "AutoIncrementFilename", false))
            project->controllerFileName = IncrementTrailingNumber(project->controllerFileName);
        const bool shift = device->Name == QLatin1String("Vantorex 3") || shiftOnly;
        generating = true;
        const int result = protocol->UploadJob(lastJob, 0, shift ? 1 : 0);
        generating = false;
        if (!Transferred(result))
            return false;
        if (prefs && prefs->SaveJobLog)
            AppendJobLog(project ? QString::fromLocal8Bit(project->controllerFileName) : QString());
        break;
    }
    case SaveJob: {
        QStringList extensions = protocol->GetJobFileExtensions();
        // The device's last folder; before the first save, the project's own.
        QString folder = DeviceString(device, "LastMachineFilePath");
        const bool named = project && !project->filePath.isEmpty()
                           && project->filePath != QLatin1String("<untitled>");
        if (folder.isEmpty() && named)
            folder = QFileInfo(project->filePath).absolutePath();
        const QString lastExtText = DeviceString(device, "LastMachineFileExtension");
        const QString lastExt = DeviceString(device, "LastExportExt");
        // Moves the extension used last to the front of the list, which is the order the file
        // filter is built from.
        if (!lastExt.isEmpty() && extensions.contains(lastExt)) {
            extensions.removeAll(lastExt);
            extensions.prepend(lastExt);
        }
        const QString type = protocol->GetJobFileType();
        const QString filter = JobFileFilter(type, extensions);
        QString name;
        if (named)
            name = QFileInfo(project->filePath).completeBaseName();
        // Without a file chooser the path is empty, which ends the save just as a closed dialog
        // does.
        QString path = chooseSaveFile
            ? chooseSaveFile(QCoreApplication::translate("MainWindow", "Save %1").arg(type), filter, folder, name) : QString();
        if (path.isEmpty())
            return false;
        const QFileInfo chosen(path);
        device->SetString("LastMachineFilePath", chosen.absolutePath());
        device->SetString("LastExportExt", chosen.suffix());
        if (chosen.suffix().isEmpty()) {
            // Cuts the extension out of a stored filter text: in "Files (*.rd)" the mark is at 6
            // and the bracket at 11, so two characters from 9 give "rd". If no such mark is found,
            // the first extension of the list is used.
            const int at = lastExtText.indexOf(QLatin1String("(*."));
            const int end = at >= 0 ? lastExtText.indexOf(QLatin1Char(')'), at) : -1;
            const QString ext = end > at ? lastExtText.mid(at + 3, end - at - 3)
                                         : extensions.value(0);
            // A name typed with a trailing dot gets no second one: "box." becomes "box.rd".
            if (!ext.isEmpty())
                path += (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + ext;
        }
        if (!WriteJobFile(path, lastJob))
            return false;
        lastSavedPath = path;
        break;
    }
    case PreviewJob: {
        if (!preview)
            return true;
        generating = true;
        qint32 position[3] = {0, 0, 0};
        const int action = preview(plan, anchor, position);
        generating = false;
        // The preview's answers 1 to 3 are the modes start, send and save; any other answer ends
        // here with nothing output. Since preview is not among them, the nested GenerateJob call
        // cannot come back to this case.
        if (action >= 1 && action <= 3) {
            for (int i = 0; i < 3; ++i)
                fromHereValues[i] = position[i];
            fromHere = true;
            // The previewed plan is emptied first, as the nested call gets no plan and builds its
            // own from the same shapes.
            plan.Clear();
            const bool ok = GenerateJob(shapes, bounds, action, startFrom, nullptr);
            fromHere = false;
            return ok;
        }
        return true;
    }
    default:
        break;
    }
    AfterJob(mode);
    return true;
}

// Turns the protocol's transfer result into true or a reason in lastError: 0 is success, 1 a stop
// by the user, and 2 is looked into further. A 2 that fits neither special case gets the general
// message at the end.
bool JobGate::Transferred(int result)
{
    if (result == 0)
        return true;
    if (result == 2 && protocol && protocol->ControllerUnreachable()) {
        lastError = QCoreApplication::translate("MainWindow", "The laser does not appear to be connected to your computer.\nMake sure it is "
                       "plugged in, and any required drivers are installed.");
        Tell(QCoreApplication::translate("MainWindow", "No device found"), lastError);
        return false;
    }
    if (result == 2 && protocol && protocol->GetMachineState() == Protocol::MachineState::Moving) {
        lastError = QCoreApplication::translate("MainWindow", "The laser is running a job.");
        // No box is shown for this case; the flag leaves it to the caller to tell the user. Run
        // clears it at the start of the next job.
        refusedRunning = true;
        return false;
    }
    if (result == 1) {
        // The user stopped it (a question, or Cancel while sending); the protocol said why.
        lastError = QCoreApplication::translate("MainWindow", "The job was not sent.");
        if (statusText)
            statusText(lastError);
        return false;
    }
    lastError = QCoreApplication::translate("MainWindow", "There was a problem sending data to the laser.\nThe machine may be busy or "
                   "paused.");
    Tell(QCoreApplication::translate("MainWindow", "Transfer failed"), lastError);
    return false;
}

void JobGate::AfterJob(int mode)
{
    // A job resumed from a point in the preview is a partial run, so it advances neither the text
    // records nor the layer angles.
    if (!fromHere) {
        // Only a job that went to the machine uses up its records.
        VariableTextData &data = VariableTextData::Global();
        if ((mode == StartJob || mode == SendJob) && project && project->UsesVariableText()
            && data.autoAdvance) {
            // The records move on before the callback, so a listener reads the new position.
            data.Next();
            if (variableTextAdvanced)
                variableTextAdvanced();
        }
        if (protocol && protocol->IsGalvo())
            LayerTables::Current().AdvanceAutoRotateAngles();
    }
    fromHere = false;
}

// Fills the encoder's options from the gate, project and device. Without a project the default
// optimization settings stand in, and rotary and feeder values are written only if the protocol
// supports them.
void JobGate::FillJobOptions(JobOptions &options, const Point2 &anchor, float zStart,
                             const Rect2 &bounds) const
{
    options.startFrom = startFrom;
    options.originX = anchor.x;
    options.originY = anchor.y;
    const OptimizationSettings defaults;
    const OptimizationSettings &o = project ? project->optimization : defaults;
    options.alignH = o.alignH;
    options.alignV = o.alignV;
    options.mirrorX = prefs && prefs->MirrorX;
    options.mirrorY = prefs && prefs->MirrorY;
    options.zStart = zStart;
    if (protocol && protocol->SupportsRotary()) {
        bool on = false;
        // If the device has no stored rotary mode, all rotary options keep the defaults of
        // JobOptions.
        if (device && device->GetBool("rotaryMode", on)) {
            options.rotaryOn = on;
            options.rotaryAxis = DeviceInt(device, "rotaryAxis", 1);
            options.rotarySteps = DeviceFloat(device, "rotarySteps", 360.0f);
            options.rotaryDiameter = DeviceFloat(device, "rotaryDiameter", 100.0f);
        }
    }
    if (protocol && protocol->SupportsFeeder()) {
        options.feederEnable = DeviceBool(device, "Feeder_Enable", false);
        options.feedFirst = DeviceBool(device, "Feeder_FeedFirst", false);
        options.feedPause = DeviceBool(device, "Feeder_FeedPause", false);
        options.feedDelay = DeviceFloat(device, "Feeder_FeedDelay", 0.0f);
        options.feedRepeat = DeviceInt(device, "Feeder_RepeatCount", 0);
        const int type = DeviceInt(device, "Feeder_DistanceType", 0);
        // The feed length is the job's height for type 0, the bed's height for type 1 and the
        // manual value otherwise. A job 120 high with an adjustment of 5 feeds 125.
        float distance = type == 0 ? bounds.height
            : type == 1            ? workSize.y
                                   : DeviceFloat(device, "Feeder_ManualDistance", 0.0f);
        distance += DeviceFloat(device, "Feeder_DistanceAdjust", 0.0f);
        // An adjustment can bring the length to zero or below, for example 3 with -5. Feeding is
        // then switched off together with its repeats, so the encoder never gets a negative
        // distance.
        if (distance <= 0.0f) {
            distance = 0.0f;
            options.feederEnable = false;
            options.feedRepeat = 0;
        }
        options.feedDistance = distance;
    }
}

// --- messages ---

bool JobGate::Ask(const QString &title, const QString &text, bool defaultYes) const
{
    return AskYesNo(title, text, true, defaultYes);
}

void JobGate::Tell(const QString &title, const QString &text) const
{
    AskYesNo(title, text, false, true);
}
