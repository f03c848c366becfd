/*
 * Holds what the canvas tools have in common apart from snapping: the modifier keys, the rubber
 * band and the cursors. Cursor setters pick a slot from the shared cursor tables and put it on the
 * canvas. The modifier override is global, so it affects all tools at once until it is switched
 * off.
 */
#include "ui/canvas/tools/UITool.h"

#include "core/prefs/Prefs.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/ToolCursors.h"

#include <QGuiApplication>
#include <QPainter>

namespace {
bool modifiersOverridden = false;
Qt::KeyboardModifiers overrideModifiers;
} // namespace

Qt::KeyboardModifiers ToolModifiers()
{
    return modifiersOverridden ? overrideModifiers : QGuiApplication::keyboardModifiers();
}

void SetToolModifiersOverride(bool active, Qt::KeyboardModifiers modifiers)
{
    modifiersOverridden = active;
    overrideModifiers = modifiers;
}

// The canvas is not passed on as QObject parent, so Qt does not delete the tool along with it.
UITool::UITool(EditWindow *c) : canvas(c) {}

UITool::~UITool() = default;

void UITool::DrawSelectionRect(QPainter &painter, const Point2 &a, const Point2 &b) const
{
    Prefs &prefs = CanvasPrefs();
    // The same mirrored direction decides in CollectPickedShapes, so green announces a crossing
    // band and red an enclosing one.
    const Point2 d = prefs.MirrorPoint(b - a);
    const int alpha = prefs.DarkBackground ? 192 : 128;
    const QColor colour = d.x < 0.0f ? QColor(0, alpha, 0, alpha) : QColor(255, 0, 0, alpha);
    const QTransform &view = canvas->ViewTransform();
    const QPointF p = view.map(QPointF(a.x, a.y));
    const QPointF q = view.map(QPointF(b.x, b.y));
    painter.save();
    // Width 0 is a cosmetic pen, one pixel wide under any painter transform.
    painter.setPen(QPen(colour, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(p, q).normalized());
    painter.restore();
}

void UITool::SetPointCursor()
{
    canvas->setCursor(ToolCursor(0));
}

void UITool::SetIntersectionCursor()
{
    canvas->setCursor(ToolCursor(1));
}

void UITool::SetLineCursor()
{
    canvas->setCursor(ToolCursor(2));
}

void UITool::SetLineCenterCursor()
{
    canvas->setCursor(ToolCursor(3));
}

void UITool::SetArrowCursor()
{
    canvas->setCursor(ToolCursor(14));
}

void UITool::SetCursorForSnap(int type)
{
    switch (type) {
    case SnapResult::Centre:
    case SnapResult::Crossing: SetIntersectionCursor(); break;
    case SnapResult::Node:
    case SnapResult::OutHandle:
    case SnapResult::InHandle: SetPointCursor(); break;
    case SnapResult::OnSegment: SetLineCursor(); break;
    case SnapResult::Midpoint: SetLineCenterCursor(); break;
    // Grid and guide snaps have no cursor of their own and end here.
    default: SetArrowCursor(); break;
    }
}
