// Clipboard, import and export, the edit commands of the Edit menu, shape locks and images.
#include "ui/mainwindow/EditController.h"

#include "core/base/FileRead.h"
#include "core/base/ThreadedBlocks.h"
#include "core/base/LaserEvent.h"
#include "core/base/GlobalFlags.h"
#include "core/document/MainWindowCore.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoSnapshot.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathBounds.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TextShape.h"
#include "core/document/LayerTables.h"
#include "core/shapes/ShapeCloner.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/state/AppState.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "translators/ExportFormat.h"
#include "translators/ImportProgress.h"
#include "translators/Translator.h"
#include "translators/TranslatorRegistry.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/UITool.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/FocusedNumberText.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionAnalysis.h"
#include "ui/mainwindow/SelectionLinks.h"
#include "ui/mainwindow/ShapesClipboardData.h"
#include "ui/widgets/AfterPaint.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QProgressDialog>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

// CanPaste offers these two formats and PasteMimeData reads them, so a format added to one belongs
// in the other as well.
const char kSvgMime[] = "image/svg+xml";
const char kIllustratorMime[] = "ADOBE AI3";

// Text that is an SVG document: an svg start tag with attributes and the SVG namespace.
bool LooksLikeSvg(const QString &text)
{
    // Static, so the pattern is compiled once rather than for each paste.
    static const QRegularExpression svgNamespace(
        QStringLiteral("xmlns\\s*=\\s*[\"']http://www\\.w3\\.org/2000/svg[\"']"));
    // The cheap tests run before the pattern. The svg tag may follow an XML declaration, but the
    // text has to begin with '<', so callers trim it first. A bare "<svg>" without attributes does
    // not pass.
    return text.size() >= 11 && text.startsWith(QLatin1Char('<')) && text.contains(QLatin1String("<svg "))
           && text.contains(svgNamespace);
}

// Copies the pointers, not the shapes, so the list survives a change of selection but not the
// deletion of a shape.
std::vector<Shape *> ToVector(const QVector<Shape *> &shapes)
{
    return std::vector<Shape *>(shapes.begin(), shapes.end());
}

// Looks at the first selected shape alone: a bitmap selected second gives null. The type test is
// what makes the cast valid.
BitmapShape *FirstSelectedBitmap(MainWindowCore &core)
{
    const QVector<Shape *> &shapes = core.Selection().Shapes();
    if (shapes.isEmpty() || shapes.first()->Type() != Shape::Type_Bitmap)
        return nullptr;
    return static_cast<BitmapShape *>(shapes.first());
}

// Goes by the formats on offer and decodes nothing, so true does not promise a paste;
// PasteMimeData can still fail on the content.
bool CanPaste(const QMimeData *data)
{
    return data
           && (data->hasImage() || data->hasFormat(QLatin1String(kShapeListMimeType)) || data->hasText()
               || data->hasFormat(QLatin1String(kSvgMime)) || data->hasFormat(QLatin1String(kIllustratorMime))
               || data->hasUrls());
}

// The undo and redo keys in a number field of the window: the field keeps them while it
// has typing of its own to take back; otherwise they go on to the Edit menu's actions.
class FieldUndoFilter : public QObject
{
public:
    // The window is also the parent, so the filter is deleted with it.
    explicit FieldUndoFilter(QWidget *window) : QObject(window), window(window) {}

    // Qt asks the focused widget with ShortcutOverride before it runs a shortcut, and a line edit
    // claims undo and redo by accepting that event. Here the event is left unaccepted and kept
    // from the field, so the key goes on to the menu's action.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, so it is called for every event of every object. The type
        // test comes first for that reason, and the widget test has to precede the cast below.
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        if (!undo && !key->matches(QKeySequence::Redo))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // Fields in dialogs and other windows keep their own handling.
        if (widget->window() != window)
            return false;
        // The event may arrive at the spin box or at the line edit inside it, so both are traced
        // to the same edit. A line edit outside a spin box leaves this null and is not interfered
        // with.
        QLineEdit *edit = nullptr;
        if (auto *box = qobject_cast<QAbstractSpinBox *>(widget))
            edit = box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        else if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            edit = qobject_cast<QLineEdit *>(widget);
        // Undo and redo are judged separately: a field with typing to undo but nothing to redo
        // keeps the undo key and passes the redo key on.
        if (!edit || (undo ? edit->isUndoAvailable() : edit->isRedoAvailable()))
            return false;
        event->ignore();
        return true;
    }

private:
    QWidget *window;
};

} // namespace

namespace {

// Bitmaps keep their pixels in their project's registry, so they are read again, not copied.
bool HoldsBitmap(Shape *shape)
{
    if (shape->Type() == Shape::Type_Bitmap)
        return true;
    // Groups may hold groups, so the search goes down until a bitmap is found at any depth.
    if (shape->Type() == Shape::Type_Group)
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child; child = GroupShape::NextSibling(child))
            if (HoldsBitmap(child))
                return true;
    return false;
}

} // namespace

EditController::~EditController()
{
    // A clipboard manager asks the X11 clipboard's owner for its data as it quits.
    if (auto *own = dynamic_cast<ShapesClipboardData *>(systemClipboardData.data());
        own && QApplication::clipboard()->mimeData() == own)
        own->Settle(QGuiApplication::platformName() == QLatin1String("xcb"));
    // Destroying a std::thread that is still joinable ends the program, so the release is waited
    // for.
    if (releasing.joinable())
        releasing.join();
    // The hook holds a pointer to this object, so it is taken back first. Commands whose delayed
    // deletion has not run yet are then deleted directly.
    ProgramUndoStack().SetDiscardHook(nullptr);
    ProgramUndoStack().DeleteDiscarded();
    ClearInternalClipboard();
    DropReadAside();
}

// Discards what CanImportFile read. It may be called with nothing held, since deleting null does
// nothing.
void EditController::DropReadAside()
{
    // The shape goes before its project and while that project is current. The scope ends with
    // this block, so the project is no longer current when it is deleted.
    if (asideProject) {
        CurrentProjectScope scope(asideProject);
        delete asideShape;
    }
    delete asideProject;
    asideProject = nullptr;
    asideShape = nullptr;
    // An empty path keeps ImportFile from matching a file to a read that is gone.
    asidePath.clear();
}

