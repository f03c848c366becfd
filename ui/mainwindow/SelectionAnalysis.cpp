/*
 * Turns the selected shapes into a summary of facts and counts, and that summary, with a few
 * outside inputs, into an on or off state for named actions and controls. AnalyseSelection reuses
 * facts gathered by an earlier walk when they belong to the same selection, and otherwise walks
 * the shapes itself, in threads when there are enough of them. Each route ends in
 * AnalyseSelectionTail, which adds the facts that depend on the number or order of the shapes.
 * SelectionActionStates looks at no shape, so the summary has to be filled first.
 */
#include "ui/mainwindow/SelectionAnalysis.h"

#include "core/geometry/CubicBezier.h"
#include "core/geometry/Distance.h"
#include "core/document/CutSetting.h"
#include "core/document/MainWindowCore.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/undo/UndoSelectionBounds.h"

#include "core/base/ThreadedBlocks.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

bool IsTextOnPath(const Shape *s)
{
    return s->Type() == Shape::Type_Text && (s->editFlags & Shape::Edit_HasLinked);
}

// Text on a path does not count as movable even when it is unlocked. The movable count built on
// this decides whether moving, grouping and breaking apart are offered.
bool IsMovable(const Shape *s)
{
    return !s->IsLocked() && !IsTextOnPath(s);
}

bool IsOpenPath(Shape *s)
{
    return s->Type() == Shape::Type_Path && !s->IsClosed();
}

bool IsBitmap(const Shape *s)
{
    return s->Type() == Shape::Type_Bitmap;
}

// A path of two vertices and one prim: its single prim, else null.
const Prim *SinglePrim(Shape *s)
{
    // The type test comes first, since the cast below is valid only for a path.
    if (s->Type() != Shape::Type_Path)
        return nullptr;
    auto *path = static_cast<PathShape *>(s);
    if (path->verts.size() != 2 || path->prims.size() != 1)
        return nullptr;
    return &path->prims[0];
}

// Tells whether a single curve is flat enough to stand in for a line, as a mirror axis for
// example.
bool IsStraightCubic(Shape *s)
{
    const Prim *prim = SinglePrim(s);
    if (!prim || prim->kind != PRIM_CUBIC)
        return false;
    auto *path = static_cast<PathShape *>(s);
    // The control points are mapped before measuring, so the tolerance applies to the curve at its
    // transformed size and not to its local coordinates.
    const XForm xf = s->FullTransform();
    const CubicBezier local = PrimCubic(path->verts[prim->start], path->verts[prim->end]);
    const CubicBezier c(xf.Map(local.p0), xf.Map(local.c1), xf.Map(local.c2), xf.Map(local.p3));
    // For a curve from (0,0) to (100,0) with both control points at height 0.3, the middle lies
    // 0.225 off the line and passes; at height 0.4 it lies 0.3 off and fails. The quarter points
    // are needed for S curves, whose middle can lie on the line: control heights 1 and -1 give 0
    // there but about 0.28 at a quarter.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        const Point2 p = CubicBezier::SplitAt(c, t)[3];
        if (PointLineDistance(p, c.p0, c.p3) > 0.25f)
            return false;
    }
    return true;
}

// Asking for the outline may create it, so this must not run on several threads at once for kinds
// other than paths.
bool HasOutline(Shape *s)
{
    return s->OutlinePath() != nullptr;
}

bool CanTakePartInWeld(Shape *s)
{
    return !IsBitmap(s) && !s->IsGroup() && HasOutline(s);
}

bool TextAndPath(const QVector<Shape *> &sel)
{
    if (sel.size() != 2)
        return false;
    Shape *text = sel.first();
    Shape *path = sel.last();
    Shape *last = sel.last();
    // Either order is accepted. For a path followed by a free text the two are swapped; otherwise
    // the first shape has to be the text. With two texts the one taken as path is turned down by
    // its type below.
    if (last->Type() == Shape::Type_Text && !last->IsLocked() && !IsTextOnPath(last)) {
        text = last;
        path = sel.first();
    }
    if (text->Type() != Shape::Type_Text || !path)
        return false;
    const int t = path->Type();
    if (t == Shape::Type_Group || t == Shape::Type_Bitmap || t == Shape::Type_Text)
        return false;
    // The flag is tested before the outline, so no outline is asked for when the shape is already
    // linked.
    return !(path->editFlags & Shape::Edit_Linked) && HasOutline(path);
}

