#pragma once

struct Point2;
class Project;
class QString;
class Shape;

// Files of other programs read into the project.
class WindowImport
{
public:
    // A new shape of the file's content, owned by the caller; null with *error.
    virtual Shape *ReadImportFile(const QString &path, Project &project, QString *error) = 0;

    virtual bool CanImportFile(const QString &path, QString *error) = 0;
    virtual bool ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen) = 0;

    // Imports a file as one undo step, centred on the work area.
    virtual void ImportFileAtCentre(const QString &path) = 0;

protected:
    ~WindowImport() = default;
};
