/*
 * Tests operations that work on the layer tables as a whole: output order, fill rotation, palette
 * colours, mapping a file's index to a slot, writing, device storage and resets, usage counts and
 * library links. Most tests set a few entries by hand, call one operation and compare entry
 * pointers, since the tables are expected to change their entries in place. The vector table has
 * 33 entries: cut slots 0 to 29, tool slots 30 and 31 and an array entry at 32; the image table
 * has 30. The palette, the event target, the current tables and the current library are shared by
 * the whole process, so a test that sets one has to put it back before its local objects go away.
 */
#include "LayerTablesFixture.h"

#include "core/base/MinList.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "tests/core/undo/EventRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

TEST_F(LayerTablesTest, OutputOrderPlacesNewLayersLastAndSplitsTies)
{
    CutSetting *a = tables.vectorCuts[3], *b = tables.vectorCuts[5], *c = tables.vectorCuts[8];
    CutSetting *img = tables.imageCuts[1], *unused = tables.vectorCuts[9];
    // A layer counts as used when its useCount is not 0, so the image with -1 takes part. By
    // priority the image (1) comes before a (4); b has no place yet (-1) and goes behind them, and
    // c, which ties with a, goes last. The four are then numbered 0 to 3.
    a->useCount = 2;  a->priority = 4;
    b->useCount = 1;  b->priority = -1;
    c->useCount = 1;  c->priority = 4; // the same as a: moves behind all others
    img->useCount = -1; img->priority = 1;
    unused->priority = 7;
    const std::vector<CutSetting *> order = tables.AssignLayerPriorities();
    EXPECT_EQ(order, (std::vector<CutSetting *>{img, a, b, c}));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i]->priority, int(i));
    // An unused layer is left out of the order and keeps its number.
    EXPECT_EQ(unused->priority, 7);

    tables.ResetUseCounts();
    EXPECT_TRUE(tables.AssignLayerPriorities().empty());
}

TEST_F(LayerTablesTest, AutoRotatingFillsOfUsedLayersAdvance)
{
    CutSetting *scan = tables.vectorCuts[2];
    scan->Primary().type = CutType_Scan;
    scan->Primary().autoRotate = true;
    scan->Primary().anglePerPass = 15;
    scan->Primary().numPasses = 3;
    EXPECT_FALSE(tables.AnyLayerAutoRotates()); // not used yet
    scan->useCount = 1;
    EXPECT_TRUE(tables.AnyLayerAutoRotates());
    EXPECT_TRUE(tables.AdvanceAutoRotateAngles());
    EXPECT_TRUE(tables.AdvanceAutoRotateAngles());
    // Each call turns the fill by the angle per pass times the passes, 15 * 3 = 45 degrees, so two
    // calls give 90.
    EXPECT_FLOAT_EQ(scan->Primary().accumulatedRotation, 90);
    // A used layer without output neither counts as rotating nor advances.
    scan->doOutput = false;
    EXPECT_FALSE(tables.AnyLayerAutoRotates());
    EXPECT_FALSE(tables.AdvanceAutoRotateAngles());
}

TEST(LayerPalette, FileReplacesWellFormedEntriesOnly)
{
    // The palette is a global array, so it is saved here and copied back for the tests that
    // follow.
    QColor saved[kLayerSlots];
    std::copy(LayerPalette, LayerPalette + kLayerSlots, saved);
    const QColor builtIn3 = LayerPalette[3];
    QTemporaryDir dir;
    const QString path = dir.filePath("palette.json");
    auto load = [&path](const QByteArray &text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        // Closed before loading, so that the buffered text has reached the file.
        f.close();
        return LoadLayerPaletteFile(path);
    };

    // Entries that are not colours are skipped one by one and do not make the load fail. The file
    // has four entries, so those from index 4 on keep their colours.
    EXPECT_TRUE(load("[\"00ff0000\", \"00ff00\", \"zz\", 12]"));
    EXPECT_EQ(LayerPalette[0], QColor(255, 0, 0, 255)); // alpha digits ignored
    EXPECT_EQ(LayerPalette[1], QColor(0, 255, 0));
    EXPECT_EQ(LayerPalette[2], saved[2]);
    EXPECT_EQ(LayerPalette[3], builtIn3);
    EXPECT_EQ(LayerPalette[4], saved[4]);

    // Puts the palette back first, because each rejected file below is checked against the saved
    // colours.
    std::copy(saved, saved + kLayerSlots, LayerPalette);
    QByteArray many = "[";
    // Builds 33 well-formed colours, so the file is refused for its length alone. A refused file
    // must change nothing, not even the entries that could have been read.
    for (int i = 0; i < 33; ++i)
        many += i ? ",\"ffffff\"" : "\"ffffff\"";
    for (const QByteArray &bad : {many + "]", QByteArray("[]"), QByteArray("{\"a\":1}"),
                                  QByteArray("[\"ffffff\"")}) {
        EXPECT_FALSE(load(bad)) << bad.constData();
        EXPECT_TRUE(std::equal(saved, saved + kLayerSlots, LayerPalette)) << bad.constData();
    }
    EXPECT_FALSE(LoadLayerPaletteFile(dir.filePath("missing.json")));

    LayerTables tables;
    // Build takes the layer colours from the palette, so the file has to be loaded before it.
    load("[\"102030\"]");
    tables.Build();
    EXPECT_EQ(tables.layers[0]->color, QColor(0x10, 0x20, 0x30));
    // Without this a later test that expects the built-in colours would fail.
    std::copy(saved, saved + kLayerSlots, LayerPalette);
}