bool CropLayer(const CutSetting *cut)
{
    return cut && (cut->HasCut() || cut->IsTool());
}

// Every non-group shape below the group is on layer; false when there is none.
bool AllOnOneLayer(Shape *group, const CutSetting *&layer)
{
    // layer is both input and output: the caller passes null, the first shape found sets it, and
    // nested groups go on comparing against the same one. Shapes on layers 2, 2 and 3 fail at the
    // third; a shape without a cut setting fails at once.
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c)) {
        if (c->IsGroup()) {
            if (!AllOnOneLayer(c, layer))
                return false;
            continue;
        }
        if (!c->cutSetting || (layer && c->cutSetting->layer != layer->layer))
            return false;
        if (!layer)
            layer = c->cutSetting;
    }
    return true;
}

bool CanCrop(Shape *shape)
{
    if (shape->IsGroup()) {
        const CutSetting *layer = nullptr;
        // The order counts: AllOnOneLayer fills layer before CropLayer reads it. A group without
        // shapes leaves layer null, which CropLayer refuses.
        return AllOnOneLayer(shape, layer) && CropLayer(layer) && GroupHasClosedShape(shape);
    }
    return CropLayer(shape->cutSetting) && HasOutline(shape) && shape->IsClosed();
}

// A bitmap and a shape that is not one, in either order.
bool BitmapAndOther(const QVector<Shape *> &sel, BitmapShape *&bitmap, Shape *&other)
{
    // Two bitmaps or two other shapes are refused as well as a wrong count. The outputs are
    // written only on success.
    if (sel.size() != 2 || IsBitmap(sel[0]) == IsBitmap(sel[1]))
        return false;
    // b is the index of the bitmap, so 1 - b is the other one: with the bitmap second, b is 1 and
    // other is sel[0].
    const int b = IsBitmap(sel[0]) ? 0 : 1;
    bitmap = static_cast<BitmapShape *>(sel[b]);
    other = sel[1 - b];
    return true;
}

// The facts of AnalyseSelection that follow its walk over every shape.
void AnalyseSelectionTail(const QVector<Shape *> &sel, int openPaths, SelectionSummary &s)
{
    // The tests on n stand before each use of first or last, which lets this run on an empty
    // selection too.
    const int n = sel.size();
    s.anyOpenPath = openPaths > 0;
    s.severalOpenPaths = openPaths >= 2;
    s.textAndPath = TextAndPath(sel);
    s.lastHasOutline = n == 2 && HasOutline(sel.last());

    // Starting from the count means the loop asks for no outline unless exactly two shapes are
    // selected. A group counts as closed only when everything in it is.
    s.twoClosed = n == 2;
    for (Shape *shape : sel)
        s.twoClosed = s.twoClosed && !IsBitmap(shape) && IsClosedShapeTree(shape);
    // Only the last shape has to be closed here; the ones before it may be of any kind.
    s.lastClosedOfSeveral = n >= 2 && HasOutline(sel.last()) && sel.last()->IsClosed();
    s.oneClosedShape = n == 1 && !sel.first()->IsGroup() && !IsBitmap(sel.first())
                       && sel.first()->IsClosed();
}

// What AnalyseSelection's walk over the shapes gathers; walks of parts of the selection
// join in any order.
struct SelectionWalk
{
    std::set<const Shape *> owners; // arrays the shapes are sources of
    // The "all" flags start true and the "any" flags false, so a walk that met no shape changes
    // nothing when it is joined. A new field needs such a neutral start and its own line in Join.
    bool sameArray = true;
    int movable = 0;
    bool anyLocked = false, anyUnlocked = false;
    bool anyBitmap = false, anyNonBitmap = false, allBitmaps = true;
    bool noGroupOrBitmap = true, anyUnlockedGroup = false, anyConvertible = false;
    bool allWeldable = true;
    int openPaths = 0; // unlocked
    void Join(const SelectionWalk &o)
    {
        // The owners are joined as a set, so an array met in two blocks is counted once; adding up
        // counts per block would give two.
        owners.insert(o.owners.begin(), o.owners.end());
        sameArray = sameArray && o.sameArray;
        movable += o.movable;
        anyLocked = anyLocked || o.anyLocked;
        anyUnlocked = anyUnlocked || o.anyUnlocked;
        anyBitmap = anyBitmap || o.anyBitmap;
        anyNonBitmap = anyNonBitmap || o.anyNonBitmap;
        allBitmaps = allBitmaps && o.allBitmaps;
        noGroupOrBitmap = noGroupOrBitmap && o.noGroupOrBitmap;
        anyUnlockedGroup = anyUnlockedGroup || o.anyUnlockedGroup;
        anyConvertible = anyConvertible || o.anyConvertible;
        allWeldable = allWeldable && o.allWeldable;
        openPaths += o.openPaths;
    }
};

