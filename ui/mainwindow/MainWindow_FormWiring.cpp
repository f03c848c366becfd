// Wiring of the form's actions that the window does not connect by name (the actions whose
// dialog or panel is not built yet say so in the status bar and do nothing else), and the
// Window menu's show/hide entries.
#include "ui/mainwindow/MainWindow.h"

#include "core/platform/AskThreeWay.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/library/ArtBrowser.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ThreeWayBox.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMetaObject>
#include <QToolBar>

#include <array>

namespace {

// Actions whose slot is not built yet. Remove an entry when its on_<name>_triggered slot
// lands (an action that has such a slot is never connected here, so a stale entry is harmless).
// Every action has its slot today.
constexpr std::array<const char *, 0> kNotBuiltYet{};

} // namespace

QStringList MainWindow::NotBuiltActionNames()
{
    QStringList names;
    for (const char *name : kNotBuiltYet)
        names << QLatin1String(name);
    return names;
}

bool MainWindow::HasSlotByName(const QString &actionName) const
{
    const QString signal =
        actionName == QLatin1String("actionEnable_Debug_Log") ? QStringLiteral("_toggled(bool)")
                                                              : QStringLiteral("_triggered()");
    const QByteArray slot = QStringLiteral("on_%1%2").arg(actionName, signal).toLatin1();
    return metaObject()->indexOfSlot(slot.constData()) >= 0;
}

// The show/hide actions of the docks and tool bars end the Window menu, in this order; the
// docks the window makes itself must exist by then.
void MainWindow::SetupWindowMenu()
{
    Ui_MainWindow &f = *form;
    QDockWidget *art = artBrowser, *camera = cameraDock, *console = consolePanel,
                *files = filesPanel, *library = libraryDock, *move = movePanel,
                *properties = shapeProperties, *variableText = variableTextPanel;
    const QVector<QWidget *> order = {art,        f.tbArrangement, f.tbArrangeLong, f.tbBoolTools,
                                      camera,     console,         f.dwCuts,        f.tbCutPalette,
                                      f.tbDocking, files,          f.dwLaser,       library,
                                      f.tbMain,   f.tbModes,       move,            f.tbNumericEdits,
                                      properties, f.tbText,        f.tbTools,       variableText};
    for (QWidget *w : order) {
        if (auto *dock = qobject_cast<QDockWidget *>(w))
            f.menuWindow->addAction(dock->toggleViewAction());
        else if (auto *bar = qobject_cast<QToolBar *>(w))
            f.menuWindow->addAction(bar->toggleViewAction());
    }
}

void MainWindow::SetupFormWiring()
{
    Ui_MainWindow &f = *form;
    // Shortcuts that act anywhere in the window, menus or not.
    addActions({f.actionTest_Fire_Vantorex, f.actionStartLaser, f.actionSend_to_Laser,
                f.actionPause_Laser, f.actionStop_Laser, f.actionHome_Laser, f.actionGo_to_User_Origin,
                f.actionFrame_Laser, f.actionRubber_Band_Frame_Laser});
    f.actionDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    SetAskThreeWayHandler(ShowThreeWayBox);
    addToolBar(Qt::LeftToolBarArea, f.tbTools);
    addToolBar(Qt::LeftToolBarArea, f.tbBoolTools);
    // A diagnostic that ordinary use does not reach.
    f.actionLens_Correction_Test->setEnabled(false);
    f.actionLens_Correction_Test->setVisible(false);
    // A heading of the Window menu's view style entries, not a command.
    f.actionView_Style->setEnabled(false);

    for (const char *name : kNotBuiltYet) {
        const QString objectName = QLatin1String(name);
        if (HasSlotByName(objectName))
            continue;
        if (QAction *action = findChild<QAction *>(objectName, Qt::FindDirectChildrenOnly))
            connect(action, &QAction::triggered, this, &MainWindow::ActionNotBuiltYet);
    }
}

void MainWindow::ActionNotBuiltYet()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    PostMessage(tr("\"%1\" is not built yet").arg(text), StatusLine);
    DrainMessages();
}
