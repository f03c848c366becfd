/*
 * Turns a SPLINE entity into a path of cubics, lines or fitted arcs. Control points, knots and
 * weights are gathered into a DxfNurbs, whose degree and knots are made consistent before Prepare
 * runs. It then tries an exact route, ToBezier or interpolation through the fit points, and falls
 * back to flattening within a tolerance. Either result is appended segment by segment, closed if
 * needed and simplified before EndShape.
 */
#include "translators/dxf/DXFTranslator.h"

#include "core/geometry/DebugFlag.h"
#include "core/geometry/Rect2.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathFitting.h"
#include "core/shapes/PathShape.h"
#include "translators/dxf/DxfLimits.h"
#include "translators/dxf/DxfNurbs.h"
#include "translators/dxf/DxfValues_p.h"

#include <QDebug>

#include <cmath>

namespace {

bool Finite(const Point2 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A last vertex on vertex 0 becomes vertex 0; true when merged.
bool MergeClosingVertex(PathShape &path)
{
    if (path.prims.isEmpty() || path.verts.size() < 2
        || path.verts.first().pos != path.verts.last().pos)
        return false;
    EndOnFirstVertex(path);
    return true;
}

} // namespace

// Returns before BeginShape leave nothing to undo; after it, even an empty result has to go
// through EndShape.
void DXFTranslator::ReadSpline()
{
    DxfNurbs nurbs;
    int flags = 0;
    double x = 0, y = 0, fx = 0, fy = 0;
    bool haveX = false, haveY = false, haveFX = false, haveFY = false;
    std::vector<Point2D> fit;
    Point2D tangents[2];
    bool haveTangent[2] = {false, false};
    int code = 0;
    QByteArray value;
    while (NextEntityPair(code, value)) {
        switch (code) {
        case 10: x = X(DxfDouble(value)); haveX = true; break;
        case 20: y = Y(DxfDouble(value)); haveY = true; break;
        case 40: nurbs.knots.push_back(DxfDouble(value)); break;
        case 41: nurbs.weights.push_back(DxfDouble(value)); break;
        case 70: flags = DxfInt(value); break;
        case 71: nurbs.degree = DxfInt(value); break;
        case 11: fx = X(DxfDouble(value)); haveFX = true; break;
        case 21: fy = Y(DxfDouble(value)); haveFY = true; break;
        // Tangents are directions, so they skip the X() and Y() mapping applied to the points.
        case 12: tangents[0].x = DxfDouble(value); haveTangent[0] = true; break;
        case 22: tangents[0].y = DxfDouble(value); haveTangent[0] = true; break;
        case 13: tangents[1].x = DxfDouble(value); haveTangent[1] = true; break;
        case 23: tangents[1].y = DxfDouble(value); haveTangent[1] = true; break;
        case 72: case 73: case 74: break;
        default: ApplyCommonCode(code, value); break;
        }
        // A point is stored once both halves have arrived, in either order, and the flags are
        // cleared so that the next pair starts afresh.
        if (haveX && haveY) {
            nurbs.points.emplace_back(x, y);
            haveX = haveY = false;
        }
        if (haveFX && haveFY) {
            fit.emplace_back(fx, fy);
            haveFX = haveFY = false;
        }
    }
    if (!entityVisible)
        return;
    // Without control points the curve is built through the fit points.
    const bool fromFit = nurbs.points.empty() && fit.size() >= 2;
    if (nurbs.points.empty() && !fromFit) {
        NoteLeftOut("SPLINE");
        return;
    }
    if (nurbs.degree < 0 || nurbs.degree > kDxfMaxSplineDegree) {
        qCDebug(lcKerfXpert) << "degree ==" << nurbs.degree;
        return;
    }
    auto *path = new PathShape;
    BeginShape(path);

    size_t n = nurbs.points.size();
    // Fewer points than the degree needs: the highest degree they carry.
    if (n > 0 && size_t(nurbs.degree) >= n) {
        nurbs.degree = int(n) - 1;
        // The knots belonged to the old degree and no longer fit; clearing them makes the block
        // below supply new ones.
        nurbs.knots.clear();
    }
    const bool periodic = flags & 2;
    const size_t needed = n + size_t(nurbs.degree) + 1;
    // A periodic spline may give n + 1 knots for its n points without the wrapped repeats; that
    // form is accepted as it is.
    const bool unwrapped = periodic && nurbs.degree > 0 && nurbs.knots.size() == n + 1;
    // A knot vector too short for its points is replaced by a uniform one: clamped, or for
    // a periodic spline unclamped over its points wrapped once.
    if (n > 0 && nurbs.knots.size() < needed && !unwrapped) {
        nurbs.knots.clear();
        const int p = nurbs.degree;
        if (periodic && p > 0) {
            for (size_t i = 0; i <= n; ++i)
                nurbs.knots.push_back(double(i));
        } else {
            const int inner = int(n) - p;
            for (size_t i = 0; i < needed; ++i) {
                const int k = int(i) - p;
                // Five points of degree 3 need 9 knots, and inner is 2: the result is 0, 0, 0, 0,
                // 0.5, 1, 1, 1, 1. The repeated end values make the curve start and end on its
                // outer control points.
                nurbs.knots.push_back(k <= 0 ? 0.0 : k >= inner ? 1.0 : double(k) / inner);
            }
        }
    }
    Rect2 box;
    const std::vector<Point2D> &outline = fromFit ? fit : nurbs.points;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point2 p = outline[i].ToPoint2();
        // The first point seeds the box; growing it from a default one could pull in the origin
        // and inflate the size used below.
        if (i == 0)
            box = Rect2{p.x, p.y, 0, 0};
        else
            Rect2::Include(box, p);
    }
    nurbs.memoised = memoisedBasis;
    // Comes after the repairs above, so that it works on the final degree and knots.
    nurbs.Prepare(flags & 2);

