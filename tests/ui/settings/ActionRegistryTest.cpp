// The shortcut registry on a small window of menus and tool bars, and its hotkeys files.
#include "core/platform/Folders.h"
#include "tests/support/TestSupport.h"
#include "ui/settings/ActionRegistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList gLog;
void KeepLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    gLog << text;
}

struct LogCapture
{
    // The list is cleared before the handler goes in, so gLog holds messages from this capture
    // alone. The handler that was active is kept so that the destructor can put it back.
    LogCapture()
    {
        gLog.clear();
        previous = qInstallMessageHandler(KeepLog);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

// PortableText reads the key names untranslated, so "Ctrl+N" means the same sequence whatever
// language the test machine uses. A comma separates chords: "Ctrl+K, Ctrl+P" is one sequence of
// two key presses.
QKeySequence Keys(const char *text)
{
    return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText);
}

// A missing or malformed file gives an empty object, so a failed save shows up as missing keys in
// the comparisons. QJsonObject returns its keys sorted, which is why the expected key lists are in
// alphabetical order.
QJsonObject ReadJson(const QString &path)
{
    return QJsonDocument::fromJson(kxtest::ReadFileBytes(path)).object();
}

// A window like the main one: a File menu with a submenu, a tool bar, an excluded and a
// view-style action, and one action that only the window carries.
struct RegistryRig
{
    // The object names matter more than the titles: the registry's groups are looked up by the
    // menu's or tool bar's object name, and actions by their own. The window owns the widgets and
    // actions made here, so the rig deletes nothing itself.
    RegistryRig()
    {
        window.setObjectName(QStringLiteral("MainWindow"));
        auto *bar = new QMenuBar(&window);
        bar->setObjectName(QStringLiteral("menuBar"));
        window.setMenuBar(bar);
        fileMenu = bar->addMenu(QStringLiteral("&File"));
        fileMenu->setObjectName(QStringLiteral("menu_File"));
        newAction = Add(fileMenu, "action_New", "&New", "Ctrl+N");
        QMenu *sub = fileMenu->addMenu(QStringLiteral("Prefs"));
        sub->setObjectName(QStringLiteral("menuFilePrefs"));
        subAction = Add(sub, "actionImport_Prefs", "Import Prefs", nullptr);
        viewAction = Add(fileMenu, "actionView_Wireframe_Coarse", "-  Wireframe / Coarse", nullptr);
        // The excluded action. It has a shortcut and sits in a normal menu, so if FindByName
        // doesn't return it, that comes from its name and not from its place.
        Add(fileMenu, "actionView_Style", "View Style", "Ctrl+Y");
        tools = window.addToolBar(QStringLiteral("Tools"));
        tools->setObjectName(QStringLiteral("mainToolBar"));
        toolAction = Add(tools, "actionSelect", "Select", "Ctrl+T");
        looseAction = Add(&window, "actionLoose", "Loose", "F7");
    }
    // RegisterMainWindowActions applies this file, so one left behind by a test would change the
    // starting shortcuts of the next rig.
    ~RegistryRig() { QFile::remove(Hotkeys()); }

    // The action is a child of the window, while the widget it is added to merely shows it,
    // because QWidget::addAction takes no ownership. Null keys leave the shortcut empty, which is
    // then the action's default.
    QAction *Add(QWidget *on, const char *name, const char *text, const char *keys)
    {
        auto *a = new QAction(QString::fromLatin1(text), &window);
        a->setObjectName(QLatin1String(name));
        if (keys)
            a->setShortcut(Keys(keys));
        on->addAction(a);
        return a;
    }
    static QString Hotkeys() { return SettingsFolder() + QStringLiteral("/hotkeys.json"); }

