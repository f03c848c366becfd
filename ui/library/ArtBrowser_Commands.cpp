// The art library dock's commands: libraries new, loaded and unloaded; graphics added from
// files or the design, renamed, deleted and placed; drops of files and graphics.
#include "ui/library/ArtBrowser.h"

#include "core/base/GlobalFlags.h"
#include "core/document/ArtLibrary.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "geometry/raster/JobThumbnail.h"
#include "translators/TranslatorRegistry.h"
#include "ui/machine/GetTargetFilenameDialog.h"
#include "ui/platform/FileDialog.h"
#include "core/geometry/DebugFlag.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

namespace {

// ImportFiles compares this with PendingSize() after each file and saves once the size is larger;
// exactly 16777216 still waits for the next file or the end of the batch.
const qint64 kPendingBeforeSave = 16777216;
// The format Qt's item views give their own row drags. It tells graphics dragged out of a list
// apart from files dragged in.
const char kItemListMime[] = "application/x-qabstractitemmodeldatalist";

QString LibraryFilter()
{
    return QCoreApplication::translate("ArtBrowser", "Art Library Files (*.kxart)");
}

// Goes by the end of the name alone, in any letter case, so "Parts.KXART" counts. Drops are sorted
// into libraries and artwork with it, without opening the files.
bool IsLibraryFile(const QString &file)
{
    return file.toLower().endsWith(QLatin1String(".kxart"));
}

} // namespace

// The hook, when set, replaces the dialog entirely. Callers take an empty list as cancel.
QStringList ArtBrowser::ChooseFiles(const QString &caption, const QStringList &filters, const QString &folder,
                                    FileDialogMode mode, const QString &defaultSuffix)
{
    if (chooseFiles)
        return chooseFiles(caption, filters, folder, mode, defaultSuffix);
    int index = 0;
    return ExternalFileDialog(window(), caption, filters, index, folder, mode, QString(), defaultSuffix);
}

// name goes in as the suggestion and comes back as the answer. The built-in dialog writes it only
// when accepted and caps the length at ArtLibrary::kNameUnits; the hook gets maximumLength
// uncapped.
bool ArtBrowser::AskGraphicName(const QString &title, const QString &labelText, int maximumLength, QString &name)
{
    if (askName)
        return askName(title, labelText, maximumLength, name);
    GetTargetFilenameDialog dialog(window());
    dialog.SetupName(title, labelText, name, qMin(maximumLength, ArtLibrary::kNameUnits));
    dialog.setMinimumWidth(400);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.name;
    return true;
}

void ArtBrowser::ReportRefused(const QString &error)
{
    if (!error.isEmpty())
        AskYesNo(QCoreApplication::translate("ArtBrowser", "Could not open art library"), error, false, true);
}

// Each library that opens is added selected, so the last one to open ends up current. A refusal
// doesn't stop the paths after it.
void ArtBrowser::OpenLibraries(const QStringList &paths, bool report)
{
    for (const QString &file : paths) {
        // A file that is already open would otherwise get a second library and a second row.
        if (file.isEmpty() || ArtLibrary::FindByPath(file) >= 0)
            continue;
        QString error;
        if (ArtLibrary::Create(file, &error))
            AddLibraryItem(ArtLibrary::FindByFile(file), true);
        else if (report && QFileInfo(file).isReadable()) // unreadable files pass silently
            ReportRefused(error);
    }
}

void ArtBrowser::on_pbNewLibrary_clicked()
{
    Prefs *prefs = Prefs::Singleton();
    QString folder = prefs ? prefs->LastArtLibraryPath : QString();
    if (folder.isEmpty())
        folder = DocumentsFolder();
    const QStringList chosen = ChooseFiles(QCoreApplication::translate("ArtBrowser", "Create new Library"), {LibraryFilter()}, folder, SaveFile,
                                           QStringLiteral("kxart"));
    // value(0) gives an empty string for an empty list, so a cancelled dialog leaves through the
    // next test.
    const QString file = chosen.value(0);
    if (file.isEmpty())
        return;
    if (prefs)
        prefs->LastArtLibraryPath = QFileInfo(file).absolutePath();
    if (ArtLibrary::FindByPath(file) >= 0)
        return;
    auto library = std::make_unique<ArtLibrary>();
    // Register takes over the ownership, which leaves the unique_ptr empty, so the plain pointer
    // needed for the new row is taken beforehand.
    ArtLibrary *made = library.get();
    // Registration is tried only once the file exists on disk. If CreateFile fails, the unique_ptr
    // destroys the library on return and no row appears.
    if (!library->CreateFile(file) || !ArtLibrary::Register(std::move(library)))
        return;
    AddLibraryItem(made, true);
}

