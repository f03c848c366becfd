#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QVector>

#include <vector>

class Shape;

// One slice of a galvo rotary run: a band along the rotary axis (mm from the middle of the
// work area) and the shapes marked while the cylinder stands at target.
struct RotarySlice
{
    float low = 0.0f;
    float high = 0.0f;
    float centre = 0.0f;
    int target = 0;            // rotary steps
    float steppedCentre = 0.0f; // centre cut back to whole motor steps
    float offset = 0.0f;        // steppedCentre - centre
    QVector<Shape *> shapes;
    QVector<Shape *> owned;     // clipped copies the slice made
};

// A framing segment: a slice's numbers and the outline traced for it.
struct RotaryFrameSegment : RotarySlice
{
    QVector<Point2> hull;
};

// How slices are placed on the cylinder; no widgets, so it is tested on its own.
struct RotarySlicer
{
    int axis = 0;                  // 0: x wraps around the piece, 1: y
    float stepsPerRotation = 5000.0f;
    float circumference = 0.0f;    // mm
    bool reverse = false;
    int positionSteps = 0;         // where targets are counted from
    int wrap = 0;                  // whole turns targets are folded by
    float halfField = 0.0f;        // half the work area along the axis

    // The fold of targets: whole turns close to 2^17 steps; 0 for fewer than one step a turn.
    static int Wrap(float stepsPerRotation);
    // Framing segments around a cylinder of this diameter, each within 1.5 mm of flat.
    static int FrameSegmentsAround(float diameter);

    // centre, target, stepped centre and offset from low and high.
    void ComputeSliceStep(RotarySlice &s) const;
    // The run's slices of the output shapes (in output order). groupsByOrder: each run of
    // equal orderGroup is one group (else all shapes are one); wholeShapes: a slice per
    // shape where possible.
    QVector<RotarySlice> RunSlices(const std::vector<Shape *> &output, bool wholeShapes,
                                   bool runWholeSlice, float sliceWidth, float overlap,
                                   float maxShapeSize) const;
    // Slices of one group in band mode, start and extent from the whole output.
    void BandSlices(const QVector<Shape *> &group, float start, float extent, float sliceWidth,
                    float overlap, QVector<RotarySlice> &out) const;
    void WholeShapeSlices(const QVector<Shape *> &group, bool runWholeSlice, float sliceWidth,
                          float overlap, float maxShapeSize, QVector<RotarySlice> &out) const;
    // Consecutive slices at one rotary position run as one.
    static void MergeSamePositions(QVector<RotarySlice> &slices);
    // Framing segments of the outlines (design mm, identity transform): segments of width w
    // over [start, start + extent) shifted so that each stepped centre lies on outputCentre.
    QVector<RotaryFrameSegment> FrameSegments(const QVector<Shape *> &outlines, float start,
                                              float extent, float width,
                                              float outputCentre) const;

    float Min(const Rect2 &r) const { return axis == 0 ? r.x : r.y; }
    float Size(const Rect2 &r) const { return axis == 0 ? r.width : r.height; }
};

// Deletes what the slices own and empties them.
void ReleaseSlices(QVector<RotarySlice> &slices);