void EditController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    // To wire a further command to its action, add a row here; the loop below connects them all. A
    // second call would make each command run twice.
    const std::pair<QAction *, void (EditController::*)()> actions[] = {
        {f.actionImport, &EditController::on_actionImport_triggered},
        {f.actionExport, &EditController::on_actionExport_triggered},
        {f.actionUndo, &EditController::on_actionUndo_triggered},
        {f.actionRedo, &EditController::on_actionRedo_triggered},
        {f.actionCut, &EditController::on_actionCut_triggered},
        {f.actionCopy, &EditController::on_actionCopy_triggered},
        {f.actionPaste, &EditController::on_actionPaste_triggered},
        {f.actionPaste_in_place, &EditController::on_actionPaste_in_place_triggered},
        {f.actionDelete, &EditController::on_actionDelete_triggered},
        {f.actionDuplicate, &EditController::on_actionDuplicate_triggered},
        {f.actionGroup, &EditController::on_actionGroup_triggered},
        {f.actionUngroup, &EditController::on_actionUngroup_triggered},
        {f.actionZoom_In, &EditController::on_actionZoom_In_triggered},
        {f.actionZoom_Out, &EditController::on_actionZoom_Out_triggered},
        {f.actionZoom_to_Page, &EditController::on_actionZoom_to_Page_triggered},
        {f.actionLock_Selected_Shapes, &EditController::on_actionLock_Selected_Shapes_triggered},
        {f.actionUnlock_Selected_Shapes, &EditController::on_actionUnlock_Selected_Shapes_triggered},
        {f.actionRefresh_Image, &EditController::on_actionRefresh_Image_triggered},
        {f.actionReplace_Image, &EditController::on_actionReplace_Image_triggered},
        {f.actionReplace_Image_To_Fit, &EditController::on_actionReplace_Image_To_Fit_triggered},
    };
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
    // The commands a push takes off the redo list (an undone paste and its copies) are
    // deleted once the frame that shows the push is on screen.
    ProgramUndoStack().SetDiscardHook([this] { AfterFrame([] { ProgramUndoStack().DeleteDiscarded(); }); });
}

void EditController::AfterFrame(std::function<void()> step)
{
    AfterPaint::Schedule(canvasCtx.Canvas(), std::move(step), FrameFallbackMs, this);
}

// Goes on the application because the key events are sent to the fields themselves, not to the
// window. Each call adds another filter, so it is called once.
void EditController::SetupFieldUndo()
{
    qApp->installEventFilter(new FieldUndoFilter(&ctx.Window()));
}

// --- import and export ---

Shape *EditController::ReadImportFile(const QString &path, Project &project, QString *error)
{
    // Takes one of three ways: an image becomes a bitmap, a project file a group, and the rest
    // goes through a translator. The caller owns the shape returned. With null, an empty error
    // means that the user has been told already or has cancelled, and a text is for the caller to
    // show.
    const QFileInfo info(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("The file '%1' could not be opened").arg(path);
        return nullptr;
    }
    // Images are no translator's: they become a bitmap on the current image layer.
    if (IsImageFile(path)) {
        // The header is enough for canRead() and size(), so a file that is no image is turned away
        // before any bitmap is made.
        QImageReader reader(&file);
        if (!reader.canRead()) {
            *error = tr("'%1' is not an image that could be read: %2").arg(info.fileName(), reader.errorString());
            return nullptr;
        }
        // A size the bitmap refuses is reported by it; any other failure is said here.
        const bool sizeAllowed = ImageSizeAllowed(reader.size());
        // LoadImageFile opens the file itself from its path.
        file.close();
        auto bitmap = std::make_unique<BitmapShape>();
        // Until release() the unique_ptr owns the bitmap, so a failed load deletes it.
        bitmap->cutSetting = CurrentCutSetting(true);
        if (bitmap->LoadImageFile(path, &project))
            return bitmap.release();
        // ImportFile shows no box for an empty error, so a size that was already reported is not
        // reported twice.
        if (sizeAllowed)
            *error = tr("'%1' holds an image that could not be decoded").arg(info.fileName());
        else
            error->clear();
        return nullptr;
    }
    // Lower case, so that "DXF" and "dxf" find the same translator and limit.
    const QString suffix = info.suffix().toLower();
    const bool projectFile = suffix == QLatin1String("kxpt") || suffix == QLatin1String("kxpt2")
                         || suffix == QLatin1String("kxptx");
    // A null translator is an error for other files only; project files are read by
    // ImportProjectAsGroup below.
    std::unique_ptr<Translator> translator(projectFile ? nullptr : CreateTranslatorForExtension(suffix, TranslatorImport));
    if (!projectFile && !translator) {
        *error = UnknownExtensionMessage(suffix, path);
        return nullptr;
    }
    // Some formats are read from the file as the reader goes; their limit is on the file.
    const bool streamed = translator && ImportReadsAsItGoes(suffix);
    QByteArray bytes;
    if (streamed && file.size() > ImportByteLimit(suffix)) {
        *error = FileTooLargeText(path, file.size(), ImportByteLimit(suffix));
        return nullptr;
    }
    // Reads the whole file within the limit. For a streamed format bytes stays empty, which is why
    // the test for an empty file asks the file's size in that case.
    if (!streamed && !ReadFileWithin(file, ImportByteLimit(suffix), bytes, error))
        return nullptr;
    if (streamed ? file.size() == 0 : bytes.isEmpty()) {
        *error = tr("'%1' is empty").arg(info.fileName());
        return nullptr;
    }
    file.close();
    if (projectFile)
        return ImportProjectAsGroup(bytes, project, error);
    // A read that takes longer than a moment shows how far it has come and may be cancelled;
    // a cancelled one gives nothing, so the design stays as it was. The dialog is made with the
    // first report: readers that report nothing show none.
    std::unique_ptr<QProgressDialog> dialog;
    ImportProgress progress([this, &dialog, &info](qint64 done, qint64 total) {
        if (!dialog) {
            dialog = std::make_unique<QProgressDialog>(tr("Importing '%1'...").arg(info.fileName()), tr("Cancel"),
                                                       0, 1000, Parent());
            // Window modal, so the design cannot be edited while the reader is halfway; for a
            // modal dialog setValue also handles pending events, which is how a click on Cancel
            // gets through.
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(importProgressDelay);
            // Otherwise the dialog would reset and close itself on reaching 1000, though the
            // reader may still be at work or report again.
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
        }
        // While the dialog lets the window paint, it shows its own project, not the one read into.
        CurrentProjectScope shown(docCtx.Core().project);
        // Progress is scaled to thousandths: 300 of 1200 bytes gives 250. A total of 0 is taken as
        // 1 to avoid dividing by zero, and the clamp holds reports that run past the total.
        dialog->setValue(int(std::clamp<qint64>(1000 * done / std::max<qint64>(total, 1), 0, 1000)));
        return !dialog->wasCanceled();
    });
    translator->SetProgress(&progress);
    std::unique_ptr<Shape> shape;
    if (streamed) {
        // The file is opened anew through ProgressFile, which reports to progress as the
        // translator reads.
        ProgressFile reading(path, progress);
        if (!reading.open(QIODevice::ReadOnly)) {
            *error = tr("The file '%1' could not be opened").arg(path);
            return nullptr;
        }
        shape.reset(translator->ImportFrom(reading));
    } else {
        shape.reset(translator->Import(bytes.constData(), bytes.size()));
    }
    // Removed before the outcome is handled, so no later message has to compete with it.
    dialog.reset();
    // Tested before the shape, because a cancelled reader may still return part of a drawing; the
    // unique_ptr deletes that. The cleared error keeps ImportFile from showing a failure, and the
    // status line tells of it instead.
    if (progress.Cancelled()) {
        error->clear();
        statusCtx.SetStatusText(tr("Import of '%1' cancelled").arg(info.fileName()), false);
        return nullptr;
    }
    if (!shape)
        *error = tr("'%1' holds nothing that could be imported").arg(info.fileName());
    return shape.release();
}

