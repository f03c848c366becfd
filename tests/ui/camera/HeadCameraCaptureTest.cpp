// A head camera's overlay: the head visits the grid of positions over the work area, a frame
// from the (network) camera is taken at each, and the mosaic lands on the canvas.
#include "tests/ui/camera/NetworkCameraStandIn.h"
#include "tests/ui/canvas/CanvasFixture.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/shapes/BitmapShape.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraControlWidget.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// A machine whose head is wherever it was last sent.
class FollowingProtocol : public Protocol_Dummy
{
public:
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        x = hx, y = hy, z = 0, u = 0;
        return true;
    }
    bool MoveTo(float x, float y, float, float, bool absolute) override
    {
        if (absolute)
            hx = x, hy = y;
        moves.push_back(Point2(x, y));
        return true;
    }
    float hx = -1, hy = -1;
    std::vector<Point2> moves;
};

} // namespace

TEST(HeadCameraCapture, VisitsTheGridAndAssemblesTheMosaic)
{
    kxtest::NetworkCameraStandIn camera;
    ASSERT_TRUE(camera.Start());
    CanvasEnvironment env;
    WorkArea &area = ProgramWorkArea();
    const float savedW = area.width, savedH = area.height;
    area.width = 150;
    area.height = 120;
    CameraCap &cap = CameraCap::Instance();
    QWidget window;
    cap.Deinit();
    cap.Init(&window);
    cap.AddNetworkCamera(camera.Address());

    DeviceProfile device;
    device.SetBool("isHeadCamera", true);
    device.SetFloat("cameraScale", 6.4f); // 640 x 480 pixels: a 100 x 75 mm field
    device.SetFloat("cameraOffsetX", 0);
    device.SetFloat("cameraOffsetY", 0);
    device.SetFloat("cameraResolutionX", 640);
    device.SetFloat("cameraResolutionY", 480);
    device.SetDoubleList("inversePerspective", {1, 0, 0, 0, 1, 0, 0, 0, 1});
    FollowingProtocol protocol;
    CameraControlWidget dock;
    dock.currentDevice = [&] { return &device; };
    dock.currentProtocol = [&] { return &protocol; };
    dock.canvas = [&] { return &env.Canvas(); };
    dock.RefreshCameraList();
    dock.ConnectCamera({QStringLiteral("KX IP Camera @ ") + camera.Address(), QStringLiteral("KXUDP:") + camera.Address()});
    ASSERT_TRUE(dock.State().headCamera);
    ASSERT_TRUE(cap.IsActive());

    dock.UpdateOverlay();
    // Steps of 75 x 56.25 mm over 150 x 120 mm: 2 columns, 3 rows, the far row first.
    ASSERT_EQ(protocol.moves.size(), 6u);
    EXPECT_EQ(protocol.moves[0], Point2(37.5f, 120.0f - 28.125f));
    EXPECT_EQ(protocol.moves[1].x, 112.5f);
    EXPECT_EQ(protocol.moves[2].x, 112.5f) << "the second row runs back";
    EXPECT_EQ(camera.requests.value(QStringLiteral("/streamJpg/0")), 6);
    BitmapShape *overlay = env.Canvas().BackgroundCapture();
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->sourceImage, nullptr);
    EXPECT_EQ(overlay->sourceImage->size(), QSize(150 * 16, 120 * 16));
    EXPECT_EQ(dock.OverlayPlacement().dx, 75.0f) << "centred on the covered region";
    EXPECT_EQ(dock.OverlayPlacement().dy, 60.0f);
    const QImage &mosaic = *overlay->sourceImage;
    int covered = 0;
    for (int y = 100; y < mosaic.height(); y += 200)
        for (int x = 100; x < mosaic.width(); x += 200)
            covered += qAlpha(mosaic.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(covered, 12 * 9 * 3 / 4) << "the frames cover the region";

    // The camera stops answering: the capture ends after the frame wait with a message.
    camera.mode = kxtest::NetworkCameraStandIn::Mode::Silent;
    protocol.moves.clear();
    dock.UpdateOverlay();
    EXPECT_EQ(protocol.moves.size(), 1u) << "no move past the position without a frame";
    EXPECT_FALSE(dock.lblStatus->text().isEmpty());
    EXPECT_FALSE(dock.CapturePending());
    dock.DisconnectCamera();
    cap.Deinit();
    area.width = savedW;
    area.height = savedH;
}
