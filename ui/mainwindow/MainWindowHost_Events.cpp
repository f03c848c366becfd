// The window's events: the laser events and its activation.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/design/VariableTextWidget.h"

#include "ui/library/CutLibraryWidget.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/prefs/Prefs.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/AskersController.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/LanguageController.h"
#include "ui/mainwindow/LayerController.h"
#include "ui/mainwindow/LibraryController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ProjectController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/PrefsController.h"
#include "ui/mainwindow/ShapePropertiesController.h"
#include "ui/mainwindow/ToolController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QLabel>
#include <QMimeData>
#include <QNetworkDatagram>
#include <QTimerEvent>
#include <QUdpSocket>

// Takes the window's events and says whether they were consumed. A laser event goes to
// HandleLaserEvent as a bare code and then to the layers as the whole event, even when its code
// was turned away. HandleLaserEvent works in stages: the core, the library dock, a switch with the
// work of one code, and last the follow-ups that several codes share. Activating the window
// refreshes the clipboard actions and the art libraries, which may have changed while another
// program was in front, and returns false so that the event isn't counted as consumed.
bool MainWindowHost::WindowEvent(QEvent *event)
{
    if (LaserEvent *laser = LaserEvent::From(event)) {
        const bool handled = HandleLaserEvent(laser->Code());
        layers->HandleLayerEvent(*laser);
        if (handled)
            return true;
    } else if (event->type() == QEvent::WindowActivate) {
        edits->UpdateClipboardActions();
        arts->ReloadChangedArtLibraries();
    }
    return false;
}

// Returns false just for the four codes turned away at the top. Any other code returns true, even
// one that has no case in the main switch, because the core and the library dock have been given
// it by then.
bool MainWindowHost::HandleLaserEvent(int code)
{
    // These codes leave before core.Handle, so nothing further down runs for them. WindowEvent
    // still offers them to the layers.
    switch (code) {
    case LE_CameraLibraryEvent:
    case LE_Unused:
    case LE_WorkAreaSizeChanged:
    case LE_WorkAreaReset:
        return false;
    default:
        break;
    }
    // The core comes first, so that the titles, labels and controls refreshed below follow what it
    // has done with the code.
    core.Handle(LaserEvent(code));
    // The dock gets a new event that carries just the code. sendEvent delivers it before returning
    // and takes no ownership, so an event on the stack will do; postEvent would need one on the
    // heap.
    if (CutLibraryWidget *libraryDock = (library ? library->LibraryDock() : nullptr)) {
        LaserEvent forwarded(code);
        QCoreApplication::sendEvent(libraryDock, &forwarded);
    }
    switch (code) {
    case LE_Redraw:
        Canvas().update();
        break;
    case LE_ViewSettingsChanged:
        Canvas().UpdateViewTransform();
        Canvas().update();
        break;
    case LE_DeviceOrUnitsChanged:
        // Whoever changed the display units sent this: every field follows them now.
        if (deviceUi)
            deviceUi->UpdateUnitLabels();
        // Not while the window is being built: its controls don't hold the preferences yet.
        if (windowValuesShown)
            preferences->StoreWindowPreferences();
        projects->UpdateWindowTitle(true);
        break;
    case LE_InstanceSettingsChanged:
        SaveInstanceSettings();
        break;
    case LE_DeviceListChanged:
        devices->ShowDeviceProfileImported();
        break;
    case LE_ModifierKeyChanged:
        Canvas().ForwardMouseMove();
        break;
    case LE_SelectionGeometryChanged:
        Canvas().NotifySelectionChanged();
        break;
    case LE_UndoPushed:
        UpdateUndoRedoLabels();
        break;
    case LE_UndoRedoDone:
        Canvas().CancelTool();
        UpdateUndoRedoLabels();
        break;
    // Also covers being left without a project: the project actions are then switched off by the
    // null test.
    case LE_DocumentReplaced:
        if (VariableTextWidget *variableTextPanel = (designTools ? designTools->VariableTextPanel() : nullptr))
            variableTextPanel->UpdateControls();
        Canvas().update();
        projects->UpdateWindowTitle(true);
        EnableProjectActions(CurrentProject() != nullptr);
        edits->UpdateClipboardActions();
        break;
    // The three codes share this refresh but part after the switch. LE_ShapesChanged passes all
    // three tests there, LE_GeometryEdited passes the first and the last, and
    // LE_MaterialHeightChanged passes none.
    case LE_ShapesChanged:
    case LE_MaterialHeightChanged:
    case LE_GeometryEdited:
        projects->UpdateWindowTitle(false);
        autoSave->StartAutoSaveTimer();
        Canvas().update();
        break;
    case LE_SelectionChanged:
        Canvas().NotifySelectionChanged();
        edits->UpdateClipboardActions();
        Canvas().update();
        break;
    case LE_ShapePropertiesChanged:
        projects->UpdateWindowTitle(false);
        autoSave->StartAutoSaveTimer();
        edits->UpdateClipboardActions();
        Canvas().NotifySelectionChanged();
        Canvas().update();
        break;
    case LE_CutSettingChanged:
        // A layer's settings are part of the project: the close prompt asks about them.
        if (CurrentProject())
            CurrentProject()->modified = true;
        projects->UpdateWindowTitle(false);
        autoSave->StartAutoSaveTimer();
        break;
    case LE_FontPopupClosed:
        Canvas().setFocus();
        break;
    // Nothing to do at this stage, but the code has already reached the core and the library dock,
    // and the properties get it below.
    case LE_LaserPositionChanged:
        break;
    case LE_LaserSentToPosition:
        tools->RestartPositionLaserTimeout();
        break;
    case LE_TabsChanged:
        projects->UpdateWindowTitle(true);
        autoSave->StartAutoSaveTimer();
        break;
    case LE_OneShotToolFinished:
        tools->SetToolMode(1);
        break;
    case LE_JobFinished:
        askers->JobFinished();
        break;
    case LE_FeederOptionsAccepted:
        deviceUi->ShowAutoFeed();
        break;
    case LE_StoreLiveValues:
        preferences->StoreWindowPreferences();
        break;
    // Loading comes first; the panels, the palette and the language are then brought into line
    // with the new preferences.
    case LE_PrefsReplaced:
        preferences->LoadPreferences(true);
        ApplyPreferencesToPanels();
        layers->UpdatePaletteIcons(); // the palette labels may have been switched
        language->ApplyPreferredLanguage(); // imported or restored preferences speak their language now
        break;
    default:
        break;
    }
    // No filter here: each code that got past the first switch is passed on, and the receiver
    // picks the ones it needs.
    if (properties)
        properties->ForwardToShapeProperties(code);
    if (code == LE_ShapesChanged || code == LE_GeometryEdited || code == LE_SelectionChanged
        || code == LE_ShapePropertiesChanged)
        selection->UpdateSelectionInfo();
    // A plain LE_SelectionChanged stops at the test above, since the design itself is the same.
    // LE_UndoRedoDone is the reverse case: it skips that test but passes this one and the next.
    if (code == LE_ShapesChanged || code == LE_DocumentReplaced || code == LE_UndoRedoDone)
        UpdateOutputControls();
    if (devices
        && (code == LE_ShapesChanged || code == LE_GeometryEdited || code == LE_ShapePropertiesChanged
            || code == LE_DocumentReplaced || code == LE_UndoRedoDone))
        devices->FollowDesignChange();
    return true;
}
