/*
 * Swaps the canvas's active tool by mode number and passes canvas events on to it. SetTool
 * destroys the old tool, builds the next through CreateTool and then has it follow the view. A
 * mode may yield no tool, so the forwarding methods check for null first.
 */
#include "ui/canvas/EditWindow.h"

#include "core/document/CurrentProject.h"
#include "core/geometry/DebugFlag.h"
#include "ui/canvas/tools/BasicTools.h"
#include "ui/canvas/tools/ReshapeTools.h"
#include "ui/canvas/tools/StandardTools.h"
#include "ui/canvas/tools/UITool.h"

#include <QDebug>

#include <map>

namespace {

constexpr int ViewDragMode = 10;

std::map<int, EditWindow::ToolFactory> &Factories()
{
    static std::map<int, EditWindow::ToolFactory> factories = StandardToolFactories();
    return factories;
}

// The tool of a mode; null for a mode whose tool is not part of this build.
UITool *CreateTool(int mode, EditWindow *canvas)
{
    // The table is searched before the switch, so a factory registered for mode 7 replaces the
    // PositionLaserTool built below.
    const auto registered = Factories().find(mode);
    if (registered != Factories().end())
        return registered->second(canvas);
    switch (mode) {
    case 7: return new PositionLaserTool(canvas);
    case ViewDragMode: return new ViewDragTool(canvas);
    case 21: return new PathTreeTool(canvas);
    default: return CreateReshapeTool(mode, canvas);
    }
}

void DebugLine(const QString &text)
{
    qCDebug(lcKerfXpert).noquote() << text;
}

} // namespace

void EditWindow::RegisterTool(int mode, ToolFactory factory)
{
    // A null factory removes the entry, after which CreateTool falls back to its switch. The tool
    // in use stays until the next SetTool.
    if (factory)
        Factories()[mode] = factory;
    else
        Factories().erase(mode);
}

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
        tool.reset();
    }
    tool.reset(CreateTool(mode, this));
    if (mode == ViewDragMode) {
        DebugLine(QStringLiteral("SetupViewDrag"));
        // Choosing mode 10 again finds the flag still set, so savedCursor keeps the cursor from
        // before the drag instead of the closed hand.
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

void EditWindow::CancelTool(bool redrawAlways)
{
    if (!tool)
        return;
    // Asked before Cancel runs, since cancelling can alter the state the answer depends on.
    const bool redraw = redrawAlways || tool->CancelChangesView();
    tool->Cancel();
    if (redraw)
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
    // Replays the last pointer position, as the selection can change without a mouse move.
    if (cursorKnown)
        UpdateCursorPosition(lastCursor);
}

bool EditWindow::TextToolInput(const QString &text)
{
    return toolMode == 6 && tool && tool->TextInput(text);
}
