#pragma once

// Building blocks of the path fits (PathFitting.cpp), shared with the tests' reference fit.

#include "core/geometry/PathRecords.h"
#include "core/shapes/ArcRunFit.h"

#include <QBitArray>
#include <QVector>

#include <vector>

namespace pathfit {

const float kMinArcRadius = 0.1f;
const float kMaxArcRadius = 5000.0f;
const float kSameAngle = 0.0001f;
const float kPi = 3.1415927f;
const float kTwoPi = 6.2831855f;
const float kQuarterTurn = 1.5707964f;
const float kNoFit = 1e23f;

bool IndicesValid(const QVector<Prim> &prims, int vertexCount);

// The new lists of a fit: old vertices enter on first use, as copies of their records. A
// vertex handle that a cubic uses is claimed; a cubic needing another value there gets a copy
// of the vertex, so that no prim bends another through a shared vertex.
class ListBuilder
{
public:
    ListBuilder(const QVector<Vert> &verts, QVector<Vert> &outVerts, QVector<Prim> &outPrims)
        : m_verts(verts), m_outVerts(outVerts), m_outPrims(outPrims), m_map(verts.size())
    {
        // Every old vertex unmapped: the map keeps each new index plus one, so that the
        // list's one clearing fill sets it.
        m_outVerts.clear();
        m_outPrims.clear();
        m_outVerts.reserve(verts.size());
        m_claims.reserve(verts.size());
    }
    // Room was made for every old vertex; a fit that keeps few gives the rest back, as the
    // new list becomes the path's own.
    ~ListBuilder()
    {
        if (m_outVerts.size() < m_outVerts.capacity() / 2)
            m_outVerts.squeeze();
    }
    ListBuilder(const ListBuilder &) = delete;
    ListBuilder &operator=(const ListBuilder &) = delete;

    int Need(int v)
    {
        if (m_map[v] == 0) {
            m_map[v] = m_outVerts.size() + 1;
            AddVert(m_verts[v]);
        }
        return m_map[v] - 1;
    }
    // The new index of old vertex v, -1 while it has none.
    int Mapped(int v) const { return m_map[v] - 1; }
    // The new index of every old vertex (-1 for those without).
    QVector<int> Map() const
    {
        QVector<int> map(m_map.size());
        int *to = map.data();
        const int *from = m_map.constData();
        for (int i = 0; i < m_map.size(); ++i)
            to[i] = from[i] - 1;
        return map;
    }
    void SetMapped(int v, int index) { m_map[v] = index + 1; }
    int AddVert(const Vert &v)
    {
        m_outVerts.append(v);
        m_claims.append(0);
        return m_outVerts.size() - 1;
    }

    // New vertex nv with outgoing (or incoming) handle h for a cubic: nv itself when the handle
    // is free or already h, else a copy of nv carrying h.
    int ClaimOut(int nv, const Point2 &h) { return Claim(nv, h, ClaimedOut); }
    int ClaimIn(int nv, const Point2 &h) { return Claim(nv, h, ClaimedIn); }
    // Sets the outgoing handle while no cubic has claimed it.
    void OfferOut(int nv, const Point2 &h)
    {
        if (!(m_claims[nv] & ClaimedOut))
            m_outVerts[nv].out = h;
    }

    void Copy(const Prim &p)
    {
        int s = Need(p.start);
        int e = Need(p.end);
        if (p.kind == PRIM_CUBIC) {
            s = ClaimOut(s, m_verts[p.start].out);
            e = ClaimIn(e, m_verts[p.end].in);
        }
        Append(p.kind, s, e);
    }
    void Append(int kind, int start, int end)
    {
        Prim q;
        q.kind = kind;
        q.start = start;
        q.end = end;
        m_outPrims.append(q);
    }

private:
    enum { ClaimedOut = 1, ClaimedIn = 2 };

    int Claim(int nv, const Point2 &h, quint8 bit)
    {
        Point2 Vert::*handle = bit == ClaimedOut ? &Vert::out : &Vert::in;
        if ((m_claims[nv] & bit) && m_outVerts[nv].*handle != h) {
            Vert copy = m_outVerts[nv];
            nv = AddVert(copy);
        }
        m_outVerts[nv].*handle = h;
        m_claims[nv] |= bit;
        return nv;
    }

