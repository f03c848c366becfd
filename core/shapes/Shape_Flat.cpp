/*
 * Turns shapes into paths made only of straight lines, with the placement already worked into the
 * points. FlattenInto does the work for one shape; the other entry points differ in how they treat
 * containers. ToPathsWith rebuilds groups and arrays as new groups, while CollectPathsWith drops
 * the nesting and appends separate paths to a list. Results are new objects that the caller owns.
 */
#include "core/shapes/Shape.h"
#include "core/shapes/FlatPath.h"

#include "core/geometry/CubicCurve.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Used for both kinds of outline, whatever flattening tolerance the caller passes.
constexpr float kReduceTolerance = 0.0025f;

// The tag holds the parent's address as a plain number, so the new group is not linked to that
// parent.
GroupShape *NewConvertedGroup(const Shape &source)
{
    auto *group = new GroupShape;
    group->originTag = reinterpret_cast<quintptr>(source.parent);
    return group;
}

// Children are linked without notification and the group is invalidated once: the same
// marks as one notification per child, without re-invalidating every earlier child.
void AppendConverted(GroupShape *group, Shape *child, Shape *&last)
{
    // Takes ownership of child either way: one that is null or refused goes to delete, and last
    // stays put, so the next child still follows the last one linked.
    if (child && group->InsertChildAfter(child, last, false))
        last = child;
    else
        delete child;
}

void FinishGroup(GroupShape *group)
{
    if (group->FirstChild())
        group->InvalidateAll();
}

} // namespace

PathShape *Shape::ToFlatPath(float tolerance, const XForm &extra)
{
    auto *r = new PathShape;
    FlattenInto(*this, tolerance, extra, *r);
    return r;
}

void FlattenInto(Shape &shape, float tolerance, const XForm &extra, PathShape &into)
{
    // Vertices, handles and tabs all go through this one transform; into's own transform is left
    // as it was.
    const XForm t = XForm::Multiply(shape.FullTransform(), extra);
    PathShape *outline = shape.OutlinePath();

    PathShape *r = &into;
    r->cutSetting = shape.cutSetting;
    r->originTag = reinterpret_cast<quintptr>(shape.parent);
    r->powerScale = 1.0f;
    r->cutOrderPriority = shape.cutOrderPriority;
    // Only the manual tabs bit comes from the source; the other flags of into stay.
    r->editFlags = quint8((r->editFlags & ~Shape::Edit_TabsAManual)
                          | (shape.editFlags & Shape::Edit_TabsAManual));
    if (!shape.tabs.isEmpty()) {
        r->tabs.reserve(shape.tabs.size());
        for (const Point2 &p : shape.tabs)
            r->tabs.append(t.Map(p));
    }
    // A shape without an outline still passes on its settings and tabs, but no geometry.
    if (!outline)
        return;
    r->direction = outline->direction;

    const int nv = outline->verts.size();
    const Vert *ov = outline->verts.constData();
    const QVector<Prim> &op = outline->prims.Data();
    // Straight lines need no handles, so each new vertex carries the shape's power scale in the x
    // of both handles, while the path's own scale is set to 1.
    const Point2 power(shape.powerScale, 0.0f);

    // Scratch kept between calls: a job flattens every path of the design.
    static thread_local std::vector<Point2> mapped;
    static thread_local std::vector<int> index;
    mapped.resize(static_cast<size_t>(nv));
    for (int i = 0; i < nv; ++i)
        mapped[size_t(i)] = t.Map(ov[i].pos);
    index.assign(static_cast<size_t>(nv), -1);

    // Expects into to come with empty lists: the straight pass below writes from slot 0, whereas
    // the curve pass appends.
    QVector<Vert> &rv = r->verts.Writable();
    QVector<Prim> &rp = r->prims.Writable();
    rv.reserve(nv);
    rp.reserve(op.size());

    auto appendVert = [&](const Point2 &pos) {
        Vert v;
        v.pos = pos;
        v.out = power;
        v.in = power;
        rv.append(v);
        return rv.size() - 1;
    };
    auto ensure = [&](int i) {
        int &k = index[size_t(i)];
        if (k < 0) {
            k = appendVert(mapped[size_t(i)]);
            if (i == outline->startVertex)
                r->startVertex = k;
        }
        return k;
    };
    auto line = [&](int a, int b) {
        Prim p;
        p.kind = PRIM_LINE;
        p.start = a;
        p.end = b;
        rp.append(p);
    };

    // A straight outline (the usual one) is written in one pass into the lists sized above.
    if (std::none_of(op.begin(), op.end(), [](const Prim &p) { return p.kind == PRIM_CUBIC; })) {
        // The source counts are upper limits, since a vertex is placed once at most and a
        // primitive gives one line at most. The raw pointers therefore stay valid until the lists
        // are cut to vn and pn.
        rv.resize(nv);
        rp.resize(op.size());
        Vert *vo = rv.data();
        Prim *po = rp.data();
        int vn = 0, pn = 0;
        auto place = [&](int i) {
            int &k = index[size_t(i)];
            if (k < 0) {
                k = vn++;
                vo[k].pos = mapped[size_t(i)];
                vo[k].out = power;
                vo[k].in = power;
                if (i == outline->startVertex)
                    r->startVertex = k;
            }
            return k;
        };
        for (const Prim &p : op) {
            if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
                continue;
            // Placed before the kind is checked, as in the curve pass, so both number the vertices
            // alike.
            const int a = place(p.start);
            if (p.kind != PRIM_LINE)
                continue;
            Prim &q = po[pn++];
            q.kind = PRIM_LINE;
            q.start = a;
            q.end = place(p.end);
        }
        rv.resize(vn);
        rp.resize(pn);
        r->ReduceNodes(kReduceTolerance);
        return;
    }

    QVector<Point2> flat;
    for (const Prim &p : op) {
        // Indices from a damaged file must not read outside the list.
        if (p.start < 0 || p.start >= nv || p.end < 0 || p.end >= nv)
            continue;
        const int a = ensure(p.start);
        if (p.kind == PRIM_LINE) {
            line(a, ensure(p.end));
        } else if (p.kind == PRIM_CUBIC) {
            flat.clear();
            // The control points are mapped before flattening, so the tolerance is measured after
            // the transform, not in the shape's own units.
            FlattenCubic(mapped[size_t(p.start)], t.Map(ov[p.start].out), t.Map(ov[p.end].in),
                         mapped[size_t(p.end)], tolerance, flat);
            int prev = a;
            // The first and last flat points are skipped because the shared end vertices stand for
            // them. Five points give three new vertices and four lines; two points give one line.
            for (int k = 1; k + 1 < flat.size(); ++k) {
                const int v = appendVert(flat[k]);
                line(prev, v);
                prev = v;
            }
            line(prev, ensure(p.end));
        }
    }

    r->ReduceNodes(kReduceTolerance);
}

