/*
 * Scales a list of shapes about a centre and takes the scaling back. Making a step also does it,
 * since the constructors end in Redo. Redo keeps the old state of each shape that Processed
 * accepts, and the kept lists share one index: the number of accepted shapes before it. Undo walks
 * the same list with the same test to find each entry again, then empties the lists, so Redo and
 * Undo must take turns. Both have a threaded way for long lists of plain paths and a walk in order
 * for everything else, and both must leave the same result.
 */
#include "core/undo/UndoScale.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoPathsInThreads.h"
#include "core/undo/UndoSelectionBounds.h"
#include "core/undo/UndoSpareLists.h"
#include "core/undo/UndoSupport_p.h"

#include <cmath>

using namespace undo_p;

namespace {

// Points rx and ry at the shape's own two size fields, so the caller reads and writes the shape
// through them. For other types it returns false and leaves both pointers as they were; a text has
// a single height and is handled apart.
bool RadiiOf(Shape *s, float *&rx, float *&ry)
{
    switch (s->Type()) {
    case Shape::Type_Ellipse:
        rx = &static_cast<EllipseShape *>(s)->radiusX;
        ry = &static_cast<EllipseShape *>(s)->radiusY;
        return true;
    case Shape::Type_Rect:
        rx = &static_cast<RectShape *>(s)->halfWidth;
        ry = &static_cast<RectShape *>(s)->halfHeight;
        return true;
    case Shape::Type_Polygon:
        rx = &static_cast<PolygonShape *>(s)->radiusX;
        ry = &static_cast<PolygonShape *>(s)->radiusY;
        return true;
    default:
        return false;
    }
}

// A path whose layer gives it no tabs: a step may leave its EffectiveTabs uncalled.
bool AloneWithTabsOff(const Shape *s)
{
    // The threaded steps keep no tabs, so one path whose layer may give tabs sends the whole list
    // to the walk in order.
    return undo_threads::AloneInThread(s) && s->LayerGivesNoTabs();
}

} // namespace

// The member shapes is declared before sharesOut, so it is already filled when SharesOut reads it
// here.
UndoScaleShapes::UndoScaleShapes(const QVector<Shape *> &list, float x, float y, const Point2 &c)
    : sx(x), sy(y), centre(c), shapes(list), sharesOut(undo_threads::SharesOut(shapes))
{
    SetFlags();
    Redo();
}

UndoScaleShapes::UndoScaleShapes(Shape *shape, float x, float y) : sx(x), sy(y), shapes{shape}
{
    // The centre is fixed here, before Redo changes the bounds it comes from. sharesOut stays
    // false, so a single shape takes the walk in order.
    centre = shape->Bounds().Centre();
    SetFlags();
    Redo();
}

UndoScaleShapes::~UndoScaleShapes()
{
    // The lists go back to the spare lists that Redo and Undo take theirs from.
    UndoSpareLists<XForm>::GiveBack(keptXForms);
    UndoSpareLists<KeptBounds>::GiveBack(keptBounds);
    UndoSpareLists<KeptBounds>::GiveBack(doneBounds);
}

void UndoScaleShapes::SetFlags()
{
    // The comparisons are exact: (-1, 1) sets mirrorX, (1, -1) sets mirrorY, (-1, -1) sets both,
    // and (-2, 2) is an ordinary scale with neither.
    mirrorX = sx == -1.0f && std::fabs(sy) == 1.0f;
    mirrorY = std::fabs(sx) == 1.0f && sy == -1.0f;
    mirror = mirrorX || mirrorY;
}

QString UndoScaleShapes::Name() const
{
    return QStringLiteral("Scale Selection");
}

bool UndoScaleShapes::Uniform() const
{
    // Needs the flags of SetFlags. A pure flip is not uniform even when both factors agree, so
    // (-1, -1) gives false while (-2, -2) gives true.
    return !mirror && std::fabs(sx - sy) < 1e-6f;
}

// Decides which shapes own an entry in the kept lists. Undo asks again instead of storing the
// answer, so an accepted shape must still be accepted then, or the index k would pair shapes with
// the wrong entries.
bool UndoScaleShapes::Processed(const Shape *s) const
{
    if (!s || s->IsLocked())
        return false;
    // The flag first: the kind is a virtual call.
    const bool textOnPath =
        (s->editFlags & Shape::Edit_HasLinked) && s->Type() == Shape::Type_Text;
    return !textOnPath || Uniform();
}

