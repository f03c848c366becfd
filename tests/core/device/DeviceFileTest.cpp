// Device files: the exported form, importing it back, and a failed export.
#include "core/device/DeviceFile.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace {

// Builds the record the tests below share. The GUID is fixed, so an import that hands out a new
// one can be told from a plain copy.
DeviceProfile Laser(const QString &display)
{
    DeviceProfile d;
    d.Name = QStringLiteral("GRBL");
    d.ConnectionType = ConnKind_Serial;
    d.DisplayName = display;
    d.GUID = QStringLiteral("abcdefghij");
    d.Width = 400;
    d.Height = 300;
    // SetString puts the label in the nested settings object, so the export gets keys one level
    // deeper than the device's own fields.
    d.SetString("Macro0_Label", QStringLiteral("Use Laser"));
    return d;
}

TEST(DeviceFile, ExportHoldsOneDeviceInTheIndentedSortedForm)
{
    DeviceProfile device = Laser(QStringLiteral("Shop"));
    const QString path = kxtest::MakeTempFolder("devfile") + QStringLiteral("/shop.kxdev");
    ASSERT_TRUE(ExportDeviceProfiles(device, path));
    const QByteArray bytes = kxtest::ReadFileBytes(path);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.endsWith("}\n"));
    // The three opening lines fix the indent step at four spaces: the list sits at 4 and the
    // device object at 8. The device's own keys therefore start at column 12, which the key filter
    // below relies on.
    EXPECT_TRUE(bytes.startsWith("{\n    \"DeviceList\": [\n        {\n"));

    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonArray list = root.value(QStringLiteral("DeviceList")).toArray();
    ASSERT_EQ(list.size(), 1);
    QJsonObject written;
    // Building the expected object with WriteJson ties the exported file to the same writer, so a
    // new field needs no change here.
    device.WriteJson(written, false);
    EXPECT_EQ(list.first().toObject(), written);
    // The device object's keys, one per line, in ascending order.
    QStringList keys;
    // Twelve spaces followed at once by a quote picks the device's own keys, because keys nested
    // in Settings are indented further. Splitting a line such as "Width": 400 at the quotes gives
    // an empty piece, then Width, so index 1 is the key.
    for (const QByteArray &line : bytes.split('\n'))
        if (line.startsWith("            \"") && line.contains("\":"))
            keys << QString::fromUtf8(line.trimmed().split('"').value(1));
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // An empty key list would count as sorted, so this makes sure the filter found something.
    EXPECT_GT(keys.size(), 5);
    EXPECT_EQ(keys, sorted);
}

TEST(DeviceFile, ImportingTheExportOnTheSameInstallationCountsUp)
{
    Prefs prefs;
    prefs.DeviceList.append(new DeviceProfile(Laser(QStringLiteral("Shop"))));
    prefs.DefaultDevice = 0;
    const QString path = kxtest::MakeTempFolder("devfile") + QStringLiteral("/shop.kxdev");
    ASSERT_TRUE(ExportDeviceProfiles(*prefs.DeviceList.first(), path));

    // Round 1 finds Shop taken and gets Shop (1). Round 2 reads the same file, finds both taken
    // and gets Shop (2).
    for (int round = 1; round <= 2; ++round) {
        DeviceProfile *added = prefs.ImportDeviceFile(path);
        ASSERT_TRUE(added);
        ASSERT_EQ(prefs.DeviceList.size(), round + 1);
        EXPECT_EQ(added, prefs.DeviceList.last());
        EXPECT_EQ(added->DisplayName, QStringLiteral("Shop (%1)").arg(round));
        EXPECT_EQ(added->PreviousDisplayName, QStringLiteral("Shop"));
        EXPECT_NE(added->GUID, QStringLiteral("abcdefghij"));
        EXPECT_EQ(added->Width, 400.0f);
        QString label;
        EXPECT_TRUE(added->GetString("Macro0_Label", label));
    }
    EXPECT_EQ(prefs.DeviceList.first()->DisplayName, QStringLiteral("Shop"));
    // The default is an index, and it still means the first device because imports are appended.
    EXPECT_EQ(prefs.DefaultDevice, 0);
}

TEST(DeviceFile, AFailedExportLeavesTheFileThatWasThere)
{
    const QString folder = kxtest::MakeTempFolder("devfile");
    const QString path = folder + QStringLiteral("/shop.kxdev");
    kxtest::WriteFileBytes(path, "kept");
    DeviceProfile device = Laser(QStringLiteral("Shop"));
    // A large icon makes the file too big for the cap: the write fails part-way.
    device.SetString("DeviceIcon", QString(200000, QLatin1Char('A')));
    {
        // The limit ends with this block, so it covers the export and not the read that follows.
        kxtest::ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        QString error;
        EXPECT_FALSE(ExportDeviceProfiles(device, path, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // The old content can survive a write that stops half-way only if the export does not truncate
    // the target before the new bytes are complete.
    EXPECT_EQ(kxtest::ReadFileBytes(path), QByteArray("kept"));

    // A folder that is a file: nothing can be opened there.
    EXPECT_FALSE(ExportDeviceProfiles(device, path + QStringLiteral("/inside.kxdev")));
}

} // namespace
