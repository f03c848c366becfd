/*
 * Turns line, circle, arc, ellipse and polyline entities into shapes. A reader first gathers group
 * codes into locals, several of them marking required values as bits in `have`, and gives up
 * before BeginShape when the entity is incomplete or hidden. Once BeginShape has run, every way
 * out passes through EndShape, whose second argument says whether the shape came out usable. Paths
 * grow at their end: a vertex is appended, then a primitive that names vertices by index, so the
 * start vertex must exist before a segment is added. Arcs become cubics in ArcToCubics and reach
 * the path through AppendPieces.
 */
#include "translators/dxf/DXFTranslator.h"

#include "core/geometry/Arcs.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"
#include "translators/dxf/DxfLimits.h"
#include "translators/dxf/DxfValues_p.h"

#include <QDebug>

#include <cmath>

namespace {

constexpr float kDegree = 0.017453292f;

bool PointsWithin(const Point2 &a, const Point2 &b, float tolerance)
{
    return Point2::Length(a - b) <= tolerance;
}

void AppendVertex(PathShape &path, const Point2 &p)
{
    path.verts.Writable().append(PowerFactorVert(p));
}

// Joins the two newest vertices, so the path must hold at least two by now; with one, the start
// index would be -1.
void AppendLine(PathShape &path)
{
    const int n = path.verts.size();
    AppendOutlinePrim(path, PRIM_LINE, n - 2, n - 1);
}

// Cubic pieces (four points each) continuing from the path's last vertex.
void AppendPieces(PathShape &path, const QVector<Point2> &pieces)
{
    // Point 0 of a piece is not read: it is taken to be the path's last vertex, whose outgoing
    // handle is set instead. Eight points thus add two vertices and two cubics. An empty list
    // leaves the path alone, but with pieces present the path needs a vertex already.
    for (int i = 0; i + 3 < pieces.size(); i += 4) {
        QVector<Vert> &vs = path.verts.Writable();
        vs.last().out = pieces[i + 1];
        Vert v = PowerFactorVert(pieces[i + 3]);
        v.in = pieces[i + 2];
        vs.append(v);
        AppendOutlinePrim(path, PRIM_CUBIC, vs.size() - 2, vs.size() - 1);
    }
}

// The last vertex, when it lies on vertex 0, becomes vertex 0.
void WeldEnds(PathShape &path)
{
    // The tolerance absorbs float rounding between a computed end and the start. A path without
    // primitives is left as it is, since there is no segment whose end could be moved to vertex 0.
    if (path.prims.isEmpty() || path.verts.size() < 2
        || !PointsWithin(path.verts.last().pos, path.verts.first().pos, 1e-4f))
        return;
    EndOnFirstVertex(path);
}

} // namespace