void ArtBrowser::on_pbLoadLibrary_clicked()
{
    const QStringList chosen = ChooseFiles(QCoreApplication::translate("ArtBrowser", "Open Art Library"), {LibraryFilter()}, QString(), OpenFiles, QString());
    if (chosen.isEmpty())
        return;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->LastArtLibraryPath = QFileInfo(chosen.last()).absolutePath();
    OpenLibraries(chosen, true);
}

void ArtBrowser::on_pbUnloadLibrary_clicked()
{
    const QList<QTreeWidgetItem *> selected = twLibs->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *row = selected.first();
    // The row's tooltip holds the library's file and is the key for finding it. current and the
    // thumbnails have to be let go before Unload, or current would still point to a library that
    // is no longer open.
    if (current == ArtLibrary::FindByFile(row->toolTip(0))) {
        current = nullptr;
        lwContent->clear();
    }
    ArtLibrary::Unload(row->toolTip(0));
    delete row;
}

// Places one graphic, the list's current item, even when several are selected. The row number
// serves directly as the entry index, so the rows of lwContent must stay in step with the
// library's entries.
void ArtBrowser::AddSelectedToProject()
{
    if (!current || !pasteDocument)
        return;
    QListWidgetItem *item = lwContent->currentItem();
    const int row = item ? lwContent->row(item) : -1;
    QByteArray document;
    if (row >= 0 && current->ReadEntryData(row, document))
        pasteDocument(document);
}

void ArtBrowser::on_pbAddToProject_clicked()
{
    AddSelectedToProject();
}

void ArtBrowser::on_lwContent_itemDoubleClicked(QListWidgetItem *)
{
    AddSelectedToProject();
}

void ArtBrowser::on_pbImportFromProject_clicked()
{
    if (!current)
        return;
    // Suggests the project's file name without its last suffix: "badge.v2.svg" gives "badge.v2".
    // Without the projectPath hook the suggestion is empty.
    QString name = projectPath ? QFileInfo(projectPath()).completeBaseName() : QString();
    if (!AskGraphicName(QCoreApplication::translate("ArtBrowser", "Enter a name for your graphic"), QCoreApplication::translate("ArtBrowser", "Name:"), ArtLibrary::kNameUnits, name))
        return;
    const int existing = current->IndexOf(name);
    if (existing >= 0) {
        if (!AskYesNo(QCoreApplication::translate("ArtBrowser", "Entry already exists"),
                      QCoreApplication::translate("ArtBrowser", "A graphic with this name already exists - would you like to replace it?"), true, false))
            return;
        // The old entry and its row go together, since existing is both the entry index and the
        // row. With the old entry removed first, the IndexOf(name) below can only find the new
        // one.
        current->RemoveEntry(existing);
        current->Save();
        delete lwContent->takeItem(existing);
    }
    const QVector<Shape *> selection = selectedShapes ? selectedShapes() : QVector<Shape *>();
    if (current->AddEntry(std::vector<Shape *>(selection.begin(), selection.end()), name, RenderProjectThumbnail)) {
        current->Save();
        // AddEntry doesn't report where the entry went, so its index is looked up by name to put
        // the row in the same place.
        AddContentItem(current, current->IndexOf(name), true);
    } else {
        AskYesNo(QCoreApplication::translate("ArtBrowser", "Could not update library"), QCoreApplication::translate("ArtBrowser", "The selected shapes could not be added to your Art Library"),
                 false, true);
    }
}

void ArtBrowser::on_pbImportFromFile_clicked()
{
    Prefs *prefs = Prefs::Singleton();
    const QStringList chosen = ChooseFiles(QCoreApplication::translate("ArtBrowser", "Import Files"), ImportFileFilters(),
                                           prefs ? prefs->LastImportPath : QString(), OpenFiles, QString());
    if (chosen.isEmpty())
        return;
    if (prefs)
        prefs->LastImportPath = QFileInfo(chosen.first()).absolutePath();
    ImportFiles(chosen);
}

