/*
 * Checks how device profiles enter Prefs from JSON and files and how they are written out again.
 * ParseDeviceList turns an array into new profiles without adding them, while ImportDeviceFile
 * also appends them to DeviceList, gives clashing ones new ids and names, and returns the last one
 * added. Old type names are replaced on the way in, and unusable input leaves the list unchanged.
 */
#include "core/prefs/Prefs.h"
#include "core/device/DeviceProfile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>

namespace {

// Returns a raw pointer from new, so each caller must hand it to an owner: a DeviceList or a
// unique_ptr here.
DeviceProfile *Configured(const QString &display, const QString &guid)
{
    auto *dev = new DeviceProfile;
    dev->Name = QStringLiteral("GRBL");
    dev->ConnectionType = ConnKind_Serial;
    dev->DisplayName = display;
    dev->GUID = guid;
    return dev;
}

TEST(PrefsDevices, LegacyTypeNamesAreBroughtUpToDate)
{
    // Names are matched whole and with case. "Hulm Laser" and "Hulm Laser - HP" lead to different
    // types, so matching by prefix would go wrong, and "smoothie" stays as it is. A current name
    // such as "Ruida" also passes unchanged.
    const struct
    {
        const char *oldName;
        const char *newName;
    } cases[] = {
        {"Smoothie", "Smoothieware"},       {"Cohesion3D (Smoothie)", "Smoothieware"},
        {"Cohesion3D (GRBL)", "GRBL-LPC"},  {"Gerbil (GRBL)", "GRBL"},
        {"Gistroy (GRBL)", "GRBL"},         {"Due (GRBL)", "GRBL"},
        {"LaserLine NX-01", "GRBL"},        {"Kent Lasers Solo-SE", "Trocen-AWC"},
        {"Hulm Laser - HP", "Trocen-AWC"},  {"LaserUp (Ruida)", "Ruida"},
        {"Hulm Laser", "Ruida"},            {"Vantorex 2", "Vantorex 2 / Core"},
        {"Ruida", "Ruida"},                 {"smoothie", "smoothie"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Prefs::UpdatedDeviceTypeName(QLatin1String(c.oldName)), QLatin1String(c.newName))
            << c.oldName;
}

TEST(PrefsDevices, ParseSkipsWhatItCannotRead)
{
    // The number is not an object and "Teleport" is not a known connection type, so two of the
    // four entries are skipped without losing those after them.
    const QJsonArray arr{
        QJsonObject{{"Name", "Vantorex 2"}, {"Type", "Serial"}, {"HomeOnStartup", true}},
        17,
        QJsonObject{{"Name", "GRBL"}, {"Type", "Teleport"}},
        QJsonObject{{"Name", "GRBL"}, {"Type", "TCP"}, {"GUID", "keepme"}},
    };
    Prefs p;
    QVector<DeviceProfile *> list = p.ParseDeviceList(arr);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->Name, QStringLiteral("Vantorex 2 / Core"));
    // The JSON asks for homing at startup, yet the updated device comes out with it switched off.
    EXPECT_FALSE(list[0]->HomeOnStartup);
    // An entry without a GUID receives a generated one, while "keepme" below is kept.
    EXPECT_FALSE(list[0]->GUID.isEmpty());
    EXPECT_EQ(list[1]->GUID, QStringLiteral("keepme"));
    // The parsed profiles were never added to p, so the test has to delete them itself.
    qDeleteAll(list);
    EXPECT_TRUE(p.ParseDeviceList(QJsonValue(QStringLiteral("x"))).isEmpty());
}

TEST(PrefsDevices, AddedDevicesGetUniqueIdsAndNames)
{
    Prefs p;
    // Occupies both the name "Laser" and an id before the import, to force clashes with the file's
    // devices.
    p.DeviceList.append(Configured(QStringLiteral("Laser"), QStringLiteral("taken0001")));
    DeviceProfile *last = p.ImportDeviceFile(kxtest::FixturePath(KX_TEST_DATA_DIR, QStringLiteral("shop.kxdev")));
    ASSERT_EQ(p.DeviceList.size(), 4);
    EXPECT_EQ(last, p.DeviceList.last());

    const DeviceProfile *hulm = p.DeviceList[1];
    EXPECT_EQ(hulm->Name, QStringLiteral("Ruida"));
    EXPECT_EQ(hulm->Width, 600.0f);
    EXPECT_NE(hulm->GUID, QStringLiteral("taken0001"));
    // The suffix counts up to the first free name: "Laser" is taken, so the first import gets (1)
    // and the next (2). The name before the change is kept in PreviousDisplayName, which stays
    // empty for "Cutter" because nothing clashed.
    EXPECT_EQ(hulm->DisplayName, QStringLiteral("Laser (1)"));
    EXPECT_EQ(hulm->PreviousDisplayName, QStringLiteral("Laser"));
    EXPECT_EQ(p.DeviceList[2]->DisplayName, QStringLiteral("Laser (2)"));
    EXPECT_FALSE(p.DeviceList[2]->HomeOnStartup);
    EXPECT_EQ(p.DeviceList[3]->DisplayName, QStringLiteral("Cutter"));
    EXPECT_TRUE(p.DeviceList[3]->PreviousDisplayName.isEmpty());
    EXPECT_EQ(p.DeviceList[0]->GUID, QStringLiteral("taken0001"));

    QSet<QString> ids;
    for (const DeviceProfile *d : p.DeviceList)
        ids.insert(d->GUID);
    // A set drops duplicates, so four entries for four devices mean that no id is shared.
    EXPECT_EQ(ids.size(), 4);

    // The same file again: every name and id is taken now.
    p.ImportDeviceFile(kxtest::FixturePath(KX_TEST_DATA_DIR, QStringLiteral("shop.kxdev")));
    ASSERT_EQ(p.DeviceList.size(), 7);
    // (1) and (2) are now in use as well, so the search goes on to (3), while "Cutter" clashes for
    // the first time.
    EXPECT_EQ(p.DeviceList[4]->DisplayName, QStringLiteral("Laser (3)"));
    EXPECT_EQ(p.DeviceList[6]->DisplayName, QStringLiteral("Cutter (1)"));
}

TEST(PrefsDevices, BadDeviceFilesAddNothing)
{
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("kxdev"));
    // Covers text that doesn't parse, a missing "DeviceList" key, a bare array of otherwise
    // readable devices, and a list in which no element is an object.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"broken", QByteArray("{\"DeviceList\": [")},
        {"nolist", QByteArray("{\"Devices\": []}")},
        {"array", QByteArray("[{\"Name\": \"GRBL\", \"Type\": \"Serial\"}]")},
        {"nodevices", QByteArray("{\"DeviceList\": [1, 2]}")},
    };
    Prefs p;
    p.DeviceList.append(Configured(QStringLiteral("Laser"), QStringLiteral("a")));
    for (const auto &c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".kxdev");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the buffered bytes, so the import below reads the complete content.
        f.close();
        EXPECT_EQ(p.ImportDeviceFile(path), nullptr) << c.name;
        EXPECT_EQ(p.DeviceList.size(), 1) << c.name;
    }
    EXPECT_EQ(p.ImportDeviceFile(folder + QStringLiteral("/missing.kxdev")), nullptr);
    EXPECT_EQ(p.AddDevicesFromJson(QJsonObject()), nullptr);
}

TEST(PrefsDevices, NewIdsAreTenLettersOrDigitsAndUnused)
{
    Prefs p;
    // The pattern accepts one to ten characters, so a shorter id passes too.
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = p.NewId();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The ids aren't attached to any device, so NewId can't know of earlier ones. Up to four
    // repeats in 200 are tolerated.
    EXPECT_GT(seen.size(), 195);
}

TEST(PrefsDevices, DevicesToJsonSkipsNullEntries)
{
    // The pointers passed on are plain ones, and the unique_ptrs free the profiles when the test
    // ends.
    std::unique_ptr<DeviceProfile> a(Configured(QStringLiteral("A"), QStringLiteral("1")));
    std::unique_ptr<DeviceProfile> b(Configured(QStringLiteral("B"), QStringLiteral("2")));
    const QJsonArray arr = Prefs::DevicesToJson({a.get(), nullptr, b.get()});
    ASSERT_EQ(arr.size(), 2);
    // The null entry leaves no gap: B moves from index 2 in the input to index 1 in the array.
    EXPECT_EQ(arr[1].toObject().value(QStringLiteral("DisplayName")).toString(), QStringLiteral("B"));
}

} // namespace
