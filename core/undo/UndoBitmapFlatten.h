#pragma once

#include "core/geometry/XForm.h"
#include "core/undo/UndoNode.h"

#include <QByteArray>
#include <QImage>
#include <QVector>

class BitmapShape;
class GroupShape;
class Shape;

// Bakes a bitmap's crop into its image and deletes the crop shape; applied on construction.
// The crop shape is owned by the command while it is out of the document.
class UndoFlattenImageCrop : public UndoNode
{
public:
    explicit UndoFlattenImageCrop(BitmapShape *bitmap);
    ~UndoFlattenImageCrop() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;
    // False when the bitmap had no crop or image, or the crop could not be rendered; the
    // command then changed nothing.
    bool Applied() const { return applied; }

private:
    BitmapShape *bitmap;
    Shape *crop;
    GroupShape *cropParent = nullptr; // where the crop lived
    Shape *cropAfter = nullptr;
    bool cropOwned = false;
    bool applied = false;
    QImage oldImage;
    XForm oldXForm;
    float oldHalfWidth, oldHalfHeight, oldNaturalWidth, oldNaturalHeight;
    QByteArray oldBytes;
    bool oldHasBytes;
    QVector<Shape *> selectionBefore;
};
