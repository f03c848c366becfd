/*
 * Cuts shapes along the outline of a closed shape and replaces them by one group of outside parts
 * and one of inside parts. SetShapes checks the selection and keeps a flattened copy of its last
 * shape as the cutter; Run then files clones of the targets, whole or in pieces, on inside and
 * outside lists; Commit turns those lists into undo steps. The originals stay in the project until
 * Commit pushes its steps. Filled shapes take a detour through fillShapes, and bitmaps are kept
 * whole and given masks.
 */
#include "geometry/vector/ShapeCut.h"

#include "core/geometry/DebugFlag.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoBitmapCrop.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/BooleanBuilder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

constexpr int kFirstToolLayer = 30;

// side must not be null. A path with breaks is dropped on return and its separate runs take its
// place.
void CollectPieces(std::unique_ptr<PathShape> side, std::vector<ShapeCut::Owned> &runs)
{
    if (side->prims.size() > 1 && side->HasBreaks()) {
        QVector<Shape *> parts;
        side->SplitSubpaths(parts);
        for (Shape *p : parts)
            runs.emplace_back(p);
    } else {
        runs.push_back(std::move(side));
    }
}

} // namespace

ShapeCut::ShapeCut() = default;
ShapeCut::~ShapeCut() = default;

QString ShapeCut::UndoName()
{
    return QStringLiteral("Cut Shapes");
}

bool ShapeCut::SetShapes(const std::vector<Shape *> &shapes)
{
    error.clear();
    selected.clear();
    targets.clear();
    untouched.clear();
    cutLeaves.clear();
    // cutter stays null on every failure below, and Run does nothing without it.
    cutter.reset();
    auto fail = [this](const char *text) {
        error = QCoreApplication::translate("ShapeCut", text);
        return false;
    };
    if (shapes.size() < 2 || !shapes.back())
        return fail("Select the shapes to cut and, last, a closed shape to cut them with.");
    if (!std::all_of(shapes.begin(), shapes.end(), HasFiniteCoordinates))
        return fail("A shape to cut or the cutting shape has invalid coordinates.");
    Shape *last = shapes.back();
    PathShape *outline = last->IsGroup() || last->Type() == Shape::Type_Bitmap
                             ? nullptr
                             : last->OutlinePath();
    if (!outline || outline->prims.isEmpty() || !last->IsClosed() || outline->HasBreaks())
        return fail("The cutting shape must be a single closed shape.");
    Owned flat(Shape::ToPaths(last, OutputTolerance()));
    if (!flat || flat->Type() != Shape::Type_Path)
        return fail("The cutting shape must be a single closed shape.");
    cutter.reset(static_cast<PathShape *>(flat.release()));
    boxCutter = cutter->AllCornersRightOrSharper();
    for (size_t i = 0; i + 1 < shapes.size(); ++i) {
        if (shapes[i])
            targets.push_back(shapes[i]);
    }
    // The cutting shape joins selected but not targets, so Run does not mark it untouched and
    // Commit deletes it along with the cut shapes.
    selected = targets;
    selected.push_back(last);
    return true;
}

ShapeCut::Owned ShapeCut::CloneAtTop(Shape *target) const
{
    Owned clone(target->Clone());
    // A leaf's own transform is relative to its groups, so the full one must replace it once the
    // parent is gone.
    clone->parent = nullptr;
    clone->SetXForm(target->FullTransform());
    return clone;
}

bool ShapeCut::Coincides(PathShape *outline)
{
    const Rect2 &a = cutter->Bounds();
    const Rect2 &b = outline->Bounds();
    const float tol = 1e-4f;
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol &&
           std::fabs(a.width - b.width) < tol && std::fabs(a.height - b.height) < tol &&
           cutter->MatchesPath(outline, tol);
}

void ShapeCut::Run()
{
    if (!cutter)
        return;
    QElapsedTimer timer;
    timer.start();
    // Only these two lists start afresh; the piece lists are added to here and emptied by Commit.
    untouched.clear();
    cutLeaves.clear();
    for (Shape *t : targets) {
        // A locked shape stays as it is: it could not be deleted for its pieces.
        if (t->IsLocked()) {
            untouched.push_back(t);
            continue;
        }
        // Growth in the number of filed entries is the sign that the target was cut or sorted to a
        // side; without it the target must stay in the project.
        const size_t before = Filed();
        if (t->IsGroup()) {
            // A group keeping some of its leaves stays, losing only the leaves that were cut.
            std::vector<Shape *> leaves;
            if (!CutGroup(t, leaves)) {
                untouched.push_back(t);
                cutLeaves.insert(cutLeaves.end(), leaves.begin(), leaves.end());
                continue;
            }
        } else if (t->Type() == Shape::Type_Bitmap)
            CutBitmap(t);
        else
            CutShape(t);
        // Also catches a group without leaves, for which CutGroup returns true with nothing filed.
        if (Filed() == before)
            untouched.push_back(t);
    }
    // Runs last, as it merges filled shapes of one setting across all targets.
    CutFills();
    qCDebug(lcKerfXpert) << "ShapeCut:" << timer.elapsed() << "ms";
}

