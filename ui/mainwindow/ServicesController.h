#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDesignTools.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowEditBar.h"
#include "ui/mainwindow/context/WindowServices.h"
#include "ui/mainwindow/context/WindowShxFonts.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QVector>

#include <utility>

class FontFolderWatcher;
class Shape;

// Small services the tools, docks and dialogs call on the window: the tool buttons, the
// SHX fonts, the variable text advance and small switches.
class ServicesController : public WindowController, public WindowServices, public WindowShxFonts
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowStatus &statusCtx;
    WindowTools &toolCtx;
    WindowEditBar &editBarCtx;
    WindowDesignTools &designToolsCtx;

public:
    ServicesController(WindowFrame &frame, WindowDocument &document, WindowStatus &status,
                       WindowTools &tools, WindowEditBar &editBar, WindowDesignTools &designTools);

    // Fonts installed while the program runs join the font lists.
    FontFolderWatcher &FontFolders() { return *fontFolders; }

    void SetSelection(const QVector<Shape *> &shapes);
    // The tool actions checked for the current tool mode, and the tool bars it types with.
    void UpdateToolButtons() override;
    void ReloadShxFontList() override;
    bool ShxFolderMissing() const { return shxFolderMissing; }
    // The missing folder once: true the first time after a failed load.
    bool TakeShxFolderMissing() { return std::exchange(shxFolderMissing, false); }
    bool AutoAdvanceVariableText() override;

private:
    bool shxFolderMissing = false;
    FontFolderWatcher *fontFolders = nullptr;
};
