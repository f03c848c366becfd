#include "core/shapes/ShapeCloner.h"

#include "core/base/ThreadedBlocks.h"
#include "core/document/Project.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"

#include <algorithm>

namespace {

inline Shape *AsShape(MinNode *n)
{
    return static_cast<Shape *>(n);
}

// Calls f for the shape and, depth first, for everything inside it.
template <typename F>
void ForEachDeep(Shape *shape, F &&f)
{
    f(shape);
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            ForEachDeep(AsShape(n), f);
    }
}

bool InInput(const std::vector<Shape *> &input, const Shape *shape)
{
    for (Shape *s : input) {
        if (s == shape)
            return true;
        if (s->Type() == Shape::Type_Group && static_cast<GroupShape *>(s)->ContainsDeep(shape))
            return true;
    }
    return false;
}

// The copy takes the block its source now names in the pool, when it shared the source's.
template <class List>
void TakePooled(List &copy, const List &source, bool shared, PathDataCache *pool)
{
    if (shared && source.InternedIn(pool)) {
        copy = source;
        copy.SetPool(pool);
    } else {
        copy.Intern(pool, -1);
    }
}

// Pools the source's lists and the copy's: a copy of the same blocks is not looked up again.
void PoolWithCopy(Project &project, PathShape &source, PathShape &copy)
{
    if (!project.PoolSharing())
        return;
    const bool prims = copy.prims.SharesWith(source.prims);
    const bool verts = copy.verts.SharesWith(source.verts);
    project.PoolPathLists(&source);
    TakePooled(copy.prims, source.prims, prims, &project.primPool);
    TakePooled(copy.verts, source.verts, verts, &project.vertPool);
}

} // namespace

ShapeCloner::ShapeCloner() = default;

ShapeCloner::~ShapeCloner() = default;

Shape *ShapeCloner::LinkPartner(const Shape *shape)
{
    if (!shape || !(shape->editFlags & Shape::Edit_HasLinked))
        return nullptr;
    if (shape->Type() == Shape::Type_Text)
        return static_cast<const TextShape *>(shape)->followedPath;
    if (shape->Type() == Shape::Type_Bitmap)
        return static_cast<const BitmapShape *>(shape)->mask;
    return nullptr;
}

void ShapeCloner::CloneOne(Shape *shape, qint32 step)
{
    Clone(std::vector<Shape *>{shape}, step);
}

void ShapeCloner::Clone(const std::vector<Shape *> &shapes, qint32 step)
{
    std::vector<Shape *> input;
    input.reserve(shapes.size());
    for (Shape *s : shapes) {
        if (s)
            input.push_back(s);
    }
    // Many paths are copied on a few threads first (a copy reads its source and shares its
    // lists), which also see whether the source's lists are pooled already; the partners, the
    // pooling and the rest follow here in order.
    enum : quint8 { NotCopied, CopiedPath, PooledPath };
    std::vector<Shape *> made(input.size(), nullptr);
    std::vector<quint8> copied(input.size(), NotCopied);
    ClonePathsOnThreads(input.data(), input.size(), made.data(), [&](size_t i) {
        // A copy shares a pooled block and names its source's pool: nothing to pool.
        copied[i] = !project || project->PathListsPooled(*static_cast<const PathShape *>(input[i])) ? PooledPath : CopiedPath;
    });

    // Partners are completed transitively: a partner that holds a link itself brings its
    // own partner, so no clone is left pointing at a source. A path holds no link.
    bool linked = false;
    const size_t listed = input.size();
    for (size_t i = 0; i < input.size(); ++i) {
        if (i < listed && copied[i] != NotCopied)
            continue;
        std::vector<Shape *> partners;
        ForEachDeep(input[i], [&partners](Shape *s) {
            if (Shape *p = LinkPartner(s))
                partners.push_back(p);
        });
        linked = linked || !partners.empty();
        for (Shape *p : partners) {
            if (!InInput(input, p))
                input.push_back(p);
        }
    }
    made.resize(input.size(), nullptr);
    copied.resize(input.size(), NotCopied);

    clones.clear();
    sourceIndex.clear();
    cloneOrder.clear();
    // Pairs of earlier calls are done; keeping them would relink every earlier copy again.
    linkHolders.clear();
    linkTargets.clear();

    // Numbers count clone slots, not map entries, so a shape listed twice cannot shift the
    // numbers of the shapes after it.
    // Only links are looked up by number: without any, the numbering is skipped.
    qint32 next = 0;
    if (linked)
        for (Shape *s : input)
            Number(s, next);

    if (project) {
        std::vector<PathShape *> paths;
        for (size_t i = 0; i < input.size(); ++i)
            if (copied[i] == CopiedPath || (copied[i] == NotCopied && input[i]->Type() == Shape::Type_Path))
                paths.push_back(static_cast<PathShape *>(input[i]));
        project->PrepareToPool(paths);
    }
    clones.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        Shape *s = input[i];
        Shape *c = made[i] ? made[i] : s->Clone();
        clones.push_back(c);
        // The order only serves to find the clones of linked shapes.
        if (linked)
            AppendPostOrder(c);
        if (step != 0)
            AdvanceVariableText(c, step);
        if (project && copied[i] != PooledPath && c->Type() == Shape::Type_Path)
            PoolWithCopy(*project, *static_cast<PathShape *>(s), *static_cast<PathShape *>(c));
    }

    if (linked)
        for (Shape *s : input)
            CollectLinks(s);
}

