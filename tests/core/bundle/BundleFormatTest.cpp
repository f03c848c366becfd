// Bundle layout rules and the item tree the bundle dialogs show.
#include "core/bundle/BundleFormat.h"
#include "core/bundle/ZipActionModel.h"
#include "core/platform/AskYesNo.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The handler is a plain function and has no object to report to, so it leaves its results in
// these file-level variables. VersionCheck zeroes the counter before each case, while the title
// keeps the last notice raised.
int gNotices = 0;
QString gLastTitle;
bool CountNotice(const QString &title, const QString &, bool, bool)
{
    ++gNotices;
    gLastTitle = title;
    return true;
}

// Makes a row that starts ticked and belongs to no group yet, since the group is named when the
// row is added. The caller owns the row and can set more members until it moves the pointer into
// the model; after that the row is reached through Item().
std::unique_ptr<ZipAction> Row(const QString &id, const QString &name)
{
    auto item = std::make_unique<ZipAction>();
    item->Set(QStringLiteral("id"), id);
    item->Set(QStringLiteral("name"), name);
    item->Set(QStringLiteral("checkable"), true);
    item->Set(QStringLiteral("checked"), true);
    return item;
}

} // namespace

TEST(BundleFormat, EntryNamesAreNumberedBeforeTheFirstDot)
{
    // One map serves all the cases and grows with each claim, so the order of the cases matters.
    // The two JSON names are numbered at their first claim because the initial map already holds
    // them.
    QMap<QString, int> taken = Bundle::InitialTakenNames();
    // The number goes before the first dot, not the last: a second oak.3mm.ckx becomes
    // oak_1.3mm.ckx, and README, without a dot, gets it at the end. The last case asks for
    // Wood_1.ckx, which numbering handed out earlier, so generated names have to be recorded as
    // taken too and the answer is Wood_1_1.ckx.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Wood.ckx", "Wood.ckx"},       {"Wood.ckx", "Wood_1.ckx"}, {"Wood.ckx", "Wood_2.ckx"},
        {"vendor.json", "vendor_1.json"}, {"KerfXpertSoftware.json", "KerfXpertSoftware_1.json"},
        {"oak.3mm.ckx", "oak.3mm.ckx"}, {"oak.3mm.ckx", "oak_1.3mm.ckx"}, {"README", "README"},
        {"README", "README_1"},         {"Wood_1.ckx", "Wood_1_1.ckx"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Bundle::ClaimEntryName(taken, c.first), c.second) << qPrintable(c.first);
}

TEST(BundleFormat, GuidIsTenLettersAndDigits)
{
    const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{10}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString g = Bundle::NewGuid();
        EXPECT_TRUE(shape.match(g).hasMatch()) << qPrintable(g);
        seen.insert(g);
    }
    // More than 45 distinct ids out of 50 leaves room for four repeats. That is far looser than
    // random ids need, yet it catches a generator that returns a constant or draws from a small
    // set.
    EXPECT_GT(seen.size(), 45);
}

TEST(BundleFormat, SafeFileNameKeepsOnlyTheLastPart)
{
    // Both slash styles separate parts on every platform, because an entry name may have been
    // written on another system.
    EXPECT_EQ(Bundle::SafeFileName("../../escape.kxart"), "escape.kxart");
    EXPECT_EQ(Bundle::SafeFileName("/tmp/abs.ckx"), "abs.ckx");
    EXPECT_EQ(Bundle::SafeFileName("..\\..\\win.ckx"), "win.ckx");
    // When no usable last part remains the result is empty, so a caller has to expect an empty
    // name.
    EXPECT_EQ(Bundle::SafeFileName(".."), "");
    EXPECT_EQ(Bundle::SafeFileName("dir/"), "");
    EXPECT_EQ(Bundle::SafeFileName("Wood.ckx"), "Wood.ckx");
}

