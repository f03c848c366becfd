/*
 * Turns application events into document-side state without touching widgets. A LaserEvent enters
 * through event(), which passes it to Handle(); the code then decides whether the undo labels are
 * rebuilt, the project is marked modified or a refresh counter goes up. SetSelection works from
 * the other end: it changes the list first and then sends the event that reports it. The
 * current-instance pointer is shared by the whole program and owns nothing.
 */
#include "core/document/MainWindowCore.h"

#include "core/base/LaserEvent.h"
#include "core/document/Project.h"
#include "core/undo/UndoStack.h"

#include <QCoreApplication>

namespace {
MainWindowCore *gCurrent = nullptr;
}

MainWindowCore::~MainWindowCore()
{
    // Clears the pointer only if it still names this object, so destroying an older core leaves a
    // newly registered one in place.
    if (gCurrent == this)
        gCurrent = nullptr;
}

MainWindowCore *MainWindowCore::Current()
{
    return gCurrent;
}

void MainWindowCore::SetCurrent(MainWindowCore *core)
{
    gCurrent = core;
}

void MainWindowCore::SetSelection(const QVector<Shape *> &shapes)
{
    // The window's action states read the facts the walk gathered while they hear of it.
    selection.SetShapesWithFacts(shapes);
    SendLaserEvent(LE_SelectionChanged);
    selection.DropFacts();
}

void MainWindowCore::UpdateUndoRedoLabels()
{
    const QString undoWord = QCoreApplication::translate("MainWindow", "Undo");
    const QString redoWord = QCoreApplication::translate("MainWindow", "Redo");
    // The null test comes first, so a missing stack turns both flags off, and UndoName and
    // RedoName below are reached only with a stack present.
    undoEnabled = undoStack && undoStack->CanUndo();
    redoEnabled = undoStack && undoStack->CanRedo();
    undoText = undoEnabled ? QCoreApplication::translate("MainWindow", "Undo %1")
                                 .arg(undoStack->UndoName())
                           : undoWord;
    redoText = redoEnabled ? QCoreApplication::translate("MainWindow", "Redo %1")
                                 .arg(undoStack->RedoName())
                           : redoWord;
}

void MainWindowCore::SetModified()
{
    if (project)
        project->modified = true;
}

bool MainWindowCore::Handle(const LaserEvent &event)
{
    const int code = event.Code();
    switch (code) {
    case LE_Redraw:
        ++repaints;
        break;
    case LE_SelectionGeometryChanged:
        ++toolRefreshes;
        break;
    case LE_UndoPushed:
        UpdateUndoRedoLabels();
        break;
    case LE_UndoRedoDone:
        ++toolCancels;
        UpdateUndoRedoLabels();
        break;
    case LE_ShapesChanged:
    case LE_MaterialHeightChanged:
    case LE_GeometryEdited:
    case LE_TabsChanged:
        SetModified();
        ++titleRefreshes;
        break;
    case LE_SelectionChanged:
        ++toolRefreshes;
        ++selectionRefreshes;
        break;
    // Combines the two groups above: the project becomes modified, and title, tools and selection
    // are all counted.
    case LE_ShapePropertiesChanged:
        SetModified();
        ++titleRefreshes;
        ++toolRefreshes;
        ++selectionRefreshes;
        break;
    case LE_LayersInUseChanged:
        ++layerListRebuilds;
        break;
    case LE_LayerIndexChanged:
    case LE_CutSettingChanged:
        ++layerRowRefreshes;
        break;
    default:
        // Codes with no document-side effect still count as handled by the window, except
        // those it leaves to its base class.
        if (!IsLaserEventCode(code) || code == LE_CameraLibraryEvent || code == LE_Unused
            || code == LE_WorkAreaSizeChanged || code == LE_WorkAreaReset)
            return false;
        break;
    }
    // Rejected codes have already returned, so the list holds handled ones only, repeats included.
    received.append(code);
    return true;
}

bool MainWindowCore::event(QEvent *e)
{
    // A LaserEvent that Handle turns down falls through to QObject, just like any other event.
    if (LaserEvent *le = LaserEvent::From(e)) {
        if (Handle(*le))
            return true;
    }
    return QObject::event(e);
}
