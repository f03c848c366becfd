// Project new, open and save, and the recent-projects menu.
#include "ui/mainwindow/FileController.h"

#include "CoreGui/laser/ProtocolMsgCallback.h"

#include "core/base/FileRead.h"
#include "core/base/LaserEvent.h"
#include "core/bundle/BundleFormat.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/document/VersionStamp.h"
#include "core/platform/AskYesNo.h"
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/platform/Folders.h"
#include "core/platform/RecentDocuments.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsExport.h"
#include "core/prefs/PrefsStartup.h"
#include "core/prefs/RecentFileList.h"
#include "core/projectio/ProjectFile.h"
#include "core/projectio/SaveBackup.h"
#include "core/shapes/Shape.h"
#include "geometry/raster/JobThumbnail.h"
#include "core/undo/UndoStack.h"
#include "translators/TranslatorRegistry.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/platform/FileDialog.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

namespace {

// Creates, opens, imports and saves the current project, and keeps the recent-projects menu and
// the desktop's recent list in step. Menu actions, recent entries and dropped project files end in
// OpenProject, which runs OpenProjectUnguarded inside a guard; saving goes from SaveProject, which
// settles the path, to SaveProjectAs, which writes. The old project is let go only after the save
// prompt and the first checks on the new file have passed. SetupRecentProjects has to run before
// UpdateRecentProjectsMenu has an effect. Listeners hear of a replaced or saved project through
// LE_DocumentReplaced.
const int kRecentActions = 24;
// Project files from this size on show a progress bar while they are read.
const qint64 LargeProjectBytes = 4 * 1024 * 1024;

QString Product()
{
    return QStringLiteral("KerfXpert");
}

// Takes the suffix without its dot and in any case: "Sign.KXPT2" has the suffix "KXPT2", which is
// lowered to "kxpt2" and matches.
bool IsProjectSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    return s == QLatin1String("kxpt") || s == QLatin1String("kxpt2") || s == QLatin1String("kxptx");
}

} // namespace

// A std::thread destroyed while still joinable ends the program, so the last write is waited for
// here.
FileController::~FileController()
{
    if (desktopRecent.joinable())
        desktopRecent.join();
}

void FileController::TellDesktopRecent(const QString &path)
{
    if (path.isEmpty())
        return;
    // Assigning to a std::thread that is still joinable would end the program too. The wait also
    // keeps the writes in order, at the price of blocking here if the previous one is still
    // running.
    if (desktopRecent.joinable())
        desktopRecent.join();
    try {
        // The path is captured by value because the thread can outlive the caller's string.
        desktopRecent = std::thread([path] { AddToRecentDocuments(path); });
    } catch (const std::system_error &) {
        AddToRecentDocuments(path); // no thread to be had: written here
    }
}

// Call this once: Qt adds a second connection on a repeat call, and each click would then act
// twice.
void FileController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.action_New, &QAction::triggered, this, &FileController::on_action_New_triggered);
    connect(f.action_Open, &QAction::triggered, this, &FileController::on_action_Open_triggered);
    connect(f.actionExport_Prefs, &QAction::triggered, this, &FileController::on_actionExport_Prefs_triggered);
    connect(f.action_Save, &QAction::triggered, this, &FileController::on_action_Save_triggered);
    connect(f.actionSave_As, &QAction::triggered, this, &FileController::on_actionSave_As_triggered);
    connect(f.actionExit, &QAction::triggered, this, &FileController::on_actionExit_triggered);
}

void FileController::on_action_New_triggered()
{
    if (projectCtx.PromptSaveOnClose(true))
        NewProject();
}

void FileController::on_action_Open_triggered()
{
    const Prefs *prefs = Prefs::Singleton();
    // Builds "*.kxpt2 *.kxpt *.kxptx " for a single filter entry; it goes first in the list, so
    // index 0 preselects project files ahead of the import formats.
    QString patterns;
    for (const char *ext : {"kxpt2", "kxpt", "kxptx"})
        patterns += QStringLiteral("*.%1 ").arg(QLatin1String(ext));
    QStringList filters{tr("%1 Files (%2)").arg(Product(), patterns)};
    filters << ImportFileFilters();
    int index = 0;
    const QString path = choiceCtx.ChooseFile(tr("Open Project"), filters, index,
                                        prefs ? prefs->LastProjectPath : QString(), QString(), false);
    // The open itself asks about unsaved changes.
    if (!path.isEmpty())
        OpenProject(path, true, true);
}

