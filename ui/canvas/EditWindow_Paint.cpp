/*
 * Paints the canvas into an off-screen picture, then copies that to the widget. paintEvent first
 * tries a shifted frame, which shows a moved selection by offsetting a kept layer; failing that it
 * draws an exact frame of backdrop, shapes, marks and tool, in that order. Kept pictures are
 * reused only while their key compares equal, so a setting that changes such a picture has to be
 * in its key. The paint times measured here set the delay of the next exact frame and the pace of
 * the selection's dashes in timerEvent.
 */
#include "ui/canvas/EditWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/ShapeList.h"
#include "core/state/AppState.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/KeptOutlines.h"
#include "ui/canvas/tools/UITool.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The exact frame after shifted ones waits this long after the last of them, and at least
// twice as long as the last exact frame took.
constexpr int ExactRedrawDelayMs = 150;

// Lines closer than this on screen would only fill the area: they are left out.
constexpr double MinLineSpacingPixels = 0.5;
// Never more labels or lines than this in one loop, whatever the zoom.
constexpr long long MaxSteps = 100000;

// Calls fn(k * step) for the multiples of step from lo to hi, by an integer count so that
// the loop ends even where adding step to a large value would not change it.
template <typename Fn> void ForMultiples(double lo, double hi, double step, Fn fn)
{
    // Written as a negated test so that a NaN step is refused along with zero and negative ones.
    if (!(step > 0.0) || !std::isfinite(lo) || !std::isfinite(hi) || hi < lo)
        return;
    const double k0 = std::ceil(lo / step - 1e-9);
    // The small allowance keeps a multiple lying exactly on the limit: in doubles 0.3 / 0.1 comes
    // out just below 3, and a bare floor would lose the line at 0.3.
    const double k1 = std::floor(hi / step + 1e-9);
    // Too many steps draw nothing at all rather than a part. The negated form also stops NaN and
    // infinite counts before the conversion to an integer.
    if (!(k1 - k0 <= double(MaxSteps)))
        return;
    // Negative when no multiple lies in the range, and then the loop does not run: 0.2 to 0.8 in
    // steps of 1 gives k0 = 1 and k1 = 0.
    const long long count = (long long)(k1 - k0);
    for (long long i = 0; i <= count; ++i)
        fn((k0 + double(i)) * step);
}

} // namespace

bool EditWindow::IsGalvoDevice() const
{
    // With no current protocol the device counts as not galvo.
    Protocol *protocol = App().CurrentProtocol;
    return protocol && protocol->IsGalvo();
}

bool EditWindow::ShowsInches() const
{
    return CanvasPrefs().Units() > 1;
}

// Has to run after the view transform is updated and before anything is drawn, because DrawGrid
// and DrawRulers limit themselves to visibleDoc. A print pass leaves the outlines kept for the
// screen alone.
void EditWindow::BeginFrame(int w, int h, bool forPrint)
{
    pointsDrawn = 0;
    shapesDrawn = 0;
    outlinesMade = 0;
    outlinesMadeAhead = 0;
    outlinesTakenBack = 0;
    outlinesShifted = 0;
    const float tol = CanvasPrefs().DisplayTolerance;
    toleranceSquared = tol * tol;
    visibleDoc = view.VisibleRect(w, h);
    visibleWidget = QRectF(0, 0, w, h);
    if (!forPrint)
        keptOutlines->BeginFrame();
}

