#pragma once

#include "ui/mainwindow/WindowController.h"

#include <QVector>

class Shape;

// Small services the tools, docks and dialogs call on the window: the tool buttons, the
// SHX fonts, the variable text advance and small switches.
class ServicesController : public WindowController
{
public:
    explicit ServicesController(WindowContext &context) : WindowController(context) {}

    void SetSelection(const QVector<Shape *> &shapes);
    // The tool actions checked for the current tool mode, and the tool bars it types with.
    void UpdateToolButtons();
    void ReloadShxFonts();
    bool ShxFolderMissing() const { return shxFolderMissing; }
    void SetCanvasToolFlag(bool on);
    bool AutoAdvanceVariableText();
    void SetFirstTargetChecked(bool on);

private:
    bool shxFolderMissing = false;
};
