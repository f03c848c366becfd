/*
 * Cuts the shapes of a rotary job into bands along the wrapped axis and finds the motor step at
 * which the piece stands for each band. RunSlices groups the output shapes, fills slices through
 * BandSlices or WholeShapeSlices, then joins neighbours at one position; FrameSegments does
 * similar work for framing outlines. Both paths rely on ComputeSliceStep, which snaps a band's
 * centre to a whole motor step. Band limits count from the middle of the work area, so halfField
 * is added back before clipping. The clipped copies live until ReleaseSlices is called on the
 * slices.
 */
#include "ui/machine/RotarySlices.h"

#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "geometry/vector/HullBuilder.h"
#include "jobs/BandSlice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPi = 3.1415927f;

int Nearest(float x) { return int(std::lround(x)); }

int Ceil(float x) { return int(std::ceil(x)); }

} // namespace

// Takes the multiple of one turn closest to 131072 steps, so that folding a target by it changes
// the count but not the angle of the piece. 5000 steps a turn give 26 turns, or 130000.
int RotarySlicer::Wrap(float stepsPerRotation)
{
    const int w0 = int(stepsPerRotation);
    if (w0 < 1)
        return 0;
    int m = Nearest(131072.0f / float(w0));
    if (m == 0)
        m = 1;
    return w0 * m;
}

// Uses the half angle at which the middle of a flat facet lies 1.5 mm inside the circle. For a
// diameter of 100 that is acos(48.5 / 50), about 0.246, and pi over it is 12.8, so 13 segments.
int RotarySlicer::FrameSegmentsAround(float diameter)
{
    const float r = diameter / 2.0f;
    if (r <= 1.5f)
        return 3;
    const float alpha = std::acos((r - 1.5f) / r);
    return std::max(3, Ceil(2.0f * kPi / (2.0f * alpha)));
}

void RotarySlicer::ComputeSliceStep(RotarySlice &s) const
{
    s.centre = (s.low + s.high) * 0.5f;
    // The cast drops the fraction toward zero: with 5000 steps on 100 mm, a centre of 10.03 is
    // step 501.5, cut to 501, which puts steppedCentre at 10.02 and offset at -0.01.
    const int raw = circumference > 0.0f ? int(s.centre / circumference * stepsPerRotation) : 0;
    s.steppedCentre = stepsPerRotation > 0.0f ? float(raw) * circumference / stepsPerRotation : 0.0f;
    s.offset = s.steppedCentre - s.centre;
    s.target = (reverse ? -raw : raw) + positionSteps;
    // folded toward zero by whole turns (% keeps the sign, as repeated subtraction would)
    if (wrap > 0)
        s.target %= wrap;
}

void RotarySlicer::BandSlices(const QVector<Shape *> &group, float start, float extent,
                              float sliceWidth, float overlap, QVector<RotarySlice> &out) const
{
    if (sliceWidth <= 0.0f)
        return;
    // Bands advance by sliceWidth and reach overlap further at the high end: an extent of 12 with
    // width 5 and overlap 0.1 gives 3 bands, 0 to 5.1, 5 to 10.1 and 10 to 15.1 from start.
    const int n = Ceil(extent / sliceWidth);
    float low = start - halfField;
    float high = low + sliceWidth + overlap;
    for (int j = 0; j < n; ++j) {
        if (j > 0) {
            low = high - overlap;
            high = low + sliceWidth + overlap;
        }
        RotarySlice s;
        s.low = low;
        s.high = high;
        ComputeSliceStep(s);
        // Needs the offset from ComputeSliceStep: the clip window moves with the rounding, so it
        // stays centred on a position the motor can reach.
        SliceShapesToBand(group, halfField + low + s.offset, halfField + high + s.offset,
                          axis == 0, s.shapes);
        if (s.shapes.isEmpty())
            continue;
        s.owned = s.shapes;
        out.append(s);
    }
}

void RotarySlicer::WholeShapeSlices(const QVector<Shape *> &group, bool runWholeSlice,
                                    float sliceWidth, float overlap, float maxShapeSize,
                                    QVector<RotarySlice> &out) const
{
    QVector<RotarySlice> slices;
    for (Shape *shape : group) {
        const Rect2 &b = shape->Bounds();
        RotarySlice s;
        s.low = Min(b) - halfField;
        s.high = Min(b) + Size(b) - halfField;
        s.shapes.append(shape);
        ComputeSliceStep(s);
        slices.append(s);
    }
    // Shapes too long for one slice are split into parts, inserted high end first.
    for (int i = slices.size() - 1; i >= 0; --i) {
        // Copied, because the entry is removed before its parts are built. Walking from the end
        // keeps the indices still to be visited valid.
        const RotarySlice big = slices.at(i);
        const float length = big.high - big.low;
        if (!(length > maxShapeSize) || sliceWidth <= 0.0f)
            continue;
        slices.removeAt(i);
        const int m = std::max(1, Ceil(length / sliceWidth));
        const float part = length / float(m);
        for (int p = 0; p < m; ++p) {
            RotarySlice s;
            s.low = big.low + float(p) * part - overlap / 2.0f;
            s.high = big.low + float(p + 1) * part + overlap / 2.0f;
            SliceShapesToBand(big.shapes, halfField + s.low, halfField + s.high, axis == 0,
                              s.shapes);
            s.owned = s.shapes;
            ComputeSliceStep(s);
            slices.insert(i, s);
        }
        for (Shape *owned : big.owned)
            delete owned;
    }
    // A slice whose band holds another's takes its shapes.
    for (int a = 0; a < slices.size(); ++a) {
        // b advances only when nothing was merged, as removeAt moves the next slice into its
        // place.
        for (int b = a + 1; b < slices.size();) {
            RotarySlice &sa = slices[a];
            const RotarySlice &sb = slices.at(b);
            const bool nested = (sb.low >= sa.low && sb.high <= sa.high)
                                || (sa.low >= sb.low && sa.high <= sb.high);
            if (!nested) {
                ++b;
                continue;
            }
            sa.shapes += sb.shapes;
            sa.owned += sb.owned;
            slices.removeAt(b);
        }
    }
    if (!runWholeSlice)
        std::stable_sort(slices.begin(), slices.end(),
                         [](const RotarySlice &x, const RotarySlice &y) { return x.centre < y.centre; });
    out += slices;
}

