// The profile manager on a real "profiles.json" and real profile folders, driven with QtTest.
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/TestSupport.h"
#include "ui/settings/ProfileManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Exercises ProfileManager as an editor of the profile list and as a chooser at start-up, against
// the real profiles.json and profile folders. ProfileScope gives each test an empty list, recorded
// launches and a handler that answers yes. The tests click through the dialog and then read the
// file again, so they check what was stored and not just what is shown. The dialog's second
// constructor argument picks the role: false for the manager, true for the chooser. Launch
// arguments and count are references into LaunchRecorder, so resetting them here resets the
// recorder.
QStringList &gLaunched = kxtest::LaunchRecorder::Arguments();
int &gLaunches = kxtest::LaunchRecorder::Count();

QStringList gQuestions;
// Keeps each question as "title: text" in a global, since the handler is a plain function. The
// caller proceeds as if the user had agreed.
bool AnswerYes(const QString &title, const QString &text, bool, bool)
{
    gQuestions << title + QStringLiteral(": ") + text;
    return true;
}

// Launches recorded, questions answered yes, a fresh "profiles.json" for the scope.
struct ProfileScope
{
    // The file has to go before a ProfileManager is built, or profiles from an earlier run would
    // show up as buttons.
    ProfileScope()
    {
        QFile::remove(ProfilesFile());
        gQuestions.clear();
        SetAskYesNoHandler(AnswerYes);
    }
    // The default handler is put back and the file removed, so neither these answers nor these
    // profiles reach a later test.
    ~ProfileScope()
    {
        SetAskYesNoHandler(nullptr);
        QFile::remove(ProfilesFile());
    }
    kxtest::LaunchRecorder launches;
};

// Reads the file anew on each call, so a copy held by a test goes stale after the next save. A
// missing file gives an empty object.
QJsonObject ProfilesOnDisk()
{
    return QJsonDocument::fromJson(kxtest::ReadFileBytes(ProfilesFile())).object();
}

// Keeps the order of the buttons, so comparing the lists also checks that Default comes first.
QStringList ButtonTexts(const ProfileManager &d)
{
    QStringList texts;
    for (const QToolButton *b : d.ProfileButtons())
        texts << b->text();
    return texts;
}

// Returns the first exact match, or null when no button has that text. Buttons are looked up again
// after each change instead of being kept.
QToolButton *ButtonNamed(const ProfileManager &d, const QString &text)
{
    for (QToolButton *b : d.ProfileButtons())
        if (b->text() == text)
            return b;
    return nullptr;
}

void ChooseFromMenu(QToolButton *button, const QString &entry)
{
    // A failed ASSERT leaves this helper but not the calling test. The check also covers a button
    // without a menu, as Default has.
    ASSERT_TRUE(button && button->menu());
    for (QAction *a : button->menu()->actions())
        if (a->text() == entry) {
            a->trigger();
            // Leaves at once, because an entry such as Delete changes the set of buttons, and this
            // button's menu may not outlive that.
            return;
        }
    FAIL() << "no menu entry " << entry.toStdString();
}

// Fills the open editor the way a user would. On the way it checks that Save is disabled for an
// empty name and enabled once one is typed. The icon row becomes the stored name: row 1 is saved
// as "profile_1".
void SaveEditor(ProfileManager &d, const QString &name, int iconRow)
{
    QLineEdit *field = d.Form().txtProfileName;
    field->clear();
    EXPECT_FALSE(d.Form().pbSaveProfile->isEnabled());
    QTest::keyClicks(field, name);
    EXPECT_TRUE(d.Form().pbSaveProfile->isEnabled());
    QListWidget *icons = d.Form().lstIcons;
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, icons->visualItemRect(icons->item(iconRow)).center());
    QTest::mouseClick(d.Form().pbSaveProfile, Qt::LeftButton);
}

