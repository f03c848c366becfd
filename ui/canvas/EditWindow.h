#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"
#include "ui/canvas/CanvasView.h"

#include <QBasicTimer>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QRgb>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>
#include <QWidget>

class QColor;

#include <map>
#include <memory>
#include <vector>

class BitmapShape;
class CutSetting;
class EditWindowHost;
class PathShape;
class PrintCutRegistration;
class Project;
class QPainter;
class QPainterPath;
class QPrinter;
class Shape;
class KeptOutlines;
struct KeptOutline;
struct KeptPicture;
class ScreenOutliner;
class UITool;
struct OutlineSets;
struct PenSets;

// Program-wide debug drawing switches (main-window actions); the three details act only
// together with DebugDrawing.
extern bool DebugDrawing;
extern bool DebugBezierPoints;
extern bool DebugBoundingBox;
extern bool DebugClosingPrim;

// One shape to draw in a layer pass.
struct ShapeDrawEntry
{
    enum Flag { Selected = 1, InGroup = 2, ArrayCopy = 4 };
    Shape *shape = nullptr;
    quint8 flags = 0;
    XForm transform; // the shape's own composed with its groups'
};

// The design canvas: shows the work area and the project under a view transform that
// zooms and pans, draws it (wire or filled view), prints it, and routes input to the
// current tool.
class EditWindow : public QWidget
{
public:
    explicit EditWindow(QWidget *parent = nullptr);
    ~EditWindow() override;

    // The window that owns the canvas (not owned); null: the canvas's own standalone answers.
    void SetHost(EditWindowHost *host);
    EditWindowHost &Host();

    // --- view (EditWindow.cpp) ---
    void UpdateViewTransform();
    Point2 ScreenToWorld(const QPoint &pos) const { return view.ScreenToWorld(pos); }
    QPointF WorldToScreen(const Point2 &p) const { return view.WorldToScreen(p); }
    void Zoom(float factor);
    void ZoomAt(const QPointF &widgetPos, float factor);
    void ZoomToRect(const Point2 &a, const Point2 &b);
    void PanByPixels(const QPointF &delta);
    void UpdateCursorPosition(const Point2 &p);
    void SnapCursorPosition(const QPoint &pos);
    void UpdateToolGeometry();
    const QTransform &ViewTransform() const { return view.view; }
    const QTransform &InverseViewTransform() const { return view.inverse; }
    CanvasView &View() { return view; }
    const QString &PositionText() const { return positionText; }
    const Point2 &LastCursorPosition() const { return lastCursor; }

    // --- tools (EditWindow_Tools.cpp) ---
    // Deletes the current tool and creates the tool of the mode (none for a mode without one).
    void SetTool(int mode);
    // Makes the tool of a mode; tools built outside the canvas register theirs here. A null
    // factory removes the registration.
    using ToolFactory = UITool *(*)(EditWindow *canvas);
    static void RegisterTool(int mode, ToolFactory factory);
    int ToolMode() const { return toolMode; }
    UITool *Tool() const { return tool.get(); }
    // Cancels what the tool is doing and draws the canvas again; unless redrawAlways, only
    // when the tool then shows something else.
    void CancelTool(bool redrawAlways = true);
    void ForwardMouseMove();
    void NotifySelectionChanged();
    bool TextToolInput(const QString &text);

    // --- drawing (EditWindow_Paint.cpp, EditWindow_Shapes.cpp) ---
    void SetLaserPosition(const Point2 &p);
    const Point2 &LaserPosition() const { return laserPosition; }
    void SetDrawOption(bool showLaser);
    // Takes ownership of a camera picture shown under the design.
    void SetBackgroundCapture(BitmapShape *background);
    void ClearBackgroundCapture();
    BitmapShape *BackgroundCapture() const { return cameraBackground.get(); }
    void SetCameraOpacity(float opacity);
    void FlashLayer(CutSetting *layer, int ticks = 10);
    void SetPrintCutRegistration(const PrintCutRegistration *registration) { printCut = registration; }