bool ShapeCut::Commit(UndoStack &stack)
{
    auto build = [](std::vector<Owned> &whole, std::vector<Owned> &pieces,
                    std::vector<MaskPair> &masks, QVector<std::pair<BitmapShape *, Shape *>> &crops) {
        std::unique_ptr<GroupShape> group;
        auto add = [&group](Owned &s) {
            if (!s)
                return;
            if (!group)
                group = std::make_unique<GroupShape>();
            group->AddChild(s.release(), false);
        };
        for (Owned &s : whole)
            add(s);
        for (Owned &s : pieces)
            add(s);
        for (MaskPair &m : masks) {
            // The raw pointers are noted before add releases them; they stay valid because the
            // group then owns the shapes.
            crops.append({static_cast<BitmapShape *>(m.first.get()), m.second.get()});
            add(m.first);
            add(m.second);
        }
        whole.clear();
        pieces.clear();
        masks.clear();
        return group;
    };
    QVector<std::pair<BitmapShape *, Shape *>> crops;
    std::unique_ptr<GroupShape> outside = build(outsideWhole, outsidePieces, outsideMasks, crops);
    std::unique_ptr<GroupShape> inside = build(insideWhole, insidePieces, insideMasks, crops);
    if (!outside && !inside)
        return false;

    const std::unordered_set<Shape *> keep(untouched.begin(), untouched.end());
    QVector<Shape *> removed;
    for (Shape *s : selected)
        if (!keep.count(s))
            removed.append(s);
    UndoGroupScope group(stack, UndoName());
    if (!removed.isEmpty())
        stack.Push(new UndoDeleteShapes(removed, false));
    // These leaves belong to groups that stay, so they are deleted by themselves instead of with a
    // whole group.
    if (!cutLeaves.empty()) {
        const QVector<Shape *> leaves(cutLeaves.begin(), cutLeaves.end());
        stack.Push(new UndoDeleteListOfShapes(leaves));
    }
    Shape *chosen = nullptr;
    if (outside) {
        chosen = outside.get();
        stack.Push(new UndoImportShape(outside.release(), QStringLiteral("Outside"), nullptr));
    }
    if (inside) {
        if (!chosen)
            chosen = inside.get();
        stack.Push(new UndoImportShape(inside.release(), QStringLiteral("Inside"), nullptr));
    }
    // Crops come after both imports, since they act on bitmaps inside the imported groups.
    for (const auto &crop : crops)
        stack.Push(new UndoApplyCropToImage(crop.first, crop.second));
    stack.Push(new UndoChangeSelection(chosen));
    return true;
}

// outsideMasks is not counted because CutBitmap adds to it in step with insideMasks. fillShapes
// counts, so a shape waiting for CutFills is not taken for untouched.
size_t ShapeCut::Filed() const
{
    return insideWhole.size() + outsideWhole.size() + insidePieces.size() + outsidePieces.size() +
           insideMasks.size() + fillShapes.size();
}

bool ShapeCut::CutGroup(Shape *group, std::vector<Shape *> &cut)
{
    auto *g = static_cast<GroupShape *>(group);
    bool all = true;
    for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c)) {
        if (c->IsGroup()) {
            // The call stands first so that a leaf kept earlier cannot short-circuit it: every
            // nested group has to be cut.
            all = CutGroup(c, cut) && all;
            continue;
        }
        const size_t before = Filed();
        if (c->Type() == Shape::Type_Bitmap)
            CutBitmap(c);
        else
            CutShape(c);
        if (Filed() == before)
            all = false;
        else
            cut.push_back(c);
    }
    return all;
}

// Settles the shapes that need no cutting. True means done: the clone was filed, or it has no
// outline and nothing was filed. False leaves the clone with the caller, and outline is then set
// and not empty.
bool ShapeCut::FileWhole(Owned &clone, PathShape *&outline)
{
    outline = clone->OutlinePath();
    if (!outline || outline->prims.isEmpty())
        return true;
    if (!Rect2::Intersects(outline->Bounds(), cutter->Bounds())) {
        outsideWhole.push_back(std::move(clone));
        return true;
    }
    // A cutter with only right or sharp corners may take the cheap containment test first.
    if ((boxCutter && (Coincides(outline) || cutter->QuickContainsPath(outline, true)))
        || cutter->ContainsPath(outline)) {
        insideWhole.push_back(std::move(clone));
        return true;
    }
    return false;
}

