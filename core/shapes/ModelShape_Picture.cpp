/*
 * Paints the mesh as a grey picture seen from above and keeps it until pictureDirty is set again.
 * Faces are mapped through the model matrix, shaded by their tilt, sorted by depth and painted
 * lowest first into a transparent image sized from the projected box. A face with fewer than three
 * corners, a bad index or a non-finite point is left out whole.
 */
#include "core/shapes/ModelShape.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct FaceToDraw
{
    QPolygonF polygon;
    float depth = 0; // mean z; higher faces are drawn later, over the lower ones
    int grey = 0;
};

bool IsFinite(const Point3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace

const QPixmap &ModelShape::Picture()
{
    if (!pictureDirty)
        return picture;
    // Cleared before the work, so the early returns below cache a null pixmap too.
    pictureDirty = false;
    picture = QPixmap();

    const Box3 &box = ProjectedBox();
    const XForm3d &m = ModelMatrix();
    float ppmm = (std::isfinite(pixelsPerMm) && pixelsPerMm > 0) ? pixelsPerMm : 4.0f;
    const float longer = std::max(box.width, box.height);
    if (longer * ppmm > PictureMaxSide - 1)
        ppmm = (PictureMaxSide - 1) / longer;
    // The extra pixel holds the far edge: 10 units at 4 pixels each give 41, and a flat box still
    // gets 1.
    const int w = std::max(1, int(std::ceil(box.width * ppmm)) + 1);
    const int h = std::max(1, int(std::ceil(box.height * ppmm)) + 1);

    const int n = vertices.size();
    std::vector<FaceToDraw> toDraw;
    toDraw.reserve(size_t(faces.size()));
    for (const ModelFace &face : faces) {
        if (face.indices.size() < 3)
            continue;
        FaceToDraw f;
        Point3 normal; // Newell's method over the mapped corners
        bool usable = true;
        QVector<Point3> corners;
        corners.reserve(face.indices.size());
        for (qint32 i : face.indices) {
            if (i < 0 || i >= n || !IsFinite(vertices[i])) {
                usable = false;
                break;
            }
            const Point3 p = XForm3d::Map(m, vertices[i]);
            if (!IsFinite(p)) {
                usable = false;
                break;
            }
            corners.append(p);
        }
        if (!usable)
            continue;
        for (int k = 0; k < corners.size(); ++k) {
            const Point3 &a = corners[k];
            const Point3 &b = corners[(k + 1) % corners.size()];
            normal.x += (a.y - b.y) * (a.z + b.z);
            normal.y += (a.z - b.z) * (a.x + b.x);
            normal.z += (a.x - b.x) * (a.y + b.y);
            f.depth += a.z;
            // Image rows grow downwards, so y is flipped: the box's top edge lands on row 0.
            f.polygon << QPointF((a.x - box.x) * ppmm, (box.y + box.height - a.y) * ppmm);
        }
        f.depth /= corners.size();
        const float len = std::sqrt(normal.x * normal.x + normal.y * normal.y
                                    + normal.z * normal.z);
        // The absolute value makes winding irrelevant. A level face gets grey 240, a 45 degree one
        // 187, a vertical or zero-area one 60.
        const float up = len > 0 ? std::fabs(normal.z) / len : 0.0f;
        f.grey = int(60 + 180 * up);
        toDraw.push_back(std::move(f));
    }
    if (toDraw.empty())
        return picture;
    // Stable, so faces of equal depth keep their mesh order.
    std::stable_sort(toDraw.begin(), toDraw.end(),
                     [](const FaceToDraw &a, const FaceToDraw &b) { return a.depth < b.depth; });

    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return picture;
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is converted.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (const FaceToDraw &f : toDraw) {
            painter.setBrush(QColor(f.grey, f.grey, f.grey));
            painter.drawPolygon(f.polygon);
        }
    }
    picture = QPixmap::fromImage(image);
    return picture;
}
