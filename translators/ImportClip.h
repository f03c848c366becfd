#pragma once

#include "core/geometry/Rect2.h"

#include <functional>
#include <memory>
#include <vector>

class BitmapShape;
class GroupShape;
class PathShape;
class Shape;
class Translator;

// A clip's area made ready for cutting: the union of its shapes, flattened once, in design
// space.
class ImportClipArea
{
public:
    // area: any shape tree, not kept.
    explicit ImportClipArea(Shape *area);
    ~ImportClipArea();
    ImportClipArea(const ImportClipArea &) = delete;
    ImportClipArea &operator=(const ImportClipArea &) = delete;

    std::unique_ptr<PathShape> outline; // every edge of the area, inside by the even-odd rule
    std::vector<PathShape *> pieces;    // the outline, when there is one
    Rect2 bounds;
    bool box = false; // the area is its bounding rectangle
};

// The area shape fills by the nonzero rule, in design space, as loops that do not overlap
// (so that the even-odd rule of ImportClipArea fills the same), flattened as clip areas are.
// Null when the shape fills nothing or its coordinates are out of range.
std::unique_ptr<PathShape> NonZeroArea(Shape *shape);
// Whether shape fills the same area by the nonzero rule as by the even-odd one (no loop
// overlaps itself or another in the same sense); true too where it cannot be told.
bool FillRulesAgree(Shape *shape);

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
    // Whether a leaf paints no area, only its outline (a stroke alone): a closed one is then
    // cut like an open path, to the stretches of its outline inside, adding no edge of the
    // area. Unset: every closed leaf is an area.
    std::function<bool(const Shape *)> outlineOnly;
    // Called before a leaf is deleted, whether wholly outside or replaced by its pieces.
    std::function<void(const Shape *)> dropped;
};

// Cuts the leaves of content, shapes of an import filed in the translator's colour buckets,
// to the area (any shape tree in the same space): a closed shape becomes its intersection
// with the area, an open path (or the outline of a shape hooks.outlineOnly names) the pieces
// inside it, a picture crossing the edge is masked by
// its part inside; what lies wholly outside goes, what lies wholly inside stays as it is.
// Pieces are filed under the colour of the shape they came from.
void ClipToArea(Translator &translator, GroupShape *content, const ImportClipArea &area,
                const ImportClipHooks &hooks, ImportClipReport &report);
