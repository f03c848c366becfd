// Writing the crossings of a scan into the output path: plain lines, ramp spans, groups,
// the galvo snake order and dots.
#include "geometry/raster/RasterScanner.h"

#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "core/geometry/Distance.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/SpatialGrid.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Marks "no previous span" in EmitSnake. It is tested with exact equality, so it must be assigned
// as it stands and not reached by arithmetic.
constexpr float kNone = 1e26f;

// Both handles carry the value in their x. That is possible because this code writes nothing but
// PRIM_LINE primitives, which have no curve to shape.
void AddVertex(PathShape *path, const Point2 &p, float value, quint8 flag)
{
    Vert v;
    v.pos = p;
    v.out = v.in = {value, 0.0f};
    v.flag = flag;
    path->verts.append(v);
}

int LastVertex(const PathShape *path)
{
    return path->verts.size() - 1;
}

// A single point is stored as a line whose two ends are the same vertex index.
void AddLonePoint(PathShape *path, const Point2 &p, float value, quint8 flag)
{
    AddVertex(path, p, value, flag);
    const int v = LastVertex(path);
    path->prims.append({PRIM_LINE, v, v});
}

// Two fresh vertices and the line from the first to the second.
void AddSpan(PathShape *path, const Point2 &a, float valueA, quint8 flagA, const Point2 &b,
             float valueB)
{
    AddVertex(path, a, valueA, flagA);
    AddVertex(path, b, valueB, 0);
    const int v = LastVertex(path);
    path->prims.append({PRIM_LINE, v - 1, v});
}

} // namespace

// The cut setting comes from the first shape and is null when there are no shapes.
std::unique_ptr<PathShape> RasterScanner::NewOutputPath() const
{
    auto path = std::make_unique<PathShape>();
    path->cutSetting = shapes.isEmpty() ? nullptr : shapes.front()->cutSetting;
    path->SetJobMark(PathShape::Mark_FillShape, true);
    path->scanAngle = scanDegrees;
    path->powerScale = 1.0f;
    return path;
}

// Maps a point of the scan frame, x along the line and v across it, back to the design. On exactly
// vertical or horizontal lines the constant coordinate is replaced by the caller's snapped one, so
// points of one line share it to the last bit instead of differing by rounding.
Point2 RasterScanner::LinePoint(float x, float v, float snapX, float snapY) const
{
    Point2 p = inverse.Map({x, v});
    if (vertical)
        p.x = snapX;
    if (horizontal)
        p.y = snapY;
    return p;
}

