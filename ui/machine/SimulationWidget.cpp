/*
 * Plays back a cut plan: a motion simulator is stepped up to the time of the current step and its
 * segments are drawn into a cached image, which paintEvent copies to the widget before adding the
 * unfinished segment and the cursor. Simulate loads a plan and starts a detached simulator on a
 * worker thread to total the times; until TakeEstimate collects them, the whole job is drawn.
 * Simulator, cache and the flags drawingDone and needsFullRedraw must agree, so a change of view
 * or colours goes through ResetDrawing. Long drawings pause after about 100 ms and resume from the
 * repaint timer.
 */
#include "ui/machine/SimulationWidget.h"

#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/shapes/Shape.h"
#include "jobs/CutPlan.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QFileInfo>
#include <QSaveFile>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QVector>
#include <QWheelEvent>

#include <atomic>
#include <limits>
#include <thread>

const QColor SimulationWidget::RapidColour(255, 0, 0, 64);
const QColor SimulationWidget::CursorColour(255, 64, 64);

namespace {

constexpr int kSliceCheckMask = 1023;
constexpr qint64 kSliceMs = 100;
constexpr int kBatchSize = 1024;

const Prefs &CurrentPrefs()
{
    static const Prefs defaults;
    const Prefs *p = Prefs::Singleton();
    return p ? *p : defaults;
}

QPointF ToPoint(const Point2 &p)
{
    return QPointF(double(p.x), double(p.y));
}

} // namespace

// A job's estimate on a worker thread, over a simulator that reads no shape. Destroying it
// stops the simulation and waits for the thread.
struct SimulationWidget::Estimate
{
    explicit Estimate(std::unique_ptr<MotionSim> copy) : sim(std::move(copy)) {}
    ~Estimate()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    std::unique_ptr<MotionSim> sim;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false}; // set by the worker just before it posts
    std::thread thread;
};

SimulationWidget::SimulationWidget(QWidget *parent) : QWidget(parent)
{
    cursorPen = QPen(CursorColour, 2);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    repaintTimer = startTimer(100, Qt::CoarseTimer);
}

SimulationWidget::~SimulationWidget()
{
    // Before the object goes: the worker posts to it until it ends.
    StopEstimate();
}

void SimulationWidget::StopEstimate()
{
    estimate.reset();
}

bool SimulationWidget::Mirrored(bool xAxis) const
{
    const Prefs &p = CurrentPrefs();
    return xAxis ? p.MirrorX : p.MirrorY;
}

void SimulationWidget::Simulate(CutPlan *newPlan, const Point2 &startPoint, bool fitView)
{
    // A call already queued by the old worker can still arrive. TakeEstimate then ignores it while
    // the new estimate is unfinished; if that one is done, it is taken early and its own call
    // finds nothing left.
    StopEstimate();
    plan = newPlan;
    stepCount = currentStep = 0;
    cutDistance = cutTime = rapidDistance = rapidTime = totalTime = 0.0f;
    sim.jobList.clear();
    if (plan)
        for (Shape *s : plan->output)
            if (s && s->Type() == Shape::Type_Path)
                sim.jobList.push_back({s, s->cutSetting});

    sim.LoadDeviceSettings(PrefsAppLink::CurrentDevice());
    sim.startPoint = startPoint;
    // Copied after the jobs, device settings and start point are in place, since the copy is what
    // gets timed. The Estimate destructor joins the thread, so the raw pointer stays valid in the
    // worker.
    estimate = std::make_unique<Estimate>(sim.DetachedCopy());
    Estimate *task = estimate.get();
    task->thread = std::thread([this, task] {
        QElapsedTimer clock;
        clock.start();
        if (!task->sim->EstimateJob(task->stop))
            return;
        qCDebug(lcKerfXpert) << "Simulation took" << clock.elapsed() << "ms";
        // Set before posting: TakeEstimate drops a call that finds done false, and no second one
        // follows.
        task->done = true;
        // The call carries no data: the result is read from the task after the join.
        QMetaObject::invokeMethod(this, "TakeEstimate", Qt::QueuedConnection);
    });
    sim.Restart(false);

    jobBounds = plan ? plan->GetBounds() : Rect2();
    boundsValid = jobBounds.width != 0.0f || jobBounds.height != 0.0f;

    ResetDrawing();
    drawingDone = false;
    if (fitView || !viewFitted)
        FitToBounds();
    UpdateTransform();
    update();
}

