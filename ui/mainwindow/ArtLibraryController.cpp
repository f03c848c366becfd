// The art library dock: created with the window, fed the selection, pasting into the
// design, reloaded when its files change, and its graphics dropped onto the canvas.
#include "ui/mainwindow/ArtLibraryController.h"

#include "CoreGui/laser/ProtocolMsgCallback.h"

#include "core/base/ThreadedBlocks.h"
#include "core/document/ArtLibrary.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/DebugLog.h"
#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoSnapshot.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"
#include "translators/TranslatorRegistry.h"
#include "ui/canvas/EditWindow.h"
#include "ui/library/ArtBrowser.h"
#include "ui/mainwindow/MainForm.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>

// Makes the dock, keeps it in browser for the other methods and wires its hooks to this
// controller. The main window owns the dock as its Qt parent. The hooks capture this, so they must
// not be called after the controller is gone.
ArtBrowser *ArtLibraryController::SetupArtBrowser()
{
    auto *artBrowser = browser = new ArtBrowser(&ctx.Window());
    ctx.Window().addDockWidget(Qt::LeftDockWidgetArea, artBrowser);
    artBrowser->hide();
    panelCtx.RegisterDockState(QStringLiteral("DockState_ArtBrowser"), artBrowser);
    // The hooks look up the selection, canvas and project when they are called, so the dock does
    // not hold on to a project that has since been replaced.
    artBrowser->selectedShapes = [this] { return docCtx.Core().Selection().Shapes(); };
    artBrowser->pasteDocument = [this](const QByteArray &document) {
        // The paste goes to the middle of the visible canvas. Passing the address of a local is
        // sound because the paste finishes within this call, and a given point takes precedence
        // over the cursor.
        const Point2 centre = canvasCtx.Canvas().ScreenToWorld(canvasCtx.Canvas().rect().center());
        return PasteShapesDocument(document, true, true, &centre);
    };
    artBrowser->loadFileAsShape = [this](const QString &path) { return LoadFileAsShape(path); };
    artBrowser->projectPath = [] { return CurrentProject() ? CurrentProject()->filePath : QString(); };
    return artBrowser;
}

// Taking the shapes of a paste and adding them moves none of the selected shapes: the bounds
// the selection kept before still hold once they are added.
struct ArtLibraryController::SelectionBounds
{
    // The members are initialised in the order they are declared, not as written here. bounds and
    // found must stay declared before noted, whose initialiser fills them through CurrentBounds;
    // declared later, found would be reset to false.
    explicit SelectionBounds(const ShapeList &selection)
        : list(selection), noted(selection.CurrentBounds(bounds, found)),
          data(selection.Shapes().constData()), count(selection.Shapes().size()),
          listSerial(ShapeList::editSerial)
    {
    }
    // Keeps the noted bounds as current again, while the selection lists what it did.
    void PutBack() const
    {
        // The same array, the same length and an unchanged edit serial together show that the
        // selection still lists what it did. If one of them differs, the noted bounds are dropped
        // and the selection is left as it is.
        if (noted && list.Shapes().constData() == data && list.Shapes().size() == count
            && ShapeList::editSerial == listSerial)
            list.PutBackBounds(bounds, found);
    }

    // A reference, so the selection has to outlive this object; PutBack compares against its
    // present state.
    const ShapeList &list;
    Rect2 bounds;
    bool found = false;
    bool noted = false;
    const Shape *const *data = nullptr;
    int count = 0;
    quint64 listSerial = 0;
};

Shape *ArtLibraryController::LoadFileAsShape(const QString &path)
{
    Project *project = CurrentProject();
    if (!project)
        return nullptr;
    QElapsedTimer timer;
    timer.start();
    Shape *shape = nullptr;
    QString error;
    // Null means failure, and the reason then goes to the message line, not to the caller.
    shape = importCtx->ReadImportFile(path, *project, &error);
    if (shape)
        statusCtx.PostMessage(tr("File imported in %1 milliseconds").arg(timer.elapsed()), ProtocolMsgCallback::Line);
    else
        statusCtx.PostMessage(error.isEmpty() ? tr("Nothing imported") : tr("Nothing imported") + QStringLiteral(": ") + error,
                        ProtocolMsgCallback::Line);
    return shape;
}

bool ArtLibraryController::PasteShapesDocument(const QByteArray &bytes, bool inCanvas, bool atCursor,
                                               const Point2 *point)
{
    Project *project = CurrentProject();
    std::vector<Shape *> shapes;
    // Noted before the shapes are taken, while the selection's bounds are still those from before
    // the paste.
    const SelectionBounds selectionBounds(docCtx.Core().Selection());
    if (!project || !TakeShapesFromDocument(bytes, *project, shapes))
        return false;
    return PasteTakenShapes(shapes, selectionBounds, inCanvas, atCursor, point);
}

