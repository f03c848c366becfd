#pragma once

#include "ui/canvas/tools/UITool.h"

// Mode 18: places, moves and removes the tabs of the selected shapes on layers that cut
// lines. A press away from any such outline selects shapes as the selection tool does;
// Ctrl+click removes all of a shape's tabs, Shift+click or a double click the tab near the
// point; dragging a tab moves it along the outline.
class AddTabsTool : public UITool
{
public:
    explicit AddTabsTool(EditWindow *canvas);
    ~AddTabsTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override;
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool IsBusy() override { return pressed; }
    bool DoubleClick(const Point2 &point) override;
    void Paint(QPainter &painter) override;
    const char *Name() const override { return "AddTabs"; }

    struct Target
    {
        Shape *shape = nullptr;
        Point2 point;       // on the segment, shape coordinates
        bool nearTab = false;
        Point2 tab;         // shape coordinates
    };
    // The outline point of an eligible selected shape near point; kind picks the accepted
    // distance (0 a press, 2 an add, 3 a moved tab's drop).
    Target FindTabTarget(const Point2 &point, int kind) const;

    enum Mode { Idle = 0, OnOutline = 1, Band = 2, AllRemoved = 3 };

private:
    // A tab taken off for a move goes back where it was.
    void PutBack();

    Point2 pointer, pressPoint, currentPoint;
    bool pressed = false;
    int mode = Idle;
    Point2 targetPoint;
    Shape *targetShape = nullptr;
    bool moving = false;
    Point2 grabbedTab;
    Shape *grabbedFrom = nullptr;
    bool ignoreRelease = false;
};
