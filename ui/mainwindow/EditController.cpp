// Clipboard, import and export, the edit commands of the Edit menu, shape locks and images.
#include "ui/mainwindow/EditController.h"

#include "core/base/FileRead.h"
#include "core/base/LaserEvent.h"
#include "core/base/GlobalFlags.h"
#include "core/document/MainWindowCore.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ShapesDocument.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TextShape.h"
#include "core/document/LayerTables.h"
#include "core/shapes/ShapeCloner.h"
#include "core/shapes/ShapeList.h"
#include "core/state/AppState.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "translators/Translator.h"
#include "translators/TranslatorRegistry.h"
#include "geometry/vector/ShapeArrange.h"
#include "ui/canvas/EditWindow.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionAnalysis.h"
#include "ui/mainwindow/SelectionLinks.h"

#include <QAction>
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
#include <QSaveFile>

#include <cmath>
#include <memory>
#include <utility>

namespace {

const char kSvgMime[] = "image/svg+xml";

std::vector<Shape *> ToVector(const QVector<Shape *> &shapes)
{
    return std::vector<Shape *>(shapes.begin(), shapes.end());
}

BitmapShape *FirstSelectedBitmap(MainWindowCore &core)
{
    const QVector<Shape *> &shapes = core.Selection().Shapes();
    if (shapes.isEmpty() || shapes.first()->Type() != Shape::Type_Bitmap)
        return nullptr;
    return static_cast<BitmapShape *>(shapes.first());
}

bool CanPaste(const QMimeData *data)
{
    return data
           && (data->hasImage() || data->hasFormat(QLatin1String(kShapeListMimeType)) || data->hasText()
               || data->hasFormat(QLatin1String(kSvgMime)) || data->hasUrls());
}

// The undo and redo keys in a number field of the window: the field keeps them while it
// has typing of its own to take back; otherwise they go on to the Edit menu's actions.
class FieldUndoFilter : public QObject
{
public:
    explicit FieldUndoFilter(QWidget *window) : QObject(window), window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        if (!undo && !key->matches(QKeySequence::Redo))
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != window)
            return false;
        QLineEdit *edit = nullptr;
        if (auto *box = qobject_cast<QAbstractSpinBox *>(widget))
            edit = box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        else if (qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            edit = qobject_cast<QLineEdit *>(widget);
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
    if (shape->Type() == Shape::Type_Group)
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child; child = GroupShape::NextSibling(child))
            if (HoldsBitmap(child))
                return true;
    return false;
}

} // namespace

EditController::~EditController()
{
    ClearInternalClipboard();
    DropReadAside();
}

void EditController::DropReadAside()
{
    if (asideProject) {
        CurrentProjectScope scope(asideProject);
        delete asideShape;
    }
    delete asideProject;
    asideProject = nullptr;
    asideShape = nullptr;
    asidePath.clear();
}

void EditController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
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
}

void EditController::SetupFieldUndo()
{
    qApp->installEventFilter(new FieldUndoFilter(&ctx.Window()));
}

void EditController::SetCanvasMenuOpen(bool open, const QPoint &globalPos)
{
    contextMenuOpen = open;
    contextMenuPosition = globalPos;
}

Point2 EditController::CursorOrCentre() const
{
    // While the canvas menu runs, its entries paste where it was opened.
    const QPoint local = ctx.Form().ewEdit->mapFromGlobal(contextMenuOpen ? contextMenuPosition : QCursor::pos());
    if (ctx.Form().ewEdit->rect().contains(local))
        return ctx.Form().ewEdit->ScreenToWorld(local);
    return ctx.WorkAreaCentre();
}

// --- import and export ---

