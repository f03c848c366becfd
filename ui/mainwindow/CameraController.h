#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCameraCapture.h"
#include "ui/mainwindow/context/WindowCameraDock.h"
#include "ui/mainwindow/context/WindowCameraRestart.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDeviceUi.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowFileChoice.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowProject.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

class AlignmentPatternWindow;
class CameraControlWidget;
class QImage;

// The camera dock, the camera object's start with the window's preferences, the camera
// actions, the two image saves and the calibration wizards.
class CameraController : public WindowController, public WindowCameraDock, public WindowCameraCapture,
                         public WindowCameraRestart
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowFileChoice &choiceCtx;
    WindowProject &projectCtx;
    WindowPanels &panelCtx;
    WindowDevice &deviceCtx;
    WindowDeviceUi &deviceUiCtx;
    WindowMachine &machineCtx;
    WindowLaserDock &laserDockCtx;
    WindowJobs &jobCtx;
    WindowTools &toolCtx;
    WindowFiles *fileCtx = nullptr; // bound by AttachFiles

public:
    CameraController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                     WindowStatus &status, WindowFileChoice &choice, WindowProject &project,
                     WindowPanels &panels, WindowDevice &device, WindowDeviceUi &deviceUi,
                     WindowMachine &machine, WindowLaserDock &laserDock, WindowJobs &jobs, WindowTools &tools);
    ~CameraController() override;
    // The project files, made after this controller: they import device files through the
    // devices, which take its camera dock. The alignment pattern job starts a new project
    // through them.
    void AttachFiles(WindowFiles &files) { fileCtx = &files; }

    void Connect();
    // Makes the dock (the window keeps a pointer to it).
    CameraControlWidget *SetupCameraDock();
    CameraControlWidget *Dock() const { return cameraDock; }
    // The dock offered or not, once it is made.
    void EnableCameraDock(bool on) override;
    // The dock's choice of a camera by its id, set when the dock is made.
    std::function<void(const QString &camera)> selectCamera;
    void SelectCamera(const QString &camera) override;
    // The camera step of applying preferences: the capture-library choice, the camera object
    // started again for this window, the dock's list refilled.
    void RestartCamera() override;
    // Asks for a file when the path is empty, then writes the image; false when nothing was
    // written (cancelled, or the file could not be written, which is reported).
    bool SaveBitmap(const QImage &image, QString path);
    // The canvas has a camera background to save, or none.
    void SetSaveBackgroundEnabled(bool enabled) override;
    void EnableCaptureAction(bool on);
    // The window as the camera alignment pattern job drives it.
    AlignmentPatternWindow &PatternJobWindow();

    void on_actionCapture_Camera_Image_triggered();
    void on_actionCamera_Chooser_triggered();
    void on_actionSave_Processed_Bitmap_triggered();
    void on_actionSave_Background_Capture_triggered();
    void on_actionCalibrate_Camera_triggered();
    void on_actionCalibrate_Camera_Alignment_triggered();

private:
    void RunOverheadCameraAlignment(const QString &cameraId);
    void RunHeadCameraAlignment();

    CameraControlWidget *cameraDock = nullptr;
    std::unique_ptr<AlignmentPatternWindow> patternJobWindow;
};