void FileController::on_actionExport_Prefs_triggered()
{
    int index = 0;
    const QStringList filters{tr("%1 Preferences (*.%2)").arg(Product(), QStringLiteral("kxprefs"))};
    const QString path =
        choiceCtx.ChooseFile(tr("Export Preferences"), filters, index, DocumentsFolder(), QString(), true);
    if (path.isEmpty())
        return;
    QString error;
    Prefs *prefs = Prefs::Singleton();
    // The export works from the settings folder, so the live values are saved there first. If that
    // fails, nothing is exported, as the file would hold older settings.
    if (prefs && !SaveUserPrefs(*prefs, prefsCtx.LiveWindowValues(), SettingsFolder(), PrefsBackupFolder(), &error)) {
        AskYesNo(tr("Export failed"), error, false, true);
        return;
    }
    if (!ExportPrefsFile(SettingsFolder(), path, &error))
        AskYesNo(tr("Export failed"), error, false, true);
}

void FileController::on_action_Save_triggered()
{
    if (CurrentProject())
        SaveProject(false);
}

void FileController::on_actionSave_As_triggered()
{
    if (CurrentProject())
        SaveProject(true);
}

void FileController::on_actionExit_triggered()
{
    // Closing the window, rather than quitting the application, sends it a close event, which a
    // window can refuse.
    ctx.Window().close();
}

void FileController::NewProject()
{
    // The layers are reset only once no shape points at them any more.
    projectCtx.ReleaseProject();
    auto project = std::make_unique<Project>();
    project->SetPoolSharing(true);
    project->filePath.clear();
    project->modified = false;
    // A new project starts with the mirror settings of the preferences; without preferences,
    // hasMirrorSettings is left as the constructor set it.
    if (const Prefs *prefs = Prefs::Singleton()) {
        project->hasMirrorSettings = true;
        project->mirrorX = prefs->MirrorX;
        project->mirrorY = prefs->MirrorY;
    }
    projectCtx.MakeProjectCurrent(std::move(project));
    ResetLayersToDefaults();
    // Sent last, so that listeners find the new project current and the layers already reset.
    SendLaserEvent(LE_DocumentReplaced);
}

// Two results are kept apart: ran tells whether the guarded work got to its end, opened whether a
// project was opened. A user who cancels gives ran true and opened false, and no error is shown on
// top.
bool FileController::OpenProject(const QString &path, bool remember, bool showNotes)
{
    bool opened = false;
    QString error;
    const bool ran = GuardFileOperation(tr("Opening '%1'").arg(QFileInfo(path).fileName()), [&] {
        opened = OpenProjectUnguarded(path, remember, showNotes);
        return true;
    }, &error);
    if (ran)
        return opened;
    // The work may have been broken off after the old project was disposed of; the window then
    // gets an empty project in its place.
    if (!CurrentProject())
        NewProject();
    statusCtx.ShowMessage(tr("Project not opened"), error);
    SendLaserEvent(LE_DocumentReplaced);
    return false;
}

void FileController::ReadProjectAhead(const QString &path, const QDeadlineTimer &deadline)
{
    const QFileInfo info(path);
    // Import formats, bundles and folders are passed over without a word; only the three project
    // suffixes are read ahead.
    if (!IsProjectSuffix(info.suffix()) || !info.isFile())
        return;
    try {
        ::ReadProjectAhead(path, [](Project &project) { project.SetPoolSharing(true); }, deadline);
    } catch (...) {
        // The open reads the file again and says what went wrong.
    }
}

bool FileController::OpenReadAheadQuietly(const QString &path)
{
    // The global function of a similar name decides; this class's method only acts on its answer.
    if (!::ReadAheadOpensQuietly(path))
        return false;
    OpenProject(path, true, true);
    // True means that the open was made, whatever came of it, so the caller need not open the path
    // again.
    return true;
}