    // --- printing (EditWindow_Print.cpp) ---
    // Asks for a printer in the print dialog, then prints the project at true size (scaled
    // down only when it does not fit the page).
    void PrintDesign(bool colour);
    // Prints on a printer already set up; false when there is nothing to print or the
    // printer would not open.
    bool PrintTo(QPrinter &printer, bool colour);
    void DrawShapes(QPainter &painter, const std::vector<Shape *> &shapes, bool colour);

    // --- input (EditWindow_Input.cpp) ---
    void SetKeyCapture(bool on) { keyCapture = on; }
    bool KeyCapture() const { return keyCapture; }
    void SetViewOnlyLock(bool on) { viewOnlyLock = on; }
    bool IsDragging() const { return dragging; }

    // Counters of the last paint or print; of the outlines drawn, how many were mapped anew
    // and how many shifted from the last frame's.
    int pointsDrawn = 0;
    int shapesDrawn = 0;
    int outlinesMade = 0;
    int outlinesMadeAhead = 0; // of those made, how many before the frame's walk
    // Of those made, how many took back the outline they had before as it lay (an undo of a
    // turn): no point of any kept outline was written or let go for them.
    int outlinesTakenBack = 0;
    int outlinesShifted = 0;
    float animationCounter = 0.0f;
    // A frame that draws at least this many points keeps its picture in two layers, the
    // selection's outlines and the rest; a paint after a move of the selection then shifts
    // the first over the second, and the exact frame follows once the moves have paused.
    int shiftedFramesFromPoints = 400000;
    // A wire frame that draws at least this many points keeps the picture its outlines made
    // and what they were drawn over; a frame that would draw the same over the same takes it.
    // Drawing that many again costs several times the copy of a picture.
    int keptPictureFromPoints = 200000;
    // The last paint took its outlines' picture from the frame before.
    bool pictureReused = false;
    // Of the pens the last paint drew, how many it took in one from the frame before's picture
    // of its first pens (those under its selection), drawing only the others.
    int pensReused = 0;
    // Whether it took those from the picture of the frame before that one.
    bool earlierPensReused = false;
    // The last paint took the selection's layer as the frame before drew it.
    bool selectionLayerReused = false;
    // The last paint took its outlines' picture whole from the frame before the last, or the
    // one before that (an undo of a change of selection, of a delete, of a cut).
    bool earlierPictureReused = false;
    // The last paint drew such a frame, its selection with the dashes at this phase.
    bool frameShifted = false;
    float shiftedDashPhase = 0.0f;
    // The picture of the last paint.
    const QImage &Frame() const { return backBuffer; }
    bool LeftClickViewDrag = false;
    bool gesturesEnabled = false;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    // The canvas shows no focus: gaining or losing it (a dialog coming and going) redraws
    // nothing.
    void focusInEvent(QFocusEvent *) override {}
    void focusOutEvent(QFocusEvent *) override {}

private:
    // Paint steps.
    void DrawCameraBackground(QPainter &painter);
    void DrawGrid(QPainter &painter);
    void DrawBackgroundAndGrid(QImage &target);
    void DrawOriginMark(QPainter &painter);
    void DrawRulers(QPainter &painter);
    // The pixels between the rulers' labels before their spacing is halved or doubled to fit,
    // with s their spacing in mm then; 0 when there are no labels to draw.
    double RulerStepPixels(double &s) const;
    void DrawCursorAndMarks(QPainter &painter);
    void DrawWireView(QPainter &painter);
    void DrawFilledView(QPainter &painter);
    void BeginFrame(int width, int height, bool forPrint);
    bool IsGalvoDevice() const;
    bool ShowsInches() const;