void EditWindow::paintEvent(QPaintEvent *)
{
    if (printing)
        return;
    const qint64 start = paintClock.nsecsElapsed();
    if (backBuffer.isNull() || backBuffer.size() != size())
        backBuffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // A QImage that could not be allocated is null; the frame is then skipped and the next paint
    // tries again.
    if (backBuffer.isNull())
        return;
    Prefs &prefs = CanvasPrefs();
    // Set before any key is built, as is the view transform in the next step: CurrentGridKey reads
    // both, and old values would let an outdated picture match.
    backgroundGrey = prefs.DarkBackground ? 72 : 248;
    UpdateViewTransform();
    if (DrawShiftedFrame()) {
        QPainter w(this);
        w.drawImage(0, 0, backBuffer);
        lastPaintEndNs = paintClock.nsecsElapsed();
        lastPaintNs = lastPaintEndNs - start;
        return;
    }
    frameShifted = false;
    exactRedraw.stop();
    // The layers belong to the previous exact frame. They stay invalid until new ones are made, so
    // that a later move cannot shift outdated content.
    layers.valid = false;
    BeginFrame(width(), height(), false);
    // With no camera picture among them, the grid, the work area's edge, the origin mark and
    // the rulers are the kept backdrop's while they are drawn for the same.
    const bool backdropUsed = !cameraBackground;
    const BackdropKey backdropNow = backdropUsed ? CurrentBackdropKey() : BackdropKey();
    QPainter p;
    // Size and format are compared besides the key because the copy works on raw bytes and needs
    // two pictures of the same layout.
    if (backdropUsed && backdropKept && backdrop.size() == backBuffer.size()
        && backdrop.format() == backBuffer.format() && backdropNow == backdropKey) {
        CopyPictureBytes(backBuffer, backdrop);
        p.begin(&backBuffer);
        // The painter as drawing them leaves it.
        p.setPen(QPen(QColor(112, 64, 64, 255), 0));
        p.setBrush(Qt::NoBrush);
        if (prefs.Antialiasing)
            p.setRenderHint(QPainter::Antialiasing, true);
        // DrawRulers returns before setting pen and font when the step has no usable size on
        // screen, so the same test decides here whether to set them.
        double step = 0.0;
        if (RulerStepPixels(step) > 0.0) {
            p.setPen(QColor(130, 130, 130, 255));
            p.setFont(font());
        }
    } else {
        // An opaque camera picture would hide the cached grid, so the buffer gets a plain fill,
        // then the picture, then a faint grid on top. A translucent picture is instead laid over
        // the finished grid further down.
        if (cameraBackground && cameraOpacity == 1.0f) {
            backBuffer.fill(QColor(backgroundGrey, backgroundGrey, backgroundGrey));
        } else {
            DrawBackgroundAndGrid(backBuffer);
        }
        p.begin(&backBuffer);
        if (cameraBackground && cameraOpacity == 1.0f) {
            DrawCameraBackground(p);
            p.setTransform(view.view);
            DrawGrid(p);
        }
        p.setTransform(view.view);
        const Point2 area = ProgramWorkArea().SizeA();
        // A pen of width 0 is cosmetic: it stays one pixel wide whatever the view's scale.
        p.setPen(QPen(QColor(0, 0, 0, 255), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0, 0, area.x, area.y));
        // The origin mark and the rulers map their points through the view themselves, so the
        // painter must be back in widget pixels.
        p.resetTransform();
        DrawOriginMark(p);
        if (prefs.Antialiasing)
            p.setRenderHint(QPainter::Antialiasing, true);
        if (cameraBackground && cameraOpacity != 1.0f)
            DrawCameraBackground(p);
        DrawRulers(p);
        // Cleared first, so that a failed allocation leaves no backdrop marked as usable. The copy
        // is taken now, before shapes, marks or the tool are drawn into the buffer.
        backdropKept = false;
        if (backdropUsed) {
            if (backdrop.size() != backBuffer.size() || backdrop.format() != backBuffer.format())
                backdrop = QImage(backBuffer.size(), backBuffer.format());
            if (!backdrop.isNull()) {
                CopyPictureBytes(backdrop, backBuffer);
                backdropKey = backdropNow;
                backdropKept = true;
            }
        }
    }
    if (printCut)
        printCut->Paint(p, view.view);
    pictureReused = false;
    pensReused = 0;
    earlierPensReused = false;
    selectionLayerReused = false;
    earlierPictureReused = false;
    if (CurrentProject() && !prefs.FilledView) {
        DrawWireView(p);
    } else {
        // These pictures serve the wire view; without it they are dropped rather than held.
        keptPicture->Drop();
        earlierPicture->Drop();
        olderPicture->Drop();
    }
    if (CurrentProject() && prefs.FilledView)
        DrawFilledView(p);
    // Pairs with the call in BeginFrame. A shifted frame returns before either of them, so the
    // pairs stay matched.
    keptOutlines->EndFrame(ProgramUndoStack().CanUndo());
    // Drawn after the shapes so that the marks and the tool's own graphics lie on top of them.
    DrawCursorAndMarks(p);
    if (tool)
        tool->Paint(p);
    if (DebugDrawing) {
        p.setPen(Qt::black);
        p.drawText(QPointF(20, 20), QString::asprintf("Points: %d", pointsDrawn));
        p.drawText(QPointF(20, 40), QString::asprintf("Shapes: %d", shapesDrawn));
    }
    p.end();
    QPainter w(this);
    w.drawImage(0, 0, backBuffer);
    lastPaintEndNs = paintClock.nsecsElapsed();
    lastPaintNs = lastPaintEndNs - start;
    // Only exact frames set this; the quick shifted ones would make the delay in DrawShiftedFrame
    // too short.
    lastExactPaintNs = lastPaintNs;
}

