// Controller settings files and backups: the file format, saving from the editor and
// loading back onto the emulated GRBL, damaged and foreign files, values no row can hold,
// and the limit of 50 backups.
#include "tests/ui/devicesettings/ControllerSettingsRig.h"

#include "ui/devicesettings/MachineSettingsFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ctlset;
namespace MSF = MachineSettingsFile;

namespace {

// A file that cannot be opened and one that does not parse both give an empty object. Callers
// notice through a missing key, as the save test does with "Name".
QJsonObject ReadJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Replaces the whole content, so one path can be used for many damaged files in turn. The file is
// closed on return and can be read at once. The return type must stay void because ASSERT_TRUE
// returns from the function.
void WriteText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Leaving both limits at 0 makes a row without a range, as the check with -1e300 relies on.
MachineSettingDef Row(qint32 id, int type, double minimum = 0, double maximum = 0)
{
    MachineSettingDef d;
    d.id = id;
    d.label = QStringLiteral("S%1").arg(id);
    d.type = type;
    d.minimum = minimum;
    d.maximum = maximum;
    return d;
}

} // namespace

TEST(MachineSettingsFile, FormatIdsAndValueTexts)
{
    using D = MachineSettingDef;
    // The positions matter, since the checks below index the table: 1 is an integer from 0 to
    // 1000, 2 a real number from 0 to 10000, 3 the choice, 5 the switch and 6 the real number
    // without a range.
    MachineSettingTable table{Row(0, D::Heading), Row(100, D::Integer, 0, 1000), Row(110, D::Real, 0, 10000),
                              Row(120, D::Choice), Row(130, D::ReadOnlyText), Row(0x20000, D::Bool),
                              Row(140, D::Real)};
    // The value given below for this row is 7, which is neither choice; it is written as null
    // rather than left out.
    table[3].choices = {{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}};
    const QJsonObject root = MSF::ToJson(
        table, {{100, 250}, {110, 5000.5}, {120, 7}, {130, QStringLiteral("mm")}, {0x20000, true}},
        QStringLiteral("GRBL"));
    EXPECT_EQ(root.value(QStringLiteral("Name")).toString(), QStringLiteral("GRBL"));
    const QJsonArray list = root.value(QStringLiteral("Settings")).toArray();
    // Seven rows less the heading, the read-only text and row 140, which has no value, leave four.
    ASSERT_EQ(list.size(), 4); // no heading, no text, nothing for a setting without a value
    const struct
    {
        // IDs are written as hexadecimal text in lower case: 100 is "0x64" and 110 is "0x6e".
        const char *id;
        QJsonValue value;
    } expected[] = {{"0x64", 250}, {"0x6e", 5000.5}, {"0x78", QJsonValue::Null}, {"0x20000", true}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].toObject().value(QStringLiteral("ID")).toString(), QLatin1String(expected[i].id));
        EXPECT_EQ(list[i].toObject().value(QStringLiteral("Value")), expected[i].value) << i;
    }
    qint32 id = 0;
    // The digits are hexadecimal with or without the prefix, so "64" is 100 and not 64; the prefix
    // may be in upper case.
    for (auto [text, want] : {std::pair<const char *, qint32>{"0x64", 100}, {"64", 100}, {"0X20000", 0x20000}}) {
        ASSERT_TRUE(MSF::ParseId(QLatin1String(text), id)) << text;
        EXPECT_EQ(id, want);
    }
    // A prefix without digits and a number with something after it are refused, not read as far as
    // they go.
    EXPECT_FALSE(MSF::ParseId(QStringLiteral("0x"), id));
    EXPECT_FALSE(MSF::ParseId(QStringLiteral("12z"), id));
    // Whole numbers are shown without decimals, others with five.
    EXPECT_EQ(MSF::ValueText(2), QStringLiteral("2"));
    EXPECT_EQ(MSF::ValueText(2.5), QStringLiteral("2.50000"));
    EXPECT_EQ(MSF::ValueText(false), QStringLiteral("false"));

    // Values from outside: numbers where numbers belong, finite, inside the row's range.
    EXPECT_TRUE(MSF::CheckValue(table[1], 1000).isEmpty());
    EXPECT_FALSE(MSF::CheckValue(table[1], 1001).isEmpty());
    EXPECT_FALSE(MSF::CheckValue(table[2], qInf()).isEmpty());
    // Text is not converted, even where it looks like a number.
    EXPECT_FALSE(MSF::CheckValue(table[2], QStringLiteral("5")).isEmpty());
    // A switch takes no number other than a plausible truth value; 2 is refused.
    EXPECT_FALSE(MSF::CheckValue(table[5], 2).isEmpty());
    EXPECT_TRUE(MSF::CheckValue(table[6], -1e300).isEmpty()); // a row without a range
}

