// The variable text dock.
#include "ui/mainwindow/MainWindow.h"

#include "ui/design/VariableTextWidget.h"
#include "ui/mainwindow/JobGate.h"

// Creates the variable text dock, hidden at first, and has the job gate's variableTextAdvanced
// callback refresh its controls, as is also done once here.
void MainWindow::SetupDesignTools()
{
    variableTextPanel = new VariableTextWidget(this);
    addDockWidget(Qt::RightDockWidgetArea, variableTextPanel);
    variableTextPanel->hide();
    dockStates.insert(QStringLiteral("DockState_VariableText"), variableTextPanel);
    variableTextPanel->UpdateControls();
    Jobs().variableTextAdvanced = [this] { variableTextPanel->UpdateControls(); };
}
