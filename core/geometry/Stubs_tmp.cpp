/*
 * Answers curve and line queries with fixed results that do not depend on the shapes passed in.
 * Intersection and arc tests report false, distances and parameters are 0, and the split and
 * flatten functions work from the end points or copy the whole curve. The functions share no state
 * and do not call one another.
 */
#include "core/geometry/CurveAlgorithms.h"
#include "core/geometry/Rect2.h"

bool CubicBezier::IsFinite(const CubicBezier &) { return true; }
// The parameter is not read: indexes 0 to 3 hold p0 and 4 to 6 hold p3.
std::array<Point2, 7> CubicBezier::SplitAt(const CubicBezier &c, float) { return {c.p0, c.p0, c.p0, c.p0, c.p3, c.p3, c.p3}; }
// Both outputs receive the whole curve. Either may be the same object as c, because c still holds
// the curve when the second copy is made.
void CubicBezier::SplitAt(const CubicBezier &c, float, CubicBezier &l, CubicBezier &r) { l = c; r = c; }
void CubicBezier::SplitHalf(const CubicBezier &c, CubicBezier &l, CubicBezier &r) { l = c; r = c; }
// True for any tolerance, so a caller that subdivides until the curve is flat stops at the first
// test.
bool CubicBezier::IsFlat(const CubicBezier &, float) { return true; }
bool CubicBezier::HullsOverlap(const CubicBezier &, const CubicBezier &) { return false; }
// The point and parameter lists are not touched, so entries from earlier calls stay in them.
bool CubicBezier::IntersectCubic(const CubicBezier &, const CubicBezier &, float, QVector<Point2> &, QVector<float> &, float, float) { return false; }
bool CubicBezier::IntersectRecursive(const CubicBezier &, const CubicBezier &, float, QVector<Point2> &, QVector<float> &, float, float, int) { return false; }
bool CubicBezier::SelfIntersections(const CubicBezier &, float, QVector<Point2> &, QVector<float> &) { return false; }
float PointLineDistance(const Point2 &, const Point2 &, const Point2 &) { return 0; }
// t is set to 0, so the caller can read it even if it was not initialised before.
float PointLineProjection(const Point2 &, const Point2 &, const Point2 &, float &t) { t = 0; return 0; }
double PointLineDistanceD(const Point2D &, const Point2D &, const Point2D &) { return 0; }
double PointLineProjectionD(const Point2D &, const Point2D &, const Point2D &, double &t) { t = 0; return 0; }
float PointSegmentDistance(const Point2 &, const Point2 &, const Point2 &) { return 0; }
float PolylineChordDeviation(const QVector<Point2> &) { return 0; }
// The output point is not written; a caller has to look at the result before reading it.
bool LineIntersection(const Point2 &, const Point2 &, const Point2 &, const Point2 &, Point2 &) { return false; }
bool LineIntersectionD(const Point2D &, const Point2D &, const Point2D &, const Point2D &, Point2D &) { return false; }
bool SegmentIntersection(const Point2 &, const Point2 &, const Point2 &, const Point2 &, Point2 &) { return false; }
// The point and both parameters keep what the caller had in them.
bool SegmentIntersectionParams(const Point2 &, const Point2 &, const Point2 &, const Point2 &, Point2 &, float &, float &) { return false; }
bool SegmentCrossesRect(const Point2 &, const Point2 &, const Rect2 &) { return false; }
bool SegmentGapX(const Point2 &, const Point2 &, const Point2 &, const Point2 &, float &) { return false; }
bool SegmentGapY(const Point2 &, const Point2 &, const Point2 &, const Point2 &, float &) { return false; }
bool IntersectLineCubic(const Point2 &, const Point2 &, const CubicBezier &, QVector<Point2> &, QVector<float> &) { return false; }
bool SegmentHitsCubic(const Point2 &, const Point2 &, const CubicBezier &, QVector<Point2> &, QVector<float> &) { return false; }
// Gives the start point for every parameter, 1 included.
Point2 CubicPoint(const Point2 &p0, const Point2 &, const Point2 &, const Point2 &, float) { return p0; }
Point2D CubicPointD(const Point2D &p0, const Point2D &, const Point2D &, const Point2D &, double) { return p0; }
Point2 CubicDerivative(const Point2 &, const Point2 &, const Point2 &, const Point2 &, float) { return {}; }
// Appends to pts without clearing it. Chained curves therefore repeat the joint: a to b, then b to
// c, leaves a, b, b, c.
void FlattenCubic(const Point2 &p0, const Point2 &, const Point2 &, const Point2 &p3, float, QVector<Point2> &pts) { pts << p0 << p3; }
void FlattenCubicD(const Point2D &p0, const Point2D &, const Point2D &, const Point2D &p3, double, QVector<Point2D> &pts) { pts << p0 << p3; }
float CubicClosestParam(int, const Point2 &, float, float, int, const Point2 &, const Point2 &, const Point2 &, const Point2 &) { return 0; }
float CubicNearestParam(const Point2 &, const Point2 &, const Point2 &, const Point2 &, const Point2 &) { return 0; }
float DistanceToCubic(const Point2 &, const Point2 &, const Point2 &, const Point2 &, const Point2 &, float &t) { t = 0; return 0; }
// The index output is not written when the answer is false.
bool PointNearCubic(const Point2 &, const CubicBezier &, float, int &) { return false; }
// The count is 0 and each slot is -1, so even a caller that ignores the count finds no value
// between 0 and 1.
int SolveCubicUnit(float, float, float, float, Point3 &r) { r = {-1, -1, -1}; return 0; }
// Returns a count of 0 and appends nothing, so the count and the list agree.
int ArcToCubics(const Point2 &, float, float, float, QVector<Point2> &) { return 0; }
bool CubicIsArc(const Point2 &, const Point2 &, const Point2 &, const Point2 &, Point2 &, float &) { return false; }
bool CubicIsArcD(const Point2D &, const Point2D &, const Point2D &, const Point2D &, Point2D &, double &) { return false; }
// Returns 1e23 whatever the points are, an empty list included, and writes none of the three
// reference outputs.
float FitCircleToPoints(const QVector<Point2> &, Point2 &, float &, float &) { return 1e23f; }
