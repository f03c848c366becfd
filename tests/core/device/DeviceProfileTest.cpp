/*
 * Checks that a device record keeps its meaning on the way through JSON and back, and that its
 * loose settings are read by strict type. Records are mostly filled by ReadJson from short
 * literals, then written with WriteJson and read into a second record for comparison. Reading is
 * lenient per key: a missing or mistyped value leaves that field at its default and the rest still
 * load. The getters for Settings report a wrong type through their return value, so callers have
 * to look at it before using the output.
 */
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

// Text that does not parse gives an empty object and no error, so a typo in a literal shows up as
// a record full of defaults.
QJsonObject Obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(DeviceProfile, ReadingFallsBackPerKey)
{
    DeviceProfile empty;
    // False reports that no device was recognised, yet the record stays usable with its defaults,
    // such as a 300 by 200 bed.
    EXPECT_FALSE(empty.ReadJson(QJsonObject()));
    EXPECT_EQ(empty.Width, 300.0f);
    EXPECT_EQ(empty.Height, 200.0f);
    EXPECT_EQ(empty.ProcessOffsetX, 0.0f);
    EXPECT_TRUE(empty.HomeOnStartup);
    EXPECT_FALSE(empty.MirrorX);
    EXPECT_TRUE(empty.DisplayName.isEmpty());
    EXPECT_TRUE(empty.ProfilePath.isEmpty());

    DeviceProfile grbl;
    // Width is a string here, so it falls back to 300 while its neighbours load. With no
    // DisplayName the record builds one from name and type, and with no ProfilePath it takes the
    // name.
    EXPECT_TRUE(grbl.ReadJson(Obj(R"({"Name": "GRBL", "Type": "Serial", "Width": "wide"})")));
    EXPECT_EQ(grbl.DisplayName, QStringLiteral("GRBL - Serial"));
    EXPECT_EQ(grbl.ProfilePath, QStringLiteral("GRBL"));
    EXPECT_EQ(grbl.ProfileFamily, QStringLiteral("GRBL"));
    EXPECT_EQ(grbl.ConnectionType, int(ConnKind_Serial));
    EXPECT_EQ(grbl.Width, 300.0f);

    DeviceProfile rows;
    // The bare 5 is not an object and is dropped, which leaves one interval. The path a/b/c is
    // split at the slashes into family a and model b.
    rows.ReadJson(Obj(R"({"ProfilePath": "a/b/c", "ReverseIntervals": [{"Speed": 100}, 5],
                          "UserCoords": [{"Name": "Home", "XPos": 1, "IncludeZ": true}],
                          "Settings": {"EnableZ": true}, "Type": "TCP_R"})"));
    EXPECT_EQ(rows.ProfileFamily, QStringLiteral("a"));
    EXPECT_EQ(rows.ProfileModel, QStringLiteral("b"));
    ASSERT_EQ(rows.ReverseIntervals.size(), 1);
    EXPECT_EQ(rows.ReverseIntervals[0].Speed, 100.0f);
    EXPECT_EQ(rows.ReverseIntervals[0].LineShift, 0.0f);
    ASSERT_EQ(rows.UserCoords.size(), 1);
    EXPECT_TRUE(rows.UserCoords[0].IncludeZ);
    EXPECT_EQ(rows.UserCoords[0].XPos, 1.0f);
    bool z = false;
    EXPECT_TRUE(rows.GetBool("EnableZ", z));
    EXPECT_TRUE(z);
    EXPECT_TRUE(rows.IsNetworkType());
}

TEST(DeviceProfile, WriteThenReadGivesTheSameRecord)
{
    DeviceProfile src;
    // The values differ from the defaults where it matters, such as HomeOnStartup false, so a
    // field lost on the way would fall back and be noticed.
    src.ReadJson(Obj(R"({"Name": "Ruida", "Type": "UDP", "DisplayName": "Big one", "GUID": "g1",
                         "Width": 900.5, "Height": 600, "MirrorX": true, "HomeOnStartup": false,
                         "LastDevLibraryPath": "/lib.clb", "Checklist": "Air on",
                         "ReverseIntervals": [{"Speed": 200, "LineShift": 0.1, "StartAdjust": -0.2}],
                         "Settings": {"ZProbeOffset": 1.5}})"));
    QJsonObject obj;
    EXPECT_TRUE(src.WriteJson(obj, false));
    DeviceProfile back;
    EXPECT_TRUE(back.ReadJson(obj));
    QJsonObject again;
    back.WriteJson(again, false);
    // Comparing the two written objects covers all keys at once, but a field that neither
    // direction handles would slip through. The direct checks below cover some of the fields
    // themselves.
    EXPECT_EQ(again, obj);
    EXPECT_EQ(back.DisplayName, QStringLiteral("Big one"));
    EXPECT_TRUE(back.MirrorX);
    EXPECT_FALSE(back.HomeOnStartup);
    // The float is widened to double on writing and narrowed again on reading, which gives back
    // exactly 0.1f.
    EXPECT_EQ(back.ReverseIntervals[0].LineShift, 0.1f);

    QJsonObject exported;
    src.WriteJson(exported, true);
    // With the second argument true, just the profile's identity is written. QJsonObject returns
    // its keys sorted, so the order is stable.
    EXPECT_EQ(exported.keys(), (QStringList{QStringLiteral("Name"), QStringLiteral("ProfilePath")}));

    DeviceProfile unknown; // no connection kind: only the lists and settings
    QJsonObject bare;
    unknown.WriteJson(bare, false);
    EXPECT_FALSE(bare.contains(QStringLiteral("Name")));
    EXPECT_TRUE(bare.contains(QStringLiteral("Settings")));
}