    // Shapes.
    void DrawWireShape(QPainter &painter, Shape *shape, const XForm &inherited, int depth,
                       bool selected, bool arrayCopy, bool cull);
    void DrawArrayCopies(QPainter &painter, Shape *array);
    void CollectLayers(Shape *shape, const XForm &inherited, quint8 flags, bool cull);
    void DrawLayerPasses(QPainter &painter, bool printing, bool colour);
    void DrawShapeWireframe(QPainter &painter, Shape *shape, const XForm &full, bool inGroup,
                            bool selected, bool contrast);
    void DrawShapeOutline(QPainterPath &path, Shape *shape, const XForm &full);
    void DrawBitmapShape(QPainter &painter, Shape *shape, const XForm &full, bool inGroup,
                         bool selected, bool arrayCopy, bool printing);
    void PrintShapeOutline(QPainter &painter, Shape *shape, const XForm &full);
    void DrawDebugBounds(QPainter &painter, Shape *shape);
    // The pen of an outline, as a key that outlines waiting to be drawn are sorted by.
    struct OutlinePen
    {
        QRgb colour = 0;
        const QVector<double> *dash = nullptr;
        qreal dashOffset = 0;
        bool aliased = false;
        bool selected = false;
        bool operator==(const OutlinePen &o) const
        {
            return colour == o.colour && dash == o.dash && dashOffset == o.dashOffset
                   && aliased == o.aliased && selected == o.selected;
        }
    };
    OutlineSets &OutlinesFor(const OutlinePen &pen);
    // The pen of a shape's outline in the wire view.
    OutlinePen WirePen(const Shape *shape, const PathShape &outline, bool inGroup, bool selected,
                       bool contrast) const;
    // What the wire view's walk does with one top-level shape, found ahead on several
    // threads: nothing (off screen, hidden), add the kept outline as it is or the one point of
    // a tiny shape, or the whole drawing of the shape (New: a path whose outline is not kept).
    struct WalkStep
    {
        enum What : quint8 { Draw, New, Skip, Reuse, Point };
        What what = Draw;
        int runs = 0, points = 0; // of the reused outline
        OutlinePen pen;
        KeptOutline *kept = nullptr;
        const QPointF *run = nullptr; // its only run, when it has one
        float top = 0, bottom = 0;    // the rows of its box
        QPointF at;                   // Point: where
        bool changed = false;         // Reuse: its outline was made or shifted this frame
    };
    // A member of a group that the walk draws as a step of its own, with what the drawing
    // of its groups gives it.
    struct WalkLeaf
    {
        XForm inherited;
        int depth = 0;
        bool selected = false;
    };
    // Fills walkSteps for shapes when there are many, on several threads, making or shifting
    // there the kept outlines that an edit or the view changed, and counts the paths with
    // none kept yet; false (nothing found) when too few. With leaves, shapes are group
    // members the walk draws in their place.
    // newOnly: fills again only the steps it found New, leaving the others as they are.
    bool PrepareWalk(const std::vector<Shape *> &shapes, size_t &missing,
                     const std::vector<WalkLeaf> *leaves = nullptr, bool newOnly = false);
    // The members of a few top-level shapes' groups, when they are many, in drawing order
    // into leafShapes and walkLeaves; false when they are not so.
    bool ExpandGroups(const std::vector<Shape *> &top);
    // What the walk does with the first count of walkSteps when every one of them is a reused
    // outline, a point or a skip: their runs put into their pens' sets, on several threads;
    // false, having done nothing, when some shape is to be drawn by the walk itself.
    bool GatherWalk(size_t count);
    void ExpandInto(Shape *shape, const XForm &inherited, int depth, bool selected,
                    const std::vector<Shape *> *likely);
    // Where the wire view's frame will make most of its outlines, makes them first on
    // several threads; newOnly: those of the shapes PrepareWalk found none kept for, whose
    // steps are then given their entries.
    // After MakeOutlinesAhead: the outlines the walk keeps though the last frame did not draw
    // them are kept apart too (KeptOutlines::KeepApartToo), of the walk's first count steps.
    void KeepUndrawnApart(size_t count);
    void MakeOutlinesAhead(const std::vector<Shape *> &shapes, size_t from = 0, bool newOnly = false,
                           const std::vector<WalkLeaf> *leaves = nullptr);
    // Draws the outlines that wait for their pen, one pen change per pen; drawn before the
    // last shape, they keep the frame from being kept in layers.
    void FlushOutlines(QPainter &painter);
    // The last flush of the wire view: in a frame of many points with a selection and nothing
    // drawn on its own, the selection's outlines go over the others' from a picture of their
    // own, and the frame is kept in its two layers.
    // pictureKept: the picture kept by the last full paint may be taken; earlierKept: that
    // of the paint before it.
    // olderKept: that of the paint before those.
    void FlushLastOutlines(QPainter &painter, bool pictureKept, bool earlierKept, bool olderKept);
    // Parts of FlushLastOutlines: whether the pictures were left to the next frame, or an
    // earlier or older frame's taken whole.
    bool CarryPictures(bool pictureKept, bool earlierKept, bool olderKept);
    bool RestoreEarlierPicture(const std::vector<PenSets> &pens, bool layered, size_t split,
                               bool pictureKept, bool earlierKept, bool olderKept);
    // The last paint's picture becomes the earlier one (valid as lastValid), the earlier the
    // older (as earlierValid); the older's room is the kept one's.
    void AgePictures(bool lastValid, bool earlierValid);
    // Empties the outline batches the frame used.
    void ClearOutlineBatches();
    // This frame wrote or let go of points of kept outlines (made or shifted some): a kept
    // picture's runs may point to other points now.
    bool OutlinePointsWritten() const
    {
        return outlinesMade != outlinesTakenBack || outlinesShifted != 0;
    }
    // Marks the layers just drawn as those of the frame as it is now.
    void MarkLayersKept();
    // A frame of a move of the selection from the kept layers; false when the move or
    // anything else since the layers were made asks for an exact frame.
    bool DrawShiftedFrame();
    QColor LayerColour(const Shape *shape) const;
    QColor Faded(const QColor &c) const;
    bool LayerFlashed(const Shape *shape) const;

