#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QVector>
#include <QtGlobal>

#include <vector>

class MinList;
class Shape;

// A spatial index of shape bounds over one list of shapes (the document's top level, or
// the selection), so that pointer moves look only at the shapes near the pointer. Queries
// answer list positions in ascending order, so callers walk the hits in list order and get
// what a walk over the whole list would give. Each entry holds the union of the shape's
// bounds and control bounds as they were at the build.
class ShapeIndex
{
public:
    void Build(const QVector<Shape *> &shapes);
    void Build(const MinList &list);
    // Brings the index up to date after a change. While the list holds the same shapes in the
    // same order and few of them moved, only the moved entries are taken out of their cells
    // (and tested on every query) instead of building everything anew.
    void Update(const QVector<Shape *> &shapes);
    void Update(const MinList &list);
    void Clear();

    int Size() const { return int(shapes.size()); }
    Shape *At(int i) const { return shapes[size_t(i)]; }

    // Positions of the entries whose rectangle meets r (edges count), ascending.
    void Query(const Rect2 &r, std::vector<int> &out) const;
    // Positions of the entries whose bounds have a left, centre or right x (QueryX) or a
    // bottom, centre or top y (QueryY) within distance of v, ascending. Both append.
    void QueryX(float v, float distance, std::vector<int> &out) const;
    void QueryY(float v, float distance, std::vector<int> &out) const;
    // Sorts and removes repeats.
    static void Finish(std::vector<int> &positions);

    int builds = 0; // times Build ran, for tests that a pointer move did not rebuild
    int moves = 0;  // entries Update moved without a build

private:
    struct Edge
    {
        float v;
        int position;
        bool operator<(const Edge &o) const { return v < o.v; }
    };
    void CellRange(const Rect2 &r, int &c0, int &r0, int &c1, int &r1) const;
    void QueryEdges(const std::vector<Edge> &edges, float v, float distance,
                    std::vector<int> &out) const;
    // The edge lists are made on the first guide query after a build: drags rebuild the
    // index at every step and seldom ask for guides of the whole design.
    void SortEdges() const;

    std::vector<Shape *> shapes;
    std::vector<Rect2> rects;
    mutable std::vector<Edge> xEdges;
    mutable std::vector<Edge> yEdges;
    mutable bool edgesReady = false;
    std::vector<int> large;           // entries spanning too many cells, always tested
    std::vector<int> loose;           // entries moved since the build, always tested
    std::vector<char> isLoose;        // per entry: in loose (its cells are out of date)
    std::vector<char> inCells;        // per entry: listed in cellItems
    std::vector<int> cellStart;       // columns * rows + 1 offsets into cellItems
    std::vector<int> cellItems;
    mutable std::vector<quint32> stamp; // per entry, for removing repeats in a query
    mutable quint32 stampValue = 0;
    Rect2 extent;
    int columns = 0;
    int rows = 0;
    float cellW = 1.0f;
    float cellH = 1.0f;
};

// The index of the current project's top-level shapes, rebuilt when a shape, the document
// list or the project changed since the last build (Shape::editSerial).
const ShapeIndex &DocumentShapeIndex();
// The same over the current selection (MainWindowCore's), in selection order.
const ShapeIndex &SelectionShapeIndex();

// The top-level shapes (selected shapes) whose indexed rectangle meets r, in document
// (selection) order. With LiteralShapeWalk set: every shape of the list, walked afresh.
void DocumentShapesNear(const Rect2 &r, std::vector<Shape *> &out);
void SelectedShapesNear(const Rect2 &r, std::vector<Shape *> &out);
// For a paint, which tests every shape's bounds itself: the shapes near r while the document's
// index is up to date, else every top-level shape, leaving the index to be brought up to date
// by the next query that needs it (building it costs more than testing every shape once);
// the list of that walk is kept until the next edit (Shape::editSerial). likely: shapes the
// walk may meet in this order (the last frame's), whose memory is asked for ahead of it.
void DocumentShapesToDraw(const Rect2 &r, std::vector<Shape *> &out,
                          const std::vector<Shape *> *likely = nullptr);
// Turns the index off for the two walks above; tests compare both ways.
extern bool LiteralShapeWalk;
