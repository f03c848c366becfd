/*
 * Checks how InstanceSettings reads its single flag from JSON text and carries it through Save,
 * Load and CopyFrom. The flag starts as true and changes only when a JSON boolean says so, which
 * lets failed reads be told from successful ones.
 */
#include "core/prefs/InstanceSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

TEST(InstanceSettings, DefaultAndJsonForms)
{
    InstanceSettings s;
    EXPECT_TRUE(s.ReuseSingleInstance);

    // The number 0 is not taken as false: the text parses, so the result is true, but the flag
    // keeps its default. Broken text, an array at the top or empty input returns false.
    const struct
    {
        const char *json;
        bool ok;
        bool reuse;
    } cases[] = {
        {R"({"ReuseSingleInstance": false})", true, false},
        {R"({"ReuseSingleInstance": 0})", true, true},
        {R"({})", true, true},
        {R"({"ReuseSingleInstance": fal)", false, true},
        {R"([false])", false, true},
        {"", false, true},
    };
    for (const auto &c : cases) {
        InstanceSettings t;
        EXPECT_EQ(t.FromJson(c.json), c.ok) << c.json;
        EXPECT_EQ(t.ReuseSingleInstance, c.reuse) << c.json;
    }
}

TEST(InstanceSettings, SaveAndLoad)
{
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("instance"));
    // The test doesn't create the sub folder, so Save has to.
    const QString path = folder + QStringLiteral("/sub/") + QLatin1String(InstanceSettings::FileName);
    InstanceSettings s;
    s.ReuseSingleInstance = false;
    ASSERT_TRUE(s.Save(path));

    InstanceSettings loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_FALSE(loaded.ReuseSingleInstance);

    InstanceSettings copy;
    copy.CopyFrom(loaded);
    EXPECT_FALSE(copy.ReuseSingleInstance);

    InstanceSettings missing;
    EXPECT_FALSE(missing.Load(folder + QStringLiteral("/none.ini")));
    EXPECT_TRUE(missing.ReuseSingleInstance);

    // On Linux /dev/full can be opened but refuses writes, which tests a failure after a
    // successful open. The folder below fails at opening.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), folder + QStringLiteral("/full.ini")));
    EXPECT_FALSE(s.Save(folder + QStringLiteral("/full.ini")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/dir.ini")));
    EXPECT_FALSE(s.Save(folder + QStringLiteral("/dir.ini")));
}

} // namespace
