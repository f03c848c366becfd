#include "ui/mainwindow/SelectionLinks.h"

#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"

namespace {

BitmapShape *AsBitmap(Shape *s)
{
    return s && s->Type() == Shape::Type_Bitmap ? static_cast<BitmapShape *>(s) : nullptr;
}

} // namespace

Shape *SelectedCroppedImage(const QVector<Shape *> &selection)
{
    BitmapShape *image = nullptr;
    if (selection.size() == 1) {
        Shape *s = selection[0];
        image = AsBitmap(s);
        if (!image && (s->editFlags & Shape::Edit_Linked) && AsBitmap(s->owner)
            && static_cast<BitmapShape *>(s->owner)->mask == s)
            image = static_cast<BitmapShape *>(s->owner);
    } else if (selection.size() == 2) {
        BitmapShape *a = AsBitmap(selection[0]);
        BitmapShape *b = AsBitmap(selection[1]);
        if (!a != !b)
            image = a ? a : b;
    }
    return image && image->mask ? image : nullptr;
}

bool HasRemovableCrop(const QVector<Shape *> &selection)
{
    return SelectedCroppedImage(selection) != nullptr;
}