// Appends the arc from p1 to p2, or a straight line where no usable arc exists. The path must
// already end on p1, and p2 is appended here, so callers must not add it themselves. `mirrored`
// says that the points were already flipped in x.
void DXFTranslator::AddBulgeArc(const Point2 &p1, const Point2 &p2, float bulge, PathShape &path,
                                bool mirrored)
{
    const double c = std::hypot(double(p1.x) - p2.x, double(p1.y) - p2.y);
    const double h = c / 2;
    // The bulge is the arc's height over half its chord. With ends (0,0) and (2,0) and bulge 0.5,
    // h is 1, s is 0.5 and the radius below is (0.25 + 1) / 1 = 1.25.
    const double s = std::fabs(double(bulge)) * h;
    QVector<Point2> pieces;
    // Coincident ends have no arc: their radius would be 0 / 0.
    if (c > 1e-9 && s > 1e-12 && std::isfinite(s)) {
        const double mx = (double(p1.x) + p2.x) / 2, my = (double(p1.y) + p2.y) / 2;
        const double nx = (p1.x - mx) / h, ny = (p1.y - my) / h;
        const double r = (s * s + h * h) / (2 * s);
        // Flipping x reverses the direction of turn, so on a mirrored entity a negative bulge runs
        // counter-clockwise.
        const bool clockwise = (bulge < 0) != mirrored;
        // The centre lies r - s from the chord's midpoint, 0.75 in the example above, which puts
        // it at (1, 0.75). For a bulge beyond 1 the height exceeds the half chord, r - s turns
        // negative and the centre crosses the chord, giving more than a half circle.
        const double k = clockwise ? -(r - s) : (r - s);
        const double cx = mx + k * ny, cy = my - k * nx;
        const double a1 = std::atan2(p1.y - cy, p1.x - cx);
        const double a2 = std::atan2(p2.y - cy, p2.x - cx);
        double sweep = a2 - a1;
        // The difference of two atan2 results may have the wrong sign for the turn wanted. A half
        // circle from angle pi to angle 0 gives -pi; counter-clockwise it becomes +pi.
        if (clockwise && sweep >= 0)
            sweep -= 2 * M_PI;
        else if (!clockwise && sweep <= 0)
            sweep += 2 * M_PI;
        // A nearly flat arc has a huge radius that would lose its precision as a float, so it is
        // left without pieces and drawn as a line.
        if (std::isfinite(r) && r < 1e30)
            ArcToCubics(Point2(float(cx), float(cy)), float(r), float(a1), float(a1 + sweep),
                        pieces);
    }
    // Reached for coincident ends, a flat bulge, a non-finite value or an empty result of the
    // conversion. The vertex is still added, which keeps the callers' outline connected.
    if (pieces.size() < 4) {
        AppendVertex(path, p2);
        AppendLine(path);
        return;
    }
    pieces.first() = p1;
    // The computed end differs from p2 by rounding; the exact point lets the next segment, or the
    // weld on vertex 0, meet it.
    pieces.last() = p2;
    AppendPieces(path, pieces);
}

// Draws the line solid, or as one path holding a separate two-vertex segment for each dash when
// its line type has a usable pattern.
void DXFTranslator::ReadLineEntity()
{
    QString typeName;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, typeScale = 1.0;
    int have = 0;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 6: typeName = QString::fromUtf8(value); break;
        case 10: x1 = DxfDouble(value); have |= 1; break;
        case 20: y1 = DxfDouble(value); have |= 2; break;
        case 11: x2 = DxfDouble(value); have |= 4; break;
        case 21: y2 = DxfDouble(value); have |= 8; break;
        case 30: case 31: break;
        case 48: typeScale = DxfDouble(value); break;
        default: ApplyCommonCode(code, value); break;
        }
    }
    // The four bits stand for both coordinates of both ends; a line lacking one of them is
    // dropped.
    if (have != 15 || !entityVisible)
        return;
    const double ax = X(x1), ay = Y(y1), bx = X(x2), by = Y(y2);
    const double length = std::hypot(bx - ax, by - ay);
    // Written as a negated comparison so that a NaN length is rejected too. The length is a
    // divisor further down.
    if (!(length >= 1e-4))
        return;
    auto *path = new PathShape;
    BeginShape(path);

    const DxfLineType *type = nullptr;
    if (!typeName.isEmpty()) {
        // Names are compared in upper case. A type counts only if some element is a dash longer
        // than 0.01, which also guarantees that the walk over a partial pattern below comes to an
        // end.
        const auto it = lineTypes.find(typeName.toUpper());
        if (it != lineTypes.end())
            for (float w : it->second.elements)
                if (w > 0.01f) {
                    type = &it->second;
                    break;
                }
    }
    const double pattern = type ? double(type->patternLength) * unitScale * typeScale : 0.0;
    // Number of pattern repeats along the line, as a fraction. A length of 2 with the elements 0.5
    // and -0.25 (pattern 0.75, scales 1) gives 2.67: two whole rounds and a partial one.
    const double reps = pattern > 0 ? length / pattern : 0.0;
    // A pattern that would cut the line into more dashes than the cap (a tiny or non-positive
    // line type scale among them) draws it solid.
    const bool dashed = type && std::isfinite(reps) && reps > 0
                        && (reps + 1) * double(type->elements.size()) <= double(dashLimit);
    if (!dashed) {
        AppendVertex(*path, Point2(float(ax), float(ay)));
        AppendVertex(*path, Point2(float(bx), float(by)));
        AppendLine(*path);
        EndShape(path, true);
        return;
    }
    const double dx = (bx - ax) / length, dy = (by - ay) / length;
    double wx = ax, wy = ay;
    auto dash = [&](double ex, double ey) {
        AppendVertex(*path, Point2(float(wx), float(wy)));
        AppendVertex(*path, Point2(float(ex), float(ey)));
        AppendLine(*path);
    };
    const std::vector<float> &elements = type->elements;
    const int n = int(reps);
    for (int r = 0; r < n; ++r)
        for (float w : elements) {
            const double step = double(unitScale) * std::fabs(double(w)) * typeScale;
            // Positive elements draw, negative ones only move the pen, and a zero element adds a
            // segment of no length, a dot.
            if (w >= 0)
                dash(wx + dx * step, wy + dy * step);
            wx += dx * step;
            wy += dy * step;
        }
    if (reps > double(n)) {
        // Continues from the whole rounds: in the example 1.5 is covered, and the next dash of 0.5
        // reaches the length of 2.
        double distance = double(unitScale) * (n * double(type->patternLength)) * typeScale;
        // Some element is longer than 0.01, so the distance grows each round.
        for (size_t i = 0;; i = (i + 1) % elements.size()) {
            const float w = elements[i];
            const double step = double(unitScale) * std::fabs(double(w)) * typeScale;
            distance += step;
            if (distance >= length) {
                // The last dash is cut off exactly at the line's end; a gap that reaches the end
                // draws nothing.
                if (w > 0)
                    dash(bx, by);
                break;
            }
            if (w >= 0)
                dash(wx + dx * step, wy + dy * step);
            wx += dx * step;
            wy += dy * step;
        }
    }
    EndShape(path, true);
}

