#pragma once

struct Point2;
class Project;
class QMenu;
class QMimeData;
class QString;
class QStringList;
class Shape;

// The project's files: open, save, import, the file dialogs and the question about unsaved work.
class WindowFiles
{
public:
    enum SaveAnswer { AnswerSave, AnswerDiscard, AnswerCancel };

    // Opens a project file, or imports any other file as a new project. A file that cannot
    // be read leaves the current project as it was and says why.
    virtual bool OpenProject(const QString &path, bool remember, bool showNotes) = 0;

    // A new shape of the file's content, owned by the caller; null with *error.
    virtual Shape *ReadImportFile(const QString &path, Project &project, QString *error) = 0;

    virtual bool CanImportFile(const QString &path, QString *error) = 0;
    virtual bool ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen) = 0;

    // The notes of a project opened with "show on load".
    virtual void ShowProjectNotes() = 0;
    virtual void ImportBundle(const QString &path) = 0;
    // A device file: its devices join the device list and the last one is chosen.
    virtual void ImportDeviceFile(const QString &path) = 0;

    // The chosen path, empty when cancelled.
    virtual QString ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                               const QString &folder, const QString &defaultName, bool save) = 0;

    // Several existing files; empty when cancelled.
    virtual QStringList ChooseFiles(const QString &caption, const QStringList &filters, int &filterIndex,
                                    const QString &folder) = 0;
    virtual QMenu *RecentProjectsMenu() const = 0;

    // Imports a file as one undo step, centred on the work area.
    virtual void ImportFileAtCentre(const QString &path) = 0;

    // Files dropped or pasted as links, placed at position.
    virtual void OpenUrls(const QMimeData &data, const Point2 &position) = 0;

    // The "New" command: a new project once the current one may go.
    virtual void NewProject() = 0;

    // The question about unsaved work (a test may answer it).
    virtual SaveAnswer AskSave(const QString &title, const QString &text, const QString &question) = 0;

    // Saves, asking for a name when saveAs is set or the project has none.
    virtual bool SaveProject(bool saveAs) = 0;

protected:
    ~WindowFiles() = default;
};