// Adds one shape to the walk. firstArray is the owner of the whole selection's first shape, the
// same for each block, which is what makes sameArray valid after a join.
void WalkShape(Shape *shape, const Shape *firstArray, SelectionWalk &w)
{
    const Shape *owner = reinterpret_cast<const Shape *>(shape->arrayUser);
    if (owner)
        w.owners.insert(owner);
    // A shape that belongs to no array breaks sameArray as well. Owners A, A and none give one
    // owner but sameArray false.
    if (!owner || owner != firstArray)
        w.sameArray = false;
    const bool locked = shape->IsLocked();
    w.movable += IsMovable(shape) ? 1 : 0;
    w.anyLocked = w.anyLocked || locked;
    w.anyUnlocked = w.anyUnlocked || !locked;
    const bool bitmap = IsBitmap(shape);
    const bool group = shape->IsGroup();
    w.anyBitmap = w.anyBitmap || bitmap;
    w.anyNonBitmap = w.anyNonBitmap || !bitmap;
    w.allBitmaps = w.allBitmaps && bitmap;
    w.noGroupOrBitmap = w.noGroupOrBitmap && !group && !bitmap;
    w.anyUnlockedGroup = w.anyUnlockedGroup || (group && !locked);
    // What remains is an unlocked shape with a kind of its own, such as text; a path has nothing
    // left to convert.
    w.anyConvertible = w.anyConvertible || (!locked && !group && !bitmap && shape->Type() != Shape::Type_Path);
    // Locked paths are left out, so they neither enable closing nor count towards the two needed
    // for joining.
    if (!locked && IsOpenPath(shape))
        ++w.openPaths;
    // Once one shape fails, the test is skipped for the rest of this walk, which saves asking for
    // their outlines.
    w.allWeldable = w.allWeldable && CanTakePartInWeld(shape);
}

// The shapes from begin to end; with others, only the paths, the rest listed there.
void WalkShapes(const QVector<Shape *> &sel, int begin, int end, const Shape *firstArray,
                SelectionWalk &w, std::vector<int> *others)
{
    const Shape *const *entries = sel.constData();
    for (int i = begin; i < end; ++i) {
        PrefetchShapeAhead(entries, end, i);
        Shape *shape = sel.at(i);
        // Shapes put in others have not been walked at all; the caller has to pass each of them to
        // WalkShape, or the facts would miss them.
        if (others && shape->Type() != Shape::Type_Path)
            others->push_back(i);
        else
            WalkShape(shape, firstArray, w);
    }
}

// The walk in threaded blocks: the paths on every thread (a path's closed state, the one
// thing the walk may work out and keep, is its own), the other kinds, whose outlines may be
// made as they are asked for, on this thread after. False, with nothing done, for a
// selection too small for threads.
bool WalkInThreads(const QVector<Shape *> &sel, const Shape *firstArray, SelectionWalk &all)
{
    constexpr int BlockShapes = 2048;
    const int n = sel.size();
    // Rounds up, so a part block gets its own entry: 5000 shapes make 3 blocks, the last running
    // from 4096 to 4999.
    const int blocks = (n + BlockShapes - 1) / BlockShapes;
    // Each block writes only to its own walk and its own list, so the threads need no lock.
    std::vector<SelectionWalk> walks(static_cast<size_t>(blocks));
    std::vector<std::vector<int>> others(static_cast<size_t>(blocks));
    const bool threaded = RunInThreadedBlocks(
        size_t(blocks), 4,
        [&](size_t b) {
            const int begin = int(b) * BlockShapes;
            WalkShapes(sel, begin, std::min(n, begin + BlockShapes), firstArray, walks[b], &others[b]);
        },
        1);
    if (!threaded)
        return false;
    // By now the threaded part is over, and the shapes set aside can be asked for their outlines
    // one after another. They go into their block's walk before it is joined.
    for (int b = 0; b < blocks; ++b) {
        for (int i : others[size_t(b)])
            WalkShape(sel.at(i), firstArray, walks[size_t(b)]);
        all.Join(walks[size_t(b)]);
    }
    return true;
}

} // namespace

