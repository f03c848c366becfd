// The main window's settings, help, language, support data and preference file commands.
#include "WindowRig.h"
#include "ui/mainwindow/HelpController.h"
#include "ui/mainwindow/LanguageController.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/support/widgets/UrlRecorder.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "core/platform/UpdateCheck.h"
#include "tests/support/LocalHttpsServer.h"
#include "core/prefs/InstanceSettings.h"
#include "core/state/AppState.h"
#include "ui/dialogs/HelpData.h"
#include "ui/dialogs/NotesDialog.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/settings/ActionRegistry.h"
#include "ui/settings/SettingsDialog.h"
#include "ui/settings/SettingsForm.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/SettingsController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Runs act on the next modal dialog of type T as soon as it shows.
template <typename T, typename F>
void OnNextDialog(F act)
{
    // A dialog opened by an action holds the test inside trigger() until it closes, so the
    // callback has to be registered before the trigger and has to close the dialog itself.
    kxtest::OnNextModalDialog<T>(act);
}

// Works on a temporary folder with one real catalogue and one broken one, and follows both the
// visible texts and the stored preference through three switches: "de", the broken "fr", then
// "en".
TEST(MainWindowSettings, LanguageSwitchRetranslatesTheOpenWindow)
{
    WindowRig rig;
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("languages"));
    // If the copy fails, the key check below stops the test, because "de" is then missing from the
    // menu.
    QFile::copy(kxtest::FixturePath(KX_TEST_DATA_DIR, QStringLiteral("KerfXpert_de.qm")),
                folder + QStringLiteral("/KerfXpert_de.qm"));
    // The bytes are no catalogue but the name fits the pattern, so "fr" still gets a menu entry;
    // the failure comes when the entry is chosen.
    kxtest::WriteFileBytes(folder + QStringLiteral("/KerfXpert_fr.qm"), "not a catalogue");
    MainWindow &w = *rig.window;
    // The folder must be set before the menu is built, since the menu entries come from the files
    // found there.
    w.Host().Translations().SetLanguagesFolder(folder);
    w.Host().Translations().BuildLanguageMenu();
    const QMap<QString, QAction *> actions = w.Host().Translations().LanguageActions();
    // QMap returns its keys sorted, so the order is fixed. The test stops here on a mismatch
    // because the actions looked up below are dereferenced without a null check.
    ASSERT_EQ(actions.keys(), (QStringList{QStringLiteral("de"), QStringLiteral("fr")}));
    EXPECT_EQ(actions.value(QStringLiteral("de"))->text(), QStringLiteral("Deutsch (German)"));
    EXPECT_EQ(w.Form().action_New->text(), QStringLiteral("&New"));

    actions.value(QStringLiteral("de"))->trigger();
    // Qt passes a language change to the widgets as events, so the loop has to run before the new
    // texts can be read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Host().Translations().CurrentLanguage(), QStringLiteral("de"));
    EXPECT_EQ(w.Form().action_New->text(), QStringLiteral("&Neu"));
    EXPECT_EQ(w.Form().menuHelp->title(), QStringLiteral("&Hilfe"));
    EXPECT_EQ(rig.prefs.Language, QStringLiteral("de"));
    // A German locale would use a comma. The default locale has to keep the point, or numbers
    // formatted and parsed through it would change with the language.
    EXPECT_EQ(QLocale().decimalPoint(), QLatin1Char('.'));

    // A catalogue that does not load falls back to the source texts and keeps the preference.
    actions.value(QStringLiteral("fr"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Form().action_New->text(), QStringLiteral("&New"));
    EXPECT_EQ(rig.prefs.Language, QStringLiteral("de"));
    // English needs no catalogue.
    w.Host().Translations().LoadLanguage(QStringLiteral("en"));
    QCoreApplication::processEvents();
    // Unlike the failed "fr", a switch to English is stored, so the preference moves from "de" to
    // "en".
    EXPECT_EQ(rig.prefs.Language, QStringLiteral("en"));
}

