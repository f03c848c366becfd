#include "core/shapes/ModelShape.h"

#include "core/base/IdTable.h"

#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"

#include <QDebug>

#include <cmath>
#include <cstring>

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
        projectedBox = BoxOfFinite(vertices, [&m](const Point3 &v) { return XForm3d::Map(m, v); });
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

// One vertex per distinct projected position, one straight prim per distinct edge, in the
// order the faces name them. Lookups are hashed so large meshes stay linear.
void ModelShape::BuildWireframe(PathShape &path)
{
    const XForm3d &m = ModelMatrix();
    const int n = vertices.size();

    // Outline vertex of each mesh vertex: -1 not placed yet, -2 unusable (not finite).
    QVector<qint32> placed(n, -1);
    QVector<Point2> projected(n);
    for (int i = 0; i < n; ++i) {
        const Point3 &v = vertices[i];
        const Point3 p = XForm3d::Map(m, v);
        if (IsFinite(v) && IsFinite(p))
            projected[i] = Point2(p.x, p.y);
        else
            placed[i] = -2;
    }

    QVector<Vert> verts;
    QVector<Prim> prims;
    IdTable byPosition(n);

    auto place = [&](qint32 meshIndex) {
        qint32 &slot = placed[meshIndex];
        if (slot != -1)
            return slot;
        const Point2 &pos = projected[meshIndex];
        const quint64 key = PositionKey(pos);
        slot = byPosition.Find(key);
        if (slot < 0) {
            slot = verts.size();
            verts.append(PowerFactorVert(pos));
            byPosition.Insert(key, slot);
        }
        return slot;
    };

    qint64 indexCount = 0;
    for (const ModelFace &face : faces)
        indexCount += face.indices.size();
    const int edgeCount = int(std::min<qint64>(indexCount, 1 << 26));
    IdTable edgesSeen(edgeCount / 2 + 1);
    prims.reserve(edgeCount / 2 + 1);

    auto addEdge = [&](qint32 a, qint32 b) {
        if (placed[a] == -2 || placed[b] == -2)
            return;
        const qint32 ia = place(a);
        const qint32 ib = place(b);
        const quint64 key = (quint64(std::min(ia, ib)) << 32) | quint64(std::max(ia, ib));
        if (edgesSeen.Find(key) >= 0)
            return;
        edgesSeen.Insert(key, 0);
        Prim prim;
        prim.kind = PRIM_LINE;
        prim.start = ia;
        prim.end = ib;
        prims.append(prim);
    };
    // The edges of FaceEdges, without building the list per face.
    for (const ModelFace &face : faces) {
        const QVector<qint32> &ix = face.indices;
        const int count = ix.size();
        if (count == 0 || !FaceIndicesValid(face, n))
            continue;
        addEdge(ix[count - 1], ix[0]);
        for (int i = 0; i + 1 < count; ++i)
            addEdge(ix[i], ix[i + 1]);
    }
    path.verts = verts;
    path.prims = prims;
    qDebug().nospace() << "Vert count: " << path.verts.size();
    qDebug().nospace() << "Prim count: " << path.prims.size();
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