// Covers what a shifted frame takes for granted apart from the shapes, which DrawShiftedFrame
// checks through the list serial and the move log. A new field has to be added here and in
// CurrentSceneKey.
bool EditWindow::SceneKey::operator==(const SceneKey &o) const
{
    return grid == o.grid && project == o.project && camera == o.camera
           && printCut == o.printCut && flashed == o.flashed && cameraOpacity == o.cameraOpacity
           && tolerance == o.tolerance && flashCount == o.flashCount
           && antialiased == o.antialiased && filled == o.filled && galvo == o.galvo
           && mirrorX == o.mirrorX && mirrorY == o.mirrorY && debug == o.debug;
}

EditWindow::SceneKey EditWindow::CurrentSceneKey() const
{
    Prefs &prefs = CanvasPrefs();
    SceneKey key;
    key.grid = CurrentGridKey(size());
    key.project = CurrentProject();
    key.camera = cameraBackground.get();
    key.printCut = printCut;
    key.flashed = flashedLayer;
    key.cameraOpacity = cameraOpacity;
    key.tolerance = prefs.DisplayTolerance;
    // Without a flashing layer a leftover count has no visible effect, so it is set to 0 and
    // cannot make two equal scenes differ.
    key.flashCount = flashedLayer ? flashCount : 0;
    key.antialiased = prefs.Antialiasing;
    key.filled = prefs.FilledView;
    key.galvo = IsGalvoDevice();
    key.mirrorX = prefs.MirrorX;
    key.mirrorY = prefs.MirrorY;
    key.debug = DebugDrawing;
    return key;
}