// Handles three kinds of path: a bundle goes to the settings, a project suffix is read as a
// project, and anything else is imported into a fresh project. False covers both a refusal by the
// user and a failure; failures with a text to show have been shown by then. Exceptions are left to
// OpenProject.
bool FileController::OpenProjectUnguarded(const QString &path, bool remember, bool showNotes)
{
    qCDebug(lcKerfXpert).noquote() << "Open project:" << path;
    // A bundle is imported into the settings; the project stays.
    if (Bundle::IsBundleSuffix(QFileInfo(path).suffix())) {
        bundleCtx.ImportBundle(path);
        return true;
    }
    // Ask first, but keep the project until the new file is known to be readable.
    if (!projectCtx.PromptSaveOnClose(false))
        return false;
    const QFileInfo info(path);
    // The temporary QFile tries the actual opening, which catches a file that exists but may not
    // be read; it closes again at the end of the condition. A folder fails at isFile.
    if (!info.isFile() || !QFile(path).open(QIODevice::ReadOnly)) {
        statusCtx.ShowMessage(tr("Project not found"), tr("The file '%1' could not be found").arg(path));
        return false;
    }
    Prefs *prefs = Prefs::Singleton();
    if (IsProjectSuffix(info.suffix())) {
        QString error;
        ProjectOpenOptions options;
        options.acceptNewer = [](const QString &version) {
            return AskYesNo(tr("Project created with newer version"),
                            tr("This file was saved with a newer version of %1 (%2).\nIt may not "
                               "load correctly and resaving it could cause data loss.\nContinue?")
                                .arg(Product(), version),
                            true, false);
        };
        // The old project goes only now that the file is readable; the shapes read so far
        // belong to the new one.
        const int shapesBefore = Shape::liveCount - ShapesReadAhead(path);
        options.beforeRead = [this, shapesBefore] {
            autoSaveCtx.DiscardAutoSave();
            projectCtx.DisposeProject(Shape::liveCount - shapesBefore);
            ResetLayersToDefaults();
        };
        // A large file shows how far its read has come, in whole percent: each step paints.
        std::unique_ptr<QProgressDialog> progress;
        // Starts at -1 so that a first report of 0 percent already differs and brings up the
        // dialog.
        int shown = -1;
        if (info.size() >= LargeProjectBytes) {
            options.progress = [this, &progress, &shown](qint64 done, qint64 total) {
                // Whole percent, rounded down: 3 MB of 8 MB gives 37. The larger of 1 and total
                // keeps an empty total from dividing by zero, and the product is computed in 64
                // bits.
                const int percent = int(100 * done / std::max<qint64>(1, total));
                if (percent == shown)
                    return;
                shown = percent;
                if (!progress) {
                    // The empty button text leaves out a Cancel button, since this callback has no
                    // way to stop the read.
                    progress = std::make_unique<QProgressDialog>(tr("Opening project..."),
                                                                 QString(), 0, 100, Parent());
                    progress->setWindowModality(Qt::WindowModal);
                    // Without this, Qt would hold the dialog back for some seconds. With closing
                    // and resetting turned off below, it also stays up at 100 percent until the
                    // read returns.
                    progress->setMinimumDuration(0);
                    progress->setAutoClose(false);
                    progress->setAutoReset(false);
                    progress->setValue(0);
                }
                progress->setValue(percent);
            };
        }
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<Project> project = OpenProjectFile(path, &error, options);
        // Destroys the dialog, if one was made, before any message or the new project is shown.
        progress.reset();
        if (!project) {
            // Refused before anything changed: say why.
            if (!CurrentProject())
                NewProject();
            statusCtx.ShowMessage(tr("Project not opened"), error);
            return false;
        }
        const qint64 elapsed = timer.elapsed();
        qCDebug(lcKerfXpert).noquote() << "Import: " << elapsed << " msecs";
        if (!project->PoolSharing())
            project->SetPoolSharing(true);
        // Whatever the read set, a project just opened has no unsaved changes.
        project->modified = false;
        projectCtx.MakeProjectCurrent(std::move(project));
        if (remember && prefs)
            prefs->LastProjectPath = info.absolutePath();
        // The pointer was moved away above and is now empty, so the project is fetched again from
        // its new owner.
        Project *current = CurrentProject();
        if (current->loadWarnings.isEmpty()) {
            statusCtx.PostMessage(tr("Project loaded in %1 milliseconds").arg(elapsed), 0);
        } else {
            QString text;
            for (const QString &w : current->loadWarnings)
                text += w + QLatin1Char('\n');
            statusCtx.ShowMessage(tr("Project file warnings:"), text.trimmed());
            // Cleared once shown, so the same warnings do not stay with the project.
            current->loadWarnings.clear();
        }
        current->ApplyMirror();
    } else {
        QString error;
        // Checked while the old project still exists: a file refused here costs the user nothing.
        // An empty error means there is nothing to show.
        if (!importCtx.CanImportFile(path, &error)) {
            if (!error.isEmpty())
                statusCtx.ShowMessage(tr("Project not opened"), error);
            return false;
        }
        autoSaveCtx.DiscardAutoSave();
        projectCtx.DisposeProject();
        NewProject();
        if (!importCtx.ImportFile(path, canvasCtx.WorkAreaCentre(), false, true)) {
            // The old project is gone by now, so after a failed import the empty one stays and
            // listeners must still be told of it.
            SendLaserEvent(LE_DocumentReplaced);
            return false;
        }
        if (remember) {
            // "/art/logo.v2.svg" becomes "/art/logo.v2.kxpt2": the project gets a name beside the
            // imported file, and a plain Save writes there without asking and leaves the source
            // alone.
            CurrentProject()->filePath =
                info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".kxpt2");
            if (prefs)
                prefs->LastImportPath = info.absolutePath();
        }
    }
    if (remember && prefs) {
        PutRecentFileFirst(*prefs, info.absoluteFilePath());
        // value(0) gives an empty string for an empty list, which TellDesktopRecent ignores.
        TellDesktopRecent(prefs->RecentFiles.value(0));
        UpdateRecentProjectsMenu();
    }
    SendLaserEvent(LE_DocumentReplaced);
    SendLaserEvent(LE_Redraw);
    if (showNotes && CurrentProject() && CurrentProject()->showNotesOnLoad == 1) {
        notesCtx.ShowProjectNotes();
    }
    return true;
}

