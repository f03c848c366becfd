/*
 * Checks how a Prefs record takes its members from a JSON object and writes them back, without
 * touching a file. Small JSON texts or built objects go through Read, and the tests then look at
 * the members, at the display unit index and at the application-wide layer tables, which Read
 * changes as well. The expected rules differ by key: most members keep their value when the key is
 * missing or of the wrong type, while units, lists and the window state are reset in Replace mode.
 * The last test closes the circle by comparing what two records write.
 */
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

// Text that does not parse gives an empty object, so a slip in a test's JSON acts like a file
// without keys.
QJsonObject Obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonObject Device(const char *name, const char *guid, const char *display = nullptr)
{
    QJsonObject o;
    o.insert(QStringLiteral("Name"), QLatin1String(name));
    o.insert(QStringLiteral("Type"), QStringLiteral("Serial"));
    o.insert(QStringLiteral("GUID"), QLatin1String(guid));
    if (display)
        o.insert(QStringLiteral("DisplayName"), QLatin1String(display));
    return o;
}

// Keys whose values differ, for readable failures.
QStringList DifferentKeys(const QJsonObject &a, const QJsonObject &b)
{
    // Walks the union of both key sets. A key missing on one side yields an undefined value there,
    // which differs from any stored value, so it is listed too.
    QStringList keys;
    QStringList all = a.keys() + b.keys();
    all.removeDuplicates();
    for (const QString &k : all) {
        if (a.value(k) != b.value(k))
            keys << k;
    }
    return keys;
}

class PrefsRead : public ::testing::Test
{
protected:
    // Read sets the process-wide display unit, which would otherwise carry over into later tests.
    void TearDown() override { SetDisplayUnits(0); }
};

// A member changes only for a value of its own JSON type.
TEST_F(PrefsRead, TypedReadingTakesOnlyMatchingTypes)
{
    struct Case
    {
        const char *json;
        bool changed;
    };
    const Case boolCases[] = {
        {R"({"FilledView": true})", true},
        {R"({"FilledView": 1})", false},
        {R"({"FilledView": "true"})", false},
        {R"({"FilledView": null})", false},
        {R"({})", false},
    };
    for (const Case &c : boolCases) {
        Prefs p;
        p.Read(Obj(c.json));
        EXPECT_EQ(p.FilledView, c.changed) << c.json;
    }

    // The three members are judged together, so a row has to be right or wrong for all of them. In
    // the first row 30.9 is cut to 30, not rounded to 31.
    const Case numberCases[] = {
        {R"({"AutoSaveSeconds": 30.9, "OutputTolerance": 0.125, "GridShade": 100})", true},
        {R"({"AutoSaveSeconds": "30", "OutputTolerance": "0.125", "GridShade": true})", false},
        {R"({"AutoSaveSeconds": [30], "OutputTolerance": {}, "GridShade": null})", false},
    };
    for (const Case &c : numberCases) {
        Prefs p;
        p.Read(Obj(c.json));
        EXPECT_EQ(p.AutoSaveSeconds, c.changed ? 30 : 120) << c.json;
        EXPECT_EQ(p.OutputTolerance, c.changed ? 0.125f : 0.05f) << c.json;
        EXPECT_EQ(p.gridShade, c.changed ? 100 : 224) << c.json;
    }

    Prefs p;
    p.Read(Obj(R"({"DefaultFontName": 5, "Language": "de"})"));
    EXPECT_EQ(p.DefaultFontName, QStringLiteral("Arial"));
    EXPECT_EQ(p.Language, QStringLiteral("de"));
}

TEST_F(PrefsRead, UnitsFallBackToZeroAndSetTheDisplayUnits)
{
    Prefs p;
    p.Read(Obj(R"({"units": 3})"));
    EXPECT_EQ(p.units, 3);
    EXPECT_EQ(DisplayUnitIndex, 3);
    p.Read(Obj(R"({"units": "3"})"));
    EXPECT_EQ(p.units, 0);
    // Set to a valid non-zero unit first, so that the 0 below must come from Read and not from an
    // earlier step.
    p.units = 4;
    p.Read(Obj(R"({})"));
    EXPECT_EQ(p.units, 0);
    EXPECT_EQ(DisplayUnitIndex, 0);
    // 6 and -1 lie just outside the accepted range, and 1e12 does not fit in an int at all. All of
    // them end as 0 and not as the previous 4.
    for (const char *bad : {R"({"units": 6})", R"({"units": -1})", R"({"units": 1e12})"}) {
        p.units = 4;
        p.Read(Obj(bad));
        EXPECT_EQ(p.units, 0) << bad;
    }
    p.units = 4;
    // In Overlay mode a bad unit leaves the current one alone, so an override file can't reset the
    // user's choice by accident.
    p.Read(Obj(R"({"units": 9})"), Prefs::ReadMode::Overlay);
    EXPECT_EQ(p.units, 4);
}

