// The overhead alignment from four clicked corner marks: placement rules, the order check,
// the solve into the known perspective and map scale, and markers that give no alignment.
#include "geometry/camera/CameraAlignment.h"

#include "core/base/GlobalFlags.h"
#include "core/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <QStringList>
#include <QtGlobal>

#include <cmath>
#include <limits>

using namespace CameraAlignment;

namespace {

// The pattern's marks 1 to 4 in mm about its centre, y towards the back.
const cv::Point2d kMarks[4] = {{-90, 90}, {90, 90}, {90, -90}, {-90, -90}};

// Where a bed point (mm about the pattern centre) lands in the capture (column, row).
cv::Point2d Project(const cv::Matx33d &h, const cv::Point2d &p)
{
    // The third component is 1 only for poses without perspective, so the division is needed for
    // the tilted ones. With the straight-down pose mark 1 at (-90, 90) gives (3 * -90 + 1296, -3 *
    // 90 + 972) = (1026, 702).
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1);
    return {q[0] / q[2], q[1] / q[2]};
}

// Marker k as the view holds it: x the column, y minus the row.
QVector<QPointF> MarkersFor(const cv::Matx33d &h, double scale, const int order[4])
{
    // Entry i is the i-th click and order[i] the mark it hits, counted from 0: {0, 3, 2, 1} clicks
    // marks 1, 4, 3, 2.
    QVector<QPointF> out;
    for (int i = 0; i < 4; ++i) {
        // The scale enlarges the pattern on the bed before the pose is applied, so at 1.5 mark 2
        // lies at (135, 135) mm.
        const cv::Point2d c = Project(h, kMarks[order[i]] * scale);
        out << QPointF(c.x, -c.y);
    }
    return out;
}

// A 2592 x 1944 capture, whose centre (1296, 972) recurs in the expected values, over a 1000 mm
// square bed. The markers stay empty and the remaining fields keep their defaults, so a test sets
// only what it varies.
Input BaseInput()
{
    Input in;
    in.imageWidth = 2592;
    in.imageHeight = 1944;
    in.workWidth = 1000;
    in.workHeight = 1000;
    return in;
}

// Marks 1 to 4 clicked as a square of 600 pixels a side about the image centre: columns 996 to
// 1596 and rows 672 to 1272, the rows negated as the view holds them.
QVector<QPointF> CentredSquare()
{
    return {{996, -672}, {1596, -672}, {1596, -1272}, {996, -1272}};
}

} // namespace

