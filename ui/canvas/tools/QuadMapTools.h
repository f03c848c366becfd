#pragma once

#include "core/geometry/Rect2.h"
#include "ui/canvas/tools/UITool.h"

#include <memory>
#include <vector>

class UndoNode;

// The deform (bicubic patch, 4 x 4 points) and warp (bilinear, 4 corners) tools: the user
// drags control points over the selection's bounds and the selection is replaced by mapped
// copies. Everything done while the tool is active becomes one undo step when it ends.
// Point index = row * columns + column, rows along y.
class QuadMapTool : public UITool
{
public:
    QuadMapTool(EditWindow *canvas, int columns);
    ~QuadMapTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override;
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool DoubleClick(const Point2 &point) override;
    bool AcceptsCommands() override { return false; }
    void Paint(QPainter &painter) override;

    const std::vector<Point2> &EditedPoints() const { return edited; }
    const std::vector<Point2> &HomePoints() const { return home; }

protected:
    // Builds the mapped copies of sources as one applied group (not on any stack); null
    // when there is nothing to show.
    virtual std::unique_ptr<UndoNode> Map(const std::vector<Shape *> &sources,
                                          const std::vector<Point2> &points, bool final) = 0;
    virtual void PaintFrame(QPainter &painter, const std::vector<QPointF> &screen) = 0;

    Rect2 bounds;

private:
    int Nearest(const Point2 &p) const;
    void Drag(const Point2 &p);
    // The points with the mirror of the held point moved along (Shift or Alt alone).
    std::vector<Point2> WithSymmetry() const;
    void Rebuild(bool final);

    int columns;
    std::vector<Point2> home, edited;
    int held = -1;
    Point2 pressPoint, currentPoint;
    bool dragging = false;
    bool thresholdPassed = false;
    std::unique_ptr<UndoNode> pending;
};

class DeformTool : public QuadMapTool
{
public:
    explicit DeformTool(EditWindow *canvas) : QuadMapTool(canvas, 4) {}
    bool StatusText(QString &text) override;
    const char *Name() const override { return "Deform"; }

protected:
    std::unique_ptr<UndoNode> Map(const std::vector<Shape *> &sources,
                                  const std::vector<Point2> &points, bool final) override;
    void PaintFrame(QPainter &painter, const std::vector<QPointF> &screen) override;
};

class WarpTool : public QuadMapTool
{
public:
    explicit WarpTool(EditWindow *canvas) : QuadMapTool(canvas, 2) {}
    bool StatusText(QString &text) override;
    const char *Name() const override { return "Warp"; }

protected:
    std::unique_ptr<UndoNode> Map(const std::vector<Shape *> &sources,
                                  const std::vector<Point2> &points, bool final) override;
    void PaintFrame(QPainter &painter, const std::vector<QPointF> &screen) override;
};
