#pragma once

#include "core/geometry/Point2.h"
#include "ui/canvas/tools/MeasureTools.h"

#include <QDialog>

class QLabel;
class QPushButton;
class Shape;

// The "Measurement" window of the measure tool: a whole shape's counts, perimeter, size,
// closed state and area; a segment's or a dragged line's ends, difference, length and angle;
// the centre and radius of the arc a curve follows. Its own unit button switches between
// millimetres and inches.
class MeasureToolDialog : public QDialog, public MeasureReadout
{
    Q_OBJECT
public:
    enum MeasureMode { Nothing = 0, WholeShape = 1, Segment = 2, TwoPoints = 3 };

    explicit MeasureToolDialog(QWidget *parent = nullptr);

    void SetShape(Shape *shape);
    void SetSegment(Shape *shape, int index);
    void SetPoints(const Point2 &a, const Point2 &b);
    void UpdateMeasurements();

    void ShowLine(const Point2 &start, const Point2 &end) override { SetPoints(start, end); }
    void ShowSegment(Shape *shape, int segment) override { SetSegment(shape, segment); }
    void ShowShape(Shape *shape) override { SetShape(shape); }

    MeasureMode Mode() const { return mode; }
    bool Metric() const { return metric; }

    QLabel *lblNodes, *lblLines, *lblCurves, *lblPerimeter, *lblWidth, *lblHeight, *lblClosedOpen,
        *lblArea, *lblLength, *lblStartPt, *lblEndPt, *lblDifference, *lblAngle, *lblArcRadius,
        *lblArcCenter;
    QPushButton *pbUnits;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_MeasureToolDialog_finished(int result);
    void on_pbUnits_clicked();

private:
    void BuildForm();
    void ShowShapeFigures();
    void ShowSegmentFigures();
    QString Number(double mm) const;
    QString PointText(const Point2 &mm) const;
    QString LengthText(double mm) const;
    void ShowLineAngle(const Point2 &a, const Point2 &b);

    MeasureMode mode = Nothing;
    Shape *shape = nullptr;
    int segment = 0;
    Point2 pointA, pointB;
    bool metric = true;
    int decimals = 2;
    Shape *lastShape = nullptr;
    bool firstShow = true;
};