void SimulationWidget::TakeEstimate()
{
    if (!estimate || !estimate->done)
        return; // from an estimate given up since, or taken already
    // The worker has posted its last: once joined, its totals are ours to read.
    estimate->thread.join();
    const MotionSim &done = *estimate->sim;
    cutDistance = done.cutDistance;
    cutTime = done.cutTime;
    rapidDistance = done.travelDistance;
    rapidTime = done.travelTime;
    totalTime = done.time;
    estimate.reset();
    stepCount = PreviewTimeline::StepCount(totalTime);
    // The whole job was drawn while the estimate was under way: that is the last step.
    currentStep = stepCount;
    emit EstimateReady();
}

void SimulationWidget::FitToBounds()
{
    const Rect2 r = boundsValid ? jobBounds : Rect2(0.0f, 0.0f, 100.0f, 100.0f);
    extentW = r.width > 0.0f ? r.width : 100.0f;
    extentH = r.height > 0.0f ? r.height : 100.0f;
    viewCentre = r.Centre();
    // Not set for a job without bounds, so that the next Simulate fits the view even when not
    // asked to.
    if (boundsValid)
        viewFitted = true;
}

void SimulationWidget::ResetDrawing()
{
    sim.Restart(false);
    drawingDone = false;
    needsFullRedraw = true;
}

void SimulationWidget::UpdateTransform()
{
    const double w = qMax(1, width());
    const double h = qMax(1, height());
    const double s = qMin(w / double(extentW), h / double(extentH)) * double(zoom);
    // A point is first moved so that viewCentre is the origin, then scaled, then moved to the
    // middle of the widget. Screen y grows downwards, so y is negated unless mirrored. An extent
    // of 100 by 100 in 800 by 600 pixels at zoom 1 gives 6 pixels per mm.
    view = QTransform();
    view.translate(w / 2.0, h / 2.0);
    view.scale(Mirrored(true) ? -s : s, Mirrored(false) ? s : -s);
    view.translate(-double(viewCentre.x), -double(viewCentre.y));
    inverse = view.inverted();
    mmPerPixel = float(qAbs(inverse.m11()));
}

void SimulationWidget::ZoomBy(float factor)
{
    zoom = PreviewTimeline::ClampZoom(zoom * factor);
    ResetDrawing();
    UpdateTransform();
    update();
}

void SimulationWidget::SetCurrentStep(int step)
{
    // Moving forward adds to the picture in the cache. Lines already painted cannot be taken back,
    // so going from step 50 to 40 starts again from the beginning.
    if (step < currentStep || currentStep == 0)
        ResetDrawing();
    currentStep = step;
    drawingDone = false;
    update();
}

void SimulationWidget::SetShowTraversals(bool on)
{
    // The cached lines were painted under the old setting, so the picture is rebuilt; the same
    // holds for shading and inversion.
    showTraversals = on;
    ResetDrawing();
    update();
}

void SimulationWidget::SetShadeByPower(bool on)
{
    shadeByPower = on;
    ResetDrawing();
    update();
}

void SimulationWidget::SetInverted(bool on)
{
    inverted = on;
    ResetDrawing();
    update();
}

// The simulator itself holds the position, so a drawing still in progress is first run to the
// current step, without the time limit.
bool SimulationWidget::CurrentPlanPosition(int &job, int &pass, int &prim)
{
    if (!drawingDone) {
        if (needsFullRedraw || cache.isNull() || cache.size() != size()) {
            // nothing drawn yet for this view: step through without a picture
            sim.Restart(false);
            QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&scratch);
            DrawSegments(p, false);
            // The pass above set drawingDone although the cache holds none of it; these flags make
            // the next paint draw the picture afresh.
            needsFullRedraw = true;
            drawingDone = false;
        } else {
            QPainter p(&cache);
            p.setRenderHint(QPainter::Antialiasing, CurrentPrefs().Antialiasing);
            DrawSegments(p, false);
        }
        update();
    }
    return sim.CurrentTags(job, pass, prim);
}

