// Device library lookups and the wizard's device cards.
#include "CoreGui/laser/DeviceLibrary.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

DeviceLibrary Library()
{
    DeviceLibrary lib;
    DeviceModelEntry family;
    family.valid = true;
    family.name = QStringLiteral("Acme");
    family.config = {{"Name", "GRBL"}, {"Width", 400}};
    DeviceListEntry model;
    model.valid = true;
    model.name = QStringLiteral("Big");
    model.config = {{"Name", "Marlin"}, {"Width", 900}, {"Height", 600}, {"DisplayName", "Acme Big"}};
    family.models.insert(model.name, model);
    lib.insert(family.name, family);
    return lib;
}

} // namespace

TEST(DeviceLibrary, FindPathCases)
{
    const DeviceLibrary empty;
    DeviceModelEntry f;
    DeviceListEntry m;
    EXPECT_TRUE(DeviceLibrary::FindPath(empty, QStringLiteral("GRBL"), f, m));
    EXPECT_FALSE(f.valid);
    EXPECT_FALSE(DeviceLibrary::FindPath(empty, QStringLiteral("GRBL/X"), f, m));

    const DeviceLibrary lib = Library();
    EXPECT_TRUE(DeviceLibrary::FindPath(lib, QStringLiteral("Acme/Big"), f, m));
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(m.name, QStringLiteral("Big"));
    DeviceListEntry none;
    EXPECT_FALSE(DeviceLibrary::FindPath(lib, QStringLiteral("Acme/Small"), f, none));
    EXPECT_FALSE(none.valid);
    bool found = false;
    EXPECT_TRUE(DeviceLibrary::FindFamily(lib, QStringLiteral("Acme"), found).valid);
    EXPECT_TRUE(found);
    DeviceLibrary::FindFamily(lib, QStringLiteral("acme"), found); // case-sensitive
    EXPECT_FALSE(found);

    auto name = [](ProtocolDescriptor *d) { return d ? d->name : QString(); };
    EXPECT_EQ(name(DeviceLibrary::FindDescriptorForDevice(empty, QStringLiteral("Ruida"), {})), QStringLiteral("Ruida"));
    EXPECT_EQ(name(DeviceLibrary::FindDescriptorForDevice(lib, QStringLiteral("Acme"), {})), QStringLiteral("GRBL"));
    EXPECT_EQ(name(DeviceLibrary::FindDescriptorForDevice(lib, QStringLiteral("Acme"), QStringLiteral("Big"))), QStringLiteral("Marlin"));
    EXPECT_EQ(DeviceLibrary::FindDescriptorForDevice(empty, QStringLiteral("Nothing"), {}), nullptr);
}

TEST(DeviceLibrary, CardsAndProfiles)
{
    DeviceProfile profile;
    profile.Name = QStringLiteral("GRBL");
    profile.ProfilePath = QStringLiteral("F/M");
    profile.ConnectionType = ConnKind_Serial;
    profile.DisplayName = QStringLiteral("Shop laser");
    profile.Width = 300;
    profile.Settings[QStringLiteral("S_Scale")] = 1000;
    DeviceCard card;
    card.Settings[QStringLiteral("Keep")] = true;
    const DeviceLibrary lib = Library();
    DeviceLibrary::CardFromProfile(lib, &profile, card);
    EXPECT_EQ(card.path, QStringLiteral("GRBL"));
    EXPECT_EQ(card.familyPart, QStringLiteral("F"));
    EXPECT_EQ(card.modelPart, QStringLiteral("M"));
    EXPECT_EQ(card.Settings.value("S_Scale").toInt(), 1000);
    EXPECT_TRUE(card.Settings.value("Keep").toBool());

    DeviceLibrary::ResolvePath(lib, card);
    EXPECT_EQ(card.path, QStringLiteral("GRBL")); // the family's own type
    card.Name = QStringLiteral("Marlin");
    DeviceLibrary::ResolvePath(lib, card);
    EXPECT_EQ(card.path, QStringLiteral("Acme/Big"));
    EXPECT_EQ(card.modelPart, QStringLiteral("Big"));

    // An empty display name keeps the stored one; a given one wins over the library's.
    card.DisplayName.clear();
    card.path = QStringLiteral("Acme");
    DeviceProfile out;
    ASSERT_TRUE(DeviceLibrary::ProfileFromCard(lib, card, &out, false));
    EXPECT_EQ(out.DisplayName, QStringLiteral("Shop laser"));
    EXPECT_EQ(out.ProfileFamily, QStringLiteral("Acme"));
    EXPECT_EQ(out.Width, 300.0f);
    card.DisplayName = QStringLiteral("Mine");
    card.path = QStringLiteral("Acme/Big");
    ASSERT_TRUE(DeviceLibrary::ProfileFromCard(lib, card, &out, true));
    EXPECT_EQ(out.DisplayName, QStringLiteral("Mine"));
    EXPECT_EQ(out.Name, QStringLiteral("Marlin"));
    EXPECT_FALSE(DeviceLibrary::ProfileFromCard(lib, card, nullptr, true));

    // Keeping the user's fields: the model's size and name never reach them.
    DeviceModelEntry family;
    DeviceListEntry model;
    DeviceLibrary::FindPath(lib, QStringLiteral("Acme/Big"), family, model);
    card.Width = 123;
    card.MirrorX = true;
    card.Info = QStringLiteral("note");
    ASSERT_TRUE(DeviceLibrary::ApplyModel(lib, card, family, model, true));
    EXPECT_EQ(card.DisplayName, QStringLiteral("Mine"));
    EXPECT_EQ(card.Width, 123.0f);
    EXPECT_TRUE(card.MirrorX);
    EXPECT_EQ(card.Info, QStringLiteral("note"));
    EXPECT_EQ(card.Name, QStringLiteral("Marlin"));
    ASSERT_TRUE(DeviceLibrary::ApplyModel(lib, card, family, model, false));
    EXPECT_EQ(card.Width, 900.0f);
}

TEST(DeviceLibrary, ExportCreatesItsFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/devices.json"));
    ASSERT_TRUE(DeviceLibrary::ExportTypeDefaults(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(root.value("GRBL").toObject().value("config").toObject(),
              (QJsonObject{{"Name", "GRBL"}, {"ProfilePath", "GRBL"}}));
    EXPECT_TRUE(root.contains(QStringLiteral("Custom GCode")));
    EXPECT_FALSE(DeviceLibrary::ExportTypeDefaults(dir.path())); // a folder, not a file
}
