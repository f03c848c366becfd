/*
 * Reads SVG path data into vertices and prims. ParseSvgPathData takes one command at a time
 * through a number reader, turns relative values into absolute points and hands them to Builder,
 * which keeps the current vertex and the start of the subpath. Quadratic curves and arcs are
 * converted to cubics on the way. Work happens on local lists that begin with the path's existing
 * content and are written back at the end, after a fault as well, so whatever was read before the
 * fault is kept.
 */
#include "geometry/vector/SvgPathData.h"

#include "core/geometry/Arcs.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/SvgValues.h"

#include <QVarLengthArray>

#include <cmath>

namespace {

// Append gives this value to both handles of a new vertex; only a cubic or a closing join replaces
// it.
const Point2 kNoHandle(1.0f, 0.0f);
constexpr double kPi = 3.14159265358979323846;

bool Finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Lists that hold a short path's records in place, so that the path's own lists are made
// once, at their final size.
using VertList = QVarLengthArray<Vert, 64>;
using PrimList = QVarLengthArray<Prim, 64>;

// Appends prims to the vertex and prim lists, one run per subpath. Sums and derived points
// can leave the float range: a command with a point that is not finite adds nothing and
// answers false.
class Builder
{
public:
    // The lists may already hold prims: indices come from the list size, so new runs follow the
    // old ones without renumbering.
    Builder(VertList &v, PrimList &p) : vs(v), ps(p) {}

    bool MoveTo(const Point2 &p)
    {
        if (!Finite(p))
            return false;
        // A move right after a move leaves no lone vertex behind.
        if (cur >= 0 && cur == vs.size() - 1 && !used)
            vs.removeLast();
        cur = Append(p);
        start = cur;
        used = false;
        pos = startPos = p;
        return true;
    }
    bool LineTo(const Point2 &p)
    {
        if (!Finite(p))
            return false;
        Ensure();
        const int v = Append(p);
        Add(PRIM_LINE, cur, v);
        cur = v;
        pos = p;
        return true;
    }
    bool CubicTo(const Point2 &c1, const Point2 &c2, const Point2 &p)
    {
        // All three points are checked before the first write, so a refused cubic cannot leave a
        // changed handle on the current vertex.
        if (!Finite(c1) || !Finite(c2) || !Finite(p))
            return false;
        Ensure();
        // The handle leaving the old vertex and the one arriving at the new vertex are stored on
        // the vertices, so neighbouring prims share a vertex without disturbing each other.
        vs[cur].out = c1;
        const int v = Append(p);
        vs[v].in = c2;
        Add(PRIM_CUBIC, cur, v);
        cur = v;
        pos = p;
        return true;
    }
    void Close()
    {
        if (cur < 0 || !used || cur == start) {
            pos = startPos;
            cur = -1;
            return;
        }
        // "M0 0 L10 0 L10 10 L0 0 z" and "M0 0 L10 0 L10 10 z" both end with three vertices and
        // three prims: the first drops its repeated corner, the second gains a closing line. The
        // comparison is exact, so a tiny gap gets a line of its own.
        if (vs[cur].pos == vs[start].pos) {
            // The last prim already ends there: end it on the first vertex itself.
            vs[start].in = vs[cur].in;
            ps.last().end = start;
            vs.removeLast();
        } else {
            Add(PRIM_LINE, cur, start);
        }
        pos = startPos;
        cur = -1; // a drawing command after "z" starts a fresh vertex here
    }
    // Drops a move that drew nothing at the end.
    void Finish()
    {
        if (cur >= 0 && cur == vs.size() - 1 && !used)
            vs.removeLast();
    }
    // Kept apart from cur, which falls back to -1 after each close although the data has long had
    // its first move.
    bool HasStart() const { return hasStart; }
    void SetStarted() { hasStart = true; }

    Point2 pos;
    Point2 startPos;

private:
    int Append(const Point2 &p)
    {
        Vert v;
        v.pos = p;
        v.out = v.in = kNoHandle;
        v.flag = 0;
        vs.append(v);
        return vs.size() - 1;
    }
    void Add(int kind, int a, int b)
    {
        Prim p;
        p.kind = kind;
        p.start = a;
        p.end = b;
        ps.append(p);
        used = true;
    }
    void Ensure()
    {
        // After "z" there is no current vertex, so a line or cubic begins a new run at pos, which
        // Close has set to the start of the closed subpath.
        if (cur < 0) {
            cur = Append(pos);
            start = cur;
            startPos = pos;
            used = false;
        }
    }