// Needs at least one shape, since the layer is read from the first. The inverse transform, the
// output path and the ramp index must all be ready before an Emit method runs, because those
// methods read them as members. Exceptions do not leave this method: they end as a null output and
// a text in lastError.
void RasterScanner::WriteOutput(bool bidirectional, bool grouped)
{
    try {
        const CutSetting *layer = shapes.front()->cutSetting;
        const bool imageLayer = layer && layer->IsImage();
        if (imageLayer) {
            // For an image layer the way back is built from angle and centre instead of by
            // inverting forward.
            inverse = XForm();
            XForm::SetRotation(inverse, -angle);
            XForm::Translate(inverse, centre);
        } else {
            inverse = XForm::Inverse(forward);
        }
        output = NewOutputPath();
        size_t vertexCount = 0;
        // Two extra vertices per line leave room for the overscan points at its ends. A span uses
        // two vertices and one primitive, hence half as many primitives; this only sizes the
        // lists, which can still grow.
        for (const auto &line : crossings)
            vertexCount += line.size() + 2;
        output->verts.reserve(int(vertexCount));
        output->prims.reserve(int(vertexCount / 2));

        // Added to each line position by the Emit methods; it is non-zero only for image layers,
        // which are shifted back by rowOffset.
        float u = 0.0f;
        bool ramp = false;
        float rampLength = 0.0f;
        if (imageLayer) {
            u = -rowOffset;
        } else if (layer && layer->Primary().rampLength > 0.0f) {
            ramp = true;
            rampLength = layer->Primary().rampLength;
            if (progress)
                progress->SetLabelText(QCoreApplication::translate(
                    "CutBuilder", "Rasterizing 'ramp mode' output..."));
            BuildRampIndex();
        }

        // Dots must leave before the narrow-span pass below: there each crossing is a point of its
        // own, and treating neighbours as pairs would delete dots closer than 0.01. No ramp index
        // exists on this route.
        if (shapes.size() == 1 && imageLayer && layer->ditherMode == Dither_DotMode) {
            EmitDots(output.get(), u, bidirectional);
            return;
        }
        // Spans narrower than 0.01 mm are dropped.
        for (auto &line : crossings) {
            // Runs from the last pair to the first, so an erase moves only pairs already visited.
            // An odd crossing at the end belongs to no pair and stays: with 5 crossings, k takes 1
            // and 0.
            for (int k = int(line.size() / 2) - 1; k >= 0; --k) {
                if (std::fabs(line[size_t(2 * k + 1)].x - line[size_t(2 * k)].x) < 0.01f)
                    line.erase(line.begin() + 2 * k, line.begin() + 2 * k + 2);
            }
        }
        if (grouped) {
            // The snake order takes neither the direction setting nor the ramp, so a ramp layer
            // written this way keeps its plain values.
            if (snakeOrder)
                EmitSnake(u, true);
            else
                EmitGroups(u, bidirectional, ramp, rampLength);
        } else {
            EmitLines(output.get(), u, bidirectional, ramp, rampLength);
        }
    } catch (const std::bad_alloc &) {
        // A half-written path is dropped, so callers see either a null output or one whose writing
        // was not broken off by an exception.
        output.reset();
        lastError = QStringLiteral("Bad alloc in RasterScanner");
        qWarning() << "Bad alloc in RasterScanner";
    } catch (...) {
        output.reset();
        lastError = QStringLiteral("Unhandled exception in RasterScanner");
        qWarning() << "Unhandled exception in RasterScanner";
    }
    rampIndex.reset();
}

// Fills the grid that EmitRampSpan queries for nearby edges. Which edges go in decides where power
// ramps: with rampOuter it is the edges of all shapes, otherwise those of nested paths alone.
void RasterScanner::BuildRampIndex()
{
    rampIndex = std::make_unique<SpatialGrid>(96);
    rampIndex->timing = true;
    const CutSetting *layer = shapes.front()->cutSetting;
    if (layer->Primary().rampOuter) {
        rampIndex->Build(shapes, SpatialGrid::Segments);
        return;
    }
    // Only holes ramp: outer boundaries (depth 0 in the nesting tree) are left out.
    QVector<Shape *> paths;
    for (Shape *s : shapes) {
        if (s->Type() != Shape::Type_Path)
            continue;
        auto *path = static_cast<PathShape *>(s);
        if (!path->HasBreaks()) {
            paths.append(path);
            continue;
        }
        // A path with breaks can hold an outer boundary and its holes together, so each run is
        // nested on its own. The runs go into splitPaths because the grid refers to them long
        // after this method returns.
        QVector<Shape *> runs;
        path->SplitSubpaths(runs);
        for (Shape *run : runs) {
            splitPaths.emplace_back(static_cast<PathShape *>(run));
            paths.append(run);
        }
    }
    PathTree tree;
    tree.logTime = true;
    tree.markPaths = true;
    tree.includeOpen = true;
    tree.Build(paths, false, false, true);
    QVector<Shape *> inner;
    for (Shape *s : paths) {
        const PathTreeNode *node = tree.NodeOf(s);
        // A path without a node in the tree is treated like an outer boundary and gets no ramp.
        if (node && node->depth > 0)
            inner.append(s);
    }
    tree.Clear();
    rampIndex->Build(inner, SpatialGrid::Segments);
}

