/*
 * Turns the basic SVG shape elements into document shapes. Each reader calls BeginElement for the
 * combined transform and colour, parses its attributes, and builds either a parametric shape
 * centred on its origin or a path whose points are already transformed. Paths grow through AddLine
 * and AddCubic and are tested with SoundPath before use. Finished shapes go to PlaceOrStore,
 * except in ReadPath, which adds its subpaths straight to the group. While clipGeometry is set,
 * elements are kept for their geometry even if nothing would paint them.
 */
#include "translators/svg/SVGTranslator.h"

#include "core/geometry/DebugFlag.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"
#include "geometry/vector/SvgPathData.h"
#include "geometry/vector/SvgValues.h"

#include <QDebug>
#include "translators/svg/SvgDocument.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

bool FinitePoint(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// What the importer keeps of a path it made: finite points, and prims that name vertices
// the path has (the path operations trust them).
bool SoundPath(const PathShape &path)
{
    // Indices are tested first, then the points with both handles, since a bad handle would spoil
    // a curve as much as a bad vertex.
    if (!path.HasValidIndices())
        return false;
    for (const Vert &v : path.verts)
        if (!FinitePoint(v.pos) || !FinitePoint(v.in) || !FinitePoint(v.out))
            return false;
    return true;
}

// Whether the path covers an area, so that a fill alone paints it: not when every point,
// the control points of its curves included, lies on one line.
bool CoversArea(const PathShape &path)
{
    // Prims are followed to their vertices without a range check here, so callers run SoundPath
    // first.
    const QVector<Vert> &vs = path.verts.Data();
    if (vs.isEmpty())
        return false;
    const Point2 origin = vs.first().pos;
    Point2 axis;          // along the line, once a point away from the origin sets it
    bool onAxis = false;
    const auto offLine = [&](const Point2 &p) {
        const Point2 d = p - origin;
        if (!onAxis) {
            const float l = Point2::Length(d);
            // A point within 0.001 of the origin gives no reliable direction, so it counts as on
            // the line and the search for an axis goes on.
            if (l > 1e-3f) {
                axis = d * (1.0f / l);
                onAxis = true;
            }
            return false;
        }
        // With an axis of length 1 the cross product is the distance from the line. For 0,0 then
        // 10,0 the axis is 1,0, and a third point 5,3 lies 3 away, so the path covers an area.
        return std::fabs(d.x * axis.y - d.y * axis.x) > 1e-4f;
    };
    for (const Vert &v : vs)
        if (offLine(v.pos))
            return true;
    // Straight prims add nothing beyond their vertices; only curves can leave the line through
    // their handles.
    for (const Prim &p : path.prims.Data())
        if (p.kind == PRIM_CUBIC && (offLine(vs[p.start].out) || offLine(vs[p.end].in)))
            return true;
    return false;
}

} // namespace

// Returns false when the element should be skipped: it has no paint outside a clip, or its
// transform is not finite. The element's own transform acts before the parent's, and resolved
// keeps the inherited colour unless the element changes it.
bool SVGTranslator::BeginElement(const SvgElement &element, const XForm &parent,
                                 const QColor &colour, XForm &xf, QColor &resolved) const
{
    xf = XForm::Multiply(ElementTransform(element), parent);
    resolved = colour;
    bool none = false;
    ResolveColour(element, resolved, none);
    // A clip path's content clips by its geometry, painted or not.
    return (!none || clipGeometry) && FiniteXForm(xf);
}

void SVGTranslator::PlaceParametric(const SvgElement &element, Shape *shape, const XForm &xf,
                                    const QColor &colour, GroupShape *group)
{
    // The shape belongs to this method from the call on, so it is deleted if the transform is
    // rejected.
    std::unique_ptr<Shape> owned(shape);
    if (!FiniteXForm(xf))
        return;
    AddShapeColor(colour, shape);
    shape->SetXForm(xf);
    NoteOutlineOnly(element, shape);
    PlaceOrStore(element, owned.release(), group);
}

