// The layer settings a new project starts from.
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "tests/core/document/LayerTablesFixture.h"
#include "tests/support/ScopedSingletons.h"

#include <memory>

namespace {

// Builds one entry of a device's default list. The index of the slot, not the position in the
// list, decides which layer it fills: below, index 5 sits at positions 1 and 2.
std::shared_ptr<CutSetting> DeviceLayer(LayerInfo *slot, const QString &name, float speed, bool image)
{
    auto s = std::make_shared<CutSetting>();
    s->SetLayer(slot);
    s->name = name;
    s->Primary().speed = speed;
    if (image)
        s->Primary().type = CutType_Image;
    return s;
}

struct DeviceScope
{
    // The old device is read in the initialiser, before the body replaces it, so the destructor
    // can put it back even when a test returns early.
    explicit DeviceScope(DeviceProfile *d) : previous(PrefsAppLink::CurrentDevice()) { PrefsAppLink::SetCurrentDevice(d); }
    ~DeviceScope() { PrefsAppLink::SetCurrentDevice(previous); }
    DeviceProfile *previous;
};

} // namespace

using DefaultLayers = LayerTablesTest;

TEST_F(DefaultLayers, DeviceDefaultsFillTheirLayersAndTheRestIsResetButToolsStay)
{
    Prefs prefs;
    prefs.LoadDefaultCutLayers = true;
    // Declared after the preferences it points to, so it is undone before they are destroyed. The
    // same order holds for the device and its scope below.
    kxtest::ScopedPrefs prefsScope(&prefs);
    LayerInfo zero, five; // outlive the profile whose settings share them
    DeviceProfile device;
    zero.index = 0;
    five.index = 5;
    zero.owned = five.owned = false;
    device.DefaultCutList = {DeviceLayer(&zero, "Outline", 11, false), DeviceLayer(&five, "Early", 1, false),
                             DeviceLayer(&five, "Engrave", 55, false)};
    device.DefaultImgList = {DeviceLayer(&zero, "Photo", 300, true)};
    DeviceScope deviceScope(&device);

    // 999 marks old content: where it is still found after the reset, the layer was left alone.
    for (CutSetting *s : tables.vectorCuts)
        s->Primary().speed = 999;
    CutSetting *tool = tables.vectorCuts[30];
    tool->Primary().type = CutType_Tool;
    tool->name = "Marker";
    CutSetting *pen = tables.vectorCuts[7]; // a tool layer on a cut slot
    pen->Primary().type = CutType_Tool;
    pen->name = "Pen";
    // Other code may hold pointers to table entries, so the address is compared as well as the
    // values.
    CutSetting *const first = tables.vectorCuts[0];
    tables.vectorCuts[1]->priority = 7; // the old project's layer order

    // Works on the current tables and the current device, so the scopes above have to be in place
    // by now.
    ResetLayersToDefaults();

    EXPECT_EQ(tables.vectorCuts[0], first) << "entries change in place";
    EXPECT_EQ(tables.vectorCuts[0]->name, "Outline");
    EXPECT_FLOAT_EQ(tables.vectorCuts[0]->Primary().speed, 11);
    EXPECT_EQ(tables.vectorCuts[5]->name, "Engrave"); // the last entry for an index counts
    EXPECT_FLOAT_EQ(tables.vectorCuts[5]->Primary().speed, 55);
    EXPECT_EQ(tables.vectorCuts[1]->name, "C01");
    EXPECT_EQ(tables.vectorCuts[29]->name, "C29");
    EXPECT_NE(tables.vectorCuts[1]->Primary().speed, 999.0f);
    EXPECT_EQ(tables.vectorCuts[1]->priority, 0);
    EXPECT_EQ(tables.vectorCuts[30]->name, "Marker");
    EXPECT_FLOAT_EQ(tables.vectorCuts[30]->Primary().speed, 999);
    EXPECT_EQ(pen->name, "Pen");
    EXPECT_EQ(pen->Primary().type, int(CutType_Tool));
    EXPECT_FLOAT_EQ(pen->Primary().speed, 999);
    // The default's own slot record must not replace the link to the table's layer.
    EXPECT_EQ(tables.vectorCuts[1]->layer->index, 1);
    EXPECT_EQ(tables.imageCuts[0]->name, "Photo");
    EXPECT_EQ(tables.imageCuts[1]->name, "C01");
    // An image entry without a device default is reset too, but keeps the Image kind.
    EXPECT_EQ(tables.imageCuts[1]->Primary().type, int(CutType_Image));
}

TEST_F(DefaultLayers, WithoutADeviceNothingChanges)
{
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope(&prefs);
    DeviceScope deviceScope(nullptr);
    tables.vectorCuts[3]->name = "Kept";
    ResetLayersToDefaults();
    EXPECT_EQ(tables.vectorCuts[3]->name, "Kept");
    // Saved layers are not read back without a device either.
    for (bool loadDefaults : {true, false}) {
        // The callback stands for reading the saved layers again; without a device it must not run
        // for either value of the flag.
        bool reread = false;
        ResetLayersToDefaults(tables, nullptr, loadDefaults, [&reread] { reread = true; });
        EXPECT_FALSE(reread) << loadDefaults;
    }
    EXPECT_EQ(tables.vectorCuts[3]->name, "Kept");
}