// A file that passes the first checks is read completely into asideProject. Shape and path are
// kept so that the ImportFile of an Open can copy the shapes instead of reading again; the next
// import or DropReadAside discards them.
bool EditController::CanImportFile(const QString &path, QString *error)
{
    // Decided from the registry, the size and the first bytes; the import itself runs once.
    error->clear();
    const QFileInfo info(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("The file '%1' could not be opened").arg(path);
        return false;
    }
    if (IsImageFile(path)) {
        // peek() leaves the position at the start, so the reader after it sees the whole file.
        const QByteArray head = file.peek(65536);
        QImageReader reader(&file);
        if (!reader.canRead()) {
            *error = tr("'%1' is not an image that could be read: %2").arg(info.fileName(), reader.errorString());
            return false;
        }
        // Returns with error empty, as the size has been reported by this call.
        if (BitmapShape::ReportImageTooLarge(AnnouncedImageSize(head)))
            return false;
        // Decoded aside too: a damaged image must not cost the open project.
    } else {
        const QString suffix = info.suffix().toLower();
        // Project files have no entry in the registry, so their suffixes are let through by name.
        if (!FindTranslatorDescriptor(suffix, TranslatorImport) && suffix != QLatin1String("kxpt")
            && suffix != QLatin1String("kxpt2") && suffix != QLatin1String("kxptx")) {
            *error = UnknownExtensionMessage(suffix, path);
            return false;
        }
        if (file.size() > ImportByteLimit(suffix)) {
            *error = FileTooLargeText(path, file.size(), ImportByteLimit(suffix));
            return false;
        }
        const QByteArray head = file.peek(4096);
        // A file of blanks counts as empty if it fits into the 4096 bytes looked at; a longer one
        // is left to the reader to judge.
        if (head.isEmpty() || (file.size() <= head.size() && head.trimmed().isEmpty())) {
            *error = tr("'%1' is empty").arg(info.fileName());
            return false;
        }
    }
    file.close();
    // Read into a project of its own, so that nothing of the current one changes.
    DropReadAside();
    asideProject = new Project;
    // Code that asks for the current project during the read gets the separate one until this
    // function returns.
    CurrentProjectScope scope(asideProject);
    // An error raised by the reader ends up as text in error and leaves asideShape null.
    GuardFileOperation(tr("Reading '%1'").arg(info.fileName()), [&] {
        asideShape = ReadImportFile(path, *asideProject, error);
        return asideShape != nullptr;
    }, error);
    // Set after success only, so a failed read cannot be matched by ImportFile. Its project stays
    // until the next DropReadAside.
    if (asideShape)
        asidePath = path;
    return asideShape != nullptr;
}

// False means that an import failed or there is no project. Opening the file instead and
// cancelling the question both return true, so a caller cannot take true to mean that shapes were
// added.
bool EditController::ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen)
{
    Project *project = CurrentProject();
    if (!project)
        return false;
    const QFileInfo info(path);
    // A project file into an empty design was most likely meant to be opened.
    if (info.suffix() == QLatin1String("kxpt") && project->ShapeCount() == 0 && !fromOpen) {
        // Answer 0 opens the file as a project, 1 leaves everything as it was, and 2 goes on to
        // the import below.
        const int answer = AskThreeWay(
            tr("Import %1 Project?").arg(QStringLiteral("KerfXpert")),
            tr("You are about to import the vectors from another %1 project into your\nempty project. "
               "This will lose the cut settings and import ONLY the shapes.\nDid you mean to 'Open' "
               "the project file instead?")
                .arg(QStringLiteral("KerfXpert")),
            tr("&Open"), tr("Cancel"), tr("&Import"), 0);
        if (answer == 0) {
            fileCtx->OpenProject(path, true, true);
            return true;
        }
        if (answer == 1)
            return true;
    }
    QString error;
    Shape *shape = nullptr;
    bool returned = false; // false when the reader raised an error instead
    GuardFileOperation(tr("Importing '%1'").arg(info.fileName()), [&] {
        // An Open has read the file already: its shapes are copied into this project.
        if (fromOpen && asideShape && asidePath == path && !HoldsBitmap(asideShape))
            shape = asideShape->Clone();
        else
            shape = ReadImportFile(path, *project, &error);
        // Reached even when the read gave no shape, so that an ordinary failure is told from a
        // raised error.
        returned = true;
        return shape != nullptr;
    }, &error);
    // Comes after the copy above, which needs the shape it deletes. It runs for every import, so a
    // read kept aside is used at most once.
    DropReadAside();
    // Three outcomes: a raised error gets the crash message, an error text gets a box with a
    // fitting title, and an empty text gets none.
    if (!shape) {
        if (!returned)
            AskYesNo(tr("Import Crash"),
                     tr("The import failed spectacularly.\nThe crash has been averted, but we recommend "
                        "that you save and restart %1.")
                             .arg(QStringLiteral("KerfXpert"))
                         + QStringLiteral("\n\n") + error,
                     false, true);
        else if (!error.isEmpty())
            AskYesNo(error == UnknownExtensionMessage(info.suffix().toLower(), path) ? tr("Open failed") : tr("Import failed"),
                     error, false, true);
        return false;
    }
    // Without preferences, groups are dissolved and the imported shapes are selected.
    const Prefs *prefs = Prefs::Singleton();
    const bool keepGroups = prefs && prefs->GroupImportedShapes;
    const bool selectImported = !prefs || prefs->SelectImportedShapes;
    // Shift keeps the file's own coordinates.
    if (std::isfinite(position.x) && std::isfinite(position.y) && !(ctx.KeyboardModifiers() & Qt::ShiftModifier))
        shape->MoveCentreTo(position);
    // A group of one is its one shape.
    if (keepGroups && shape->IsGroup()) {
        auto *group = static_cast<GroupShape *>(shape);
        if (group->children.head && !group->children.head->next) {
            auto *child = static_cast<Shape *>(group->children.head);
            // The order matters: the child leaves the group, then takes over the group's transform
            // so that it stays in place, and only then is the group deleted.
            group->RemoveChild(child, false);
            child->SetXForm(XForm::Multiply(child->xform, group->xform));
            delete group;
            shape = child;
        }
    }
    if (withUndo) {
        const QString name = tr("Import %1").arg(info.completeBaseName());
        // The scope joins the pushes into one undo step, so a single Undo takes back the import
        // together with its selection and ungrouping.
        UndoGroupScope scope(ProgramUndoStack(), name);
        ProgramUndoStack().Push(new UndoImportShape(shape, name, nullptr));
        if (selectImported)
            ProgramUndoStack().Push(new UndoChangeSelection(shape));
        if (shape->IsGroup() && !keepGroups)
            ProgramUndoStack().Push(new UndoUngroupShapes({shape}, selectImported));
    } else {
        project->AddShape(shape, true);
        docCtx.Core().SetSelection({});
        // Applied, not recorded: the dissolved group goes with the command.
        if (shape->IsGroup()) {
            const UndoUngroupShapes applied({shape}, false);
        }
    }
    // Runs once the shapes have their final place in the project, whether recorded or not. Failed
    // imports have returned before this and send no events.
    project->UpdatePathShapeRefs();
    SendLaserEvent(LE_ShapesChanged);
    SendLaserEvent(LE_LayersInUseChanged);
    return true;
}