// Maps the point and joins it to the last vertex. On an empty path it only sets the starting
// vertex.
void SVGTranslator::AddLine(const Point2 &point, const XForm &xf, PathShape &path)
{
    const Point2 p = xf.Map(point);
    // A point that maps exactly onto the last vertex is dropped, so no line of zero length arises.
    // Callers therefore can't assume one new vertex per call.
    if (!path.verts.isEmpty() && path.verts.last().pos == p)
        return;
    path.verts.Writable().append(PowerFactorVert(p));
    const int n = path.verts.size();
    if (n >= 2)
        AppendOutlinePrim(path, PRIM_LINE, n - 2, n - 1);
}

void SVGTranslator::AddCubic(const Point2 &c1, const Point2 &c2, const Point2 &end,
                             const XForm &xf, PathShape &path)
{
    const Point2 a = xf.Map(c1), b = xf.Map(c2), e = xf.Map(end);
    QVector<Vert> &vs = path.verts.Writable();
    // Without a starting vertex there is nothing to curve from, so only the end point is kept.
    if (vs.isEmpty()) {
        vs.append(PowerFactorVert(e));
        return;
    }
    // Handles that sit within 0.0001 of their own end points describe a straight segment, which is
    // stored as a line.
    if (Point2::Length(a - vs.last().pos) < 1e-4f && Point2::Length(e - b) < 1e-4f) {
        vs.append(PowerFactorVert(e));
        AppendOutlinePrim(path, PRIM_LINE, vs.size() - 2, vs.size() - 1);
        return;
    }
    // The first control point belongs to the vertex already in the path and the second to the new
    // one, so the previous vertex is changed before the new one is appended.
    vs.last().out = a;
    Vert v = PowerFactorVert(e);
    v.in = b;
    vs.append(v);
    AppendOutlinePrim(path, PRIM_CUBIC, vs.size() - 2, vs.size() - 1);
}

void SVGTranslator::ReadPath(const SvgElement &element, const XForm &parent, GroupShape *group,
                             const QColor &colour)
{
    const QString d = element.attribute(QStringLiteral("d"));
    XForm xf;
    QColor c;
    // Subpaths are added directly to the group, so this reader needs one.
    if (!group || !BeginElement(element, parent, colour, xf, c))
        return;

    // The path data in user units, one run of prims per subpath; what comes before a fault
    // in the data stays.
    PathShape data;
    QString error;
    if (!ParseSvgPathData(d, data, &error) && DebugLogging)
        qCDebug(lcKerfXpert).noquote() << error;
    const QVector<Vert> &vs = data.verts.Data();
    const QVector<Prim> &ps = data.prims.Data();

    std::vector<std::unique_ptr<PathShape>> subpaths;
    int i = 0;
    while (i < ps.size()) {
        const int first = ps[i].start;
        // The subpath's prims run on while each starts where the last ended, up to one that
        // closes it: room for them all at once, so that a small path holds no spare room.
        int runEnd = i + 1;
        // For prims 0-1, 1-2, 2-0 and 3-4 the scan stops at index 3, as 2-0 returns to the first
        // vertex; that reserves room for 4 entries.
        while (runEnd < ps.size() && ps[runEnd].start == ps[runEnd - 1].end && ps[runEnd - 1].end != first)
            ++runEnd;
        auto sub = std::make_unique<PathShape>();
        sub->verts.Writable().reserve(runEnd - i + 1);
        sub->prims.Writable().reserve(runEnd - i + 1);
        // Vertices are copied one by one into the subpath, so its indices start at 0 again
        // whatever they were in the parsed data.
        sub->verts.Writable().append(PowerFactorVert(xf.Map(vs[first].pos)));
        bool closedByIndex = false;
        do {
            const Prim &p = ps[i];
            const Vert &a = vs[p.start];
            const Vert &b = vs[p.end];
            if (p.kind == PRIM_CUBIC) {
                // A curve whose four points coincide draws nothing and is left out.
                if (!(a.pos == a.out && a.out == b.in && b.in == b.pos))
                    AddCubic(a.out, b.in, b.pos, xf, *sub);
            } else {
                AddLine(b.pos, xf, *sub);
            }
            ++i;
            if (p.end == first) {
                // Closed by the data: the last prim ends on the first vertex.
                closedByIndex = true;
                // The closing segment has just added a second vertex at the starting position;
                // EndOnFirstVertex closes the path on vertex 0 in its place. If the positions
                // differ, a line back to vertex 0 closes it.
                if (sub->verts.size() > 1 && sub->verts.last().pos == sub->verts.first().pos)
                    EndOnFirstVertex(*sub);
                else if (!sub->prims.isEmpty())
                    AppendOutlinePrim(*sub, PRIM_LINE, sub->verts.size() - 1, 0);
            }
        } while (i < ps.size() && ps[i].start == ps[i - 1].end && !closedByIndex);
        // The inner loop has already moved i past this subpath, so skipping it can't stall the
        // outer loop.
        if (sub->prims.isEmpty() || !SoundPath(*sub))
            continue;
        // Without its stroke, a subpath without area paints nothing (one that sets no paint
        // at all is kept, as drawing programs leave lines to cut unstyled).
        if (!clipGeometry && !CoversArea(*sub) && StrokeSetToNone(element))
            continue;
        subpaths.push_back(std::move(sub));
    }

    if (clipGeometry && subpaths.size() > 1) {
        // A clip's path is one area: its subpaths stay together (holes are holes).
        for (size_t k = 1; k < subpaths.size(); ++k)
            subpaths[0]->AppendFrom(*subpaths[k]);
        subpaths.resize(1);
    }
    for (size_t k = 0; k < subpaths.size(); ++k) {
        PathShape *sub = subpaths[k].get();
        const bool last = k + 1 == subpaths.size();
        const int startVertex = sub->prims.first().start;
        const int endVertex = sub->prims.last().end;
        if (!last) {
            // An open subpath is closed when its ends lie less than 0.001 apart. The end must also
            // be the last vertex in the list. Equal indices mean it is closed already.
            if (startVertex != endVertex
                && Point2::Length(sub->verts[startVertex].pos - sub->verts[endVertex].pos) < 0.001f
                && endVertex == sub->verts.size() - 1)
                EndOnFirstVertex(*sub);
        } else if (sub->prims.size() >= 2) {
            sub->JoinGaps(0.001f, false);
        }
        // Shapes read as definitions get no layer colour here.
        if (!definitionMode)
            AddShapeColor(c, sub);
        sub->InvalidateAll();
        NoteOutlineOnly(element, sub);
        group->AddChild(subpaths[k].release(), false);
    }
}

