#pragma once

#include "ui/canvas/tools/UITool.h"

// A tool whose pointer, update and paint operations do nothing.
class InertTool : public UITool
{
public:
    using UITool::UITool;
    void MousePress(const Point2 &) override {}
    void Update() override {}
    void MouseMove(const Point2 &) override {}
    void MouseRelease(const Point2 &) override {}
    void Paint(QPainter &) override {}
};

// Mode 10: the canvas drags the view with the left button itself.
class ViewDragTool : public InertTool
{
public:
    using InertTool::InertTool;
    const char *Name() const override { return "ViewDrag"; }
};

// Mode 21: selected by a debug action; no behaviour of its own.
class PathTreeTool : public InertTool
{
public:
    using InertTool::InertTool;
    const char *Name() const override { return "PathTree"; }
};

// Mode 7: moves the laser head to the (snapped) pointer while the left button is held,
// sending a move only when the target changed.
class PositionLaserTool : public UITool
{
public:
    explicit PositionLaserTool(EditWindow *canvas);
    void MousePress(const Point2 &point) override;
    void Update() override;
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    void Paint(QPainter &) override {}
    const char *Name() const override { return "PositionLaser"; }

    Point2 current{-1e20f, -1e20f};
    Point2 lastSent{-1e20f, -1e20f};
    bool buttonDown = false;
};