PathShape *Shape::ToFlatPathBoxingQrCodes(float tolerance)
{
    // Other kinds are flattened as usual. A QR code becomes its upright bounding rectangle: bounds
    // 10 by 4 give half sizes 5 and 2 about their centre.
    if (Type() != Type_QrCode)
        return ToFlatPath(tolerance, XForm::Identity);
    const Rect2 b = Bounds();
    RectShape box;
    box.halfWidth = b.width * 0.5f;
    box.halfHeight = b.height * 0.5f;
    box.xform = XForm::FromTranslation(b.Centre());
    return box.ToFlatPath(tolerance, XForm::Identity);
}

Shape *Shape::ToPaths(Shape *shape, float tolerance)
{
    return ToPathsWith(shape, tolerance, XForm::Identity);
}

Shape *Shape::ToPathsWith(Shape *shape, float tolerance, const XForm &extra)
{
    if (!shape)
        return nullptr;
    // Children get the same extra unchanged, because FlattenInto starts from each leaf's full
    // transform and the new group is given none.
    if (shape->Type() == Type_Group) {
        GroupShape *group = NewConvertedGroup(*shape);
        Shape *last = nullptr;
        for (Shape *c = static_cast<GroupShape *>(shape)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            AppendConverted(group, ToPathsWith(c, tolerance, extra), last);
        FinishGroup(group);
        return group;
    }
    if (shape->Type() == Type_Array) {
        // The copies are this function's to delete; the converted paths are separate objects and
        // outlive them.
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(shape)->TakeGeneratedShapes();
        GroupShape *group = NewConvertedGroup(*shape);
        Shape *last = nullptr;
        for (Shape *c : copies)
            AppendConverted(group, ToPathsWith(c, tolerance, extra), last);
        // Only after every copy is converted: a copy may follow another (text on a path).
        GridArrayBuilder::DeleteCopies(copies);
        FinishGroup(group);
        return group;
    }
    return shape->ToFlatPath(tolerance, extra);
}

void Shape::CollectPaths(QVector<Shape *> &out, float tolerance)
{
    CollectPathsWith(out, tolerance, XForm::Identity);
}

void Shape::CollectPathsWith(QVector<Shape *> &out, float tolerance, const XForm &extra)
{
    // Bitmaps add nothing here, whereas ToPathsWith passes them to ToFlatPath like any other leaf.
    switch (Type()) {
    case Type_Group:
        for (Shape *c = static_cast<GroupShape *>(this)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            c->CollectPathsWith(out, tolerance, extra);
        return;
    case Type_Bitmap:
        return;
    case Type_Array: {
        // An array has no outline of its own: it contributes its copies, as ToPathsWith does.
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(this)->TakeGeneratedShapes();
        for (Shape *c : copies)
            c->CollectPathsWith(out, tolerance, extra);
        // Deleted only once the loop is done, for the same reason as in ToPathsWith.
        GridArrayBuilder::DeleteCopies(copies);
        return;
    }
    default:
        break;
    }
    // When the path is split, the pointer frees the unsplit one on return; otherwise release hands
    // it to out. A path with one primitive or none is appended whole, so a shape without an
    // outline still adds an empty path.
    std::unique_ptr<PathShape> p(ToFlatPath(tolerance, extra));
    if (p->prims.size() > 1 && p->HasBreaks())
        p->SplitSubpaths(out);
    else
        out.append(p.release());
}
