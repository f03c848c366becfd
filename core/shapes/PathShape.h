#pragma once

#include "core/geometry/PathRecords.h"
#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/Shape.h"
#include "core/shapes/VertexArray.h"

#include <QVector>

class CutSetting;

// What PathShape::DeleteVertex saves so that PathShape::RestoreVertex can undo it exactly.
struct VertexDeletion
{
    int vertex = -1;
    int inPrim = -1;       // prim that ended at the vertex, -1 none
    int outPrim = -1;      // prim that started at it, -1 none
    Vert saved;
    QVector<Prim> prims;   // removed or changed prims, in the order saved
    int startVertex = -1;  // the path's former startVertex
};

// Shape kind 0: straight and cubic prims over one vertex list, in drawing and cutting order.
// Prims connect by vertex index into runs (prim i continues prim i-1 when its start is the
// end of prim i-1); a run is closed when its last prim ends at its first prim's start.
// Coordinates are local; the full transform maps them to the document.
// The length of a cubic as PathShape::Length measures it: chords at a step halved from 1/3
// until the curve lies within 0.001 of them.
double CubicLength(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3);

class PathShape : public Shape
{
public:
    PathShape();
    ~PathShape() override;

    // --- Shape overrides ---
    int Type() const override { return Type_Path; }
    PathShape *OutlinePath() override { return this; }
    // Closed when every run is closed by index (one cubic with equal end positions also is).
    bool IsClosed() override;
    PathShape *Clone() const override;
    // The same copy, the holder of this one's primitive block counted in owed.
    PathShape *CloneOwingPrims(OwedHolders &owed) const;
    // Both rectangles in document space; a cubic is flattened only when a control point lies
    // outside the bounds built so far.
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    bool HitTestRect(const Rect2 &rect, bool includeHidden) override;
    bool HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                      bool includeHidden) override;
    void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                        int flags) override;
    bool SupportsTabs() const override { return true; }
    bool IsClosedArea() override { return IsClosed(); }

    // --- queries (geometry, bounds, hit) ---
    // Empties both lists and frees their storage.
    void Clear();
    void AddOutputBoundsFor(const CutSetting *setting, const XForm &extra, Rect2 &rect,
                            bool &found, bool ignoreOutput, bool ignoreFrame);
    // Some prim other than the last neither joins the next by index nor by an equal record.
    bool HasBreaks() const;
    // First prim whose start is not its predecessor's end (prim 0's predecessor is the last).
    bool FindOpenStart(int &first, int &previous) const;
    // Half the shoelace sum (positive counter-clockwise); an open path adds its closing edge.
    // Null: the full transform.
    float SignedArea(const XForm *t = nullptr);
    double Length(const XForm *t = nullptr) const;
    // Every prim straight and no prim's direction has a positive dot product with the next's
    // (taken cyclically). True for an empty path.
    bool AllCornersRightOrSharper() const;
    // Every prim is a line or a cubic whose indices name existing vertices. The operations
    // here trust their lists; producers of paths from outside data check them with this
    // first (see PathIndicesValid).
    bool HasValidIndices() const;
    // Points of prim i in local coordinates.
    Point2 StartPoint(int prim) const { return verts[prims[prim].start].pos; }
    Point2 EndPoint(int prim) const { return verts[prims[prim].end].pos; }

    // --- editing (callers mark and notify unless noted) ---
    // Appends copies of the other's vertices and prims (indices shifted); bounds dirty.
    void AppendFrom(const PathShape &other);
    // Maps the vertices by the own xform and sets it to the identity (Shape::SetXForm). Mode 1
    // leaves a pure translation in place.
    void BakeTransform(int mode);
    // Welds or bridges gaps between runs that are not above tol (full transform); rebuilds
    // when anything changed.
    bool JoinGaps(float tol, bool average);
    // One new path per run, appended to out; this path is unchanged.
    void SplitSubpaths(QVector<Shape *> &out) const;
    // Some prim does not start where the one before it ended (several runs).
    bool HasGaps() const;
    // The outlines (under their full transforms) cross or touch somewhere.
    bool IntersectsPath(PathShape *other);
    // Renumbers: vertices in order of first use, equal records merged, unused ones dropped;
    // startVertex follows its vertex (-1 when dropped).
    void Rebuild();
    // Opposite drawing order; vertices keep their indices.
    void Reverse();
    // Inserts at index; prim indices and startVertex at or above it move up.
    void InsertVertex(const Vert &vertex, int index);
    // Deletes a vertex, joining the prims on both sides; marks and notifies. False, changing
    // nothing, for an index out of range or a branch vertex (two prims leave or arrive).
    bool DeleteVertex(int v, int &inPrim, int &outPrim, Vert &savedVertex,
                      QVector<Prim> &savedPrims);
    bool DeleteVertex(int v, VertexDeletion &record);
    void RestoreVertex(int v, int inPrim, int outPrim, const Vert &savedVertex,
                       const QVector<Prim> &savedPrims, int formerStartVertex);
    void RestoreVertex(const VertexDeletion &record);
    // True when v is the first or last vertex of an open run; prim receives that end's prim.
    bool FindOpenEnd(int v, int &prim) const;
    // A new path: this path's open end joined to the other's (end 0 start vertex, 1 end
    // vertex of the prim named), closed when its ends come within closeTol. Neither input
    // changes. Owned by the caller.
    PathShape *JoinEnds(const PathShape &other, int aPrim, int aEnd, int bPrim, int bEnd,
                        float closeTol) const;

    // --- builders (path coordinates; unused handles stored as (1, 0)) ---
    // A line; starts at the last vertex when it lies at a with both handles (1, 0).
    void AddLine(const Point2 &a, const Point2 &b);
    // The arc about centre from angle s to e (radians) as cubics, ends set exactly to a, b.
    void AddArc(const Point2 &a, const Point2 &b, const Point2 &centre, float radius, float s,
                float e, bool clockwise);
    // Arc bulging |sagitta| off the chord a-b, clockwise for a negative sagitta; 0 is a line.
    void AddSagittaArc(const Point2 &a, const Point2 &b, float sagitta);

    // --- fitting (PathShape_Fit.cpp; LineFit is in PathFitting.h) ---
    // Replaces runs of straight prims lying on a circle by cubic arcs within tol; marks and
    // notifies when it changed the path.
    bool FitArcs(float tol);
    // Removes prims no longer than tol (a cubic by its controls too) and merges collinear
    // straight joints, then rebuilds. Neither marks nor notifies.
    bool ReduceNodes(float tol);

    // --- containment and cutting (PathShape_Contain.cpp, PathShape_Split.cpp) ---
    // Document coordinates (full transforms) unless noted. Even-odd rule; a point on the
    // outline is inside.
    bool ContainsPoint(const Point2 &pt);
    // other lies inside this path without crossing it.
    bool ContainsPath(PathShape *other);
    // The same for straight prims only, on stored positions (transforms not applied).
    bool ContainsPolygon(PathShape *other);
    // Cheap pre-test: true only where ContainsPath is true; false means "ask ContainsPath".
    bool QuickContainsPath(PathShape *other, bool checkBounds);
    bool IsAllLines() const;
    // Whether the inside lies on that side of prim (stored positions); true for an open path.
    bool InsideAboveEdge(int prim);
    bool InsideBelowEdge(int prim);
    bool InsideRightOfEdge(int prim);
    bool InsideLeftOfEdge(int prim);
    // Splits this path by the closed outline of cutter. True when both parts got geometry;
    // then inside and outside are new paths owned by the caller. Otherwise the one side
    // that got everything is set to this path (the other stays null).
    bool SplitByCutter(Shape *cutter, PathShape *&inside, PathShape *&outside);

    // --- cut-path preparation (PathShape_Prep.cpp) and comparison (PathShape_Compare.cpp) ---
    // Every run ends where it begins (vertex records compared, the last run by position);
    // cached in State_SingleLoop behind State_SingleLoopDirty.
    bool UpdateClosed();
    // Rotates the prim list so that prim index comes first; nothing for index <= 0 or
    // >= the prim count. Vertices are untouched.
    void SetStartPrim(int index);
    // The prim whose start (full transform) lies nearest to point; the lowest index on ties,
    // 0 without prims.
    int NearestPrimStart(const Point2 &point);
    // Splits every line longer than maxLength into equal pieces (new vertices carry the
    // start vertex's power factor); cubics stay whole. Rebuilds when anything was split.
    // Returns 0.
    int SubdivideLines(float maxLength);
    // Same geometry within tolerance (full transforms), whichever prim each starts at and
    // whichever way each runs; the alignment comes from the first candidate for prim 0.
    bool MatchesPath(PathShape *other, float tolerance);

    // --- job-path leads (PathShape_Leads.cpp) and tab cutting (PathShape_TabCut.cpp) ---
    // Job paths: straight prims, identity transform, power factor in the handles' x.
    // Adds an entry line or arc before the first prim and/or an exit after the last.
    // style 0 line, 1 arc (a line below 0.1 degree); another style adds a line below 0.1
    // degree and nothing otherwise. Marks and notifies when a lead was asked for.
    void AddLeads(bool leadIn, bool leadOut, float length, float angleDegrees, int style);
    // Lengths along the path before, between and after the tabs lying on it (n tabs give
    // n + 1 entries), each tab tabSize long; negative where tabs overlap.
    QVector<float> TabGaps(float tabSize);
    // New identity-transform pieces, one per cut, tab or tab-pulse stretch in order (tab
    // pieces flagged in jobFlag bit 0, plain tabs empty); empty when no tab lies on the path.
    // Owned by the caller.
    QVector<PathShape *> SplitAtTabs(float tabSize, float tabCutPower, float pulseWidth);
    // The pieces joined as sub-paths of one new path (no geometry without pieces).
    PathShape *ApplyTabs(float tabSize, float tabCutPower, float pulseWidth);
    // As ApplyTabs with every cut piece dashed by Perforate; pulses stay whole.
    PathShape *ApplyTabsAndPerforate(float tabSize, float tabCutPower, float pulseWidth,
                                     float on, float off, float first);
    // A new path of dashes on long, off apart (the first dash first long when first > 0).
    // Lengths not above 0 leave the cut continuous.
    PathShape *Perforate(float on, float off, float first) const;
    // The prims, as lines under the full transform, add up to at least length.
    bool LengthAtLeast(float length) const;

    // --- nesting marks (bits of jobMarks) ---
    enum JobMark : quint8 {
        Mark_FillShape = 0x01,      // belongs to a Fill or Offset Fill layer; not offset
        Mark_OffsetFill = 0x02,
        Mark_OddDepth = 0x04,       // odd number of enclosing paths
        Mark_OddClosedDepth = 0x08, // odd number of enclosing closed paths: an inner path
    };
    bool isFillShape() const { return jobMarks & Mark_FillShape; }
    bool oddDepth() const { return jobMarks & Mark_OddDepth; }
    bool oddClosedDepth() const { return jobMarks & Mark_OddClosedDepth; }
    void SetJobMark(JobMark mark, bool on)
    {
        jobMarks = on ? quint8(jobMarks | mark) : quint8(jobMarks & ~mark);
    }

    // --- fields, in order ---
    PrimitiveArray prims;
    VertexArray verts;
    qint32 startVertex = -1;   // "StartV"; -1 none
    qint32 direction = 0;      // "Direction"; stored and copied only
    quint8 jobMarks = 0;       // bit 0 no offset, bit 3 inner path; clones copy bits 0, 2, 3
    qint32 jobWordA = 0;
    qint32 jobWordB = -1;
    quint8 jobFlag = 0;        // bit 0: tab piece; not copied
    void *jobLink = nullptr;   // not copied
    qint32 treeIndex = -1;     // position in the list of the last nesting build; not copied
    float scanAngle = 0.0f;    // degrees; written by the scanners, read by the simulator

private:
    // Clears the dirty bits after a refresh when either was set.
    void RefreshBounds();
};

// Every path of the shape, and of the groups below it, passes HasValidIndices. Whatever
// makes paths from outside data (file readers, importers, canvas tools) checks this before
// the path meets an operation; the document asserts it, in debug builds, for every shape
// it takes (Project::InsertShape).
bool PathIndicesValid(const Shape *shape);

// Joins the nearest pair of open ends of two paths within tol; null when none qualifies.
// Neither input changes; the result is owned by the caller.
PathShape *JoinNearestPathEnds(PathShape *a, PathShape *b, float tol, float closeTol);

