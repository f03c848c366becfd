#pragma once

struct Point2;
class QMenu;
class QMimeData;
class QString;

// The project's files: new, open, save, the recent projects and dropped files.
class WindowFiles
{
public:
    // Opens a project file, or imports any other file as a new project. A file that cannot
    // be read leaves the current project as it was and says why.
    virtual bool OpenProject(const QString &path, bool remember, bool showNotes) = 0;

    // The "New" command: a new project once the current one may go.
    virtual void NewProject() = 0;

    // Saves, asking for a name when saveAs is set or the project has none.
    virtual bool SaveProject(bool saveAs) = 0;

    virtual QMenu *RecentProjectsMenu() const = 0;

    // Files dropped or pasted as links, placed at position.
    virtual void OpenUrls(const QMimeData &data, const Point2 &position) = 0;

protected:
    ~WindowFiles() = default;
};