// Uses the centre of the work area, where the Import action uses the centre of the current view.
void EditController::ImportFileAtCentre(const QString &path)
{
    ImportFile(path, canvasCtx.WorkAreaCentre(), true, false);
}

// Asking for the selection with nothing selected exports the whole project.
bool EditController::ExportFile(const QString &path, bool selectionOnly)
{
    Project *project = CurrentProject();
    if (!project)
        return false;
    std::vector<Shape *> shapes;
    if (selectionOnly && !docCtx.Core().Selection().IsEmpty())
        shapes = ToVector(docCtx.Core().Selection().Shapes());
    else
        for (MinNode *n = project->shapes.head; n; n = n->next)
            shapes.push_back(static_cast<Shape *>(n));
    // The path's suffix alone decides the format, so the caller has to complete the path first.
    std::unique_ptr<Translator> translator(
        CreateTranslatorForExtension(QFileInfo(path).suffix(), TranslatorExport));
    if (!translator) {
        AskYesNo(tr("Export failed"), tr("No exporter writes '%1' files").arg(QFileInfo(path).suffix()),
                 false, true);
        return false;
    }
    QString error;
    if (!ExportShapesToFile(*translator, shapes, path, &error)) {
        AskYesNo(tr("Export failed"), error, false, true);
        return false;
    }
    return true;
}

void EditController::on_actionImport_triggered()
{
    Prefs *prefs = Prefs::Singleton();
    int index = 0;
    const QStringList paths =
        choiceCtx.ChooseFiles(tr("Import a file"), ImportFileFilters(), index, prefs ? prefs->LastImportPath : QString());
    if (paths.isEmpty())
        return;
    // The folder of the first file is remembered before the imports run, so it is kept even if
    // they fail.
    if (prefs)
        prefs->LastImportPath = QFileInfo(paths.first()).absolutePath();
    // Each file is its own undo step, placed at the centre of the view.
    const Point2 centre = canvasCtx.Canvas().ScreenToWorld(canvasCtx.Canvas().rect().center());
    // The results are not looked at: a file that fails shows its own message and the remaining
    // ones are still imported.
    for (const QString &path : paths)
        ImportFile(path, centre, true, false);
}

void EditController::on_actionExport_triggered()
{
    canvasCtx.Canvas().setFocus();
    Project *project = CurrentProject();
    if (!project)
        return;
    const bool selected = !docCtx.Core().Selection().IsEmpty();
    QVector<Shape *> shapes;
    if (selected)
        shapes = docCtx.Core().Selection().Shapes();
    else
        for (MinNode *n = project->shapes.head; n; n = n->next)
            shapes << static_cast<Shape *>(n);
    QStringList filters = TranslatorExportFilters();
    // The pixel formats are offered for exactly one bitmap, whether it was selected or is the
    // project's only shape.
    const bool oneBitmap = shapes.size() == 1 && shapes.first()->Type() == Shape::Type_Bitmap;
    if (oneBitmap)
        filters << tr("PNG file (*.png)") << tr("JPG file (*.jpg)") << tr("BMP file (*.bmp)");
    Prefs *prefs = Prefs::Singleton();
    // -1 when the last type is not on offer this time, for example a PNG filter remembered from a
    // bitmap while vectors are exported now.
    int index = prefs ? int(filters.indexOf(prefs->LastExportType)) : -1;
    QString folder = prefs ? prefs->LastExportPath : QString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = choiceCtx.ChooseFile(selected ? tr("Export selected vectors to file") : tr("Export project vectors to file"),
                                  filters, index, folder, QString(), true);
    if (path.isEmpty())
        return;
    // value() gives an empty string for an index out of range, in which case no suffix can be
    // taken from the filter below.
    const QString filter = filters.value(index);
    if (prefs) {
        prefs->LastExportPath = QFileInfo(path).absolutePath();
        prefs->LastExportType = filter;
    }
    QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) {
        // "Name (*.ext)": the filter's one extension.
        const int open = filter.indexOf(QLatin1String("(*."));
        // In "PNG file (*.png)" the bracket opens at 9 and closes at 15, so three characters from
        // 12 on are taken: "png".
        const int close = open < 0 ? -1 : filter.indexOf(QLatin1Char(')'), open);
        if (close > open) {
            suffix = filter.mid(open + 3, close - open - 3);
            // A name typed as "part." already has its dot and becomes "part.png", not "part..png".
            if (!path.endsWith(QLatin1Char('.')))
                path += QLatin1Char('.');
            path += suffix;
        }
    }
    const QString lower = suffix.toLower();
    if (lower != QLatin1String("jpg") && lower != QLatin1String("png") && lower != QLatin1String("bmp")) {
        // Passing true is right for both cases, since ExportFile falls back to all shapes when
        // nothing is selected, as the list above does.
        ExportFile(path, true);
        return;
    }
    if (!oneBitmap)
        return;
    auto *bitmap = static_cast<BitmapShape *>(shapes.first());
    // A bitmap without its pixels has nothing to save.
    if (!bitmap->sourceImage)
        return;
    // Rows are stored bottom-up: an unmirrored export flips them.
    const XForm full = bitmap->parent ? XForm::Multiply(bitmap->xform, bitmap->parent->FullTransform()) : bitmap->xform;
    float rotation = 0, shear = 0;
    Point2 translation, scale;
    XForm::Decompose(full, rotation, translation, scale, shear);
    // Mirroring in the preferences turns the sign round, so it cancels a mirroring of the shape
    // itself. Of the decomposed transform only the signs of the scale are used; the pixels are
    // saved unrotated and in their stored size.
    if (prefs && prefs->MirrorX)
        scale.x = -scale.x;
    if (prefs && prefs->MirrorY)
        scale.y = -scale.y;
    // With both scales positive the call is mirrored(false, true), which turns the stored rows
    // upright. A negative y scale means they are to appear flipped, so the rows are written as
    // stored.
    const QImage image = bitmap->sourceImage->mirrored(scale.x < 0, scale.y >= 0);
    if (!image.save(path))
        statusCtx.SetStatusText(tr("The image could not be written to %1").arg(QDir::toNativeSeparators(path)), true);
}