void DXFTranslator::ReadCircle()
{
    double x = 0, y = 0, radius = 0, z = 1;
    int have = 0;
    bool geometry = false;
    int code = 0;
    QByteArray value;
    while (NextGeometryPair(code, value, geometry)) {
        switch (code) {
        case 10: x = DxfDouble(value); have |= 1; break;
        case 20: y = DxfDouble(value); have |= 2; break;
        case 40: radius = Len(DxfDouble(value)); have |= 4; break;
        case 230: z = DxfDouble(value); break;
        default: ApplyCommonCode(code, value); break;
        }
    }
    // The radius test is negated to catch NaN as well as radii too small to draw.
    if (have != 7 || !(radius >= 1e-5) || !entityVisible)
        return;
    auto *ellipse = new EllipseShape;
    BeginShape(ellipse);
    ellipse->radiusX = ellipse->radiusY = float(radius);
    // The sign flip applies to the coordinate as read from the file, before X() maps it into the
    // drawing.
    ellipse->Translate(Point2(float(X(z < 0 ? -x : x)), float(Y(y))));
    EndShape(ellipse, true);
}

void DXFTranslator::ReadArc()
{
    double x = 0, y = 0, radius = 0, z = 1;
    float start = 0, end = 0;
    int have = 0;
    bool geometry = false;
    int code = 0;
    QByteArray value;
    while (NextGeometryPair(code, value, geometry)) {
        switch (code) {
        case 10: x = DxfDouble(value); have |= 1; break;
        case 20: y = DxfDouble(value); have |= 2; break;
        case 40: radius = Len(DxfDouble(value)); have |= 4; break;
        case 50: start = DxfFloat(value); have |= 8; break;
        case 51: end = DxfFloat(value); have |= 16; break;
        case 230: z = DxfDouble(value); break;
        default: ApplyCommonCode(code, value); break;
        }
    }
    qCDebug(lcKerfXpert) << "ARC fields:" << have << "point:" << x << y << "rad:" << radius << "ext:" << z;
    // Centre, radius and both angles are required; an arc has no default for any of them here.
    if (have != 31 || !entityVisible)
        return;
    // Mirroring in x sends an angle t to 180 - t and reverses the direction, so the two ends also
    // change places to keep the sweep counter-clockwise. 350 to 10 becomes 170 to -170, which the
    // step below turns into 170 to 190.
    if (z < 0) {
        x = -x;
        const float s = start;
        start = 180.0f - end;
        end = 180.0f - s;
    }
    const Point2 centre(float(unitScale) * float(x - extMinX),
                        float(unitScale) * float(y - extMinY));
    // The sweep must run upwards: 350 to 10 is taken as 350 to 370.
    if (end < start)
        end += 360.0f;
    QVector<Point2> pieces;
    ArcToCubics(centre, float(radius), start * kDegree, end * kDegree, pieces);
    auto *path = new PathShape;
    BeginShape(path);
    if (!pieces.isEmpty()) {
        // AppendPieces continues from an existing vertex, so the arc's start goes in first.
        AppendVertex(*path, pieces.first());
        AppendPieces(*path, pieces);
    }
    EndShape(path, path->verts.size() >= 2);
}

