/*
 * Gives a framed raster image its lifetime, copying, geometry and mask bookkeeping. The source
 * image is either held by one shape alone or shared through the current project's registry; Clone
 * can move it from the first state to the second, and LetGoOfImage decides from the state whether
 * to release, delete or merely forget it. Bounds, hit tests and snapping work on the frame around
 * the local origin, mapped by the full transform. Moving the bitmap or clearing its mask only
 * raises dirty flags here.
 */
#include "core/shapes/BitmapShape.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/KindOutline.h"
#include "core/shapes/ParametricOutline.h"

#include <algorithm>
#include <vector>

bool BitmapShape::SharingOn()
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs && prefs->BitmapSourceSharing;
}

IdMapPair *BitmapShape::CurrentRegistry()
{
    return CurrentProject() ? &CurrentProject()->idMap : nullptr;
}

BitmapShape::BitmapShape() = default;

BitmapShape::~BitmapShape()
{
    delete outline;
    LetGoOfImage();
}

bool BitmapShape::DefaultOwnsImage()
{
    return !SharingOn();
}

// The registry is asked first, since an image it knows may be in use by other shapes and must not
// be deleted here. Deletion needs a sign of sole ownership: the private flag, or an empty key on
// an image never handed to a copy.
void BitmapShape::LetGoOfImage()
{
    if (!sourceImage)
        return;
    IdMapPair *registry = CurrentRegistry();
    if (registry && registry->keysByImage.count(sourceImage))
        registry->ReleaseImage(sourceImage);
    else if (privateImage || (imageKey.isEmpty() && !imageHandedOut))
        delete sourceImage;
    // Otherwise other shapes may still hold it (a registry emptied after a read).
    sourceImage = nullptr;
    privateImage = false;
    imageHandedOut = false;
}

Shape *BitmapShape::Clone() const
{
    auto *copy = new BitmapShape;
    copy->CopyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->sourcePath = sourcePath;
    if (sourceImage) {
        IdMapPair *registry = CurrentRegistry();
        if (SharingOn() && registry) {
            QString key;
            QImage *shared = registry->InternImage(sourceImage, key);
            ++registry->useCounts[key];
            copy->sourceImage = shared;
            copy->imageKey = key;
            // This shape's imageKey may still be empty here, so without these flags LetGoOfImage
            // could delete an image the copy points to once the registry no longer lists it.
            if (shared == sourceImage) {
                privateImage = false; // now held through the registry
                imageHandedOut = true;
            }
        } else {
            copy->sourceImage = new QImage(*sourceImage); // pixels implicitly shared
            copy->privateImage = true;
        }
    }
    copy->preview = preview;
    copy->previewQuarter = previewQuarter;
    copy->previewEighth = previewEighth;
    copy->blurredImage = blurredImage;
    copy->naturalWidth = naturalWidth;
    copy->naturalHeight = naturalHeight;
    copy->gamma = gamma;
    copy->brightness = brightness;
    copy->contrast = contrast;
    copy->enhanceAmount = enhanceAmount;
    copy->enhanceRadius = enhanceRadius;
    copy->enhanceDenoise = enhanceDenoise;
    copy->mask = mask; // the mask's owner stays this bitmap; link bits stay clear
    copy->maskDirty = maskDirty;
    copy->processedImage = processedImage;
    copy->adjustDirty = adjustDirty;
    copy->blurDirty = blurDirty;
    copy->previewDirty = previewDirty;
    copy->sourceBytes = sourceBytes;
    copy->hasSourceBytes = hasSourceBytes;
    return copy;
}

PathShape *BitmapShape::OutlinePath()
{
    return BuiltOutlinePath(*this);
}

void BitmapShape::BuildOutline()
{
    PathShape *path = BeginOutlineRebuild(*this, outline);
    AppendFrameOutline(*path, halfWidth, halfHeight);
    // Not FinishOutlineRebuild: the frame keeps its own priority and power scale.
    path->stateFlags |= State_ClosedDirty | State_SingleLoopDirty | State_BoundsDirty
                        | State_ControlBoundsDirty;
    path->stateFlags &= quint8(~State_OutlineDirty);
    // The path takes the bitmap's bounds ready made, so the bounds flag raised above is cleared
    // again; the control bounds flag stays up.
    path->bounds = Bounds();
    path->stateFlags &= quint8(~State_BoundsDirty);
}

void BitmapShape::UpdateBounds()
{
    bounds = FrameBounds(FullTransform(), halfWidth, halfHeight);
    controlBounds = bounds;
}

void BitmapShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                  bool ignoreOutput, bool ignoreFrame)
{
    if (!WantsOutputBounds(*this, ignoreOutput, ignoreFrame))
        return;
    // A mask crops the bitmap, so its bounds replace the frame's. The bitmap itself has already
    // passed the output test.
    if (mask) {
        mask->AddOutputBounds(extra, rect, found, true, true);
        return;
    }
    AddFrameOutputCorners(XForm::Multiply(FullTransform(), extra), halfWidth, halfHeight, rect,
                          found);
}