bool ArtLibraryController::PasteShapesSnapshot(ShapesSnapshot &snapshot, bool inCanvas, bool atCursor,
                                               const Point2 *point)
{
    Project *project = CurrentProject();
    std::vector<Shape *> shapes;
    const SelectionBounds selectionBounds(docCtx.Core().Selection());
    if (!project || !snapshot.TakeShapes(*project, shapes))
        return false;
    // The last argument marks the shapes as coming with their bounds known, which lets
    // PasteTakenShapes skip the first walk. PasteShapesDocument leaves it at its default.
    return PasteTakenShapes(shapes, selectionBounds, inCanvas, atCursor, point, true);
}

bool ArtLibraryController::PasteTakenShapes(const std::vector<Shape *> &shapes,
                                            const SelectionBounds &selectionBounds, bool inCanvas,
                                            bool atCursor, const Point2 *point, bool bounded)
{
    if (shapes.empty())
        return false;
    // The bounds that the placing and the selection ask for, and whether each path is closed
    // (the selection's facts), worked out on several threads (each top-level shape's tree on one).
    // Shapes that came bounded and stay in place need neither walk: the undo step keeps them.
    const auto workOutBounds = [&shapes, &bounded] {
        // bounded is captured by reference, so the second call below sees the change made after a
        // move.
        if (bounded)
            return;
        // The results are thrown away on purpose: the calls are made so that the shapes keep their
        // bounds and closed state. One index touches one top-level shape, so no two threads work
        // on the same tree.
        const auto bound = [&shapes](size_t i) {
            shapes[i]->Bounds();
            if (shapes[i]->Type() == Shape::Type_Path)
                shapes[i]->IsClosed();
        };
        // A false result means the blocks were not run, and the plain loop does the same work on
        // this thread.
        if (!RunInThreadedBlocks(shapes.size(), 512, bound, 64)) {
            for (size_t i = 0; i < shapes.size(); ++i)
                bound(i);
        }
    };
    workOutBounds();
    const QVector<Shape *> list(shapes.begin(), shapes.end());
    Rect2 bounds;
    // With atCursor false, or when the shapes have no bounds, they stay where the source had them,
    // and point is ignored.
    if (atCursor && ShapesBounds(list, bounds)) {
        const Point2 centre = bounds.Centre();
        const Point2 target = point ? *point : (inCanvas ? menuCtx.CursorOrCentre() : canvasCtx.WorkAreaCentre());
        // The group moves as a whole by one offset: a centre of (15, 10) and a target of (100, 50)
        // shift each shape by (85, 40), so their spacing is kept.
        for (Shape *s : shapes)
            s->Translate(Point2(target.x - centre.x, target.y - centre.y));
        // Moving makes the earlier bounds out of date, so the next workOutBounds must do the walk
        // even for shapes that came bounded.
        bounded = false;
    }
    // The panels that the record's notices refresh find the selection's bounds kept.
    UndoImportShape *record;
    {
        // The inner scope ends the batch after PutBack. Put back later, the bounds would come too
        // late for the panels refreshed by the notices.
        UndoNoticeBatch notices;
        record = new UndoImportShape(list, tr("Paste"), nullptr);
        selectionBounds.PutBack();
    }
    // The step is pushed before the selection changes, and the pasted shapes then become the whole
    // selection.
    ProgramUndoStack().Push(record);
    workOutBounds();
    docCtx.Core().SetSelection(list);
    return true;
}

bool ArtLibraryController::PasteArtLibraryData(const QMimeData &data, bool inCanvas, bool atCursor,
                                               const Point2 *point)
{
    QByteArray document;
    ArtBrowser *artBrowser = Browser();
    // The order matters: ShapesFromDragData fills document, and the paste runs only if that
    // succeeded.
    return artBrowser && artBrowser->ShapesFromDragData(data, document)
           && PasteShapesDocument(document, inCanvas, atCursor, point);
}

bool ArtLibraryController::IsArtLibraryDrag(const QMimeData &data, const QObject *source) const
{
    const ArtBrowser *artBrowser = Browser();
    // Both tests are needed. The format is the one Qt item views use for their drags in general,
    // so the source must also be this dock's own list.
    return artBrowser && source == artBrowser->lwContent
           && data.hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
}

void ArtLibraryController::ReloadChangedArtLibraries()
{
    ArtBrowser *artBrowser = Browser();
    if (!artBrowser)
        return;
    ctx.Window().statusBar()->showMessage(tr("Checking for modified art libraries..."));
    // The list is refilled only when a library was in fact reloaded; otherwise its contents are
    // left alone.
    if (ArtLibrary::ReloadChanged())
        artBrowser->FillContentList();
    ctx.Window().statusBar()->clearMessage();
}
