#pragma once

#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>

#include <utility>
#include <vector>

class BitmapShape;
class Shape;

// Working record of RenderShapesToMaskImage for one call.
struct BitmapData
{
    QImage texture;              // seen through the shapes; its size and x resolution set the raster
    Shape *shapes = nullptr;     // painted; a group paints its children
    float width = 0.0f;
    float height = 0.0f;
    qint32 dpi = 254;            // written into the result
    QTransform imageTransform;   // document mm -> texture pixels
    QTransform shapeTransform;   // current shape's local mm -> texture pixels
    Rect2 clipRect;
    BitmapShape *bitmap = nullptr; // its frame defines the pixel grid
    float toleranceSq = 1.0f;
    std::vector<std::pair<Shape *, XForm>> records;
    std::vector<QPointF> points;
    // A former result to paint over again, so that a large mask does not cost a new buffer
    // on every render: taken when nothing else holds it and it has the texture's size, the
    // result's format and no metadata of its own. Released by the render either way.
    QImage target;

    // Every shape of the list with its full transform, groups replaced by their children.
    void CollectShapes(const std::vector<Shape *> &list);
    // Fills the closed shapes' outlines in one odd-even path with the texture.
    void FillShapes(QImage &target);
    void FlattenCubic(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3);
    void SubdivideCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                        const QPointF &p3, bool first, int depth = 0);
};

// The context's shapes filled with its texture on a transparent white image of the texture's
// size; crop cuts the result to the shapes' bounds. Empty when no buffer can be made.
QImage RenderShapesToMaskImage(BitmapData &data, bool crop);
