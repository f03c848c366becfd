// The art library dock: created with the window, fed the selection, pasting into the
// design, reloaded when its files change, and its graphics dropped onto the canvas.
#include "ui/mainwindow/MainWindow.h"

#include "core/document/ArtLibrary.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/DebugLog.h"
#include "core/projectio/ShapesDocument.h"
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
#include <QMimeData>
#include <QStatusBar>

// Creates the art library dock, hidden at first, and gives it callbacks through which it reads the
// selection and the project path, loads files and pastes documents. The dock's own paste and a
// drag from its list both end in PasteShapesDocument, which reads the bytes against the current
// project, moves the shapes if asked, adds them as one undo step and selects them. The drag and
// reload methods test artBrowser first, so they do nothing until this setup has run.
void MainWindow::SetupArtBrowser()
{
    artBrowser = new ArtBrowser(this);
    addDockWidget(Qt::LeftDockWidgetArea, artBrowser);
    artBrowser->hide();
    dockStates.insert(QStringLiteral("DockState_ArtBrowser"), artBrowser);
    artBrowser->selectedShapes = [this] { return core.Selection().Shapes(); };
    artBrowser->pasteDocument = [this](const QByteArray &document) {
        // Worked out at each paste, so the target follows the current pan and zoom. The pointer to
        // this local is good only for the length of the call, which is all PasteShapesDocument
        // needs.
        const Point2 centre = Canvas().ScreenToWorld(Canvas().rect().center());
        return PasteShapesDocument(document, true, true, &centre);
    };
    artBrowser->loadFileAsShape = [this](const QString &path) { return LoadFileAsShape(path); };
    artBrowser->projectPath = [] { return CurrentProject() ? CurrentProject()->filePath : QString(); };
}

// Returns null when no project is open, without a message; otherwise the status line tells either
// the time taken or the reader's error. No undo step is pushed here and the selection stays as it
// was, so the caller decides what becomes of the shape.
Shape *MainWindow::LoadFileAsShape(const QString &path)
{
    Project *project = CurrentProject();
    if (!project)
        return nullptr;
    QElapsedTimer timer;
    timer.start();
    Shape *shape = nullptr;
    QString error;
    shape = ReadImportFile(path, *project, &error);
    if (shape)
        PostMessage(tr("File imported in %1 milliseconds").arg(timer.elapsed()), Line);
    else
        PostMessage(error.isEmpty() ? tr("Nothing imported") : tr("Nothing imported") + QStringLiteral(": ") + error,
                    Line);
    return shape;
}

// With atCursor false the shapes keep the positions stored in the document, and inCanvas and point
// have no effect. With it true, point wins if given; otherwise inCanvas picks between the cursor
// and the centre of the work area.
bool MainWindow::PasteShapesDocument(const QByteArray &bytes, bool inCanvas, bool atCursor, const Point2 *point)
{
    Project *project = CurrentProject();
    std::vector<Shape *> shapes;
    // A document that reads well but holds no shapes also counts as a failure, so an empty undo
    // step is never pushed.
    if (!project || !TakeShapesFromDocument(bytes, *project, shapes) || shapes.empty())
        return false;
    const QVector<Shape *> list(shapes.begin(), shapes.end());
    Rect2 bounds;
    // If no bounds can be found, the paste still goes ahead with the shapes where they are.
    if (atCursor && ShapesBounds(list, bounds)) {
        const Point2 centre = bounds.Centre();
        const Point2 target = point ? *point : (inCanvas ? CursorOrCentre() : WorkAreaCentre());
        // One shared offset keeps the shapes' arrangement: a centre at (10, 20) and a target at
        // (50, 50) move every shape by (40, 30).
        for (Shape *s : shapes)
            s->Translate(Point2(target.x - centre.x, target.y - centre.y));
    }
    // The move is done before this push, so it belongs to the paste and needs no undo step of its
    // own.
    ProgramUndoStack().Push(new UndoImportShape(list, tr("Paste"), nullptr));
    core.SetSelection(list);
    return true;
}

bool MainWindow::PasteArtLibraryData(const QMimeData &data, bool inCanvas, bool atCursor, const Point2 *point)
{
    QByteArray document;
    // The order of the tests matters: ShapesFromDragData fills the document that
    // PasteShapesDocument then reads.
    return artBrowser && artBrowser->ShapesFromDragData(data, document)
           && PasteShapesDocument(document, inCanvas, atCursor, point);
}

bool MainWindow::IsArtLibraryDrag(const QMimeData &data, const QObject *source) const
{
    // Qt's item views share this data format, so the format alone would also match a drag from
    // another list; the source pointer narrows it to this dock's list.
    return artBrowser && source == artBrowser->lwContent
           && data.hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
}

void MainWindow::ReloadChangedArtLibraries()
{
    if (!artBrowser)
        return;
    statusBar()->showMessage(tr("Checking for modified art libraries..."));
    // The list is refilled only when a library was really reloaded.
    if (ArtLibrary::ReloadChanged())
        artBrowser->FillContentList();
    statusBar()->clearMessage();
}
