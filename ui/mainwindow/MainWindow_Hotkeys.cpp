// The shortcut editor command.
#include "ui/mainwindow/MainWindow.h"

#include "ui/settings/HotKeyEditor.h"

// Runs the editor modally on the window's own Shortcuts() object.
void MainWindow::on_actionEdit_Hotkeys_triggered()
{
    HotKeyEditor editor(Shortcuts(), this);
    editor.exec();
}
