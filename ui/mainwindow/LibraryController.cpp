// The cut library dock and the cut optimisation settings of the laser dock.
#include "ui/mainwindow/LibraryController.h"

#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "ui/layers/CutSettingEditors.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/library/OptimizationSettingsDialog2.h"
#include "ui/mainwindow/MainForm.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>

// Creates the cut library dock, chooses which library it loads and holds back a close while the
// library has unsaved changes. SetupLibraryDock has to run first: without a dock the load and
// follow methods return at once and the close is allowed. The device profile's library path comes
// first; at first show the path in the preferences is the fallback, while a later device change
// looks at the profile alone.
void LibraryController::Connect()
{
    connect(ctx.Form().pbOptimizationSettings, &QPushButton::clicked, this,
            &LibraryController::on_pbOptimizationSettings_clicked);
}

CutLibraryWidget *LibraryController::SetupLibraryDock()
{
    QMainWindow &window = ctx.Window();
    Ui_MainWindow &form = ctx.Form();
    // The window is the Qt parent and deletes the dock; the member is a plain pointer that owns
    // nothing.
    auto *libraryDock = dock = new CutLibraryWidget(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, libraryDock);
    // Tabs are made only if the laser dock sits in a dock area. The raise() then keeps the laser
    // dock in front of the library just added.
    if (form.dwLaser && window.dockWidgetArea(form.dwLaser) != Qt::NoDockWidgetArea) {
        window.tabifyDockWidget(form.dwLaser, libraryDock);
        form.dwLaser->raise();
    }
    panelCtx.RegisterDockState(QStringLiteral("DockState_CutLibrary"), libraryDock);
    connect(libraryDock, &CutLibraryWidget::statusText, this,
            [this](const QString &text) { statusCtx.SetStatusText(text, false); });
    // The selected layer comes from the layer list; entries are edited in the layer editor.
    libraryDock->selectedLayer = [this] { return layerCtx.SelectedCutSetting(); };
    // Nothing is captured: the protocol is read when an entry is edited, so a device chosen after
    // the set-up counts.
    libraryDock->editEntrySetting = [](CutSetting &setting, QWidget *parent) {
        return EditCutSettingModal(setting, App().CurrentProtocol, parent, true);
    };
    return libraryDock;
}

void LibraryController::LoadLibraryAtFirstShow()
{
    CutLibraryWidget *libraryDock = LibraryDock();
    if (!libraryDock)
        return;
    libraryDock->UpdateLibraryList();
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    const Prefs *prefs = Prefs::Singleton();
    // At most one library is loaded. A device with an empty path falls through to the preferences
    // just as a missing device does; if both paths are empty, nothing is loaded.
    if (device && !device->LastDevLibraryPath.isEmpty())
        libraryDock->LoadLibrary(device->LastDevLibraryPath);
    else if (prefs && !prefs->LastLibraryPath.isEmpty())
        libraryDock->LoadLibrary(prefs->LastLibraryPath);
}

void LibraryController::LibraryFollowsDevice()
{
    CutLibraryWidget *libraryDock = LibraryDock();
    if (!libraryDock)
        return;
    libraryDock->UpdateLibraryList();
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    // During the first showing, or without a device, only the list is refreshed and the loaded
    // library stays.
    if (ctx.FirstShowing() || !device)
        return;
    // A device with no path of its own unloads the library. A path equal to the loaded one is
    // skipped, so switching between two devices that share a library does not load it again.
    if (device->LastDevLibraryPath.isEmpty())
        libraryDock->UnloadLibrary(false);
    else if (device->LastDevLibraryPath != CutLibrary::Current().Path())
        libraryDock->LoadLibrary(device->LastDevLibraryPath);
}

bool LibraryController::LibraryAllowsClose()
{
    CutLibraryWidget *libraryDock = LibraryDock();
    if (!libraryDock || !CutLibrary::Current().IsModified())
        return true;
    switch (choiceCtx.AskSave(tr("Save Library ?"), tr("Your cut settings library has been modified"),
                        tr("Would you like to save it before closing?"))) {
    case WindowFileChoice::AnswerSave:
        return libraryDock->SaveLibrary(false);
    case WindowFileChoice::AnswerDiscard:
        return true;
    // Cancel leaves the switch and meets the final false, which keeps the window open.
    case WindowFileChoice::AnswerCancel:
        break;
    }
    return false;
}

void LibraryController::on_pbOptimizationSettings_clicked()
{
    OptimizationSettingsDialog2 dialog(Parent());
    dialog.exec();
}