void SVGTranslator::ReadPoly(const SvgElement &element, const XForm &parent, GroupShape *group,
                             const QColor &colour, bool closed)
{
    const QString points = element.attribute(QStringLiteral("points"));
    XForm xf;
    QColor c;
    if (!BeginElement(element, parent, colour, xf, c))
        return;
    QVector<double> numbers;
    SvgNumberReader reader(points);
    double v = 0;
    while (reader.Next(v))
        numbers.append(v);
    // Two points, that is four numbers, are the least that makes a line.
    if (numbers.size() < 4)
        return;
    auto path = std::make_unique<PathShape>();
    const Point2 firstPair{float(numbers[0]), float(numbers[1])};
    Point2 lastPair = firstPair;
    path->verts.Writable().append(PowerFactorVert(xf.Map(firstPair)));
    // A trailing unpaired number is ignored: with five values, the step at i = 4 would need a
    // sixth.
    for (int i = 2; i + 1 < numbers.size(); i += 2) {
        lastPair = Point2(float(numbers[i]), float(numbers[i + 1]));
        AddLine(lastPair, xf, *path);
    }
    if (path->prims.isEmpty() || path->verts.size() < 2 || !SoundPath(*path))
        return;
    if (!clipGeometry && !CoversArea(*path) && StrokeSetToNone(element))
        return; // a fill without area paints nothing
    AddShapeColor(c, path.get());
    // The comparison uses the written coordinates, before the transform. Only a closed shape gets
    // a line back to its start, but a list that repeats its first point is closed in either case.
    if (lastPair != firstPair) {
        if (closed)
            AppendOutlinePrim(*path, PRIM_LINE, path->verts.size() - 1, 0);
    } else if (path->verts.last().pos == path->verts.first().pos) {
        EndOnFirstVertex(*path);
    }
    path->InvalidateAll();
    NoteOutlineOnly(element, path.get());
    PlaceOrStore(element, path.release(), group);
}