void RotarySlicer::MergeSamePositions(QVector<RotarySlice> &slices)
{
    // centre + offset is the stepped centre. Going backwards, a run of equal positions collapses
    // into its first slice with the shapes still in order; only neighbours are joined, so slices
    // keep their sequence.
    for (int i = slices.size() - 2; i >= 0; --i) {
        const RotarySlice &next = slices.at(i + 1);
        RotarySlice &s = slices[i];
        if (std::fabs((s.centre + s.offset) - (next.centre + next.offset)) < 0.0001f) {
            s.shapes += next.shapes;
            s.owned += next.owned;
            slices.removeAt(i + 1);
        }
    }
}

QVector<RotarySlice> RotarySlicer::RunSlices(const std::vector<Shape *> &output, bool wholeShapes,
                                             bool runWholeSlice, float sliceWidth,
                                             float overlap, float maxShapeSize) const
{
    Rect2 bounds;
    bool any = false;
    for (Shape *s : output) {
        if (!s || s->Type() != Shape::Type_Path)
            continue;
        if (any)
            Rect2::Unite(bounds, s->Bounds());
        else
            bounds = s->Bounds();
        any = true;
    }
    // The margin of 0.025 mm on both sides also gives a job of no extent along the axis a band:
    // 0.05 over a width of 5 rounds up to 1.
    const float start = Min(bounds) - 0.025f;
    const float extent = Size(bounds) + 0.05f;

    QVector<QVector<Shape *>> groups;
    for (size_t i = 0; i < output.size(); ++i) {
        Shape *s = output[i];
        if (!s)
            continue;
        // Only the last group is compared, so an orderGroup that returns later opens a new one: 1,
        // 1, 2, 1 makes three groups.
        if (groups.isEmpty()
            || (!runWholeSlice && groups.last().last()->orderGroup != s->orderGroup))
            groups.append(QVector<Shape *>());
        groups.last().append(s);
    }
    QVector<RotarySlice> slices;
    if (!any)
        return slices;
    for (const QVector<Shape *> &group : groups) {
        if (wholeShapes)
            WholeShapeSlices(group, runWholeSlice, sliceWidth, overlap, maxShapeSize, slices);
        else
            BandSlices(group, start, extent, sliceWidth, overlap, slices);
    }
    MergeSamePositions(slices);
    return slices;
}

QVector<RotaryFrameSegment> RotarySlicer::FrameSegments(const QVector<Shape *> &outlines,
                                                        float start, float extent, float width,
                                                        float outputCentre) const
{
    QVector<RotaryFrameSegment> segments;
    if (width <= 0.0f)
        return segments;
    const int n = Ceil(extent / width);
    for (int i = 0; i < n; ++i) {
        RotaryFrameSegment seg;
        seg.low = start - halfField + float(i) * width;
        seg.high = seg.low + width;
        ComputeSliceStep(seg);
        QVector<Shape *> clipped;
        SliceShapesToBand(outlines, halfField + seg.low + seg.offset,
                          halfField + seg.high + seg.offset, axis == 0, clipped);
        HullBuilder hull;
        hull.Init();
        for (Shape *c : clipped) {
            if (PathShape *path = c->OutlinePath())
                hull.AddPoints(path->verts);
            delete c;
        }
        hull.Compute();
        // the stepped centre lands on the output centre
        const float shift = seg.centre + seg.offset - (outputCentre - halfField);
        // With a stepped centre of 20, outputCentre 55 and halfField 50 the shift is 15, which
        // moves a point at 70 to 55.
        for (Point2 p : hull.hull) {
            (axis == 0 ? p.x : p.y) -= shift;
            seg.hull.append(p);
        }
        segments.append(seg);
    }
    return segments;
}

// Shapes borrowed from the output stay alive. No copy is deleted twice, because merging moves
// owned entries out of the slice it removes.
void ReleaseSlices(QVector<RotarySlice> &slices)
{
    for (RotarySlice &s : slices)
        for (Shape *owned : s.owned)
            delete owned;
    slices.clear();
}
