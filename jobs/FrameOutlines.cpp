/*
 * Turns design shapes into the point lists for framing a job: rectangles, convex hulls and
 * contours, for the whole job or path by path. Compute flattens the sources into owned paths,
 * orders them by short travel, bends them for a cylinder if a correction is set, and builds a
 * nesting tree to tell outer paths from inner ones. It then fills every list in one pass and
 * shifts the results back by the move offset. SelectList picks a list number from the framing
 * options and Get returns that list. SetCorrection has to come before Compute, as finished lists
 * are not warped afterwards.
 */
#include "jobs/FrameOutlines.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "geometry/raster/BitmapTracer.h"
#include "geometry/vector/CylinderWarp.h"
#include "geometry/vector/HullBuilder.h"
#include "jobs/BandSlice.h"

#include <cmath>
#include <limits>

namespace {

// Shared by traced images, image rectangles and ordinary shapes, so all outlines are flattened
// equally finely.
constexpr float kFlattenTolerance = 0.25f;

// Guards the calls to StartPoint(0) and EndPoint, which need at least one primitive.
bool HasPoints(const Shape *s)
{
    if (!s || s->Type() != Shape::Type_Path)
        return false;
    const auto *p = static_cast<const PathShape *>(s);
    return !p->prims.isEmpty() && !p->verts.isEmpty();
}

// Needs a path that passes HasPoints. With primitives 0-1, 1-2 and 4-5 it adds points 0, 1, 2, a
// jump to 4, then 5, and last a line back to 0 unless point 5 already lies there.
void AppendContour(FramePath &list, const PathShape *p)
{
    const Point2 first = p->StartPoint(0);
    list.Append(first, true);
    for (int i = 0; i < p->prims.size(); ++i) {
        // a run that does not continue the previous one starts with a jump of its own
        if (i > 0 && p->prims[i].start != p->prims[i - 1].end)
            list.Append(p->StartPoint(i), true);
        list.Append(p->EndPoint(i));
    }
    if (list.points.back() != first)
        list.Append(first);
}

// With marker the rectangle starts with a jump and is closed by a fifth point, so several can
// follow each other in one list. Without it just the four corners are added.
void AppendRect(FramePath &list, const Rect2 &r, bool marker)
{
    list.Append({r.x, r.y}, marker);
    list.Append({r.Right(), r.y});
    list.Append({r.Right(), r.Top()});
    list.Append({r.x, r.Top()});
    if (marker)
        list.Append({r.x, r.y});
}

} // namespace

FrameOutlines::FrameOutlines() = default;

FrameOutlines::~FrameOutlines()
{
    Clear();
}

void FrameOutlines::SetCorrection(const Correction &c)
{
    correction = c;
    // The old warp goes first, so a disabled correction leaves none and Compute skips the bending.
    warp.reset();
    if (c.enabled)
        warp = std::make_unique<CylinderWarp>(c.galvo, c.axis, c.diameter, c.convex,
                                              c.mirrorDistance, c.galvo ? c.fieldSize : 0.0f);
}

void FrameOutlines::Clear()
{
    qDeleteAll(frameShapes);
    frameShapes.clear();
    for (FramePath &l : lists)
        l.clear();
    frameBounds = Rect2();
    boundsValid = false;
}

const FramePath &FrameOutlines::Get(int list) const
{
    // Static, so the reference returned for a bad index, such as the -1 from SelectList, stays
    // valid.
    static const FramePath none;
    return list >= 0 && list < ListCount ? lists[size_t(list)] : none;
}

int FrameOutlines::SelectList(bool toolLayersOnly, int mode, bool individually, bool outsideOnly)
{
    // Tool layers take precedence over the mode and both flags.
    if (toolLayersOnly)
        return ToolContours;
    switch (mode) {
    case 1:
        return individually ? IndividualBounds : JobBounds;
    case 2:
        return individually ? IndividualHulls : JobHull;
    case 3:
        return outsideOnly ? OuterContours : AllContours;
    default:
        return -1;
    }
}

