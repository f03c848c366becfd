#pragma once

#include "ui/canvas/tools/UITool.h"

#include <QVector>

#include <memory>

class UndoNode;

// What the measure tool reports to: the measure window the main window opens with it.
class MeasureReadout
{
public:
    virtual ~MeasureReadout() = default;
    virtual void ShowLine(const Point2 &start, const Point2 &end) = 0;
    virtual void ShowSegment(Shape *shape, int segment) = 0;
    // Null clears the shape's values.
    virtual void ShowShape(Shape *shape) = 0;
};

// Mode 19: hovering highlights the segment under the pointer and reports it; a drag
// measures the straight distance between two points; Esc leaves the tool.
class MeasureTool : public UITool
{
public:
    explicit MeasureTool(EditWindow *canvas);
    void SetDialog(MeasureReadout *readout) { dialog = readout; }

    void MousePress(const Point2 &point) override;
    void Update() override {}
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool KeyPress(QKeyEvent *event) override;
    void Paint(QPainter &painter) override;
    const char *Name() const override { return "Measure"; }

    MeasureReadout *dialog = nullptr;
    Point2 start, end;
    bool pressed = false;
    Shape *hoveredShape = nullptr;
    int hoveredSegment = -1;

private:
    void SnapUnlessCtrl(Point2 &point);
};

// Mode 14: rotates the shapes selected when the tool was chosen. A click sets the centre;
// a press on a second point dragged to a third turns the shapes by the angle between the
// two, seen from the centre (with Shift also scaling by the ratio of the distances), as
// one undo step.
class TwoPointRotateTool : public UITool
{
public:
    explicit TwoPointRotateTool(EditWindow *canvas);
    ~TwoPointRotateTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override;
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool IsBusy() override { return stage == 1 && pressed; }
    bool Cancel() override;
    void Paint(QPainter &painter) override;
    const char *Name() const override { return "Two Point Rotate"; }

    QVector<Shape *> shapes;
    int stage = 0;
    bool pressed = false;
    Point2 centre, reference, current;

private:
    void DropPreviews();
    std::unique_ptr<UndoNode> rotatePreview;
    std::unique_ptr<UndoNode> scalePreview;
};