void UndoScaleShapes::MirrorArrays()
{
    for (auto &entry : arrayMembers) {
        ArrayShape *array = entry.first;
        // The layout is flipped only when every source of the array is in the step: with three
        // sources and two of them scaled, the array is left as it is.
        if (array->sources.size() != int(entry.second.size()))
            continue;
        GridArrayBuilder &b = array->builder;
        // Toggling a flag and negating a shift are their own inverse, which is why Undo calls this
        // same method with the arrayMembers that Redo left.
        if (mirrorX) {
            b.columnReverse = !b.columnReverse;
            b.rowShift = -b.rowShift;
        } else if (mirrorY) {
            b.rowReverse = !b.rowReverse;
            b.columnShift = -b.columnShift;
        }
        array->copiesDirty = true;
        array->InvalidateAll();
    }
}

void UndoScaleShapes::Redo()
{
    // selectionAfter is what the last undo kept. It is asked about before any shape changes, and
    // the answer is used only at the end.
    const bool back = SelectionBoundsStillKept(selectionAfter);
    KeepSelectionBounds(selectionBefore);
    bool exact = true; // every shape scaled a path with its bounds kept
    arrayMembers.clear();
    const int n = shapes.size();
    const Shape *const *entries = shapes.constData();
    // Undo has emptied these lists, so swapping one that is too small for a roomier one loses no
    // entries.
    if (keptXForms.capacity() < n)
        keptXForms = UndoSpareLists<XForm>::Take(n);
    if (keptBounds.capacity() < n)
        keptBounds = UndoSpareLists<KeptBounds>::Take(n);
    const bool uniform = Uniform();
    const auto processed = [this](const Shape *s) { return Processed(s); };
    undo_threads::Plan plan;
    // One accepted shape that is not such a path makes Share fail, and then the whole list goes
    // through the walk in order.
    const bool threads = sharesOut && undo_threads::Share(shapes, plan, processed, AloneWithTabsOff);
    if (threads) {
        // The facts of the selection's walk and its bounds come with the steps: neither the
        // union below nor the notice's readers walk the shapes again.
        plan.noteFacts = true;
        const SelectionBoundsNotes notes = NoteSelectionBounds(n);
        plan.boundsAt = notes.rects;
        plan.currentAt = notes.current;
        plan.readsPaths = true;
        // Paths only, none resized, their tabs off: each as below, its bounds worked out
        // while it is at hand.
        keptXForms.resize(plan.movable);
        keptBounds.resize(plan.movable);
        // No sizes and no tabs to keep: those lists stay empty (the undo takes none).
        XForm *xforms = keptXForms.data();
        // The threads write through these plain pointers, each shape at its own k, so the lists
        // must have their full size by now and must not grow during the run.
        KeptBounds *bounds = keptBounds.data();
        const KeptBounds *done = doneBounds.constData();
        const int doneCount = doneBounds.size();
        exact = undo_threads::RunPlan(shapes, plan, [&](Shape *s, int k, undo_threads::Layers &layers, bool &ok) {
            // A shape left out still gets fresh bounds, because RunPlan notes the bounds of every
            // entry after its step. Returning false keeps k from moving on.
            if (!Processed(s)) {
                undo_threads::RefreshPath(s);
                return false;
            }
            // The centre is moved to the origin, the scale applied and the centre moved back: with
            // centre 10 and factor 2, x = 13 goes to 3, 6 and then 16.
            XForm nx = s->xform;
            XForm::Translate(nx, {-centre.x, -centre.y});
            XForm::ScaleXY(nx, sx, sy);
            XForm::Translate(nx, centre);
            // doneBounds has entries only after an undo; on the first doing null is passed and the
            // bounds are worked out.
            undo_threads::StepKeeping(s, nx, xforms[k], bounds[k], k < doneCount ? done + k : nullptr,
                                      layers, ok);
            return true;
        });
    } else {
        keptSizes.reserve(n);
        resized.reserve(n);
        keptTabs.reserve(n);
        for (int i = 0; i < n; ++i) {
            PrefetchShapeAhead(entries, n, i);
            Shape *s = shapes.at(i);
            if (!Processed(s))
                continue;
            // The set counts a source once even if the list names it twice, so its size can be
            // compared with the array's sources.
            if (mirror && s->arrayUser)
                arrayMembers[s->arrayUser].insert(s);
            keptXForms.append(s->xform);
            keptBounds.append(KeepBounds(s));
            exact = exact && keptBounds.last().path && keptBounds.last().current;
            bool didResize = false;
            std::pair<float, float> size{0.0f, 0.0f};
            const int type = s->Type();
            if (type == Shape::Type_Ellipse || type == Shape::Type_Rect || type == Shape::Type_Text
                || type == Shape::Type_Polygon) {
                float theta = 0.0f, shear = 0.0f;
                Point2 t, scale;
                XForm::Decompose(s->xform, theta, t, scale, shear);
                // theta is in radians and is tested in degrees: aligned means no shear and a whole
                // number of quarter turns. Only then do the shape's own axes lie along the scale's
                // axes, so that an uneven scale can go into its sizes.
                const bool aligned = std::fabs(shear) < 1e-5f
                                     && std::fabs(std::fmod(theta * 57.29578f, 90.0f)) < 1e-5f;
                const bool unrotated = std::fabs(theta) < 0.1f || std::fabs(theta) > 3.14f;
                if (uniform || aligned) {
                    float *rx = nullptr, *ry = nullptr;
                    if (RadiiOf(s, rx, ry)) {
                        size = {*rx, *ry};
                        // At a quarter turn the shape's own x axis lies along y, so the factors
                        // swap: sizes 10 and 4 under sx = 2, sy = 1 become 10 and 8. Under a
                        // uniform scale at other angles the factors are equal and the choice does
                        // not matter.
                        if (unrotated) {
                            *rx = std::fabs(sx) * *rx;
                            *ry = std::fabs(sy) * *ry;
                        } else {
                            *rx = std::fabs(sy) * *rx;
                            *ry = std::fabs(sx) * *ry;
                        }
                        s->MarkOutlineDirty();
                        didResize = true;
                    } else if (type == Shape::Type_Text && uniform
                               && !static_cast<TextShape *>(s)->fontMissing) {
                        auto *text = static_cast<TextShape *>(s);
                        const float f = unrotated ? sy : sx;
                        // For a text the pair holds the factor and the old height: the undo sets
                        // the height back and divides the bend handles by the factor.
                        size = {f, text->height};
                        text->height = std::fabs(f) * text->height;
                        if (text->bend) {
                            text->bendHandleX *= f;
                            text->bendHandleY *= f;
                        }
                        s->MarkOutlineDirty();
                        didResize = true;
                    }
                }
            }
            // Appended for shapes that were not resized too, so that index k means the same shape
            // in every kept list.
            keptSizes.append(size);
            resized.append(didResize);
            XForm nx = s->xform;
            XForm::Translate(nx, {-centre.x, -centre.y});
            if (didResize) {
                // The sizes already took the factors without their signs, so only the position is
                // scaled here, and a negative factor flips the matrix column below. Scaling the
                // whole matrix would apply the factor twice.
                nx.dx *= sx;
                nx.dy *= sy;
                XForm::Translate(nx, centre);
                if (sx < 0) {
                    nx.m11 = -nx.m11;
                    nx.m21 = -nx.m21;
                }
                if (sy < 0) {
                    nx.m12 = -nx.m12;
                    nx.m22 = -nx.m22;
                }
            } else {
                XForm::ScaleXY(nx, sx, sy);
                XForm::Translate(nx, centre);
            }
            s->SetXForm(nx);
            KeepLoopState(s, keptBounds.last());
            // This shape's transform is already appended, so its index is the size less one: the
            // third shape takes doneBounds[2].
            if (keptXForms.size() <= doneBounds.size())
                PutBackBounds(s, doneBounds[keptXForms.size() - 1]);
            keptTabs.append(s->EffectiveTabs(false, false));
        }
    }
    if (mirror)
        MirrorArrays();
    // These bounds belong to the doing just finished; the next undo takes new ones.
    doneBounds.resize(0);
    // The threaded steps worked out the bounds on their way.
    if (!threads)
        RefreshShapeBounds(shapes);
    FinishSelectionBounds(selectionBefore, exact && arrayMembers.empty(), back, selectionAfter,
                          threads ? &shapes : nullptr);
    ShapeListFacts facts;
    const bool noted = threads && undo_threads::PlanFacts(plan, n, facts);
    // The facts stand only while the events are sent, for those who read them on the notice, and
    // are dropped before the shapes can change again.
    if (noted)
        KeepStepFacts(shapes, facts);
    Send(LE_ShapePropertiesChanged, LE_SelectionGeometryChanged);
    if (noted)
        DropStepFacts();
}