void ShapeCloner::Number(const Shape *shape, qint32 &next)
{
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<const GroupShape *>(shape)->children.head; n; n = n->next)
            Number(AsShape(n), next);
    }
    sourceIndex.emplace(shape, next);
    ++next;
}

void ShapeCloner::AppendPostOrder(Shape *clone)
{
    if (clone->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<GroupShape *>(clone)->children.head; n; n = n->next)
            AppendPostOrder(AsShape(n));
    }
    cloneOrder.push_back(clone);
}

void ShapeCloner::AdvanceVariableText(Shape *clone, qint32 step)
{
    ForEachDeep(clone, [step](Shape *s) {
        if (s->Type() == Shape::Type_Text) {
            static_cast<TextShape *>(s)->variableOffset += step;
        } else if (s->Type() == Shape::Type_QrCode) {
            static_cast<QrCodeShape *>(s)->variableOffset += step;
            s->stateFlags |= Shape::FormMarks | Shape::PlacementMarks;
            s->MarkChanged();
            s->InvalidateChildren();
            s->NotifyOwner();
        }
    });
}

Shape *ShapeCloner::CloneOf(const Shape *source) const
{
    const auto it = sourceIndex.find(source);
    if (it == sourceIndex.end() || it->second < 0 || size_t(it->second) >= cloneOrder.size())
        return nullptr;
    return cloneOrder[size_t(it->second)];
}

void ShapeCloner::CollectLinks(const Shape *shape)
{
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<const GroupShape *>(shape)->children.head; n; n = n->next)
            CollectLinks(AsShape(n));
    }
    const Shape *partner = LinkPartner(shape);
    if (!partner)
        return;
    Shape *holder = CloneOf(shape);
    Shape *target = CloneOf(partner);
    if (!holder || !target)
        return;
    linkHolders.push_back(holder);
    linkTargets.push_back(target);
}

void ShapeCloner::RelinkClones()
{
    for (size_t i = 0; i < linkHolders.size() && i < linkTargets.size(); ++i) {
        Shape *h = linkHolders[i];
        Shape *t = linkTargets[i];
        if (h->Type() == Shape::Type_Text)
            static_cast<TextShape *>(h)->followedPath = t;
        else if (h->Type() == Shape::Type_Bitmap)
            static_cast<BitmapShape *>(h)->mask = t;
        else
            continue;
        h->editFlags |= Shape::Edit_HasLinked;
        t->editFlags |= Shape::Edit_Linked;
        t->owner = h;
        t->InvalidateAll();
        h->MarkOutlineDirty();
    }
}

void ShapeCloner::RegisterLinks()
{
    if (!project)
        return;
    for (size_t i = 0; i < linkHolders.size() && i < linkTargets.size(); ++i) {
        Shape *h = linkHolders[i];
        if (h->Type() == Shape::Type_Text || h->Type() == Shape::Type_Bitmap)
            project->AddShapeLink(h, linkTargets[i]);
    }
}

void ShapeCloner::Discard()
{
    if (project) {
        for (Shape *h : linkHolders)
            project->RemoveShapeLink(h);
    }
    linkHolders.clear();
    linkTargets.clear();
    for (Shape *c : clones)
        delete c;
    clones.clear();
    cloneOrder.clear();
}
