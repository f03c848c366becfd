/*
 * Finds slots, tabs and whole rectangles of a given size in closed outlines and resizes them on
 * copies. SetShapes filters the shapes and builds the tree that supplies closedness and winding,
 * and Update then turns the current mode and sizes into matches. Apply carries out those matches
 * on clones, and Commit swaps the clones for their originals on the undo stack. Matches hold
 * pointers and prim indices into the current shapes, so changed sizes or shapes call for a new
 * Update before Apply.
 */
#include "geometry/vector/SlotResizer.h"

#include "core/geometry/Distance.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"
#include "geometry/vector/ResultCommit.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

Point2 Unit(Point2 v)
{
    Point2::Normalize(v);
    return v;
}

float Dot(const Point2 &a, const Point2 &b)
{
    return a.x * b.x + a.y * b.y;
}

// The four prim-indexed corners of slot i: start of i - 1, start and end of i, end of i + 1.
bool SlotCorners(PathShape *path, int i, int (&v)[4])
{
    const int n = path->prims.size();
    if (n < 3)
        return false;
    // The modulo wraps around the outline: with n = 8, slot 0 has prim 7 before it and slot 7 has
    // prim 0 after it.
    const Prim &before = path->prims[(i - 1 + n) % n];
    const Prim &mid = path->prims[i];
    const Prim &after = path->prims[(i + 1) % n];
    // The neighbours must be straight and share their vertices with the middle prim, whose own
    // kind is not checked.
    if (before.end != mid.start || after.start != mid.end || before.kind != PRIM_LINE ||
        after.kind != PRIM_LINE)
        return false;
    v[0] = before.start;
    v[1] = mid.start;
    v[2] = mid.end;
    v[3] = after.end;
    return true;
}

} // namespace

QString SlotResizer::UndoName()
{
    return QStringLiteral("Resize Slots");
}

void SlotResizer::SetShapes(const QVector<Shape *> &list, ProgressSink *progress, int from,
                            int to)
{
    shapes.clear();
    // Old matches point at shapes of the previous list, so they go together with it.
    matches.clear();
    tree.Clear();
    for (Shape *s : list) {
        if (s && (s->Type() == Shape::Type_Path || s->Type() == Shape::Type_Rect))
            shapes.append(s);
    }
    // Nesting marks stay off: the shapes are only read here.
    tree.markPaths = false;
    tree.includeOpen = true;
    tree.logTime = true;
    QVector<Shape *> outlines;
    for (Shape *s : shapes)
        outlines.append(s->OutlinePath());
    tree.Build(outlines, false, false, true, progress, from, to);
}

void SlotResizer::SetMode(int value)
{
    if (value == mode)
        return;
    mode = value;
    Update();
}

bool SlotResizer::Update()
{
    matches.clear();
    error.clear();
    // The comparisons are negated so that NaN is refused as well; infinity passes them and is
    // caught by isfinite.
    if (!(oldSize > 0.0f) || !(newSize > 0.0f) || !(tolerance >= 0.0f) ||
        !std::isfinite(oldSize) || !std::isfinite(newSize) || !std::isfinite(tolerance)) {
        error = QCoreApplication::translate("SlotResizer",
                                            "Sizes must be greater than zero and the tolerance not negative.");
        return false;
    }
    for (Shape *s : shapes) {
        // The tree is looked up by the same outline pointer that SetShapes gave to Build. Open
        // outlines are in the tree too, so they are skipped here.
        PathTreeNode *node = tree.NodeOf(s->OutlinePath());
        if (!node || !node->IsClosed())
            continue;
        const bool reversed = node->area < 0.0f;
        if (MatchRectangle(s, reversed))
            continue;
        if (s->Type() == Shape::Type_Path)
            SearchSlots(s, reversed);
    }
    return true;
}

