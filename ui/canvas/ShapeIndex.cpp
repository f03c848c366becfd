#include "ui/canvas/ShapeIndex.h"

#include "core/base/MinList.h"
#include "core/base/Prefetch.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"

#include <algorithm>
#include <cmath>

bool LiteralShapeWalk = false;

namespace {

constexpr int MaxCellsPerSide = 512;
constexpr int MaxCellsPerEntry = 64;

bool IsFinite(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width)
           && std::isfinite(r.height);
}

Rect2 IndexedRect(Shape *shape)
{
    if (!shape) // the selection's vector helpers may leave a null
        return Rect2(NAN, NAN, NAN, NAN);
    Rect2 r = shape->Bounds();
    Rect2::Unite(r, shape->ControlBounds());
    return r;
}

} // namespace

void ShapeIndex::Clear()
{
    shapes.clear();
    rects.clear();
    xEdges.clear();
    yEdges.clear();
    edgesReady = false;
    large.clear();
    loose.clear();
    isLoose.clear();
    inCells.clear();
    cellStart.assign(1, 0);
    cellItems.clear();
    stamp.clear();
    columns = rows = 0;
}

void ShapeIndex::Build(const MinList &list)
{
    QVector<Shape *> v;
    v.reserve(list.count);
    for (MinNode *n = list.head; n; n = n->next)
        v.append(static_cast<Shape *>(n));
    Build(v);
}

void ShapeIndex::Update(const MinList &list)
{
    QVector<Shape *> v;
    v.reserve(list.count);
    for (MinNode *n = list.head; n; n = n->next)
        v.append(static_cast<Shape *>(n));
    Update(v);
}

void ShapeIndex::Update(const QVector<Shape *> &list)
{
    const size_t n = shapes.size();
    if (columns == 0 || size_t(list.size()) != n
        || !std::equal(shapes.begin(), shapes.end(), list.begin())) {
        Build(list);
        return;
    }
    std::vector<std::pair<int, Rect2>> moved;
    for (size_t i = 0; i < n; ++i) {
        const Rect2 r = IndexedRect(shapes[i]);
        const Rect2 &was = rects[i];
        if (!(r.x == was.x && r.y == was.y && r.width == was.width && r.height == was.height))
            moved.emplace_back(int(i), r);
    }
    if (moved.empty())
        return;
    // Past a share of the entries, queries would test too many one by one.
    if (loose.size() + moved.size() > std::max<size_t>(64, n / 16)) {
        Build(list);
        return;
    }
    for (const auto &m : moved) {
        rects[size_t(m.first)] = m.second;
        if (inCells[size_t(m.first)] && !isLoose[size_t(m.first)]) {
            isLoose[size_t(m.first)] = 1;
            loose.push_back(m.first);
        }
    }
    moves += int(moved.size());
    xEdges.clear();
    yEdges.clear();
    edgesReady = false;
}

