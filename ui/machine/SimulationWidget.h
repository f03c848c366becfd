#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "jobs/MotionSim.h"
#include "ui/machine/PreviewTimeline.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QTransform>
#include <QWidget>

#include <memory>

class CutPlan;
class QPainter;

// Draws a built job the way the machine traces it, up to the current preview step, over a
// cached image so that moving the time forward only draws the new segments.
class SimulationWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SimulationWidget(QWidget *parent = nullptr);
    ~SimulationWidget() override;

    // Draws the plan (kept, not owned) from the start point (mm) and works out its time on a
    // worker over a copy of the job: until EstimateReady the whole job is drawn, the step
    // count is 0 and the statistics are 0.
    void Simulate(CutPlan *plan, const Point2 &startPoint, bool fitView);
    bool EstimatePending() const { return estimate != nullptr; }
    void ResetDrawing();
    void UpdateTransform();
    void ZoomBy(float factor);
    void SetCurrentStep(int step);
    // Draws every segment up to the current step at once into an image of the widget's
    // size and saves it; the format follows the suffix.
    bool RenderToFile(const QString &fileName, bool transparent);
    QImage RenderImage(bool transparent);
    // The path index, pass and point index of the segment under the cursor; a drawing still
    // on its way there is finished first.
    bool CurrentPlanPosition(int &job, int &pass, int &prim);

    int StepCount() const { return stepCount; }
    int CurrentStep() const { return currentStep; }
    bool DrawingDone() const { return drawingDone; }
    float Zoom() const { return zoom; }
    Point2 ViewCentre() const { return viewCentre; }
    const QTransform &ViewTransform() const { return view; }
    Rect2 JobBounds() const { return jobBounds; }
    float WheelRemainder() const { return float(wheel.remainder); }

    void SetShowTraversals(bool on);
    void SetShadeByPower(bool on);
    void SetInverted(bool on);
    bool Inverted() const { return inverted; }

    // statistics
    float cutDistance = 0.0f;
    float cutTime = 0.0f;
    float rapidDistance = 0.0f;
    float rapidTime = 0.0f;
    float totalTime = 0.0f;

    static const QColor RapidColour;
    static const QColor CursorColour;

signals:
    // The estimate of the last Simulate is in: statistics and step count are set and the
    // current step is the last.
    void EstimateReady();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Draws the completed segments up to the target time; false when a time slice ran out.
    bool DrawSegments(QPainter &painter, bool sliced);
    void DrawPartial(QPainter &painter, bool withCursor);
    QColor LineColour(float power) const;
    void FitToBounds();
    bool Mirrored(bool xAxis) const;
    void StopEstimate();
    Q_INVOKABLE void TakeEstimate();

    struct Estimate;
    CutPlan *plan = nullptr;
    std::unique_ptr<Estimate> estimate; // the one under way
    MotionSim sim;
    int stepCount = 0;
    int currentStep = 0;
    Rect2 jobBounds;
    bool boundsValid = false;
    bool viewFitted = false;
    float extentW = 100.0f;
    float extentH = 100.0f;
    Point2 viewCentre{50.0f, 50.0f};
    float zoom = PreviewTimeline::FittedZoom;
    QTransform view;
    QTransform inverse;
    float mmPerPixel = 1.0f;
    bool showTraversals = true;
    bool shadeByPower = false;
    bool inverted = false;
    QImage cache;
    QPen cursorPen;
    bool drawingDone = false;
    bool needsFullRedraw = true;
    bool dragging = false;
    QPoint lastMouse;
    PreviewTimeline::WheelZoom wheel;
    int repaintTimer = 0;
};