// Writes the pairs of each line in crossings, turning round after each line that has any.
// EmitGroups calls it once per group, and each call starts forward again.
void RasterScanner::EmitLines(PathShape *path, float u, bool bidirectional, bool ramp,
                              float rampLength)
{
    // The shift changes sign with the direction: with lineShift 0.1 the first line moves by +0.1,
    // the next by -0.1, so both travel directions are displaced oppositely. One-way scans use 0.
    float d = bidirectional ? lineShift : 0.0f;
    bool forwardLine = true;
    const int count = int(crossings.size());
    for (int i = 0; i < count; ++i) {
        const std::vector<ScanCrossing> &c = crossings[size_t(i)];
        if (c.size() >= 2) {
            const float v = u + linePositions[size_t(i)];
            // The x passed here does not matter: on an axis-aligned line one design coordinate
            // depends on v alone, and that is the one LinePoint takes.
            Point2 snap;
            if (vertical || horizontal)
                snap = inverse.Map({0.0f, v});
            const float a = startAdjust + d;
            // Only the alternating shift, as a design-space vector. EmitRampSpan subtracts it to
            // measure distances where the edge really is rather than where the shifted beam is
            // sent.
            const Point2 offset = inverse.MapVector({d, 0.0f});
            const int pairs = int(c.size() / 2);
            bool started = false;
            auto span = [&](int k, bool reverse) {
                // Both ends move inwards by endTrim, so a short pair can vanish: 10.0 to 10.3 with
                // a trim of 0.2 gives 10.2 and 10.1, and is skipped.
                const float s = c[size_t(2 * k)].x + a + endTrim;
                const float e = c[size_t(2 * k + 1)].x + a - endTrim;
                if (!(s < e))
                    return;
                const Point2 ps = LinePoint(s, v, snap.x, snap.y);
                const Point2 pe = LinePoint(e, v, snap.x, snap.y);
                // Taken from the pair's first crossing in both directions, so reversing a line
                // does not change its power.
                const float value = c[size_t(2 * k)].value;
                if (ramp) {
                    if (reverse)
                        EmitRampSpan(pe, ps, offset, value, rampLength, path);
                    else
                        EmitRampSpan(ps, pe, offset, value, rampLength, path);
                    return;
                }
                // Flag 1 goes to the first vertex of a line. Once an overscan point or an earlier
                // span has taken it, the following ones get 0.
                if (reverse)
                    AddSpan(path, pe, value, started ? 0 : 1, ps, value);
                else
                    AddSpan(path, ps, value, started ? 0 : 1, pe, value);
                started = true;
            };
            if (forwardLine || !bidirectional) {
                if (overscan > 0.0f) {
                    AddLonePoint(path, LinePoint(c.front().x + a - overscan, v, snap.x, snap.y),
                                 1.0f, 1);
                    started = true;
                }
                for (int k = 0; k < pairs; ++k)
                    span(k, false);
                if (overscan > 0.0f)
                    AddLonePoint(path, LinePoint(c.back().x + a + overscan, v, snap.x, snap.y),
                                 1.0f, 0);
            } else {
                // On the way back the run-up lies beyond the last crossing and the run-out before
                // the first, and the pairs are walked from the end.
                if (overscan > 0.0f) {
                    AddLonePoint(path, LinePoint(c.back().x + a + overscan, v, snap.x, snap.y),
                                 1.0f, 1);
                    started = true;
                }
                for (int k = pairs - 1; k >= 0; --k)
                    span(k, true);
                if (overscan > 0.0f)
                    AddLonePoint(path, LinePoint(c.front().x + a - overscan, v, snap.x, snap.y),
                                 1.0f, 0);
            }
            // Flipped only for lines that have pairs. Flipping on empty lines too would let two
            // neighbouring written lines run the same way.
            forwardLine = !forwardLine;
            d = -d;
        }
        if ((i & 127) == 127)
            ReportProgress(i, count);
    }
}

