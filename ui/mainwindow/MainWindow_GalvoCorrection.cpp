// The window's openers of the galvo lens correction dialogs.
#include "ui/mainwindow/MainWindow.h"

#include "ui/galvo/GalvoCorrectionTest.h"
#include "ui/galvo/GalvoCorrectionWizard.h"

void MainWindow::on_action9_Point_Correction_triggered()
{
    GalvoCorrectionWizard wizard(this);
    wizard.host = MachineTestHost();
    wizard.exec();
}

void MainWindow::on_actionLens_Correction_Test_triggered()
{
    GalvoCorrectionTest dialog(this);
    dialog.exec();
}