// --- clipboard ---

void EditController::CopySelection()
{
    Project *project = CurrentProject();
    if (!project || docCtx.Core().Selection().IsEmpty())
        return;
    if (!UsesSystemClipboard()) {
        ClearInternalClipboard();
        // Clones, so later edits or deletion of the originals do not reach the clipboard. They
        // belong to this object until ClearInternalClipboard deletes them.
        for (Shape *s : docCtx.Core().Selection().Shapes())
            internalClipboard << s->Clone();
        UpdatePasteActions();
        return;
    }
    // The document is written when first asked for, from copies taken now; a selection
    // whose document carries more than its shapes is written at once.
    const std::vector<Shape *> shapes = ToVector(docCtx.Core().Selection().Shapes());
    // Goes to the clipboard in either form, and QClipboard then owns it.
    QMimeData *data = nullptr;
    if (std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(*project, shapes)) {
        data = new ShapesClipboardData(std::move(snapshot));
    } else {
        data = new QMimeData;
        data->setData(QLatin1String(kShapeListMimeType), WriteShapesDocumentBytes(*project, shapes));
    }
    // The clipboard deletes the data it held; a large document of an earlier copy is let go
    // on another thread.
    QClipboard *clipboard = QApplication::clipboard();
    QByteArray previous;
    std::unique_ptr<ShapesSnapshot> previousSnapshot;
    // Another program may have taken the clipboard since the last copy, so what it holds is
    // compared with the data put there by this object before anything is taken from it.
    if (systemClipboardData && clipboard->mimeData() == systemClipboardData) {
        auto *own = dynamic_cast<ShapesClipboardData *>(systemClipboardData.data());
        // An earlier copy is of one of two kinds. A snapshot is taken out whole, along with any
        // document bytes it holds. Plain data gives its byte array, which shares the memory, so
        // that memory outlives the deletion of the data object.
        if (own && own->Snapshot()) {
            previousSnapshot = own->TakeSnapshot();
            previous = previousSnapshot->TakeBytes();
        } else if (!own) {
            previous = systemClipboardData->data(QLatin1String(kShapeListMimeType));
        }
    }
    // Deletes the previous data, so whatever is to be released later has to be out of it by now.
    clipboard->setMimeData(data);
    systemClipboardData = data;
    // From 1 MiB upwards the bytes are freed on a thread; smaller ones go at the end of this
    // function.
    if (previous.size() >= (1 << 20)) {
        // Assigning to a std::thread that is still joinable ends the program, so an earlier
        // release is finished first.
        if (releasing.joinable())
            releasing.join();
        // The bytes are moved in, leaving no reference here; the thread holds the last one and
        // does the freeing.
        releasing = std::thread([bytes = std::move(previous)]() mutable { bytes = QByteArray(); });
    }
    // The earlier copy's shapes go once the frame of this edit (a cut) is on screen.
    if (previousSnapshot)
        AfterFrame([held = std::shared_ptr<ShapesSnapshot>(std::move(previousSnapshot))]() mutable {
            // Lets the shapes go when the step runs. They are held by a shared_ptr because a
            // std::function has to be copyable, which a captured unique_ptr would prevent.
            held.reset();
        });
    // The selection stays as it was: only what can be pasted changed.
    UpdatePasteActions();
}

void EditController::CutSelection()
{
    if (docCtx.Core().Selection().IsEmpty())
        return;
    // Asked before the copy, so a refused cut leaves the clipboard as it was. DeleteSelection asks
    // again for callers that come to it directly.
    if (!ToolAllowsChange(tr("Finish or cancel the current tool before Cut")))
        return;
    // The copy has to come first, as the delete empties the selection.
    CopySelection();
    DeleteSelection(true);
}

void EditController::DeleteSelection(bool cut)
{
    if (docCtx.Core().Selection().IsEmpty() || !CurrentProject())
        return;
    if (!ToolAllowsChange(cut ? tr("Finish or cancel the current tool before Cut")
                              : tr("Finish or cancel the current tool before Delete")))
        return;
    // A copy of the list, because the next line empties the selection it comes from.
    const QVector<Shape *> shapes = docCtx.Core().Selection().Shapes();
    docCtx.Core().SetSelection({});
    // The record sees the locked shapes it leaves as it walks the list.
    auto *record = new UndoDeleteShapes(shapes, cut);
    // Read before the push, which hands the record to the undo stack.
    const bool locked = record->lockedLeft;
    ProgramUndoStack().Push(record);
    canvasCtx.Canvas().update();
    Prefs *prefs = Prefs::Singleton();
    // Shown once: the preference is switched off after the message. The unlocked shapes have been
    // deleted by then.
    if (locked && prefs && prefs->ShowLockedShapesWarning) {
        AskYesNo(tr("Locked shapes"),
                 tr("Some shapes in your selection are locked.\nTo delete, select the shapes, right-click, "
                    "choose 'Unlock Selected Shapes'\nThen you can delete them as usual."),
                 false, true);
        prefs->ShowLockedShapesWarning = false;
    }
}

bool EditController::UsesSystemClipboard()
{
    const Prefs *prefs = Prefs::Singleton();
    // Without preferences the system clipboard is used.
    return !prefs || prefs->UseSystemClipboard;
}

void EditController::ClearInternalClipboard()
{
    qDeleteAll(internalClipboard);
    internalClipboard.clear();
}