void RasterScanner::EmitRampSpan(const Point2 &from, const Point2 &to, const Point2 &offset,
                                 float value, float rampLength, PathShape *path)
{
    const Point2 delta = to - from;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // Rounded up, so a length of 1.0 at interval 0.3 gives 4 cells of 0.25. A span of no length
    // gives 0 and must stop here, before the division by cells.
    const int cells = int(std::ceil(length / interval));
    if (cells <= 0)
        return;
    QSet<SpatialGridItem> nearby;
    auto factorAt = [&](int k) {
        const Point2 sample = from - offset + delta * ((float(k) + 0.5f) / float(cells));
        // Starts at the ramp length, so a cell with no edge in reach keeps full power.
        float distance = rampLength;
        if (rampIndex) {
            rampIndex->Query(sample, rampLength, nearby);
            for (const SpatialGridItem &item : nearby) {
                const Prim &prim = item.path->prims[item.index];
                distance = std::min(distance,
                                    PointSegmentDistance(sample, item.path->verts[prim.start].pos,
                                                         item.path->verts[prim.end].pos));
            }
        }
        return std::min(rampLength, distance) / rampLength;
    };
    Point2 runStart = from;
    float runFactor = factorAt(0);
    for (int k = 1; k <= cells; ++k) {
        const bool last = k == cells;
        // The step past the last cell only closes the open run; sampling there would measure a
        // point beyond the span.
        const float f = last ? runFactor : factorAt(k);
        // Compared with the start of the run, not with the previous cell, so a slow slope cannot
        // drift unnoticed. Factors 0.25, 0.25, 0.5, 0.5 give two spans that meet in the middle.
        if (!last && std::fabs(f - runFactor) < 0.0001f)
            continue;
        // Uses the given end point itself, so rounding cannot leave the span short.
        const Point2 runEnd = last ? to : from + delta * (float(k) / float(cells));
        AddSpan(path, runStart, value * runFactor, 0, runEnd, value * runFactor);
        runStart = runEnd;
        runFactor = f;
    }
}

// Splits the scan into groups of spans that follow each other down the lines. Each pass takes one
// pair per line plus whatever joins it, puts them in crossings as if they were the whole scan, and
// has EmitLines write them. The original contents of crossings are used up.
void RasterScanner::EmitGroups(float u, bool bidirectional, bool ramp, float rampLength)
{
    std::vector<std::vector<ScanCrossing>> work = crossings;
    qint64 remaining = 0;
    // Counts paired crossings only, 4 for a line of 5. A leftover single crossing would otherwise
    // keep the loop from reaching 0.
    for (const auto &line : work)
        remaining += qint64(line.size() & ~size_t(1));
    if (!output)
        output = NewOutputPath();
    while (remaining > 0) {
        for (auto &line : crossings)
            line.clear();
        bool haveSpan = false;
        // The x range last taken in this pass; the next line looks for the pair that fits it best.
        // It survives lines without pairs and starts afresh with each pass.
        float f = 0.0f, g = 0.0f;
        for (size_t i = 0; i < work.size(); ++i) {
            std::vector<ScanCrossing> &w = work[i];
            const int pairs = int(w.size() / 2);
            if (pairs == 0)
                continue;
            std::vector<ScanCrossing> &taken = crossings[i];
            auto take = [&](int k) {
                taken.push_back(w[size_t(2 * k)]);
                taken.push_back(w[size_t(2 * k + 1)]);
                w.erase(w.begin() + 2 * k, w.begin() + 2 * k + 2);
                remaining -= 2;
            };
            int chosen = pairs - 1;
            if (haveSpan) {
                float best = 1e23f;
                chosen = -1;
                // From the end, replacing only on a strictly lower score: ties keep the
                // pair nearer the end.
                for (int k = pairs - 1; k >= 0; --k) {
                    const float s = w[size_t(2 * k)].x, e = w[size_t(2 * k + 1)].x;
                    // A low score means a close fit. With the range 10 to 20 and two pairs, 30 to
                    // 40 scores 2 + ln 10 + ln 20 + ln 40, about 11, while 11 to 19.5 scores 4 +
                    // ln 0.5, about 3.3, and wins. Equal centres give ln 0, minus infinity, which
                    // beats any finite score.
                    float score = float(2 * (pairs - k));
                    if (s < f)
                        score += std::log(f - s);
                    if (s > g)
                        score += std::log(s - g);
                    if (e < f)
                        score += std::log(f - e);
                    if (e > g)
                        score += std::log(e - g);
                    score += std::log(std::fabs(s + e - (f + g)));
                    if (chosen < 0 || score < best) {
                        best = score;
                        chosen = k;
                    }
                }
            }
            f = w[size_t(2 * chosen)].x;
            g = w[size_t(2 * chosen + 1)].x;
            haveSpan = true;
            take(chosen);
            // Repeats until nothing joins, as each pair taken widens the range. With joinDistance
            // 1 and range 10 to 20, the pair 25.4 to 30 is out of reach at first, but joins in the
            // second round after 20.5 to 25 has been taken.
            for (bool changed = true; changed;) {
                changed = false;
                for (int k = int(w.size() / 2) - 1; k >= 0; --k) {
                    const float s = w[size_t(2 * k)].x, e = w[size_t(2 * k + 1)].x;
                    if (std::fabs(s - g) < joinDistance || std::fabs(e - f) < joinDistance) {
                        f = std::min(f, s);
                        g = std::max(g, e);
                        take(k);
                        changed = true;
                    }
                }
            }
            // Pairs were taken in order of fit, whereas EmitLines relies on ascending x for its
            // first and last crossing.
            std::stable_sort(taken.begin(), taken.end(),
                             [](const ScanCrossing &a, const ScanCrossing &b) { return a.x < b.x; });
        }
        EmitLines(output.get(), u, bidirectional, ramp, rampLength);
    }
}

