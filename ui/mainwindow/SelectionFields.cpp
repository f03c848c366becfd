#include "ui/mainwindow/SelectionFields.h"

#include "core/prefs/Prefs.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoTransform.h"

SelectionFields::SelectionFields(const ShapeList &selection, int h, int v, const Prefs *prefs)
    : shapes(selection.Shapes())
{
    empty = !selection.Bounds(bounds);
    if (prefs) {
        prefs->MirrorAlignment(h, v);
        mirrorOdd = prefs->MirrorX != prefs->MirrorY;
    }
    if (!empty)
        Rect2::AnchorPoint(bounds, h, v, anchor);
}

SelectionFields::Values SelectionFields::Current() const
{
    Values values;
    values.position = anchor;
    values.width = bounds.width;
    values.height = bounds.height;
    return values;
}

UndoNode *SelectionFields::Edit(Control control, bool first, float value, bool lockAspect) const
{
    if (empty)
        return nullptr;
    if (control == Position) {
        const float offset = first ? value - anchor.x : value - anchor.y;
        if (offset == 0.0f)
            return nullptr;
        return new UndoMoveShapes(shapes, first ? Point2(offset, 0.0f) : Point2(0.0f, offset));
    }
    float factor = 1.0f;
    if (control == Size) {
        const float size = first ? bounds.width : bounds.height;
        if (size != 0.0f)
            factor = value / size;
    } else {
        factor = value / 100.0f;
    }
    if (factor == 1.0f)
        return nullptr;
    float sx = 1.0f, sy = 1.0f;
    (first ? sx : sy) = factor;
    if (lockAspect)
        sx = sy = factor;
    return new UndoScaleShapes(shapes, sx, sy, anchor);
}

UndoNode *SelectionFields::Rotate(float degrees) const
{
    if (empty || degrees == 0.0f)
        return nullptr;
    float angle = degrees * 0.017453292f;
    if (mirrorOdd)
        angle = -angle;
    return new UndoRotateShapes(shapes, angle, anchor);
}