// Returns false when the image is null or nothing was traced, and the caller then frames the
// rectangle instead.
bool FrameOutlines::TraceBitmapContent(Shape *shape, QVector<Shape *> &out)
{
    auto *bitmap = static_cast<BitmapShape *>(shape);
    const QImage source = bitmap->AdjustedImage().convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        return false;
    const bool negative = bitmap->cutSetting && bitmap->cutSetting->negative;
    // what the laser engraves: dark, opaque pixels (light ones for a negative image)
    QImage engraved(source.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *o = engraved.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const bool opaque = qAlpha(in[x]) >= 128;
            const bool dark = qGray(in[x]) < 224;
            // 0 marks an engraved pixel. An opaque pixel of gray 100 gives 0 normally and 255 for
            // a negative image; one of gray 240 does the reverse. Pixels with alpha below 128 stay
            // 255 in both cases.
            o[x] = opaque && (dark != negative) ? 0 : 255;
        }
    }
    BitmapTracer tracer;
    tracer.threshold = 128;
    tracer.cutSetting = shape->cutSetting;
    tracer.SetImage(engraved);
    if (!tracer.Trace())
        return false;
    std::vector<PathShape *> traced = tracer.TakeResults();
    if (traced.empty())
        return false;
    // pixels (y down from the top row) onto the bitmap's frame, then its transform
    const float sx = 2.0f * bitmap->halfWidth / float(source.width());
    const float sy = 2.0f * bitmap->halfHeight / float(source.height());
    // The y scale is negative because image rows run downwards. With halfWidth 50 and 1000
    // columns, sx is 0.1, so column 0 lands at -50 and column 1000 at 50, while row 0 lands at
    // halfHeight.
    XForm place(sx, 0.0f, 0.0f, -sy, -bitmap->halfWidth, bitmap->halfHeight);
    place = XForm::Multiply(place, bitmap->FullTransform());
    for (PathShape *p : traced) {
        PathShape *flat = p->ToFlatPath(kFlattenTolerance, place);
        flat->cutSetting = shape->cutSetting;
        out.append(flat);
        // The traced path belongs to this function once taken; the flattened copy goes to the
        // caller.
        delete p;
    }
    return true;
}

void FrameOutlines::CollectFrameShapes(Shape *shape, QVector<Shape *> &out, bool imageBounds)
{
    if (!shape)
        return;
    if (shape->Type() == Shape::Type_Bitmap) {
        if (imageBounds && TraceBitmapContent(shape, out))
            return;
        // framed by its rectangle
        PathShape *p = shape->ToFlatPath(kFlattenTolerance, XForm::Identity);
        p->cutSetting = shape->cutSetting;
        out.append(p);
        return;
    }
    // Remembers where this shape's paths begin, so paths from earlier sources keep their settings
    // untouched. A new path with a setting of its own keeps it too.
    const int from = out.size();
    shape->CollectPaths(out, kFlattenTolerance);
    for (int i = from; i < out.size(); ++i)
        if (!out[i]->cutSetting)
            out[i]->cutSetting = shape->cutSetting;
}

// Greedy nearest neighbour from the origin: each step swaps in the path whose start is closest to
// the end of the previous one. Squared distances are enough for comparing. Shapes without points
// are never chosen and so end up last.
void FrameOutlines::OrderFrameShapes(QVector<Shape *> &shapes)
{
    Point2 current(0.0f, 0.0f);
    for (int i = 0; i < shapes.size(); ++i) {
        int best = -1;
        float bestDist = std::numeric_limits<float>::max();
        for (int j = i; j < shapes.size(); ++j) {
            if (!HasPoints(shapes[j]))
                continue;
            const Point2 d = static_cast<PathShape *>(shapes[j])->StartPoint(0) - current;
            const float dist = d.x * d.x + d.y * d.y;
            if (dist < bestDist) {
                bestDist = dist;
                best = j;
            }
        }
        if (best < 0)
            continue;
        std::swap(shapes[i], shapes[best]);
        const auto *p = static_cast<PathShape *>(shapes[i]);
        current = p->EndPoint(p->prims.size() - 1);
    }
}