// Returns true once backBuffer holds a complete frame; on false the caller must draw an exact one.
// The work is one copy and one image draw, so its cost does not grow with the number of selected
// shapes.
bool EditWindow::DrawShiftedFrame()
{
    const ShapeMoveLog &log = ShapeMoves();
    const bool moved = log.moves != movesPainted;
    // Recorded even when the attempt fails. A repaint with no new move therefore always gets an
    // exact frame, which is how the exactRedraw timer obtains one.
    movesPainted = log.moves;
    if (!moved || !layers.valid)
        return false;
    MainWindowCore *core = MainWindowCore::Current();
    // Every move since the layers were made moved the selection they show, all of it, and
    // nothing else changed the shape lists or what lies under the shapes.
    if (!core || ShapeList::editSerial != layers.listSerial || log.sameSince > layers.moves + 1)
        return false;
    const QVector<Shape *> &selection = core->Selection().Shapes();
    // Lists that share their data are equal at once; only separate copies are compared item by
    // item.
    const auto same = [](const QVector<Shape *> &a, const QVector<Shape *> &b) {
        return a.constData() == b.constData() || a == b;
    };
    // The current selection, the shapes last moved and the shapes in the kept layer must be the
    // same list, or the layer would show shapes that did not move.
    if (!same(selection, layers.shapes) || !same(log.shapes, layers.shapes)
        || backBuffer.size() != layers.under.size() || !(CurrentSceneKey() == layers.key))
        return false;
    Point2 by = log.total;
    // When the run of moves began before the layers were made, the log's total includes distance
    // the layers already show. With 30 recorded in the layers and 42 in the log, only 12 remains
    // to be shifted.
    if (log.sameSince <= layers.moves) {
        by.x -= layers.total.x;
        by.y -= layers.total.y;
    }
    // Subtracting the mapped origin removes the view's pan and keeps its scale and mirroring: at
    // two pixels per unit a move of 5 becomes 10 pixels, wherever the view stands.
    const QPointF shift = view.view.map(QPointF(by.x, by.y)) - view.view.map(QPointF(0, 0));
    if (!std::isfinite(shift.x()) || !std::isfinite(shift.y()))
        return false;
    CopyPictureBytes(backBuffer, layers.under);
    QPainter p(&backBuffer);
    // Whole pixels let the layer be copied without resampling; the offset of up to half a pixel
    // lasts until the exact frame.
    p.drawImage(QPoint(int(std::lround(shift.x())), int(std::lround(shift.y()))), layers.selection);
    if (CanvasPrefs().Antialiasing)
        p.setRenderHint(QPainter::Antialiasing, true);
    DrawCursorAndMarks(p);
    if (tool)
        tool->Paint(p);
    p.end();
    shapesDrawn = layers.shapesDrawn;
    pointsDrawn = layers.pointsDrawn;
    outlinesMade = 0;
    outlinesMadeAhead = 0;
    outlinesTakenBack = 0;
    outlinesShifted = 0;
    frameShifted = true;
    shiftedDashPhase = layers.dashPhase;
    // Starting the timer again replaces the pending shot, so the exact frame waits for a pause in
    // the moves. An exact frame of 20 ms gives the minimum of 150 ms, one of 200 ms gives 400 ms.
    exactRedraw.start(int(std::max<qint64>(ExactRedrawDelayMs, 2 * lastExactPaintNs / 1000000)),
                      this);
    return true;
}

// The caller must have checked that a camera picture is set, since it is dereferenced at once.
void EditWindow::DrawCameraBackground(QPainter &p)
{
    BitmapShape *bg = cameraBackground.get();
    if (cameraOpacity == 0.0f || !bg->sourceImage || bg->sourceImage->isNull())
        return;
    const QPixmap &pixmap = bg->PreviewForScale(1.0f);
    p.save();
    p.setOpacity(cameraOpacity);
    // Read from left to right: the picture is flipped because its rows run downwards while
    // document y runs upwards, then placed by the shape's own transform, then mapped to the
    // screen.
    p.setTransform(QTransform(1, 0, 0, -1, 0, 0) * XForm::ToQTransform(bg->FullTransform())
                   * view.view);
    // The shape's local origin is its centre, so the picture reaches half its size to each side.
    p.drawPixmap(QRectF(-bg->halfWidth, -bg->halfHeight, 2 * bg->halfWidth, 2 * bg->halfHeight),
                 pixmap, QRectF(pixmap.rect()));
    p.restore();
}

bool EditWindow::BackdropKey::operator==(const BackdropKey &o) const
{
    return grid == o.grid && mirrorX == o.mirrorX && mirrorY == o.mirrorY && galvo == o.galvo
           && antialiased == o.antialiased && zoom == o.zoom && font == o.font;
}

// Adds to the grid's key what the marks and rulers read for themselves: the mirror flags, the
// galvo test and the zoom for the origin mark, and the font for the labels.
EditWindow::BackdropKey EditWindow::CurrentBackdropKey() const
{
    Prefs &prefs = CanvasPrefs();
    BackdropKey key;
    key.grid = CurrentGridKey(size());
    key.mirrorX = prefs.MirrorX;
    key.mirrorY = prefs.MirrorY;
    key.galvo = IsGalvoDevice();
    key.antialiased = prefs.Antialiasing;
    key.zoom = view.zoom;
    key.font = font();
    return key;
}