// A whole ellipse becomes an EllipseShape and a partial one a path of cubics; both are built
// around the origin along x, then rotated and moved to the centre.
void DXFTranslator::ReadEllipse()
{
    double x = 0, y = 0, mx = 0, my = 0, z = 1;
    float ratio = 1, start = 0, end = 0;
    int have = 0;
    bool geometry = false;
    int code = 0;
    QByteArray value;
    while (NextGeometryPair(code, value, geometry)) {
        switch (code) {
        case 10: x = X(DxfDouble(value)); have |= 1; break;
        case 20: y = Y(DxfDouble(value)); have |= 2; break;
        case 11: mx = Len(DxfDouble(value)); have |= 4; break;
        // The y part of the major axis sets no bit: when it is missing the axis lies along x.
        case 21: my = Len(DxfDouble(value)); break;
        case 40: ratio = DxfFloat(value); have |= 8; break;
        case 41: start = DxfFloat(value); break;
        case 42: end = DxfFloat(value); break;
        case 230: z = DxfDouble(value); break;
        default: ApplyCommonCode(code, value); break;
        }
    }
    if (have != 15 || !entityVisible)
        return;
    // Missing parameters leave start and end at 0, which counts as whole. Floats near 6.28 lie
    // much further apart than 1e-12, so the second test accepts just the float 6.2831855 itself.
    const bool whole = std::fabs(end - start) < 1e-12f
                       || (std::fabs(start) < 1e-12f && std::fabs(end - 6.2831855f) < 1e-12f);
    if (z < 0)
        my = -my;
    XForm xf;
    XForm::Rotate(xf, float(std::atan2(-my, mx)));
    if (z < 0)
        XForm::ScaleXY(xf, 1.0f, -1.0f);
    const float major = float(std::hypot(mx, my));
    const Point2 centre{float(x), float(y)};
    if (whole) {
        auto *ellipse = new EllipseShape;
        BeginShape(ellipse);
        ellipse->SetXForm(xf);
        ellipse->radiusX = major;
        ellipse->radiusY = major * ratio;
        ellipse->Translate(centre);
        EndShape(ellipse, true);
        return;
    }
    auto *path = new PathShape;
    BeginShape(path);
    path->SetXForm(xf);
    path->Translate(centre);
    if (end < start)
        end += 6.2831855f;
    QVector<Point2> pieces;
    ArcToCubics(Point2(0, 0), major, start, end, pieces);
    // The limits are parameters of the ellipse, not angles as seen from its centre, so the arc is
    // cut from a circle of the major radius and then squashed. With radius 10 and ratio 0.5 the
    // point at a quarter turn goes from (0,10) to (0,5).
    for (Point2 &p : pieces)
        p.y *= ratio;
    if (!pieces.isEmpty()) {
        AppendVertex(*path, pieces.first());
        AppendPieces(*path, pieces);
    }
    EndShape(path, path->verts.size() > 1);
}

