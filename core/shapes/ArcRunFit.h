#pragma once

#include "core/geometry/Point2.h"

// Circle fits of the arc fit's runs. A run of up to kLiteralArcRun points is fitted by
// FitCircleToPoints (single precision, the whole run refitted per added point). A longer run
// is decided in double precision by ArcRunTracker, which keeps statistics of the run against
// a reference centre and refits the whole run only when its bounds cannot decide a step.

// Beyond this many points a run is decided in double precision.
const int kLiteralArcRun = 512;

// The fit of a run in double precision: the centre is the crossing of the bisectors of
// (p0, pm) and (pm, pn-1), the radius the mean distance of the points. Distances are taken
// relative to p0's, so that rounding follows the run's extent rather than the radius.
struct RunCircle
{
    Point2D centre;
    double radius = 0.0;
    double error = 1e23;     // over the points and the segment midpoints
    double polyError = 1e23; // over the points and the closest approach of each segment
    double dot = -1.0;       // unit directions from the centre to the first and last point
    bool ok = false;         // bisectors cross, all finite, every segment turns one way
};

RunCircle FitRunCircle(const Point2 *pts, int n);

// Whether a run may take its newest point (accept) and whether the fit alone was good
// (error within tol, at most a quarter turn), as the forward extension reports it.
struct RunStep
{
    bool good = false;
    bool accept = false;
};

RunStep DecideRunStep(const RunCircle &fit, double tol, bool visited);

// Largest radial distance of the polyline from the circle (c, r): at the points, and where a
// segment comes closest to c.
double PolylineCircleDeviationD(const Point2 *pts, int n, const Point2D &c, double r);

// Decides the steps of one long run, each in O(1) unless the bounds are inconclusive: then
// the run is refitted exactly and the new centre becomes the reference. Every step answers
// what DecideRunStep(FitRunCircle(window), ...) answers.
class ArcRunTracker
{
public:
    explicit ArcRunTracker(float tol) : m_tol(double(tol)) {}

    // Forgets the reference; the next step refits exactly.
    void Reset() { m_valid = false; }

    // pts[0..n) is the run after adding one point at its end (atEnd) or at its front. The
    // point is taken into the statistics when the step is accepted. needGood asks for an
    // exact good flag also when the step is refused.
    RunStep Step(const Point2 *pts, int n, bool atEnd, bool visited, bool needGood);

    // Exact refits made so far.
    int Refits() const { return m_refits; }

private:
    struct Stats
    {
        int count = 0;
        double sumPsi = 0.0, maxPsi = 0.0, minPsi = 0.0; // |C0 - q| - |C0 - B| over points
        double minDist = 0.0;                             // min |C0 - q|
        // Unit directions unit(q - C0): their range along and across u0 = unit(B - C0).
        double maxAlong = 0.0, minAlong = 0.0, maxAcross = 0.0, minAcross = 0.0;
        Point2D sumUnit;      // sum of unit(q - C0)
        Point2D sumOffset;    // sum of q - B
        double extent = 0.0;  // max |q - B|
        double maxSeg2 = 0.0; // largest squared segment length
        // Turning: segment k's signed distance from C0, divided by |B - C0|.
        double gFirst = 0.0;
        bool firstZero = false;
        double gMin = 0.0, gMax = 0.0;
        bool anyLater = false;
        int zeroLater = 0;
    };

    RunStep Exact(const Point2 *pts, int n, bool visited);
    void Rebuild(const Point2 *pts, int n, const Point2D &c);
    void AddPoint(Stats &s, const Point2D &q) const;
    void AddSegment(Stats &s, const Point2D &a, const Point2D &b, bool first) const;
    void MakeLater(Stats &s) const;

    double m_tol;
    bool m_valid = false;
    Point2D m_c0, m_base, m_u0;
    double m_baseDist = 0.0;
    Stats m_stats;
    int m_refits = 0;
};