QColor SimulationWidget::LineColour(float power) const
{
    const QColor line = inverted ? Qt::white : Qt::black;
    if (!shadeByPower)
        return line;
    // Full power contrasts most with the background: on white, power 0.5 becomes 127 and a grey of
    // 128, while power 0 is white and so not visible.
    const int g = qBound(0, int(power * 255.0f), 255);
    return inverted ? QColor(g, g, g) : QColor(255 - g, 255 - g, 255 - g);
}

// Returns false when the time slice ran out; the simulator keeps its place, so the next call goes
// on from there. Lines are collected while the colour stays the same, which saves pen changes.
bool SimulationWidget::DrawSegments(QPainter &painter, bool sliced)
{
    sim.targetTime = PreviewTimeline::StepSeconds(currentStep);
    // the last step may round below the total: the end shows the whole job
    if (currentStep >= stepCount)
        sim.targetTime = qMax(sim.targetTime, totalTime * 1.001f + 0.001f);
    // no time known yet: the whole job
    if (estimate)
        sim.targetTime = std::numeric_limits<float>::infinity();
    QElapsedTimer clock;
    clock.start();
    QVector<QLineF> batch;
    batch.reserve(kBatchSize);
    QColor batchColour;
    bool haveColour = false;
    auto flush = [&] {
        if (batch.isEmpty())
            return;
        painter.setPen(QPen(batchColour, 1));
        painter.drawLines(batch);
        batch.clear();
    };
    Point2 a, b;
    float power = -1.0f, fraction = 0.0f;
    int count = 0;
    for (;;) {
        if (!sim.Step(a, b, power, fraction)) {
            flush();
            drawingDone = true;
            return true;
        }
        if (power >= 0.0f || showTraversals) {
            const QColor c = power < 0.0f ? RapidColour : LineColour(power);
            if (!haveColour || c != batchColour) {
                flush();
                batchColour = c;
                haveColour = true;
            }
            // Mapped here instead of by the painter, so the pen stays one pixel wide whatever the
            // zoom.
            batch.append(QLineF(view.map(ToPoint(a)), view.map(ToPoint(b))));
            if (batch.size() >= kBatchSize)
                flush();
        }
        // Hidden traversals are counted too, as stepping through them also takes time. The clock
        // is read once per 1024 segments.
        if (sliced && (++count & kSliceCheckMask) == 0 && clock.elapsed() > kSliceMs) {
            flush();
            return false;
        }
    }
}

// Draws the reached part of the current segment: from (0, 0) to (10, 0) at fraction 0.3 it ends at
// (3, 0). paintEvent puts it on the widget, not in the cache, because it changes with the step.
void SimulationWidget::DrawPartial(QPainter &painter, bool withCursor)
{
    Point2 a, b;
    float power = -1.0f, fraction = 0.0f;
    sim.CurrentState(a, b, power, fraction);
    // Values all at their defaults are taken as no segment yet, so neither line nor cursor is
    // drawn.
    const bool any = !(a == Point2() && b == Point2() && fraction == 0.0f && power < 0.0f);
    const Point2 reached = a + (b - a) * fraction;
    if (any && fraction > 0.0f && (power >= 0.0f || showTraversals)) {
        painter.setPen(QPen(power < 0.0f ? RapidColour : LineColour(power), 1));
        painter.drawLine(view.map(ToPoint(a)), view.map(ToPoint(reached)));
    }
    if (!withCursor || !any)
        return;
    const QPointF c = view.map(ToPoint(reached));
    painter.setPen(cursorPen);
    painter.drawLine(c - QPointF(8, 0), c + QPointF(8, 0));
    painter.drawLine(c - QPointF(0, 8), c + QPointF(0, 8));
}