// A coordinate or size attribute: 0 when absent or unreadable (an invalid value is
// ignored, and the initial value of these is 0).
static bool Coordinate(const SVGTranslator &t, const SvgElement &element, const char *name,
                       int axis, float &value)
{
    value = 0;
    if (element.attribute(QLatin1String(name)).trimmed().isEmpty())
        return true;
    if (!t.UserLength(element, name, axis, value))
        value = 0;
    return true;
}

// A radius of an ellipse or a rounded rectangle: -1 for "auto" (taken from the other), which
// is also what an absent, negative or unreadable one reads as.
static bool Radius(const SVGTranslator &t, const SvgElement &element, const char *name,
                   int axis, float &value)
{
    value = -1;
    const QString text = element.attribute(QLatin1String(name)).trimmed();
    if (text.isEmpty() || text == QLatin1String("auto"))
        return true;
    // Written as a negated test so that a NaN is rejected along with negative values.
    if (!t.UserLength(element, name, axis, value) || !(value >= 0))
        value = -1;
    return true;
}

void SVGTranslator::ReadCircle(const SvgElement &element, const XForm &parent,
                               GroupShape *group, const QColor &colour)
{
    XForm xf;
    QColor c;
    if (!BeginElement(element, parent, colour, xf, c))
        return;
    float cx = 0, cy = 0, r = 0;
    // A missing, zero, negative or NaN radius draws nothing.
    if (!UserLength(element, "r", 2, r) || !(r > 0))
        return;
    if (!Coordinate(*this, element, "cx", 0, cx) || !Coordinate(*this, element, "cy", 1, cy))
        return;
    auto e = new EllipseShape;
    e->radiusX = e->radiusY = r;
    // The ellipse is centred on its own origin, so the shift to the centre acts first and the
    // element's transform after it.
    PlaceParametric(element, e, XForm::Multiply(XForm::FromTranslation(Point2(cx, cy)), xf), c,
                    group);
}

void SVGTranslator::ReadEllipse(const SvgElement &element, const XForm &parent,
                                GroupShape *group, const QColor &colour)
{
    XForm xf;
    QColor c;
    if (!BeginElement(element, parent, colour, xf, c))
        return;
    float cx = 0, cy = 0;
    if (!Coordinate(*this, element, "cx", 0, cx) || !Coordinate(*this, element, "cy", 1, cy))
        return;
    float rx = -1, ry = -1;
    if (!Radius(*this, element, "rx", 0, rx) || !Radius(*this, element, "ry", 1, ry))
        return;
    // One missing radius takes the other's value: with only ry = 4 given, both become 4. With both
    // missing they stay at -1, and the test below rejects the element.
    if (rx < 0)
        rx = ry;
    if (ry < 0)
        ry = rx;
    if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry))
        return;
    auto e = new EllipseShape;
    e->radiusX = rx;
    e->radiusY = ry;
    PlaceParametric(element, e, XForm::Multiply(XForm::FromTranslation(Point2(cx, cy)), xf), c,
                    group);
}