    QMainWindow window;
    QMenu *fileMenu = nullptr;
    QToolBar *tools = nullptr;
    QAction *newAction, *subAction, *viewAction, *toolAction, *looseAction;
    // Declared after the window and so destroyed before it: the registry goes while the actions it
    // refers to still exist.
    ActionRegistry registry;
    QString folder = kxtest::MakeTempFolder(QStringLiteral("hotkeys"));
};

TEST(ActionRegistry, RegistersGroupsDefaultsAndTheUsersFile)
{
    RegistryRig rig;
    // Written before registering, because registering is what reads it. One entry replaces a
    // default, and the empty text takes Ctrl+T away from actionSelect.
    kxtest::WriteFileBytes(RegistryRig::Hotkeys(), "{\"action_New\": \"Ctrl+Alt+N\", \"actionSelect\": \"\"}");
    rig.registry.RegisterMainWindowActions(&rig.window);
    ActionRegistry &r = rig.registry;
    // The submenu's action belongs to the group of the top-level menu, not to one named
    // menuFilePrefs.
    EXPECT_EQ(r.groups.value(QStringLiteral("menu_File"))->actions.value(QStringLiteral("actionImport_Prefs")), rig.subAction);
    EXPECT_EQ(r.groups.value(QStringLiteral("mainToolBar"))->widget, rig.tools);
    // Actions carried by the window itself go under the empty name, although the window has an
    // object name.
    EXPECT_EQ(r.groups.value(QString())->actions.value(QStringLiteral("actionLoose")), rig.looseAction);
    EXPECT_EQ(r.FindByName(QStringLiteral("actionView_Style")), nullptr);
    // The file is applied over the defaults, which stay the form's.
    EXPECT_EQ(rig.newAction->shortcut(), Keys("Ctrl+Alt+N"));
    EXPECT_TRUE(rig.toolAction->shortcut().isEmpty());
    EXPECT_EQ(r.DefaultShortcut(rig.newAction), Keys("Ctrl+N"));
    EXPECT_EQ(r.DefaultShortcut(rig.toolAction), Keys("Ctrl+T"));
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+Alt+N")), rig.newAction);
    // The lookup follows the current keys, not the defaults: once the file has moved action_New,
    // Ctrl+N finds nothing.
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+N")), nullptr);
    // Several actions have no shortcut at this point, and an empty sequence must not match one of
    // them.
    EXPECT_EQ(r.FindByShortcut(QKeySequence()), nullptr);

    // The display text drops the mnemonic's ampersand and, for the view action, the leading dash
    // and spaces that its menu text carries.
    EXPECT_EQ(r.DisplayText(rig.newAction), QStringLiteral("New"));
    EXPECT_EQ(r.DisplayText(rig.viewAction), QStringLiteral("Wireframe / Coarse"));
    // The search ignores case. The submenu titled "Prefs" is not a hit itself, so one action is
    // found.
    const QList<QAction *> found = r.FindActions(QStringLiteral("PREFS"));
    EXPECT_EQ(found, QList<QAction *>{rig.subAction});

    r.RestoreDefaults();
    EXPECT_EQ(rig.newAction->shortcut(), Keys("Ctrl+N"));
    EXPECT_EQ(rig.toolAction->shortcut(), Keys("Ctrl+T"));
    // Restoring must update the lookup along with the actions: Ctrl+N finds action_New again and
    // Ctrl+Alt+N is freed.
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+N")), rig.newAction);
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+Alt+N")), nullptr);
}

TEST(ActionRegistry, SavesOnlyWhatDiffersFromTheDefaults)
{
    RegistryRig rig;
    ActionRegistry &r = rig.registry;
    r.RegisterMainWindowActions(&rig.window);
    const QString path = rig.folder + QStringLiteral("/out.kxhk");
    r.SetShortcut(rig.newAction, Keys("Ctrl+Shift+N"));
    // The comparison is made with the default, not with a record of edits, so a shortcut changed
    // and changed back must not reach the file.
    r.SetShortcut(rig.newAction, Keys("Ctrl+N")); // back to its default
    r.SetShortcut(rig.toolAction, QKeySequence()); // removed
    r.SetShortcut(rig.subAction, Keys("Ctrl+K, Ctrl+P")); // had none
    ASSERT_TRUE(r.SaveHotkeys(path));
    const QJsonObject saved = ReadJson(path);
    EXPECT_EQ(saved.keys(), (QStringList{QStringLiteral("actionImport_Prefs"), QStringLiteral("actionSelect")}));
    // A removed shortcut is stored as empty text. That differs from an absent key, which value()
    // would return as undefined and which means "keep the default".
    EXPECT_EQ(saved.value(QStringLiteral("actionSelect")), QJsonValue(QString()));
    EXPECT_EQ(saved.value(QStringLiteral("actionImport_Prefs")), QJsonValue(QStringLiteral("Ctrl+K, Ctrl+P")));

    // Back to the defaults first, so that the shortcuts checked in the loop can come from nowhere
    // but the file.
    r.RestoreDefaults();
    EXPECT_TRUE(rig.subAction->shortcut().isEmpty());
    // Read back twice: the same as once.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(r.LoadHotkeys(path));
        EXPECT_EQ(rig.subAction->shortcut(), Keys("Ctrl+K, Ctrl+P"));
        EXPECT_TRUE(rig.toolAction->shortcut().isEmpty());
        EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+K, Ctrl+P")), rig.subAction);
    }