void UndoScaleShapes::Undo()
{
    const bool back = SelectionBoundsStillKept(selectionBefore);
    KeepSelectionBounds(selectionAfter);
    bool exact = arrayMembers.empty();
    doneBounds.resize(0);
    if (doneBounds.capacity() < keptXForms.size())
        doneBounds = UndoSpareLists<KeptBounds>::Take(keptXForms.size());
    const int n = shapes.size();
    const Shape *const *entries = shapes.constData();
    const auto processed = [this](const Shape *s) { return Processed(s); };
    undo_threads::Plan plan;
    // The threaded steps read the kept lists at k without a check, so the count must match
    // exactly. Otherwise the walk below is taken, which stops at the end of the lists.
    if (sharesOut && undo_threads::Share(shapes, plan, processed, AloneWithTabsOff)
        && plan.movable == keptXForms.size()) {
        // Paths only, none resized, their tabs off (no tabs to put back): each as below.
        doneBounds.resize(plan.movable);
        KeptBounds *done = doneBounds.data();
        const XForm *xforms = keptXForms.constData();
        const KeptBounds *bounds = keptBounds.constData();
        // RunPlan stands left of the && so that it runs even when exact is already false; the
        // other way round the shapes would not be put back.
        exact = undo_threads::RunPlan(shapes, plan, [&](Shape *s, int k, undo_threads::Layers &layers, bool &ok) {
            if (!Processed(s))
                return false;
            undo_threads::StepBack(s, xforms[k], bounds[k], done[k], layers, ok);
            return true;
        }) && exact;
    } else {
        int k = 0;
        for (int i = 0; i < n; ++i) {
            PrefetchShapeAhead(entries, n, i);
            Shape *s = shapes.at(i);
            if (!Processed(s) || k >= keptXForms.size())
                continue;
            // Taken before anything is restored: these are the bounds of the scaled shape, which
            // the next redo puts back.
            doneBounds.append(KeepBounds(s));
            exact = exact && doneBounds.last().path && doneBounds.last().current;
            // A doing in threads kept no sizes and no tabs: none resized, none with tabs.
            if (k < resized.size() && resized[k]) {
                float *rx = nullptr, *ry = nullptr;
                if (RadiiOf(s, rx, ry)) {
                    *rx = keptSizes[k].first;
                    *ry = keptSizes[k].second;
                } else if (s->Type() == Shape::Type_Text) {
                    auto *text = static_cast<TextShape *>(s);
                    text->height = keptSizes[k].second;
                    // With factor 2 a handle of 3 became 6 and returns to 3. The test keeps a
                    // factor of 0 out of the division.
                    if (text->bend && keptSizes[k].first != 0.0f) {
                        text->bendHandleX *= 1.0f / keptSizes[k].first;
                        text->bendHandleY *= 1.0f / keptSizes[k].first;
                    }
                }
                s->MarkOutlineDirty();
            }
            if (s->ActiveTabsManual() && !s->EffectiveTabs(false, false).isEmpty())
                s->SetTabs(k < keptTabs.size() ? keptTabs[k] : QVector<Point2>(), true);
            RestoreXForm(s, keptXForms[k]);
            PutBackBounds(s, keptBounds[k]);
            ++k;
        }
    }
    if (mirror)
        MirrorArrays();
    // Redo appends to these lists and takes its index from their size, so an entry left here would
    // shift every later one.
    keptXForms.resize(0);
    keptBounds.resize(0);
    keptSizes.resize(0);
    resized.resize(0);
    keptTabs.resize(0);
    FinishSelectionBounds(selectionAfter, exact, back, selectionBefore);
    Send(LE_ShapePropertiesChanged, LE_SelectionGeometryChanged);
}
