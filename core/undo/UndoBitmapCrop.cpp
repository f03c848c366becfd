/*
 * Makes a shape the mask of a bitmap and takes that link apart again, as two commands that mirror
 * each other. Applying a crop links on redo and unlinks on undo; removing one does the reverse,
 * through the same helpers. The bitmap's transform is captured before the first Redo, so it is the
 * one an unlink returns to.
 */
#include "core/undo/UndoBitmapCrop.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/shapes/BitmapShape.h"

#include <QCoreApplication>

void LinkImageCrop(BitmapShape *bitmap, Shape *crop)
{
    bitmap->mask = crop;
    bitmap->editFlags |= Shape::Edit_HasLinked;
    crop->owner = bitmap;
    crop->editFlags |= Shape::Edit_Linked;
    // The pointers and flags on both shapes are set even with no current project; only the
    // project's own link record depends on one.
    if (CurrentProject())
        CurrentProject()->AddShapeLink(crop, bitmap);
    crop->InvalidateAll();
    bitmap->MarkOutlineDirty();
    bitmap->RebuildPreviews();
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_GeometryEdited);
}

void UnlinkImageCrop(BitmapShape *bitmap, Shape *crop)
{
    if (CurrentProject())
        CurrentProject()->RemoveShapeLink(crop);
    bitmap->ClearMask();
    crop->owner = nullptr;
    crop->editFlags &= quint8(~Shape::Edit_Linked);
}

UndoImageCropLink::UndoImageCropLink(BitmapShape *target, Shape *cropShape)
    : bitmap(target), crop(cropShape), bitmapXForm(target->xform)
{
}

void UndoImageCropLink::UnlinkAndRestore()
{
    UnlinkImageCrop(bitmap, crop);
    // The saved transform goes on after the unlink and before the previews, so they are built for
    // the uncropped bitmap in its final place.
    bitmap->SetXForm(bitmapXForm);
    crop->InvalidateAll();
    bitmap->RebuildPreviews();
    SendLaserEvent(LE_SelectionGeometryChanged);
    SendLaserEvent(LE_GeometryEdited);
}

UndoApplyCropToImage::UndoApplyCropToImage(BitmapShape *target, Shape *cropShape)
    : UndoImageCropLink(target, cropShape)
{
    // Called here rather than in the base constructor, where a virtual call would not yet reach
    // this class's Redo.
    Redo();
}

QString UndoApplyCropToImage::Name() const
{
    return QCoreApplication::translate("UndoApplyCropToImage", "Apply Crop to Image",
                                       "undo name for 'Apply Crop to Image'");
}

void UndoApplyCropToImage::Redo()
{
    LinkImageCrop(bitmap, crop);
}

void UndoApplyCropToImage::Undo()
{
    UnlinkAndRestore();
}

UndoRemoveCropFromImage::UndoRemoveCropFromImage(BitmapShape *target, Shape *cropShape)
    : UndoImageCropLink(target, cropShape)
{
    Redo();
}

QString UndoRemoveCropFromImage::Name() const
{
    return QCoreApplication::translate("UndoRemoveCropFromImage", "Remove Crop from Image",
                                       "undo name for 'Remove Crop from Image'");
}

void UndoRemoveCropFromImage::Redo()
{
    UnlinkAndRestore();
}

void UndoRemoveCropFromImage::Undo()
{
    LinkImageCrop(bitmap, crop);
}