// Fills the folder past the limit, then checks what a new backup removes, how two backups in quick
// succession are named, and how a backup is described to the user.
TEST(MachineSettingsFile, BackupsKeepFiftyAndNeverReplaceEachOther)
{
    Home home;
    const QString folder = home.BackupFolder();
    // The names run from 20200100_000000 to 20200105_000009. The files are all written at about
    // the same moment, so it is the name that tells which is older.
    for (int i = 0; i < 60; ++i)
        WriteText(QStringLiteral("%1/2020010%2_0000%3.kxset").arg(folder).arg(i / 10).arg(i % 10, 2, 10, QLatin1Char('0')),
                  "{}");
    WriteText(folder + QStringLiteral("/notes.txt"), "kept");
    // With this one there are 61 backups, so eleven go to get back to 50. Number 11 in the loop,
    // 20200101_000001, is the oldest that stays.
    const QString first = MSF::WriteBackup(folder, QJsonObject{{QStringLiteral("Settings"), QJsonArray()}});
    ASSERT_FALSE(first.isEmpty());
    QStringList left = home.Backups();
    ASSERT_EQ(left.size(), 50);
    EXPECT_EQ(left.first(), QStringLiteral("20200101_000001.kxset")); // the eleven oldest went
    EXPECT_EQ(left.last(), QFileInfo(first).fileName());
    // Only backups are counted and removed; another file in the folder is left in place.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/notes.txt")));
    // A second backup in the same second takes the next one instead of replacing the first.
    const QString second = MSF::WriteBackup(folder, QJsonObject{{QStringLiteral("Name"), QStringLiteral("b")}});
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFile::exists(first));
    // The second backup pushed out one more old file, so the number stays at the limit.
    EXPECT_EQ(home.Backups().size(), 50);
    // A missing folder is not created; the empty path is the sign of failure.
    EXPECT_TRUE(MSF::WriteBackup(home.home.folder + QStringLiteral("/no/such/folder"), QJsonObject()).isEmpty());

    // The browser's description of a backup.
    WriteText(folder + QStringLiteral("/20240102_030405.kxset"),
              R"({"Name":"GRBL","Settings":[{"ID":"0x64","Desc":"X <steps>","Value":2},
                 {"ID":"0x6e","Desc":"Rate","Value":2.5},{"Desc":"no id","Value":1}]})");
    const MachineBackupHandler handler(home.device.GUID);
    const QString html = handler.Describe(QFileInfo(folder + QStringLiteral("/20240102_030405.kxset")));
    // The description is HTML, so the "<" and ">" of a name from the file must be escaped. The
    // values are written as ValueText writes them: 2 plain, 2.5 with five decimals.
    EXPECT_TRUE(html.contains(QStringLiteral("<li><b>X &lt;steps&gt;:</b> 2</li>\n<li><b>Rate:</b> 2.50000</li>\n</ul>")))
        << html.toStdString();
    // An entry without an ID cannot be matched to a setting and is left out, though it has a name
    // and a value.
    EXPECT_FALSE(html.contains(QStringLiteral("no id")));
    WriteText(folder + QStringLiteral("/20240102_030406.kxset"), "{\"Settings\": [");
    EXPECT_TRUE(handler.Describe(QFileInfo(folder + QStringLiteral("/20240102_030406.kxset")))
                    .contains(QStringLiteral("Machine settings parse error:")));
    EXPECT_EQ(handler.LoadTitle(), QStringLiteral("Load Machine Settings Backup"));
}