// Values are compared exactly, so the slightest change of view redraws the grid instead of reusing
// a nearly matching one.
bool EditWindow::GridKey::operator==(const GridKey &o) const
{
    return view == o.view && size == o.size && pixelRatio == o.pixelRatio && grey == o.grey
           && shade == o.shade && alpha == o.alpha && centreCross == o.centreCross
           && dark == o.dark && inches == o.inches && spacing == o.spacing
           && area.x == o.area.x && area.y == o.area.y && visible.x == o.visible.x
           && visible.y == o.visible.y && visible.width == o.visible.width
           && visible.height == o.visible.height;
}

EditWindow::GridKey EditWindow::CurrentGridKey(const QSize &size) const
{
    Prefs &prefs = CanvasPrefs();
    GridKey key;
    key.view = view.view;
    key.size = size;
    key.pixelRatio = devicePixelRatioF();
    key.grey = backgroundGrey;
    key.shade = prefs.GridShade();
    // Must follow the same rule as the alpha in DrawGrid, or a cached grid could be reused with
    // the wrong strength.
    key.alpha = cameraBackground && cameraOpacity == 1.0f ? 32 : 255;
    key.centreCross = prefs.ShowCenterCross;
    key.dark = prefs.DarkBackground;
    key.inches = ShowsInches();
    key.spacing = prefs.GridSpacing();
    key.area = ProgramWorkArea().SizeA();
    key.visible = view.VisibleRect(size.width(), size.height());
    return key;
}

// The fill and the grid change only with the view, the widget's size and the grid settings:
// they are drawn once into a cached picture, which each repaint copies.
void EditWindow::DrawBackgroundAndGrid(QImage &target)
{
    const GridKey key = CurrentGridKey(target.size());
    if (gridCache.isNull() || gridCache.size() != target.size()
        || gridCache.format() != target.format() || !(key == gridKey)) {
        gridCache = QImage(target.size(), target.format());
        // Without memory for the cache the grid is drawn straight into the target. The reset key
        // and the null picture make the next call try again.
        if (gridCache.isNull()) {
            gridKey = GridKey();
            target.fill(QColor(backgroundGrey, backgroundGrey, backgroundGrey));
            QPainter p(&target);
            p.setTransform(view.view);
            DrawGrid(p);
            return;
        }
        gridCache.fill(QColor(backgroundGrey, backgroundGrey, backgroundGrey));
        QPainter p(&gridCache);
        p.setTransform(view.view);
        DrawGrid(p);
        p.end();
        gridKey = key;
    }
    // The bytes are copied because assigning the image would share the cache's memory, and
    // painting on the target would then have to detach it.
    CopyPictureBytes(target, gridCache);
}