// Returns true when the shape is settled, with or without a match, and false when Update should go
// on to search its sides for slots. A RectShape is settled in every case; a path is passed on if
// it is not a closed four-corner outline, or if it is a rectangle with neither side near the old
// size.
bool SlotResizer::MatchRectangle(Shape *shape, bool reversed)
{
    SlotMatch m;
    m.shape = shape;
    m.reversed = reversed;
    m.whole = 1;
    if (shape->Type() == Shape::Type_Rect) {
        if (mode != Slot_Width)
            return true;
        float angle = 0, shear = 0;
        Point2 move, scale;
        XForm::Decompose(shape->FullTransform(), angle, move, scale, shear);
        if (std::fabs(shear) > 0.01f)
            return true;
        auto *r = static_cast<RectShape *>(shape);
        // Half sizes are local, so the transform's scale brings them to design size. A halfWidth
        // of 1.5 at scale 2 measures 6; a newSize of 3 then gives m.scale 0.5 and a halfWidth of
        // 0.75. A mirrored shape has a negative scale, hence the fabs calls.
        const float w = 2.0f * r->halfWidth * scale.x;
        const float h = 2.0f * r->halfHeight * scale.y;
        if (Near(std::fabs(w)) && w != 0.0f) {
            m.index = 0;
            m.scale = std::fabs(newSize / w);
            matches.push_back(m);
        } else if (Near(std::fabs(h)) && h != 0.0f) {
            m.index = 1;
            m.scale = std::fabs(newSize / h);
            matches.push_back(m);
        }
        return true;
    }
    auto *path = static_cast<PathShape *>(shape);
    if (path->verts.size() != 4 || path->prims.size() != 4 || !path->IsClosed())
        return false;
    const XForm t = path->FullTransform();
    Point2 p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = t.Map(path->verts[k].pos);
    float len[4];
    for (int k = 0; k < 4; ++k) {
        const Point2 e1 = p[(k + 1) % 4] - p[k];
        const Point2 e0 = p[k] - p[(k + 3) % 4];
        len[k] = Point2::Length(e1);
        // Unit vectors make the dot product the cosine of the corner, so 0.05 allows about 3
        // degrees off square.
        if (std::fabs(Dot(Unit(e0), Unit(e1))) > 0.05f)
            return true;
    }
    if (std::fabs(len[0] - len[2]) > tolerance || std::fabs(len[1] - len[3]) > tolerance)
        return true;
    const float c = (len[0] + len[2]) * 0.5f, f = (len[1] + len[3]) * 0.5f;
    if (!Near(c) && !Near(f))
        return false;
    if (mode == Slot_Width && (c > 0.0f || f > 0.0f)) {
        // Index 0 stands for sides 0 and 2, index 1 for sides 1 and 3; the first pair wins when
        // both are near.
        m.index = Near(c) ? 0 : 1;
        m.scale = newSize / (Near(c) ? c : f);
        matches.push_back(m);
    }
    return true;
}

void SlotResizer::SearchSlots(Shape *shape, bool reversed)
{
    auto *path = static_cast<PathShape *>(shape);
    const XForm t = path->FullTransform();
    for (int i = 0; i < path->prims.size(); ++i) {
        int v[4];
        if (!SlotCorners(path, i, v))
            continue;
        const Point2 a = t.Map(path->verts[v[0]].pos), b = t.Map(path->verts[v[1]].pos);
        const Point2 c = t.Map(path->verts[v[2]].pos), d = t.Map(path->verts[v[3]].pos);
        // Twice the signed area of the corners a, b, c, d, whose sign tells which way they turn.
        // For (3,5), (3,0), (0,0), (0,5) it is -30, which Slot_Width accepts on an outline that is
        // not reversed. Walked the other way it is +30, which only Slot_TabHeight accepts there.
        float twice = (a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) +
                      (c.x * d.y - d.x * c.y) + (d.x * a.y - a.x * d.y);
        if (reversed)
            twice = -twice;
        if (mode == Slot_TabHeight)
            twice = -twice;
        if (!(twice < 0.0f))
            continue;
        const float p = Point2::Length(b - a), q = Point2::Length(c - b), r = Point2::Length(d - c);
        // Sides of almost no length have no usable direction for the test that follows.
        if (p < 0.0001f || q < 0.0001f || r < 0.0001f)
            continue;
        // The two sides run in opposite directions along the outline, so parallel ones have a dot
        // product of -1. The limit allows about 2.6 degrees between them.
        if (std::fabs(Dot(Unit(b - a), Unit(d - c)) + 1.0f) > 0.001f)
            continue;
        SlotMatch m;
        m.shape = shape;
        m.index = i;
        m.reversed = reversed;
        if (mode == Slot_Width) {
            if (!Near(q))
                continue;
            m.kind = 0;
        } else {
            if (!Near(p) || !Near(r))
                continue;
            m.kind = 1;
        }
        matches.push_back(m);
    }
}