    VertList &vs;
    PrimList &ps;
    int cur = -1;
    int start = -1;
    bool used = false;
    bool hasStart = false;
};

// The elliptical arc from p0 to p1 as cubics (endpoint form of the SVG arc); false, adding
// nothing, when a point of it is not finite.
bool ArcTo(Builder &b, const Point2 &p0, double rx, double ry, double angleDeg, bool large,
           bool sweep, const Point2 &p1)
{
    if (!Finite(p1))
        return false;
    // Equal end points draw nothing, and that counts as success.
    if (p0 == p1)
        return true;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0.0 || ry == 0.0)
        return b.LineTo(p1);
    const double phi = angleDeg * kPi / 180.0, c = std::cos(phi), s = std::sin(phi);
    const double hx = (p0.x - p1.x) / 2.0, hy = (p0.y - p1.y) / 2.0;
    // Half the chord, turned into the axes of the ellipse, so that the steps below can ignore the
    // rotation.
    const double x1 = c * hx + s * hy, y1 = -s * hx + c * hy;
    // Radii too small for the chord grow until the arc just spans it.
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // For a chord of 20 and both radii 5, lambda is 100 / 25 = 4 and the radii double to 10.
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // For radii that were just enlarged the numerator is zero up to rounding; the clamp keeps a
    // slightly negative value out of the square root.
    double k = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two ellipses pass through both points, and the sign of k picks the centre. From (0, 0) to
    // (10, 0) with radii 10 and sweep set, the small arc has its centre at (5, 8.66) and the large
    // one at (5, -8.66).
    if (large == sweep)
        k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (p0.x + p1.x) / 2.0;
    const double cy = s * cx1 + c * cy1 + (p0.y + p1.y) / 2.0;
    const double a0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    const double a1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    // The difference of two atan2 results can have the wrong sign for the direction. The large arc
    // of that example runs from 120 to 60 degrees, so -60 becomes 300.
    double sweepAngle = a1 - a0;
    if (sweep && sweepAngle < 0)
        sweepAngle += 2 * kPi;
    else if (!sweep && sweepAngle > 0)
        sweepAngle -= 2 * kPi;

    // Cubics of the unit circle, mapped onto the ellipse (the list keeps its room between arcs).
    static thread_local QVector<Point2> pts;
    pts.clear();
    // Angles that are not finite count as no pieces, and the arc becomes a straight line.
    const int pieces = std::isfinite(a0) && std::isfinite(sweepAngle)
                           ? ArcToCubics(Point2(0, 0), 1.0f, float(a0), float(a0 + sweepAngle), pts)
                           : 0;
    if (pieces <= 0)
        return b.LineTo(p1);
    auto map = [&](const Point2 &u) {
        const double x = rx * u.x, y = ry * u.y;
        return Point2(float(c * x - s * y + cx), float(s * x + c * y + cy));
    };
    QVarLengthArray<Point2, 48> cubics; // c1, c2 and end of each cubic
    cubics.reserve(pieces * 3);
    for (int i = 0; i < pieces; ++i) {
        // Each cubic takes four points in the list; the first repeats the end of the one before
        // and is left out.
        const Point2 *q = pts.constData() + i * 4;
        cubics.append(map(q[1]));
        cubics.append(map(q[2]));
        // The last cubic ends on p1 itself and not on its computed image, because Close compares
        // positions exactly.
        cubics.append(i == pieces - 1 ? p1 : map(q[3]));
    }
    // The whole arc is tested before its first cubic is added, so the results of CubicTo below
    // need no check.
    for (const Point2 &p : cubics)
        if (!Finite(p))
            return false;
    for (int i = 0; i < cubics.size(); i += 3)
        b.CubicTo(cubics[i], cubics[i + 1], cubics[i + 2]);
    return true;
}

} // namespace

