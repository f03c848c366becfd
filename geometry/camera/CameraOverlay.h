#pragma once

// The pictures the camera dock puts under the design: an overhead frame warped onto the bed
// and given the bed's scale, and the mosaic a head camera assembles from frames taken at a
// grid of head positions.
#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QImage>
#include <QVector>

#include <opencv2/core.hpp>

// The frame warped by the alignment's perspective into a frame of its own size (bilinear,
// zero outside the source).
cv::Mat WarpFrameToBed(const cv::Mat &frame, const cv::Mat &perspective);

// Dots per metre of an overhead overlay frame w pixels wide.
int OverheadDotsPerMetre(int frameWidth, float mapScale);

// The overhead overlay from an undistorted frame (1 or 4 channels): warped when a
// perspective is given, with the bed's pixel density, cropped (centred) to the work area.
// workspace, when given, holds the warped frame from one call to the next.
QImage OverheadOverlayImage(const cv::Mat &frame, const cv::Mat *perspective, float mapScale, bool colour,
                            float workWidth, float workHeight, cv::Mat *workspace = nullptr);

struct MosaicPosition
{
    float x = 0.0f;
    float y = 0.0f;
    int row = 0;
};

// One head-camera capture's plan and picture.
struct HeadCameraMosaic
{
    Point2 offset{320.0f, 240.0f};
    Point2 resolution{640.0f, 480.0f};
    Point2 scale{1.0f, 1.0f};
    float blendFraction = 0.125f;
    float stepFraction = 0.75f;
    float columns = 0.0f;
    float rows = 0.0f;
    float density = 16.0f;
    Point2 fieldOfView;
    Point2 step;
    Rect2 bounds;
    Rect2 centreArea;
    QImage canvas;
    // Mirror settings of the machine's axes, and the work area as the canvas shows it.
    bool mirrorX = false;
    bool mirrorY = false;
    float workWidth = 0.0f;
    float workHeight = 0.0f;

    void Layout(const Rect2 &region, float startDensity);
    // The head positions, row by row, serpentine, clamped to the work area.
    QVector<MosaicPosition> Positions() const;
    void AddFrame(const QImage &frame, const Point2 &position, bool blendTop, bool leftToRight);
};
