#pragma once

// The canvas's tool modes, as EditWindow::SetTool and the window's tool actions number them.
struct CanvasTool
{
    enum Mode : int {
        None = 0,
        Select = 1,
        Lines = 2,
        Rectangle = 3,
        Ellipse = 4,
        Polygon = 5,
        Text = 6,
        PositionLaser = 7,
        RoundCorners = 8,
        QrCode = 9,
        ViewDrag = 10,
        EditNodes = 11,
        NodeHighlight = 12, // the optimise dialog's points
        StartPoints = 13,
        TwoPointRotate = 14,
        Warp = 15,
        Deform = 16,
        ShapeMaker = 17,
        AddTabs = 18,
        Measure = 19,
        SlotResizer = 20, // the slot resizer's overlay
        PathTree = 21,
    };
};