TEST_F(PrefsRead, OlderLayerKeyAndHandleFlags)
{
    Prefs p;
    // The default and the newer key are both true, so the expected false can come only from the
    // older key, which wins here.
    p.Read(Obj(R"({"LoadDefaultLayers": true, "LoadDefaultCutLayers": true})"));
    EXPECT_FALSE(p.LoadDefaultCutLayers);

    Prefs q;
    // The stored handle flag counts only if the same object has SaveDragHandleStates set. Here it
    // is false, so the default true stays.
    q.Read(Obj(R"({"ShowMoveHandles": false, "SaveDragHandleStates": false})"));
    EXPECT_TRUE(q.ShowMoveHandles);
    q.Read(Obj(R"({"ShowMoveHandles": false, "SaveDragHandleStates": true})"));
    EXPECT_FALSE(q.ShowMoveHandles);
}

TEST_F(PrefsRead, ListsAndWindowState)
{
    QJsonArray recent;
    for (int i = 0; i < 30; ++i)
        recent.append(QStringLiteral("/f%1.kxp").arg(i));
    // The list is cut to 24 names, and the skipped number does not use up a place: the last name
    // kept is /f23.kxp, where counting the number would give /f22.kxp.
    recent.insert(3, 7); // not a string: skipped
    QJsonObject obj;
    obj.insert(QStringLiteral("RecentFiles"), recent);
    obj.insert(QStringLiteral("WindowState"), QStringLiteral("01ab"));
    obj.insert(QStringLiteral("FontFavorites"),
               QJsonArray{QJsonObject{{"name", "Sans"}}, 3, QJsonObject{{"flags", 2.7}, {"name", "romans"}}});

    Prefs p;
    p.MaterialLibraries = QStringList{QStringLiteral("/old.clb")};
    p.Read(obj);
    ASSERT_EQ(p.RecentFiles.size(), 24);
    EXPECT_EQ(p.RecentFiles.first(), QStringLiteral("/f0.kxp"));
    EXPECT_EQ(p.RecentFiles.last(), QStringLiteral("/f23.kxp"));
    // The window state is stored as hexadecimal text, so "01ab" becomes the two bytes 01 and ab.
    EXPECT_EQ(p.WindowState, QByteArray("\x01\xab", 2));
    EXPECT_TRUE(p.MaterialLibraries.isEmpty()) << "rebuilt from the file";
    // The bare 3 is dropped. The first font has no flags and gets 0, and the flags 2.7 of the
    // other are cut to 2.
    ASSERT_EQ(p.FontFavorites.size(), 2);
    EXPECT_EQ(p.FontFavorites[0].Flags, 0);
    EXPECT_EQ(p.FontFavorites[0].Name, QStringLiteral("Sans"));
    EXPECT_EQ(p.FontFavorites[1].Flags, 2);

    // Unlike a plain member, the window state is cleared by a value of the wrong type and does not
    // keep its two bytes.
    p.Read(Obj(R"({"WindowState": 12})"));
    EXPECT_TRUE(p.WindowState.isEmpty());
}

TEST_F(PrefsRead, DeviceIdentifiersAndLibraryPaths)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("DeviceList"),
               QJsonArray{Device("GRBL", "same"), Device("GRBL", "same"), Device("GRBL", ""),
                          Device("GRBL", "other")});
    obj.insert(QStringLiteral("LastLibraryPath"), QStringLiteral("/lib/P.clb"));
    QJsonObject withLib = Device("Ruida", "lib");
    withLib.insert(QStringLiteral("LastDevLibraryPath"), QStringLiteral("/lib/Q.clb"));
    QJsonArray list = obj.value(QStringLiteral("DeviceList")).toArray();
    list.append(withLib);
    obj.insert(QStringLiteral("DeviceList"), list);

    Prefs p;
    p.Read(obj);
    // No device is dropped for a bad identifier. The first "same" keeps its GUID, while the
    // repeated and the empty one get new ones, so five devices end up with five different
    // identifiers.
    ASSERT_EQ(p.DeviceList.size(), 5);
    EXPECT_EQ(p.DeviceList[0]->GUID, QStringLiteral("same"));
    QSet<QString> ids;
    for (const DeviceProfile *d : p.DeviceList) {
        EXPECT_FALSE(d->GUID.isEmpty());
        ids.insert(d->GUID);
    }
    EXPECT_EQ(ids.size(), 5);
    EXPECT_EQ(p.DeviceList[3]->GUID, QStringLiteral("other"));

    // The path stored at the top level and the one stored with a device both become library
    // entries. The top-level path also moves to the first device, which had none, and its old
    // member is emptied, while the last device keeps its own.
    EXPECT_EQ(p.MaterialLibraries,
              (QStringList{QStringLiteral("/lib/P.clb"), QStringLiteral("/lib/Q.clb")}));
    EXPECT_EQ(p.DeviceList[0]->LastDevLibraryPath, QStringLiteral("/lib/P.clb"));
    EXPECT_EQ(p.DeviceList[4]->LastDevLibraryPath, QStringLiteral("/lib/Q.clb"));
    EXPECT_TRUE(p.LastLibraryPath.isEmpty());

    // The selection names a listed device or none.
    for (const int sel : {-1, 0, 4, 5, 99, -7}) {
        obj.insert(QStringLiteral("DefaultDevice"), sel);
        Prefs q;
        q.Read(obj);
        EXPECT_EQ(q.DefaultDevice, sel >= -1 && sel < 5 ? sel : -1) << sel;
    }
}

