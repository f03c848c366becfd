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
    void Subdivide(const Point2D &p0, const Point2D &p1, double t0, double t1,
                   double tolerance, int depth = 0);

private:
    double BasisAt(int i, int p, double u);
    std::vector<double> memoValue;
    std::vector<unsigned> memoStamp;
    unsigned stamp = 0;
    double memoU = 0.0;
};