// One closed shape at any depth is enough, and the search stops there. Null and shapes that are
// not groups give false.
bool GroupHasClosedShape(Shape *group)
{
    if (!group || !group->IsGroup())
        return false;
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c)) {
        if (c->IsGroup() ? GroupHasClosedShape(c) : (HasOutline(c) && c->IsClosed()))
            return true;
    }
    return false;
}

bool CanApplyCropPath(const QVector<Shape *> &selection)
{
    BitmapShape *bitmap = nullptr;
    Shape *other = nullptr;
    // BitmapAndOther must succeed before bitmap and other are read, since both are null until
    // then. A bitmap that already has a mask is refused.
    return BitmapAndOther(selection, bitmap, other) && !bitmap->mask && CanCrop(other);
}

// Unlike GroupHasClosedShape, this wants each shape below the group closed: a group of one closed
// and one open path gives true there and false here. A group without children counts as closed.
bool IsClosedShapeTree(Shape *shape)
{
    if (!shape)
        return false;
    if (shape->IsGroup()) {
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            if (!IsClosedShapeTree(static_cast<Shape *>(n)))
                return false;
        return true;
    }
    PathShape *outline = shape->OutlinePath();
    return outline && outline->IsClosed();
}

bool OneShapeWithGaps(const QVector<Shape *> &selection)
{
    // A shape without an outline has no gaps to report, so it gives false like a null entry or a
    // wrong count.
    if (selection.size() != 1 || !selection.first())
        return false;
    PathShape *outline = selection.first()->OutlinePath();
    return outline && outline->HasGaps();
}

void AnalyseSelection(const QVector<Shape *> &sel, SelectionSummary &s)
{
    // The caller may pass a summary used before, and the branches below do not set each field, so
    // old values must go first.
    s = SelectionSummary();
    const int n = sel.size();
    s.anySelected = n > 0;
    s.severalSelected = n >= 2;
    s.twoSelected = n == 2;
    s.threeOrMore = n >= 3;
    if (n > 0) {
        // The last shape is looked at because it is the one that serves as the axis for mirroring.
        const Prim *prim = SinglePrim(sel.last());
        s.lastIsLine = prim && prim->kind == PRIM_LINE;
        s.lastIsStraightCurve = IsStraightCubic(sel.last());
    }

    // The walk below reads the first shape, so an empty selection is answered here. Statements
    // about none or all of the shapes hold when there are none; the action rules therefore pair
    // them with a count, as welding does with severalSelected.
    if (n == 0) {
        s.noneMovable = true;
        s.noGroupOrBitmap = true;
        s.allWeldable = true;
        s.arrayCount = 0;
        AnalyseSelectionTail(sel, 0, s);
        return;
    }

    // The facts the selection's own walk gathered, when sel is the selection as that walk
    // set it: the same as the loop below finds.
    const MainWindowCore *core = MainWindowCore::Current();
    const ShapeListFacts *facts = core ? core->Selection().Facts() : nullptr;
    // Or those of a step whose notice this is, which walked the selection on its own.
    if (core && !facts)
        facts = StepFacts(sel);
    // QVector shares its data between copies, so an equal data pointer and count mean sel is the
    // very selection the facts describe. An equal list with its own storage takes the longer walk
    // and gets the same answers.
    if (facts && n > 0 && core->Selection().Shapes().constData() == sel.constData()
        && core->Selection().Count() == n) {
        s.arrayCount = facts->arrays;
        s.sameArray = facts->sameArray;
        s.noneMovable = facts->movable == 0;
        s.movableCount = facts->movable;
        s.anyLocked = facts->locked > 0;
        // The facts are counts, and comparing them with n gives the rest: of 5 shapes with 2
        // locked, anyLocked and anyUnlocked are both true; with 5 locked, anyUnlocked is false.
        s.anyUnlocked = facts->locked < n;
        s.anyBitmap = facts->bitmaps > 0;
        s.anyNonBitmap = facts->bitmaps < n;
        s.allBitmaps = facts->bitmaps == n;
        s.noGroupOrBitmap = facts->groups == 0 && facts->bitmaps == 0;
        s.anyUnlockedGroup = facts->unlockedGroups > 0;
        s.anyConvertible = facts->convertible > 0;
        s.allWeldable = facts->allWeldable;
        // The stored facts do not cover what depends on the order of the shapes or on closed
        // outlines, so the tail is still worked out from sel.
        AnalyseSelectionTail(sel, facts->unlockedOpenPaths, s);
        return;
    }

    // Null when the first shape is in no array; sameArray then ends up false for any selection.
    const Shape *firstArray = reinterpret_cast<const Shape *>(sel.first()->arrayUser);
    SelectionWalk all;
    // A refusal by WalkInThreads leaves all at its starting values, so the plain walk can fill it
    // without counting a shape twice. Passing no list makes it take each kind of shape in turn.
    if (!WalkInThreads(sel, firstArray, all))
        WalkShapes(sel, 0, n, firstArray, all, nullptr);
    s.sameArray = all.sameArray;
    s.movableCount = all.movable;
    s.noneMovable = all.movable == 0;
    s.anyLocked = all.anyLocked;
    s.anyUnlocked = all.anyUnlocked;
    s.anyBitmap = all.anyBitmap;
    s.anyNonBitmap = all.anyNonBitmap;
    s.allBitmaps = all.allBitmaps;
    s.noGroupOrBitmap = all.noGroupOrBitmap;
    s.anyUnlockedGroup = all.anyUnlockedGroup;
    s.anyConvertible = all.anyConvertible;
    s.allWeldable = all.allWeldable;
    // Counts the distinct arrays, not the shapes in them: ten sources of one array give 1.
    s.arrayCount = int(all.owners.size());
    AnalyseSelectionTail(sel, all.openPaths, s);
}