void ShapeIndex::Build(const QVector<Shape *> &list)
{
    Clear();
    ++builds;
    const int n = list.size();
    shapes.assign(list.begin(), list.end());
    rects.resize(size_t(n));
    isLoose.assign(size_t(n), 0);
    inCells.assign(size_t(n), 0);
    stamp.assign(size_t(n), 0);
    stampValue = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        rects[size_t(i)] = IndexedRect(shapes[size_t(i)]);
        if (!IsFinite(rects[size_t(i)]))
            continue;
        if (!any)
            extent = rects[size_t(i)];
        else
            Rect2::Unite(extent, rects[size_t(i)]);
        any = true;
    }
    if (!any) {
        for (int i = 0; i < n; ++i)
            large.push_back(i);
        return;
    }
    const int side = std::clamp(int(std::ceil(std::sqrt(n / 2.0))), 1, MaxCellsPerSide);
    columns = rows = side;
    cellW = extent.width > 0.0f ? extent.width / columns : 1.0f;
    cellH = extent.height > 0.0f ? extent.height / rows : 1.0f;

    // Two passes: count per cell, then fill (entries stay in ascending order per cell).
    std::vector<int> counts(size_t(columns * rows) + 1, 0);
    auto forCells = [&](int i, auto fn) {
        const Rect2 &r = rects[size_t(i)];
        int c0, r0, c1, r1;
        CellRange(r, c0, r0, c1, r1);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col)
                fn(row * columns + col);
    };
    auto spansMany = [&](int i) {
        const Rect2 &r = rects[size_t(i)];
        if (!IsFinite(r))
            return true;
        int c0, r0, c1, r1;
        CellRange(r, c0, r0, c1, r1);
        return (c1 - c0 + 1) * (r1 - r0 + 1) > MaxCellsPerEntry;
    };
    std::vector<char> isLarge(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        if (spansMany(i)) {
            isLarge[size_t(i)] = 1;
            large.push_back(i);
            continue;
        }
        forCells(i, [&](int cell) { ++counts[size_t(cell) + 1]; });
        inCells[size_t(i)] = 1;
    }
    for (size_t c = 1; c < counts.size(); ++c)
        counts[c] += counts[c - 1];
    cellStart = counts;
    cellItems.resize(size_t(counts.back()));
    std::vector<int> fill(counts.begin(), counts.end() - 1);
    for (int i = 0; i < n; ++i) {
        if (isLarge[size_t(i)])
            continue;
        forCells(i, [&](int cell) { cellItems[size_t(fill[size_t(cell)]++)] = i; });
    }
}

void ShapeIndex::CellRange(const Rect2 &r, int &c0, int &r0, int &c1, int &r1) const
{
    auto cell = [](float v, float origin, float size, int count) {
        const double k = std::floor((double(v) - origin) / size);
        return int(std::clamp(k, 0.0, double(count - 1)));
    };
    c0 = cell(r.x, extent.x, cellW, columns);
    c1 = cell(r.x + r.width, extent.x, cellW, columns);
    r0 = cell(r.y, extent.y, cellH, rows);
    r1 = cell(r.y + r.height, extent.y, cellH, rows);
}

void ShapeIndex::Query(const Rect2 &r, std::vector<int> &out) const
{
    out.clear();
    const int n = Size();
    if (n == 0)
        return;
    if (columns == 0 || Rect2::ContainsRect(r, extent)) {
        // Everything indexed lies inside: only the non-finite entries need their test.
        // Entries outside the cells may have moved out of the extent since the build.
        for (int i = 0; i < n; ++i) {
            if (columns == 0 || !IsFinite(rects[size_t(i)]) || !inCells[size_t(i)]
                || isLoose[size_t(i)]
                    ? Rect2::Intersects(rects[size_t(i)], r)
                    : true)
                out.push_back(i);
        }
        return;
    }
    for (int i : large) {
        if (Rect2::Intersects(rects[size_t(i)], r))
            out.push_back(i);
    }
    for (int i : loose) {
        if (Rect2::Intersects(rects[size_t(i)], r))
            out.push_back(i);
    }
    if (Rect2::Intersects(extent, r) && IsFinite(r)) {
        if (++stampValue == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            stampValue = 1;
        }
        int c0, r0, c1, r1;
        CellRange(r, c0, r0, c1, r1);
        for (int row = r0; row <= r1; ++row) {
            for (int col = c0; col <= c1; ++col) {
                const int cell = row * columns + col;
                for (int k = cellStart[size_t(cell)]; k < cellStart[size_t(cell) + 1]; ++k) {
                    const int i = cellItems[size_t(k)];
                    if (stamp[size_t(i)] == stampValue || isLoose[size_t(i)])
                        continue;
                    stamp[size_t(i)] = stampValue;
                    if (Rect2::Intersects(rects[size_t(i)], r))
                        out.push_back(i);
                }
            }
        }
    }
    std::sort(out.begin(), out.end());
}

void ShapeIndex::QueryEdges(const std::vector<Edge> &edges, float v, float distance,
                            std::vector<int> &out) const
{
    // A little wider than asked, so that the callers' own float tests decide the border.
    const float d = distance * 1.001f + 1e-4f;
    auto lo = std::lower_bound(edges.begin(), edges.end(), Edge{v - d, 0});
    for (auto it = lo; it != edges.end() && it->v <= v + d; ++it)
        out.push_back(it->position);
}

