#pragma once

#include <functional>

class BitmapShape;
class GroupShape;
class Shape;
class Translator;

// What a clip could not cut.
struct ImportClipReport
{
    bool text = false;           // text comes whole
    bool maskedPictures = false; // pictures with a mask of their own keep only that one
    bool pictures = false;       // pictures crossing the edge, with no way to mask them
    bool failed = false;         // shapes the boolean operations refused
};

// How the importer masks its pictures; without attach, pictures are left whole.
struct ImportClipHooks
{
    // Links mask (new, owned by holder once added) to the picture as its crop.
    std::function<void(BitmapShape *, Shape *mask, GroupShape *holder)> attach;
    // Called before a picture (and its mask) is deleted for lying wholly outside.
    std::function<void(BitmapShape *)> forget;
};

// Cuts the leaves of content, shapes of an import filed in the translator's colour buckets,
// to the area (any shape tree in the same space): a closed shape becomes its intersection
// with the area, an open path the pieces inside it, a picture crossing the edge is masked by
// its part inside; what lies wholly outside goes, what lies wholly inside stays as it is.
// Pieces are filed under the colour of the shape they came from.
void ClipToArea(Translator &translator, GroupShape *content, Shape *area,
                const ImportClipHooks &hooks, ImportClipReport &report);