TEST(BundleFormat, VersionCheck)
{
    // The handler is global. It must be in place before the loop, as the newer versions raise a
    // notice, and it is taken out again at the end so that later tests do not run into it.
    SetAskYesNoHandler(CountNotice);
    // Acceptance and notices are checked apart because a newer version gives both: 2.4.0 is
    // accepted with one notice, while the refused cases stay silent.
    struct Case { const char *json; bool accepted; int notices; };
    // The layout version has to be the text "1.0"; the number 1.0 is refused like 1.1. The program
    // version needs three parts, so "1.6" fails. A higher third part passes silently (1.6.9), a
    // higher second part brings the notice (1.7.0).
    const Case cases[] = {
        {R"({"Bundle":"1.0","KerfXpert":"1.6.03"})", true, 0},  // our own version
        {R"({"Bundle":"1.0","KerfXpert":"1.6.9"})", true, 0},
        {R"({"Bundle":"1.0","KerfXpert":"2.4.0"})", true, 1},   // newer: warned, still opened
        {R"({"Bundle":"1.0","KerfXpert":"1.7.0"})", true, 1},
        {R"({"Bundle":"1.1","KerfXpert":"1.6.03"})", false, 0},
        {R"({"Bundle":1.0,"KerfXpert":"1.6.03"})", false, 0},
        {R"({"Bundle":"1.0","KerfXpert":"1.6"})", false, 0},
        {R"({"Bundle":"1.0","KerfXpert":"0.0.7"})", false, 0},
        {R"({"Bundle":"1.0","KerfXpert":"1.5.9"})", false, 0},  // older than the layout
        {R"({"Bundle":"1.0"})", false, 0},
    };
    for (const Case &c : cases) {
        gNotices = 0;
        const QJsonValue v = QJsonDocument::fromJson(c.json).object();
        EXPECT_EQ(CheckBundleVersion(v), c.accepted) << c.json;
        EXPECT_EQ(gNotices, c.notices) << c.json;
    }
    // The title is left over from the 1.7.0 case, the last one that raises a notice.
    EXPECT_EQ(gLastTitle, "Newer Bundle Format");
    EXPECT_FALSE(CheckBundleVersion(QJsonValue(QStringLiteral("1.0"))));
    SetAskYesNoHandler(nullptr);
}

TEST(BundleFormat, JsonDiffAndUniqueKey)
{
    const QJsonObject a = QJsonDocument::fromJson(R"({"x":1,"s":{"p":1,"q":2},"only_a":0})").object();
    const QJsonObject b = QJsonDocument::fromJson(R"({"x":1,"s":{"p":5,"r":2},"only_b":0})").object();
    QStringList diffs;
    // Objects iterate in key order, which fixes the order of the result. From a come only_a, then
    // the members of s: p differs, q is missing in b, and r, found in b alone, follows them. The
    // equal x is left out, and b's own only_b closes the list.
    JsonDiff(a, b, diffs, QString());
    EXPECT_EQ(diffs, QStringList({"only_a", "s/p", "s/q", "s/r", "only_b"}));

    QJsonObject presets{{"Dark", 1}, {"Dark (1)", 2}};
    // The last argument bounds the numbers tried. "Dark" and "Dark (1)" are taken, so with 999 the
    // answer is "Dark (2)"; with 1 there is no number left to try and the key comes back empty,
    // which a caller must not use as a name.
    EXPECT_EQ(UniqueJsonKey(presets, "Light", 999), "Light");
    EXPECT_EQ(UniqueJsonKey(presets, "Dark", 999), "Dark (2)");
    EXPECT_EQ(UniqueJsonKey(presets, "Dark", 1), "");
}

TEST(BundleFormat, ManifestRowKeepsOnlyKnownTypedMembers)
{
    // The bundle may describe a row but not decide where it is written or whether it is ticked, so
    // path and checked are dropped. The class is not in the row at all; the conversion adds it.
    const QJsonObject row = QJsonDocument::fromJson(
        R"({"action":"import-cutlib","name":"Wood","filename":"Wood.ckx","size":42,
            "path":"/home/x","checked":true,"group":7,"link-name":"L"})").object();
    const auto item = ManifestRowToAction(row);
    EXPECT_EQ(item->Text("class"), "reader");
    EXPECT_EQ(item->Get("size").toInt(), 42);
    EXPECT_EQ(item->Text("link-name"), "L");
    EXPECT_FALSE(item->Has("path"));
    EXPECT_FALSE(item->Has("checked"));
    EXPECT_FALSE(item->Has("group")); // not text
}

TEST(BundleFormat, DeviceListShape)
{
    QJsonObject device;
    EXPECT_TRUE(SingleDeviceFromList(WrapDeviceList(QJsonObject{{"GUID", "A"}}), device));
    EXPECT_EQ(device.value("GUID").toString(), "A");
    // The list must be an array with exactly one element, and that element an object. The five
    // texts break this in turn: none, two, a number, an object in place of the array, and no outer
    // object.
    const char *bad[] = {R"({"DeviceList":[]})", R"({"DeviceList":[{},{}]})", R"({"DeviceList":[1]})",
                         R"({"DeviceList":{}})", R"([])"};
    for (const char *b : bad) {
        const QJsonDocument doc = QJsonDocument::fromJson(b);
        // Asking an array document for its object would give an empty object, and the last text
        // would then test something else. The array is passed on as an array.
        EXPECT_FALSE(SingleDeviceFromList(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), device)) << b;
    }
}