Shape *EditController::ReadImportFile(const QString &path, Project &project, QString *error)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("The file '%1' could not be opened").arg(path);
        return nullptr;
    }
    // Images are no translator's: they become a bitmap on the current image layer.
    if (IsImageFile(path)) {
        QImageReader reader(&file);
        if (!reader.canRead()) {
            *error = tr("'%1' is not an image that could be read: %2").arg(info.fileName(), reader.errorString());
            return nullptr;
        }
        // A size the bitmap refuses is reported by it; any other failure is said here.
        const bool sizeAllowed = ImageSizeAllowed(reader.size());
        file.close();
        auto *bitmap = new BitmapShape;
        bitmap->cutSetting = CurrentCutSetting(true);
        if (bitmap->LoadImageFile(path, &project))
            return bitmap;
        delete bitmap;
        if (sizeAllowed)
            *error = tr("'%1' holds an image that could not be decoded").arg(info.fileName());
        else
            error->clear();
        return nullptr;
    }
    const QString suffix = info.suffix().toLower();
    QByteArray bytes;
    if (!ReadFileWithin(file, ImportByteLimit(suffix), bytes, error))
        return nullptr;
    file.close();
    if (bytes.isEmpty()) {
        *error = tr("'%1' is empty").arg(info.fileName());
        return nullptr;
    }
    if (suffix == QLatin1String("kxpt") || suffix == QLatin1String("kxpt2")
        || suffix == QLatin1String("kxptx"))
        return ImportProjectAsGroup(bytes, project, error);
    std::unique_ptr<Translator> translator(CreateTranslatorForExtension(suffix, TranslatorImport));
    if (!translator) {
        *error = tr("No importer reads '%1' files").arg(suffix);
        return nullptr;
    }
    Shape *shape = translator->Import(bytes.constData(), bytes.size());
    if (!shape)
        *error = tr("'%1' holds nothing that could be imported").arg(info.fileName());
    return shape;
}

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
        const QByteArray head = file.peek(65536);
        QImageReader reader(&file);
        if (!reader.canRead()) {
            *error = tr("'%1' is not an image that could be read: %2").arg(info.fileName(), reader.errorString());
            return false;
        }
        return !BitmapShape::ReportImageTooLarge(AnnouncedImageSize(head));
    }
    const QString suffix = info.suffix().toLower();
    if (!FindTranslatorDescriptor(suffix, TranslatorImport) && suffix != QLatin1String("kxpt")
        && suffix != QLatin1String("kxpt2") && suffix != QLatin1String("kxptx")) {
        *error = tr("No importer reads '%1' files").arg(suffix);
        return false;
    }
    if (file.size() > ImportByteLimit(suffix)) {
        *error = FileTooLargeText(path, file.size(), ImportByteLimit(suffix));
        return false;
    }
    const QByteArray head = file.peek(4096);
    if (head.isEmpty() || (file.size() <= head.size() && head.trimmed().isEmpty())) {
        *error = tr("'%1' is empty").arg(info.fileName());
        return false;
    }
    file.close();
    // Read into a project of its own, so that nothing of the current one changes.
    DropReadAside();
    asideProject = new Project;
    CurrentProjectScope scope(asideProject);
    GuardFileOperation(tr("Reading '%1'").arg(info.fileName()), [&] {
        asideShape = ReadImportFile(path, *asideProject, error);
        return asideShape != nullptr;
    }, error);
    if (asideShape)
        asidePath = path;
    return asideShape != nullptr;
}

bool EditController::ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen)
{
    Project *project = CurrentProject();
    if (!project)
        return false;
    const QFileInfo info(path);
    QString error;
    Shape *shape = nullptr;
    GuardFileOperation(tr("Importing '%1'").arg(info.fileName()), [&] {
        // An Open has read the file already: its shapes are copied into this project.
        if (fromOpen && asideShape && asidePath == path && !HoldsBitmap(asideShape))
            shape = asideShape->Clone();
        else
            shape = ReadImportFile(path, *project, &error);
        return shape != nullptr;
    }, &error);
    DropReadAside();
    if (!shape) {
        if (!error.isEmpty())
            AskYesNo(tr("Import failed"), error, false, true);
        return false;
    }
    if (std::isfinite(position.x) && std::isfinite(position.y))
        shape->MoveCentreTo(position);
    if (withUndo)
        ProgramUndoStack().Push(new UndoImportShape(shape, tr("Import %1").arg(info.fileName()), nullptr));
    else
        project->AddShape(shape, true);
    ctx.Core().SetSelection({shape});
    SendLaserEvent(LE_ShapesChanged);
    SendLaserEvent(LE_LayersInUseChanged);
    return true;
}

bool EditController::ExportFile(const QString &path, bool selectionOnly)
{
    Project *project = CurrentProject();
    if (!project)
        return false;
    std::vector<Shape *> shapes;
    if (selectionOnly && !ctx.Core().Selection().IsEmpty())
        shapes = ToVector(ctx.Core().Selection().Shapes());
    else
        for (MinNode *n = project->shapes.head; n; n = n->next)
            shapes.push_back(static_cast<Shape *>(n));
    std::unique_ptr<Translator> translator(
        CreateTranslatorForExtension(QFileInfo(path).suffix(), TranslatorExport));
    if (!translator) {
        AskYesNo(tr("Export failed"), tr("No exporter writes '%1' files").arg(QFileInfo(path).suffix()),
                 false, true);
        return false;
    }
    // Written beside the target and put in place only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !translator->Export(shapes, &file) || !file.commit()) {
        AskYesNo(tr("Export failed"), tr("%1 could not be written").arg(path), false, true);
        return false;
    }
    return true;
}

