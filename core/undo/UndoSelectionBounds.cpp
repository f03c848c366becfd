#include "core/undo/UndoSelectionBounds.h"

#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoSupport_p.h"

void KeepSelectionBounds(KeptSelectionBounds &k)
{
    const ShapeList *list = undo_p::SelectionList();
    k.kept = list && list->CurrentBounds(k.bounds, k.found);
    k.listSerial = ShapeList::editSerial;
}

void NoteStepDone(KeptSelectionBounds &k)
{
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
