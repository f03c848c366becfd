#pragma once

#include "core/geometry/Rect2.h"
#include "ui/canvas/tools/UIToolWithGuides.h"

#include <QVector>

#include <memory>

class UndoNode;

// One grab handle around the selection bounds.
struct SelectionHandle
{
    enum Kind { Corner = 0, Move = 2, Scale = 3, Rotate = 4, Shear = 5, TextBend = 6, CornerRadius = 7, PolygonSides = 8,
                ModelScale = 9, ModelRotate = 10 };
    Point2 position;
    int kind = Corner;
    int sides = 0; // 1 right, 2 left, 4 bottom, 8 top (in document terms, per kind)
};

// The nearest line-up of moved bounds with the other (unselected, visible) shapes' bounds:
// its left, centre and right against their centres and edges, likewise in y.
struct AlignmentGuide
{
    bool foundX = false, foundY = false;
    float x = 0.0f, y = 0.0f;       // the lines
    float edgeX = 0.0f, edgeY = 0.0f; // the moved bounds' edges that line up with them
    float distance = 1e26f;
};
AlignmentGuide FindAlignmentGuides(const Rect2 &moved);

// Mode 1: picks shapes by click or rubber band and moves, scales, rotates and shears the
// selection by its handles; pulls guide lines out of the top and left view edges. A drag
// applies its command as a preview at every step and pushes it once at the release.
class SelectionTool : public UIToolWithGuides
{
public:
    explicit SelectionTool(EditWindow *canvas);
    ~SelectionTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override;
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool IsBusy() override { return pressed; }
    bool DoubleClick(const Point2 &point) override;
    void ViewChanged() override { RebuildHandles(); }
    void SelectionChanged() override;
    bool Cancel() override;
    bool CancelChangesView() const override;
    void Paint(QPainter &painter) override;
    bool StatusText(QString &text) override;
    bool KeyPress(QKeyEvent *event) override;
    bool KeyRelease(QKeyEvent *event) override;
    const char *Name() const override { return "Selection"; }

    // withCtrl: also the handles shown while Ctrl is held (corner radius, polygon sides).
    void RebuildHandles(bool withCtrl = false);
    int HandleAt(const Point2 &point) const;
    const QVector<SelectionHandle> &Handles() const { return handles; }

    enum Mode { None = 0, Clicked = 1, GuidePull = 11 };

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void DragStep();
    void AutoScrollStep();
    // While Alt is held during a move: lines the moved bounds up with other shapes, moving
    // the snap point so that the aligned edge lands on the line.
    void SnapToAlignmentGuides(const Point2 &delta, const Point2 &pointer);
    void Hover();
    void DropPreview();
    void RebuildIfStale();

    Point2 pressPoint, currentPoint, handleOffset;
    bool pressed = false;
    bool dragStarted = false;
    bool originSwapped = false;
    bool ignoreRelease = false;
    bool guideIsHorizontal = false;
    int mode = None;
    SelectionHandle grabbed;
    std::unique_ptr<UndoNode> preview;
    Rect2 bounds, boundsAtPress;
    SnapResult pressSnap;
    QString status;
    bool statusShown = false;
    QVector<SelectionHandle> handles;
    QPointF screenPoint;
    int autoScrollTimer = 0;
    bool ctrlHandles = false;
    quint64 builtShapeSerial = ~quint64(0);
    quint64 builtListSerial = ~quint64(0);
};