// Imports into the current library one file at a time, saving when enough is pending and once more
// at the end. The hooks give the library what it lacks itself: reading artwork, drawing thumbnails
// and asking about names already taken.
void ArtBrowser::ImportFiles(const QStringList &paths)
{
    if (!current || paths.isEmpty())
        return;
    ArtLibrary::ImportHooks hooks;
    hooks.loadFile = loadFileAsShape;
    hooks.thumbnail = RenderProjectThumbnail;
    const Prefs *prefs = Prefs::Singleton();
    // Without preferences, imported shapes are grouped.
    hooks.groupImportedShapes = !prefs || prefs->GroupImportedShapes;
    hooks.resolveConflict = [this](const QString &name, QString &newName) {
        const int answer = AskThreeWay(
            QCoreApplication::translate("ArtLibrary", "Name already in use"),
            QCoreApplication::translate("ArtLibrary", "That name is already in use.\nWould you like to skip this "
                                                      "file, rename it, or replace the existing one?"),
            QCoreApplication::translate("ArtLibrary", "Skip"), QCoreApplication::translate("ArtLibrary", "Rename"),
            QCoreApplication::translate("ArtLibrary", "Replace"), 0);
        // Answers follow the order of the buttons, counted from 0, so 1 is Rename. newName starts
        // as the taken name so that the prompt shows it for editing; the answer itself goes back
        // to the library to act on.
        if (answer == 1) {
            newName = name;
            AskGraphicName(QCoreApplication::translate("ArtLibrary", "Enter new name"),
                           QCoreApplication::translate("ArtLibrary", "Name:"), ArtLibrary::kNameUnits, newName);
        }
        return answer;
    };
    QProgressDialog progress(this);
    progress.setRange(0, paths.size());
    // Milliseconds: a batch expected to finish sooner doesn't flash a progress window.
    progress.setMinimumDuration(100);
    progress.setCancelButton(nullptr);
    QString added;
    for (int i = 0; i < paths.size(); ++i) {
        progress.setLabelText(QCoreApplication::translate("ArtBrowser", "Importing %1...").arg(QFileInfo(paths[i]).completeBaseName()));
        progress.setValue(i);
        current->ImportFile(paths[i], &added, hooks);
        // Lets the progress window repaint, but also runs other handlers. Unloading the library
        // during the import sets current to null, hence the test before current is used again.
        QCoreApplication::processEvents();
        if (!current)
            return; // the library went while events ran
        if (current->PendingSize() > kPendingBeforeSave)
            current->Save();
    }
    progress.setValue(paths.size());
    if (current->HasPending())
        current->Save();
    // A single import adds just its own row and scrolls to it; added stays empty if nothing went
    // in, and then the list is left alone. Several files refill the whole list instead.
    if (paths.size() == 1) {
        if (!added.isEmpty())
            AddContentItem(current, current->IndexOf(added), true);
    } else {
        FillContentList();
    }
}

void ArtBrowser::on_pbDeleteGraphic_clicked()
{
    DeleteSelectedGraphics(keyboardModifiers ? keyboardModifiers() : QApplication::keyboardModifiers());
}

void ArtBrowser::DeleteSelectedGraphics(Qt::KeyboardModifiers modifiers)
{
    // This list is a copy, so deleting items in the loop below doesn't disturb the iteration.
    const QList<QListWidgetItem *> selected = lwContent->selectedItems();
    if (!current || selected.isEmpty())
        return;
    if (!(modifiers & Qt::ControlModifier)) {
        QString text;
        if (selected.size() == 1) {
            const ArtLibraryEntry *e = current->EntryAt(lwContent->row(selected.first()));
            if (!e)
                return;
            text = QCoreApplication::translate("ArtBrowser", "Are you sure you want to delete '%1' from the library?").arg(e->name);
        } else {
            text = QCoreApplication::translate("ArtBrowser", "Are you sure you want to delete the selected graphics from the library?");
        }
        if (!AskYesNo(QCoreApplication::translate("ArtBrowser", "Delete Graphic?"), text, true, false))
            return;
    }
    for (QListWidgetItem *item : selected) {
        // The row is asked for anew each time because every deletion shifts the ones below. With
        // rows 2 and 5 selected, removing 2 moves the other to row 4 in both the list and the
        // library, and 4 is what RemoveEntry must get.
        const int row = lwContent->row(item);
        if (current->RemoveEntry(row)) {
            current->Save();
            // takeItem hands the item over to the caller, so it has to be deleted here. When
            // RemoveEntry refuses, the row stays and list and library still match.
            delete lwContent->takeItem(row);
        }
    }
}