TEST(ProfileManager, CreatesRenamesDuplicatesAndDeletesProfiles)
{
    ProfileScope scope;
    ProfileManager d(nullptr, false);
    d.show();
    // With no profiles stored there is no button at all, not even for Default. Default appears
    // together with the first saved profile.
    EXPECT_TRUE(d.ProfileButtons().isEmpty());
    EXPECT_TRUE(d.AddButton()->isVisible());
    EXPECT_TRUE(d.Form().lblGreeting->text().contains(QStringLiteral("add your first profile")));
    EXPECT_FALSE(d.Form().frameEdit->isVisible());
    ASSERT_EQ(d.Form().lstIcons->count(), 6);

    d.AddButton()->click();
    EXPECT_TRUE(d.Form().frameEdit->isVisible());
    SaveEditor(d, QStringLiteral("Engraver"), 1);
    EXPECT_FALSE(d.Form().frameEdit->isVisible());
    EXPECT_EQ(ButtonTexts(d), (QStringList{"Default", "Engraver"}));
    QJsonObject disk = ProfilesOnDisk();
    QString key;
    // The key is generated, so it has to be looked up in the file. The start-up flag is stored
    // beside the profiles at the same level and is skipped.
    for (const QString &k : disk.keys())
        if (k != QLatin1String("**ShowAtStart**"))
            key = k;
    ASSERT_TRUE(IsValidProfileKey(key));
    EXPECT_EQ(key.size(), 8);
    EXPECT_EQ(disk.value(key).toObject().value("name").toString(), QStringLiteral("Engraver"));
    EXPECT_EQ(disk.value(key).toObject().value("icon").toString(), QStringLiteral("profile_1"));
    // Default has no menu, so it offers no Edit, Duplicate or Delete.
    EXPECT_FALSE(ButtonNamed(d, "Default")->menu());
    EXPECT_FALSE(d.Form().lblGreeting->text().contains(QStringLiteral("first profile")));

    // Rename: the key and the entry's other members stay.
    QJsonObject withExtra = disk;
    // QJsonObject hands out copies, so the changed entry has to be inserted back into the outer
    // object before writing.
    QJsonObject entry = withExtra.value(key).toObject();
    entry.insert("laser", "diode");
    withExtra.insert(key, entry);
    // Written before the second dialog is created, so that dialog works on a file with a member it
    // doesn't know.
    kxtest::WriteFileBytes(ProfilesFile(), QJsonDocument(withExtra).toJson());
    ProfileManager again(nullptr, false);
    again.show();
    ChooseFromMenu(ButtonNamed(again, "Engraver"), "Edit");
    EXPECT_EQ(again.EditKey(), key);
    EXPECT_EQ(again.Form().txtProfileName->text(), QStringLiteral("Engraver"));
    SaveEditor(again, QStringLiteral("Cutter"), 3);
    disk = ProfilesOnDisk();
    EXPECT_EQ(disk.value(key).toObject().value("name").toString(), QStringLiteral("Cutter"));
    EXPECT_EQ(disk.value(key).toObject().value("icon").toString(), QStringLiteral("profile_3"));
    // The unknown member survives, so Save has to change the existing entry and not write a new
    // one holding just name and icon.
    EXPECT_EQ(disk.value(key).toObject().value("laser").toString(), QStringLiteral("diode"));
    EXPECT_EQ(ButtonTexts(again), (QStringList{"Default", "Cutter"}));

    // Duplicate: the folder with its "prefs.ini" copy exists at once, the list entry after Save.
    kxtest::WriteFileBytes(ProfilesFolder(key) + QStringLiteral("//prefs.ini"), "{\"Units\": 1}");
    ChooseFromMenu(ButtonNamed(again, "Cutter"), "Duplicate");
    // The copy has its own key while the editor is still open, before anything is added to the
    // list.
    const QString copy = again.EditKey();
    ASSERT_TRUE(IsValidProfileKey(copy));
    EXPECT_NE(copy, key);
    EXPECT_EQ(again.Form().txtProfileName->text(), QStringLiteral("Cutter (Duplicate)"));
    EXPECT_EQ(kxtest::ReadFileBytes(ProfilesFolder(copy) + QStringLiteral("//prefs.ini")), QByteArray("{\"Units\": 1}"));
    // Still Default and Cutter: the duplicate gets its button with Save.
    EXPECT_EQ(ButtonTexts(again).size(), 2);
    // The suggested name is already in the field, so Save can be clicked without typing.
    QTest::mouseClick(again.Form().pbSaveProfile, Qt::LeftButton);
    EXPECT_EQ(ButtonTexts(again).size(), 3);
    EXPECT_TRUE(ProfilesOnDisk().contains(copy));

    // Delete asks, then removes the folder and the entry.
    ChooseFromMenu(ButtonNamed(again, "Cutter"), "Delete");
    // One question in the whole test so far: editing and duplicating ask nothing.
    ASSERT_EQ(gQuestions.size(), 1);
    EXPECT_EQ(gQuestions[0], QStringLiteral("Delete Profile: Are you sure you want to delete profile \"Cutter\"?"));
    EXPECT_FALSE(QFileInfo::exists(ProfilesFolder(key)));
    EXPECT_FALSE(ProfilesOnDisk().contains(key));
    // Deleting the original leaves its duplicate alone, since the two share neither key nor
    // folder.
    EXPECT_TRUE(ProfilesOnDisk().contains(copy));
    EXPECT_EQ(ButtonTexts(again), (QStringList{"Default", "Cutter (Duplicate)"}));

    // The start-up flag is written by OK only when it changed.
    EXPECT_FALSE(again.Form().chkShowAtStart->isChecked());
    again.Form().chkShowAtStart->setChecked(true);
    QTest::mouseClick(again.Form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(ProfilesOnDisk().value("**ShowAtStart**").toBool());
    // Creating, editing and closing with OK start no instance.
    EXPECT_EQ(gLaunches, 0);
}

TEST(ProfileManager, LaunchesProfilesInNewInstancesAndTheChooserGoesOnWithTheDefault)
{
    ProfileScope scope;
    // Two stored entries, of which the second has a key that isn't in the form of a profile key.
    // It gets no button, so the list below shows Default and Shop.
    kxtest::WriteFileBytes(ProfilesFile(), "{\"shop0001\": {\"name\": \"Shop\", \"icon\": \"profile_2\"},"
                                           " \"../../x\": {\"name\": \"Escape\", \"icon\": \"profile_0\"}}");
    {
        ProfileManager d(nullptr, false);
        d.show();
        EXPECT_EQ(ButtonTexts(d), (QStringList{"Default", "Shop"}));
        ButtonNamed(d, "Shop")->click();
        EXPECT_TRUE(d.Launched());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The manager passes exactly these three arguments and none of the running program's own.
        EXPECT_EQ(gLaunched, (QStringList{"--forcenew", "--prefsdir", ProfilesFolder("shop0001")}));
    }
    {
        ProfileManager d(nullptr, false);
        d.show();
        ButtonNamed(d, "Default")->click();
        EXPECT_TRUE(d.Launched());
        // An empty key stands for the default profile's folder. In the manager, Default is
        // launched like the others.
        EXPECT_EQ(gLaunched, (QStringList{"--forcenew", "--prefsdir", ProfilesFolder(QString())}));
    }
    {
        // Chooser: no menus, no Add, no check box or OK; the default profile launches nothing.
        ProfileManager d(nullptr, true);
        d.show();
        EXPECT_FALSE(d.AddButton()->isVisible());
        EXPECT_FALSE(ButtonNamed(d, "Shop")->menu());
        EXPECT_FALSE(d.Form().chkShowAtStart->isVisible());
        EXPECT_FALSE(d.Form().buttonBox->isVisible());
        EXPECT_TRUE(d.Form().lblGreeting->text().contains(QStringLiteral("Please choose the profile to launch.")));
        // The two blocks above have launched already, so the count starts again from zero for this
        // click.
        gLaunches = 0;
        ButtonNamed(d, "Default")->click();
        // Launched() is false and the dialog closes: this process itself goes on with the default
        // profile, and a second one would be superfluous.
        EXPECT_FALSE(d.Launched());
        EXPECT_EQ(gLaunches, 0);
        EXPECT_FALSE(d.isVisible());
    }
    {
        // A chosen profile keeps this start's arguments (a file to open among them).
        ProfileManager d(nullptr, true);
        d.show();
        ButtonNamed(d, "Shop")->click();
        EXPECT_TRUE(d.Launched());
        // mid(1) drops the program's path. The remaining arguments come first and in their order,
        // with the profile's own appended after them.
        QStringList expected = QCoreApplication::arguments().mid(1);
        expected << "--forcenew" << "--prefsdir" << ProfilesFolder("shop0001");
        EXPECT_EQ(gLaunched, expected);
    }
}

} // namespace