TEST_F(LayerTablesTest, FileLayerIndexNeverReachesTheArrayEntry)
{
    struct Case { int value; int slot; };
    // Negative values go to slot 0. Values above 31 go to a tool slot by parity: 32 is even and
    // gives 30, while 45 and 2147483647 are odd and give 31. Slot 32, the array entry, cannot be
    // reached from a file.
    for (const Case &c : {Case{-3, 0}, Case{0, 0}, Case{29, 29}, Case{30, 30}, Case{31, 31},
                          Case{32, 30}, Case{45, 31}, Case{2147483647, 31}}) {
        EXPECT_EQ(LayerSlotFromFileIndex(c.value), c.slot) << c.value;
        EXPECT_EQ(CutSettingForFileIndex(c.value, false), tables.vectorCuts[size_t(c.slot)]);
    }
    // The image table has no tool slots, so an index that maps to one falls back to entry 0.
    EXPECT_EQ(CutSettingForFileIndex(31, true), tables.imageCuts[0]);
    EXPECT_EQ(CutSettingForFileIndex(12, true), tables.imageCuts[12]);
}

TEST_F(LayerTablesTest, ProjectFileWritesUsedLayersOrAllWithoutShapes)
{
    auto elements = [this](bool hasShapes) {
        QString out;
        QXmlStreamWriter w(&out);
        // The tables write several sibling elements, and the reader below needs a single root
        // around them.
        w.writeStartElement("P");
        EXPECT_TRUE(tables.WriteXml(w, hasShapes));
        w.writeEndElement();
        QStringList names;
        QXmlStreamReader r(out);
        r.readNextStartElement();
        while (r.readNextStartElement()) {
            names << r.name().toString();
            // Jumps over the children, so only the elements directly under the root are listed.
            r.skipCurrentElement();
        }
        return names;
    };
    QStringList all = elements(false);
    EXPECT_EQ(all.count("CutSetting"), 32);   // never "VirtArray"
    EXPECT_EQ(all.count("CutSetting_Img"), 30);

    tables.vectorCuts[4]->useCount = 1;
    // The array entry is marked as used as well, yet only two elements are expected: it is left
    // out even then.
    tables.vectorCuts[32]->useCount = 1;
    tables.imageCuts[4]->useCount = 1;
    EXPECT_EQ(elements(true), (QStringList{"CutSetting", "CutSetting_Img"}));
}

