/*
 * Brings a project's stored mirror flags into line with the preferences by flipping its top-level
 * shapes about the centre of their joint bounds. Shape transforms, array builders and flags change
 * together, so a repeated call with the same preferences finds no difference and returns early.
 */
#include "core/document/Project.h"

#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/Shape.h"

#include <algorithm>
#include <vector>

void Project::ClearPendingArrays()
{
    arrayIds.clear();
    arraySourcesById.clear();
}

void Project::ApplyMirror()
{
    if (const Prefs *prefs = Prefs::Singleton())
        ApplyMirror(prefs->MirrorX, prefs->MirrorY);
}

void Project::ApplyMirror(bool prefMirrorX, bool prefMirrorY)
{
    if (!hasMirrorSettings)
        return;
    const bool flipX = mirrorX != prefMirrorX;
    const bool flipY = mirrorY != prefMirrorY;
    if (!flipX && !flipY)
        return;
    const float sx = flipX ? -1.0f : 1.0f;
    const float sy = flipY ? -1.0f : 1.0f;

    bool any = false;
    Rect2 all;
    for (MinNode *n = shapes.head; n; n = n->next) {
        const Rect2 &b = static_cast<Shape *>(n)->Bounds();
        // The first shape's bounds seed the union, so the default Rect2 never takes part in it.
        if (any) {
            Rect2::Unite(all, b);
        } else {
            all = b;
            any = true;
        }
    }
    const Point2 c(all.x + all.width / 2, all.y + all.height / 2);

    std::vector<ArrayShape *> arrays;
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shape->Type() == Shape::Type_Text && (shape->editFlags & Shape::Edit_HasLinked))
            continue; // follows its path
        // Each array is listed once although many shapes can share it: toggling its reverse flags
        // twice would cancel the flip.
        if (shape->arrayUser
            && std::find(arrays.begin(), arrays.end(), shape->arrayUser) == arrays.end())
            arrays.push_back(shape->arrayUser);
        XForm t = shape->xform;
        // Moves the centre to the origin, scales, and moves it back. With c.x = 30 and flipX, x =
        // 10 goes to -20, then 20, then 50.
        XForm::Translate(t, Point2(-c.x, -c.y));
        XForm::ScaleXY(t, sx, sy);
        XForm::Translate(t, c);
        shape->SetXForm(t);
    }
    for (ArrayShape *array : arrays) {
        GridArrayBuilder &g = array->builder;
        if (flipX) {
            g.columnReverse = !g.columnReverse;
            g.rowShift = -g.rowShift;
        }
        if (flipY) {
            g.rowReverse = !g.rowReverse;
            g.columnShift = -g.columnShift;
        }
    }
    if (flipX)
        mirrorX = !mirrorX;
    if (flipY)
        mirrorY = !mirrorY;
    modified = true;
}
