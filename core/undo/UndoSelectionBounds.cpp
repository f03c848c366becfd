/*
 * Carries the selection's united bounds across undo steps, so that the next reader need not walk
 * every shape. Validity rests on two global edit serials: a step records the list serial before it
 * works and the shape serial once it is done, and its reversal may put the old bounds back only
 * while both still match. Large selections are read in threads into two static arrays and then
 * united on the calling thread. These arrays and the kept facts are file-wide, so a later step
 * overwrites what an earlier one noted.
 */
#include "core/undo/UndoSelectionBounds.h"

#include "core/base/ThreadedBlocks.h"

#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoSupport_p.h"

#include <algorithm>
#include <vector>

void KeepSelectionBounds(KeptSelectionBounds &k)
{
    const ShapeList *list = undo_p::SelectionList();
    k.kept = list && list->CurrentBounds(k.bounds, k.found);
    k.listSerial = ShapeList::editSerial;
}

void NoteStepDone(KeptSelectionBounds &k)
{
    // Taken after the step's own edits, so that they do not count as foreign changes. The list
    // serial dates from before the step, so a list changed during it rules the bounds out.
    k.shapeSerial = Shape::editSerial;
}

bool SelectionBoundsStillKept(const KeptSelectionBounds &k)
{
    return k.kept && ShapeList::editSerial == k.listSerial && Shape::editSerial == k.shapeSerial;
}

void PutBackSelectionBounds(const KeptSelectionBounds &k)
{
    if (const ShapeList *list = undo_p::SelectionList())
        list->PutBackBounds(k.bounds, k.found);
}

namespace {

// Kept from call to call: fresh lists would fault their pages in each time.
std::vector<Rect2> noteRects;
std::vector<quint8> noteCurrent;

// The union as KeepFreshSelectionBounds makes it; noted: the notes already hold each entry's
// bounds.
void KeepFreshBounds(bool noted)
{
    const ShapeList *list = undo_p::SelectionList();
    if (!list)
        return;
    const QVector<Shape *> &shapes = list->Shapes();
    const int n = shapes.size();
    const size_t count = size_t(n);
    Shape *const *entries = shapes.constData();
    constexpr quint8 stale = Shape::State_BoundsDirty | Shape::State_ControlBoundsDirty;
    // Current bounds are read in threads; stale ones are worked out below, in order, by
    // Bounds as the plain walk would.
    if (count < 8192)
        return;
    // Notes count only when both arrays reach over the whole selection; otherwise the walk below
    // fills them anew.
    noted = noted && noteRects.size() >= count && noteCurrent.size() >= count;
    noteRects.resize(std::max(noteRects.size(), count));
    noteCurrent.resize(std::max(noteCurrent.size(), count));
    Rect2 *rects = noteRects.data();
    quint8 *kept = noteCurrent.data();
    // Each index writes only its own two slots, so the blocks need no lock. When the run reports
    // false, the list's bounds stay untouched.
    if (!noted && !RunInThreadedBlocks(count, 4096, [&](size_t i) {
            const Shape *s = entries[i];
            const bool current = s && !(s->stateFlags & stale);
            if (current)
                rects[i] = s->bounds;
            kept[i] = current;
        }, 512))
        return;
    Rect2 out;
    bool found = false;
    for (int i = 0; i < n; ++i) {
        Shape *s = entries[i];
        if (!s)
            continue;
        // With kept {1, 0, 1} the first and third bounds come from rects and the second from
        // Bounds(), which is called here on one thread only.
        const Rect2 &b = kept[size_t(i)] ? rects[size_t(i)] : s->Bounds();
        UniteShapeBounds(out, found, b);
    }
    list->PutBackBounds(out, found);
}

} // namespace

void KeepFreshSelectionBounds()
{
    KeepFreshBounds(false);
}

SelectionBoundsNotes NoteSelectionBounds(int count)
{
    const size_t n = size_t(std::max(count, 0));
    // Growing may move the arrays, so pointers handed out by an earlier call must not be used
    // after this one.
    noteRects.resize(std::max(noteRects.size(), n));
    noteCurrent.resize(std::max(noteCurrent.size(), n));
    return {noteRects.data(), noteCurrent.data()};
}

namespace {

struct KeptStepFacts
{
    bool kept = false;
    const Shape *const *data = nullptr;
    int count = 0;
    quint64 listSerial = 0;
    ShapeListFacts facts;
};
KeptStepFacts stepFacts;

} // namespace

void KeepStepFacts(const QVector<Shape *> &shapes, const ShapeListFacts &facts)
{
    const ShapeList *list = undo_p::SelectionList();
    // Equal addresses mean that the caller's vector shares the selection's memory; a separate list
    // with the same entries does not qualify.
    stepFacts.kept = list && list->Shapes().constData() == shapes.constData() && list->Count() == shapes.size();
    stepFacts.data = shapes.constData();
    stepFacts.count = shapes.size();
    stepFacts.listSerial = ShapeList::editSerial;
    stepFacts.facts = facts;
}

void DropStepFacts()
{
    stepFacts.kept = false;
}

const ShapeListFacts *StepFacts(const QVector<Shape *> &list)
{
    const ShapeList *selection = undo_p::SelectionList();
    // The address alone is not enough, as freed memory can be reused for another list; the count
    // and the list serial must match too.
    if (!stepFacts.kept || !selection || ShapeList::editSerial != stepFacts.listSerial
        || list.constData() != stepFacts.data || list.size() != stepFacts.count
        || selection->Shapes().constData() != stepFacts.data || selection->Count() != stepFacts.count)
        return nullptr;
    return &stepFacts.facts;
}

void FinishSelectionBounds(KeptSelectionBounds &kept, bool exact, bool back,
                           const KeptSelectionBounds &other, const QVector<Shape *> *noted)
{
    // The flag can only fall here: an exact step cannot validate bounds that were not current
    // before it.
    kept.kept = kept.kept && exact;
    if (back) {
        PutBackSelectionBounds(other);
    } else {
        const ShapeList *list = undo_p::SelectionList();
        // The notes go by index, so they fit only while the selection is still the vector that was
        // walked.
        KeepFreshBounds(noted && list && list->Shapes().constData() == noted->constData()
                        && list->Count() == noted->size());
    }
    NoteStepDone(kept);
}