bool BitmapShape::HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                               bool includeHidden)
{
    if (cutSetting && cutSetting->hide && !includeHidden)
        return false;
    PathShape *frame = OutlinePath();
    const XForm t = FullTransform();
    // The frame is convex, so a point is inside when it lies on the same side of every edge. For
    // corners (0,0), (10,0), (10,10), (0,10) the point (5,3) gives 30, 50, 70, 50, while (12,3)
    // gives -20 at the second edge and fails. Either sign will do, because a mirroring transform
    // reverses the winding; zero counts for both, so the border is inside.
    int negative = 0, positive = 0;
    const int n = frame->prims.size();
    for (int i = 0; i < n; ++i) {
        const Point2 a = t.Map(frame->StartPoint(i));
        const Point2 b = t.Map(frame->EndPoint(i));
        const float c = (b.x - a.x) * (pt.y - a.y) - (b.y - a.y) * (pt.x - a.x);
        negative += c <= 0.0f;
        positive += c >= 0.0f;
    }
    // Without prims both counts would equal n at zero and any point would be a hit.
    if (n > 0 && (negative == n || positive == n)) {
        // The out argument takes paths only: the frame stands for the bitmap.
        if (hit)
            *hit = frame;
        return true;
    }
    return Shape::HitTestPoint(pt, tolerance, hit, false);
}

void BitmapShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                                 int flags)
{
    if (IsLocked() && (flags & Snap_SkipLocked))
        return;
    const XForm t = FullTransform();
    const float tolSq = tolerance * tolerance;
    auto offer = [&](const Point2 &p, int kind) {
        const float dx = p.x - pt.x, dy = p.y - pt.y;
        if (dx * dx + dy * dy >= tolSq)
            return false;
        SnapPoint s;
        s.x = p.x;
        s.y = p.y;
        s.kind = kind;
        out.append(s);
        return true;
    };
    if (!(flags & Snap_NoCentre))
        offer(t.Map({0.0f, 0.0f}), SnapPoint::Centre);
    bool corner = false;
    if (!(flags & Snap_NoVertices)) {
        const float w = halfWidth, h = halfHeight;
        const Point2 corners[4] = {{-w, -h}, {w, -h}, {-w, h}, {w, h}};
        for (const Point2 &c : corners)
            corner |= offer(t.Map(c), SnapPoint::Vertex);
    }
    // A corner in reach wins over the edges beside it; a centre does not suppress them. The frame
    // path is used only if it already exists.
    if (!outline || corner || (flags & Snap_NoNearest))
        return;
    for (int i = 0; i < outline->prims.size(); ++i) {
        if (outline->prims[i].kind != PRIM_LINE)
            continue;
        const Point2 a = t.Map(outline->StartPoint(i));
        const Point2 b = t.Map(outline->EndPoint(i));
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len = ex * ex + ey * ey;
        if (len <= 0.0f)
            continue;
        // Position of the perpendicular's foot along the edge, 0 at a and 1 at b: from (0,0) to
        // (10,0) the point (4,1) gives 40 / 100 = 0.4 and the foot (4,0). Zero-length edges are
        // skipped above, as len is the divisor.
        const float u = ((pt.x - a.x) * ex + (pt.y - a.y) * ey) / len;
        if (u < 0.0f || u > 1.0f)
            continue;
        const Point2 foot(a.x + u * ex, a.y + u * ey);
        const float dx = foot.x - pt.x, dy = foot.y - pt.y;
        if (dx * dx + dy * dy < tolSq)
            offer(foot, SnapPoint::Nearest);
    }
}

void BitmapShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    // Moving the bitmap can change which of its pixels the mask covers, so the masked result and
    // the previews become stale.
    if (mask) {
        maskDirty = true;
        previewDirty = true;
    }
    Shape::NotifyOwner();
}

void BitmapShape::ClearMask()
{
    editFlags &= quint8(~Edit_HasLinked);
    mask = nullptr;
    adjustDirty = maskDirty = previewDirty = blurDirty = true;
}

// The first pass records the first and last dark pixel of each row and column, the second marks
// what lies outside either span. Light areas enclosed by dark ones therefore count as content:
// with dark pixels at 2 and 6 in a row, pixel 4 stays 0 if its column's span covers that row too.
QImage BitmapShape::EnvelopeMask(int threshold, bool invert) const
{
    if (!sourceImage || sourceImage->isNull())
        return QImage();
    const QImage &src = *sourceImage;
    const int w = src.width(), h = src.height();
    const bool grey = src.format() == QImage::Format_Grayscale8;
    // Other layouts are read through a 32-bit copy so that every pixel has four bytes.
    const QImage img = grey || src.depth() == 32 ? src : src.convertToFormat(QImage::Format_ARGB32);
    const int step = grey ? 1 : 4;
    std::vector<int> rowFirst(h, -1), rowLast(h, -1), colFirst(w, -1), colLast(w, -1);
    for (int y = 0; y < h; ++y) {
        const uchar *line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const int v = line[x * step];
            const bool dark = invert ? 255 - v < threshold : v < threshold;
            if (!dark)
                continue;
            if (rowFirst[y] < 0)
                rowFirst[y] = x;
            rowLast[y] = x;
            if (colFirst[x] < 0)
                colFirst[x] = y;
            colLast[x] = y;
        }
    }
    for (auto *v : {&rowFirst, &rowLast, &colFirst, &colLast})
        for (int &i : *v)
            i = std::max(i, 0); // no dark pixel: span 0 to 0
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    out.fill(0);
    for (int y = 0; y < h; ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (y < colFirst[x] || y > colLast[x] || x < rowFirst[y] || x > rowLast[y])
                line[x] = 255;
        }
    }
    return out;
}
