/*
 * Files imported shapes by colour, gives the colours their layers, and weeds out shapes with
 * numbers that are not finite. Three records have to agree while a shape is filed: the bucket's
 * list, shapeMap and the shape's originTag. An importer files shapes as it makes them, forgets
 * those it deletes, and has AssignLayersByColor run at the end, which clears the tags. Buckets are
 * addressed by index, so one that has become empty stays in its place until ClearShapeColors drops
 * them together.
 */
#include "translators/Translator.h"

#include "core/document/LayerTables.h"
#include "core/document/PaletteMatch.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

bool FiniteBounds(Shape *shape)
{
    const Rect2 &b = shape->Bounds();
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width)
           && std::isfinite(b.height);
}

namespace {

bool FinitePoint(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool FiniteShape(Shape *shape)
{
    // The transform and the vertices are tested first, so Bounds is not asked of a shape already
    // known to be bad.
    if (!FiniteXForm(shape->xform))
        return false;
    if (shape->Type() == Shape::Type_Path)
        for (const Vert &v : static_cast<PathShape *>(shape)->verts)
            if (!FinitePoint(v.pos) || !FinitePoint(v.in) || !FinitePoint(v.out))
                return false;
    return FiniteBounds(shape);
}

} // namespace

int LeaveOutNonFinite(GroupShape &group, const std::function<void(Shape *)> &forget)
{
    int count = 0;
    for (Shape *child = group.FirstChild(); child;) {
        // Taken now, because child may be deleted below.
        Shape *next = GroupShape::NextSibling(child);
        // A group with a finite transform is searched but stays, even if it ends up empty. One
        // whose transform is not finite goes as a single shape: forget hears of the group itself,
        // and it counts as one.
        if (child->Type() == Shape::Type_Group && FiniteXForm(child->xform)) {
            count += LeaveOutNonFinite(*static_cast<GroupShape *>(child), forget);
        } else if (!FiniteShape(child)) {
            if (forget)
                forget(child);
            group.RemoveChild(child, false);
            delete child;
            ++count;
        }
        child = next;
    }
    // The count includes what nested groups lost, so the groups above a deleted shape are
    // invalidated too.
    if (count > 0)
        group.InvalidateAll();
    return count;
}

QString NonFiniteNote(int count)
{
    return QCoreApplication::translate("Translator",
                                       "%n shape(s) were left out: their numbers are too large "
                                       "for the design.",
                                       nullptr, count);
}

QString MovesLeftOutNote(int count)
{
    return QCoreApplication::translate("Translator",
                                       "%n move(s) were left out: their numbers are too large "
                                       "for the design.",
                                       nullptr, count);
}

void EndOnFirstVertex(PathShape &path)
{
    // A square stored as vertices 0 to 4, with 4 repeating 0, ends up with vertices 0 to 3 and a
    // last prim from 3 to 0. The in-handle has to be copied before the last vertex is removed.
    QVector<Vert> &vs = path.verts.Writable();
    vs[0].in = vs.last().in;
    vs.removeLast();
    path.prims.Writable().last().end = 0;
}

Translator::~Translator() = default;

Shape *Translator::Import(const char *, qint64)
{
    return nullptr;
}

Shape *Translator::ImportFrom(QIODevice &)
{
    return nullptr;
}

bool Translator::Export(const std::vector<Shape *> &, QIODevice *)
{
    return false;
}

void Translator::ClearShapeColors()
{
    colorMap.clear();
    shapeMap.clear();
    buckets.clear();
}

// The first shape of a colour opens its bucket. A shape filed before is not taken out of its old
// bucket here, so a change of colour needs RemoveShapeColor with the old colour first.
void Translator::AddShapeColor(const QColor &colour, Shape *shape)
{
    const QRgb key = colour.rgb();
    const auto found = colorMap.find(key);
    int index;
    if (found != colorMap.end()) {
        index = found->second;
        buckets[size_t(index)].shapes.push_back(shape);
    } else {
        const Prefs *prefs = Prefs::Singleton();
        ColorBucket bucket;
        bucket.red = quint8(colour.red());
        bucket.green = quint8(colour.green());
        bucket.blue = quint8(colour.blue());
        // A wish at this point: several buckets may hold the same slot until AssignLayersByColor
        // settles it.
        bucket.layer = FindClosestPaletteIndex(colour, prefs && prefs->MatchToolLayerColors);
        bucket.shapes.push_back(shape);
        index = int(buckets.size());
        colorMap[key] = index;
        buckets.push_back(std::move(bucket));
    }
    shapeMap[shape] = index;
    // Index + 1, so that 0 can mean not filed.
    shape->originTag = quintptr(index + 1);
}

void Translator::RemoveShapeColor(const QColor &colour, Shape *shape)
{
    const auto found = colorMap.find(colour.rgb());
    if (found != colorMap.end()) {
        // Shapes are filed once, and the one taken out is nearly always the latest.
        std::vector<Shape *> &list = buckets[size_t(found->second)].shapes;
        // Searched from the back; the base of the next reverse iterator is the forward iterator to
        // the element found.
        const auto it = std::find(list.rbegin(), list.rend(), shape);
        if (it != list.rend())
            list.erase(std::next(it).base());
    }
    shapeMap.erase(shape);
}

void Translator::ForgetShapeColors(Shape *shape)
{
    if (shape->Type() == Shape::Type_Group) {
        for (Shape *leaf : static_cast<GroupShape *>(shape)->CollectLeaves())
            ForgetShapeColors(leaf);
        return;
    }
    const auto found = shapeMap.find(shape);
    if (found == shapeMap.end())
        return;
    std::vector<Shape *> &list = buckets[size_t(found->second)].shapes;
    list.erase(std::remove(list.begin(), list.end(), shape), list.end());
    shapeMap.erase(found);
}

void Translator::RegisterShapeColors(Shape *shape)
{
    if (!shape)
        return;
    if (shape->Type() == Shape::Type_Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            RegisterShapeColors(child);
        return;
    }
    // Relies on the copy having the original's tag, so it has to run before AssignLayersByColor
    // sets the tags to 0. With three buckets, tags 1 to 3 are good; 0 or 4 leaves the shape
    // unfiled.
    const quintptr tag = shape->originTag;
    if (tag == 0 || tag > buckets.size())
        return;
    const int index = int(tag - 1);
    shapeMap[shape] = index;
    buckets[size_t(index)].shapes.push_back(shape);
}

int Translator::BucketOf(const Shape *shape) const
{
    const auto it = shapeMap.find(shape);
    return it == shapeMap.end() ? -1 : it->second;
}

// Works in two rounds: buckets whose wished slot is still free keep it, then the rest share out
// what is left. The mask has one bit for each taken slot, so slot numbers must stay below 64.
void Translator::AssignLayersByColor()
{
    int n = PaletteSlotCount();
    std::vector<bool> used(size_t(n), false);
    quint64 mask = 0;
    const Prefs *prefs = Prefs::Singleton();
    // Without matching to tool layers, slots 30 and 31 are marked as taken and the choice ends at
    // slot 29.
    if (prefs && !prefs->MatchToolLayerColors) {
        mask = (quint64(1) << 30) | (quint64(1) << 31);
        n = 30;
    }
    for (ColorBucket &bucket : buckets) {
        // The bucket filed first wins a slot: wishes 0, 0, 5 become 0, -1, 5.
        if (bucket.layer < 0 || bucket.layer >= n || used[size_t(bucket.layer)]) {
            bucket.layer = -1;
            continue;
        }
        used[size_t(bucket.layer)] = true;
        mask |= quint64(1) << bucket.layer;
    }
    std::vector<int> freeSlots;
    for (int i = 0; i < n; ++i)
        if (!used[size_t(i)])
            freeSlots.push_back(i);
    int remaining = int(freeSlots.size());

    auto give = [](ColorBucket &bucket, int layer) {
        for (Shape *shape : bucket.shapes) {
            shape->cutSetting = CutSettingForLayer(layer, shape->Type() == Shape::Type_Bitmap);
            shape->originTag = 0;
        }
    };
    for (ColorBucket &bucket : buckets)
        if (bucket.layer >= 0)
            give(bucket, bucket.layer);

    // Once the free slots have run out, c still holds the slot given last, and the remaining
    // buckets share it; it is 29 if there was no free slot to begin with. The layer of such a
    // bucket stays -1, though its shapes do get a cut setting.
    int c = 29;
    for (ColorBucket &bucket : buckets) {
        if (bucket.layer >= 0)
            continue;
        if (remaining > 0) {
            c = FindClosestFreePaletteIndex(QColor(bucket.red, bucket.green, bucket.blue), mask);
            // No near colour was found, so the lowest free slot is used.
            if (c == -1) {
                c = freeSlots.front();
                freeSlots.erase(freeSlots.begin());
            } else {
                const auto it = std::find(freeSlots.begin(), freeSlots.end(), c);
                if (it != freeSlots.end())
                    freeSlots.erase(it);
            }
            bucket.layer = c;
            --remaining;
        }
        give(bucket, c);
    }
}
