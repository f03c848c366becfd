#pragma once

#include "core/geometry/Rect2.h"
#include "ui/canvas/tools/UITool.h"

#include <vector>

class SlotResizer;

// Mode 20: the canvas overlay of the slot resizer dialog. Takes no input and never changes
// the document; draws the structure of the selected shapes and, for every slot the
// dialog's resizer matched, the edges that move (blue), those that stay (red) and arrows of
// the change.
class SlotResizerTool : public UITool
{
public:
    using UITool::UITool;

    void MousePress(const Point2 &) override {}
    void Update() override {}
    void MouseMove(const Point2 &) override {}
    void MouseRelease(const Point2 &) override {}
    // Esc does not leave the tool: the dialog does.
    bool Cancel() override { return true; }
    bool AcceptsCommands() override { return false; }
    void Paint(QPainter &painter) override;
    const char *Name() const override { return "SlotResizer"; }

    // Not owned; set by the main window right after the tool is made. Without one only the
    // structure is drawn.
    void SetResizer(const SlotResizer *r) { resizer = r; }
    const SlotResizer *Resizer() const { return resizer; }

    // One stroke of the slot marks, in document coordinates.
    struct Stroke
    {
        Point2 a, b;
        bool moving; // drawn with the moving-edge pen
        bool arrow;  // part of an arrow
    };
    static std::vector<Stroke> SlotStrokes(const SlotResizer &resizer, const Rect2 &visible);

private:
    void PaintStructure(QPainter &painter, const Rect2 &visible);
    const SlotResizer *resizer = nullptr;
};
