#pragma once

#include "core/geometry/Point2.h"

#include <vector>

// One SPLINE while it is built: converted exactly to cubic Beziers where its degree, weights
// and knots allow, evaluated and flattened otherwise.
struct DxfNurbs
{
    int degree = 0;
    bool periodic = false;
    double u0 = 0.0;
    double range = 0.0;
    std::vector<Point2D> points;
    std::vector<double> weights;
    std::vector<double> knots;
    std::vector<Point2> flat;
    std::vector<Point2> bezier; // four per cubic: start, control, control, end
    // Points and knots as the file gives them; Prepare wraps a periodic spline stored with
    // one knot per point + 1. The curve runs over knots[degree] .. knots[points.size()].
    // Basis values are kept per parameter; off, every value is recomputed (same results).
    bool memoised = true;

    void Prepare(bool periodicSpline);
    bool ToBezier();
    // 1 inserted, 0 no knot span holds u (nothing changes), -1 the insertion would need a
    // control point outside the list (nothing changes).
    int InsertKnot(double u);
    Point2D Evaluate(double t);
    double Basis(int i, int p, double u);
    static int FindSpan(double u, const std::vector<double> &knots, int lo, int hi);
    void Flatten(double tolerance, bool periodicSpline);
    // The cubic through the fit points (a spline given by fit points only), as Bezier points:
    // chord-length parameters, second derivatives continuous at every fit point, the end
    // directions given or, without them, those of the parabola through the three end points.
    // False with fewer than two distinct points.
    bool InterpolateFitPoints(std::vector<Point2D> fit, const Point2D *startTangent,
                              const Point2D *endTangent);
    void Subdivide(const Point2D &p0, const Point2D &p1, double t0, double t1,
                   double tolerance, int depth = 0);

private:
    int SpanOf(double u) const;
    double BasisAt(int i, int p, double u);
    std::vector<double> memoValue;
    std::vector<unsigned> memoStamp;
    unsigned stamp = 0;
    double memoU = 0.0;
    int span = 0; // the knot span of the parameter being evaluated
};
