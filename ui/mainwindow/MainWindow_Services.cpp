// Services the tools, docks and dialogs call on the window: nesting, the selection, the one
// modeless dialog, the tool buttons, the SHX fonts and small switches.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/fonts/ReloadShxFonts.h"
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/prefs/Prefs.h"
#include "core/platform/Folders.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/VariableTextData.h"
#include "ui/design/VariableTextWidget.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDragTreeWidget.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QGuiApplication>

// Keeps small pieces of window state in step for callers elsewhere: a shared millisecond clock
// that starts on its first use, the selection, the tool buttons and the fonts. Changes are passed
// on through laser events, posted messages or direct widget updates. SetupServices creates the
// fillet, red light and recent-font parts and connects the layer list, so it has to run before
// those are used.
qint64 MainWindow::MonotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

qint64 MainWindow::ToolTimerElapsed() const
{
    // A clock that was never started reads as 0.
    return positionLaserClock.isValid() ? positionLaserClock.elapsed() : 0;
}

void MainWindow::SetSelection(const QVector<Shape *> &shapes)
{
    core.Selection().SetShapes(shapes);
    // Sent after the shapes are set, so listeners read the new selection. No undo step is pushed
    // here, unlike in the selection commands.
    SendLaserEvent(LE_SelectionChanged);
}

void MainWindow::UpdateToolButtons()
{
    // Each listed button is checked or unchecked against toolMode, so a mode missing from the
    // list, such as 9, leaves them all unchecked.
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 18, 19})
        if (QAction *a = ToolActionForMode(*form, m))
            a->setChecked(m == toolMode);
    // The text tool types with the bar's settings.
    if (toolMode == 6 && textOptions)
        textOptions->setEnabled(true);
    // The casts give both list entries the same type, which the braced list needs.
    for (QWidget *w : {static_cast<QWidget *>(lblRadius), static_cast<QWidget *>(sbRadius)})
        if (w)
            w->setEnabled(toolMode == 8);
}

void MainWindow::ReloadShxFonts()
{
    QStringList unreadable;
    // A failed reload counts as a missing folder only when a folder is set in the preferences.
    shxFolderMissing = ::ReloadShxFonts(&unreadable) < 0 && Prefs::Singleton()
                       && !Prefs::Singleton()->SHXPath.isEmpty();
    // A damaged font file is left out and named, the others load.
    for (const QString &why : qAsConst(unreadable))
        PostMessage(tr("SHX font not loaded: %1").arg(why), StatusLine);
    if (!unreadable.isEmpty())
        DrainMessages();
    // The cast gives null under a plain QCoreApplication, which has no font signal to emit.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        emit app->fontDatabaseChanged();
}

void MainWindow::SetCanvasToolFlag(bool on)
{
    Canvas().SetKeyCapture(on);
}

bool MainWindow::AutoAdvanceVariableText()
{
    const Project *project = CurrentProject();
    if (!project || !project->UsesVariableText())
        return false;
    VariableTextData &data = VariableTextData::Global();
    if (data.autoAdvance) {
        data.Next();
        if (variableTextPanel)
            variableTextPanel->UpdateControls();
    }
    // True means the project uses variable text, not that it advanced: with autoAdvance off the
    // values stay put and the result is the same.
    return true;
}

void MainWindow::SetFirstTargetChecked(bool on)
{
    if (QAction *a = findChild<QAction *>(QStringLiteral("actionSet_First_Target_Position")))
        a->setChecked(on);
}

bool MainWindow::LayerRowSelected() const
{
    return form->tvCutSettings && !form->tvCutSettings->selectedItems().isEmpty();
}

void MainWindow::SetupServices()
{
    SetupFilletRadius();
    SetupRedLightBox();
    SetupRecentFontTimer();
    // Select Layer Vectors needs a layer row.
    if (form->tvCutSettings)
        connect(form->tvCutSettings, &QTreeWidget::itemSelectionChanged, this,
                &MainWindow::UpdateClipboardActions);
}
