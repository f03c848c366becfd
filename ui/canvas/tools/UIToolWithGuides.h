#pragma once

#include "ui/canvas/tools/UITool.h"

#include <vector>

// A tool with alignment guides: lines through the point where it lines up with an edge or
// the centre of another shape's bounds.
class UIToolWithGuides : public UITool
{
public:
    using UITool::UITool;

    // The nearest alignment of point with the other shapes' bounds, into result (left
    // alone when nothing lines up).
    static void FindGuides(bool skipSelected, const Point2 &point, SnapResult &result);
    // Applies a guide to a point that went through SnapPoint (snap is its result): a guide
    // wins over no snap and a grid snap, and over an object snap farther than the guide.
    void SnapToGuides(bool guidesOn, bool skipSelected, SnapResult &snapResult, Point2 &point);
    void DrawGuides(QPainter &painter) const;
    // The top-level shapes with an x edge or centre near one of xs or a y edge or centre
    // near one of ys, in document order (from the spatial index; every shape with
    // LiteralShapeWalk).
    static void ShapesLinedUpWith(const std::vector<float> &xs, const std::vector<float> &ys,
                                  float distance, std::vector<Shape *> &out);

    Point2 guidePosition;
    int guideEdges = 0;
    bool guideActive = false;
    bool guideHorizontal = false;
    bool guideVertical = false;
};