bool FileController::SaveProject(bool saveAs)
{
    Project *project = CurrentProject();
    if (!project)
        return false;
    // Takes the focus from any field still being edited, so that an edit committed on losing focus
    // gets into the saved project.
    canvasCtx.Canvas().setFocus();
    QString path = project->filePath;
    if (saveAs || path.isEmpty() || path == tr("<untitled>")) {
        const Prefs *prefs = Prefs::Singleton();
        // The dialog starts in the project's own folder, else in the last one used, else in the
        // documents folder.
        QString folder;
        if (!path.isEmpty() && path != tr("<untitled>"))
            folder = QFileInfo(path).absolutePath();
        else if (prefs && !prefs->LastProjectPath.isEmpty())
            folder = prefs->LastProjectPath;
        else
            folder = DocumentsFolder();
        const QString defaultName = path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
        // The JSON form that Open reads can be written too.
        const QStringList filters{tr("%1 Legacy Project (*.%2)").arg(Product(), QStringLiteral("kxpt")),
                                  tr("%1 Project (*.%2)").arg(Product(), QStringLiteral("kxpt2")),
                                  tr("%1 JSON Project (*.%2)").arg(Product(), QStringLiteral("kxptx"))};
        int index = 1;
        if (prefs && prefs->ProjectSaveVersion != 0) {
            // The three endings exclude each other, so their order does not matter: "a.kxpt2" does
            // not end in "kxpt". The index is the position in filters above.
            const QString lower = path.toLower();
            if (lower.endsWith(QLatin1String("kxpt")))
                index = 0;
            else if (lower.endsWith(QLatin1String("kxpt2")))
                index = 1;
            else if (lower.endsWith(QLatin1String("kxptx")))
                index = 2;
        }
        path = choiceCtx.ChooseFile(tr("Save Project"), filters, index, folder, defaultName, true);
        if (path.isEmpty())
            return false;
    }
    return SaveProjectAs(path);
}

bool FileController::SaveProjectAs(const QString &path)
{
    Project *project = CurrentProject();
    if (!project || path.isEmpty())
        return false;
    const QFileInfo info(path);
    Prefs *prefs = Prefs::Singleton();
    // No timed auto-save should come between the steps below; the failure path starts the timer
    // again.
    autoSaveCtx.StopAutoSaveTimer();
    if (prefs)
        prefs->LastProjectPath = info.absolutePath();

    // A copy of the old file stays until the new one is in place.
    if (info.exists() && SaveBackup::Make(path, ProjectFormatForPath(path)).isEmpty())
        statusCtx.ShowMessage(tr("Save failed"),
                    tr("%1 was unable to make a backup copy of '%2'").arg(Product(), path));
    QString error;
    // Both are read while the project still has its old name, the one to delete after a good save,
    // the other to put back after a bad one.
    const QString previousCopy = autoSaveCtx.AutoSavePath();
    const QString previousName = project->filePath;
    project->filePath = path;
    if (!SaveProjectFile(*project, path, &error, RenderProjectThumbnail)) {
        // With the old name back, the next plain Save goes to the earlier file again; modified is
        // untouched, so the work still counts as unsaved.
        project->filePath = previousName;
        qWarning().noquote() << error;
        statusCtx.ShowMessage(tr("Save failed"),
                    tr("%1 encountered an error when saving '%2'").arg(Product(), path) + QStringLiteral("\n") + error);
        autoSaveCtx.StartAutoSaveTimer();
        return false;
    }
    // "a.kxpt" stores 0; "a.kxpt2" and "a.kxptx" both store 1.
    if (prefs)
        prefs->ProjectSaveVersion = path.toLower().endsWith(QLatin1String("kxpt")) ? 0 : 1;
    // This save's copy goes, and those of saves of this project that never finished.
    for (const QString &backup : SaveBackup::RemoveLeftovers(path))
        statusCtx.ShowMessage(tr("Couldn't remove backup"),
                    tr("%1 was unable to remove the backup file '%2'").arg(Product(), backup));
    autoSaveCtx.DiscardAutoSave();
    // The comparison protects the file just written, in case the user saved over the auto-save
    // copy itself.
    if (!previousCopy.isEmpty() && previousCopy != path)
        QFile::remove(previousCopy);
    lastSaveTime = QDateTime::currentSecsSinceEpoch();
    statusCtx.PostMessage(tr("Project file saved as %1.").arg(info.completeBaseName()), ProtocolMsgCallback::StatusLine);
    if (prefs) {
        prefs->AddRecentFile(info.absoluteFilePath());
        UpdateRecentProjectsMenu();
    }
    project->modified = false;
    SendLaserEvent(LE_DocumentReplaced);
    return true;
}