// Vertices have no end mark, so one is stored when the next code shows that it is complete. The
// code is peeked at, not read, and the 0 that starts the next entity stays unread for the caller.
void DXFTranslator::ReadLwPolyline()
{
    struct Point { double x, y; float bulge; };
    std::vector<Point> points;
    int flags = 0;
    double z = 1, x = 0, y = 0;
    float bulge = 0;
    bool geometry = false, pending = false;
    int code = 0;
    QByteArray value;
    while (PeekCode(code)) {
        // A vertex begins with 10, so another 10 or a lower code ends the one before. For 10, 20,
        // 42, 10, 20, 0 the first vertex is stored at the second 10 and the second at the 0. The
        // bulge is reset because straight segments may omit it.
        if (geometry && code <= 10 && pending) {
            points.push_back({x, y, bulge});
            bulge = 0;
            pending = false;
        }
        if (code == 0 || !ReadPair(code, value))
            break;
        if (code == 10)
            geometry = true;
        // Before the first 10 the codes describe the whole entity; afterwards a layer or colour
        // code is no longer applied.
        if (!geometry) {
            switch (code) {
            case 70: flags = DxfInt(value); break;
            case 230: z = DxfDouble(value); break;
            case 38: case 210: case 220: break;
            default: ApplyCommonCode(code, value); break;
            }
            continue;
        }
        switch (code) {
        case 10: x = DxfDouble(value); pending = true; break;
        case 20: y = DxfDouble(value); pending = true; break;
        case 42: bulge = DxfFloat(value); pending = true; break;
        case 230: z = DxfDouble(value); break;
        default: break;
        }
    }
    if (points.size() < 2 || !entityVisible)
        return;
    const bool mirrored = z < 0;
    std::vector<Point2> at;
    at.reserve(points.size());
    for (const Point &p : points)
        at.emplace_back(float(X(mirrored ? -p.x : p.x)), float(Y(p.y)));
    auto *path = new PathShape;
    BeginShape(path);
    AppendVertex(*path, at[0]);
    for (size_t i = 1; i < at.size(); ++i) {
        // A vertex's bulge shapes the segment that leaves it, hence the index i - 1; the last
        // vertex's bulge serves the closing segment.
        if (std::fabs(points[i - 1].bulge) > 1e-7f) {
            AddBulgeArc(at[i - 1], at[i], points[i - 1].bulge, *path, mirrored);
        } else {
            AppendVertex(*path, at[i]);
            AppendLine(*path);
        }
    }
    if (flags & 1) {
        const float last = points.back().bulge;
        if (std::fabs(last) > 1e-7f) {
            AddBulgeArc(path->verts.last().pos, path->verts.first().pos, last, *path, mirrored);
        } else if (!PointsWithin(path->verts.last().pos, path->verts.first().pos, 1e-4f)) {
            // Closes onto index 0 without a new vertex. Ends that already coincide need no segment
            // and are merged by WeldEnds.
            AppendOutlinePrim(*path, PRIM_LINE, path->verts.size() - 1, 0);
        }
    }
    WeldEnds(*path);
    EndShape(path, path->verts.size() > 1);
}

