#include "core/undo/UndoArray.h"

#include "core/shapes/ArrayShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoLinks_p.h"
#include "core/undo/UndoSupport_p.h"

#include <unordered_set>

using namespace undo_p;

void ApplyArraySettings(ArrayShape *array, const ArraySettings &s)
{
    const std::vector<Shape *> sources = array->builder.sources;
    array->builder = GridArrayBuilder::CopySettings(s);
    array->builder.sources = sources;
    array->copiesDirty = true;
    array->Rebuild(true);
    array->InvalidateAll(); // the cells moved: bounds and views follow
}

UndoEditArray::UndoEditArray(ArrayShape *a)
    : create(true), array(a), shapesToAdd(a->sources), name(QStringLiteral("Create Array"))
{
    Redo();
}

UndoEditArray::UndoEditArray(ArrayShape *a, const QVector<Shape *> &shapes, bool remove)
    : array(a),
      name(remove ? QStringLiteral("Remove Array Shapes") : QStringLiteral("Add Array Shapes"))
{
    (remove ? shapesToRemove : shapesToAdd) = shapes;
    (remove ? shapesToRemove : shapesToAdd).removeAll(nullptr);
    Redo();
}

UndoEditArray::UndoEditArray(ArrayShape *a, const ArraySettings &s)
    : settings(true), array(a), newSettings(GridArrayBuilder::CopySettings(s)),
      oldSettings(GridArrayBuilder::CopySettings(a->builder)),
      name(QStringLiteral("Edit Grid Array"))
{
    Redo();
}

UndoEditArray::~UndoEditArray()
{
    // Created and undone, or emptied of its sources and out of the document: ours to free.
    // Its sources were released when it left; they may be gone already.
    if (owned || arrayOut) {
        array->sources.clear();
        array->builder.sources.clear();
        delete array;
    }
}

void UndoEditArray::Redo()
{
    if (create) {
        AddShape(array, true);
        priorUsers.clear();
        for (Shape *src : array->sources)
            priorUsers.append(src->arrayUser);
        array->ClaimSources();
        owned = false;
    } else if (settings) {
        ApplyArraySettings(array, newSettings);
    } else if (!shapesToAdd.isEmpty()) {
        added.clear();
        sourcesBefore = array->sources;
        before = SnapshotArray(array);
        for (Shape *s : shapesToAdd) {
            const bool take = !s->arrayUser && array->CanRepeat(s);
            added.append(take);
            if (!take)
                continue;
            s->arrayUser = array;
            array->AddSource(s, true, false);
        }
        // A text brings its path along as a source; the path is the array's too, as when
        // the array is created, so later claims of the sources change nothing.
        const std::unordered_set<Shape *> had(sourcesBefore.begin(), sourcesBefore.end());
        for (Shape *s : array->sources)
            if (!had.count(s) && !s->arrayUser)
                s->arrayUser = array;
    } else if (!shapesToRemove.isEmpty()) {
        before = SnapshotArray(array);
        removedAt.clear();
        for (Shape *s : shapesToRemove) {
            const int at = s->arrayUser == array ? array->sources.indexOf(s) : -1;
            removedAt.append(at);
            if (at < 0)
                continue;
            s->arrayUser = nullptr;
            array->RemoveSource(s, true);
        }
        if (array->sources.isEmpty() && InDocument(array)) {
            arrayPred = Prev(array);
            RemoveShape(array, true);
            arrayOut = true;
        }
    }
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

void UndoEditArray::Undo()
{
    if (create) {
        // Each source gets back the array user it had (none, or the array whose text path
        // it is and which the new array carried along).
        array->ReleaseSources();
        for (int i = 0; i < array->sources.size() && i < priorUsers.size(); ++i)
            array->sources[i]->arrayUser = priorUsers[i];
        RemoveShape(array, true);
        owned = true;
    } else if (settings) {
        ApplyArraySettings(array, oldSettings);
    } else if (!shapesToAdd.isEmpty()) {
        // Only what this command made sources (a text brings its path along); the sources
        // from before stay.
        const std::unordered_set<Shape *> keep(sourcesBefore.begin(), sourcesBefore.end());
        const QVector<Shape *> now = array->sources;
        for (Shape *s : now) {
            if (keep.count(s))
                continue;
            if (s->arrayUser == array)
                s->arrayUser = nullptr;
            array->RemoveSource(s, true);
        }
    } else if (!shapesToRemove.isEmpty()) {
        if (arrayOut) {
            InsertShape(array, true, arrayPred); // back at its old place in the drawing order
            arrayOut = false;
        }
        for (int i = shapesToRemove.size() - 1; i >= 0; --i) {
            Shape *s = shapesToRemove[i];
            if (removedAt.value(i, -1) < 0 || s->arrayUser)
                continue;
            s->arrayUser = array;
            array->AddSource(s, true, false);
            RestoreSourceIndex(array, s, removedAt[i]);
        }
    }
    if (!create && !settings && before.array)
        RestoreArray(before); // the sources and their users exactly as they were
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

// --- duplicate ------------------------------------------------------------------------------

UndoDuplicateArray::UndoDuplicateArray(ArrayShape *a) : sourceArray(a)
{
    inner = std::make_unique<UndoDuplicateShapes>(a->sources);
    newArray = a->CloneArray();
    const std::vector<Shape *> &clones = inner->Clones();
    newArray->AddSources(QVector<Shape *>(clones.begin(), clones.end()));
    AddShape(newArray, true);
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

UndoDuplicateArray::~UndoDuplicateArray()
{
    // Undone: the new array is out of the document and ours; the clones go with the inner
    // command. Applied: both belong to the document.
    if (arrayOut) {
        newArray->sources.clear();
        newArray->builder.sources.clear();
        delete newArray;
    }
}

QString UndoDuplicateArray::Name() const
{
    return QStringLiteral("Duplicate Array");
}

void UndoDuplicateArray::Undo()
{
    newArray->ReleaseSources();
    inner->Undo();
    RemoveShape(newArray, true);
    arrayOut = true;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

void UndoDuplicateArray::Redo()
{
    inner->Redo();
    newArray->sources.clear();
    const std::vector<Shape *> &clones = inner->Clones();
    newArray->AddSources(QVector<Shape *>(clones.begin(), clones.end()));
    AddShape(newArray, true);
    arrayOut = false;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}