int RasterScanner::NextLineWithSpans(int line, int step) const
{
    for (int l = line + step; l >= 0 && l < int(crossings.size()); l += step)
        if (crossings[size_t(l)].size() >= 2)
            return l;
    return -1;
}

// Weighs sideways distance against lines skipped, each costing one interval. At interval 0.1, a
// span centred 1 away but ten lines farther on scores 2 and beats one 3 away on the first line.
// Once something is found, the search ends when the penalty passes 50.
int RasterScanner::NearestSpanLine(int line, int step, float x) const
{
    int best = -1;
    float bestScore = 0.0f;
    float penalty = 0.0f;
    for (int l = line + step; l >= 0 && l < int(crossings.size()); l += step) {
        const std::vector<ScanCrossing> &c = crossings[size_t(l)];
        for (size_t k = 0; k + 1 < c.size(); k += 2) {
            const float score = std::fabs((c[k].x + c[k + 1].x) * 0.5f - x) + penalty;
            if (best < 0 || score < bestScore) {
                best = l;
                bestScore = score;
            }
        }
        if (best >= 0 && penalty > 50.0f)
            break;
        penalty += interval;
    }
    return best;
}

// Follows one column of overlapping spans from line to line, entering at alternate ends, and
// searches for a new column when it breaks off. Written pairs are erased from crossings, so what
// is left there is what remains to be done.
void RasterScanner::EmitSnake(float u, bool connect)
{
    qint64 total = 0;
    for (const auto &line : crossings)
        total += qint64(line.size() & ~size_t(1));
    qint64 remaining = total;
    bool searching = true;
    int step = 1;
    int current = -1;
    int previousLine = -1;
    bool forwardEntry = true;
    float previousEntry = kNone;
    float currentX = 0.0f;
    int previousExit = -1;
    QElapsedTimer timer;
    timer.start();
    while (remaining > 0) {
        int line;
        if (searching) {
            const int ahead = NearestSpanLine(current, step, currentX);
            const int behind = NearestSpanLine(current, -step, currentX);
            line = ahead;
            // The side reached over fewer lines wins; on a tie the walk keeps its direction.
            if (behind >= 0 && (ahead < 0 || std::abs(behind - current) < std::abs(ahead - current)))
                line = behind;
        } else {
            // No line remains ahead in this direction, so the walk turns round for good, not just
            // for this one step.
            line = NextLineWithSpans(current, step);
            if (line < 0) {
                line = NextLineWithSpans(current, -step);
                if (line >= 0)
                    step = -step;
            }
        }
        if (line < 0) {
            qCDebug(lcKerfXpert) << "Done? (snake fill terminated early)";
            break;
        }
        std::vector<ScanCrossing> &c = crossings[size_t(line)];
        auto restartSearch = [&] {
            searching = true;
            current = line;
            previousEntry = kNone;
        };
        if (c.size() < 2) {
            restartSearch();
            continue;
        }
        // The x range of the span just written, whichever way it was travelled. A pair must
        // overlap it to continue the column; after a restart any pair qualifies.
        const float lo = std::min(previousEntry, currentX), hi = std::max(previousEntry, currentX);
        int chosen = -1;
        float bestDistance = 0.0f;
        for (size_t k = 0; k + 1 < c.size(); k += 2) {
            const float s = c[k].x, e = c[k + 1].x;
            if (previousEntry != kNone && !(s < hi && e > lo))
                continue;
            const float entry = forwardEntry ? s : e;
            const float distance = std::fabs(entry - currentX);
            if (chosen < 0 || distance < bestDistance) {
                chosen = int(k);
                bestDistance = distance;
            }
        }
        if (chosen < 0) {
            restartSearch();
            continue;
        }
        const ScanCrossing &entryCrossing = forwardEntry ? c[size_t(chosen)] : c[size_t(chosen) + 1];
        const float exitX = forwardEntry ? c[size_t(chosen) + 1].x : c[size_t(chosen)].x;
        const float v = u + linePositions[size_t(line)];
        const Point2 entryPoint = inverse.Map({entryCrossing.x, v});
        const Point2 exitPoint = inverse.Map({exitX, v});
        const float value = entryCrossing.value;
        // Copied because entryCrossing refers into the line, and the erase below makes that
        // reference invalid.
        const float entryX = entryCrossing.x;
        const bool hadPrevious = previousEntry != kNone && previousExit >= 0;
        AddSpan(output.get(), entryPoint, value, 0, exitPoint, value);
        const int entryVertex = LastVertex(output.get()) - 1;
        // A link is drawn only within a column, between neighbouring lines, and over a gap under
        // ten intervals, for example under 1.0 at interval 0.1. It reuses the two existing
        // vertices, so the path runs on without a break.
        if (connect && hadPrevious && std::abs(line - previousLine) <= 1) {
            const Point2 prev = output->verts[previousExit].pos;
            const Point2 gap = entryPoint - prev;
            if (std::sqrt(gap.x * gap.x + gap.y * gap.y) < 10.0f * interval)
                output->prims.append({PRIM_LINE, previousExit, entryVertex});
        }
        // Kept as an index, which stays right while vertices are appended; a pointer could be left
        // behind when the list grows.
        previousExit = LastVertex(output.get());
        c.erase(c.begin() + chosen, c.begin() + chosen + 2);
        forwardEntry = !forwardEntry;
        previousEntry = entryX;
        currentX = exitX;
        remaining -= 2;
        searching = false;
        current = line;
        previousLine = line;
        if (timer.elapsed() >= 100) {
            timer.restart();
            ReportProgress(total - remaining, total);
            // Cancelling keeps the spans written so far in the output.
            if (progress && progress->WasCancelled())
                break;
        }
    }
}

// Each crossing is a dot with its own value, not half of a pair. Alternate non-empty lines are
// reversed when bidirectional, and the first dot in travel order, not the leftmost, gets flag 1.
void RasterScanner::EmitDots(PathShape *path, float u, bool bidirectional)
{
    bool forwardLine = true;
    const int count = int(crossings.size());
    for (int i = 0; i < count; ++i) {
        const std::vector<ScanCrossing> &c = crossings[size_t(i)];
        if (!c.empty()) {
            const float v = u + linePositions[size_t(i)];
            Point2 snap;
            if (vertical || horizontal)
                snap = inverse.Map({0.0f, v});
            const int n = int(c.size());
            for (int j = 0; j < n; ++j) {
                const ScanCrossing &x = c[size_t(forwardLine || !bidirectional ? j : n - 1 - j)];
                AddLonePoint(path, LinePoint(x.x, v, snap.x, snap.y), x.value, j == 0 ? 1 : 0);
            }
            forwardLine = !forwardLine;
        }
        if ((i & 127) == 127)
            ReportProgress(i, count);
    }
}
