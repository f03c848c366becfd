// The window: its form, its host, and the events and slots by name it forwards to the host.
#include "ui/mainwindow/MainWindow.h"

#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindowHost.h"

#include <QCloseEvent>
#include <QTimer>


namespace {

MainWindow *gInstance = nullptr;

} // namespace

MainWindow *MainWindow::Instance()
{
    return gInstance;
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), form(new Ui_MainWindow)
{
    gInstance = this;
    host = new MainWindowHost(*this, *form);
    form->setupUi(this);
    host->Build();
}

MainWindow::~MainWindow()
{
    host->Close();
    gInstance = nullptr;
    // The canvas outlives the host (it goes with the window's widgets): from here on its tools
    // answer to a host of their own.
    form->ewEdit->SetHost(nullptr);
    delete host;
    host = nullptr;
}

bool MainWindow::HasSlotByName(const QString &actionName) const
{
    const QString signal =
        actionName == QLatin1String("actionEnable_Debug_Log") ? QStringLiteral("_toggled(bool)")
                                                              : QStringLiteral("_triggered()");
    const QByteArray slot = QStringLiteral("on_%1%2").arg(actionName, signal).toLatin1();
    return metaObject()->indexOfSlot(slot.constData()) >= 0;
}

void MainWindow::changeEvent(QEvent *event)
{
    if (host)
        host->ChangeEvent(event);
    QMainWindow::changeEvent(event);
}

bool MainWindow::event(QEvent *event)
{
    if (host && host->WindowEvent(event))
        return true;
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    const bool first = host && host->FirstShowing();
    if (host)
        host->ShowEvent();
    if (first)
        QTimer::singleShot(1000, this, &MainWindow::CheckWinArch);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    host->CloseEvent(event);
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (!host || !host->TimerEvent(event))
        QMainWindow::timerEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    host->DragEnter(event);
}

void MainWindow::dropEvent(QDropEvent *event)
{
    host->Drop(event);
}

void MainWindow::on_actionJog_Laser_Left_triggered() { host->MachineDocks().on_actionJog_Laser_Left_triggered(); }
void MainWindow::on_actionJog_Laser_Right_triggered() { host->MachineDocks().on_actionJog_Laser_Right_triggered(); }
void MainWindow::on_actionJog_Laser_Down_triggered() { host->MachineDocks().on_actionJog_Laser_Down_triggered(); }
void MainWindow::on_actionJog_Laser_Up_triggered() { host->MachineDocks().on_actionJog_Laser_Up_triggered(); }
void MainWindow::on_pbHome_clicked() { host->MachineDocks().on_pbHome_clicked(); }
void MainWindow::on_pbHomeAlternate_clicked() { host->MachineDocks().on_pbHomeAlternate_clicked(); }
void MainWindow::on_pbGotoUserOrigin_clicked() { host->MachineDocks().on_pbGotoUserOrigin_clicked(); }
void MainWindow::on_actionEdit_Calibration_Value_triggered() { host->MachineDocks().on_actionEdit_Calibration_Value_triggered(); }
void MainWindow::on_actionTest_QNumEntry_triggered() { host->MachineDocks().on_actionTest_QNumEntry_triggered(); }
