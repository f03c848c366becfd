#include "geometry/vector/PreviewCopies_p.h"

#include "core/document/Project.h"
#include "core/shapes/Shape.h"

namespace previewcopies {

namespace {

// At the top level of some shape list (the project's, for a copy of ours).
bool Listed(const Project *project, const Shape *s)
{
    return !s->parent && (s->prev || s->next || project->FirstShape() == s);
}

} // namespace

void Clear(Project *project, Copies &copies)
{
    for (auto &r : copies) {
        if (!project || !r)
            continue;
        project->RemoveShapeLinks(r.get());
        // A preview copy still listed in the project would be left dangling there.
        if (Listed(project, r.get()))
            project->RemoveShape(r.get(), true);
    }
    copies.clear();
}

void Show(Project *project, Copies &copies)
{
    if (!project)
        return;
    for (auto &r : copies) {
        if (!r || Listed(project, r.get()))
            continue;
        project->AddShape(r.get(), true);
        if ((r->editFlags & Shape::Edit_Linked) && r->owner)
            project->AddShapeLink(r->owner, r.get());
    }
}

QVector<Shape *> Release(Project *project, Copies &copies, bool deselect)
{
    QVector<Shape *> out;
    for (auto &r : copies) {
        if (!r)
            continue;
        if (project && Listed(project, r.get()))
            project->RemoveShape(r.get(), true);
        if (deselect)
            r->SetSelected(false);
        out.append(r.release());
    }
    copies.clear();
    return out;
}

} // namespace previewcopies