bool ParseSvgPathData(const QString &d, PathShape &path, QString *error)
{
    VertList vs;
    PrimList ps;
    vs.append(path.verts.Data().constData(), path.verts.size());
    ps.append(path.prims.Data().constData(), path.prims.size());
    Builder b(vs, ps);
    SvgNumberReader r(d);
    QChar cmd;
    QChar prev;           // the previous command, for the reflected controls of S and T
    Point2 lastControl;   // its last control point
    QString fault;

    auto read = [&](int n, double *v) {
        for (int i = 0; i < n; ++i)
            if (!r.Next(v[i]))
                return false;
        return true;
    };
    // A flag is a single character and may touch what follows: in "a5 5 0 0110 0" the flags are 0
    // and 1 and the end point is (10, 0). The number reader would take "0110" as one value.
    auto flag = [&](bool &f) {
        r.SkipSeparators(true);
        const QChar ch = r.Peek();
        if (ch != QLatin1Char('0') && ch != QLatin1Char('1'))
            return false;
        f = ch == QLatin1Char('1');
        r.SetPosition(r.Position() + 1);
        return true;
    };

    r.SkipSeparators(false);
    while (!r.AtEnd()) {
        const QChar ch = r.Peek();
        // Without a new letter the previous command repeats. Data that begins with a number, or
        // has one right after "z", has nothing to repeat.
        if (ch.isLetter()) {
            cmd = ch;
            r.SetPosition(r.Position() + 1);
        } else if (cmd.isNull() || cmd == QLatin1Char('z') || cmd == QLatin1Char('Z')) {
            fault = QStringLiteral("expected a command");
            break;
        }
        const QChar lower = cmd.toLower();
        const bool rel = cmd.isLower();
        const Point2 o = rel ? b.pos : Point2(0, 0);
        if (lower != QLatin1Char('m') && lower != QLatin1Char('z') && !b.HasStart()) {
            fault = QStringLiteral("the data does not start with a move");
            break;
        }
        double v[7];
        bool ok = true;
        bool placed = true; // every point of the command is finite
        if (lower == QLatin1Char('z')) {
            b.Close();
        } else if (lower == QLatin1Char('m')) {
            if ((ok = read(2, v))) {
                placed = b.MoveTo(o + Point2(float(v[0]), float(v[1])));
                b.SetStarted();
                // "M0 0 10 0 10 10" therefore makes one move and two lines.
                cmd = rel ? QLatin1Char('l') : QLatin1Char('L'); // further pairs draw lines
            }
        } else if (lower == QLatin1Char('l')) {
            if ((ok = read(2, v)))
                placed = b.LineTo(o + Point2(float(v[0]), float(v[1])));
        } else if (lower == QLatin1Char('h')) {
            // Only x goes through the offset o; y comes from the current point, since o is zero
            // for an absolute command.
            if ((ok = read(1, v)))
                placed = b.LineTo(Point2(o.x + float(v[0]), b.pos.y));
        } else if (lower == QLatin1Char('v')) {
            if ((ok = read(1, v)))
                placed = b.LineTo(Point2(b.pos.x, o.y + float(v[0])));
        } else if (lower == QLatin1Char('c') || lower == QLatin1Char('s')) {
            const bool smooth = lower == QLatin1Char('s');
            if ((ok = read(smooth ? 4 : 6, v))) {
                float f[6];
                for (int i = 0; i < 6; ++i)
                    f[i] = float(v[i]);
                Point2 c1;
                int at = 0;
                if (smooth) {
                    const bool reflect = prev == QLatin1Char('c') || prev == QLatin1Char('s');
                    // With the current point at (10, 0) and the last control at (10, 10), the
                    // reflected control is (10, -10). After any other command there is nothing to
                    // reflect and the current point serves.
                    c1 = reflect ? b.pos * 2.0f - lastControl : b.pos;
                } else {
                    c1 = o + Point2(f[0], f[1]);
                    at = 2;
                }
                const Point2 c2 = o + Point2(f[at], f[at + 1]);
                const Point2 p = o + Point2(f[at + 2], f[at + 3]);
                placed = b.CubicTo(c1, c2, p);
                lastControl = c2;
            }
        } else if (lower == QLatin1Char('q') || lower == QLatin1Char('t')) {
            const bool smooth = lower == QLatin1Char('t');
            if ((ok = read(smooth ? 2 : 4, v))) {
                Point2 q;
                int at = 0;
                if (smooth) {
                    const bool reflect = prev == QLatin1Char('q') || prev == QLatin1Char('t');
                    q = reflect ? b.pos * 2.0f - lastControl : b.pos;
                } else {
                    q = o + Point2(float(v[0]), float(v[1]));
                    at = 2;
                }
                const Point2 p0 = b.pos;
                const Point2 p = o + Point2(float(v[at]), float(v[at + 1]));
                // A quadratic equals a cubic whose controls lie two thirds of the way from each
                // end to q. From (0, 0) over q (3, 6) to (6, 0) they are (2, 4) and (4, 4).
                placed = Finite(q)
                         && b.CubicTo(p0 + (q - p0) * (2.0f / 3.0f), p + (q - p) * (2.0f / 3.0f), p);
                // The quadratic's own control is stored, reflected or not, so a chain of T
                // commands keeps reflecting from one to the next.
                lastControl = q;
            }
        } else if (lower == QLatin1Char('a')) {
            bool large = false, sweep = false;
            ok = read(3, v) && flag(large) && flag(sweep) && read(2, v + 3);
            if (ok)
                placed = ArcTo(b, b.pos, v[0], v[1], v[2], large, sweep,
                               o + Point2(float(v[3]), float(v[4])));
        } else {
            fault = QStringLiteral("unknown command \"%1\"").arg(cmd);
            break;
        }
        if (!ok) {
            fault = QStringLiteral("missing or unreadable values after \"%1\"").arg(cmd);
            break;
        }
        if (!placed) {
            fault = QStringLiteral("a point of \"%1\" lies beyond the number range").arg(cmd);
            break;
        }
        // Takes lower and not cmd, which a move has already changed to a line command.
        prev = lower;
        r.SkipSeparators(true);
    }
    // Runs after a fault too, so a move cut off from its drawing leaves no lone vertex.
    b.Finish();
    path.verts = QVector<Vert>(vs.begin(), vs.end());
    path.prims = QVector<Prim>(ps.begin(), ps.end());
    if (fault.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Path data read up to position %1: %2").arg(r.Position()).arg(fault);
    return false;
}