// Returns true when something was pasted or typed. atCursor separates Paste from Paste in Place.
bool EditController::PasteClipboard(bool atCursor)
{
    // The text tool types the clipboard's text into the text it edits.
    if (toolCtx.ToolMode() == CanvasTool::Text) {
        const QString text = QApplication::clipboard()->text();
        // If the tool does not take the text, the ordinary paste goes on below.
        if (!text.isEmpty() && canvasCtx.Canvas().TextToolInput(text))
            return true;
    }
    if (!UsesSystemClipboard()) {
        if (internalClipboard.isEmpty() || !CurrentProject())
            return false;
        // The command adds copies, so the clipboard can be pasted again.
        Point2 offset(atCursor ? 5.0f : 0.0f, 0.0f);
        Rect2 bounds;
        const QPoint local = ctx.Form().ewEdit->mapFromGlobal(QCursor::pos());
        // Over the canvas the copies are centred on the pointer: bounds centred at (20, 10) with
        // the pointer at (50, 40) give an offset of (30, 30). Elsewhere a paste at the cursor
        // shifts them 5 to the right, which keeps them from covering the originals exactly, and a
        // paste in place does not shift them.
        if (atCursor && ctx.Form().ewEdit->rect().contains(local) && ShapesBounds(internalClipboard, bounds)) {
            const Point2 target = ctx.Form().ewEdit->ScreenToWorld(local);
            offset = Point2(target.x - bounds.Centre().x, target.y - bounds.Centre().y);
        }
        ProgramUndoStack().Push(new UndoPasteShapes(internalClipboard, offset));
        return true;
    }
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // With the context menu open, the place where it was opened counts, since the pointer has
    // since moved onto the menu.
    const QPoint local = ctx.Form().ewEdit->mapFromGlobal(menuCtx.ContextMenuOpen() ? menuCtx.ContextMenuPosition() : QCursor::pos());
    const bool overCanvas = ctx.Form().ewEdit->rect().contains(local);
    bool pasted = false;
    QString error;
    if (data
        && !GuardFileOperation(tr("Pasting"), [&] { return pasted = PasteMimeData(*data, overCanvas, atCursor); },
                               &error)
        && !error.isEmpty()) {
        AskYesNo(tr("Paste failed"), error, false, true);
        return false;
    }
    // Reached with pasted false when the data held nothing usable and no error text was given; the
    // status line then tells the user.
    if (pasted)
        return true;
    statusCtx.PostMessage(tr("The clipboard holds nothing that could be pasted"), ProtocolMsgCallback::StatusLine);
    return false;
}

// Tries the formats from the most specific to the most general, and the order matters: SVG source
// is also plain text, and would become a text shape if text were tried earlier.
bool EditController::PasteMimeData(const QMimeData &data, bool inCanvas, bool atCursor)
{
    Project *project = CurrentProject();
    if (!project)
        return false;
    // Graphics dragged out of the art library dock, then the program's own shapes.
    if (artCtx.PasteArtLibraryData(data, inCanvas, atCursor, nullptr))
        return true;
    // The program's own copy: its shapes as a read of its document gives them.
    if (const auto *own = dynamic_cast<const ShapesClipboardData *>(&data); own && own->Snapshot() && own->Snapshot()->Readable())
        return artCtx.PasteShapesSnapshot(*own->Snapshot(), inCanvas, atCursor, nullptr);
    // The same format without a readable snapshot, such as a copy made by another running instance
    // or one written at once by CopySelection.
    if (data.hasFormat(QLatin1String(kShapeListMimeType)))
        return artCtx.PasteShapesDocument(data.data(QLatin1String(kShapeListMimeType)), inCanvas, atCursor, nullptr);
    // At the cursor the content is centred on the target; otherwise it keeps its place.
    const auto place = [&](Shape *shape, const QString &name) {
        Rect2 bounds;
        // A shape without bounds has no centre to move, so it stays where it is.
        if (atCursor && ShapesBounds({shape}, bounds)) {
            const Point2 centre = bounds.Centre();
            const Point2 target = inCanvas ? menuCtx.CursorOrCentre() : ViewCentre();
            shape->Translate(Point2(target.x - centre.x, target.y - centre.y));
        }
        // Pushed before it is selected, so the selection refers to a shape the command has already
        // added.
        ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{shape}, name, nullptr));
        docCtx.Core().SetSelection({shape});
    };
    // Foreign vectors: SVG data or SVG source as text, then Illustrator's clipboard data.
    QByteArray svgSource;
    // Data labelled as SVG is preferred to text that merely looks like it.
    if (data.hasFormat(QLatin1String(kSvgMime)))
        svgSource = data.data(QLatin1String(kSvgMime));
    else if (data.hasText() && LooksLikeSvg(data.text().trimmed()))
        svgSource = data.text().trimmed().toUtf8();
    // Both vector formats are brought to one form here, so the reading and the error message below
    // are written once. The name is only marked for translation and is translated when the shape
    // is placed.
    struct Vectors
    {
        QByteArray bytes;
        const char *extension;
        const char *name;
    } vectors = {svgSource, "svg", QT_TRANSLATE_NOOP("MainWindow", "Paste SVG")};
    // Looked at only when no SVG was found.
    if (svgSource.isEmpty() && data.hasFormat(QLatin1String(kIllustratorMime)))
        vectors = {data.data(QLatin1String(kIllustratorMime)), "ai", QT_TRANSLATE_NOOP("MainWindow", "Paste AI")};
    if (!vectors.bytes.isEmpty()) {
        std::unique_ptr<Translator> translator(
            CreateTranslatorForExtension(QLatin1String(vectors.extension), TranslatorImport));
        // Without a translator the remaining formats still get their turn. One that cannot read
        // the data ends the paste, so the same content does not reappear as an image or as text.
        if (translator) {
            Shape *shape = translator->Import(vectors.bytes.constData(), vectors.bytes.size());
            if (!shape) {
                AskYesNo(tr("Paste failed"),
                         tr("The %1 data on the clipboard could not be read.").arg(QString::fromLatin1(vectors.extension).toUpper()),
                         false, true);
                return false;
            }
            place(shape, tr(vectors.name));
            return true;
        }
    }
    if (data.hasImage()) {
        // A copied picture becomes a bitmap on the current image layer.
        const QImage image = qvariant_cast<QImage>(data.imageData());
        auto bitmap = std::make_unique<BitmapShape>();
        bitmap->cutSetting = CurrentCutSetting(true);
        // On failure the unique_ptr deletes the bitmap, so nothing is added.
        if (image.isNull() || !bitmap->SetImage(image, false, false, false))
            return false;
        place(bitmap.release(), tr("Paste Bitmap"));
        return true;
    }
    if (data.hasUrls()) {
        // Opening is left to the file controller, which gets the target point. True is returned
        // whatever becomes of the files.
        fileCtx->OpenUrls(data, inCanvas ? menuCtx.CursorOrCentre() : ViewCentre());
        return true;
    }
    if (data.hasText() && !data.text().isEmpty() && editBarCtx.TextOptions()) {
        // Plain text becomes a text shape in the text bar's font and settings.
        TextShape *text = editBarCtx.TextOptions()->CreateTextShape();
        text->SetText(data.text());
        text->cutSetting = CurrentCutSetting(false);
        // Plain text has no position of its own, so atCursor is not asked: a paste in place also
        // goes to the cursor or the centre of the view.
        text->SetXForm(XForm::FromTranslation(inCanvas ? menuCtx.CursorOrCentre() : ViewCentre()));
        ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{text}, tr("Paste Text"), nullptr));
        docCtx.Core().SetSelection({text});
        return true;
    }
    return false;
}