// The angle is in radians. The rectangle from (0, 0) to (4, 2), turned a quarter about (2, 1) at
// scale 1, gives x from 1 to 3 and y from -1 to 3.
Rect2 FrameOutlines::TransformedBounds(const Rect2 &rect, const Point2 &centre, float scale,
                                       float angle)
{
    const float c = std::cos(angle) * scale;
    const float s = std::sin(angle) * scale;
    const Point2 corners[4] = {{rect.x, rect.y}, {rect.Right(), rect.y},
                               {rect.Right(), rect.Top()}, {rect.x, rect.Top()}};
    Rect2 out;
    for (int i = 0; i < 4; ++i) {
        const Point2 d = corners[i] - centre;
        const Point2 p(centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c);
        if (i == 0)
            out = Rect2::FromPoint(p);
        else
            Rect2::Include(out, p);
    }
    return out;
}

// topLevel points at design shapes that are not owned here, so they must still be alive when this
// is called.
Point2 FrameOutlines::TopLevelCentre() const
{
    Rect2 r;
    return ShapesBounds(topLevel, r) ? r.Centre() : frameBounds.Centre();
}

void FrameOutlines::Compute(const QVector<Shape *> &sources, const QSet<Shape *> &skip,
                            const Point2 &moveOffset, bool imageBounds,
                            ProgressSink *progress)
{
    // An empty selection returns before Clear, so the previous outlines stay.
    if (sources.isEmpty())
        return;
    Clear();

    QSet<Shape *> seen;
    topLevel.clear();
    for (Shape *s : sources) {
        CollectFrameShapes(s, frameShapes, imageBounds);
        // A skipped shape is still framed; it just does not count towards the top-level shapes
        // that TopLevelCentre measures.
        if (skip.contains(s))
            continue;
        Shape *top = s;
        while (top->parent)
            top = top->parent;
        if (!seen.contains(top)) {
            seen.insert(top);
            topLevel.append(top);
        }
    }

    OrderFrameShapes(frameShapes);

    if (warp && !frameShapes.isEmpty()) {
        float lo = 0.0f, hi = 0.0f;
        // When the check fails, the design is cut down to the band from lo to hi before warping.
        // The slices are new shapes, so the uncut ones are deleted and replaced.
        if (!warp->CheckDesign(frameShapes, lo, hi)) {
            QVector<Shape *> sliced;
            SliceShapesToBand(frameShapes, lo, hi, correction.axis == 0, sliced);
            qDeleteAll(frameShapes);
            frameShapes = sliced;
        }
        warp->Apply(frameShapes);
    }

    PathTree tree;
    // Built after slicing and warping, so that nesting follows the final geometry and the nodes
    // point at shapes that still exist.
    tree.Build(frameShapes, false, false, true, progress, 0, 1000);

    HullBuilder jobHull;
    for (PathTreeNode *node : tree.nodes) {
        Shape *shape = node->shape;
        if (!HasPoints(shape))
            continue;
        auto *path = static_cast<PathShape *>(shape);
        const Rect2 &b = path->Bounds();
        if (!boundsValid)
            frameBounds = b;
        else
            Rect2::Unite(frameBounds, b);
        boundsValid = true;

        // A nested path lies within its root and cannot widen the job hull, so root points are
        // enough for it.
        if (!node->parent) {
            AppendRect(lists[IndividualBounds], b, true);
            HullBuilder own;
            for (const Vert &v : path->verts) {
                jobHull.AddPoint(v.pos);
                own.AddPoint(v.pos);
            }
            own.Compute();
            if (!own.hull.isEmpty()) {
                lists[IndividualHulls].Append(own.hull.front(), true);
                for (int i = 1; i < own.hull.size(); ++i)
                    lists[IndividualHulls].Append(own.hull[i]);
            }
            AppendContour(lists[OuterContours], path);
        }
        AppendContour(lists[AllContours], path);
        if (path->cutSetting && path->cutSetting->IsTool())
            AppendContour(lists[ToolContours], path);
    }

    if (boundsValid)
        AppendRect(lists[JobBounds], frameBounds, false);
    jobHull.Compute();
    for (const Point2 &p : jobHull.hull)
        lists[JobHull].Append(p);

    // Done once, after all lists are filled, since the warp and the nesting worked at the moved
    // position. The bounds are shifted along to match the lists; frameShapes stay where they are.
    const Point2 back = -moveOffset;
    for (FramePath &l : lists)
        l.Shift(back);
    frameBounds.x += back.x;
    frameBounds.y += back.y;
}
