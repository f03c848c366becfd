/*
 * Swaps a bitmap's image and source path for new ones and back again. The initializer list
 * captures the old state before Redo overwrites it. Both directions go through ReplaceImage with
 * the same old scale and fit flags.
 */
#include "core/undo/UndoBitmapReplace.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/BitmapShape.h"

// Without a source image the processed image is what undo brings back. The old scale is the
// transform's diagonal: an unrotated bitmap scaled 2 by 3 gives (2, 3).
UndoReplaceBitmap::UndoReplaceBitmap(BitmapShape *target, const QImage &image,
                                     const QString &path, const QString &text, bool fitToOld,
                                     bool applyFit)
    : bitmap(target), newImage(image), newPath(path),
      name((fitToOld ? QStringLiteral("Replace ") : QStringLiteral("Refresh ")) + text),
      fit(fitToOld),
      applyFitScale(applyFit), oldNaturalWidth(target->naturalWidth),
      oldNaturalHeight(target->naturalHeight), oldHalfWidth(target->halfWidth),
      oldHalfHeight(target->halfHeight), oldPath(target->sourcePath),
      oldImage(target->sourceImage ? *target->sourceImage : target->processedImage),
      oldScale(target->xform.m11, target->xform.m22)
{
    Redo();
}

UndoReplaceBitmap::~UndoReplaceBitmap() = default;

void UndoReplaceBitmap::Redo()
{
    bitmap->ReplaceImage(newImage, oldScale, fit, true, applyFitScale, false);
    bitmap->sourcePath = newPath;
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesChanged);
}

void UndoReplaceBitmap::Undo()
{
    // The old sizes are back in place before ReplaceImage runs, so it starts from them and not
    // from the new image's.
    bitmap->naturalWidth = oldNaturalWidth;
    bitmap->naturalHeight = oldNaturalHeight;
    bitmap->halfWidth = oldHalfWidth;
    bitmap->halfHeight = oldHalfHeight;
    bitmap->sourcePath = oldPath;
    bitmap->ReplaceImage(oldImage, oldScale, fit, false, applyFitScale, true);
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_ShapesChanged);
}