// In world coordinates, so the result changes as the view is panned or zoomed.
Point2 EditController::ViewCentre() const
{
    return canvasCtx.Canvas().ScreenToWorld(canvasCtx.Canvas().rect().center());
}

// In a numeric field the clipboard commands act on the field's text.
void EditController::on_actionCut_triggered()
{
    if (QLineEdit *text = FocusedNumberText())
        text->cut();
    else
        CutSelection();
}

void EditController::on_actionCopy_triggered()
{
    if (QLineEdit *text = FocusedNumberText())
        text->copy();
    else
        CopySelection();
}

void EditController::on_actionPaste_triggered()
{
    if (QLineEdit *text = FocusedNumberText())
        text->paste();
    else
        PasteClipboard(true);
}
// Unlike Paste, this does not turn to a numeric field that has the focus.
void EditController::on_actionPaste_in_place_triggered() { PasteClipboard(false); }

void EditController::DragEnter(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    qCDebug(lcKerfXpert) << "Drag formats:" << data->formats();
    // Drop makes the same two tests, so a kind of data accepted here needs its branch there.
    if (artCtx.IsArtLibraryDrag(*data, event->source()) || data->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditController::Drop(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    // The event's position is relative to the window and has to be mapped to the canvas before it
    // can become a world point.
    const QPoint local = ctx.Form().ewEdit->mapFrom(&ctx.Window(), event->pos());
    const Point2 point = ctx.Form().ewEdit->ScreenToWorld(local);
    // Library drags are tested first, so one that also carries URLs is not opened as files.
    if (artCtx.IsArtLibraryDrag(*data, event->source())) {
        QString error;
        if (!GuardFileOperation(tr("Dropping"), [&] { return artCtx.PasteArtLibraryData(*data, true, true, &point); }, &error)
            && !error.isEmpty())
            AskYesNo(tr("Drop failed"), error, false, true);
    } else if (data->hasUrls()) {
        fileCtx->OpenUrls(*data, point);
    } else {
        // Leaves the event unaccepted, which tells the source that nothing was taken.
        return;
    }
    event->acceptProposedAction();
}

// --- edit commands ---

bool EditController::ToolAllowsChange(const QString &refusal)
{
    // A busy tool, or one that keeps its changes off the stack (warp, deform, shape maker),
    // would have an older step undone, or shapes taken, under its pending work.
    UITool *tool = canvasCtx.Canvas().Tool();
    // No tool, or an idle one that accepts commands, lets the change through. Otherwise the
    // caller's text is shown and the caller has to stop before it changes anything.
    if (!tool || (!tool->IsBusy() && tool->AcceptsCommands()))
        return true;
    statusCtx.PostMessage(refusal, ProtocolMsgCallback::StatusLine);
    statusCtx.DrainMessages();
    return false;
}

void EditController::on_actionUndo_triggered()
{
    if (!ToolAllowsChange(tr("Finish or cancel the current tool before Undo")))
        return;
    // An idle tool passes the check above and is still cancelled before the stack moves, so it
    // does not go on working with shapes the step changes or removes.
    canvasCtx.Canvas().CancelTool();
    ProgramUndoStack().Undo();
    docCtx.UpdateUndoRedoLabels();
}

void EditController::on_actionRedo_triggered()
{
    if (!ToolAllowsChange(tr("Finish or cancel the current tool before Redo")))
        return;
    canvasCtx.Canvas().CancelTool();
    ProgramUndoStack().Redo();
    docCtx.UpdateUndoRedoLabels();
}

void EditController::on_actionDelete_triggered()
{
    DeleteSelection(false);
}

void EditController::on_actionDuplicate_triggered()
{
    Project *project = CurrentProject();
    if (!project || docCtx.Core().Selection().IsEmpty())
        return;
    ShapeCloner cloner;
    cloner.project = project;
    const QVector<Shape *> &sources = docCtx.Core().Selection().Shapes();
    // All copies are made in one call, in the order of the sources, so clone i belongs to source i
    // in the loop below.
    cloner.Clone(ToVector(sources), 0);
    // The copies share their sources' lists, unedited: what was found of their loops holds.
    // Each copy is written by one thread only.
    const size_t pairs = std::min(cloner.clones.size(), size_t(sources.size()));
    const auto takeLoop = [&](size_t i) {
        Shape *copy = cloner.clones[i];
        const Shape *source = sources[int(i)];
        // Only a path copied from a path has a loop state to take over; other pairs are skipped.
        if (copy->Type() == Shape::Type_Path && source->Type() == Shape::Type_Path)
            TakeLoopState(*static_cast<PathShape *>(copy), *static_cast<const PathShape *>(source));
    };
    // A false result means that the work was not done in blocks, so it is done here one by one.
    if (!RunInThreadedBlocks(pairs, 4096, takeLoop, 512))
        for (size_t i = 0; i < pairs; ++i)
            takeLoop(i);
    // Links between shapes can be redirected only when every copy exists, so this follows the
    // cloning.
    cloner.RelinkClones();
    const QVector<Shape *> clones(cloner.clones.begin(), cloner.clones.end());
    // The shapes now go to the undo record, so the cloner's own list is emptied.
    cloner.clones.clear();
    // Linking the copies moves none of the sources: the bounds the selection keeps of them
    // still hold for the panels the record's notices refresh.
    const ShapeList &selection = docCtx.Core().Selection();
    Rect2 bounds;
    bool found = false;
    // Read before the record is made, because making it links the copies and may drop the bounds
    // kept by the selection.
    const bool boundsKept = selection.CurrentBounds(bounds, found);
    UndoImportShape *record;
    {
        // Lives until the end of this block, so the bounds are back in place before the held
        // notices go out.
        UndoNoticeBatch notices;
        record = new UndoImportShape(clones, tr("Duplicate"), nullptr);
        if (boundsKept)
            selection.PutBackBounds(bounds, found);
    }
    ProgramUndoStack().Push(record);
    // The copies become the selection, so a second Duplicate copies the copies.
    docCtx.Core().SetSelection(clones);
}

void EditController::on_actionGroup_triggered()
{
    // Two unlocked shapes are enough to know it runs: the command leaves the locked ones out.
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    // Counting stops at two, so a large selection is not walked to its end for nothing.
    int unlocked = 0;
    for (int i = 0; i < selection.size() && unlocked < 2; ++i)
        unlocked += !selection[i]->IsLocked();
    if (unlocked < 2)
        return;
    // The whole selection is passed: of three shapes with one locked, the other two are grouped.
    ProgramUndoStack().Push(new UndoGroupShapes(selection, UndoGroupShapes::Pick::Unlocked));
}

void EditController::on_actionUngroup_triggered()
{
    // Locked groups and shapes that are no groups are passed over. If nothing remains, no command
    // is pushed and the undo list gets no empty step.
    QVector<Shape *> groups;
    for (Shape *s : docCtx.Core().Selection().Shapes())
        if (s->IsGroup() && !s->IsLocked())
            groups.push_back(s);
    if (!groups.isEmpty())
        ProgramUndoStack().Push(new UndoUngroupShapes(groups, true));
}

// The two factors multiply to 1, so a zoom out takes back a zoom in.
void EditController::on_actionZoom_In_triggered() { canvasCtx.Canvas().Zoom(1.25f); }
void EditController::on_actionZoom_Out_triggered() { canvasCtx.Canvas().Zoom(0.8f); }

void EditController::on_actionZoom_to_Page_triggered()
{
    canvasCtx.ZoomToPage();
}

bool EditController::ClipboardCanPaste() const
{
    return UsesSystemClipboard() ? CanPaste(QApplication::clipboard()->mimeData()) : !internalClipboard.isEmpty();
}

// The short form of UpdateClipboardActions for when only the clipboard has changed: it skips the
// analysis of the selection, which grows with the number of shapes.
void EditController::UpdatePasteActions()
{
    ActionInputs inputs;
    inputs.toolReady = editBarCtx.SelectionEditAllowed();
    inputs.canPaste = ClipboardCanPaste();
    const bool enabled = PasteActionsEnabled(inputs);
    ctx.Form().actionPaste->setEnabled(enabled);
    ctx.Form().actionPaste_in_place->setEnabled(enabled);
}

// Which edit actions the selection and the clipboard allow.
void EditController::UpdateClipboardActions()
{
    // A reference to the application's shared summary, so the analysis also refreshes it for other
    // readers.
    SelectionSummary &summary = App().SelectionSummary;
    AnalyseSelection(docCtx.Core().Selection().Shapes(), summary);
    ActionInputs inputs;
    inputs.toolReady = editBarCtx.SelectionEditAllowed();
    inputs.canPaste = ClipboardCanPaste();
    inputs.oneWithGaps = OneShapeWithGaps(docCtx.Core().Selection().Shapes());
    inputs.canApplyCrop = CanApplyCropPath(docCtx.Core().Selection().Shapes());
    inputs.layerSelected = layerCtx.LayerRowChosen();
    // The edit bar's widgets come before actions of the same name.
    QHash<QString, QWidget *> widgets;
    for (QWidget *w : editBarCtx.SelectionEditWidgets())
        if (w)
            widgets.insert(w->objectName(), w);
    // Shared by all lookups of this update, so several unknown names cause one new listing of the
    // actions, not one each.
    bool listed = false;
    for (const ActionState &state : SelectionActionStates(summary, inputs)) {
        const QString name = QLatin1String(state.name);
        // A widget found under the name takes the state, and an action of the same name is then
        // left alone. A name that belongs to neither is skipped.
        if (QWidget *widget = widgets.value(name))
            widget->setEnabled(state.enabled);
        else if (QAction *action = ActionNamed(name, listed))
            action->setEnabled(state.enabled);
    }
}

// Looks an action up by object name in a cache. An entry whose action has been deleted reads as
// null and is treated like a missing one.
QAction *EditController::ActionNamed(const QString &name, bool &listed)
{
    auto it = actionsByName.constFind(name);
    if (it != actionsByName.constEnd() && !it->isNull())
        return it->data();
    // Gone, or not there yet: the window's actions are listed again, once per update.
    if (!listed) {
        listed = true;
        actionsByName.clear();
        for (QAction *a : ctx.Window().findChildren<QAction *>())
            actionsByName.insert(a->objectName(), a);
    }
    // An unknown name gives an empty entry and so a null result, which the caller tests.
    return actionsByName.value(name).data();
}

// --- shape locks ---

void EditController::on_actionLock_Selected_Shapes_triggered()
{
    const QVector<Shape *> &shapes = docCtx.Core().Selection().Shapes();
    // One unlocked shape is reason enough to push one command for the whole selection. If all are
    // locked already, nothing is pushed and no empty undo step appears.
    for (Shape *s : shapes)
        if (!s->IsLocked()) {
            ProgramUndoStack().Push(new UndoChangeShapeLocks(shapes, true));
            return;
        }
}

void EditController::on_actionUnlock_Selected_Shapes_triggered()
{
    const QVector<Shape *> &shapes = docCtx.Core().Selection().Shapes();
    // The counterpart of locking: the first locked shape found triggers one command for the whole
    // selection.
    for (Shape *s : shapes)
        if (s->IsLocked()) {
            ProgramUndoStack().Push(new UndoChangeShapeLocks(shapes, false));
            return;
        }
}

// --- images ---

QString EditController::ChooseImageFile()
{
    // Gives an empty path when the user cancels. The import folder serves as a starting point and
    // is not changed by the choice made here.
    int filterIndex = 0;
    QString folder;
    if (const Prefs *prefs = Prefs::Singleton())
        folder = QFileInfo(prefs->LastImportPath).path();
    return choiceCtx.ChooseFile(tr("Open Image"),
                          {tr("Image files (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"), tr("All files (*)")},
                          filterIndex, folder, QString(), false);
}

void EditController::on_actionRefresh_Image_triggered()
{
    // Reads the same source path again, so changes made to the file since it was loaded are picked
    // up.
    if (BitmapShape *bitmap = FirstSelectedBitmap(docCtx.Core()))
        bitmap->ReloadImageFile(bitmap->sourcePath, false, false);
}

void EditController::ReplaceSelectedImage(bool keepSize)
{
    // Looked up before the dialog opens, so no file is asked for when there is no bitmap to
    // replace.
    BitmapShape *bitmap = FirstSelectedBitmap(docCtx.Core());
    if (!bitmap)
        return;
    const QString path = ChooseImageFile();
    if (!path.isEmpty())
        bitmap->ReloadImageFile(path, true, keepSize);
}

void EditController::on_actionReplace_Image_triggered()
{
    ReplaceSelectedImage(false);
}

void EditController::on_actionReplace_Image_To_Fit_triggered()
{
    // Differs from Replace Image only in keepSize, which is passed on to ReloadImageFile with the
    // chosen path.
    ReplaceSelectedImage(true);
}
