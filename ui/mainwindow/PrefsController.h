#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDockLayout.h"
#include "ui/mainwindow/context/WindowEditBar.h"
#include "ui/mainwindow/context/WindowLayers.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowProject.h"

struct WindowPrefsValues;

// The preferences the window shows: taken over at start and after an import, and the
// window's own values handed back when the preferences are saved.
class PrefsController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowLayers &layerCtx;
    WindowCanvas &canvasCtx;
    WindowProject &projectCtx;
    WindowArtLibrary &artCtx;
    WindowDockLayout &dockLayoutCtx;
    WindowPrefs &prefsCtx;
    WindowEditBar &editBarCtx;

public:
    PrefsController(WindowFrame &frame, WindowLayers &layers, WindowCanvas &canvas,
                    WindowProject &project, WindowArtLibrary &arts, WindowDockLayout &dockLayout,
                    WindowPrefs &prefs, WindowEditBar &editBar)
        : WindowController(frame), layerCtx(layers), canvasCtx(canvas), projectCtx(project),
          artCtx(arts), dockLayoutCtx(dockLayout), prefsCtx(prefs), editBarCtx(editBar)
    {
    }

    // Takes the preferences over; unless forced, reloads them first.
    void LoadPreferences(bool force);
    void ApplyPreferencesToPanels();
    // Copies the window's values into the preferences and saves them with their backup.
    bool StoreWindowPreferences();
    WindowPrefsValues LiveWindowValues() const;
    // The output buttons are enabled while the project has a shape.
    void UpdateOutputControls();
};
