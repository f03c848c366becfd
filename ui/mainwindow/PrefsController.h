#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowCameraRestart.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDockLayout.h"
#include "ui/mainwindow/context/WindowDragHandles.h"
#include "ui/mainwindow/context/WindowEditBar.h"
#include "ui/mainwindow/context/WindowJogSettings.h"
#include "ui/mainwindow/context/WindowLayers.h"
#include "ui/mainwindow/context/WindowNumericEditUnits.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowProject.h"
#include "ui/mainwindow/context/WindowShxFonts.h"

#include <functional>

struct WindowPrefsValues;

// The preferences the window shows: taken over at start and after an import, and the
// window's own values handed back when the preferences are saved.
class PrefsController : public WindowController, public WindowPrefs
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowLayers &layerCtx;
    WindowCanvas &canvasCtx;
    WindowProject &projectCtx;
    WindowArtLibrary &artCtx;
    WindowDockLayout &dockLayoutCtx;
    WindowEditBar &editBarCtx;
    // What follows the preferences: the jog settings, the numeric edit units, the drag-handle
    // boxes, the SHX fonts and the camera.
    WindowJogSettings &jogCtx;
    WindowNumericEditUnits &numericUnitsCtx;
    WindowDragHandles &dragHandleCtx;
    WindowShxFonts &shxCtx;
    WindowCameraRestart &cameraCtx;

public:
    PrefsController(WindowFrame &frame, WindowLayers &layers, WindowCanvas &canvas,
                    WindowProject &project, WindowArtLibrary &arts, WindowDockLayout &dockLayout,
                    WindowEditBar &editBar, WindowJogSettings &jog,
                    WindowNumericEditUnits &numericUnits, WindowDragHandles &dragHandles,
                    WindowShxFonts &shxFonts, WindowCameraRestart &camera)
        : WindowController(frame), layerCtx(layers), canvasCtx(canvas), projectCtx(project),
          artCtx(arts), dockLayoutCtx(dockLayout), editBarCtx(editBar), jogCtx(jog),
          numericUnitsCtx(numericUnits), dragHandleCtx(dragHandles), shxCtx(shxFonts),
          cameraCtx(camera)
    {
    }

    // Takes the preferences over; unless forced, reloads them first.
    void LoadPreferences(bool force) override;
    void ApplyPreferencesToPanels();
    // Copies the window's values into the preferences and saves them with their backup.
    bool StoreWindowPreferences() override;
    WindowPrefsValues LiveWindowValues() const override;
    // The output buttons are enabled while the project has a shape.
    void UpdateOutputControls();

    // Answers false when no preferences file was read; unset: no reload.
    std::function<bool()> reloadPreferences;
    // Reloads the preferences file (unless a test replaced it); none read: PreferencesNotFound.
    void ReloadPreferences();
    // No preferences file was read: at start (the first showing opens the help once) or by a
    // reload.
    bool PreferencesNotFound() const { return preferencesNotFound; }
    void SetPreferencesNotFound(bool notFound) { preferencesNotFound = notFound; }

private:
    bool preferencesNotFound = false;
};
