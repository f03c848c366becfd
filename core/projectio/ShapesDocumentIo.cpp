/*
 * Converts lists of shapes to document bytes and back. Reading goes through a local project: path
 * elements are lifted out of the bytes, the remaining text is parsed, the mirror is applied, and
 * the shapes are then detached with their links recorded again in the target. Importing a project
 * builds on that same read and wraps the detached shapes in one group.
 */
#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoRuns.h"

#include "core/document/Project.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TextShape.h"

#include <QBuffer>
#include <QCoreApplication>

#include <set>

const char kShapeListMimeType[] = "KerfXpert/shapeList";

namespace {

// Pre-order, a group before its children, so that links held by nested shapes are found as well as
// those of the top level.
void CollectTree(Shape *shape, std::vector<Shape *> &all)
{
    all.push_back(shape);
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            CollectTree(static_cast<Shape *>(n), all);
    }
}

} // namespace

QByteArray WriteShapesDocumentBytes(Project &project, const std::vector<Shape *> &shapes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    project.WriteShapesDocument(buffer, shapes);
    return buffer.data();
}

bool TakeShapesFromDocument(const QByteArray &bytes, Project &target, std::vector<Shape *> &out)
{
    Project temp;
    // The vertex and prim elements are parsed from the bytes, not by the XML reader.
    PathElementRuns runs;
    const QByteArray lifted = runs.Lift(bytes);
    if (!lifted.isNull())
        temp.xmlRead.elementRuns = &runs;
    QBuffer buffer;
    buffer.setData(lifted.isNull() ? bytes : lifted);
    buffer.open(QIODevice::ReadOnly);
    const bool read = temp.ReadShapesDocument(buffer, false);
    // runs is declared after temp and so is destroyed first; clearing the pointer before either
    // return keeps temp from holding a dangling one.
    temp.xmlRead.elementRuns = nullptr;
    if (!read)
        return false;
    temp.ApplyMirror();
    std::vector<Shape *> taken;
    std::vector<Shape *> all;
    while (Shape *shape = temp.FirstShape()) {
        temp.RemoveShape(shape, false);
        taken.push_back(shape);
        CollectTree(shape, all);
    }
    // A link is carried over only when both ends were taken; a partner outside this set is
    // dropped.
    const std::set<Shape *> moved(all.begin(), all.end());
    for (Shape *shape : all) {
        Shape *partner = temp.LinkedShape(shape);
        // Without a recorded link, a flagged text or bitmap still names its partner through its
        // own member.
        if (!partner && (shape->editFlags & Shape::Edit_HasLinked)) {
            if (shape->Type() == Shape::Type_Text)
                partner = static_cast<TextShape *>(shape)->followedPath;
            else if (shape->Type() == Shape::Type_Bitmap)
                partner = static_cast<BitmapShape *>(shape)->mask;
        }
        if (partner && moved.count(partner))
            target.AddShapeLink(shape, partner);
    }
    // Appended, so shapes the caller already had in out stay in front.
    out.insert(out.end(), taken.begin(), taken.end());
    return true;
}

GroupShape *ImportProjectAsGroup(const QByteArray &bytes, Project &target, QString *error)
{
    std::vector<Shape *> shapes;
    if (!TakeShapesFromDocument(bytes, target, shapes)) {
        if (error)
            *error = QCoreApplication::translate("Project", "The file is not a project file.");
        return nullptr;
    }
    if (shapes.empty()) {
        if (error)
            *error = QCoreApplication::translate("Project", "The file holds no shapes.");
        return nullptr;
    }
    auto *group = new GroupShape;
    for (Shape *shape : shapes)
        group->AddChild(shape, false);
    return group;
}