TEST_F(LayerTablesTest, SavingTablesToDevice)
{
    EventRecorder events;
    SetLaserEventTarget(&events);
    DeviceProfile fiber;
    fiber.Name = "JCZFiber";
    tables.vectorCuts[3]->Primary().speed = 42;

    // Neither call may do anything, not even send the event asked for by the last argument: the
    // first because of its second argument, the second because it has no device.
    SaveCutTablesToDevice(&fiber, true, true); // defaults come from the preferences
    SaveCutTablesToDevice(nullptr, false, true);
    EXPECT_TRUE(fiber.DeviceCutList.isEmpty());
    EXPECT_TRUE(events.codes.empty());

    SaveCutTablesToDevice(&fiber, false, false);
    // All 33 vector entries are stored, including the array entry that a project file leaves out.
    ASSERT_EQ(fiber.DeviceCutList.size(), 33);
    ASSERT_EQ(fiber.DeviceImgList.size(), 30);
    EXPECT_EQ(fiber.DeviceCutList[3]->name, "C03");
    EXPECT_FLOAT_EQ(fiber.DeviceCutList[3]->Primary().speed, 42);
    EXPECT_NE(fiber.DeviceCutList[3].get(), tables.vectorCuts[3]); // copies
    // The copied settings are new objects, but they still point at the tables' own layer records.
    EXPECT_EQ(fiber.DeviceCutList[3]->layer, tables.layers[3]);
    EXPECT_EQ(fiber.DeviceCutList[32]->name, "VirtArray");
    EXPECT_TRUE(events.codes.empty());

    DeviceProfile grbl;
    grbl.Name = "GRBL";
    SaveCutTablesToDevice(&grbl, false, true);
    EXPECT_TRUE(grbl.DeviceCutList.isEmpty());
    // This device does not get the tables, as its name differs from the first one's, but the
    // requested event is sent all the same.
    EXPECT_EQ(events.codes, std::vector<int>{LE_DeviceOrUnitsChanged});
    // Cleared here because the recorder is a local object and the target would otherwise point at
    // it after the test.
    SetLaserEventTarget(nullptr);
}

namespace {

class TestLibrary : public CutLibrary
{
public:
    // Files the new entry in both of the library's indexes, by id and by full path. The path is
    // what a layer's link is looked up by.
    CutLibraryEntry *Add(const QString &path, int kind)
    {
        auto *e = new CutLibraryEntry;
        e->id = nextId++;
        e->setting.Primary().type = kind;
        entries[e->id] = e;
        linkIndex.insert(path, e);
        return e;
    }
};

} // namespace

TEST(CutSettingLink, FollowsOnlyAnEntryOfTheSameKind)
{
    TestLibrary lib;
    CutLibrary::SetCurrent(&lib);
    const CutLibraryEntry *cut = lib.Add("Wood/3mm/Cut", CutType_Cut);
    lib.Add("Wood/3mm/Photo", CutType_Image);

    CutSetting layer;
    EXPECT_FALSE(layer.ResolveLibraryLink()); // not linked
    // Returns the settings to use: the layer itself without a valid link, the library entry's
    // settings with one.
    EXPECT_EQ(layer.RefreshLibraryLink(), &layer);

    layer.LinkPath = "Wood/3mm/Cut";
    EXPECT_TRUE(layer.ResolveLibraryLink());
    EXPECT_EQ(layer.linkedEntry, cut);
    EXPECT_EQ(layer.RefreshLibraryLink(), &cut->setting);

    // The first path exists but leads to an image entry, while the layer is a cut; the second
    // differs only in letter case; the third is just the leading part of a path. Each must also
    // clear the entry found by the successful lookup above.
    for (const char *path : {"Wood/3mm/Photo", "wood/3mm/cut", "Wood/3mm"}) {
        layer.LinkPath = path;
        EXPECT_FALSE(layer.ResolveLibraryLink()) << path;
        EXPECT_EQ(layer.linkedEntry, nullptr) << path;
        EXPECT_EQ(layer.RefreshLibraryLink(), &layer) << path;
    }
    CutLibrary::SetCurrent(nullptr);
}


TEST_F(LayerTablesTest, RecountFindsShapesInGroupsButNotInArrays)
{
    MinList shapes(true);
    auto add = [&shapes](Shape *s, CutSetting *cs) {
        s->cutSetting = cs;
        shapes.AddTail(s);
        return s;
    };
    add(new RectShape, tables.vectorCuts[1]);
    // The group has no setting of its own; only its two children count, both for layer 2.
    auto *group = static_cast<GroupShape *>(add(new GroupShape, nullptr));
    for (int i = 0; i < 2; ++i) {
        auto *r = new RectShape;
        r->cutSetting = tables.vectorCuts[2];
        group->AddChild(r, false);
    }
    // The array's setting must not be counted, so layer 3 is expected to stay at 0.
    add(new ArrayShape, tables.vectorCuts[3]);
    tables.vectorCuts[1]->useCount = 1;
    tables.vectorCuts[5]->useCount = 4; // stale

    // The result is the number of layers whose stored count is wrong: layer 2 holds 0 but has two
    // shapes, and layer 5 holds 4 but has none. With false nothing is changed, so the next call
    // finds the same two and corrects them, and the last one finds none.
    EXPECT_EQ(tables.RecountLayerUsage(static_cast<Shape *>(shapes.head), false), 2);
    EXPECT_EQ(tables.vectorCuts[2]->useCount, 0); // only logged
    EXPECT_EQ(tables.RecountLayerUsage(static_cast<Shape *>(shapes.head), true), 2);
    EXPECT_EQ(tables.vectorCuts[2]->useCount, 2);
    EXPECT_EQ(tables.vectorCuts[3]->useCount, 0);
    EXPECT_EQ(tables.vectorCuts[5]->useCount, 0);
    EXPECT_EQ(tables.RecountLayerUsage(static_cast<Shape *>(shapes.head), false), 0);
}

