#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QImage>
#include <QTransform>
#include <QVector>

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
    // The image as 8-bit grey, then dithered (Stucki, threshold 128) to a 1-bit image whose
    // set bits are light.
    void ToMonochrome();
    // The image as 8-bit indexes: colours cut to 4 bits a channel, numbered in order of first
    // appearance; with a white index other than -1 white takes that index and the palette is
    // padded with white up to it. Returns the colours found (white excluded when given).
    int ReduceColours(int whiteIndex);
    // The image as 8-bit indexes over the given palette: each colour (cut to 4 bits a channel)
    // the first equal entry, white the white index (unless -1), any other colour 0.
    void MapToPalette(const QVector<QRgb> &palette, int whiteIndex);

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