bool PasteActionsEnabled(const ActionInputs &in)
{
    // Pasting does not depend on the selection, so this can be asked alone when only the clipboard
    // or the tool has changed.
    return in.canPaste && in.toolReady;
}

QVector<ActionState> SelectionActionStates(const SelectionSummary &s, const ActionInputs &in)
{
    // Most rules below include toolReady. Copying, locking, unlocking and moving the laser to the
    // selection leave it out, and framing is always on.
    const bool t = in.toolReady;
    const bool any = s.anySelected;
    // Already includes toolReady, so the rules built on moves do not repeat it. One movable shape
    // is enough, even with locked ones beside it.
    const bool moves = any && !s.noneMovable && t;
    // Exactly one shape. Welding accepts this case too, when that shape's outline has gaps.
    const bool one = any && !s.severalSelected;
    // Grouping is the least plain rule: it wants two movable shapes that are either all sources of
    // the same array or in no array at all. Owners A and A pass, none and none pass, but A and
    // none fail, with arrayCount 1 and sameArray false.
    QVector<ActionState> out;
    // Adds one entry for each name, on or off, so the result also tells the receiver what to
    // disable. The names are kept as given, which string literals allow because they last as long
    // as the program.
    auto set = [&out](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            out.push_back({name, on});
    };
    set({"actionCopy"}, any);
    set({"actionDuplicate", "actionCut", "actionDelete"}, any && t);
    set({"actionPaste", "actionPaste_in_place"}, PasteActionsEnabled(in));
    set({"actionPush_backward_in_draw_order", "actionPush_forward_in_draw_order",
         "actionPush_to_front", "actionPush_to_back"},
        any && t);
    set({"actionGroup"}, s.severalSelected && s.movableCount >= 2 && (s.sameArray || s.arrayCount == 0) && t);
    set({"actionClose_Path", "actionClose_selected_shapes_with_tolerance"}, s.anyOpenPath && t);
    set({"actionAuto_Join_selected_shapes"}, s.severalOpenPaths && t);
    set({"actionUngroup"}, s.anyUnlockedGroup && t);
    set({"actionConvert_to_Path"}, s.anyConvertible && t);
    set({"actionConvert_to_Bitmap"}, s.anyNonBitmap && t);
    set({"actionBreak_apart"}, s.noGroupOrBitmap && s.movableCount > 0 && t);
    set({"actionApply_Path_to_Text"}, s.textAndPath && t);
    set({"actionApply_Crop_Path_to_Image"}, in.canApplyCrop && t);
    set({"actionCopy_Along_Path"}, s.lastHasOutline && t);
    set({"actionRefresh_Image", "actionReplace_Image", "actionReplace_Image_To_Fit"}, s.allBitmaps && t);
    set({"xyPosition", "xySize", "xyScale", "neRotate"}, moves);
    set({"actionFrame_Selection"}, true);
    set({"actionFlip_Horizontal", "actionFlip_Vertical", "actionRotate_90_Clockwise",
         "actionRotate_90_Counter_Clockwise"},
        moves);
    set({"actionMirror_Across_Line"}, s.severalSelected && (s.lastIsLine || s.lastIsStraightCurve) && t);
    set({"actionTwo_Point_Rotate_Scale"}, moves);
    set({"actionAlignment_Tools", "actionAlign_Centers", "actionAlign_Bottom", "actionAlign_Top",
         "actionAlign_Left", "actionAlign_Right", "actionAlign_Horizontal_Centers",
         "actionAlign_Vertical_Centers", "actionAlign_Vertically", "actionAlign_Horizontally"},
        s.severalSelected && t);
    set({"actionDistribute_Vertically", "actionDistribute_Horizontally",
         "actionDistribute_Horizontal_Centered", "actionDistribute_Horizontal_Spaced",
         "actionDistribute_Vertical_Centered", "actionDistribute_Vertical_Spaced"},
        s.threeOrMore && t);
    set({"actionMove_H_Together", "actionMove_V_Together", "actionMake_same_width",
         "actionMake_same_height"},
        s.severalSelected && !s.noneMovable && t);
    set({"actionMove_Selection", "actionMove_to_Lower_Left", "actionMove_to_Lower_Right",
         "actionMove_to_Upper_Left", "actionMove_to_Upper_Right", "actionMove_to_Left",
         "actionMove_to_Right", "actionMove_to_Top", "actionMove_to_Bottom",
         "actionMove_to_Page_Center", "actionMove_to_Laser_Position"},
        moves);
    set({"actionMove_Laser_to_Selection_Center", "actionMove_Laser_to_Top_of_Selection",
         "actionMove_Laser_to_Bottom_of_Selection", "actionMove_Laser_to_Left_of_Selection",
         "actionMove_Laser_to_Right_of_Selection", "actionMove_Laser_to_Lower_Left_of_Selection",
         "actionMove_Laser_to_Upper_Left_of_Selection", "actionMove_Laser_to_Lower_Right_of_Selection",
         "actionMove_Laser_to_Upper_Right_of_Selection"},
        any);
    set({"actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down"}, moves);
    set({"actionGrid_Array", "actionCircularArray"}, any && t);
    set({"actionOffset"}, any && !s.allBitmaps && t);
    set({"actionSet_First_Target_Position", "actionSet_Second_Target_Position"}, one && t);
    set({"actionResize_Slots"}, moves && !s.allBitmaps);
    set({"actionWeld_Shapes"}, ((s.allWeldable && s.severalSelected) || (one && in.oneWithGaps)) && t);
    set({"actionCut_Shapes"}, s.lastClosedOfSeveral && t);
    set({"actionLock_Selected_Shapes"}, s.anyUnlocked);
    set({"actionUnlock_Selected_Shapes"}, s.anyLocked);
    set({"actionBoolean_Tools", "actionUnion", "actionSubtract", "actionIntersection"}, s.twoClosed && t);
    set({"actionWarp_Selection", "actionDeform_Selection"}, any && t);
    set({"actionTrace_Image", "actionSave_Processed_Bitmap"}, one && s.allBitmaps && t);
    set({"actionRubber_band_outline_from_selection"}, any && t);
    set({"actionSelect_layer_vectors"}, in.layerSelected && t);
    set({"actionSelect_Contained_Shapes"}, s.oneClosedShape && t);
    set({"actionAdjust_Image"}, s.anyBitmap && one && t);
    set({"actionSelect_shapes_smaller_than_selected"}, one && t);
    return out;
}