// Reads a header followed by VERTEX records up to SEQEND, then builds either an outline with
// bulges or the edges of a polyface mesh.
void DXFTranslator::ReadPolyline()
{
    struct Vertex
    {
        double x = 0, y = 0, bulge = 0;
        int flags = 0, present = 0, faceMask = 0, faceCount = 0;
        int face[4] = {0, 0, 0, 0};
    };
    int flags = 0;
    double z = 1;
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 70: flags = DxfInt(value); break;
        case 230: z = DxfDouble(value); break;
        case 210: case 220: break;
        default: ApplyCommonCode(code, value); break;
        }
    }
    const bool mirrored = z < 0;
    std::vector<Vertex> records;
    Vertex vertex;
    bool inVertex = false;
    // Stores the record in progress once its codes are complete, since the mirroring and mapping
    // may be applied just once. Tiny bulges become exactly 0, which the later tests for != 0 rely
    // on. Records with neither coordinates, bulge nor face indices are dropped.
    auto finish = [&]() {
        if (!inVertex || (vertex.present == 0 && vertex.faceCount == 0))
            return;
        vertex.x = X(mirrored ? -vertex.x : vertex.x);
        vertex.y = Y(vertex.y);
        if (std::fabs(vertex.bulge) < 1e-5)
            vertex.bulge = 0;
        records.push_back(vertex);
    };
    while (PeekCode(code)) {
        // The position is kept before the read so that an entity other than SEQEND can be handed
        // back unread.
        const qint64 mark = Mark();
        if (!ReadPair(code, value))
            break;
        if (code == 0) {
            finish();
            if (value == "VERTEX") {
                vertex = Vertex();
                inVertex = true;
                continue;
            }
            if (value != "SEQEND")
                Rewind(mark); // a polyline without its SEQEND ends at the next entity
            break;
        }
        if (!inVertex)
            continue;
        switch (code) {
        case 10: vertex.x = DxfDouble(value); vertex.present |= 1; break;
        case 20: vertex.y = DxfDouble(value); vertex.present |= 2; break;
        case 42: vertex.bulge = DxfFloat(value); vertex.present |= 4; break;
        case 70: vertex.flags = DxfInt(value); break;
        case 71: case 72: case 73: case 74:
            vertex.face[code - 71] = DxfInt(value);
            vertex.faceMask |= 1 << (code - 71);
            vertex.faceCount = qMin(vertex.faceCount + 1, 4);
            break;
        default: break;
        }
    }
    const bool polyface = flags & 64;
    qCDebug(lcKerfXpert) << (polyface ? "POLYFACE MESH" : "POLYLINE");
    if (!entityVisible)
        return;
    auto *path = new PathShape;
    BeginShape(path);
    const Vertex *previous = nullptr;
    for (const Vertex &r : records) {
        if (r.flags & 16)
            continue;
        const Point2 p(float(r.x), float(r.y));
        AppendVertex(*path, p);
        if (!polyface) {
            if (path->verts.size() >= 2) {
                // `previous` is set here, because two path vertices mean that an earlier record
                // was added.
                if (previous->bulge != 0) {
                    // AddBulgeArc appends p itself, so the copy just added has to go first.
                    path->verts.removeLast();
                    AddBulgeArc(Point2(float(previous->x), float(previous->y)), p,
                                float(previous->bulge), *path, mirrored);
                } else {
                    AppendLine(*path);
                }
            }
        } else {
            int edges = 0;
            // The mask shows which of the four indices were given: two make one edge, three a
            // triangle, four a quad. Other combinations draw nothing, which also keeps the modulo
            // below away from a zero count.
            switch (r.faceMask) {
            case 3: edges = 1; break;
            case 7: edges = 3; break;
            case 15: edges = 4; break;
            default: break;
            }
            const int count = path->verts.size();
            for (int i = 0; i < edges; ++i) {
                const int from = r.face[i], to = r.face[(i + 1) % r.faceCount];
                // Indices count from 1, and a negative one hides the edge that starts there. A
                // face 1, 2, -3, 4 draws 1-2, 2-3 and 4-1; the sign is dropped for the edge's end,
                // as it concerns the next edge.
                if (from <= 0)
                    continue;
                const int a = from - 1, b = std::abs(to) - 1;
                // Indices that name no vertex are left out.
                if (a >= count || b < 0 || b >= count)
                    continue;
                AppendOutlinePrim(*path, PRIM_LINE, a, b);
            }
        }
        previous = &r;
    }
    if (!polyface && (flags & 1) && path->verts.size() >= 2) {
        if (previous && previous->bulge != 0)
            AddBulgeArc(path->verts.last().pos, path->verts.first().pos, float(previous->bulge),
                        *path, mirrored);
        else if (!PointsWithin(path->verts.last().pos, path->verts.first().pos, 1e-4f))
            AppendOutlinePrim(*path, PRIM_LINE, path->verts.size() - 1, 0);
    }
    // A mesh's last vertex is a face record: its edges are not welded.
    if (!polyface)
        WeldEnds(*path);
    const bool keep = path->verts.size() > 1 && !path->prims.isEmpty();
    if (keep && polyface)
        path->Rebuild();
    EndShape(path, keep);
}
