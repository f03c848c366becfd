// What the status tick and the external inputs do to the laser dock.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"

#include <QMetaObject>

void MainWindow::ShowStripState(int state)
{
    Q_UNUSED(state);
}

void MainWindow::ShowPauseLabel(bool pause)
{
    pauseShowsPause = pause;
}

void MainWindow::UpdateLaserPanelsFromTick(Protocol &, int, bool, float, float, float)
{
}

bool MainWindow::CutSelectedChecked() const
{
    return false;
}

void MainWindow::RaiseConsole()
{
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
    QMetaObject::invokeMethod(this, "on_pbFrame_clicked");
}

void MainWindow::RunStartButton()
{
    QMetaObject::invokeMethod(this, "on_pbStart_clicked");
}