TEST(CameraAlignment, SolvesTheWorkedCasesIntoTheirScaleAndSquare)
{
    struct Case {
        const char *name;
        double workW, workH, scale;
        bool autoCapture;
        // G is mm per pixel, M its inverse and N half the output square in pixels. The pattern's
        // side is 180 mm, so 600 pixels give G = 180 / 600 = 0.3, M = 3.33333, N = 90 * M = 300
        // and mapScale = 1000 * M / 5800 = 0.574713. At scale 1.5 the side is 270 mm and G = 0.45.
        // In the small work area 2592 pixels at 0.21219 mm span 550 mm.
        double G, M, N, mapScale;
        bool identity;
    } cases[] = {
        {"square about the centre", 1000, 1000, 1.0, false, 0.3, 3.33333, 300, 0.574713, true},
        {"small work area shrinks", 500, 300, 1.0, false, 0.212190, 4.71276, 424.149, 0.812545, false},
        {"auto capture widens", 1000, 1000, 1.0, true, 0.342, 2.92398, 263.158, 0.504135, false},
        {"scale divides the side", 1000, 1000, 1.5, false, 0.45, 2.22222, 300, 0.383142, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Input in = BaseInput();
        in.markers = CentredSquare();
        in.workWidth = c.workW;
        in.workHeight = c.workH;
        in.targetScale = c.scale;
        in.autoCaptureMode = c.autoCapture;
        Result r;
        QString error;
        ASSERT_TRUE(Solve(in, r, error)) << error.toStdString();
        EXPECT_NEAR(r.mmPerPixel, c.G, 1e-4);
        EXPECT_NEAR(r.pixelsPerMm, c.M, 1e-3);
        EXPECT_NEAR(r.halfSide, c.N, 1e-2);
        EXPECT_NEAR(r.mapScale, c.mapScale, 1e-4);
        // Asserted, not just expected, because the elements are read by index below.
        ASSERT_EQ(r.columns.size(), 9);
        // With N = 300 the output square is the clicked one, so the perspective has nothing left
        // to change. In the other two cases N differs from 300 and the matrix must scale.
        if (c.identity) {
            const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(r.columns[i], id[i], 1e-6) << i;
        }
        // Mark 1 at the square's top left, 2 top right, 3 bottom right, 4 bottom left.
        EXPECT_NEAR(r.destination[0].x(), 1296 - c.N, 1e-2);
        // The destination holds plain rows growing downwards, unlike the markers with their
        // negated rows, so the top edge is 972 - N.
        EXPECT_NEAR(r.destination[0].y(), 972 - c.N, 1e-2);
        EXPECT_NEAR(r.destination[2].x(), 1296 + c.N, 1e-2);
        EXPECT_NEAR(r.destination[2].y(), 972 + c.N, 1e-2);
    }
    // The second case's corners as worked by hand.
    Input in = BaseInput();
    in.markers = CentredSquare();
    in.workWidth = 500;
    in.workHeight = 300;
    Result r;
    QString error;
    ASSERT_TRUE(Solve(in, r, error));
    // Half the side is 90 * 4.71276 = 424.15 pixels, so the edges lie at 1296 - 424.15 = 871.85
    // and 1296 + 424.15 = 1720.15 across, 547.85 and 1396.15 down.
    EXPECT_NEAR(r.destination[0].x(), 871.85, 0.01);
    EXPECT_NEAR(r.destination[1].y(), 547.85, 0.01);
    EXPECT_NEAR(r.destination[2].x(), 1720.15, 0.01);
    EXPECT_NEAR(r.destination[3].y(), 1396.15, 0.01);
}

// Markers computed from a known camera pose over the bed: the solved matrix takes the capture
// onto the output image exactly as the pose's inverse followed by the bed's own placement does.
TEST(CameraAlignment, RecoversTheKnownPerspectiveOfEachPose)
{
    // The y terms are negative because bed y runs to the back while image rows run down. The last
    // two poses have a perspective part, so their pixels per mm vary over the bed and no single
    // number can be expected; 0 skips that check.
    struct Pose {
        const char *name;
        cv::Matx33d bedToImage; // mm about the pattern centre onto (column, row)
        double scale;
        double pixelsPerMm;     // > 0 where the pose is a similarity of known size
    } poses[] = {
        {"straight down", {3, 0, 1296, 0, -3, 972, 0, 0, 1}, 1.0, 3},
        {"turned 20 degrees", {2.5 * std::cos(0.349), -2.5 * std::sin(0.349), 1200,
                               -2.5 * std::sin(0.349), -2.5 * std::cos(0.349), 1000, 0, 0, 1}, 1.0, 2.5},
        {"scaled pattern", {2, 0, 1300, 0, -2, 950, 0, 0, 1}, 1.5, 2},
        {"tilted", {2.8, 0.3, 1290, 0.1, -2.6, 980, 0.0004, -0.0003, 1}, 1.0, 0},
        {"strong keystone", {3.1, -0.2, 1250, 0.2, -2.2, 900, 0.0002, 0.0011, 1}, 1.2, 0},
    };
    const int inOrder[4] = {0, 1, 2, 3};
    for (const Pose &p : poses) {
        SCOPED_TRACE(p.name);
        Input in = BaseInput();
        in.targetScale = p.scale;
        in.markers = MarkersFor(p.bedToImage, p.scale, inOrder);
        Result r;
        QString error;
        ASSERT_TRUE(Solve(in, r, error)) << error.toStdString();
        if (p.pixelsPerMm > 0) {
            EXPECT_NEAR(r.pixelsPerMm, p.pixelsPerMm, 1e-3);
            // The output is taken at 5800 pixels per metre: 3 pixels a mm are 3000 a metre, giving
            // 3000 / 5800 = 0.51724.
            EXPECT_NEAR(r.mapScale, 1000 * p.pixelsPerMm / 5800, 1e-4);
        }
        // The bed's placement in the output: its centre at the image centre, M pixels a mm,
        // y towards the back upwards.
        const double M = r.pixelsPerMm;
        const cv::Matx33d bedToOutput(M, 0, 1296, 0, -M, 972, 0, 0, 1);
        // Read from right to left: the inverse pose takes a capture point back to the bed in mm,
        // then the placement puts it in the output. At M = 3 the bed point (100, 100) goes to
        // (1596, 672).
        cv::Matx33d expected = bedToOutput * p.bedToImage.inv();
        expected *= 1.0 / expected(2, 2);
        cv::Matx33d got;
        // The nine numbers run down the columns, so i % 3 is the row and i / 3 the column: element
        // 6 is row 0, column 2, the shift in x.
        for (int i = 0; i < 9; ++i)
            got(i % 3, i / 3) = r.columns[i];
        got *= 1.0 / got(2, 2);
        // Compare by where both take points spread over the capture.
        for (double x : {100.0, 1296.0, 2500.0})
            for (double y : {100.0, 972.0, 1850.0}) {
                // Comparing elements would need a tolerance for each. An error of 1e-6 in the
                // bottom row changes the divisor by 0.0025 at column 2500, which can move a point
                // there by about 6 pixels.
                const cv::Point2d a = Project(got, {x, y}), b = Project(expected, {x, y});
                EXPECT_NEAR(a.x, b.x, 0.05) << x << "," << y;
                EXPECT_NEAR(a.y, b.y, 0.05) << x << "," << y;
            }
    }
}

// PlaceMarker and Solve judge the same clicks and must agree. Going round the pattern is accepted
// in either direction and from the corners tried here; an order whose sides cross is not.
TEST(CameraAlignment, OrderOfClicksDecidesAcceptance)
{
    // The tilted pose makes the clicked marks a general quadrilateral, so the order check cannot
    // lean on right angles or equal sides.
    const cv::Matx33d pose(2.8, 0.3, 1290, 0.1, -2.6, 980, 0.0004, -0.0003, 1);
    struct Case {
        const char *name;
        int order[4];
        bool accepted;
    } cases[] = {
        {"numbered order", {0, 1, 2, 3}, true},
        {"mirrored 1 4 3 2", {0, 3, 2, 1}, true},
        {"started at 3", {2, 3, 0, 1}, true},
        {"crossed 1 2 4 3", {0, 1, 3, 2}, false},
        {"crossed 1 3 2 4", {0, 2, 1, 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<QPointF> clicks = MarkersFor(pose, 1.0, c.order);
        QVector<QPointF> markers;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PlaceMarker(markers, clicks[i], 2592), Placement::Added);
        // Only the fourth click can close the outline, so the order is judged here and not
        // earlier.
        const Placement last = PlaceMarker(markers, clicks[3], 2592);
        EXPECT_EQ(last, c.accepted ? Placement::Completed : Placement::OutOfOrder);
        // A crossed outline empties the list, and the next click starts a new set.
        EXPECT_EQ(markers.size(), c.accepted ? 4 : 0);

        Input in = BaseInput();
        // Solve gets the raw clicks, as the marker list is empty by now in the crossed cases, and
        // must refuse them by itself.
        in.markers = clicks;
        Result r;
        QString error;
        EXPECT_EQ(Solve(in, r, error), c.accepted) << error.toStdString();
        if (c.accepted) {
            // Each marker, in click order, lands on its corner of the square.
            for (int k = 0; k < 4; ++k) {
                // The row is turned positive again because the solved matrix works on (column,
                // row).
                const cv::Point2d p(clicks[k].x(), -clicks[k].y());
                cv::Matx33d P;
                for (int i = 0; i < 9; ++i)
                    P(i % 3, i / 3) = r.columns[i];
                const cv::Point2d q = Project(P, p);
                // Markers and corners are paired by click and not by mark number: when the clicks
                // start at mark 3, that mark goes to destination 0.
                EXPECT_NEAR(q.x, r.destination[k].x(), 0.01);
                EXPECT_NEAR(q.y, r.destination[k].y(), 0.01);
            }
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

TEST(CameraAlignment, ClicksNearAMarkerMoveItAndAFifthIsIgnored)
{
    QVector<QPointF> markers = {{996, -672}, {1596, -672}};
    // Less than 81 pixels (2592 / 32) from marker 2: moved.
    EXPECT_EQ(PlaceMarker(markers, QPointF(1596 + 80, -672), 2592), Placement::Moved);
    EXPECT_EQ(markers.size(), 2);
    // The marker takes the clicked position itself, 1596 + 80 = 1676, and the next distance is
    // measured from there.
    EXPECT_EQ(markers[1], QPointF(1676, -672));
    // 81 pixels away from every marker: added.
    EXPECT_EQ(PlaceMarker(markers, QPointF(1676 + 81, -672), 2592), Placement::Added);
    EXPECT_EQ(markers.size(), 3);
    markers = CentredSquare();
    // Four markers are placed and this click is over 1000 pixels from the nearest, so it neither
    // moves one nor adds a fifth.
    EXPECT_EQ(PlaceMarker(markers, QPointF(100, -100), 2592), Placement::Ignored);
    EXPECT_EQ(markers, CentredSquare());
    EXPECT_EQ(PlaceMarker(markers, QPointF(std::nan(""), -100), 2592), Placement::Ignored);
    EXPECT_EQ(markers, CentredSquare());
}

TEST(CameraAlignment, MarkersThatGiveNoAlignmentAreRefusedWithAReason)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        QVector<QPointF> markers;
        // A fragment of the message, enough to tell which check refused the markers without fixing
        // the full wording.
        const char *reasonPart;
    } cases[] = {
        {"three markers", {{996, -672}, {1596, -672}, {1596, -1272}}, "four markers"},
        {"repeated", {{996, -672}, {1596, -672}, {1596, -672}, {996, -1272}}, "same point"},
        {"all on one point", {{5, -5}, {5, -5}, {5, -5}, {5, -5}}, "same point"},
        {"three collinear", {{996, -672}, {1296, -672}, {1596, -672}, {996, -1272}}, "one line"},
        {"all collinear", {{100, -100}, {200, -200}, {300, -300}, {400, -400}}, "one line"},
        {"not a number", {{996, -672}, {std::nan(""), -672}, {1596, -1272}, {996, -1272}}, "not a point"},
        {"infinite", {{996, -672}, {1596, -672}, {inf, -1272}, {996, -1272}}, "not a point"},
        {"crossed", {{996, -672}, {1596, -672}, {996, -1272}, {1596, -1272}}, "numbered order"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Input in = BaseInput();
        in.markers = c.markers;
        Result r;
        // A value no solve here would give, to show that a refused solve leaves the caller's
        // result untouched.
        r.mapScale = 7.0f;
        QString error;
        EXPECT_FALSE(Solve(in, r, error));
        // Four markers on one point also lie on one line, yet the repeated point is the reason
        // reported, so that check has to win.
        EXPECT_TRUE(error.contains(QLatin1String(c.reasonPart))) << error.toStdString();
        EXPECT_TRUE(r.columns.isEmpty());
        EXPECT_EQ(r.mapScale, 7.0f);
    }
    // Sizes that give no scale.
    for (auto edit : {+[](Input &in) { in.targetScale = 0; }, +[](Input &in) { in.targetScale = std::nan(""); },
                      +[](Input &in) { in.workWidth = 0; }, +[](Input &in) { in.imageWidth = 0; }}) {
        Input in = BaseInput();
        in.markers = CentredSquare();
        // The unary plus turns each lambda into a plain function pointer; without it the four
        // would have different types and could not share one braced list.
        edit(in);
        Result r;
        QString error;
        EXPECT_FALSE(Solve(in, r, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(CameraAlignment, StoreWritesTheOverheadKeys)
{
    Input in = BaseInput();
    in.markers = CentredSquare();
    in.workWidth = 500;
    in.workHeight = 300;
    Result r;
    QString error;
    ASSERT_TRUE(Solve(in, r, error));
    DeviceProfile device;
    // Set to the opposite first, so the false read back can only come from Store.
    device.SetBool("isHeadCamera", true);
    Store(device, r);
    bool head = true;
    ASSERT_TRUE(device.GetBool("isHeadCamera", head));
    EXPECT_FALSE(head);
    QVector<double> columns;
    ASSERT_TRUE(device.GetDoubleList("inversePerspective", columns));
    // Compared exactly: the matrix has to survive the device's settings without rounding.
    EXPECT_EQ(columns, r.columns);
    float mapScale = 0;
    ASSERT_TRUE(device.GetFloat("mapScale", mapScale));
    // The value is the small work area's 1000 * 4.71276 / 5800 = 0.81254, read back as a float.
    EXPECT_NEAR(mapScale, 0.8125, 1e-4);
}

namespace {

// Filled by the handler below; a Qt message handler is a plain function and cannot capture a local
// list.
QStringList gSolveLog;
void KeepSolveLog(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg)
        gSolveLog << text;
}

} // namespace

TEST(CameraAlignment, SolveLinesAreWrittenOnlyWhileDebugLoggingIsOn)
{
    Input in = BaseInput();
    in.markers = CentredSquare();
    // The flag is global to the program, so its value is kept for the tests that run after this
    // one.
    const bool logging = DebugLogging;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        DebugLogging = on;
        gSolveLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(KeepSolveLog);
        Result result;
        QString error;
        // The outcome is held in a variable so that the previous handler is back before an
        // assertion can leave the test.
        const bool solved = Solve(in, result, error);
        qInstallMessageHandler(previous);
        ASSERT_TRUE(solved) << error.toStdString();
        if (!on) {
            EXPECT_TRUE(gSolveLog.isEmpty()) << gSolveLog.join('\n').toStdString();
            continue;
        }
        // In the solve's order: scale, shortest side, the image on the bed, the reduction,
        // the output scale.
        const QStringList starts{"scale: 100", "diff: 600", "I2W 0.3 W", "xs", "imgScale", "DPM:"};
        // The count comes first because the loop indexes the log by it. The 600 expected in the
        // second line is the square's side in pixels, and 0.3 in the third is 180 mm / 600.
        ASSERT_EQ(gSolveLog.size(), starts.size()) << gSolveLog.join('\n').toStdString();
        for (int i = 0; i < starts.size(); ++i)
            EXPECT_TRUE(gSolveLog[i].startsWith(starts[i])) << gSolveLog[i].toStdString();
        // The 1000 mm bed needs no reduction, so the value after that step is still 0.3.
        EXPECT_TRUE(gSolveLog[3].contains(QLatin1String("nI2W 0.3"))) << gSolveLog[3].toStdString();
    }
    DebugLogging = logging;
}