    const QVector<Vert> &m_verts;
    QVector<Vert> &m_outVerts;
    QVector<Prim> &m_outPrims;
    QVector<int> m_map; // new index + 1, 0 while unmapped
    QVector<quint8> m_claims;
};

// ---- arcs -------------------------------------------------------------------------------

struct CircleFit
{
    Point2 centre;
    float radius = 0.0f;
    float error = kNoFit;
    float dot = -1.0f;
};

// Single-precision fit of pts[0..n), with the dot of the directions to its ends.
CircleFit FitCircle(const Point2 *pts, int n);

// Largest distance of the polyline from the circle: at the ends of each segment, or where
// the segment comes closest to the centre.
float PolylineCircleDeviation(const Point2 *pts, int n, const Point2 &c, float r);

// What the extension of a run asks of the single-precision fit of its keys pts[0..n): good
// when FitCircle's error lies within tol with dot >= 0; accept (only when wantAccept) when
// also the radius exceeds kMinArcRadius and PolylineCircleDeviation stays within tol. Each
// distance is taken once and four at a time, with the bits those functions give. lengths is
// scratch room.
RunStep DecideLiteralStep(const Point2 *pts, int n, float tol, bool wantAccept,
                          std::vector<float> &lengths);

// Angle of v in [0, 2 pi).
float ReducedAngle(const Point2 &v);

// Largest radial error of the cubic pieces against their circle (sampled where a cubic arc
// strays most).
float CubicsCircleDeviation(const QVector<Point2> &cp, const Point2 &c, float r);

// A run's circle is fitted to its key points: points at least tol apart, each taken when it
// lies that far from the key before it, outward from the run's first prim; the points in
// between only have to lie within tol of the arc. A finely sampled curve thus fits as a coarse
// sampling of it does, its sampling noise never read as turns; a run sampled at tol or more
// has every point as a key. keys: ascending indices into the run's points.
struct RunKeys
{
    const int *keys = nullptr;
    int count = 0;
};

// Whether p is the next key after lastKey (NaN distances count as apart).
bool IsKey(const Point2 &p, const Point2 &lastKey, float tol);

// The points the circle of the first m points of a run is fitted to: its keys among them,
// the outermost moved onto the first and the m-th point.
void KeyView(const Point2 *pts, int m, RunKeys keys, QVector<Point2> &out);

// Angles and cubic pieces of the arc through pts[0..n), its direction read from the key view
// (view[0] = pts[0], view[viewN - 1] = pts[n - 1]); false when no arc within tol is made.
// longRun measures the points' own deviation in double precision.
bool ArcPieces(const Point2 *view, int viewN, const Point2 *pts, int n, const CircleFit &f,
               float tol, bool longRun, QVector<Point2> &cp);

// Appends the cubics of cp from the run's first to its last old vertex: the arc starts at the
// first vertex (entered as a copy when new) and ends at the last one when that is already in
// the new list, else at a new vertex carrying the old last vertex's outgoing handle.
void BuildArc(ListBuilder &out, const QVector<Vert> &verts, int oldFirst, int oldLast,
              const QVector<Point2> &cp);

enum class LongFit { Arc, Skip, Shorter };

// The arc of a run of len points, longer than literalRun, fitted in double precision. Skip
// when the radius is unusable; when the cubics miss the tolerance, the longest shorter run
// above literalRun points whose arc fits is searched (stepping back from the end by doubling
// steps, then halving): Arc with its length in len and its cubics in cp, or Shorter with
// len = literalRun when there is none.
LongFit FitLongRun(const Point2 *pts, RunKeys keys, int &len, float tol, QVector<Point2> &cp,
                   int literalRun = kLiteralArcRun);

// The longest prefix of a run (in points, ending on its third key or a later one, short of
// its last point) whose arc fits, its cubics in cp; 0 when none does. The prefixes are tried
// back from the longest by doubling steps, then by halving between a fit and a miss.
int LongestArcPrefix(const Point2 *pts, int count, RunKeys keys, float tol, QVector<Point2> &cp,
                     int literalRun);

// How EndRun left a run of straight prims.
enum class RunEnd { Arc, Copied, None };

// Ends the run of straight prims first..last of a fit, its points pts[0..count) (a run whose
// key view has more than literalRun points goes through FitLongRun first). Arc: its arc,
// shortened at the end (key by key) until its cubics fit, is appended and last is its new last
// prim. Copied: the radius is
// unusable and the run's prims are copied. None: nothing appended. Arc and Copied mark the
// run's prims done.
RunEnd EndRun(ListBuilder &out, const QVector<Vert> &verts, const QVector<Prim> &prims,
              QBitArray &primDone, int first, int &last, const Point2 *pts, int count,
              RunKeys keys, float tol, QVector<Point2> &cp, int literalRun = kLiteralArcRun);

int CountUses(const QVector<Prim> &prims, int v, bool asStart, bool asEnd);

// When the list ends at a vertex lying on vertex 0, closes the list onto vertex 0. Answers the
// index of the dropped vertex, -1 when nothing changed.
int CloseOntoFirstVertex(QVector<Vert> &verts, QVector<Prim> &prims);

} // namespace pathfit
