#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QImage>
#include <QTransform>

#include <vector>

class QPainter;
class Shape;

// Draws a list of shapes, fitted and centred, into a small image: the preview of project
// files and job headers.
class JobThumbnail
{
public:
    JobThumbnail() = default;

    // A new image of that size in premultiplied ARGB; the drawing fills 99 % of it.
    void SetSize(int width, int height);
    // The shapes (not owned) and the union of their bounds.
    void SetShapes(const std::vector<Shape *> &list);
    // White background, the bounds centred and scaled by the smaller axis ratio, mirrored
    // as the preferences' mirror flags say, each shape drawn in list order.
    void Render(bool antialias, bool drawBitmaps);
    // Scales the image to the new size, aspect ratio ignored.
    void Resize(int width, int height);

    const QImage &Image() const { return image; }

    std::vector<Shape *> shapes;
    int width = 0;
    int height = 0;
    QImage image;
    Rect2 bounds;
    Point2 centre;
    float margin = 0.99f;
    bool drawBitmaps = false;
    QTransform view;

private:
    void DrawShape(QPainter &painter, Shape *shape);
};

// The project thumbnail: width x height, antialiased, bitmaps drawn.
QImage RenderProjectThumbnail(const std::vector<Shape *> &shapes, int width, int height);
