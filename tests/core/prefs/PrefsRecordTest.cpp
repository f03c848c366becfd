/*
 * Checks the Prefs record in memory: its built-in defaults, the rules of CopyFrom and its link to
 * the application state. Defaults are seen through Write, so the tests also fix which keys are
 * left out. The copying tests use heap-allocated devices that belong to the record whose list they
 * are in, and make sure that a copy owns its own devices. App().CurrentDeviceProfile and the
 * singleton are shared by the whole process, so a test that sets them has to put them back to
 * null.
 */
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "core/device/DeviceProfile.h"
#include "tests/support/ScopedSingletons.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <memory>

namespace {

// Returns a raw pointer that the caller hands over by appending it to a DeviceList. GridSpacing is
// set by name, so a later GetFloat can prove that such values are copied as well.
DeviceProfile *MakeDevice(const QString &name, const QString &guid)
{
    auto *dev = new DeviceProfile;
    dev->Name = QStringLiteral("GRBL");
    dev->ConnectionType = ConnKind_Serial;
    dev->DisplayName = name;
    dev->GUID = guid;
    dev->SetFloat("GridSpacing", 2.0f);
    return dev;
}

struct DefaultCase
{
    const char *key;
    QJsonValue value;
};

TEST(PrefsRecord, FreshRecordWritesTheBuiltInDefaults)
{
    const Prefs p;
    const QJsonObject obj = p.Write();
    // Float members are expected as widened floats: double(0.05f) is about 0.0500000007, which is
    // not equal to the double 0.05.
    const DefaultCase cases[] = {
        {"DefaultFontName", QStringLiteral("Arial")},
        {"AlignH", 2},
        {"AlignV", 0},
        {"CutOrigin", 2},
        {"GridShade", 224},
        {"AutoSaveSeconds", 120},
        {"DefaultDevice", -1},
        {"units", 0},
        {"OutputTolerance", double(0.05f)},
        {"DXFAutoClose", double(0.01f)},
        {"Optimize_ByGroup", -1},
        {"Optimize_OverlapDist", double(0.025f)},
        {"RadialArral_End", 360.0},
        {"RadialArray_NumCopies", 8},
        {"ToolButtonSize", 2},
        {"DisplayFontHeight", 7.0},
        {"GridSnapEnabled", true},
        {"ClickSelTolerance", 3.0},
        {"LoadDefaultCutLayers", true},
        {"EnableRTL", false},
        {"ProjectSaveVersion", 1},
        {"PreviewRapidRate", 200.0},
        {"SupportHeight", 10.0},
        {"WindowState", QString()},
        {"RecentFiles", QJsonArray()},
        {"DeviceList", QJsonArray()},
    };
    for (const DefaultCase &c : cases)
        EXPECT_EQ(obj.value(QLatin1String(c.key)), c.value) << c.key;

    for (const char *k : {"WindowPosX", "WindowSizeY", "PreviewPosX", "AdjustImgSizeY",
                          "BoolHelpPosX", "MeasurePosY", "MachineSettingsSizeX"})
        EXPECT_EQ(obj.value(QLatin1String(k)), QJsonValue(-1.0)) << k;
    // Absent while empty or not saved.
    for (const char *k : {"MaterialLibraries", "ArtLibraries", "ShowScaleHandles",
                          "MirrorX", "MoveXCoord", "CalibAxisName", "BitmapSourceSharing"})
        EXPECT_FALSE(obj.contains(QLatin1String(k))) << k;
    // Without a registered record the free function falls back to the same 0.05 that a fresh
    // record holds.
    EXPECT_EQ(OutputTolerance(), 0.05f); // no singleton in tests
}

TEST(PrefsRecord, CopyFromFollowsItsRules)
{
    Prefs src;
    src.OutputTolerance = 0.2f;
    src.MirrorX = true;
    src.MoveXCoord = 12.0f;
    src.CalibAxisName = QStringLiteral("Y");
    src.BitmapSourceSharing = false;
    src.ShowMoveHandles = false;
    src.SaveDragHandleStates = false;
    src.RecentFiles = QStringList{QStringLiteral("/a.kxp")};
    for (int i = 0; i < 3; ++i)
        src.DeviceList.append(MakeDevice(QStringLiteral("Laser %1").arg(i), QStringLiteral("id%1").arg(i)));

    Prefs dst;
    dst.CopyFrom(src);
    EXPECT_EQ(dst.OutputTolerance, 0.2f);
    EXPECT_TRUE(dst.MirrorX);
    EXPECT_EQ(dst.MoveXCoord, 12.0f);
    EXPECT_EQ(dst.RecentFiles, src.RecentFiles);
    // CalibAxisName and BitmapSourceSharing are left out of the copy, so the target keeps its
    // defaults "X" and true although the source holds "Y" and false.
    EXPECT_EQ(dst.CalibAxisName, QStringLiteral("X"));
    EXPECT_TRUE(dst.BitmapSourceSharing);
    EXPECT_TRUE(dst.ShowMoveHandles) << "handle flags copied only when saved";

    src.SaveDragHandleStates = true;
    dst.CopyFrom(src);
    EXPECT_FALSE(dst.ShowMoveHandles);

    ASSERT_EQ(dst.DeviceList.size(), 3);
    std::unique_ptr<Prefs> owner(new Prefs);
    owner->CopyFrom(src);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(dst.DeviceList[i], src.DeviceList[i]);
        EXPECT_EQ(dst.DeviceList[i]->GUID, src.DeviceList[i]->GUID);
    }
    // Copies the pointers only; the devices still belong to owner, which must live until the last
    // check. Had CopyFrom shared the source's devices, ClearDevices below would leave these
    // pointers dangling.
    const QVector<DeviceProfile *> copies = owner->DeviceList;
    src.ClearDevices();
    EXPECT_EQ(copies[2]->DisplayName, QStringLiteral("Laser 2")) << "copies outlive the source";
    float spacing = 0;
    EXPECT_TRUE(copies[2]->GetFloat("GridSpacing", spacing));
    EXPECT_EQ(spacing, 2.0f);
}

TEST(PrefsRecord, CopyFromNeverLeavesTheCurrentDeviceDangling)
{
    Prefs src;
    src.DeviceList.append(MakeDevice(QStringLiteral("A"), QStringLiteral("a")));
    Prefs dst;
    dst.CopyFrom(src);
    App().CurrentDeviceProfile = dst.DeviceList[0];
    // Copying again replaces the devices of dst, among them the current one, so the application's
    // pointer has to be cleared along the way.
    dst.CopyFrom(src);
    EXPECT_EQ(App().CurrentDeviceProfile, nullptr);

    // A current device of another list stays.
    App().CurrentDeviceProfile = src.DeviceList[0];
    dst.CopyFrom(src);
    EXPECT_EQ(App().CurrentDeviceProfile, src.DeviceList[0]);
    // The device belongs to the local src, so the global pointer must not keep it beyond this
    // test.
    App().CurrentDeviceProfile = nullptr;
}

TEST(PrefsRecord, SingletonIsTheApplicationStateMember)
{
    EXPECT_EQ(Prefs::Singleton(), nullptr);
    Prefs p;
    p.OutputTolerance = 0.1f;
    {
        // Registers p for this block only. The tests of the defaults rely on there being no
        // singleton, so it must be gone again at the closing brace.
        kxtest::ScopedPrefs scope(&p);
        EXPECT_EQ(App().Prefs, &p);
        EXPECT_EQ(OutputTolerance(), 0.1f);
    }
    EXPECT_EQ(Prefs::Singleton(), nullptr);
}

} // namespace
