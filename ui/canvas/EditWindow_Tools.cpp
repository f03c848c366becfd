#include "ui/canvas/EditWindow.h"

#include "core/document/CurrentProject.h"
#include "core/geometry/DebugFlag.h"
#include "ui/canvas/tools/BasicTools.h"
#include "ui/canvas/tools/UITool.h"

#include <QDebug>

namespace {

constexpr int ViewDragMode = 10;

// The tool of a mode; null for a mode whose tool is not part of this build.
UITool *CreateTool(int mode, EditWindow *canvas)
{
    switch (mode) {
    case 7: return new PositionLaserTool(canvas);
    case ViewDragMode: return new ViewDragTool(canvas);
    case 21: return new PathTreeTool(canvas);
    default: return nullptr;
    }
}

void DebugLine(const QString &text)
{
    if (DebugLogging)
        qDebug().noquote() << text;
}

} // namespace

void EditWindow::SetTool(int mode)
{
    if (toolMode == ViewDragMode && mode != ViewDragMode) {
        DebugLine(QStringLiteral("ReleaseViewDrag"));
        if (LeftClickViewDrag) {
            DebugLine(QStringLiteral("-- turned off LeftClickViewDrag"));
            LeftClickViewDrag = false;
            setCursor(savedCursor);
        }
    }
    toolMode = mode;
    if (tool) {
        DebugLine(QStringLiteral("Releasing Tool: %1").arg(QLatin1String(tool->Name())));
        delete tool;
        tool = nullptr;
    }
    tool = CreateTool(mode, this);
    if (mode == ViewDragMode) {
        DebugLine(QStringLiteral("SetupViewDrag"));
        if (!LeftClickViewDrag) {
            DebugLine(QStringLiteral("-- turned on LeftClickViewDrag"));
            LeftClickViewDrag = true;
            savedCursor = cursor();
            setCursor(Qt::ClosedHandCursor);
        }
    }
    if (tool) {
        UpdateToolGeometry();
        DebugLine(QStringLiteral("Created Tool: %1").arg(QLatin1String(tool->Name())));
        tool->ViewChanged();
    }
    update();
}

void EditWindow::CancelTool()
{
    if (!tool)
        return;
    tool->Cancel();
    update();
}

void EditWindow::ForwardMouseMove()
{
    if (!tool)
        return;
    tool->Update();
    update();
}

void EditWindow::NotifySelectionChanged()
{
    if (!tool)
        return;
    tool->SelectionChanged();
    update();
    if (cursorKnown)
        UpdateCursorPosition(lastCursor);
}

bool EditWindow::TextToolInput(const QString &text)
{
    return toolMode == 6 && tool && tool->TextInput(text);
}
