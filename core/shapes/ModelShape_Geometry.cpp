#include "core/shapes/ModelShape.h"

#include "core/base/RadixSort.h"

#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool IsFinite(const Point3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The box of the finite points map(v) for the finite vertices v; zero when there is none.
template <class Map>
Box3 BoxOfFinite(const QVector<Point3> &points, Map map)
{
    bool any = false;
    Point3 lo, hi;
    for (const Point3 &v : points) {
        if (!IsFinite(v))
            continue;
        const Point3 p = map(v);
        if (!IsFinite(p))
            continue;
        if (!any) {
            lo = hi = p;
            any = true;
            continue;
        }
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    if (!any)
        return Box3();
    return {lo.x, lo.y, lo.z, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
}

quint32 FloatKey(float f)
{
    if (f == 0.0f)
        f = 0.0f; // -0 and +0 are equal positions
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

quint64 PositionKey(const Point2 &p)
{
    return (quint64(FloatKey(p.x)) << 32) | FloatKey(p.y);
}

bool FaceIndicesValid(const ModelFace &face, int vertexCount)
{
    for (qint32 i : face.indices)
        if (i < 0 || i >= vertexCount)
            return false;
    return true;
}

} // namespace

const XForm3d &ModelShape::ModelMatrix()
{
    if (!modelXFormDirty)
        return fullModelXForm;
    if (centreDirty) {
        if (vertexBoxDirty) {
            vertexBox = BoxOfFinite(vertices, [](const Point3 &v) { return v; });
            vertexBoxDirty = false;
            ++meshGeneration;
        }
        centre = {vertexBox.x + vertexBox.width / 2, vertexBox.y + vertexBox.height / 2,
                  vertexBox.z + vertexBox.depth / 2};
        centering = XForm3d::FromTranslation(centre * -1.0f);
        centreDirty = false;
    }
    fullModelXForm = XForm3d::Multiply(centering, modelXForm);
    modelXFormDirty = false;
    return fullModelXForm;
}

const Box3 &ModelShape::ProjectedBox()
{
    const XForm3d &m = ModelMatrix();
    if (projectedBoxDirty) {
        // A move or any change of the 2-D placement leaves mesh and matrix as they were:
        // the box is still the box of the same points. A mesh marked changed is measured.
        if (vertexBoxDirty || boxGeneration != meshGeneration || !(boxMatrix == m)) {
            projectedBox =
                BoxOfFinite(vertices, [&m](const Point3 &v) { return XForm3d::Map(m, v); });
            boxGeneration = meshGeneration;
            boxMatrix = m;
        }
        projectedBoxDirty = false;
    }
    return projectedBox;
}

void ModelShape::UpdateBounds()
{
    const Box3 &b = ProjectedBox();
    const XForm t = FullTransform();
    bounds = Rect2::FromPoint(t.Map({b.x, b.y}));
    Rect2::Include(bounds, t.Map({b.x + b.width, b.y + b.height}));
    Rect2::Include(bounds, t.Map({b.x, b.y + b.height}));
    Rect2::Include(bounds, t.Map({b.x + b.width, b.y}));
    controlBounds = bounds;
    halfWidth = bounds.width / 2;
    halfHeight = bounds.height / 2;
}

QVector<std::pair<qint32, qint32>> ModelShape::FaceEdges(const ModelFace &face)
{
    QVector<std::pair<qint32, qint32>> edges;
    const QVector<qint32> &ix = face.indices;
    const int n = ix.size();
    if (n == 0)
        return edges;
    edges.reserve(n);
    edges.append({ix[n - 1], ix[0]});
    for (int i = 0; i + 1 < n; ++i)
        edges.append({ix[i], ix[i + 1]});
    return edges;
}

PathShape *ModelShape::OutlinePath()
{
    return BuiltOutlinePath(*this);
}

void ModelShape::BuildOutline()
{
    if (!outline)
        outline = new PathShape; // its own xform stays the identity
    outline->cutSetting = cutSetting;
    outline->Clear();
    if (asWireframe)
        BuildWireframe(*outline);
    else
        BuildRectangle(*outline);
    FinishOutlineRebuild(*this, *outline, false);
}

namespace {

// For each listed vertex, the first listed vertex with the same key (-1 for the others).
QVector<qint32> FirstOfEqualKeys(std::vector<KeyedIndex> &keyed, int vertexCount)
{
    RadixSortByKey(keyed);
    const size_t n = keyed.size();
    QVector<qint32> first(vertexCount, -1);
    for (size_t k = 0; k < n;) {
        size_t e = k + 1;
        while (e < n && keyed[e].key == keyed[k].key)
            ++e;
        for (size_t j = k; j < e; ++j)
            first[keyed[j].index] = keyed[k].index;
        k = e;
    }
    return first;
}

} // namespace

// One vertex per distinct projected position, one straight prim per distinct edge, in the
// order the faces name them. Equal positions are found by sorting and edges are bucketed by
// their lower end, so large meshes stay linear and walk memory in order.
void ModelShape::BuildWireframe(PathShape &path)
{
    const XForm3d &m = ModelMatrix();
    const int n = vertices.size();

    // Mesh vertices with a finite projection, and the key of each position.
    QVector<Point2> projected(n);
    std::vector<KeyedIndex> keyed;
    keyed.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const Point3 &v = vertices[i];
        const Point3 p = XForm3d::Map(m, v);
        if (IsFinite(v) && IsFinite(p)) {
            projected[i] = Point2(p.x, p.y);
            keyed.push_back({PositionKey(projected[i]), i});
        }
    }
    // -1 for an unusable vertex.
    const QVector<qint32> group = FirstOfEqualKeys(keyed, n);
    keyed = std::vector<KeyedIndex>();

    QVector<Vert> verts;
    QVector<qint32> slotOfGroup(n, -1);
    auto place = [&](qint32 meshIndex) {
        qint32 &slot = slotOfGroup[group[meshIndex]];
        if (slot < 0) {
            slot = verts.size();
            verts.append(PowerFactorVert(projected[meshIndex]));
        }
        return slot;
    };

    qint64 indexCount = 0;
    for (const ModelFace &face : faces)
        indexCount += face.indices.size();
    struct Edge
    {
        qint32 a, b;
    };
    std::vector<Edge> edges;
    edges.reserve(size_t(std::min<qint64>(indexCount, 1 << 26)));
    auto addEdge = [&](qint32 a, qint32 b) {
        if (group[a] < 0 || group[b] < 0)
            return;
        const qint32 ia = place(a);
        const qint32 ib = place(b);
        edges.push_back({ia, ib});
    };
    for (const ModelFace &face : faces) {
        if (face.indices.isEmpty() || !FaceIndicesValid(face, n))
            continue;
        for (const auto &e : FaceEdges(face))
            addEdge(e.first, e.second);
    }

    // Edges bucketed by lower end in face order; the first of each upper end is kept.
    const int vertCount = verts.size();
    std::vector<qint32> bucketStart(size_t(vertCount) + 1, 0);
    for (const Edge &e : edges)
        ++bucketStart[size_t(std::min(e.a, e.b)) + 1];
    for (int i = 0; i < vertCount; ++i)
        bucketStart[size_t(i) + 1] += bucketStart[size_t(i)];
    std::vector<qint32> byLow(edges.size());
    {
        std::vector<qint32> cursor(bucketStart.begin(), bucketStart.end() - 1);
        for (size_t k = 0; k < edges.size(); ++k)
            byLow[size_t(cursor[size_t(std::min(edges[k].a, edges[k].b))]++)] = qint32(k);
    }
    std::vector<qint32> lastLow(size_t(vertCount), -1);
    std::vector<char> keep(edges.size(), 0);
    for (qint32 low = 0; low < vertCount; ++low) {
        for (qint32 k = bucketStart[size_t(low)]; k < bucketStart[size_t(low) + 1]; ++k) {
            const Edge &e = edges[size_t(byLow[size_t(k)])];
            qint32 &seen = lastLow[size_t(std::max(e.a, e.b))];
            if (seen != low) {
                seen = low;
                keep[size_t(byLow[size_t(k)])] = 1;
            }
        }
    }
    QVector<Prim> prims;
    prims.reserve(int(std::count(keep.begin(), keep.end(), char(1))));
    for (size_t k = 0; k < edges.size(); ++k) {
        if (!keep[k])
            continue;
        Prim prim;
        prim.kind = PRIM_LINE;
        prim.start = edges[k].a;
        prim.end = edges[k].b;
        prims.append(prim);
    }
    path.verts = verts;
    path.prims = prims;
    qCDebug(lcKerfXpert).nospace() << "Vert count: " << path.verts.size();
    qCDebug(lcKerfXpert).nospace() << "Prim count: " << path.prims.size();
}

// The footprint of the projected box, in the wireframe's coordinates, so that the shape's
// full transform places it exactly over the bounds.
void ModelShape::BuildRectangle(PathShape &path)
{
    const Box3 &b = ProjectedBox();
    const float x0 = b.x, y0 = b.y, x1 = b.x + b.width, y1 = b.y + b.height;
    path.verts.append(PowerFactorVert({x1, y0}));
    path.verts.append(PowerFactorVert({x0, y0}));
    path.verts.append(PowerFactorVert({x0, y1}));
    path.verts.append(PowerFactorVert({x1, y1}));
    for (int i = 0; i < 4; ++i)
        AppendOutlinePrim(path, PRIM_LINE, i, (i + 1) % 4);
}