TEST_F(PrefsRead, CopiedLayerSettingsAndPriorities)
{
    CutSetting vec;
    vec.Primary().type = CutType_Scan;
    QJsonObject vecObj;
    vec.WriteJson(vecObj, true);
    CutSetting img;
    QJsonObject imgObj;
    img.WriteJson(imgObj, true); // a cut kind: reading makes it an image setting
    QJsonObject obj;
    obj.insert(QStringLiteral("DefaultCutSetting"), vecObj);
    obj.insert(QStringLiteral("DefaultImgSetting"), imgObj);

    App().LayerTables.Build();
    // The object read below has no CutList, yet the priority must return to -1: Read resets it in
    // the tables, which therefore have to be built first.
    App().LayerTables.vectorCuts[3]->priority = 5;
    Prefs p;
    p.Read(obj);
    EXPECT_EQ(App().DefaultCutSetting.Primary().type, CutType_Scan);
    EXPECT_EQ(App().DefaultImgSetting.Primary().type, CutType_Image);
    EXPECT_EQ(App().LayerTables.vectorCuts[3]->priority, -1);

    const QJsonObject written = p.Write();
    EXPECT_TRUE(written.value(QStringLiteral("DefaultCutSetting")).isObject());
    EXPECT_TRUE(written.value(QStringLiteral("CutList")).isArray());
    EXPECT_FALSE(written.value(QStringLiteral("CutList")).toArray().isEmpty());
    // The copied settings point into the tables: reset them before the tables go.
    App().DefaultCutSetting = CutSetting();
    App().DefaultImgSetting = CutSetting();
    App().LayerTables.Clear();
}

TEST_F(PrefsRead, WriteThenReadGivesTheSameRecord)
{
    Prefs src;
    src.SimpleMode = true;
    src.ReduceMotion = true;
    src.units = 2;
    // The value differs from the default 2, so a key lost on the way would show up as a
    // difference.
    src.alignH = 0;
    src.gridSpacing = 2.5f;
    src.DXFAutoClose = 0.1f;
    src.Language = QStringLiteral("fr");
    src.RecentFiles = QStringList{QStringLiteral("/b.kxp"), QStringLiteral("/a.kxp")};
    src.MaterialLibraries = QStringList{QStringLiteral("/m.clb")};
    src.ArtLibraries = QStringList{QStringLiteral("/art.kxa")};
    src.WindowState = QByteArray("\x00\x10\xff", 3);
    // Without this flag the handle states are not stored, and ShowShearHandles would come back
    // with its default.
    src.SaveDragHandleStates = true;
    src.ShowShearHandles = false;
    // Index 0 survives reading only because a device is added below; with an empty list it would
    // turn into -1.
    src.DefaultDevice = 0;
    KXFont font;
    font.Flags = 2;
    font.Name = QStringLiteral("romans");
    src.FontRecents.append(font);
    auto *dev = new DeviceProfile;
    dev->Name = QStringLiteral("GRBL");
    dev->ConnectionType = ConnKind_TCP;
    dev->GUID = QStringLiteral("abc");
    dev->Width = 400.0f;
    // The same path is already in MaterialLibraries. Reading must not add it a second time, or the
    // two written objects would differ.
    dev->LastDevLibraryPath = QStringLiteral("/m.clb");
    src.DeviceList.append(dev);

    Prefs dst;
    dst.Read(src.Write());
    EXPECT_EQ(DifferentKeys(dst.Write(), src.Write()), QStringList());
    EXPECT_TRUE(dst.ReduceMotion);
    EXPECT_EQ(dst.units, 2);
    EXPECT_EQ(dst.DXFAutoClose, 0.1f);
    EXPECT_EQ(dst.WindowState, src.WindowState);
    EXPECT_FALSE(dst.ShowShearHandles);
    ASSERT_EQ(dst.DeviceList.size(), 1);
    EXPECT_EQ(dst.DeviceList[0]->ConnectionType, int(ConnKind_TCP));
    EXPECT_EQ(dst.DeviceList[0]->Width, 400.0f);
}

} // namespace