TEST(ZipActionModelTest, GroupsRowsAndRefusesDuplicateIds)
{
    ZipActionModel model;
    // An empty model still says that its root has children, although it counts no rows.
    EXPECT_TRUE(model.hasChildren(QModelIndex()));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.AddItemToGroup(Row("data:A", "A"), "Devices").isValid());
    EXPECT_TRUE(model.AddItemToGroup(Row("data:B", "B"), "Libraries").isValid());
    EXPECT_TRUE(model.AddItemToGroup(Row("data:C", "C"), "Devices").isValid());
    // An invalid index is the sign of refusal. The row is not added either: Devices still counts
    // two rows below.
    EXPECT_FALSE(model.AddItemToGroup(Row("data:A", "A again"), "Devices").isValid());

    // Groups stand in the order in which they were first named, and C joins the existing Devices
    // group although Libraries was added in between.
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex devices = model.index(0, 0);
    EXPECT_EQ(model.data(devices).toString(), "Devices");
    EXPECT_EQ(model.rowCount(devices), 2);
    EXPECT_EQ(model.data(model.index(1, 0, devices)).toString(), "C");
    EXPECT_EQ(model.parent(model.index(1, 0, devices)), devices);
    EXPECT_FALSE(model.parent(devices).isValid());
    // Children hang from column 0 alone, as tree views expect; the other columns of a group row
    // have none.
    EXPECT_FALSE(model.hasChildren(model.index(0, 1)));
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 1);
    EXPECT_FALSE(model.index(5, 0).isValid());
    EXPECT_FALSE(model.index(0, 4).isValid());
}

TEST(ZipActionModelTest, StatusLinkAndCheckState)
{
    ZipActionModel model;
    model.InitIcons();
    auto done = Row("data:done", "Done");
    done->Set("status", "done");
    auto device = Row("data:dev", "Device");
    device->Set("link-name", "Wood");
    device->Set("link-checked", false);
    auto broken = Row("data:err", "Broken");
    broken->Set("status", "error");
    broken->Set("note", "unused");
    const QModelIndex d = model.AddItemToGroup(std::move(done), "G");
    const QModelIndex v = model.AddItemToGroup(std::move(device), "G");
    const QModelIndex e = model.AddItemToGroup(std::move(broken), "G");

    // A finished row keeps its check box but is disabled, so it can be seen and not toggled.
    EXPECT_FALSE(model.flags(d).testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(model.flags(d).testFlag(Qt::ItemIsUserCheckable));
    // In the last column the status goes before other text: the error row shows "error" and not
    // its note. The device row has no status set and shows the name of its linked library.
    EXPECT_EQ(model.data(d.siblingAtColumn(3)).toString(), "already done");
    EXPECT_EQ(model.data(e.siblingAtColumn(3)).toString(), "error");
    EXPECT_EQ(model.data(v.siblingAtColumn(3)).toString(), "Wood");
    EXPECT_FALSE(model.flags(v.siblingAtColumn(3)).testFlag(Qt::ItemIsEnabled));
    // The flags are worked out from the item at the time of the call, so a change made directly on
    // the item shows at once.
    model.Item(v)->Set("link-checked", true);
    EXPECT_TRUE(model.flags(v.siblingAtColumn(3)).testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable)); // group row
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());

    QList<bool> signalled;
    QObject::connect(&model, &ZipActionModel::rowChecked,
                     [&signalled](const QModelIndex &, bool state) { signalled << state; });
    // The tick can be changed through column 0 with the check role. The two refused calls after it
    // must not emit, which is why the list ends with a single false.
    EXPECT_TRUE(model.setData(e, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(model.data(e, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(model.setData(e.siblingAtColumn(1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(e, "x", Qt::EditRole));
    EXPECT_EQ(signalled, QList<bool>({false}));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Notes");
}

TEST(ZipActionModelTest, ClaimedTargetsAreNumbered)
{
    // The folder carries its trailing slash because the expected paths are simply folder and name
    // put together.
    const QString folder = kxtest::MakeTempFolder("claim") + QLatin1Char('/');
    kxtest::WriteFileBytes(folder + "Wood.kxart", "x");
    ZipActionModel model;
    // A name is taken if it is on disk or was claimed before from this model. Wood.kxart is on
    // disk; Wood_1.kxart was merely claimed and never written, yet the next call moves on to
    // Wood_2.kxart.
    EXPECT_EQ(model.ClaimTargetPath(folder, "Wood.kxart"), folder + "Wood_1.kxart");
    EXPECT_EQ(model.ClaimTargetPath(folder, "Wood.kxart"), folder + "Wood_2.kxart");
    EXPECT_EQ(model.ClaimTargetPath(folder, "New.kxart"), folder + "New.kxart");
    EXPECT_EQ(model.ClaimTargetPath(folder, "New.kxart"), folder + "New_1.kxart");
    EXPECT_EQ(model.ClaimTargetPath(folder, "oak.3mm.ckx"), folder + "oak.3mm.ckx");
    // A dangling link counts as taken: nothing is written through it.
    QFile::link(folder + "nowhere", folder + "Link.kxart");
    // An existence test follows the link and reports nothing there, so it would not be enough to
    // rule this name out.
    EXPECT_EQ(model.ClaimTargetPath(folder, "Link.kxart"), folder + "Link_1.kxart");
}
