// The camera dock in the window and the camera object's start with the window's preferences.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/GlobalFlags.h"
#include "core/prefs/Prefs.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/canvas/EditWindow.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/mainwindow/MainForm.h"

#include <QDebug>

void MainWindow::SetupCameraDock()
{
    cameraDock = new CameraControlWidget(this);
    addDockWidget(Qt::RightDockWidgetArea, cameraDock);
    if (filesPanel && dockWidgetArea(filesPanel) != Qt::NoDockWidgetArea)
        tabifyDockWidget(filesPanel, cameraDock);
    if (form->dwLaser)
        form->dwLaser->raise();
    dockStates.insert(QStringLiteral("DockState_Camera"), cameraDock);
    cameraDock->enableCaptureAction = [this](bool on) { EnableCaptureAction(on); };
    cameraDock->setOverlayOpacity = [this](float opacity) { Canvas().SetCameraOpacity(opacity); };
    EnableCaptureAction(false);
    selectCamera = [this](const QString &cameraId) { cameraDock->SelectCameraById(cameraId); };
}

void MainWindow::ReloadCamera()
{
    CameraCap &camera = CameraCap::Instance();
    const Prefs *prefs = Prefs::Singleton();
    camera.SetCaptureLibraryEnabled(!(prefs && prefs->UseDefaultCameraCapture));
    camera.Deinit();
    camera.Init(this);
    if (cameraDock)
        cameraDock->RefreshCameraList();
    if (DebugLogging)
        qDebug() << "Camera library initialized";
}
