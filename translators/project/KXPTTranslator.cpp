/*
 * Imports a project document from memory as one group, lending it a throwaway project when none is
 * open; null or empty input gives null with the error text left empty.
 */
#include "translators/project/KXPTTranslator.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/projectio/ShapesDocument.h"
#include "core/shapes/GroupShape.h"

#include <QByteArray>

#include <climits>
#include <memory>

Shape *KXPTTranslator::Import(const char *data, qint64 length)
{
    error.clear();
    if (!data || length <= 0)
        return nullptr;
    // QByteArray sizes are int here, so the length is capped.
    const QByteArray bytes(data, int(qMin<qint64>(length, INT_MAX)));
    // Links among the imported shapes are recorded in the open project.
    std::unique_ptr<Project> scratch;
    Project *target = CurrentProject();
    if (!target) {
        scratch.reset(new Project);
        target = scratch.get();
    }
    return ImportProjectAsGroup(bytes, *target, &error);
}
