/*
 * Runs the open and save dialogs, either in a separate program or with Qt in this process.
 * ShowFileDialog puts its one filter in a list and calls ExternalFileDialog, which settles the
 * start folder and default name once, so both ways get the same ones. Qt's dialog runs when the
 * external one is not wanted or reports FallBack. The paths of either way then pass through
 * CompleteSavedFileName, which a cancelled external dialog skips.
 */
#include "ui/platform/FileDialog.h"

#include "core/platform/ExternalFileDialogProgram.h"
#include "core/platform/Folders.h"
#include "core/prefs/FileDialogChoice.h"
#include "core/prefs/Prefs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

QStringList InProcessFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                                int &filterIndex, const QString &directory, FileDialogMode mode,
                                const QString &defaultName, bool qtDrawn)
{
    QFileDialog dialog(parent, caption);
    dialog.setNameFilters(filters);
    if (mode == SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(directory);
        if (!defaultName.isEmpty())
            dialog.selectFile(defaultName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(mode == OpenFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setDirectory(directory);
    }
    // An index outside the list, such as the -1 an earlier call may have left, preselects nothing
    // and leaves the choice to Qt.
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));
    if (qtDrawn)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    filterIndex = filters.indexOf(dialog.selectedNameFilter());
    return dialog.selectedFiles();
}

QStringList ExternalFileDialog(QWidget *parent, const QString &caption, const QStringList &filters,
                               int &filterIndex, const QString &wanted, FileDialogMode mode,
                               const QString &proposedName, const QString &defaultSuffix)
{
    const Prefs *prefs = Prefs::Singleton();
    // Never a folder that is not there (the dialog would open at the root): a missing one
    // gives the documents folder; a proposed file keeps its name.
    const QString directory = FileDialogStartFolder(wanted);
    QString defaultName = proposedName;
    // Without a proposed name, a save takes it from a wanted path that is no existing folder:
    // wanted /a/b.txt with start folder /a proposes b.txt.
    if (defaultName.isEmpty() && mode == SaveFile && !wanted.isEmpty() && !QFileInfo(wanted).isDir()
        && QFileInfo(wanted).absolutePath() == directory)
        defaultName = QFileInfo(wanted).fileName();
    QStringList paths;
    // Starts true so that Qt's dialog also runs when the external one is not wanted.
    bool fallBack = true;
    if (ExternalFileDialogWanted(prefs)) {
        FileDialogRequest request;
        // The top-level window: asking a child widget for its id would make it native.
        request.parentHandle = parent ? quint64(parent->window()->winId()) : 0;
        request.mode = mode;
        request.caption = caption;
        request.defaultSuffix = defaultSuffix;
        request.filters = filters;
        request.filterIndex = filterIndex;
        request.directory = directory;
        request.defaultName = defaultName;
        // Events run while the program shows its dialog; the parent may close meanwhile.
        const QPointer<QWidget> guard(parent);
        const ExternalFileDialogResult r = RunExternalFileDialog(FileDialogProgramPath(), request);
        // Taken before the outcome is looked at, so a cancel passes it to the caller too, and a
        // fallback preselects by it.
        filterIndex = r.filterIndex;
        // A null parent makes guard null as well, so parent is tested first. If a given parent was
        // destroyed meanwhile, returning here keeps the dangling pointer from reaching
        // InProcessFileDialog.
        if (r.outcome == ExternalFileDialogResult::Cancelled || (parent && !guard))
            return QStringList();
        fallBack = r.outcome == ExternalFileDialogResult::FallBack;
        paths = r.paths;
    }
    if (fallBack)
        paths = InProcessFileDialog(parent, caption, filters, filterIndex, directory, mode, defaultName,
                                    QtDrawnFileDialogWanted(prefs));
    // Also reached with no paths, after Qt's dialog was cancelled.
    CompleteSavedFileName(paths, mode, filters, filterIndex, defaultSuffix);
    return paths;
}

QStringList ShowFileDialog(QWidget *parent, const QString &caption, const QString &filter,
                           const QString &directory, FileDialogMode mode, const QString &defaultName,
                           const QString &defaultSuffix)
{
    // The chosen filter's index ends here; callers get only the paths.
    int filterIndex = 0;
    return ExternalFileDialog(parent, caption, QStringList{filter}, filterIndex, directory, mode,
                              defaultName, defaultSuffix);
}
