#include "ui/mainwindow/SelectionLinks.h"

#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"

QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly, ArrayShape *&array)
{
    inArray = mixed = arrayOnly = false;
    array = nullptr;
    QVector<Shape *> members, others;
    for (Shape *s : shapes) {
        if (!s->arrayUser) {
            others.push_back(s);
            continue;
        }
        if (array && s->arrayUser != array) {
            array = nullptr;
            return {};
        }
        array = s->arrayUser;
        members.push_back(s);
    }
    inArray = !members.isEmpty();
    mixed = inArray && !others.isEmpty();
    arrayOnly = others.isEmpty() && !members.isEmpty();
    if (mixed)
        return others;
    return arrayOnly ? members : QVector<Shape *>();
}

QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly)
{
    ArrayShape *array = nullptr;
    return ClassifyArraySelection(shapes, inArray, mixed, arrayOnly, array);
}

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
