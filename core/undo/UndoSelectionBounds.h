#pragma once

#include "core/geometry/Rect2.h"
#include "core/shapes/ShapeList.h"

#include <QVector>
#include <QtGlobal>

class Shape;

// The selection's bounds before a step that gives every shape it changes its bounds back
// when it is taken back (rotate, scale): the step that takes it back puts these back too,
// when no list and no shape has changed since the step was done, instead of a walk of the
// selection by its first reader.
struct KeptSelectionBounds
{
    Rect2 bounds;
    bool found = false;
    bool kept = false;
    quint64 listSerial = 0;  // of the lists, when kept
    quint64 shapeSerial = 0; // of the shapes, when the step was done
};

// Before a step: the selection's bounds, when they are current. The step clears kept unless
// it changed paths only, each once, whose bounds were current (each gets its own back).
void KeepSelectionBounds(KeptSelectionBounds &kept);
// After the step's own changes.
void NoteStepDone(KeptSelectionBounds &kept);
// At the start of the step that takes it back: whether the kept bounds may go back at its end.
bool SelectionBoundsStillKept(const KeptSelectionBounds &kept);
void PutBackSelectionBounds(const KeptSelectionBounds &kept);
// After a step that brought the bounds of the shapes it changed up to date: the bounds of a
// large selection, read in threads and united in the selection's order as ShapesBounds
// unites them (the same result to the last bit), kept as current for its readers. A small
// selection is left to its first reader.
void KeepFreshSelectionBounds();
// The selection's facts (ShapeListFacts) as a step's own walk found them, for the readers of
// its notices: kept just before the step sends them, when shapes is the selection's own
// list, and dropped after.
void KeepStepFacts(const QVector<Shape *> &shapes, const ShapeListFacts &facts);
void DropStepFacts();
// Those facts while they are kept and list is still the selection they were found of; null
// otherwise.
const ShapeListFacts *StepFacts(const QVector<Shape *> &list);
// Room for a step to note, as it walks the selection, each entry's bounds where they are
// current (rects[i]) and whether they are (current[i]): read by FinishSelectionBounds
// instead of a walk of its own, when told so and the selection is still shapes.
struct SelectionBoundsNotes
{
    Rect2 *rects = nullptr;
    quint8 *current = nullptr;
};
SelectionBoundsNotes NoteSelectionBounds(int count);
// The end of a step that kept its selection's bounds in kept: kept stays only if the step
// was exact; the bounds other holds go back when back (SelectionBoundsStillKept at the
// start), else fresh ones are kept (from the notes when noted holds those of shapes); then
// NoteStepDone(kept).
void FinishSelectionBounds(KeptSelectionBounds &kept, bool exact, bool back,
                           const KeptSelectionBounds &other, const QVector<Shape *> *noted = nullptr);
