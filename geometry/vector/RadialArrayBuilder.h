#pragma once

#include "core/undo/UndoStack.h"

#include <QString>

#include <memory>
#include <vector>

class Project;
class Shape;

// Places copies of source shapes around a centre over an arc. The sources are not changed;
// the copies belong to the builder until Commit hands them to the undo system as the step
// UndoName().
class RadialArrayBuilder
{
public:
    RadialArrayBuilder() = default;
    ~RadialArrayBuilder();
    RadialArrayBuilder(const RadialArrayBuilder &) = delete;
    RadialArrayBuilder &operator=(const RadialArrayBuilder &) = delete;

    static QString UndoName();

    // Appends the copies to results. False with error set for a copy count below 1,
    // angles that are not finite or a source with coordinates that are not finite.
    bool Build();
    // Drops the copies; in the project (when one is set) they leave its shapes and links.
    void ClearCopies();
    std::vector<std::unique_ptr<Shape>> TakeResults();
    // The dialog's preview: the copies enter the project without undo, links recorded.
    void AddPreviewToProject();
    // Accepting the array: the copies leave the project's preview, then one group UndoName()
    // imports them and, with select or group, selects (and groups) the copied sources with
    // the copies. results is emptied. False, pushing nothing, without copies.
    bool Commit(bool selectResults, bool groupResults, UndoStack &stack = ProgramUndoStack());

    int numCopies = 12;
    float startAngle = 0.0f; // degrees
    float endAngle = 360.0f; // degrees
    bool rotateCopies = true;
    bool useLastAsCenter = false;
    bool incVariableText = true;
    int incrementBy = 1;
    float centerX = 0.0f;
    float centerY = 0.0f;
    std::vector<Shape *> sources;                // not owned
    std::vector<std::unique_ptr<Shape>> results;
    Project *project = nullptr;                  // not owned; may be null
    QString error;
};