void ShapeIndex::SortEdges() const
{
    if (edgesReady)
        return;
    edgesReady = true;
    const int n = Size();
    xEdges.reserve(size_t(n) * 3);
    yEdges.reserve(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        if (!shapes[size_t(i)] || !IsFinite(rects[size_t(i)]))
            continue;
        const Rect2 &b = shapes[size_t(i)]->Bounds();
        xEdges.push_back({b.x, i});
        xEdges.push_back({b.x + b.width / 2, i});
        xEdges.push_back({b.x + b.width, i});
        yEdges.push_back({b.y, i});
        yEdges.push_back({b.y + b.height / 2, i});
        yEdges.push_back({b.y + b.height, i});
    }
    std::sort(xEdges.begin(), xEdges.end());
    std::sort(yEdges.begin(), yEdges.end());
}

void ShapeIndex::QueryX(float v, float distance, std::vector<int> &out) const
{
    SortEdges();
    QueryEdges(xEdges, v, distance, out);
}

void ShapeIndex::QueryY(float v, float distance, std::vector<int> &out) const
{
    SortEdges();
    QueryEdges(yEdges, v, distance, out);
}

void ShapeIndex::Finish(std::vector<int> &positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

namespace {

const Project *documentBuiltFor = nullptr;
quint64 documentBuiltSerial = ~quint64(0);

bool DocumentShapeIndexStale()
{
    return CurrentProject() != documentBuiltFor || Shape::editSerial != documentBuiltSerial;
}

} // namespace

const ShapeIndex &DocumentShapeIndex()
{
    static ShapeIndex index;
    const Project *&builtFor = documentBuiltFor;
    quint64 &builtSerial = documentBuiltSerial;
    const Project *project = CurrentProject();
    if (DocumentShapeIndexStale()) {
        if (project && project == builtFor)
            index.Update(project->shapes);
        else if (project)
            index.Build(project->shapes);
        else
            index.Clear();
        builtFor = project;
        builtSerial = Shape::editSerial; // after the build: bounds brought up to date may count
    }
    return index;
}

const ShapeIndex &SelectionShapeIndex()
{
    static ShapeIndex index;
    static const MainWindowCore *builtFor = nullptr;
    static quint64 builtSerial = ~quint64(0);
    static quint64 builtListSerial = ~quint64(0);
    const MainWindowCore *core = MainWindowCore::Current();
    if (core != builtFor || Shape::editSerial != builtSerial
        || ShapeList::editSerial != builtListSerial) {
        if (core && core == builtFor)
            index.Update(core->Selection().Shapes());
        else if (core)
            index.Build(core->Selection().Shapes());
        else
            index.Clear();
        builtFor = core;
        builtSerial = Shape::editSerial;
        builtListSerial = ShapeList::editSerial;
    }
    return index;
}

namespace {

// Shapes ahead of a walk of linked shapes whose memory is asked for.
constexpr size_t LikelyShapesAhead = 32;
// Places on in the hints where a shape met is looked for first (shapes removed in between).
constexpr size_t NearHints = 16;

// Appends the shapes linked from first on. Each link lies apart from the others': those of
// the shapes the walk will likely meet some places on (hints, in order) are asked for ahead.
// The place in the hints follows the walk past shapes removed since (a cut of a run or of
// every other shape): the hints are only compared and asked for, never read, as one may
// name a shape deleted since.
void WalkLinks(MinNode *first, Shape *const *hints, size_t hintCount, std::vector<Shape *> &out)
{
    const auto askFrom = [&](size_t from) {
        for (size_t k = from; k < hintCount && k < from + LikelyShapesAhead; ++k)
            Prefetch(hints[k]);
    };
    askFrom(0);
    // The hint the next shape likely is, and what is left for looking beyond the near ones:
    // about one pass over the hints in all.
    size_t next = 0, farLooks = hintCount;
    for (MinNode *n = first; n; n = n->next) {
        Shape *const shape = static_cast<Shape *>(n);
        if (next < hintCount && hints[next] != shape) {
            const size_t near = std::min(hintCount, next + NearHints);
            size_t at = next + 1;
            while (at < near && hints[at] != shape)
                ++at;
            if (at == near && hintCount - near <= farLooks) {
                farLooks -= hintCount - near;
                while (at < hintCount && hints[at] != shape)
                    ++at;
            }
            // Not among the hints: a shape added since; the place stays.
            if (at < hintCount) {
                next = at;
                askFrom(at + 1);
            }
        }
        if (next < hintCount && hints[next] == shape) {
            ++next;
            if (next + LikelyShapesAhead < hintCount)
                Prefetch(hints[next + LikelyShapesAhead]);
        }
        out.push_back(shape);
    }
}

void Collect(const ShapeIndex &index, const Rect2 &r, std::vector<Shape *> &out)
{
    static std::vector<int> positions;
    index.Query(r, positions);
    out.clear();
    out.reserve(positions.size());
    for (int i : positions) {
        if (Shape *s = index.At(i))
            out.push_back(s);
    }
}

} // namespace

void DocumentShapesNear(const Rect2 &r, std::vector<Shape *> &out)
{
    if (LiteralShapeWalk) {
        out.clear();
        if (const Project *project = CurrentProject()) {
            for (MinNode *n = project->shapes.head; n; n = n->next)
                out.push_back(static_cast<Shape *>(n));
        }
        return;
    }
    Collect(DocumentShapeIndex(), r, out);
}

void DocumentShapesToDraw(const Rect2 &r, std::vector<Shape *> &out,
                          const std::vector<Shape *> *likely)
{
    const Project *project = CurrentProject();
    if (!LiteralShapeWalk && project && !DocumentShapeIndexStale()) {
        Collect(DocumentShapeIndex(), r, out);
        return;
    }
    // The list of the last walk, while the project's list is linked as it was then (edits of
    // the shapes alone, a turn or a move, leave it): repaints between edits, a selection
    // changed, an edit of every shape walk it once.
    static std::vector<Shape *> walked;
    static const Project *walkedFor = nullptr;
    static unsigned long long walkedEdits = 0, walkedHead = 0;
    if (!LiteralShapeWalk && project && project == walkedFor && project->shapes.edits == walkedEdits
        && walked.size() == size_t(project->shapes.count)) {
        out = walked;
        return;
    }
    out.clear();
    // Shapes only linked after the tail since (a duplicate, a paste): the last walk's list
    // is the first part of this one, and only the shapes after its last are walked.
    if (!LiteralShapeWalk && project && project == walkedFor && project->shapes.headEdits == walkedHead
        && walked.size() < size_t(project->shapes.count)) {
        out.reserve(size_t(project->shapes.count));
        out = walked;
        // Those shapes are likely the selection, in order (a paste's, a duplicate's).
        const MainWindowCore *core = MainWindowCore::Current();
        const QVector<Shape *> *selected = core ? &core->Selection().Shapes() : nullptr;
        WalkLinks(walked.empty() ? project->shapes.head : walked.back()->next,
                  selected ? selected->constData() : nullptr, selected ? size_t(selected->size()) : 0, out);
    } else if (project) {
        out.reserve(size_t(project->shapes.count));
        WalkLinks(project->shapes.head, likely ? likely->data() : nullptr, likely ? likely->size() : 0, out);
    }
    if (LiteralShapeWalk)
        return;
    walked = out;
    walkedFor = project;
    walkedEdits = project ? project->shapes.edits : 0;
    walkedHead = project ? project->shapes.headEdits : 0;
}

void SelectedShapesNear(const Rect2 &r, std::vector<Shape *> &out)
{
    if (LiteralShapeWalk) {
        out.clear();
        if (const MainWindowCore *core = MainWindowCore::Current()) {
            for (Shape *s : core->Selection().Shapes())
                out.push_back(s);
        }
        return;
    }
    Collect(SelectionShapeIndex(), r, out);
}