QMenu *FileController::SetupRecentProjects()
{
    auto *recentMenu = recentProjectsMenu =
        new QMenu(tr("&Recent Projects", "recent project files menu item name"), &ctx.Window());
    recentMenu->setIcon(QIcon(QStringLiteral(":/res/icons/blank.png")));
    ctx.Form().menu_File->insertMenu(ctx.Form().action_Open, recentMenu);
    // All entries are made once, hidden and without text; UpdateRecentProjectsMenu later fills and
    // shows them. The lambda copies the pointer, not the loop's reference, so it stays valid after
    // the loop.
    for (QAction *&a : recentActions) {
        a = recentMenu->addAction(QString());
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] { OpenRecentProject(a); });
    }
    qCDebug(lcKerfXpert) << "Recent projects initialized";
    return recentMenu;
}

void FileController::UpdateRecentProjectsMenu()
{
    QMenu *recentMenu = recentProjectsMenu;
    if (!recentMenu)
        return;
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs || prefs->RecentFiles.isEmpty()) {
        // The entries keep their old texts, but a disabled menu cannot be opened to reach them.
        recentMenu->setEnabled(false);
        return;
    }
    recentMenu->setEnabled(true);
    // kRecentActions must equal the size of recentActions in the header, as it bounds the index
    // here. Paths beyond that number are not shown, and spare entries are hidden.
    for (int i = 0; i < kRecentActions; ++i) {
        QAction *a = recentActions[i];
        if (i >= prefs->RecentFiles.size()) {
            a->setVisible(false);
            continue;
        }
        const QString &file = prefs->RecentFiles.at(i);
        // The first nine get a keyboard mnemonic: entry 0 reads "&1 | path", entry 9 "10 | path".
        // The path is put in last, so a "%1" within it is not taken for a placeholder.
        a->setText(QStringLiteral("%1%2 | %3").arg(i < 9 ? QStringLiteral("&") : QString()).arg(i + 1).arg(file));
        // OpenRecentProject reads the path from here, as the text carries the number as well.
        a->setData(file);
        a->setVisible(true);
    }
}

void FileController::OpenRecentProject(QAction *action)
{
    OpenProject(action->data().toString(), true, true);
}

// Files are taken in order, and the first project, device or bundle file ends the loop. Dropping
// a.svg, b.kxpt2 and c.svg imports a.svg, opens b.kxpt2 and leaves c.svg out; importable files
// alone are all imported at the drop position.
void FileController::OpenUrls(const QMimeData &data, const Point2 &position)
{
    for (const QUrl &url : data.urls()) {
        const QString path = url.toLocalFile();
        // toLocalFile is empty for a web address and the like, which is skipped without a message.
        if (path.isEmpty())
            continue;
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("kxpt") || suffix == QLatin1String("kxpt2")
            || suffix == QLatin1String("kxptx")) {
            OpenProject(path, true, true);
            return;
        }
        if (suffix == QLatin1String("kxdev")) {
            deviceCtx.ImportDeviceFile(path);
            return;
        }
        if (Bundle::IsBundleSuffix(suffix)) {
            bundleCtx.ImportBundle(path);
            return;
        }
        if (IsImportableFile(suffix))
            importCtx.ImportFile(path, position, true, false);
        else if (suffix.isEmpty())
            statusCtx.ShowMessage(tr("Import failed"), tr("'%1' is not a file that could be imported").arg(QFileInfo(path).fileName()));
        else
            statusCtx.ShowMessage(tr("Open failed"), UnknownExtensionMessage(suffix, path));
    }
}
