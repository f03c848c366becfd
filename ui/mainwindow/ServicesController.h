#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <QVector>

#include <utility>

class FontFolderWatcher;
class Shape;

// Small services the tools, docks and dialogs call on the window: the tool buttons, the
// SHX fonts, the variable text advance and small switches.
class ServicesController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowPanels &panelCtx;

public:
    ServicesController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                       WindowStatus &status, WindowPanels &panels);

    // Fonts installed while the program runs join the font lists.
    FontFolderWatcher &FontFolders() { return *fontFolders; }

    void SetSelection(const QVector<Shape *> &shapes);
    // The tool actions checked for the current tool mode, and the tool bars it types with.
    void UpdateToolButtons();
    void ReloadShxFonts();
    bool ShxFolderMissing() const { return shxFolderMissing; }
    // The missing folder once: true the first time after a failed load.
    bool TakeShxFolderMissing() { return std::exchange(shxFolderMissing, false); }
    bool AutoAdvanceVariableText();

private:
    bool shxFolderMissing = false;
    FontFolderWatcher *fontFolders = nullptr;
};
