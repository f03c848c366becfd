// What the status tick and the external inputs do to the laser dock.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QMetaObject>
#include <QPushButton>

void MainWindow::ShowStripState(int state)
{
    form->lsLaserStatus->SetState(state);
}

bool MainWindow::MachineRefusesJob(Protocol &protocol)
{
    QString title, text;
    if (!Protocol::JobRefusal(protocol.GetMachineState(), &title, &text))
        return false;
    AskYesNo(title, text, false, true);
    return true;
}

void MainWindow::ShowPauseLabel(bool pause)
{
    form->pbPause->setText(pause ? tr("Pause") : tr("Resume"));
    pauseShowsPause = pause;
}

void MainWindow::UpdateLaserPanelsFromTick(Protocol &protocol, int online, bool, float progress,
                                           float elapsed, float remaining)
{
    if (protocol.SupportsRotary())
        form->cbRotaryEnabled->setEnabled(online != 0 || !protocol.RotaryNeedsConnection());
    form->lsLaserStatus->SetProgress(progress);
    form->lsLaserStatus->SetTimes(elapsed, remaining);
}

bool MainWindow::CutSelectedChecked() const
{
    return form->cbCutSelected->isChecked();
}

void MainWindow::RaiseConsole()
{
    // The console dock registers itself under "DockState_Console" when it is built.
    if (QDockWidget *console = dockStates.value(QStringLiteral("DockState_Console"))) {
        console->show();
        console->raise();
    }
}

bool MainWindow::HasOutputLayer()
{
    for (bool image : {false, true})
        for (const CutSetting *c : CutSettingTableCopy(image))
            if (c && c->priority >= 0 && c->doOutput && !c->IsTool())
                return true;
    return false;
}

void MainWindow::RunFrameButton()
{
    on_pbFrame_clicked();
}

void MainWindow::RunStartButton()
{
    on_pbStart_clicked();
}
