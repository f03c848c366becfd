#pragma once

#include "core/geometry/XForm.h"
#include "core/undo/UndoNode.h"

class BitmapShape;
class Shape;

// Links a crop shape to a bitmap as its mask; applied on construction.
class UndoApplyCropToImage : public UndoNode
{
public:
    UndoApplyCropToImage(BitmapShape *bitmap, Shape *crop);
    QString Name() const override;
    void Undo() override;
    void Redo() override;

private:
    BitmapShape *bitmap;
    Shape *crop;
    XForm bitmapXForm;
};

// Unlinks a bitmap's crop shape; applied on construction.
class UndoRemoveCropFromImage : public UndoNode
{
public:
    UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *crop);
    QString Name() const override;
    void Undo() override;
    void Redo() override;

private:
    BitmapShape *bitmap;
    Shape *crop;
    XForm bitmapXForm;
};

// The two halves of the crop commands, shared with the flatten command.
void LinkImageCrop(BitmapShape *bitmap, Shape *crop);
void UnlinkImageCrop(BitmapShape *bitmap, Shape *crop);