void ShapeCut::CutShape(Shape *target)
{
    // A bitmap's crop stays with the bitmap, which is not cut.
    if (target->owner && target->owner->Type() == Shape::Type_Bitmap &&
        static_cast<BitmapShape *>(target->owner)->mask == target)
        return;
    Owned clone = CloneAtTop(target);
    PathShape *outline = nullptr;
    if (FileWhole(clone, outline))
        return;
    // These wait for CutFills, which works on whole areas instead of splitting the outline into
    // runs.
    if (clone->IsClosed() && clone->cutSetting && clone->cutSetting->HasFill()) {
        fillShapes.push_back(std::move(clone));
        return;
    }
    PathShape *inside = nullptr;
    PathShape *outside = nullptr;
    if (outline->SplitByCutter(cutter.get(), inside, outside)) {
        std::vector<Owned> in, out;
        CollectPieces(std::unique_ptr<PathShape>(inside), in);
        CollectPieces(std::unique_ptr<PathShape>(outside), out);
        JoinPieces(in);
        JoinPieces(out);
        for (Owned &p : in)
            insidePieces.push_back(std::move(p));
        for (Owned &p : out)
            outsidePieces.push_back(std::move(p));
    } else if (inside) {
        // Without a split, a non-null inside says on which side the shape lies, and the clone is
        // filed uncut.
        insideWhole.push_back(std::move(clone));
    } else {
        outsideWhole.push_back(std::move(clone));
    }
}

// Repeats until a full pass joins nothing, because a joined run can meet a third: 3 runs become 2,
// then 1. Each join removes a piece, so the loop ends.
void ShapeCut::JoinPieces(std::vector<Owned> &pieces)
{
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < pieces.size() && !joined; ++i) {
            for (size_t j = i + 1; j < pieces.size() && !joined; ++j) {
                auto *a = static_cast<PathShape *>(pieces[i].get());
                auto *b = static_cast<PathShape *>(pieces[j].get());
                if (PathShape *c = JoinNearestPathEnds(a, b, 0.005f, 0.0025f)) {
                    pieces[i].reset(c);
                    pieces.erase(pieces.begin() + std::ptrdiff_t(j));
                    joined = true;
                }
            }
        }
    }
}

void ShapeCut::CutBitmap(Shape *target)
{
    // A bitmap that already has a mask is left uncut; nothing is filed for it, so it stays.
    if (static_cast<BitmapShape *>(target)->mask)
        return;
    Owned clone = CloneAtTop(target);
    PathShape *outline = nullptr;
    if (FileWhole(clone, outline))
        return;
    CutSetting *tool = CutSettingForLayer(kFirstToolLayer, false);
    Owned insideMask(cutter->Clone());
    insideMask->cutSetting = tool;
    // The outside part is bounded by two outlines, the cutter and the bitmap's frame, so its mask
    // is a group of both.
    auto outsideMask = std::make_unique<GroupShape>();
    Shape *cutterCopy = cutter->Clone();
    cutterCopy->cutSetting = tool;
    Shape *frame = outline->Clone();
    frame->cutSetting = tool;
    frame->SetXForm(clone->xform);
    outsideMask->AddChild(cutterCopy, false);
    outsideMask->AddChild(frame, false);
    // Copied before clone is moved into its pair on the next line.
    Owned second(clone->Clone());
    insideMasks.emplace_back(std::move(clone), std::move(insideMask));
    outsideMasks.emplace_back(std::move(second), std::move(outsideMask));
}

void ShapeCut::CutFills()
{
    while (!fillShapes.empty()) {
        CutSetting *setting = fillShapes.front()->cutSetting;
        auto group = std::make_unique<GroupShape>();
        std::vector<Owned> members;
        // Walking backwards keeps the indices still to be visited right after an erase. The first
        // entry matches its own setting, so each pass of the outer loop removes at least one.
        for (size_t i = fillShapes.size(); i-- > 0;) {
            if (fillShapes[i]->cutSetting == setting) {
                members.push_back(std::move(fillShapes[i]));
                fillShapes.erase(fillShapes.begin() + std::ptrdiff_t(i));
            }
        }
        for (Owned &m : members)
            group->AddChild(m.release(), false);
        BooleanBuilder in;
        in.subject = cutter.get();
        in.clip = group.get();
        in.Run(Boolean_Intersection, false, true);
        BooleanBuilder out;
        // Subject and clip are not interchangeable here: the cutter is taken away from the filled
        // shapes.
        out.subject = group.get();
        out.clip = cutter.get();
        out.Run(Boolean_Difference, false, true);
        if (Owned r = in.TakeResult()) {
            // The subject of this run was the cutter, not a filled shape, so the setting is put on
            // the result explicitly.
            SetCutSettingDeep(r.get(), setting);
            insidePieces.push_back(std::move(r));
        }
        if (Owned r = out.TakeResult()) {
            SetCutSettingDeep(r.get(), setting);
            outsidePieces.push_back(std::move(r));
        }
    }
}

// Groups are only walked through; the setting goes to their leaves. Null is accepted.
void ShapeCut::SetCutSettingDeep(Shape *shape, CutSetting *setting)
{
    if (!shape)
        return;
    if (shape->IsGroup()) {
        auto *g = static_cast<GroupShape *>(shape);
        for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
            SetCutSettingDeep(c, setting);
        return;
    }
    shape->cutSetting = setting;
}
