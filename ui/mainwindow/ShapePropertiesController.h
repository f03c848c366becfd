#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowShapeProperties.h"

class ShapePropertiesWidget;
class SlotResizer;
class SlotResizerDialog;

// The slot resizer dialog and the shape properties dock.
class ShapePropertiesController : public WindowController, public WindowShapeProperties
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowDialogs &dialogCtx;
    WindowPanels &panelCtx;

public:
    ShapePropertiesController(WindowFrame &frame, WindowDocument &document,
                              WindowDialogs &dialogs, WindowPanels &panels)
        : WindowController(frame), docCtx(document), dialogCtx(dialogs), panelCtx(panels)
    {
    }

    // Connects the slot resizer and properties actions.
    void Connect();
    // The shape properties dock, hidden at first, on the window's selection.
    void SetupShapeProperties();
    ShapePropertiesWidget *ShapeProperties() const { return shapeProperties; }
    // Selection and property events reach the dock after the window's own handling; while
    // the dock is hidden they are left until it is shown.
    void ForwardToShapeProperties(int code) override;

    void on_actionResize_Slots_triggered();
    // Restores nothing itself (the tool dialog service does); accepted: one more resize.
    void actionResize_Slots_closed(SlotResizerDialog *dialog, int result);
    void on_actionShow_Properties_triggered();
    // The open slot resizer dialog's resizer, for the overlay; null when none is open.
    SlotResizer *DialogSlotResizer() const override { return dialogSlotResizer; }

private:
    ShapePropertiesWidget *shapeProperties = nullptr;
    SlotResizer *dialogSlotResizer = nullptr;
    // The dock missed selection or property events while hidden.
    bool propertiesStale = false;
};
