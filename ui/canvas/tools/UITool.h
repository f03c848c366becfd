#pragma once

#include "core/geometry/Point2.h"
#include "ui/canvas/tools/SnapResult.h"

#include <QObject>
#include <QString>

class EditWindow;
class QKeyEvent;
class QPainter;
class Shape;

// Base of the canvas tools. The canvas routes pointer, key and paint events to the current
// tool; a tool edits the project only through undo commands. Points are in document
// millimetres; Paint draws in widget pixels and maps document points itself.
class UITool : public QObject
{
public:
    explicit UITool(EditWindow *canvas);
    ~UITool() override;

    virtual void MousePress(const Point2 &point) = 0;
    // Re-evaluates at the tool's kept point (a modifier key went down or up).
    virtual void Update() = 0;
    virtual void MouseMove(const Point2 &point) = 0;
    virtual void MouseRelease(const Point2 &point) = 0;
    virtual bool IsBusy() { return false; }
    virtual bool AcceptsCommands() { return true; }
    virtual bool DoubleClick(const Point2 &) { return false; }
    virtual void ViewChanged() {}
    virtual void SelectionChanged() {}
    // True when the tool handled it.
    virtual bool Cancel() { return false; }
    // False when Cancel would leave what the tool shows as it is.
    virtual bool CancelChangesView() const { return true; }
    virtual void Paint(QPainter &painter) = 0;
    virtual bool StatusText(QString &) { return false; }
    virtual bool KeyPress(QKeyEvent *) { return false; }
    virtual bool KeyRelease(QKeyEvent *) { return false; }
    virtual bool TextInput(const QString &) { return false; }
    virtual const char *Name() const = 0;

    // The shared snapping of the tools. Moves position to the best of: the nearest grid
    // point within 12 pixels (penalised), the nearest snap point of the document's shapes
    // within ObjSnap pixels, or a crossing of two segments near it. Alt held (unless the
    // option bit says otherwise) widens the search. Without a project, or with both kinds
    // off, position stays.
    static void SnapPoint(Point2 &position, bool objectSnap, bool gridSnap, Shape *excluded,
                          int excludedNode, int excludedSegment, SnapResult *result,
                          int options, bool skipSelected);
    // SnapPoint with the object and grid switches of the preferences.
    static void SnapPointByPrefs(Point2 &position, Shape *excluded, int excludedNode,
                                 int excludedSegment, SnapResult *result, int options,
                                 bool skipSelected);

    // A rubber-band rectangle through two document corners (green when dragged toward
    // smaller screen x, else red).
    void DrawSelectionRect(QPainter &painter, const Point2 &a, const Point2 &b) const;

    // Cursors of the current background variant, set on the canvas.
    void SetPointCursor();
    void SetIntersectionCursor();
    void SetLineCursor();
    void SetLineCenterCursor();
    void SetArrowCursor();
    // The cursor of a snap type: a crossing or centre, a node or handle, a point on a
    // segment, a midpoint; otherwise the tool's plain cursor.
    void SetCursorForSnap(int type);

    EditWindow *canvas;
    int geometryX = 0;
    int geometryY = 0;
    int geometryWidth = 0;
    int geometryHeight = 0;
    SnapResult snap;
    bool changed = false;
};

// The canvas's modifier keys as the tools see them: the application's keyboard state.
// Tests set an override for code that runs without input events.
Qt::KeyboardModifiers ToolModifiers();
void SetToolModifiersOverride(bool active, Qt::KeyboardModifiers modifiers = {});