    // Input.
    void StartViewDrag(QMouseEvent *event);
    void NudgeSelection(int key);
    bool JogKeyPress(QKeyEvent *event);
    bool JogKeyRelease(QKeyEvent *event);

    EditWindowHost *host = nullptr;
    std::unique_ptr<EditWindowHost> ownHost;

    CanvasView view;
    bool dragging = false;
    bool dragByLeft = false;
    QPointF lastDrag;
    QCursor savedCursor;
    Point2 lastCursor;
    bool cursorKnown = false;
    QString positionText;
    bool viewOnlyLock = false;

    // Tools.
    int toolMode = 0;
    std::unique_ptr<UITool> tool;
    bool keyCapture = false;
    bool keyboardGrabbed = false;
    int modeBeforeSpace = 1;

    // Drawing.
    QImage backBuffer;
    // The background fill with the grid, as last drawn, and what it was drawn for.
    struct GridKey
    {
        QTransform view;
        QSize size;
        qreal pixelRatio = 0;
        int grey = -1, shade = -1, alpha = -1;
        bool centreCross = false, dark = false, inches = false;
        float spacing = 0.0f;
        Point2 area;
        Rect2 visible;
        bool operator==(const GridKey &o) const;
    };
    QImage gridCache;
    GridKey gridKey;
    // The grid with the work area's edge, the origin mark and the rulers drawn over it, as
    // last drawn with no camera picture among them, and what it was drawn for.
    struct BackdropKey
    {
        GridKey grid;
        bool mirrorX = false, mirrorY = false, galvo = false, antialiased = false;
        float zoom = 0.0f;
        QFont font;
        bool operator==(const BackdropKey &o) const;
    };
    QImage backdrop;
    BackdropKey backdropKey;
    bool backdropKept = false;
    BackdropKey CurrentBackdropKey() const;
    // What the grid's picture for a frame of that size is drawn for now.
    GridKey CurrentGridKey(const QSize &size) const;
    // What a frame's picture under the marks and the tool was drawn for, besides the grid's;
    // not the phase of the selection's dashes, which a shifted frame may show as it was.
    struct SceneKey
    {
        GridKey grid;
        const void *project = nullptr;
        const void *camera = nullptr;
        const void *printCut = nullptr;
        const void *flashed = nullptr;
        float cameraOpacity = 0, tolerance = 0;
        int flashCount = 0;
        bool antialiased = false, filled = false, galvo = false, mirrorX = false, mirrorY = false;
        bool debug = false;
        bool operator==(const SceneKey &o) const;
    };
    SceneKey CurrentSceneKey() const;
    // The last exact frame in two layers: everything under the marks and the tool but the
    // selection's outlines, and those alone on transparent.
    struct KeptLayers
    {
        QImage under, selection;
        bool valid = false;
        SceneKey key;
        QVector<Shape *> shapes; // the selection drawn
        quint64 listSerial = 0;  // the shape lists' edit serial then
        quint64 moves = 0;       // the move log then
        Point2 total;
        int shapesDrawn = 0, pointsDrawn = 0;
        float dashPhase = 0.0f; // the selection's dashes as drawn
    };
    KeptLayers layers;
    // While set, DrawWireView may keep its frame in layers; cleared by a flush before the end.
    bool layersPossible = false;
    quint64 movesPainted = 0; // the move log's count at the last paint
    qint64 lastExactPaintNs = 0;
    QBasicTimer exactRedraw;
    int backgroundGrey = 248;
    float toleranceSquared = 1.0f;
    Rect2 visibleDoc;
    QRectF visibleWidget;
    CutSetting *flashedLayer = nullptr;
    int flashCount = 0;
    bool laserShown = false;
    Point2 laserPosition;
    std::unique_ptr<BitmapShape> cameraBackground;
    float cameraOpacity = 0.5f;
    bool printing = false;
    const PrintCutRegistration *printCut = nullptr;
    std::map<CutSetting *, std::vector<ShapeDrawEntry>> layerShapes;
    // The shapes the wire view draws this frame.
    std::vector<Shape *> drawnShapes;
    std::vector<WalkStep> walkSteps; // for the walk's shapes (the first of them), by PrepareWalk
    // Of each WalkBlock of walkSteps, the New steps PrepareWalk left (not of its newOnly pass).
    std::vector<size_t> newInBlock;
    size_t staleKept = 0; // of its New steps, those with a kept outline of another list
    size_t keptUndrawn = 0; // of its Reuse steps, those of outlines the last frame did not draw
    int outlinesMadeBeforeWalk = 0; // by MakeOutlinesAhead this frame: no pen's sets know them
    std::vector<Shape *> leafShapes; // by ExpandGroups
    std::vector<WalkLeaf> walkLeaves;
    // The shapes the last frame's walk went over, in its order, and whether they were
    // leafShapes: an edit mostly keeps the order (a group, an ungroup, an undo).
    std::vector<Shape *> lastWalked;
    std::vector<Shape *> earlierWalked; // the same of the frame before the last
    bool lastWalkExpanded = false;
    std::vector<KeptOutline *> gatheredKept; // by GatherWalk, in the walk's order
    // While set, plain outlines wait in outlineBatches (the first outlineBatchesUsed, in the
    // order their pens first came) for FlushOutlines.
    bool batchOutlines = false;
    std::vector<std::pair<OutlinePen, std::unique_ptr<OutlineSets>>> outlineBatches;
    size_t outlineBatchesUsed = 0;
    // The screen outlines of the last frames, reused while shapes only move or restyle.
    std::unique_ptr<KeptOutlines> keptOutlines;
    // What the last full paint's outlines made, when it was a wire frame of many points; and
    // whether this frame's wire view has drawn anything but through the waiting outlines.
    std::unique_ptr<KeptPicture> keptPicture;
    // The same of the paint before the last, while valid: the last changed none of the
    // outlines it drew (a selection taken; a frame after it may draw those again unselected).
    std::unique_ptr<KeptPicture> earlierPicture;
    // The same of the paint before that one (an undo of a cut of a new selection draws it).
    std::unique_ptr<KeptPicture> olderPicture;
    // The last paint drew no outline and left both pictures as they were: the next takes
    // them only if that paint's end let no outline go.
    bool picturesCarried = false;
    bool drawnAside = false;
    QTransform aheadView; // the view of the last wire frame, for MakeOutlinesAhead
    // The entries of the shapes MakeOutlinesAhead gave to the kept outlines.
    std::vector<KeptOutline *> aheadEntries;
    int animationTimer = 0;
    // How long the last paint took and when it ended, on paintClock: the dashes of the
    // selection move only while redrawing them leaves the canvas mostly idle.
    QElapsedTimer paintClock;
    qint64 lastPaintNs = 0;
    qint64 lastPaintEndNs = 0;
};
