#pragma once

// The overhead camera's alignment from the four corner marks of the cut alignment pattern,
// clicked in an undistorted capture: the rules for placing the clicked markers, the check of
// their order, and the solve into a perspective matrix and a map scale.
#include <QPointF>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

class DeviceProfile;

namespace CameraAlignment {

// The pattern's marks lie at (-90, 90), (90, 90), (90, -90), (-90, -90) mm about its centre,
// numbered 1 to 4; neighbours are 180 mm apart at scale 1.
constexpr double kMarkSpacing = 180.0;
constexpr double kMarkHalfSpacing = 90.0;
// The capture's nominal resolution: 5800 dots per metre for a frame 2592 pixels wide.
constexpr double kNominalDotsPerMetre = 5800.0;
constexpr double kNominalWidth = 2592.0;

// A marker closer than this to a double-click is moved rather than a new one placed.
int GrabRadius(int imageWidth);

enum class Placement {
    Moved,      // an existing marker was moved to the click
    Added,      // a marker was appended (fewer than four now)
    Completed,  // the fourth marker was appended and the order is right
    OutOfOrder, // the fourth marker made a crossed order: every marker was removed
    Ignored,    // four markers already and the click is near none of them
};

// Markers are in the view's image space (x the column, y minus the row).
Placement PlaceMarker(QVector<QPointF> &markers, const QPointF &click, int imageWidth);

// Four markers turning the same way at every corner: a convex quadrilateral traversed in
// one direction (clockwise or anticlockwise).
bool MarkersInOrder(const QVector<QPointF> &markers);

struct Input
{
    int imageWidth = 0;
    int imageHeight = 0;
    QVector<QPointF> markers; // in the view's image space, in click order
    double targetScale = 1.0;
    double workWidth = 0.0; // mm
    double workHeight = 0.0;
    bool autoCaptureMode = false;
};

struct Result
{
    cv::Mat perspective;        // 3 x 3 double: capture pixels onto the output image
    QVector<double> columns;    // the same in column order, as the device key holds it
    float mapScale = 1.0f;
    double mmPerPixel = 0.0;    // G
    double pixelsPerMm = 0.0;   // M
    double halfSide = 0.0;      // N
    QPointF destination[4];     // where marks 1 to 4 land in the output image
};

// The solve; false with a reason, leaving result untouched, for markers that cannot give an
// alignment (not four, not finite, repeated, three on one line, a crossed order) or sizes
// that are not positive.
bool Solve(const Input &input, Result &result, QString &error);

// Stores the result in the device's camera keys and announces the change.
void Store(DeviceProfile &device, const Result &result);

} // namespace CameraAlignment