// One editor goes through the whole test, and each part builds on the state left by the one
// before: save an edit, load it back, write it, then try files that must be refused in whole or in
// part.
TEST(MachineSettingsFile, SaveAndLoadOnTheEmulatedGrbl)
{
    Home home;
    GrblRig rig;
    ASSERT_TRUE(rig.protocol.IsConnected());
    auto d = OpenEditor(&rig.protocol);
    ASSERT_EQ(Status(*d), QStringLiteral("Controller settings read successfully"));
    const QString saved = home.home.folder + QStringLiteral("/mine.kxset");
    // Typed but not written to the controller, so a saved 4000 can only come from the editor.
    TypeValue(*d, 110, QStringLiteral("4000"));
    // The answer must be ready before the click, because the click opens the file dialog and waits
    // for it.
    AnswerFileDialog(saved);
    Click(d->pbSave);
    const QJsonObject root = ReadJson(saved);
    ASSERT_EQ(root.value(QStringLiteral("Name")).toString(), QStringLiteral("GRBL"));
    // The edited values are saved; the folder is remembered.
    const QJsonArray list = root.value(QStringLiteral("Settings")).toArray();
    // Without this flag the loop would pass just as well if the setting were missing from the
    // file.
    bool found = false;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("ID")).toString() == QLatin1String("0x6e")) {
            EXPECT_EQ(o.value(QStringLiteral("Value")).toDouble(), 4000.0);
            EXPECT_EQ(o.value(QStringLiteral("Desc")).toString(), QStringLiteral("X Max rate (mm/min) ($110)"));
            found = true;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(home.prefs.LastMachineSettingsPath, home.home.folder);
    // Saving to a file sends nothing to the controller.
    EXPECT_TRUE(rig.Logged(QStringLiteral("SET ")).isEmpty());

    // Loading reads the controller again, then marks what the file changes.
    Click(d->pbRead);
    // Reading again has dropped the typed 4000, so a 4000 seen after the load comes from the file.
    EXPECT_FALSE(d->HasChanges());
    AnswerFileDialog(saved);
    Click(d->pbLoad);
    EXPECT_EQ(Status(*d), QStringLiteral("Controller settings changed"));
    EXPECT_EQ(d->Values().value(110).toDouble(), 4000.0);
    EXPECT_EQ(Shown(*d, 110), QStringLiteral("4000.000"));
    // Loading only marks changes in the editor; they are sent with the write button.
    EXPECT_TRUE(rig.Logged(QStringLiteral("SET ")).isEmpty());
    Click(d->pbWrite);
    // One line only: settings equal to the controller's are not sent again.
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")), QStringList{"SET $110=4000.000000"});

    // A file equal to the controller changes nothing, and OK then asks nothing.
    d->LoadSettingsJson(saved);
    EXPECT_EQ(Status(*d), QStringLiteral("The file's settings match the controller's"));
    EXPECT_FALSE(d->HasChanges());

    // Damaged, empty, foreign: refused with a reason, nothing changed, nothing read again.
    TypeValue(*d, 111, QStringLiteral("3000"));
    const QString bad = home.home.folder + QStringLiteral("/bad.kxset");
    const struct
    {
        QByteArray text;
        const char *status;
    } refused[] = {
        {QByteArray(R"({"Name":"GRBL","Settings":[{"ID":"0x6e","Value":10)"), "is damaged"},
        {QByteArray(), "cannot be read or is empty"},
        {QByteArray(R"({"Name":"GRBL","Settings":[{"ID":"0x64","Value":1e999}]})"), "is damaged"}, // not finite
        {QByteArray(R"({"Name":"Ruida","Settings":[{"ID":"0x6e","Value":10}]})"), "is for a \"Ruida\" controller"},
        {QByteArray(R"({"Name":"GRBL-LPC","Settings":[{"ID":"0x6e","Value":10}]})"), "is for a \"GRBL-LPC\" controller"},
        {QByteArray(R"({"Settings":[{"ID":"0x6e","Value":10}]})"), "names no controller"},
        {QByteArray(R"({"Name":"GRBL"})"), "holds no list of settings"},
        {QByteArray(R"({"Name":"GRBL","Settings":{"ID":"0x6e","Value":10}})"), "holds no list of settings"},
        {QByteArray(R"({"Name":"GRBL","Settings":[]})"), "holds no setting of this controller"},
        {QByteArray(R"({"Name":"GRBL","Settings":[{"ID":"0x6e"},{"Value":10},{"ID":"0x7fff","Value":1},7]})"),
         "holds no setting of this controller"},
        // A row of the table that this controller does not report ($33), and rows whose every
        // value is refused: nothing of the file is read, the edits stay.
        {QByteArray(R"({"Name":"GRBL","Settings":[{"ID":"0x21","Value":1000}]})"), "holds no setting of this controller"},
        {QByteArray(R"({"Name":"GRBL","Settings":[{"ID":"0x64","Value":"fast"},{"ID":"0x65","Value":-5}]})"),
         "holds no setting of this controller that can be loaded (refused: X Steps per mm ($100) (is not a number); "
         "Y Steps per mm ($101) (-5: outside 0 to 10000))"},
    };
    // The rows share one editor, so a refusal that changed anything would also show up in the rows
    // after it.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.status);
        WriteText(bad, r.text);
        d->LoadSettingsJson(bad);
        EXPECT_TRUE(Status(*d).contains(QLatin1String(r.status))) << Status(*d).toStdString();
        EXPECT_TRUE(Status(*d).endsWith(QStringLiteral("nothing was changed."))) << Status(*d).toStdString();
        EXPECT_EQ(d->Values().value(111).toDouble(), 3000.0);
        EXPECT_EQ(d->Values().value(110).toDouble(), 4000.0);
        EXPECT_TRUE(d->HasChanges());
    }

    // Values no row can hold are refused by name; the others load.
    WriteText(bad, R"({"Name":"GRBL","Settings":[
        {"ID":"0x64","Desc":"X steps","Value":1e300},
        {"ID":"0x65","Desc":"Y steps","Value":-5},
        {"ID":"0x66","Desc":"Z steps","Value":"fast"},
        {"ID":"0x16","Desc":"Homing","Value":true},
        {"ID":"a0000","Desc":"Status","Value":"No such choice"},
        {"ID":"0x70","Desc":"Z rate","Value":450}]})");
    // Here some rows can be loaded, so the file is accepted in part: the controller is read again,
    // the good values are taken over and the bad ones are listed.
    d->LoadSettingsJson(bad);
    const QString status = Status(*d);
    EXPECT_TRUE(status.startsWith(QStringLiteral("Controller settings changed\nRefused from the file: "))) << status.toStdString();
    for (const char *part : {"X Steps per mm ($100) (1e+300: outside 0 to 10000)", "Y Steps per mm ($101) (-5: outside 0 to 10000)",
                             "Z Steps per mm ($102) (is not a number)",
                             "Status: Position reporting ($10) (has no choice \"No such choice\")"})
        EXPECT_TRUE(status.contains(QLatin1String(part))) << part << "\n" << status.toStdString();
    // Refused values leave the controller's own 80 in place; they are not cut down to the nearest
    // limit.
    EXPECT_EQ(d->Values().value(100).toDouble(), 80.0);
    EXPECT_EQ(d->Values().value(101).toDouble(), 80.0);
    // ID 0x16 is setting 22, and 0x70 in the next line is setting 112.
    EXPECT_TRUE(d->Values().value(22).toBool());
    EXPECT_EQ(d->Values().value(112).toDouble(), 450.0);
    EXPECT_EQ(d->Values().value(111).toDouble(), 6000.0); // the read before the load undid the edit
    // Still just the one line from the write further up: none of the loads since then sent a
    // setting.
    EXPECT_TRUE(rig.Logged(QStringLiteral("SET ")).size() == 1);
}
