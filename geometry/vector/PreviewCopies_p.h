#pragma once

// Internal: the preview copies that the copy-along-path and circular array builders show in
// the project until they are committed or dropped.

#include <QVector>

#include <memory>
#include <vector>

class Project;
class Shape;

namespace previewcopies {

using Copies = std::vector<std::unique_ptr<Shape>>;

// Takes each copy listed in the project out of it, with its links, and deletes them all.
void Clear(Project *project, Copies &copies);
// Lists each copy not listed yet at the end of the project, with the link to its owner.
void Show(Project *project, Copies &copies);
// Takes the listed copies out of the project and hands all of them over (deselected when
// asked) for a command to own; copies is emptied.
QVector<Shape *> Release(Project *project, Copies &copies, bool deselect);

} // namespace previewcopies