void SimulationWidget::paintEvent(QPaintEvent *)
{
    const Prefs &prefs = CurrentPrefs();
    if (cache.isNull() || cache.size() != size()) {
        cache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        ResetDrawing();
    }
    const QColor background = inverted ? Qt::black : Qt::white;
    if (needsFullRedraw || !plan || plan->output.empty()) {
        cache.fill(background);
        UpdateTransform();
        needsFullRedraw = false;
        drawingDone = false;
        sim.Restart(false);
        if (const DeviceProfile *device = PrefsAppLink::CurrentDevice()) {
            QPainter p(&cache);
            p.setRenderHint(QPainter::Antialiasing, prefs.Antialiasing);
            p.setPen(QPen(QColor(0, 255, 0, 48), 2));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(view.map(QRectF(0, 0, double(device->Width), double(device->Height))));
        }
    }
    if (!drawingDone) {
        QPainter p(&cache);
        p.setRenderHint(QPainter::Antialiasing, prefs.Antialiasing);
        // With ReduceMotion the drawing is finished in one paint; otherwise it grows slice by
        // slice, with timerEvent asking for the next.
        DrawSegments(p, !prefs.ReduceMotion);
    }
    QPainter p(this);
    p.drawImage(0, 0, cache);
    p.setRenderHint(QPainter::Antialiasing, prefs.Antialiasing);
    DrawPartial(p, true);
}

QImage SimulationWidget::RenderImage(bool transparent)
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    QColor background = inverted ? Qt::black : Qt::white;
    background.setAlpha(transparent ? 0 : 255);
    image.fill(background);
    UpdateTransform();
    sim.Restart(false);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, CurrentPrefs().Antialiasing);
        DrawSegments(p, false);
        DrawPartial(p, false);
    }
    // The simulator and drawingDone now describe the image, not the cache, so the widget's own
    // picture must be rebuilt.
    ResetDrawing();
    update();
    return image;
}

bool SimulationWidget::RenderToFile(const QString &fileName, bool transparent)
{
    const QImage image = RenderImage(transparent);
    QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty())
        format = "png";
    // written whole or not at all
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An unknown suffix makes save fail; cancelling leaves a file already at that name untouched.
    if (!image.save(&file, format.constData())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void SimulationWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == repaintTimer) {
        if (!drawingDone)
            update();
        return;
    }
    QWidget::timerEvent(event);
}

void SimulationWidget::wheelEvent(QWheelEvent *event)
{
    const float factor = wheel.Feed(event->angleDelta().y(), CurrentPrefs().InvertMouseZoom);
    event->accept();
    if (factor == 1.0f)
        return;
    UpdateTransform();
    const QPointF q = inverse.map(event->position());
    // Keeps the point under the mouse in place: at factor 2, k is 0.5, so the centre moves half
    // way to it, and doubling the scale restores its distance in pixels.
    const float k = 1.0f - 1.0f / factor;
    viewCentre.x += (float(q.x()) - viewCentre.x) * k;
    viewCentre.y += (float(q.y()) - viewCentre.y) * k;
    ZoomBy(factor);
}

void SimulationWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        dragging = true;
        lastMouse = event->pos();
    }
}

void SimulationWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging)
        return;
    UpdateTransform();
    QPoint d = event->pos() - lastMouse;
    lastMouse = event->pos();
    if (Mirrored(true))
        d.setX(-d.x());
    if (Mirrored(false))
        d.setY(-d.y());
    // The centre moves against the drag so that the drawing follows the mouse: 40 pixels to the
    // right at 0.25 mm per pixel shift it by -10 mm. y takes the opposite sign because screen y
    // grows downwards.
    viewCentre.x += -float(d.x()) * mmPerPixel;
    viewCentre.y += float(d.y()) * mmPerPixel;
    ResetDrawing();
    UpdateTransform();
    update();
}

void SimulationWidget::mouseReleaseEvent(QMouseEvent *)
{
    dragging = false;
}

void SimulationWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
    zoom = PreviewTimeline::FittedZoom;
    // 50, 50 is the middle of the 100 by 100 area that FitToBounds falls back to without bounds.
    viewCentre = boundsValid ? jobBounds.Centre() : Point2(50.0f, 50.0f);
    ResetDrawing();
    UpdateTransform();
    update();
}

void SimulationWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cache still has the old size here; paintEvent replaces it.
    ResetDrawing();
    UpdateTransform();
}