// Expects a painter already in document coordinates and an up-to-date visibleDoc.
void EditWindow::DrawGrid(QPainter &p)
{
    Prefs &prefs = CanvasPrefs();
    const int shade = prefs.GridShade();
    // Shade 255 stands for no grid lines; the centre cross may still be wanted.
    if (shade == 255 && !prefs.ShowCenterCross)
        return;
    const int a = cameraBackground && cameraOpacity == 1.0f ? 32 : 255;
    int c = shade;
    int k = 248;
    if (prefs.DarkBackground) {
        k = 72;
        // Carries the shade over to the dark background: two thirds of its distance from 248 is
        // applied to 72. Shade 200 lies 48 below 248, so it becomes 72 - 32 = 40.
        c = 72 + (2 * c - 496) / 3;
    }
    // The lower limit keeps the divisions by s below away from zero.
    const double s = std::max(prefs.GridSpacing(), 0.05f);
    const double px = std::fabs(view.view.map(QPointF(s, 0)).x() - view.view.map(QPointF(0, 0)).x());
    const int n = ShowsInches() ? 8 : 10;
    const Point2 area = ProgramWorkArea().SizeA();
    // Rounded down to a grid line and kept inside the work area: with a spacing of 10 and a view
    // starting at 37, drawing starts at 30.
    const double x0 = std::max(0.0, std::floor(visibleDoc.x / s) * s);
    const double x1 = std::min(double(area.x), double(visibleDoc.Right()));
    const double y0 = std::max(0.0, std::floor(visibleDoc.y / s) * s);
    const double y1 = std::min(double(area.y), double(visibleDoc.Top()));

    auto lines = [&](double step, const QColor &colour) {
        // px belongs to a step of s, so this is the distance on screen between lines of the
        // requested step.
        if (px * step / s < MinLineSpacingPixels)
            return;
        p.setPen(QPen(colour, 0));
        ForMultiples(x0, x1, step, [&](double x) { p.drawLine(QPointF(x, y0), QPointF(x, y1)); });
        ForMultiples(y0, y1, step, [&](double y) { p.drawLine(QPointF(x0, y), QPointF(x1, y)); });
    };
    if (shade != 255) {
        if (px > 60.0) {
            // The fine lines fade in while the main spacing grows from 60 to 180 pixels. At 120
            // pixels f is 0.5, and with a full alpha of 255 they are drawn at 133.
            const double f = std::min((px - 60.0) / 120.0, 1.0);
            const int mid = (k + c) / 2;
            const int grey = f == 1.0 ? mid : int(std::lround((mid - k) * f + k));
            const int alpha = f == 1.0 ? a : int(std::lround((a - 10) * f + 10));
            lines(s / n, QColor(grey, grey, grey, alpha));
        }
        // The main lines come after the fine ones so that they cover them where both fall on the
        // same place.
        lines(s, QColor(c, c, c, a));
    }
    if (prefs.ShowCenterCross) {
        QPen pen(prefs.DarkBackground ? Qt::white : Qt::black, 0);
        pen.setDashPattern({5, 5});
        p.setPen(pen);
        const double cx = area.x / 2.0, cy = area.y / 2.0;
        // The cross reaches a tenth of the work area beyond the grid's ends, 40 units for a width
        // of 400.
        const double mx = std::floor(0.1 * area.x), my = std::floor(0.1 * area.y);
        p.drawLine(QPointF(cx, y0 - my), QPointF(cx, y1 + my));
        p.drawLine(QPointF(x0 - mx, cy), QPointF(x1 + mx, cy));
    }
}

void EditWindow::DrawOriginMark(QPainter &p)
{
    Prefs &prefs = CanvasPrefs();
    const QPointF o = view.view.map(QPointF(0, 0));
    // i and j are the screen directions of the positive axes. Screen y grows downwards, so an
    // unmirrored y axis points to -1.
    const int i = prefs.MirrorX ? -1 : 1;
    const int j = prefs.MirrorY ? 1 : -1;
    p.setPen(QPen(QColor(112, 64, 64, 255), 0));
    p.setBrush(QColor(192, 0, 0, 255));
    // A negative width or height occurs whenever an axis points left or up, hence the normalizing.
    if (!IsGalvoDevice())
        p.drawRect(QRectF(o.x(), o.y(), 6 * i, 6 * j).normalized());
    const Point2 area = ProgramWorkArea().SizeA();
    // Each letter is left out when the work area covers 20 pixels or less along that axis.
    if (area.x * view.zoom > 20)
        p.drawText(QPointF(o.x() + 28 * i - 2, o.y() + 4 - 6 * j), QStringLiteral("X"));
    if (area.y * view.zoom > 20)
        p.drawText(QPointF(o.x() - 2 - 5 * i, o.y() + 3 + 28 * j), QStringLiteral("Y"));
    // The rulers and shapes that follow expect no fill, and paintEvent sets the same state when it
    // reuses the backdrop.
    p.setBrush(Qt::NoBrush);
}

// Gives the size of one grid step in pixels and stores the step itself in s. Zero means that the
// view has no usable scale.
double EditWindow::RulerStepPixels(double &s) const
{
    s = std::max(CanvasPrefs().GridSpacing(), 0.05f);
    const double px = std::fabs(view.view.map(QPointF(s, 0)).x() - view.view.map(QPointF(0, 0)).x());
    return px > 0.0 && std::isfinite(px) ? px : 0.0;
}

