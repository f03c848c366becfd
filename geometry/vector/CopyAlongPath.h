#pragma once

#include "core/undo/UndoStack.h"

#include <QString>

#include <memory>
#include <vector>

class Project;
class Shape;

// Places copies of a shape along another shape's outline, by count or by spacing. Neither
// shape is changed; the copies belong to the builder until Commit hands them to the undo
// system as the step UndoName().
class CopyAlongPath
{
public:
    CopyAlongPath() = default;
    ~CopyAlongPath();
    CopyAlongPath(const CopyAlongPath &) = delete;
    CopyAlongPath &operator=(const CopyAlongPath &) = delete;

    static QString UndoName();

    // Drops the previous copies first (ClearCopies), then places the copies one step apart
    // from the start point onwards, the source standing for the first of them: by count the
    // step divides the path into count intervals (closed) or count - 1 (open, the last copy
    // on the end point). Sets shownSpacing (by count) or shownCount (by spacing). False
    // with error set for a missing shape, a shape or path with coordinates that are not
    // finite, an outline without length, a spacing below kMinSpacing or a count below 1
    // (or beyond the copy limit).
    bool Build();
    // Drops the copies; in the project (when one is set) they leave its shapes and links.
    void ClearCopies();
    // The dialog's preview: the copies enter the project without undo, links recorded.
    void AddPreviewToProject();
    // Accepting the dialog: the copies leave the preview and one UndoImportShape named
    // UndoName() adds them (no group). results is emptied. False, pushing nothing, without
    // copies.
    bool Commit(UndoStack &stack = ProgramUndoStack());

    Shape *source = nullptr;  // not owned; the shape to copy
    Shape *path = nullptr;    // not owned; the shape whose outline is followed
    int startPrimitive = 0;   // the prim the first copy stands on
    float startOffset = 0.0f; // distance along it
    bool byCount = true;
    int count = 10;           // shapes when byCount, the source included
    float spacing = 10.0f;    // distance between copies otherwise
    bool rotate = true;       // copies turn with the path's direction
    bool autoIncrement = false; // copy n advances the variable-text offset by n
    float shownSpacing = 0.0f; // the step of the last build by count
    int shownCount = 0;        // by spacing: the shapes that fit, the source included
    std::vector<std::unique_ptr<Shape>> results;
    Project *project = nullptr; // not owned; where the preview goes, may be null
    QString error;

    static constexpr int kMaxCopies = 100000;
    static constexpr float kMinSpacing = 0.001f; // mm
};