    // A folder in the file's place: false, and nothing is left behind.
    const QString blocked = rig.folder + QStringLiteral("/blocked");
    // The inner folder makes "blocked" non-empty, so it can't simply be replaced by a file of the
    // same name.
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    EXPECT_FALSE(r.SaveHotkeys(blocked));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(ActionRegistry, BadHotkeysFilesChangeNothingButTheirGoodNames)
{
    RegistryRig rig;
    ActionRegistry &r = rig.registry;
    r.RegisterMainWindowActions(&rig.window);
    // Each row gives a file and the expected result of LoadHotkeys. Null in the last field means
    // that the log isn't checked for that row.
    const struct
    {
        const char *name;
        const char *content; // null: no file
        bool read;
        const char *logged;
    } cases[] = {
        {"missing", nullptr, false, nullptr},
        {"malformed", "{\"action_New\": \"Ctrl+Alt+N\"", false, "malformed.json: unterminated"},
        {"not an object", "[\"action_New\"]", false, "not a JSON object"},
        {"unknown and excluded names", "{\"actionNoSuch\": \"F9\", \"actionView_Style\": \"F8\"}", true, "Action not found: actionNoSuch"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = rig.folder + QLatin1Char('/') + QLatin1String(c.name) + QStringLiteral(".json");
        if (c.content)
            kxtest::WriteFileBytes(path, c.content);
        // A new capture for each row empties gLog, so a message from an earlier row can't satisfy
        // this one.
        LogCapture log;
        // The result tells whether a JSON object was read, not whether its names were known: the
        // last row returns true although neither of its names is applied.
        EXPECT_EQ(r.LoadHotkeys(path), c.read);
        // The malformed row holds a complete entry for action_New before the text breaks off, so
        // this also shows that a broken file isn't applied in part.
        EXPECT_EQ(rig.newAction->shortcut(), Keys("Ctrl+N"));
        EXPECT_EQ(r.FindByShortcut(Keys("F8")), nullptr);
        EXPECT_EQ(r.FindByShortcut(Keys("F9")), nullptr);
        if (c.logged) {
            const QString logged = gLog.join(QLatin1Char('\n'));
            EXPECT_TRUE(logged.contains(QLatin1String(c.logged))) << logged.toStdString();
        }
    }
    // The good names of a file with an unknown one are applied; a value that is not text
    // removes the shortcut.
    const QString mixed = rig.folder + QStringLiteral("/mixed.json");
    kxtest::WriteFileBytes(mixed, "{\"actionNoSuch\": \"F9\", \"action_New\": \"Alt+N\", \"actionSelect\": 5}");
    // True in spite of the unknown name, and that name doesn't stop the entries beside it.
    ASSERT_TRUE(r.LoadHotkeys(mixed));
    EXPECT_EQ(rig.newAction->shortcut(), Keys("Alt+N"));
    EXPECT_TRUE(rig.toolAction->shortcut().isEmpty());
}

TEST(ActionRegistry, SharedShortcutsKeepTheMapOnAHolder)
{
    RegistryRig rig;
    ActionRegistry &r = rig.registry;
    r.RegisterMainWindowActions(&rig.window);
    // A file may give one sequence to two actions: both keep it, the map names the later.
    r.SetShortcut(rig.subAction, Keys("Ctrl+N"));
    EXPECT_EQ(rig.newAction->shortcut(), Keys("Ctrl+N"));
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+N")), rig.subAction);
    // When the later one moves on, the earlier one still holds the keys.
    r.SetShortcut(rig.subAction, Keys("Ctrl+J"));
    // Taking the keys from subAction can't just erase the map entry: the registry has to name the
    // other action that still holds them.
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+N")), rig.newAction);
    // And the other way round.
    r.SetShortcut(rig.subAction, Keys("Ctrl+N"));
    r.SetShortcut(rig.newAction, QKeySequence());
    // Here the map already names subAction, so clearing newAction must leave that entry alone.
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+N")), rig.subAction);
    // A null action is ignored and leaves no entry in the map.
    r.SetShortcut(nullptr, Keys("Ctrl+M"));
    EXPECT_EQ(r.FindByShortcut(Keys("Ctrl+M")), nullptr);
}

} // namespace

// Key text that Qt can't read is logged and skipped: the action keeps its keys, and an export
// doesn't turn them into an empty (removed) shortcut.
TEST(ActionRegistry, UnreadableKeyTextsAreSkipped)
{
    RegistryRig rig;
    ActionRegistry &r = rig.registry;
    r.RegisterMainWindowActions(&rig.window);
    LogCapture log;
    // Unreadable entries don't make the load fail: the file as a whole was read, so the result is
    // true.
    ASSERT_TRUE(r.LoadHotkeys(QStringLiteral(KX_TEST_DATA_DIR "/unreadable_keys.kxhk")));
    EXPECT_EQ(rig.newAction->shortcut(), Keys("Ctrl+N"));
    EXPECT_TRUE(rig.subAction->shortcut().isEmpty());
    // The readable entry of the same file is applied.
    EXPECT_EQ(rig.toolAction->shortcut(), Keys("Ctrl+Shift+T"));
    EXPECT_EQ(rig.looseAction->shortcut(), Keys("F7")); // a key of code 0 in the text
    const QString logged = gLog.join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QLatin1String("Unreadable keys for action_New: Ctrl+Foo"))) << logged.toStdString();
    const QString path = rig.folder + QStringLiteral("/out.kxhk");
    ASSERT_TRUE(r.SaveHotkeys(path));
    // Only actionSelect now differs from its default. Had a skipped entry emptied its action's
    // keys, that action would be listed here with empty text.
    EXPECT_EQ(ReadJson(path).keys(), QStringList{QStringLiteral("actionSelect")});
}
