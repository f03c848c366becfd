/*
 * Checks the preferences whose value can come from the selected device instead of from Prefs
 * itself, then the geometry helpers built on them. A getter looks in the Settings of
 * App().CurrentDeviceProfile first and falls back to the member; a setter updates the member and,
 * when a device is selected, its entry too. The tests fill the device and call Select() when it
 * should count.
 */
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "core/device/DeviceProfile.h"

#include <gtest/gtest.h>

namespace {

class DeviceScoped : public ::testing::Test
{
protected:
    // App() outlives each test, so without this reset it would keep pointing at a destroyed
    // device.
    void TearDown() override { App().CurrentDeviceProfile = nullptr; }
    void Select() { App().CurrentDeviceProfile = &device; }

    Prefs prefs;
    DeviceProfile device;
};

TEST_F(DeviceScoped, WithoutADeviceTheMemberIsUsed)
{
    prefs.SetGridSpacing(5.0f);
    EXPECT_EQ(prefs.GridSpacing(), 5.0f);
    EXPECT_TRUE(device.Settings.isEmpty());
}

TEST_F(DeviceScoped, TheSelectedDeviceWinsAndIsWrittenFirst)
{
    device.SetFloat("GridSpacing", 2.0f);
    device.SetInt("Units", 3);
    device.Settings.insert(QStringLiteral("GridSnapEnabled"), 1); // a number, not a boolean
    // Numbers for an integer setting are cut, not rounded: 1.9 is read as 1.
    device.Settings.insert(QStringLiteral("AlignH"), 1.9);
    Select();

    EXPECT_EQ(prefs.GridSpacing(), 2.0f);
    EXPECT_EQ(prefs.gridSpacing, 2.0f) << "the getter stores what it finds";
    EXPECT_EQ(prefs.Units(), 3);
    EXPECT_EQ(prefs.AlignH(), 1);
    EXPECT_TRUE(prefs.GridSnapEnabled());
    // Changing the member changes the answer, which proves that the stored number 1 is ignored for
    // a boolean setting.
    prefs.gridSnapEnabled = false;
    EXPECT_FALSE(prefs.GridSnapEnabled());

    prefs.SetGridSpacing(7.0f);
    float stored = 0;
    EXPECT_TRUE(device.GetFloat("GridSpacing", stored));
    EXPECT_EQ(stored, 7.0f);
    EXPECT_EQ(prefs.gridSpacing, 7.0f);

    // Every setter reaches the device under its key.
    prefs.SetUnits(1);
    prefs.SetAlignV(2);
    prefs.SetCutOrigin(0);
    prefs.SetGridShade(100);
    prefs.SetGridSnap(0.5f);
    prefs.SetObjSnap(4.0f);
    prefs.SetGridSnapEnabled(true);
    prefs.SetObjSnapEnabled(false);
    prefs.SetClickSelTolerance(6.0f);
    // A second Prefs has its own members, so values set through the first can reach it only by way
    // of the device.
    Prefs other;
    EXPECT_EQ(other.Units(), 1);
    EXPECT_EQ(other.AlignV(), 2);
    EXPECT_EQ(other.CutOrigin(), 0);
    EXPECT_EQ(other.GridShade(), 100);
    EXPECT_EQ(other.GridSnap(), 0.5f);
    EXPECT_EQ(other.ObjSnap(), 4.0f);
    EXPECT_TRUE(other.GridSnapEnabled());
    EXPECT_FALSE(other.ObjSnapEnabled());
    EXPECT_EQ(other.ClickSelTolerance(), 6.0f);
    EXPECT_FALSE(device.Settings.contains(QStringLiteral("units")));
}

// Keys are case-sensitive. The entry "units" with 4 is not the key "Units", so the member's 2 is
// returned.
TEST_F(DeviceScoped, UnitsUseTheDeviceKeyUnits)
{
    device.SetInt("units", 4);
    Select();
    prefs.units = 2;
    EXPECT_EQ(prefs.Units(), 2);
}

TEST_F(DeviceScoped, ReadingAFileTouchesNoDevice)
{
    Select();
    prefs.Read(QJsonObject{{"GridSpacing", 3.0}, {"units", 0}});
    EXPECT_TRUE(device.Settings.isEmpty());
    EXPECT_EQ(prefs.gridSpacing, 3.0f);
}

TEST_F(DeviceScoped, AnchorPointFollowsJobOriginAndMirror)
{
    // The box starts at (10, 20) and is 40 by 10. Horizontal 2 gives x = 10 + 40 = 50 and vertical
    // 0 gives y = 20 + 10 = 30. Mirroring swaps 0 and 2 on its axis, and values out of range such
    // as 7 and -1 give the centre (30, 25).
    const struct
    {
        int h, v;
        bool mx, my;
        float x, y;
    } cases[] = {
        {2, 0, false, false, 50, 30}, {2, 0, true, false, 10, 30}, {2, 0, false, true, 50, 20},
        {0, 2, false, false, 10, 20}, {1, 1, true, true, 30, 25},  {7, -1, false, false, 30, 25},
    };
    for (const auto &c : cases) {
        prefs.alignH = c.h;
        prefs.alignV = c.v;
        prefs.MirrorX = c.mx;
        prefs.MirrorY = c.my;
        const Point2 p = prefs.AnchorPoint(10, 20, 40, 10);
        EXPECT_EQ(p.x, c.x) << c.h << "," << c.v << " " << c.mx << c.my;
        EXPECT_EQ(p.y, c.y) << c.h << "," << c.v << " " << c.mx << c.my;
    }
}

TEST_F(DeviceScoped, MirrorHelpers)
{
    prefs.MirrorX = true;
    int h = 0, v = 2;
    // Both arguments are changed in place. 0 and 2 trade places on a mirrored axis, and the middle
    // value 1 stays.
    prefs.MirrorAlignment(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 2);
    h = 1;
    prefs.MirrorY = true;
    prefs.MirrorAlignment(h, v);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 0);
    const Point2 p = prefs.MirrorPoint(Point2(3, -4));
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 4);
}

TEST_F(DeviceScoped, SnapToGrid)
{
    // 3.8 / 2.5 is 1.52, which rounds to 2 steps, or 5.0. Exact halves go away from zero, so -1.25
    // becomes -2.5. A spacing of 0 leaves the point alone, avoiding a division by zero.
    const struct
    {
        float snap;
        bool on;
        Point2 in, out;
    } cases[] = {
        {2.5f, true, {3.8f, -1.3f}, {5.0f, -2.5f}},
        {2.5f, true, {1.25f, -1.25f}, {2.5f, -2.5f}},
        {0.0f, true, {3.8f, -1.3f}, {3.8f, -1.3f}},
        {2.5f, false, {3.8f, -1.3f}, {3.8f, -1.3f}},
    };
    for (const auto &c : cases) {
        prefs.gridSnap = c.snap;
        prefs.gridSnapEnabled = c.on;
        Point2 p = c.in;
        prefs.SnapToGrid(p);
        EXPECT_FLOAT_EQ(p.x, c.out.x) << c.snap << c.on;
        EXPECT_FLOAT_EQ(p.y, c.out.y) << c.snap << c.on;
    }
    // The device's snap applies while it is selected.
    device.SetFloat("GridSnap", 10.0f);
    Select();
    // The last table row left this off, and the device has no entry of its own for it.
    prefs.gridSnapEnabled = true;
    Point2 p(14.0f, 16.0f);
    prefs.SnapToGrid(p);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 20.0f);
}

} // namespace