void SVGTranslator::ReadRect(const SvgElement &element, const XForm &parent, GroupShape *group,
                             const QColor &colour)
{
    XForm xf;
    QColor c;
    if (!BeginElement(element, parent, colour, xf, c))
        return;
    float x = 0, y = 0, w = 0, h = 0;
    if (!Coordinate(*this, element, "x", 0, x) || !Coordinate(*this, element, "y", 1, y)
        || !Coordinate(*this, element, "width", 0, w)
        || !Coordinate(*this, element, "height", 1, h))
        return;
    float rx = -1, ry = -1;
    if (!Radius(*this, element, "rx", 0, rx))
        rx = -1;
    if (!Radius(*this, element, "ry", 1, ry))
        ry = -1;
    // Two missing radii mean square corners; a single missing one copies the other.
    if (rx < 0 && ry < 0)
        rx = ry = 0;
    else if (rx < 0)
        rx = ry;
    else if (ry < 0)
        ry = rx;
    if (!(w > 0) || !(h > 0))
        return; // a rectangle without area is not drawn
    // Each radius is limited to half its side, and this can make equal radii differ: a 10 by 4
    // rectangle with radius 5 ends up with 5 and 2, and takes the outline route below.
    rx = std::min(rx, std::max(w, 0.0f) / 2);
    ry = std::min(ry, std::max(h, 0.0f) / 2);
    // RectShape holds a single corner radius, so it can only stand for equal ones. The tolerance
    // is relative to the larger radius.
    if (std::fabs(rx - ry) > 1e-6f * std::max(rx, ry) && w > 0 && h > 0) {
        // Corners of two radii: an outline of lines and quarter ellipses.
        const float k = 0.55228475f;
        auto path = std::make_unique<PathShape>();
        const Point2 start(x + rx, y);
        path->verts.Writable().append(PowerFactorVert(xf.Map(start)));
        const float x1 = x + w, y1 = y + h;
        // The outline runs from the left end of the top edge through each side and corner in turn.
        // If the radii use up a whole side, its line has no length and AddLine drops it when both
        // ends map to the same point.
        AddLine(Point2(x1 - rx, y), xf, *path);
        AddCubic(Point2(x1 - rx + k * rx, y), Point2(x1, y + ry - k * ry), Point2(x1, y + ry), xf,
                 *path);
        AddLine(Point2(x1, y1 - ry), xf, *path);
        AddCubic(Point2(x1, y1 - ry + k * ry), Point2(x1 - rx + k * rx, y1), Point2(x1 - rx, y1),
                 xf, *path);
        AddLine(Point2(x + rx, y1), xf, *path);
        AddCubic(Point2(x + rx - k * rx, y1), Point2(x, y1 - ry + k * ry), Point2(x, y1 - ry), xf,
                 *path);
        AddLine(Point2(x, y + ry), xf, *path);
        AddCubic(Point2(x, y + ry - k * ry), Point2(x + rx - k * rx, y), start, xf, *path);
        // The last corner ends at start, so it maps to the same position as vertex 0 and the
        // duplicate is closed onto it.
        if (path->verts.size() > 1 && path->verts.last().pos == path->verts.first().pos)
            EndOnFirstVertex(*path);
        if (!SoundPath(*path))
            return;
        AddShapeColor(c, path.get());
        path->InvalidateAll();
        NoteOutlineOnly(element, path.get());
        PlaceOrStore(element, path.release(), group);
        return;
    }
    auto r = new RectShape;
    r->halfWidth = w / 2;
    r->halfHeight = h / 2;
    // Both radii are equal to within the tolerance here, so either would serve.
    r->cornerRadius = rx;
    PlaceParametric(element, r,
                    XForm::Multiply(XForm::FromTranslation(Point2(x + w / 2, y + h / 2)), xf), c,
                    group);
}

void SVGTranslator::ReadLine(const SvgElement &element, const XForm &parent, GroupShape *group,
                             const QColor &colour)
{
    XForm xf;
    QColor c;
    if (!BeginElement(element, parent, colour, xf, c))
        return;
    // Checked before the coordinates are read, as the stroke is all that could make a line
    // visible. A clip keeps it regardless.
    if (!clipGeometry && StrokeSetToNone(element))
        return; // a line has no fill
    float v[4];
    const char *names[4] = {"x1", "y1", "x2", "y2"};
    // The remainder gives axis 0 for x1 and x2 and axis 1 for y1 and y2.
    for (int i = 0; i < 4; ++i)
        if (!Coordinate(*this, element, names[i], i % 2, v[i]))
            return;
    auto path = std::make_unique<PathShape>();
    // Both vertices are appended directly instead of through AddLine, which would drop the second
    // when the ends coincide and leave the prim below pointing at a vertex that isn't there.
    path->verts.Writable().append(PowerFactorVert(xf.Map(Point2(v[0], v[1]))));
    path->verts.Writable().append(PowerFactorVert(xf.Map(Point2(v[2], v[3]))));
    AppendOutlinePrim(*path, PRIM_LINE, 0, 1);
    if (!SoundPath(*path))
        return;
    AddShapeColor(c, path.get());
    path->InvalidateAll();
    PlaceOrStore(element, path.release(), group);
}
