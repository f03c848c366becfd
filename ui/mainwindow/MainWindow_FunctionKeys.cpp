// The function keys and the canvas's Tab keys.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/state/AppState.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/HelpController.h"

#include <QShortcut>

// Ties F1 to F4 to the window and Tab and Shift+Tab to the canvas. What a function key does is
// decided at the moment it is pressed, from the current protocol: a galvo device takes F1 for
// framing and F2 for the job start, which moves help to F4. Without a galvo, F1 is help and F2 and
// F4 do nothing.
void MainWindow::SetupFunctionKeys()
{
    const std::pair<int, void (MainWindow::*)()> keys[] = {
        {Qt::Key_F1, &MainWindow::f1_action_triggered},
        {Qt::Key_F2, &MainWindow::f2_action_triggered},
        {Qt::Key_F3, &MainWindow::f3_action_triggered},
        {Qt::Key_F4, &MainWindow::f4_action_triggered},
    };
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(QKeySequence(k.first), this);
        connect(shortcut, &QShortcut::activated, this, k.second);
    }
    // Only while the canvas has the focus (a text being typed keeps Tab, see EditWindow).
    const std::pair<QKeySequence, void (MainWindow::*)()> canvasKeys[] = {
        {QKeySequence(Qt::Key_Tab), &MainWindow::action_selectNext},
        {QKeySequence(Qt::SHIFT | Qt::Key_Tab), &MainWindow::action_selectPrev},
    };
    for (const auto &k : canvasKeys) {
        // The canvas is the parent because a widget shortcut fires only while its parent has the
        // focus. Elsewhere in the window Tab keeps moving the focus.
        auto *shortcut = new QShortcut(k.first, &Canvas(), nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, k.second);
    }
}

static bool GalvoCurrent()
{
    // No protocol counts as not galvo, so F1 still opens help when no device is connected.
    Protocol *protocol = App().CurrentProtocol;
    return protocol && protocol->IsGalvo();
}

void MainWindow::f1_action_triggered()
{
    if (GalvoCurrent())
        FrameReady(true); // the live framing, with the frame button's checks
    else
        help->help_action_triggered();
}

void MainWindow::f2_action_triggered()
{
    if (GalvoCurrent())
        on_pbStart_clicked();
}

void MainWindow::f3_action_triggered()
{
    on_actionDevice_Settings_triggered();
}

void MainWindow::f4_action_triggered()
{
    if (GalvoCurrent())
        help->help_action_triggered();
}
