#pragma once

// Internal: steps the JSON and XML shape forms take alike.

#include "core/document/Project.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <QCoreApplication>
#include <QString>

namespace shapeforms {

// Paths without prims and arrays without sources are not written.
inline bool SkippedOnWrite(Shape *shape)
{
    if (shape->Type() == Shape::Type_Path && static_cast<PathShape *>(shape)->prims.isEmpty())
        return true;
    return shape->Type() == Shape::Type_Array &&
           static_cast<ArrayShape *>(shape)->sources.isEmpty();
}

// Warns once per project that the font called name is missing; a text with a stored outline
// remembers what the file said (storedFont, flags) for a later save.
inline void NoteMissingFont(TextShape &t, Project &project, const QString &name, bool hasBackup,
                            const QString &storedFont, int flags)
{
    const QString warning =
        QCoreApplication::translate("Project_Loading",
                                    "Could not find font '%1' installed on this system.")
            .arg(name);
    if (!project.loadWarnings.contains(warning))
        project.loadWarnings.append(warning);
    if (hasBackup) {
        t.fontMissing = true;
        t.storedFont = storedFont;
        t.storedFontFlags = flags;
    }
}

} // namespace shapeforms
