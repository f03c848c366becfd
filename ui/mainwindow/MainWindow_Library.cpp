// The cut library dock and the cut optimisation settings of the laser dock.
#include "ui/mainwindow/MainWindow.h"

#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "ui/layers/CutSettingEditors.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/library/OptimizationSettingsDialog2.h"
#include "ui/mainwindow/MainForm.h"

#include <QDockWidget>

// Creates the material library dock and decides which library file it holds while the window
// lives. At the first show the device's own library is taken, or else the last one in the
// preferences; after that the library follows the device. The dock reaches the layer list and the
// cut setting editor through callbacks set here. The loading and closing methods do nothing
// without the dock, so it has to be created before them.
void MainWindow::SetupLibraryDock()
{
    libraryDock = new CutLibraryWidget(this);
    addDockWidget(Qt::RightDockWidgetArea, libraryDock);
    // Tabbing needs a laser dock that has a place in the window; raising it afterwards keeps the
    // laser dock in front of the new tab.
    if (form->dwLaser && dockWidgetArea(form->dwLaser) != Qt::NoDockWidgetArea) {
        tabifyDockWidget(form->dwLaser, libraryDock);
        form->dwLaser->raise();
    }
    dockStates.insert(QStringLiteral("DockState_CutLibrary"), libraryDock);
    connect(libraryDock, &CutLibraryWidget::statusText, this,
            [this](const QString &text) { SetStatusText(text, false); });
    // The selected layer comes from the layer list; entries are edited in the layer editor.
    if (!selectedCutSetting)
        selectedCutSetting = [this] { return layerPanel ? layerPanel->SelectedCutSetting() : nullptr; };
    libraryDock->selectedLayer = [this] { return SelectedCutSetting(); };
    libraryDock->editEntrySetting = [](CutSetting &setting, QWidget *parent) {
        return EditCutSettingModal(setting, App().CurrentProtocol, parent, true);
    };
}

void MainWindow::LoadLibraryAtFirstShow()
{
    if (!libraryDock)
        return;
    libraryDock->UpdateLibraryList();
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    const Prefs *prefs = Prefs::Singleton();
    if (device && !device->LastDevLibraryPath.isEmpty())
        libraryDock->LoadLibrary(device->LastDevLibraryPath);
    else if (prefs && !prefs->LastLibraryPath.isEmpty())
        libraryDock->LoadLibrary(prefs->LastLibraryPath);
}

void MainWindow::LibraryFollowsDevice()
{
    if (!libraryDock)
        return;
    libraryDock->UpdateLibraryList();
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    // Before the first show the choice is left to LoadLibraryAtFirstShow.
    if (firstShowing || !device)
        return;
    // There is no fallback to the preferences here: a device without a library empties the dock. A
    // device that names the library already open causes no reload.
    if (device->LastDevLibraryPath.isEmpty())
        libraryDock->UnloadLibrary(false);
    else if (device->LastDevLibraryPath != CutLibrary::Current().Path())
        libraryDock->LoadLibrary(device->LastDevLibraryPath);
}

bool MainWindow::LibraryAllowsClose()
{
    if (!libraryDock || !CutLibrary::Current().IsModified())
        return true;
    // Declining the save lets the window close and gives up the changes. Only a SaveLibrary that
    // returns false keeps it open.
    if (!AskYesNo(tr("Save Library?"), tr("Your material library has been modified. Save it?"), true, true))
        return true;
    return libraryDock->SaveLibrary(false);
}

void MainWindow::on_pbOptimizationSettings_clicked()
{
    OptimizationSettingsDialog2 dialog(this);
    dialog.exec();
}