TEST(DeviceProfile, DefaultCutListsSplitByKind)
{
    CutSetting image;
    image.Primary().type = CutType_Image;
    CutSetting tool;
    tool.Primary().type = CutType_Tool;
    CutSetting cut;

    DeviceProfile dev;
    dev.Name = QStringLiteral("GRBL");
    dev.ConnectionType = ConnKind_Serial;
    // The image setting shares the DefaultCutList array with the plain cut and the tool gets an
    // array of its own: 2 + 1 for the three settings. Reading sorts the image back out by its
    // type.
    dev.DefaultCutList = {std::make_shared<CutSetting>(cut), std::make_shared<CutSetting>(tool)};
    dev.DefaultImgList = {std::make_shared<CutSetting>(image)};
    dev.SetCutList({&cut}, false); // written for "JCZFiber" only
    QJsonObject obj;
    dev.WriteJson(obj, false);
    EXPECT_EQ(obj.value(QStringLiteral("DefaultCutList")).toArray().size(), 2);
    EXPECT_EQ(obj.value(QStringLiteral("DefaultToolCutList")).toArray().size(), 1);
    EXPECT_FALSE(obj.contains(QStringLiteral("CutList")));

    DeviceProfile back;
    back.ReadJson(obj);
    EXPECT_EQ(back.DefaultCutList.size(), 1);
    ASSERT_EQ(back.DefaultImgList.size(), 1);
    EXPECT_EQ(back.DefaultImgList[0]->Primary().type, CutType_Image);

    // Nothing but the name changes, and that alone makes the CutList key appear.
    dev.Name = QStringLiteral("JCZFiber");
    QJsonObject fiber;
    dev.WriteJson(fiber, false);
    EXPECT_EQ(fiber.value(QStringLiteral("CutList")).toArray().size(), 1);
    DeviceProfile fiberBack;
    fiberBack.ReadJson(fiber);
    EXPECT_EQ(fiberBack.DeviceCutList.size(), 1);

    // Copies share the settings; they stay valid after the source goes.
    auto copy = std::make_unique<DeviceProfile>(back);
    // Assigning an empty record drops this record's share of the settings, and the shared pointers
    // in the copy keep them alive.
    back = DeviceProfile();
    EXPECT_EQ(copy->DefaultImgList[0]->Primary().type, CutType_Image);
}

TEST(DeviceProfile, TypedSettingsAccess)
{
    DeviceProfile dev;
    // One value of each JSON type, so a getter can be tried on both a matching and a wrong type.
    dev.Settings = Obj(R"({"a": 2.9, "b": -2.9, "c": true, "s": "txt", "l": [1, "x", 3],
                           "m": {"k": 1}, "e": []})");
    int i = 7;
    EXPECT_TRUE(dev.GetInt("a", i));
    // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would
    // give -3.
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(dev.GetInt("b", i));
    EXPECT_EQ(i, -2);
    EXPECT_FALSE(dev.GetInt("c", i));
    // A refused read leaves the caller's variable as it was, so a default set beforehand survives.
    EXPECT_EQ(i, -2);
    bool b = false;
    EXPECT_FALSE(dev.GetBool("a", b));
    EXPECT_TRUE(dev.GetBool("c", b));
    QVector<double> list;
    // Reading stops at the text element. The 1 before it is already in the list and the 3 after it
    // is not, so a false result can come with a partial list.
    EXPECT_FALSE(dev.GetDoubleList("l", list));
    EXPECT_EQ(list, QVector<double>{1.0});
    // An empty array is a valid list: the call succeeds and clears what the earlier read left
    // behind.
    EXPECT_TRUE(dev.GetDoubleList("e", list));
    EXPECT_TRUE(list.isEmpty());
    QVariantMap map;
    EXPECT_TRUE(dev.GetMap("m", map));
    EXPECT_EQ(map.value(QStringLiteral("k")).toInt(), 1);

    dev.SetFloat("a", 0.1f);
    // The stored number is the float widened to double, about 0.10000000149, and not the double
    // 0.1.
    EXPECT_EQ(dev.Settings.value(QStringLiteral("a")).toDouble(), double(0.1f));
    dev.SetString("c", QStringLiteral("now text"));
    // Setting a key replaces its type along with its value, so the former bool no longer reads as
    // one.
    EXPECT_FALSE(dev.GetBool("c", b));
    dev.SetDoubleList("l", {1.5, 2.5});
    EXPECT_TRUE(dev.GetDoubleList("l", list));
    EXPECT_EQ(list.size(), 2);
    dev.RemoveKey("s");
    QString s;
    EXPECT_FALSE(dev.GetString("s", s));

    for (int kind : {0, 1, 5, 10}) {
        dev.ConnectionType = kind;
        EXPECT_FALSE(dev.IsNetworkType()) << kind;
    }
}

TEST(DeviceProfile, AssignmentCopiesEverything)
{
    DeviceProfile src;
    src.ReadJson(Obj(R"({"Name": "GRBL", "Type": "Serial", "GUID": "x", "Info": "i"})"));
    // This name and the Units setting are set after reading, so the copy has to carry more than
    // what came from the JSON.
    src.PreviousDisplayName = QStringLiteral("Laser");
    src.SetInt("Units", 2);
    DeviceProfile dst;
    dst = src;
    EXPECT_EQ(dst.GUID, QStringLiteral("x"));
    EXPECT_EQ(dst.Info, QStringLiteral("i"));
    EXPECT_EQ(dst.PreviousDisplayName, QStringLiteral("Laser"));
    EXPECT_EQ(dst.ConnectionType, int(ConnKind_Serial));
    EXPECT_EQ(dst.Settings, src.Settings);
}

} // namespace
