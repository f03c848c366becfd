#include "core/shapes/BitmapShape.h"

#include "core/prefs/Prefs.h"
#include "core/shapes/KindOutline.h"

BitmapShape::BitmapShape() = default;

BitmapShape::~BitmapShape()
{
    delete outline;
    // An image the registry does not hold belongs to this shape alone.
    if (imageKey.isEmpty())
        delete sourceImage;
}

bool BitmapShape::DefaultOwnsImage()
{
    const Prefs *prefs = Prefs::Singleton();
    return !(prefs && prefs->BitmapSourceSharing);
}

Shape *BitmapShape::Clone() const
{
    auto *copy = new BitmapShape;
    copy->CopyBaseFrom(*this);
    copy->halfWidth = halfWidth;
    copy->halfHeight = halfHeight;
    copy->sourcePath = sourcePath;
    if (sourceImage)
        copy->sourceImage = new QImage(*sourceImage); // implicitly shared pixels, own handle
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
    return RefreshKindOutline(*this, outline);
}

void BitmapShape::UpdateBounds()
{
    bounds = FrameBounds(FullTransform(), halfWidth, halfHeight);
    controlBounds = bounds;
}

void BitmapShape::AddOutputBounds(const XForm &, Rect2 &, bool &, bool, bool) {}

void BitmapShape::FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) {}

void BitmapShape::NotifyOwner()
{
    if (outline)
        outline->xform = xform;
    if (mask) {
        maskDirty = true;
        previewDirty = true;
    }
    Shape::NotifyOwner();
}
