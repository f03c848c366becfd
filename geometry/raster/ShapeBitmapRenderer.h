#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTransform>
#include <QVector>

#include <map>
#include <vector>

class BitmapShape;
class CutSetting;
class QPainter;
class QPainterPath;
class Shape;

// Paints shapes into an image at a resolution: outlines as one-pixel antialiased polylines,
// closed shapes filled per layer, bitmaps as images, groups and array copies expanded. The
// design is centred in the image, y up unless the view mirrors it. Owns nothing but its
// containers; the shapes belong to the project.
class ShapeBitmapRenderer
{
public:
    enum RenderMode { NoFill = 0, FillAll = 1, UseCuts = 2 };

    // Tolerance and mirrors from the preferences (their defaults without any).
    ShapeBitmapRenderer();

    // The image of the shapes (a top-level selection); null, with lastError, when it is
    // larger than the bitmap limits or cannot be allocated.
    QImage Render(const QVector<Shape *> &shapes);
    // Sizes the image for the design bounds (mm) and sets the view transform. False when
    // the image would exceed the bitmap limits or has no size.
    bool SetupView(const Rect2 &bounds);
    const QString &LastError() const { return lastError; }

    int resolution = 254; // dots per inch
    bool useLayerColours = false;
    int renderMode = NoFill;
    float displayTolerance = 1.0f; // pixels
    bool mirrorX = false;
    bool mirrorY = false;

    float width = 0.0f;  // pixels, whole numbers
    float height = 0.0f;
    QColor grey{127, 127, 127};
    QTransform view;     // design mm to image pixels
    Rect2 designBounds;

private:
    struct Entry
    {
        Shape *shape;
        XForm transform;
    };

    void DrawOutlines(QPainter &p, const QVector<Shape *> &list, const XForm &a);
    // Draws the copies with p, or collects them by layer when p is null.
    void DrawArrayCopies(QPainter *p, Shape *array, const QVector<Shape *> &list,
                         const XForm &a);
    void DrawFilled(QPainter &p, const QVector<Shape *> &list);
    void CollectByLayer(const QVector<Shape *> &list, const XForm &a, int depth);
    void Collect(Shape *shape, const XForm &t);
    void DrawPathOutline(QPainter &p, Shape *shape);
    void DrawBitmap(QPainter &p, BitmapShape *bitmap);
    void AddCurveOutline(QPainter &p, const QPointF &a, const QPointF &c0, const QPointF &c1,
                         const QPointF &b);
    bool AddCurveFilled(const QPointF &a, const QPointF &c0, const QPointF &c1,
                        const QPointF &b);
    void SubdivideCubic(const Point2 &p0, const Point2 &c0, const Point2 &c1, const Point2 &p1,
                        int depth);
    void FlushPolyline(QPainter &p);
    void AddBufferTo(QPainterPath &path);
    bool CurveVisible(const QPointF &a, const QPointF &c0, const QPointF &c1,
                      const QPointF &b) const;

    QTransform current;
    Rect2 viewRect;
    float squaredTolerance = 1.0f;
    std::map<CutSetting *, std::vector<Entry>> entries;
    std::map<int, CutSetting *> layersByPriority;
    QVector<QPointF> points;
    QString lastError;
};

// The design bounds are ShapesBounds (core/shapes/ShapeList.h) of the selection.

// Renders the shapes into a new bitmap shape on the image setting of the layer (the current
// layer when the index is negative), placed with its top-left corner on the selection's;
// null, with the renderer's message, when the render failed. Owned by the caller.
BitmapShape *ConvertShapesToBitmap(ShapeBitmapRenderer &renderer, const QVector<Shape *> &shapes,
                                   int layerIndex = -1);
