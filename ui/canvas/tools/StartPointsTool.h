#pragma once

#include "ui/canvas/tools/UITool.h"

class PathShape;

// Mode 13: picks the vertex where the cut of a selected shape starts and the way it runs
// (Shift reverses it on closed paths, Ctrl returns to the default); a press away from any
// vertex selects instead. Every change is an undo step.
class StartPointsTool : public UITool
{
public:
    explicit StartPointsTool(EditWindow *canvas);

    void MousePress(const Point2 &point) override;
    void Update() override {}
    void MouseMove(const Point2 &) override {}
    void MouseRelease(const Point2 &point) override;
    void Paint(QPainter &painter) override;
    const char *Name() const override { return "StartPoints"; }

    // The selected shape and vertex nearest to point within 10 pixels; false when none.
    static bool FindVertex(const Point2 &point, Shape *&shape, int &vertex);
    // More than one run of primitives (a break other than the closing one).
    static bool HasSeveralContours(const PathShape &path);

private:
    Point2 pressPoint, releasePoint;
    int state = 0; // 1 a start point was set, 2 the release selects
};