TEST_F(LayerTablesTest, SortLayerOrderByKindThenLoad)
{
    auto use = [](CutSetting *cs, int kind, float speed, float power, int passes) {
        cs->useCount = 1;
        cs->Primary().type = kind;
        cs->Primary().speed = speed;
        cs->Primary().maxPower = power;
        cs->Primary().numPasses = passes;
        return cs;
    };
    // The load is power times passes divided by speed: 80 * 2 / 10 = 16.
    CutSetting *heavyCut = use(tables.vectorCuts[0], CutType_Cut, 10, 80, 2);  // 16
    CutSetting *lightCut = use(tables.vectorCuts[1], CutType_Cut, 100, 50, 1); // 0.5
    // 0/0 is not a number, and any comparison with it is false, so a plain sort by load would have
    // no defined place for it. It is expected behind the other cuts.
    CutSetting *stuck = use(tables.vectorCuts[2], CutType_Cut, 0, 0, 1);      // 0/0: last
    CutSetting *scan = use(tables.vectorCuts[3], CutType_Scan, 200, 20, 1);
    CutSetting *t2 = use(tables.vectorCuts[31], CutType_Tool, 100, 20, 1);
    CutSetting *t1 = use(tables.vectorCuts[30], CutType_Tool, 100, 20, 1);
    // Its load of 90 * 3 / 50 = 5.4 is above that of the light cut, yet it comes first: the kind
    // ranks before the load.
    CutSetting *image = use(tables.imageCuts[4], CutType_Image, 50, 90, 3);
    CutSetting *laser2 = use(tables.vectorCuts[5], CutType_Cut, 100, 99, 1);
    // With the first laser off its 99 percent must not count. It would give 0.99 and move this
    // layer behind the light cut at 0.5.
    laser2->Primary().enableLaser1 = false;
    laser2->Primary().maxPower2 = 10; // 0.1 with the second laser's power
    // The tool layers come out in slot order, although T2 was set up before T1.
    EXPECT_EQ(tables.SortedLayerOrder(), (std::vector<CutSetting *>{
                                             scan, image, laser2, lightCut, heavyCut, stuck, t1, t2}));
}