void ArtBrowser::on_lwContent_customContextMenuRequested(const QPoint &pos)
{
    QMenu menu(this);
    const bool graphics = !lwContent->selectedItems().isEmpty();
    QAction *add = menu.addAction(QCoreApplication::translate("ArtBrowser", "Add Selection to Library"));
    add->setEnabled(selectedShapes && !selectedShapes().isEmpty());
    QAction *rename = menu.addAction(QCoreApplication::translate("ArtBrowser", "Rename"));
    rename->setEnabled(graphics);
    menu.addSeparator();
    QAction *remove = menu.addAction(QCoreApplication::translate("ArtBrowser", "Delete"));
    remove->setEnabled(graphics);
    connect(add, &QAction::triggered, this, &ArtBrowser::on_pbImportFromProject_clicked);
    connect(rename, &QAction::triggered, this, [this] {
        if (!lwContent->selectedItems().isEmpty())
            RenameGraphic(lwContent->selectedItems().first());
    });
    // Goes through the button's slot, so holding Control while choosing Delete skips the question
    // here too.
    connect(remove, &QAction::triggered, this, &ArtBrowser::on_pbDeleteGraphic_clicked);
    // The position arrives in the viewport's coordinates, not those of the list's frame.
    const QPoint global = lwContent->viewport()->mapToGlobal(pos);
    // The menu lives on the stack, so a runMenu hook has to finish with it before returning, as
    // exec does.
    if (runMenu)
        runMenu(menu, global);
    else
        menu.exec(global);
}

// The entry is found through the row's text, which therefore has to equal the entry's name. The
// item is deleted on success, so a caller must not use it afterwards.
void ArtBrowser::RenameGraphic(QListWidgetItem *item)
{
    if (!current || !item)
        return;
    QString name = item->text();
    if (!AskGraphicName(QCoreApplication::translate("ArtBrowser", "Enter a name for your graphic"), QCoreApplication::translate("ArtBrowser", "Name:"), ArtLibrary::kNameUnits, name))
        return;
    // A change of letter case alone counts as taken.
    if (current->IndexOf(name) >= 0)
        return;
    int newIndex = -1;
    if (!current->RenameEntry(current->IndexOf(item->text()), name, &newIndex))
        return;
    current->Save();
    // Renaming can move the entry, so the row is taken out and built again at the index
    // RenameEntry reported.
    delete lwContent->takeItem(lwContent->row(item));
    AddContentItem(current, newIndex, true);
    lwContent->setCurrentRow(newIndex);
}

// Handles Delete pressed in the graphics list and swallows the key. The modifiers come from the
// event itself, so Ctrl+Delete removes without asking.
bool ArtBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lwContent && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedGraphics(static_cast<QKeyEvent *>(event)->modifiers());
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

// pos is in the dock's coordinates, and mapFrom requires widget to be a descendant of the dock.
bool ArtBrowser::OverWidget(const QWidget *widget, const QPoint &pos) const
{
    return widget->rect().contains(widget->mapFrom(this, pos));
}

void ArtBrowser::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (DebugLogging)
        for (const QString &format : data->formats())
            qCDebug(lcKerfXpert).noquote() << format;
    // Entering only settles whether the kind of data is of interest. Where it may land is decided
    // on each move, and there rows without URLs are turned down.
    if ((data->hasFormat(QLatin1String(kItemListMime)) && event->source() == lwContent) || data->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ArtBrowser::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Files may go on the library tree at any time, but on the graphics list only while a library
    // is current to receive them.
    if (data->hasUrls()
        && ((current && OverWidget(lwContent, event->pos())) || OverWidget(twLibs, event->pos()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

void ArtBrowser::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(QLatin1String(kItemListMime)) || !data->hasUrls())
        return;
    QStringList local;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            local << url.toLocalFile();
    // The target picks which files count. Dropping "a.svg" and "b.kxart" on the graphics list
    // imports only the first; on the library tree it opens only the second.
    if (OverWidget(lwContent, event->pos())) {
        QStringList artwork;
        for (const QString &file : local)
            if (!IsLibraryFile(file))
                artwork << file;
        ImportFiles(artwork);
    } else if (OverWidget(twLibs, event->pos())) {
        QStringList libraries;
        for (const QString &file : local)
            if (IsLibraryFile(file))
                libraries << file;
        OpenLibraries(libraries, true);
    }
    event->acceptProposedAction();
}