void EditController::on_actionImport_triggered()
{
    Prefs *prefs = Prefs::Singleton();
    QStringList filters{tr("Importable Files (%1)").arg(TranslatorImportFilter())};
    int index = 0;
    const QString path = ctx.ChooseFile(tr("Import"), filters, index,
                                    prefs ? prefs->LastImportPath : QString(), QString(), false);
    if (path.isEmpty())
        return;
    if (prefs)
        prefs->LastImportPath = QFileInfo(path).absolutePath();
    ImportFile(path, ctx.WorkAreaCentre(), true, false);
}

void EditController::on_actionExport_triggered()
{
    const QStringList filters = TranslatorExportFilters();
    if (filters.isEmpty())
        return;
    int index = 0;
    const QString path = ctx.ChooseFile(tr("Export"), filters, index, QString(), QString(), true);
    if (!path.isEmpty())
        ExportFile(path, true);
}

// --- clipboard ---

void EditController::CopySelection()
{
    Project *project = CurrentProject();
    if (!project || ctx.Core().Selection().IsEmpty())
        return;
    if (!UsesSystemClipboard()) {
        ClearInternalClipboard();
        for (Shape *s : ctx.Core().Selection().Shapes())
            internalClipboard << s->Clone();
        UpdateClipboardActions();
        return;
    }
    auto *data = new QMimeData;
    data->setData(QLatin1String(kShapeListMimeType),
                  WriteShapesDocumentBytes(*project, ToVector(ctx.Core().Selection().Shapes())));
    QApplication::clipboard()->setMimeData(data);
    UpdateClipboardActions();
}

void EditController::CutSelection()
{
    if (ctx.Core().Selection().IsEmpty())
        return;
    CopySelection();
    const QVector<Shape *> shapes = ctx.Core().Selection().Shapes();
    ctx.Core().SetSelection({});
    ProgramUndoStack().Push(new UndoDeleteShapes(shapes, true));
}

bool EditController::UsesSystemClipboard()
{
    const Prefs *prefs = Prefs::Singleton();
    return !prefs || prefs->UseSystemClipboard;
}

void EditController::ClearInternalClipboard()
{
    qDeleteAll(internalClipboard);
    internalClipboard.clear();
}

bool EditController::PasteClipboard(bool atCursor)
{
    if (!UsesSystemClipboard()) {
        if (internalClipboard.isEmpty() || !CurrentProject())
            return false;
        // The command adds copies, so the clipboard can be pasted again.
        Point2 offset(atCursor ? 5.0f : 0.0f, 0.0f);
        Rect2 bounds;
        const QPoint local = ctx.Form().ewEdit->mapFromGlobal(QCursor::pos());
        if (atCursor && ctx.Form().ewEdit->rect().contains(local) && ShapesBounds(internalClipboard, bounds)) {
            const Point2 target = ctx.Form().ewEdit->ScreenToWorld(local);
            offset = Point2(target.x - bounds.Centre().x, target.y - bounds.Centre().y);
        }
        ProgramUndoStack().Push(new UndoPasteShapes(internalClipboard, offset));
        return true;
    }
    const QMimeData *data = QApplication::clipboard()->mimeData();
    bool pasted = false;
    QString error;
    if (data && !GuardFileOperation(tr("Pasting"), [&] { return pasted = PasteMimeData(*data, true, atCursor); }, &error)
        && !error.isEmpty()) {
        AskYesNo(tr("Paste failed"), error, false, true);
        return false;
    }
    if (pasted)
        return true;
    ctx.PostMessage(tr("The clipboard holds nothing that could be pasted"), ProtocolMsgCallback::StatusLine);
    return false;
}