TEST_F(LayerTablesTest, ResetToDeviceDefaultsKeepsEntryObjects)
{
    EventRecorder events;
    SetLaserEventTarget(&events);
    LayerInfo foreign; // a record of other tables: never taken over; outlives the profile
    foreign.index = 4;
    foreign.owned = false;
    DeviceProfile dev;
    auto def = std::make_shared<CutSetting>();
    def->name = "Fast cut";
    def->Primary().speed = 250;
    // Only the index 4 of this record matters, as it picks the entry to fill. The entry itself
    // must keep the record of its own tables.
    def->SetLayer(&foreign);
    dev.DefaultCutList.append(def);
    auto img = std::make_shared<CutSetting>();
    img->Primary().type = CutType_Image;
    img->dpi = 500;
    img->SetLayer(&foreign);
    dev.DefaultImgList.append(img);

    CutSetting *c04 = tables.vectorCuts[4], *c06 = tables.vectorCuts[6], *t1 = tables.vectorCuts[30];
    c06->name = "Old";
    c06->Primary().speed = 3;
    t1->hide = true;
    int rereads = 0;
    const auto reread = [&rereads] { ++rereads; };

    ResetLayersToDefaults(tables, nullptr, true, reread); // no device: nothing
    EXPECT_EQ(c06->name, "Old");
    EXPECT_TRUE(events.codes.empty());

    ResetLayersToDefaults(tables, &dev, true, reread);
    EXPECT_EQ(tables.vectorCuts[4], c04);
    EXPECT_EQ(c04->name, "Fast cut");
    EXPECT_FLOAT_EQ(c04->Primary().speed, 250);
    EXPECT_EQ(c04->layer, tables.layers[4]);
    EXPECT_FLOAT_EQ(tables.imageCuts[4]->dpi, 500);
    // Has no device default, so it goes back to its built-in name and speed.
    EXPECT_EQ(c06->name, "C06");
    EXPECT_FLOAT_EQ(c06->Primary().speed, 100);
    EXPECT_TRUE(tables.imageCuts[6]->IsImage());
    EXPECT_TRUE(t1->hide); // tool layers are left alone
    EXPECT_EQ(events.codes, std::vector<int>{LE_LayersInUseChanged});

    // Without device defaults: a fibre device's saved tables, or else the preferences.
    DeviceProfile fiber;
    fiber.Name = "JCZFiber";
    // This device has no saved tables yet, so the callback that reads the preferences again runs
    // once.
    ResetLayersToDefaults(tables, &fiber, false, reread);
    EXPECT_EQ(rereads, 1);
    c06->Primary().speed = 42;
    SaveCutTablesToDevice(&fiber, false, false);
    // Changed after the save, so the 42 found below can only come from the device's copy.
    c06->Primary().speed = 1;
    ResetLayersToDefaults(tables, &fiber, false, reread);
    EXPECT_FLOAT_EQ(c06->Primary().speed, 42);
    EXPECT_EQ(rereads, 1);
    // Either way the layer list is rebuilt from the new values.
    EXPECT_EQ(events.codes, (std::vector<int>{LE_LayersInUseChanged, LE_LayersInUseChanged,
                                              LE_LayersInUseChanged}));
    SetLaserEventTarget(nullptr);
}

TEST_F(LayerTablesTest, EveryLayerIndexHandsOutItsSettings)
{
    const char *const builtIn =
        "000000 0000ff ff0000 00e000 d0d000 ff8000 00e0e0 ff00ff b4b4b4 0000a0 a00000 00a000 "
        "a0a000 c08000 00a0ff a000a0 808080 7d87b9 bb7784 4a6fe3 d33f6a 8cd78c f0b98d f6c4e1 "
        "fa9ed4 500a78 b45a00 004754 86fa88 ffdb66 f36926 0c96d9";
    const QStringList colours = QString::fromLatin1(builtIn).split(' ');
    for (int i = -1; i <= 33; ++i) {
        // Indices outside 0 to 32 fall back to entry 0. The image table ends at 29, so 30 to 32
        // fall back there as well.
        const int slot = (i < 0 || i > 32) ? 0 : i;
        EXPECT_EQ(CutSettingForLayer(i, false), tables.vectorCuts[size_t(slot)]) << i;
        EXPECT_EQ(CutSettingForLayer(i, true), tables.imageCuts[size_t(slot < 30 ? slot : 0)]) << i;
        // Only 0 to 31 have a colour in the list above and can be the current layer here.
        if (i < 0 || i > 31)
            continue;
        const LayerInfo *info = LayerEntry(unsigned(i));
        EXPECT_EQ(info, tables.layers[size_t(i)]);
        // QColor::name() gives "#rrggbb"; mid(1) drops the leading sign.
        EXPECT_EQ(info->color.name().mid(1), colours[i]) << i;
        EXPECT_EQ(info->color.alpha(), 255);
        EXPECT_EQ(CutSettingForLayer(i, false)->layer, info);
        EXPECT_EQ(CutSettingTypeOf(CutSettingForLayer(i, false)), i < 30 ? CutType_Cut : CutType_Tool);
        tables.currentLayerIndex = i;
        EXPECT_EQ(CurrentLayerEntry(), info);
        EXPECT_EQ(CurrentCutSetting(false), tables.vectorCuts[size_t(i)]);
        EXPECT_EQ(CurrentCutSetting(true), tables.imageCuts[size_t(i < 30 ? i : 0)]);
    }
    // The table copy shares the entries.
    EXPECT_EQ(CutSettingTableCopy(false), tables.vectorCuts);
    EXPECT_EQ(CutSettingTableCopy(true), tables.imageCuts);
}