void EditWindow::DrawRulers(QPainter &p)
{
    const bool inches = ShowsInches();
    // The smallest distance in pixels between two labels. The loops below double or halve the step
    // until it lies between b and 2b: a step of 10 at 8 pixels grows to 80 at 64 pixels.
    const double b = inches ? 50.8 : 50.0;
    double s = 0.0;
    double px = RulerStepPixels(s);
    if (px == 0.0)
        return;
    // Each pass changes px by a factor of two, so both loops end within a few hundred steps
    // for any finite zoom; the count keeps them finite even then.
    for (int guard = 0; px < b && guard < 2100; ++guard) {
        px *= 2;
        s *= 2;
    }
    for (int guard = 0; px > 2 * b && guard < 2100; ++guard) {
        px /= 2;
        s /= 2;
    }
    const double u = inches ? 1.0 / 25.4 : 1.0;
    // Chosen from the step in the unit shown, so that neighbouring labels differ: 12.7 mm is 0.5
    // inch and gets one decimal, while 80 mm gets none.
    const int decimals = s * u < 0.2 ? 2 : s * u < 2 ? 1 : 0;
    const int w = width(), h = height();
    p.setPen(QColor(130, 130, 130, 255));
    p.setFont(font());
    // The corners belong to the side rulers: top and bottom labels keep out of their width,
    // side labels out of the top and bottom rows.
    const int row = p.fontMetrics().height() + 6;
    const int column = p.fontMetrics().horizontalAdvance(QStringLiteral("-0000")) + 8;
    ForMultiples(std::floor(visibleDoc.x / s) * s, visibleDoc.Right(), s, [&](double v) {
        const double x = view.view.map(QPointF(v, 0)).x();
        if (x < column || x > w - column)
            return;
        const QString text = QString::number(v * u, 'f', decimals);
        p.drawText(QRectF(x - 32, 4, 64, 64), Qt::AlignHCenter | Qt::AlignTop, text);
        p.drawText(QRectF(x - 32, h - 68, 64, 64), Qt::AlignHCenter | Qt::AlignBottom, text);
    });
    ForMultiples(std::floor(visibleDoc.y / s) * s, visibleDoc.Top(), s, [&](double v) {
        const double y = view.view.map(QPointF(0, v)).y();
        if (y < row || y > h - row)
            return;
        const QString text = QString::number(v * u, 'f', decimals);
        p.drawText(QRectF(4, y - 32, 64, 64), Qt::AlignLeft | Qt::AlignVCenter, text);
        p.drawText(QRectF(w - 68, y - 32, 64, 64), Qt::AlignRight | Qt::AlignVCenter, text);
    });
}

// Expects a painter in widget pixels. Exact and shifted frames both call it, since the marks are
// in none of the kept layers it draws over.
void EditWindow::DrawCursorAndMarks(QPainter &p)
{
    Prefs &prefs = CanvasPrefs();
    if (cursorKnown && prefs.ShowFullSpanCursor) {
        const QPointF c = view.WorldToScreen(lastCursor);
        QPen pen(QColor(128, 128, 128, 255), 0);
        pen.setDashPattern({3, 3});
        p.setPen(pen);
        p.drawLine(QPointF(0, c.y()), QPointF(5000, c.y()));
        p.drawLine(QPointF(c.x(), 0), QPointF(c.x(), 5000));
    }
    if (IsGalvoDevice())
        return;
    const int i = prefs.MirrorX ? -1 : 1;
    const int j = prefs.MirrorY ? 1 : -1;
    if (laserShown) {
        const QPointF q = view.WorldToScreen(laserPosition);
        p.setPen(QPen(QColor(255, 0, 0, 128), 0));
        p.setBrush(QColor(128, 0, 0, 128));
        p.drawRect(QRectF(q.x() - 2 * i, q.y() - 2 * j, 4 * i, 4 * j).normalized());
        p.setPen(QPen(QColor(0, 0, 0, 128), 0));
        // Four short arms from 6 to 12 pixels leave a gap around the square, so the position
        // itself stays visible.
        for (int sign : {-1, 1}) {
            p.drawLine(QPointF(q.x() + 6 * sign, q.y()), QPointF(q.x() + 12 * sign, q.y()));
            p.drawLine(QPointF(q.x(), q.y() + 6 * sign), QPointF(q.x(), q.y() + 12 * sign));
        }
    }
    Point2 origin(0.0f, 0.0f);
    // In absolute coordinates the mark stays at the document origin. In the other modes it sits at
    // the anchor point of the job's bounds, or of the whole work area when nothing is output.
    if (Host().CurrentStartFromMode() != 2) {
        Rect2 r;
        if (!Host().OutputBounds(r)) {
            const Point2 area = ProgramWorkArea().SizeA();
            r = Rect2(0, 0, area.x, area.y);
        }
        origin = prefs.AnchorPoint(r.x, r.y, r.width, r.height);
    }
    const QPointF o = view.WorldToScreen(origin);
    p.setPen(QPen(QColor(64, 112, 64, 255), 0));
    p.setBrush(QColor(0, 192, 0, 128));
    p.drawRect(QRectF(o.x() - 4, o.y() - 4, 8, 8));
    p.setBrush(Qt::NoBrush);
}

void EditWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == exactRedraw.timerId()) {
        // The timer would repeat by itself, so it is stopped after one shot. The update brings no
        // new move, which makes paintEvent draw the exact frame.
        exactRedraw.stop();
        update();
        return;
    }
    if (event->timerId() != animationTimer) {
        QWidget::timerEvent(event);
        return;
    }
    // During a long operation both the dashes and a layer's flash stand still.
    if (!CurrentProject() || Host().LongOperationRunning())
        return;
    MainWindowCore *core = MainWindowCore::Current();
    // Moving the dashes redraws every selected outline: they wait until the canvas has been
    // idle three times as long as its last paint took, so a large selection leaves the
    // window free for input.
    const bool idle = paintClock.nsecsElapsed() - lastPaintEndNs >= 3 * lastPaintNs
                      && !exactRedraw.isActive();
    // After a paint of 30 ms the dashes wait for 90 ms of rest. They also wait for a pending exact
    // frame, because a repaint for the dashes would itself be an exact one and bring that cost
    // forward.
    if (core && !core->Selection().IsEmpty() && idle) {
        animationCounter += 1.0f;
        if (animationCounter > 100.0f)
            animationCounter = 0.0f;
        // In an inactive window the odd counts are skipped, so the dashes are redrawn at half the
        // rate.
        if (!Host().IsActiveWindow(*this) && (int(animationCounter) & 1))
            return;
        update();
    }
    if (flashedLayer) {
        // The repaint after the last tick shows the layer in its normal state again.
        if (--flashCount <= 0)
            flashedLayer = nullptr;
        update();
    }
}

void EditWindow::SetLaserPosition(const Point2 &p)
{
    // Stored even while the mark is hidden, so that SetDrawOption shows it at the current place.
    laserPosition = p;
    if (laserShown)
        update();
}

void EditWindow::SetDrawOption(bool showLaser)
{
    laserShown = showLaser;
    update();
}

// Takes over the shape and lets go of the one held before; null removes the picture and disables
// saving it. Passing the shape already held changes nothing, which avoids handing the owning
// pointer its own object.
void EditWindow::SetBackgroundCapture(BitmapShape *background)
{
    if (background == cameraBackground.get())
        return;
    cameraBackground.reset(background);
    Host().SetSaveBackgroundEnabled(cameraBackground != nullptr);
    update();
}

void EditWindow::ClearBackgroundCapture()
{
    cameraBackground.reset();
    Host().SetSaveBackgroundEnabled(false);
    update();
}

void EditWindow::SetCameraOpacity(float opacity)
{
    cameraOpacity = opacity;
    update();
}

// The duration counts ticks of the animation timer, not milliseconds. A new call replaces a
// running flash, and a null layer ends it.
void EditWindow::FlashLayer(CutSetting *layer, int ticks)
{
    flashedLayer = layer;
    flashCount = ticks;
    update();
}