// Runs the dialog twice, from the menu action and from the tool action, and compares the stored
// preference with the live unit index after OK and after Cancel.
TEST(MainWindowSettings, SettingsCommandAppliesTheUnitsAfterOk)
{
    WindowRig rig;
    // The display unit is global state shared by the tests in this process. It is set to 0 here,
    // so that 25.4 is entered in millimetres, and again at the end for the tests that follow.
    SetDisplayUnits(0);
    Ui_MainWindow &f = rig.window->Form();
    f.sbSupportHeight->setValue(25.4);
    OnNextDialog<SettingsDialog>([](SettingsDialog *d) {
        // click() emits the signals a user's click would, so the dialog's own handlers run; the
        // unit may therefore change before the dialog is closed.
        d->Form().rbInSec->click();
        d->Form().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    f.actionSettingsMenu->trigger();
    EXPECT_EQ(rig.prefs.units, 2);
    EXPECT_EQ(DisplayUnitIndex, 2);
    // The same length is now shown in inches: 25.4 mm / 25.4 = 1.0. The field has to be converted,
    // not just relabelled.
    EXPECT_NEAR(f.sbSupportHeight->value(), 1.0, 1e-6);

    // Cancel keeps the preferences and puts the units back.
    OnNextDialog<SettingsDialog>([](SettingsDialog *d) {
        // The choice differs from the stored unit, so a Cancel that left it in force would show up
        // as an index other than 2.
        d->Form().rbMmSec->click();
        d->Form().buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    f.actionSettingsTool->trigger();
    EXPECT_EQ(rig.prefs.units, 2);
    EXPECT_EQ(DisplayUnitIndex, 2);
    SetDisplayUnits(0);
}

// Changes one check box through the dialog, then reads the settings file back into a fresh object,
// so that the result comes from disk and not from the object in memory.
TEST(MainWindowSettings, InstanceSettingsAreSavedOnTheirEvent)
{
    WindowRig rig;
    InstanceSettings instance;
    // The application state gets a plain pointer to a local object. That object is declared after
    // the rig and so destroyed before it, which is why the pointer is cleared at the end of the
    // test.
    App().InstanceSettings = &instance;
    const QString path = SettingsFolder() + QLatin1Char('/') + QString::fromLatin1(InstanceSettings::FileName);
    // With an older file gone, a successful load below proves that this run wrote one.
    QFile::remove(path);
    OnNextDialog<SettingsDialog>([](SettingsDialog *d) {
        // The click toggles the box, so the expected false below relies on the setting starting as
        // true.
        d->Form().cbAutoReuseKerfXpert->click();
        d->Form().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    rig.window->Form().actionSettingsMenu->trigger();
    InstanceSettings saved;
    EXPECT_TRUE(saved.Load(path));
    EXPECT_FALSE(saved.ReuseSingleInstance);
    App().InstanceSettings = nullptr;
}

// The same action has two outcomes, chosen by the modifier keys. The test replaces the function
// that reports the keys and runs both paths.
TEST(MainWindowSettings, SupportDataGoesToTheClipboardOrOpensTheViewer)
{
    WindowRig rig;
    MainWindow &w = *rig.window;
    // No keys are held here, whatever the real keyboard says, which selects the clipboard path.
    w.Host().keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    w.Form().actionGenerate_Support_Data->trigger();
    const QString text = QApplication::clipboard()->text();
    EXPECT_FALSE(text.isEmpty());
    // The support data has to be a single line.
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    ASSERT_FALSE(gNotices.isEmpty());
    EXPECT_EQ(gNotices.last(), QStringLiteral("Support Data: Support Data has been copied to the clipboard. Please paste into support ticket."));

    // A marker text: if the viewer path also wrote to the clipboard, the last check would find
    // something else.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w.Host().keyboardModifiers = [] { return Qt::ControlModifier | Qt::ShiftModifier; };
    bool viewerShown = false;
    OnNextDialog<HelpData>([&](HelpData *d) {
        viewerShown = true;
        // Closing the viewer lets trigger() return; without it the test would hang in the dialog.
        d->reject();
    });
    w.Form().actionGenerate_Support_Data->trigger();
    EXPECT_TRUE(viewerShown);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

// Exports once to a folder that exists and once to one that does not. The first run also shows
// that the window's current values go into the preferences before the file is written.
TEST(MainWindowSettings, PreferencesExportReportsAFailedCopy)
{
    WindowRig rig;
    // With unit 0 the field value is stored unconverted, so 33 in the field has to be 33.0 in the
    // preferences.
    SetDisplayUnits(0);
    rig.window->Form().sbSupportHeight->setValue(33);
    // The rig answers the file question with this path, so no file dialog has to be operated.
    rig.chosen = rig.folder + QStringLiteral("/mine.kxprefs");
    rig.window->Form().actionExport_Prefs->trigger();
    EXPECT_FLOAT_EQ(rig.prefs.SupportHeight, 33.0f) << "the export stored other values than the window's";
    const QByteArray exported = kxtest::ReadFileBytes(rig.chosen);
    EXPECT_FALSE(exported.isEmpty());
    // The exported file has to match "prefs.ini" byte for byte, so the preferences must be on disk
    // by the time of the copy.
    EXPECT_EQ(exported, kxtest::ReadFileBytes(SettingsFolder() + QStringLiteral("/prefs.ini")));

    gNotices.clear();
    // The parent folder does not exist, which makes the copy fail and should give exactly one
    // notice.
    rig.chosen = rig.folder + QStringLiteral("/missing/folder/mine.kxprefs");
    rig.window->Form().actionExport_Prefs->trigger();
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith(QStringLiteral("Export failed: "))) << gNotices[0].toStdString();
}

// An imported shape makes the project active, and the import command then has to stop with a
// message before it takes any preferences.
TEST(MainWindowSettings, PreferencesImportIsRefusedWithAProject)
{
    WindowRig rig;
    rig.chosen = rig.Write(QStringLiteral("square.svg"), kSquareSvg);
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.chosen, Point2(50, 50), true, false));
    gNotices.clear();
    // This value is set in memory alone. A reread from disk without a save first would replace it
    // with the older stored value, so finding 999 afterwards proves the order: save, then read.
    rig.prefs.AutoSaveSeconds = 999;
    rig.window->Form().actionImport_Prefs->trigger();
    ASSERT_FALSE(gNotices.isEmpty());
    EXPECT_TRUE(gNotices[0].startsWith(QStringLiteral("Import Preferences: You may not import preferences with an active project.")));
    // The preferences are read again from disk all the same (saved first, so nothing is lost).
    EXPECT_EQ(rig.prefs.AutoSaveSeconds, 999);
}

// A file the preferences loader would refuse never replaces "prefs.ini": the import says why
// and the preferences stay as they were.
TEST(MainWindowSettings, PreferencesImportRefusesWhatTheLoaderWouldRefuse)
{
    WindowRig rig;
    // Differs from the 600 in the bad files, so it is clear whose value is in force after a
    // refused import.
    rig.prefs.AutoSaveSeconds = 444;
    const QString prefsFile = SettingsFolder() + QStringLiteral("/prefs.ini");
    rig.chosen = rig.folder + QStringLiteral("/exported.kxprefs");
    rig.window->Form().actionExport_Prefs->trigger(); // writes "prefs.ini" with the window's values
    ASSERT_TRUE(QFile::exists(prefsFile));
    rig.chosen.clear();
    // The files fail for different reasons. The first is valid JSON, but its 65 << 20 = 68157440
    // filler bytes exceed 64 MB (67108864). The second is valid JSON with an array at the top. The
    // third lacks its closing brace.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *says;
    } files[] = {
        {"huge.kxprefs", "{\"AutoSaveSeconds\": 600, \"Notes\": \"" + QByteArray(65 << 20, 'x') + "\"}",
         "files of this kind are read up to 64.0 MB"},
        {"array.kxprefs", "[1, 2, 3]", "does not hold a JSON object"},
        {"cut.kxprefs", "{\"AutoSaveSeconds\": 600", "is damaged"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        rig.chosen = rig.Write(QLatin1String(f.name), f.bytes);
        // Emptied in each round because the checks below address the notices by position.
        gNotices.clear();
        rig.window->Form().actionImport_Prefs->trigger();
        ASSERT_EQ(gNotices.size(), 2) << gNotices.join('\n').toStdString(); // the question, then why
        EXPECT_TRUE(gNotices[1].startsWith(QStringLiteral("Import Preferences: ") + rig.chosen + " was not imported."))
            << gNotices[1].toStdString();
        EXPECT_TRUE(gNotices[1].contains(QLatin1String(f.says))) << gNotices[1].toStdString();
        // The window's values were stored first, as for every import; the file stays theirs.
        Prefs stored;
        // Loading into a new object reads what is really on disk; checking the rig's preferences
        // alone would miss a replaced file.
        EXPECT_TRUE(stored.Load(prefsFile));
        EXPECT_EQ(stored.AutoSaveSeconds, 444);
        EXPECT_EQ(rig.prefs.AutoSaveSeconds, 444);
        QFile::remove(rig.chosen);
    }
}

// Puts the real cursor over a tool button and asks for context help, then checks which address
// would have been opened. Where the platform refuses to move the cursor, the test is skipped.
TEST(MainWindowSettings, ContextHelpOpensThePageUnderTheMouse)
{
    WindowRig rig;
    kxtest::UrlRecorder sink;
    // https addresses now go to the recorder's "open" slot instead of a browser. The handler
    // refers to a local object, so it has to be unset before that object goes, on the skip path
    // too.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    Ui_MainWindow &f = rig.window->Form();
    // The help page is looked up from the widget under the mouse, so the test needs the button the
    // toolbar made for the action, not the action itself.
    QWidget *button = f.tbTools->widgetForAction(f.actionSelect);
    ASSERT_NE(button, nullptr);
    QTest::qWait(20);
    const QPoint before = QCursor::pos();
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    // Reading the position back is the test for whether setPos() worked, since it returns nothing.
    const bool moved = QCursor::pos() == button->mapToGlobal(button->rect().center());
    if (moved)
        rig.window->Host().Help().ShowContextHelp();
    QCursor::setPos(before); // later tests expect the cursor where it was
    if (!moved) {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        GTEST_SKIP() << "this platform does not move the cursor";
    }
    ASSERT_EQ(sink.urls.size(), 1);
    EXPECT_TRUE(sink.urls[0].toString().endsWith(QStringLiteral("/CreationTools.html#selection-tool")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// Points the online probe at a local port where nothing listens, then checks that the action
// returns before any notice appears and that the notice follows from the event loop.
TEST(MainWindowSettings, VendorContactProbeDoesNotBlockTheWindow)
{
    WindowRig rig;
    // Listening without a port number makes the system pick a free one. Once the server is closed,
    // a connection to that port is refused, with no outside network needed.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    rig.window->Host().Help().onlineProbe = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    gNotices.clear();
    rig.window->Form().actionContact_HulmLaser_Support->trigger();
    EXPECT_TRUE(gNotices.isEmpty()) << "the probe waited inside the action";
    // Waits for at most 200 * 10 ms = 2 s and stops as soon as a notice arrives. qWait() runs the
    // event loop, which the network reply needs.
    for (int i = 0; i < 200 && gNotices.isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith(QStringLiteral("Contact HulmLaser Support: "))) << gNotices[0].toStdString();
}

// Checks the action's shortcut after start-up and again after a switch to German, where the text
// must change but the user's key must not.
TEST(MainWindowSettings, UsersShortcutsSurviveALanguageSwitch)
{
    const QString hotkeys = SettingsFolder() + QStringLiteral("/hotkeys.json");
    // Written before the rig creates the window, which has the shortcuts in place from the start.
    // The second entry names an action that does not exist and must not disturb the first.
    kxtest::WriteFileBytes(hotkeys, "{\"action_New\": \"Ctrl+Alt+N\", \"actionNoSuchThing\": \"F9\"}");
    WindowRig rig;
    MainWindow &w = *rig.window;
    EXPECT_EQ(w.Form().action_New->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    // The registry's lookup by shortcut must agree with the action, or the key would be listed
    // under the wrong command.
    EXPECT_EQ(w.Host().Settings().Shortcuts().actionsByShortcut.value(QKeySequence(QStringLiteral("Ctrl+Alt+N"))), w.Form().action_New);
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("languages"));
    QFile::copy(kxtest::FixturePath(KX_TEST_DATA_DIR, QStringLiteral("KerfXpert_de.qm")),
                folder + QStringLiteral("/KerfXpert_de.qm"));
    w.Host().Translations().SetLanguagesFolder(folder);
    w.Host().Translations().LoadLanguage(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Form().action_New->text(), QStringLiteral("&Neu"));
    // Qt's generated retranslation code sets shortcuts as well as texts, so the user's own keys
    // have to be applied again after it has run.
    EXPECT_EQ(w.Form().action_New->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    // Translators belong to the application, not to the window, so German would otherwise remain
    // for later tests.
    w.Host().Translations().LoadLanguage(QStringLiteral("en"));
    QCoreApplication::processEvents();
    QFile::remove(hotkeys);
}

// Builds the profiles menu from a file with two profiles and captures the launch arguments instead
// of starting a process.
TEST(MainWindowSettings, ProfilesMenuLaunchesTheChosenProfile)
{
    kxtest::WriteFileBytes(ProfilesFile(),
                           "{\"**ShowAtStart**\": false, \"**default**\": {\"name\": \"Default\", \"icon\": \"home\"},"
                           " \"shop\": {\"name\": \"Shop\", \"icon\": \"tool\"}}");
    WindowRig rig;
    // Static so that the lambda can write to it without a capture; it outlives the test body and
    // is therefore emptied before use.
    static QStringList launched;
    launched.clear();
    SetLaunchHandler([](const QString &, const QStringList &args) {
        launched = args;
        return true;
    });
    MainWindow &w = *rig.window;
    w.Host().Settings().RebuildProfilesMenu();
    const QList<QAction *> entries = w.Form().menuProfiles->actions();
    // Four entries: the manager action, a separator and two profiles. "**ShowAtStart**" is a
    // setting in the same file and must not become an entry.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0], w.Form().actionProfile_Manager);
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2]->text(), QStringLiteral("Default"));
    EXPECT_EQ(entries[3]->text(), QStringLiteral("Shop"));
    entries[3]->trigger();
    EXPECT_EQ(launched, (QStringList{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), ProfilesFolder(QStringLiteral("shop"))}));
    entries[2]->trigger();
    // Index 2 is the folder, after "--forcenew" and "--prefsdir". value() gives an empty string
    // where the list is too short, so a wrong launch fails the check without a crash.
    EXPECT_EQ(launched.value(2), ProfilesFolder(QString()));
    SetLaunchHandler(nullptr);

    // A malformed file leaves the manager action alone.
    kxtest::WriteFileBytes(ProfilesFile(), "[not an object");
    w.Host().Settings().RebuildProfilesMenu();
    // The count drops from 4 to 1: the rebuild removes the old profile entries even though the new
    // file cannot be read.
    EXPECT_EQ(w.Form().menuProfiles->actions().size(), 1);
    QFile::remove(ProfilesFile());
}

// Runs a full check against a local HTTPS server, with the download address captured, then tests
// on its own the rule that decides whether an automatic check is due.
TEST(MainWindowSettings, AutomaticUpdateCheckOffersTheDownload)
{
    kxtest::LocalHttpsServer server(kxtest::MakeTempFolder(QStringLiteral("https")));
    if (!server.Ready())
        GTEST_SKIP() << "openssl could not make a test certificate";
    server.Serve(QString::fromLatin1(UpdateCheck::DescriptionPath),
                 "{\"win64\":{\"ver\":\"1.10.0\",\"file\":\"https://127.0.0.1/setup.exe\"}}");
    // The client has to accept the certificate the test server made for itself. The list is
    // global, so it is emptied again at the end.
    UpdateCheck::SetTrustedCertificates({server.Certificate()});
    kxtest::UrlRecorder sink;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    // Versions have to be compared part by part as numbers: 10 is more than 6, so 1.10.0 is newer
    // than 1.6.03, although as text "1.10" sorts before "1.6".
    QCoreApplication::setApplicationVersion(QStringLiteral("1.6.03"));
    WindowRig rig;
    rig.prefs.UpdateServer = server.Origin();
    gNotices.clear();
    rig.window->Host().Help().CFU_StartCheckForUpdates();
    rig.window->Host().Help().CFU_StartCheckForUpdates(); // already running: only logged
    for (int i = 0; i < 400 && sink.urls.isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(sink.urls.size(), 1);
    EXPECT_EQ(sink.urls[0].toString(), QStringLiteral("https://127.0.0.1/setup.exe"));
    ASSERT_EQ(gNotices.size(), 2);
    EXPECT_EQ(gNotices[0], QStringLiteral("Check version: A newer version (1.10.0) is available - would you like to download it?"));
    // Two starts but one request: the second call found the check running and sent nothing.
    EXPECT_EQ(server.Requests().size(), 1);

    // The stored day keeps its year: a check ran today, so none is due again today.
    rig.prefs.DeviceList.push_back(new DeviceProfile);
    // The same date a year earlier. If the stored number left out the year, that old check could
    // pass for one made today and none would be started.
    const int lastYear = UpdateCheck::CheckDay(QDate::currentDate().addYears(-1));
    rig.prefs.LastUpdateCheck = lastYear;
    rig.window->Host().Help().MaybeStartAutomaticUpdateCheck(false);
    // While automatic checks are switched off for the window, the stored day must stay untouched;
    // the second attempt, with them switched on, moves it to today.
    EXPECT_EQ(rig.prefs.LastUpdateCheck, lastYear) << "a test window checked for updates";
    rig.window->Host().Help().SetAutomaticUpdateCheck(true);
    rig.window->Host().Help().MaybeStartAutomaticUpdateCheck(false);
    EXPECT_EQ(rig.prefs.LastUpdateCheck, UpdateCheck::CheckDay(QDate::currentDate()));
    rig.window->Host().Help().SetAutomaticUpdateCheck(false);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    UpdateCheck::SetTrustedCertificates({});
}

// Saves a project whose notes are to be shown on load, opens it with and without notes, and uses
// the dialog to switch the showing off.
TEST(MainWindowSettings, NotesShowOnOpenAndOkStoresThem)
{
    WindowRig rig;
    MainWindow &w = *rig.window;
    CurrentProject()->notes = QStringLiteral("Birch 3 mm, two passes");
    CurrentProject()->showNotesOnLoad = 1;
    const QString path = rig.folder + QStringLiteral("/noted.kxpt2");
    ASSERT_TRUE(w.Host().Files().SaveProjectAs(path));
    bool shown = false;
    OnNextDialog<NotesDialog>([&](NotesDialog *d) {
        shown = true;
        EXPECT_TRUE(d->Form().cbShowOnLoad->isChecked());
        EXPECT_EQ(d->Form().textEdit->toPlainText(), QStringLiteral("Birch 3 mm, two passes"));
        // The box starts checked, so one click clears it; OK then writes 0 to the project and
        // marks it modified.
        d->Form().cbShowOnLoad->click();
        d->Form().buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(w.Host().Files().OpenProject(path, true, true));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_EQ(CurrentProject()->showNotesOnLoad, 0);
    EXPECT_TRUE(CurrentProject()->modified);
    // Opened without notes (an auto-save restore): no dialog.
    rig.answer = WindowFileChoice::AnswerDiscard;
    ASSERT_TRUE(w.Host().Files().OpenProject(path, false, false));
    // The file still holds 1, because the change made in the dialog was not saved. The 1 also
    // shows that no dialog altered the reopened project.
    EXPECT_EQ(CurrentProject()->showNotesOnLoad, 1);
}

// Collects the actions of a real window and checks the three lookups that result: by group, by
// name and by shortcut.
TEST(ActionRegistry, CollectsTheWindowsActionsByGroup)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    ActionRegistry registry;
    // Exclusions have to be in place before the collection, which is when they are applied.
    registry.excludedNames.insert(QStringLiteral("actionExit"));
    registry.CollectActions(rig.window.get());
    // Stops here if the group is missing, since the next line dereferences the pointer that
    // value() returns.
    ASSERT_TRUE(registry.groups.contains(QStringLiteral("menu_File")));
    const ActionGroupEntry &file = *registry.groups.value(QStringLiteral("menu_File"));
    EXPECT_EQ(file.widget, f.menu_File);
    EXPECT_EQ(file.actions.value(QStringLiteral("actionImport_Prefs")), f.actionImport_Prefs)
        << "a submenu's action is not grouped under its top-level menu";
    // Actions from a submenu are filed under the top-level menu, so the submenu must not appear as
    // a group of its own.
    EXPECT_FALSE(registry.groups.contains(QStringLiteral("menuFilePrefs")));
    EXPECT_FALSE(registry.groups.contains(QStringLiteral("tbArrangement")));
    EXPECT_FALSE(registry.actionsByName.contains(QStringLiteral("actionExit")));
    EXPECT_EQ(registry.actionsByName.value(QStringLiteral("action_New")), f.action_New);
    EXPECT_EQ(registry.actionsByShortcut.value(QKeySequence(QStringLiteral("Ctrl+N"))), f.action_New);
    EXPECT_TRUE(registry.groups.contains(QString()));
}

} // namespace

