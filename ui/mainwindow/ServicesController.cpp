// Services the tools, docks and dialogs call on the window: the tool buttons, the SHX
// fonts and small switches.
#include "ui/mainwindow/ServicesController.h"

#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/fonts/FontLibrary.h"
#include "core/fonts/ReloadShxFonts.h"
#include "core/platform/DebugLog.h"
#include "core/platform/FontDatabaseRefresh.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/VariableTextData.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>

ServicesController::ServicesController(WindowFrame &frame, WindowDocument &document,
                                       WindowStatus &status, WindowTools &tools,
                                       WindowEditBar &editBar, WindowDesignTools &designTools)
    : WindowController(frame), docCtx(document), statusCtx(status), toolCtx(tools),
      editBarCtx(editBar), designToolsCtx(designTools), fontFolders(new FontFolderWatcher(QStringList(), this))
{
    // The font pickers follow Qt's database themselves; texts look fonts up in the library.
    connect(fontFolders, &FontFolderWatcher::fontsRefreshed, this, [] {
        FontLibrary &fonts = FontLibrary::Global();
        fonts.RemoveSystemFonts();
        fonts.AddSystemFamilies();
    });
}

void ServicesController::SetSelection(const QVector<Shape *> &shapes)
{
    docCtx.Core().Selection().SetShapes(shapes);
    SendLaserEvent(LE_SelectionChanged);
}

void ServicesController::UpdateToolButtons()
{
    const int toolMode = toolCtx.ToolMode();
    for (int m : {CanvasTool::Select, CanvasTool::Lines, CanvasTool::Rectangle, CanvasTool::Ellipse,
                  CanvasTool::Polygon, CanvasTool::Text, CanvasTool::PositionLaser, CanvasTool::RoundCorners,
                  CanvasTool::ViewDrag, CanvasTool::EditNodes, CanvasTool::StartPoints, CanvasTool::AddTabs,
                  CanvasTool::Measure})
        if (QAction *a = ToolActionForMode(ctx.Form(), m))
            a->setChecked(m == toolMode);
    // The text tool types with the bar's settings.
    QTextOptions *textOptions = editBarCtx.TextOptions();
    if (toolMode == CanvasTool::Text && textOptions)
        textOptions->setEnabled(true);
    for (QWidget *w : toolCtx.FilletRadiusWidgets())
        if (w)
            w->setEnabled(toolMode == CanvasTool::RoundCorners);
}

void ServicesController::ReloadShxFontList()
{
    QStringList unreadable;
    shxFolderMissing = ::ReloadShxFonts(&unreadable) < 0 && Prefs::Singleton()
                       && !Prefs::Singleton()->SHXPath.isEmpty();
    // A damaged font file is left out and named, the others load.
    for (const QString &why : qAsConst(unreadable))
        statusCtx.PostMessage(tr("SHX font not loaded: %1").arg(why), ProtocolMsgCallback::StatusLine);
    if (!unreadable.isEmpty())
        statusCtx.DrainMessages();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        emit app->fontDatabaseChanged();
}

bool ServicesController::AutoAdvanceVariableText()
{
    const Project *project = CurrentProject();
    if (!project || !project->UsesVariableText())
        return false;
    VariableTextData &data = VariableTextData::Global();
    if (data.autoAdvance) {
        data.Next();
        if (VariableTextWidget *variableTextPanel = designToolsCtx.VariableTextPanel())
            variableTextPanel->UpdateControls();
    }
    return true;
}
