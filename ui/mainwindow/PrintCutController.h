#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowMachineSetup.h"
#include "ui/mainwindow/context/WindowModeIndicators.h"
#include "ui/mainwindow/context/WindowPrintCut.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include "core/geometry/Point2.h"
#include "geometry/vector/PrintCutRegistration.h"

#include <QCoreApplication>
#include <functional>

class QAction;
class QDialog;
class Shape;

// Print-and-cut targets, their alignment of the output, the wizard and the centre finder.
class PrintCutController : public WindowController, public WindowPrintCut
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowStatus &statusCtx;
    WindowDialogs &dialogCtx;
    WindowMachine &machineCtx;
    WindowMachineSetup &machineSetupCtx;
    WindowModeIndicators &modeCtx;
    WindowJobs &jobCtx;

public:
    PrintCutController(WindowFrame &frame, WindowDocument &document, WindowStatus &status,
                       WindowDialogs &dialogs, WindowMachine &machine, WindowMachineSetup &machineSetup,
                       WindowModeIndicators &modes, WindowJobs &jobs)
        : WindowController(frame), docCtx(document), statusCtx(status), dialogCtx(dialogs),
          machineCtx(machine), machineSetupCtx(machineSetup), modeCtx(modes), jobCtx(jobs)
    {
    }

    // Connects the print-and-cut actions.
    void Connect();

    // The targets; the canvas shows them from the first use on.
    PrintCutRegistration &PrintCut();
    // The targets as they are, the canvas left alone.
    const PrintCutRegistration &PrintCutTargets() const override { return printCut; }
    void ResetPrintAndCut() override;
    void AlignOutputToTargets(QAction *chosen, QAction *other);
    // Reads the laser position for a print-and-cut target; unset: the current protocol's.
    std::function<bool(Point2 &)> queryLaserPosition;
    // The print-and-cut wizard and the centre finder; unset until those dialogs are built.
    std::function<QDialog *(QWidget *parent)> makePnCDialog;
    // The print-and-cut wizard on the window's registration and the move panel.
    QDialog *MakePnCDialog();
    std::function<QDialog *(QWidget *parent)> makeCenterFinderDialog;

    void on_actionSet_First_Target_Position_triggered();
    void on_actionSet_Second_Target_Position_triggered();
    void on_actionReset_Print_Cut_triggered();
    void on_actionPnCWizard_triggered();
    void on_actionPrint_and_Cut_triggered();
    void on_actionCenter_Finder_triggered();
    void on_actionAlign_Output_to_Targets_triggered();
    void on_actionAlign_Output_to_Targets_no_scaling_triggered();

private:
    // The one selected shape a target action registers; null (asking about several) else.
    Shape *TargetShape(QAction *action, bool valid);

    PrintCutRegistration printCut;
    bool printCutShown = false;
};