bool EditController::PasteMimeData(const QMimeData &data, bool inCanvas, bool atCursor)
{
    Project *project = CurrentProject();
    if (!project)
        return false;
    // Graphics dragged out of the art library dock, then the program's own shapes.
    if (ctx.PasteArtLibraryData(data, inCanvas, atCursor, nullptr))
        return true;
    if (data.hasFormat(QLatin1String(kShapeListMimeType)))
        return ctx.PasteShapesDocument(data.data(QLatin1String(kShapeListMimeType)), inCanvas, atCursor, nullptr);
    std::vector<Shape *> shapes;
    // SVG data, or text that is SVG markup; other text beginning with "<" is pasted as text.
    const bool svgData = data.hasFormat(QLatin1String(kSvgMime));
    const QString trimmed = data.hasText() ? data.text().trimmed() : QString();
    const bool svgText = trimmed.startsWith(QLatin1Char('<'))
                         && trimmed.contains(QLatin1String("<svg"), Qt::CaseInsensitive);
    Shape *svgShape = nullptr;
    if (svgData || svgText) {
        const QByteArray bytes = svgData ? data.data(QLatin1String(kSvgMime)) : data.text().toUtf8();
        std::unique_ptr<Translator> svg(CreateTranslatorForExtension(QStringLiteral("svg"), TranslatorImport));
        svgShape = svg ? svg->Import(bytes.constData(), bytes.size()) : nullptr;
        if (!svgShape) {
            AskYesNo(tr("Paste failed"), tr("The SVG on the clipboard could not be read."), false, true);
            return false;
        }
    }
    if (svgShape) {
        shapes.push_back(svgShape);
        atCursor = true;
    } else if (data.hasUrls()) {
        ctx.OpenUrls(data, inCanvas ? CursorOrCentre() : ctx.WorkAreaCentre());
        return true;
    } else if (data.hasImage()) {
        // A copied picture becomes a bitmap on the current image layer.
        const QImage image = qvariant_cast<QImage>(data.imageData());
        auto *bitmap = new BitmapShape;
        bitmap->cutSetting = CurrentCutSetting(true);
        if (image.isNull() || !bitmap->SetImage(image, false, false, false)) {
            delete bitmap;
            return false;
        }
        shapes.push_back(bitmap);
        atCursor = true;
    } else if (data.hasText() && !data.text().isEmpty() && ctx.TextOptions()) {
        // Plain text becomes a text shape in the text bar's font and settings.
        TextShape *text = ctx.TextOptions()->CreateTextShape();
        text->SetText(data.text());
        text->cutSetting = CurrentCutSetting(false);
        text->SetXForm(XForm::FromTranslation(inCanvas ? CursorOrCentre() : ctx.Canvas().ScreenToWorld(ctx.Canvas().rect().center())));
        ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{text}, tr("Paste Text"), nullptr));
        ctx.Core().SetSelection({text});
        return true;
    } else {
        return false;
    }
    if (shapes.empty())
        return false;
    const QVector<Shape *> list(shapes.begin(), shapes.end());
    Rect2 bounds;
    if (atCursor && ShapesBounds(list, bounds)) {
        const Point2 centre = bounds.Centre();
        const Point2 target = inCanvas ? CursorOrCentre() : ctx.WorkAreaCentre();
        for (Shape *s : shapes)
            s->Translate(Point2(target.x - centre.x, target.y - centre.y));
    }
    ProgramUndoStack().Push(new UndoImportShape(list, tr("Paste"), nullptr));
    ctx.Core().SetSelection(list);
    return true;
}

// In a numeric field the clipboard commands act on the field's text.
void EditController::on_actionCut_triggered()
{
    if (QLineEdit *text = ctx.FocusedFieldText())
        text->cut();
    else
        CutSelection();
}

void EditController::on_actionCopy_triggered()
{
    if (QLineEdit *text = ctx.FocusedFieldText())
        text->copy();
    else
        CopySelection();
}

void EditController::on_actionPaste_triggered()
{
    if (QLineEdit *text = ctx.FocusedFieldText())
        text->paste();
    else
        PasteClipboard(true);
}
void EditController::on_actionPaste_in_place_triggered() { PasteClipboard(false); }

