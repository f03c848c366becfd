#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDockLayout.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowPrefs.h"
#include "ui/mainwindow/context/WindowProject.h"

struct WindowPrefsValues;

// The preferences the window shows: taken over at start and after an import, and the
// window's own values handed back when the preferences are saved.
class PrefsController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowProject &projectCtx;
    WindowPanels &panelCtx;
    WindowDockLayout &dockLayoutCtx;
    WindowPrefs &prefsCtx;

public:
    PrefsController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                    WindowProject &project, WindowPanels &panels, WindowDockLayout &dockLayout,
                    WindowPrefs &prefs)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), projectCtx(project),
          panelCtx(panels), dockLayoutCtx(dockLayout), prefsCtx(prefs)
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
