/*
 * Bakes a bitmap's mask into its pixels and takes the mask shape out of the document, keeping what
 * is needed to bring both back. The constructor records the old image, sizes, transform and the
 * crop's place, then runs Redo. Redo renders first and changes the document only if that succeeds.
 * The crop belongs to this command from its removal until Undo reinserts it, and Undo does nothing
 * unless the last Redo went through.
 */
#include "core/undo/UndoBitmapFlatten.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/shapes/BitmapImagingMask.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/undo/UndoBitmapCrop.h"

#include <QCoreApplication>

UndoFlattenImageCrop::UndoFlattenImageCrop(BitmapShape *target)
    : bitmap(target), crop(target->mask), oldXForm(target->xform),
      oldHalfWidth(target->halfWidth), oldHalfHeight(target->halfHeight),
      oldNaturalWidth(target->naturalWidth), oldNaturalHeight(target->naturalHeight),
      oldBytes(target->sourceBytes), oldHasBytes(target->hasSourceBytes)
{
    // Returning here leaves applied false, so Undo is a no-op and the crop is not owned.
    if (!crop || !bitmap->sourceImage || bitmap->sourceImage->isNull())
        return;
    oldImage = *bitmap->sourceImage;
    cropParent = crop->parent;
    cropAfter = static_cast<Shape *>(crop->prev);
    Redo();
}

UndoFlattenImageCrop::~UndoFlattenImageCrop()
{
    if (cropOwned)
        delete crop;
}

QString UndoFlattenImageCrop::Name() const
{
    return QCoreApplication::translate("UndoFlattenImageCrop", "Flatten Image Mask",
                                       "undo name for 'Flatten Image Mask'");
}

void UndoFlattenImageCrop::Redo()
{
    BitmapData data;
    data.texture = *bitmap->sourceImage;
    data.shapes = crop;
    data.bitmap = bitmap;
    // Rendered while crop and bitmap are still linked and unchanged, so a failed render can return
    // without rolling anything back.
    QImage result = RenderShapesToMaskImage(data, true);
    if (result.isNull() || result.width() == 0 || result.height() == 0) {
        applied = false; // nothing to keep: leave the crop as it is
        return;
    }
    result.setDotsPerMeterX(bitmap->sourceImage->dotsPerMeterX());
    result.setDotsPerMeterY(bitmap->sourceImage->dotsPerMeterY());
    UnlinkImageCrop(bitmap, crop);
    // Replacing the image can shift the bitmap's bounds, so it is moved until its centre meets the
    // crop's: crop centre (30, 20) and bitmap centre (25, 20) give a move of (5, 0).
    const Point2 cropCentre = crop->Bounds().Centre();
    bitmap->ReplaceImage(result, {1.0f, 1.0f}, true, false, false, false);
    const Point2 bitmapCentre = bitmap->Bounds().Centre();
    bitmap->Translate(cropCentre - bitmapCentre);

    // The crop shape leaves the document; this command keeps it for undo. It leaves the
    // selection too, which must not point at a shape the command may delete.
    selectionBefore.clear();
    if (MainWindowCore *window = MainWindowCore::Current()) {
        selectionBefore = window->Selection().Shapes();
        window->Selection().Remove(crop);
    }
    // Ownership is taken only where the crop was really removed, from its group or from the
    // project; otherwise the destructor must not delete it.
    if (cropParent) {
        cropParent->RemoveChild(crop, true);
        cropOwned = true;
    } else if (CurrentProject() && CurrentProject()->ContainsShape(crop)) {
        CurrentProject()->RemoveShape(crop, true);
        cropOwned = true;
    }

    bitmap->MarkOutlineDirty();
    bitmap->RebuildPreviews();
    // The stored source bytes belong to the uncropped image and would no longer match the baked
    // one.
    bitmap->hasSourceBytes = false;
    bitmap->sourceBytes.clear();
    applied = true;
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_GeometryEdited);
}

void UndoFlattenImageCrop::Undo()
{
    if (!applied)
        return;
    // The crop returns to its group or project before it is linked again, and ownership ends with
    // that.
    if (cropOwned) {
        if (cropParent)
            cropParent->InsertChildAfter(crop, cropAfter, true);
        else if (CurrentProject())
            CurrentProject()->InsertShape(crop, true, cropAfter);
        cropOwned = false;
    }

    bitmap->ReplaceImage(oldImage, {oldXForm.m11, oldXForm.m22}, false, false, false, true);
    // Written after ReplaceImage so that the saved sizes and transform have the last word over
    // anything it sets.
    bitmap->halfWidth = oldHalfWidth;
    bitmap->halfHeight = oldHalfHeight;
    bitmap->naturalWidth = oldNaturalWidth;
    bitmap->naturalHeight = oldNaturalHeight;
    bitmap->SetXForm(oldXForm);
    bitmap->sourceBytes = oldBytes;
    bitmap->hasSourceBytes = oldHasBytes;
    // This also rebuilds the previews and sends the change events, so Undo needs none of its own.
    LinkImageCrop(bitmap, crop);
    if (MainWindowCore *window = MainWindowCore::Current())
        window->Selection().SetShapes(selectionBefore);
    applied = false;
}
