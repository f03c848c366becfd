#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDesignTools.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <functional>

class ArrayShape;
class GridArrayDialog;
class QDialog;
class QMainWindow;
class QrCodeWidget;
class RadialArrayDialog;
class VariableTextWidget;

// Grid and circular arrays, array membership, QR codes and the variable text dock.
class DesignToolsController : public WindowController, public WindowDesignTools
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowTools &toolCtx;
    WindowDialogs &dialogCtx;
    WindowPanels &panelCtx;
    WindowLaserDock &laserDockCtx;

public:
    DesignToolsController(WindowFrame &frame, WindowDocument &document, WindowTools &tools,
                          WindowDialogs &dialogs, WindowPanels &panels,
                          WindowLaserDock &laserDock);
    ~DesignToolsController() override;

    // Connects the array and QR code actions and gives the QR code tool its dialog.
    void Connect();
    // The parent of the QR code tool's dialog.
    QMainWindow &Window() const;

    void on_actionGrid_Array_triggered();
    void on_actionCircularArray_triggered();
    void on_actionEdit_Array_triggered();
    void on_actionAdd_To_Array_triggered();
    void on_actionRemove_From_Array_triggered();
    void on_actionDuplicate_Array_triggered();
    void on_actionExit_Array_triggered();
    void on_actionEdit_QR_Code_triggered();
    void EditSelectedQrCode() override { on_actionEdit_QR_Code_triggered(); }
    void on_actionCreate_QrCode_triggered();
    // The grid array dialog on the virtual array whose sources are selected, in the pan tool.
    void EditSelectedArray();
    // Makes the dialog of EditSelectedArray in place of the grid array dialog (tests).
    std::function<QDialog *(QWidget *parent, ArrayShape *array)> makeGridArrayDialog;
    // The close handlers: commit an accepted preview as one undo step, or discard it.
    void actionGrid_Array_closed(GridArrayDialog *dialog, int result);
    void actionCircularArray_closed(RadialArrayDialog *dialog, int result);
    // Runs the QR code dialog (exec unless a test sets it); the dialog's result.
    std::function<int(QrCodeWidget &dialog)> runQrDialog;
    int RunQrDialog(QrCodeWidget &dialog);

    // The variable text dock, hidden at first; it follows the job's advance of the entries.
    void SetupDesignTools();
    VariableTextWidget *VariableTextPanel() const override { return variableTextPanel; }

private:
    VariableTextWidget *variableTextPanel = nullptr;
};
