#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowEditBar.h"
#include "ui/mainwindow/context/WindowTools.h"
#include "ui/mainwindow/context/WindowNumericEditUnits.h"
#include "ui/mainwindow/context/WindowXYFields.h"
#include "ui/widgets/QNumEdit.h"
#include "ui/widgets/QXYControl.h"

class OriginWidget;
class QPushButton;
class QTextOptions;
class SelectionFields;
class UndoNode;

// The numeric edit bar: the selection's position, size, scale and rotation fields, the
// anchor picker, the display units button and the text options bar.
class SelectionFieldsController : public WindowController, public WindowEditBar, public QNumEditChange,
                                  public QXYControlChange, public WindowXYFields, public WindowNumericEditUnits
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowTools &toolCtx;
    WindowArtLibrary &artCtx;

public:
    SelectionFieldsController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                              WindowTools &tools, WindowArtLibrary &arts)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), toolCtx(tools), artCtx(arts)
    {
    }

    // Builds the fields into the numeric edit bar and the text options into "tbText".
    void Setup();
    // The fields show the selection, enabled when the tool allows editing it.
    void UpdateSelectionInfo() override;
    // The fields in the display units (none before Setup).
    void RefreshNumericEditUnits() override;
    // Switches mm and inches (and the speed units with them).
    void SwitchUnits();
    // The current tool lets the fields and commands edit the selection.
    bool SelectionEditAllowed() const override;
    void on_EditOriginChanged(int h, int v);

    void OnXYChanged(QXYControl *control, bool first, float value) override;
    void OnNumEditChanged(QNumEdit *edit, float value) override;

    QXYControl *PositionControl() const { return xyPosition; }
    // The position and size fields, once they are made.
    void SetXYFieldUnits(int units) override;
    QXYControl *SizeControl() const { return xySize; }
    QXYControl *ScaleControl() const { return xyScale; }
    QNumEdit *RotateField() const { return neRotate; }
    OriginWidget *EditOriginWidget() const override { return owEditOrigin; }
    QPushButton *DisplayUnitsButton() const override { return pbUnits; }
    QTextOptions *TextOptions() const override { return textOptions; }
    QList<QWidget *> SelectionEditWidgets() const override;

private:
    void pbUnits_clicked();
    SelectionFields CurrentSelectionFields() const;
    void PushSelectionEdit(UndoNode *command);

    QXYControl *xyPosition = nullptr;
    QXYControl *xySize = nullptr;
    QXYControl *xyScale = nullptr;
    QNumEdit *neRotate = nullptr;
    OriginWidget *owEditOrigin = nullptr;
    QPushButton *pbUnits = nullptr;
    QTextOptions *textOptions = nullptr;
};