    // Small splines get a finer tolerance so that they keep their form: an output tolerance of
    // 0.01 gives 0.0025, under a diagonal of 5 it is 0.000625, and under 1 it is 0.00015625.
    double tol = 0.25 * double(OutputTolerance());
    const double diagonal = std::hypot(double(box.width), double(box.height));
    if (diagonal < 5) {
        tol *= 0.25;
        if (diagonal < 1)
            tol *= 0.25;
    }
    bool closedFlag = flags & 1;
    const bool direct = fromFit ? nurbs.InterpolateFitPoints(fit, haveTangent[0] ? &tangents[0] : nullptr,
                                                             haveTangent[1] ? &tangents[1] : nullptr)
                                : nurbs.ToBezier();
    if (direct) {
        const std::vector<Point2> &b = nurbs.bezier;
        for (size_t i = 0; i + 3 < b.size(); i += 4) {
            const Point2 p0 = b[i], c1 = b[i + 1], c2 = b[i + 2], p3 = b[i + 3];
            // A single non-finite coordinate would spoil the whole path, so the segment is skipped
            // and the next one continues from the last good vertex.
            if (!Finite(p0) || !Finite(c1) || !Finite(c2) || !Finite(p3))
                continue;
            QVector<Vert> &vs = path->verts.Writable();
            if (vs.isEmpty()) {
                Vert v = PowerFactorVert(p0);
                v.out = c1;
                vs.append(v);
            } else {
                vs.last().out = c1;
            }
            Vert end = PowerFactorVert(p3);
            end.in = c2;
            vs.append(end);
            // Handles lying on their own ends mean a straight segment. It is stored as a line, or
            // dropped when shorter than the tolerance; the next segment then starts from the
            // vertex before it.
            if (p0 == c1 && c2 == p3) {
                if (Point2::Length(p3 - p0) < float(tol))
                    vs.removeLast();
                else
                    AppendOutlinePrim(*path, PRIM_LINE, vs.size() - 2, vs.size() - 1);
            } else {
                AppendOutlinePrim(*path, PRIM_CUBIC, vs.size() - 2, vs.size() - 1);
            }
        }
    } else {
        qCDebug(lcKerfXpert) << "Didn't direct convert";
        nurbs.Flatten(tol, flags & 2);
        // Points are joined by lines here; FitArcs below may turn runs of them back into arcs.
        for (const Point2 &p : nurbs.flat) {
            if (!Finite(p))
                continue;
            path->verts.Writable().append(PowerFactorVert(p));
            if (path->verts.size() > 1)
                AppendOutlinePrim(*path, PRIM_LINE, path->verts.size() - 2,
                                  path->verts.size() - 1);
        }
    }
    if (MergeClosingVertex(*path))
        closedFlag = false;
    // A single closed cubic keeps its one vertex: only a path without prims is empty.
    if (path->prims.isEmpty()) {
        EndShape(path, false);
        return;
    }
    if (closedFlag)
        AppendOutlinePrim(*path, PRIM_LINE, path->verts.size() - 1, 0);
    // The line fit is left out for splines no larger than 1 in both directions.
    if (box.width > 1 || box.height > 1)
        LineFit(path, 0.0001f);
    // The arc fit keeps to the flattening tolerance, which small splines tighten.
    if (!direct)
        path->FitArcs(float(qMin(tol, 0.0125)));
    EndShape(path, true);
}
