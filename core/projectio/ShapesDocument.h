#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class GroupShape;
class Project;
class Shape;

// Clipboard form of a shape selection.
extern const char kShapeListMimeType[]; // "KerfXpert/shapeList"

// The shapes-only document of the given shapes of project.
QByteArray WriteShapesDocumentBytes(Project &project, const std::vector<Shape *> &shapes);

// Reads a shapes-only document (or a project file) into a temporary project without use
// counts, mirrors its shapes where its flags differ from the preferences, and hands them
// over unattached in document order; links among them are recorded in target. False, out
// untouched, for a foreign or empty document.
bool TakeShapesFromDocument(const QByteArray &bytes, Project &target, std::vector<Shape *> &out);

// A project file as one new group of its shapes (the caller owns it); null with *error when
// the file is refused or holds no shapes.
GroupShape *ImportProjectAsGroup(const QByteArray &bytes, Project &target, QString *error);