void EditController::DragEnter(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (DebugLogging)
        qDebug() << "Drag formats:" << data->formats();
    if (ctx.IsArtLibraryDrag(*data, event->source()) || data->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditController::Drop(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QPoint local = ctx.Form().ewEdit->mapFrom(&ctx.Window(), event->pos());
    const Point2 point = ctx.Form().ewEdit->ScreenToWorld(local);
    if (ctx.IsArtLibraryDrag(*data, event->source())) {
        QString error;
        if (!GuardFileOperation(tr("Dropping"), [&] { return ctx.PasteArtLibraryData(*data, true, true, &point); }, &error)
            && !error.isEmpty())
            AskYesNo(tr("Drop failed"), error, false, true);
    } else if (data->hasUrls()) {
        ctx.OpenUrls(*data, point);
    } else {
        return;
    }
    event->acceptProposedAction();
}

// --- edit commands ---

void EditController::on_actionUndo_triggered()
{
    ctx.Canvas().CancelTool();
    ProgramUndoStack().Undo();
    ctx.UpdateUndoRedoLabels();
}

void EditController::on_actionRedo_triggered()
{
    ctx.Canvas().CancelTool();
    ProgramUndoStack().Redo();
    ctx.UpdateUndoRedoLabels();
}

void EditController::on_actionDelete_triggered()
{
    ctx.DeleteSelection(ctx.Canvas());
}

void EditController::on_actionDuplicate_triggered()
{
    Project *project = CurrentProject();
    if (!project || ctx.Core().Selection().IsEmpty())
        return;
    ShapeCloner cloner;
    cloner.project = project;
    cloner.Clone(ToVector(ctx.Core().Selection().Shapes()), 0);
    cloner.RelinkClones();
    const QVector<Shape *> clones(cloner.clones.begin(), cloner.clones.end());
    cloner.clones.clear();
    ProgramUndoStack().Push(new UndoImportShape(clones, tr("Duplicate"), nullptr));
    ctx.Core().SetSelection(clones);
}

void EditController::on_actionGroup_triggered()
{
    const QVector<Shape *> list = ShapeArrange::CollectUnlockedShapes(ctx.Core().Selection().Shapes());
    if (list.size() < 2)
        return;
    ProgramUndoStack().Push(new UndoGroupShapes(list));
}

void EditController::on_actionUngroup_triggered()
{
    QVector<Shape *> groups;
    for (Shape *s : ctx.Core().Selection().Shapes())
        if (s->IsGroup() && !s->IsLocked())
            groups.push_back(s);
    if (!groups.isEmpty())
        ProgramUndoStack().Push(new UndoUngroupShapes(groups, true));
}

void EditController::on_actionZoom_In_triggered() { ctx.Canvas().Zoom(1.25f); }
void EditController::on_actionZoom_Out_triggered() { ctx.Canvas().Zoom(0.8f); }

void EditController::on_actionZoom_to_Page_triggered()
{
    const Point2 size = ProgramWorkArea().SizeA();
    ctx.Canvas().ZoomToRect(Point2(0, 0), size);
}

// Which edit actions the selection and the clipboard allow.
void EditController::UpdateClipboardActions()
{
    SelectionSummary &summary = App().SelectionSummary;
    AnalyseSelection(ctx.Core().Selection().Shapes(), summary);
    ActionInputs inputs;
    inputs.toolReady = ctx.SelectionEditAllowed();
    inputs.canPaste = UsesSystemClipboard() ? CanPaste(QApplication::clipboard()->mimeData())
                                            : !internalClipboard.isEmpty();
    inputs.oneWithGaps = OneShapeWithGaps(ctx.Core().Selection().Shapes());
    inputs.canApplyCrop = CanApplyCropPath(ctx.Core().Selection().Shapes());
    inputs.layerSelected = ctx.LayerRowChosen();
    QHash<QString, QObject *> byName;
    for (QAction *a : ctx.Window().findChildren<QAction *>())
        byName.insert(a->objectName(), a);
    for (QWidget *w : ctx.SelectionEditWidgets())
        if (w)
            byName.insert(w->objectName(), w);
    for (const ActionState &state : SelectionActionStates(summary, inputs)) {
        QObject *target = byName.value(QLatin1String(state.name));
        if (auto *action = qobject_cast<QAction *>(target))
            action->setEnabled(state.enabled);
        else if (auto *widget = qobject_cast<QWidget *>(target))
            widget->setEnabled(state.enabled);
    }
}

// --- shape locks ---

void EditController::on_actionLock_Selected_Shapes_triggered()
{
    const QVector<Shape *> &shapes = ctx.Core().Selection().Shapes();
    for (Shape *s : shapes)
        if (!s->IsLocked()) {
            ProgramUndoStack().Push(new UndoChangeShapeLocks(shapes, true));
            return;
        }
}

void EditController::on_actionUnlock_Selected_Shapes_triggered()
{
    const QVector<Shape *> &shapes = ctx.Core().Selection().Shapes();
    for (Shape *s : shapes)
        if (s->IsLocked()) {
            ProgramUndoStack().Push(new UndoChangeShapeLocks(shapes, false));
            return;
        }
}

// --- images ---

QString EditController::ChooseImageFile()
{
    int filterIndex = 0;
    QString folder;
    if (const Prefs *prefs = Prefs::Singleton())
        folder = QFileInfo(prefs->LastImportPath).path();
    return ctx.ChooseFile(tr("Open Image"),
                          {tr("Image files (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"), tr("All files (*)")},
                          filterIndex, folder, QString(), false);
}

void EditController::on_actionRefresh_Image_triggered()
{
    if (BitmapShape *bitmap = FirstSelectedBitmap(ctx.Core()))
        bitmap->ReloadImageFile(bitmap->sourcePath, false, false);
}

void EditController::ReplaceSelectedImage(bool keepSize)
{
    BitmapShape *bitmap = FirstSelectedBitmap(ctx.Core());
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
    ReplaceSelectedImage(true);
}