bool SlotResizer::Apply(QVector<Shape *> &out, std::vector<std::unique_ptr<Shape>> &copies)
{
    out.clear();
    QHash<Shape *, Shape *> copyOf;
    bool changed = false;
    // One clone serves all matches of a shape, so a later match builds on the vertices an earlier
    // one has moved. The clones belong to copies, while out holds plain pointers to them.
    auto copyFor = [&](Shape *s) {
        Shape *c = copyOf.value(s, nullptr);
        if (!c) {
            c = s->Clone();
            c->parent = s->parent;
            c->arrayUser = s->arrayUser;
            copyOf.insert(s, c);
            copies.emplace_back(c);
        }
        return c;
    };
    for (const SlotMatch &m : matches) {
        if (m.whole && m.shape->Type() == Shape::Type_Rect) {
            auto *r = static_cast<RectShape *>(copyFor(m.shape));
            if (m.index == 0)
                r->halfWidth *= m.scale;
            else
                r->halfHeight *= m.scale;
            r->InvalidateAll();
            changed = true;
            continue;
        }
        auto *path = static_cast<PathShape *>(copyFor(m.shape));
        const XForm t = path->FullTransform();
        const XForm back = XForm::Inverse(t);
        QVector<Vert> &verts = path->verts.Writable();
        if (m.whole) {
            Point2 p[4];
            for (int k = 0; k < 4; ++k)
                p[k] = t.Map(verts[k].pos);
            const int first = m.index == 0 ? 0 : 1;
            for (int s = first; s < 4; s += 2) {
                const int e = (s + 1) % 4;
                const Point2 dir = Unit(p[e] - p[s]);
                // Each end takes half of the change, which keeps the middle of the side in place.
                // A side from 0 to 3 with newSize 5 has grow 1 and ends up from -1 to 4.
                const float grow = (newSize - Point2::Length(p[e] - p[s])) * 0.5f;
                p[s] = p[s] - dir * grow;
                p[e] = p[e] + dir * grow;
            }
            for (int k = 0; k < 4; ++k)
                verts[k].pos = back.Map(p[k]);
        } else {
            int v[4];
            if (!SlotCorners(path, m.index, v))
                continue;
            Point2 a = t.Map(verts[v[0]].pos), b = t.Map(verts[v[1]].pos);
            Point2 c = t.Map(verts[v[2]].pos), d = t.Map(verts[v[3]].pos);
            if (m.kind == 1) {
                // Here a and d stay put and the far ends move along their sides: a at (0,0), b at
                // (0,4) and newSize 6 put b at (0,6).
                b = a + Unit(b - a) * newSize;
                c = d + Unit(c - d) * newSize;
            } else {
                const float w = PointLineDistance(b, c, d);
                // Each side moves by half the difference. For the corners (3,5), (3,0), (0,0),
                // (0,5) and newSize 2, h is 0.5, so a and b go to x = 2.5 and c and d to x = 0.5.
                // A reversed outline has its sides the other way round, so h changes sign.
                float h = (w - newSize) * 0.5f;
                if (m.reversed)
                    h = -h;
                const Point2 u1 = Unit(b - a), u2 = Unit(d - c);
                const Point2 m1(u1.y * h, -u1.x * h), m2(u2.y * h, -u2.x * h);
                a += m1;
                b += m1;
                c += m2;
                d += m2;
            }
            verts[v[0]].pos = back.Map(a);
            verts[v[1]].pos = back.Map(b);
            verts[v[2]].pos = back.Map(c);
            verts[v[3]].pos = back.Map(d);
        }
        path->InvalidateAll();
        changed = true;
    }
    // Keeps one entry per shape in the same order, which lets Commit pair out[i] with shapes[i].
    for (Shape *s : shapes)
        out.append(copyOf.value(s, s));
    return changed;
}

bool SlotResizer::Commit(UndoStack &stack)
{
    QVector<Shape *> out;
    std::vector<std::unique_ptr<Shape>> copies;
    if (!Apply(out, copies))
        return false;
    // The delete leaves locked shapes in place and the add puts copies at the top level, so
    // the copy of such a shape would stand beside it.
    ResultCommit commit;
    commit.name = UndoName();
    bool refused = false;
    for (int i = 0; i < shapes.size(); ++i) {
        Shape *original = shapes[i];
        if (out[i] == original)
            continue;
        auto it = std::find_if(copies.begin(), copies.end(),
                               [&](const std::unique_ptr<Shape> &c) { return c.get() == out[i]; });
        if (original->IsLocked() || original->parent) {
            refused = true;
            // The original goes back into out for the selection and the next SetShapes; its unused
            // copy is freed with copies on return.
            out[i] = original;
            continue;
        }
        commit.removed.append(original);
        commit.added.push_back(std::move(*it));
    }
    const QString refusal =
        refused ? QCoreApplication::translate(
                      "SlotResizer", "Locked shapes and shapes inside groups were left as they are.")
                : QString();
    if (commit.added.empty()) {
        error = refusal;
        return false;
    }
    commit.selection = out;
    commit.Push(stack);
    // The originals have been replaced, so the search has to restart on the shapes that took their
    // place.
    SetShapes(out);
    Update();
    // Set last because Update clears error. The call still returns true, with error saying what
    // was left out.
    if (!refusal.isEmpty())
        error = refusal;
    return true;
}
