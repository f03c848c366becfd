#pragma once

#include "core/geometry/XForm.h"
#include "core/undo/UndoNode.h"

class BitmapShape;
class Shape;

// A bitmap, its crop shape and the bitmap's transform when the command was made.
class UndoImageCropLink : public UndoNode
{
protected:
    UndoImageCropLink(BitmapShape *bitmap, Shape *crop);
    // Unlinks crop and puts the bitmap back under its saved transform.
    void UnlinkAndRestore();

    BitmapShape *bitmap;
    Shape *crop;
    XForm bitmapXForm;
};

// Links a crop shape to a bitmap as its mask; applied on construction.
class UndoApplyCropToImage : public UndoImageCropLink
{
public:
    UndoApplyCropToImage(BitmapShape *bitmap, Shape *crop);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
};

// Unlinks a bitmap's crop shape; applied on construction.
class UndoRemoveCropFromImage : public UndoImageCropLink
{
public:
    UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *crop);
    QString Name() const override;
    void Undo() override;
    void Redo() override;
};

// The two halves of the crop commands, shared with the flatten command.
void LinkImageCrop(BitmapShape *bitmap, Shape *crop);
void UnlinkImageCrop(BitmapShape *bitmap, Shape *crop);
