// The application preferences dialog on a real form under the offscreen platform.
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/InstanceSettings.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "tests/support/LaserEventCounter.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/widgets/NumericFields.h"
#include "ui/settings/SettingsDialog.h"
#include "ui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Checks how the settings dialog fills its form from the preferences, previews changes and then
// stores them on OK or undoes them on Cancel. SettingsRig points the application's globals at its
// own members and replaces the dialog's host functions with recorders, so the effects of a click
// can be counted. Most tests set the preferences first and then build a dialog, because the form
// is filled during construction. Comparing PrefsJson before and after shows whether anything at
// all was written. gQuestions counts the yes/no questions asked and starts from zero in each rig.
int gQuestions = 0;
// Agrees to whatever is asked, but counts only the calls flagged as a question, so other messages
// don't add to gQuestions.
bool AnswerYes(const QString &, const QString &, bool question, bool)
{
    gQuestions += question ? 1 : 0;
    return true;
}

struct SettingsRig : ::testing::Test
{
    // The host is reset before its functions are set, so nothing is left over from an earlier
    // test. The lambdas capture this rig, and the chooser returns chosenFolders as it stands at
    // the time of the click.
    SettingsRig()
    {
        SetDisplayUnits(0);
        App().InstanceSettings = &instance;
        SetLaserEventTarget(&events);
        SettingsDialog::Host() = SettingsDialogHost();
        SettingsDialog::Host().setToolbarIconSize = [this](int v) { iconSizes << v; };
        SettingsDialog::Host().reloadShxFonts = [this] { ++shxReloads; };
        SettingsDialog::Host().chooseFolder = [this](QWidget *, const QString &, const QString &) {
            return chosenFolders;
        };
        gQuestions = 0;
        SetAskYesNoHandler(AnswerYes);
    }
    // The body runs before the members are destroyed, so every global that points to the instance
    // record, the event counter or this rig is let go while they still exist.
    ~SettingsRig() override
    {
        SetAskYesNoHandler(nullptr);
        SetLaserEventTarget(nullptr);
        App().InstanceSettings = nullptr;
        SettingsDialog::Host() = SettingsDialogHost();
        SetDisplayUnits(0);
    }
    // One compact text for all that Prefs writes. Equal texts mean that no written preference
    // changed, including those a test doesn't name.
    QByteArray PrefsJson() const { return QJsonDocument(prefs.Write()).toJson(QJsonDocument::Compact); }
    // click() needs no visible dialog, so most tests never show it.
    static void PressOk(SettingsDialog &d) { d.Form().buttonBox->button(QDialogButtonBox::Ok)->click(); }

    Prefs prefs;
    // Declared after prefs and so destroyed before it: the scope ends while the object it refers
    // to is still there.
    kxtest::ScopedPrefs scope{&prefs};
    InstanceSettings instance;
    kxtest::LaserEventCounter events;
    // Every size sent to the tool bars, in order, so the last one is what the window would be left
    // with.
    QList<int> iconSizes;
    int shxReloads = 0;
    QStringList chosenFolders;
};

TEST_F(SettingsRig, NewInstallationShowsTheDefaultsAndOkKeepsThem)
{
    // Taken before the dialog is built, so it catches writes made while the form is being filled.
    const QByteArray before = PrefsJson();
    SettingsDialog d;
    Ui_SettingsDialog &f = d.Form();
    EXPECT_EQ(d.objectName(), QStringLiteral("SettingsDialog"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(f.rbMmSec->isChecked());
    EXPECT_DOUBLE_EQ(f.sbGridSpacing->value(), 10.0);
    EXPECT_DOUBLE_EQ(f.sbGridSnap->value(), 1.0);
    EXPECT_DOUBLE_EQ(f.sbClickSelTolerance->value(), 3.0);
    EXPECT_DOUBLE_EQ(f.sbObjectSnap->value(), 10.0);
    EXPECT_EQ(f.lblCurveQuality->text(), QStringLiteral("High"));
    EXPECT_EQ(f.lblIconSize->text(), QStringLiteral("Normal"));
    EXPECT_EQ(f.lblFontSize->text(), QStringLiteral("Default"));
    EXPECT_EQ(f.sbAutoSaveMinutes->value(), 2);
    EXPECT_DOUBLE_EQ(f.sbDefaultFontHeight->value(), 25.0);
    EXPECT_EQ(f.cbGridContrast->currentText(), QStringLiteral("Low Contrast"));
    EXPECT_EQ(f.lblSHXPath->text(), QStringLiteral("No SHX Font Path Configured"));
    EXPECT_FALSE(f.pbClearSHXFonts->isEnabled());
    EXPECT_TRUE(f.cbAutoReuseKerfXpert->isChecked());
    EXPECT_TRUE(f.rbInternalDialogs->isChecked());
    EXPECT_EQ(f.swPage->currentIndex(), 0);
    EXPECT_TRUE(f.tbDisplay->isChecked());
    EXPECT_FALSE(f.tbImport->isChecked());
    EXPECT_TRUE(d.RangeNotices().isEmpty());
    EXPECT_EQ(PrefsJson(), before) << "filling the form wrote to the preferences";

    PressOk(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // OK stores the form's values back, so this also checks that the defaults pass through the
    // fields without being rounded.
    EXPECT_EQ(PrefsJson(), before);
    EXPECT_TRUE(events.codes.isEmpty()) << "OK without a change of the reuse box sent an event";
}

TEST_F(SettingsRig, ReuseBoxSendsItsEventOnlyWhenChanged)
{
    {
        SettingsDialog d;
        PressOk(d);
    }
    EXPECT_TRUE(events.codes.isEmpty());
    {
        SettingsDialog d;
        // The record starts with reuse on, so one click turns it off.
        d.Form().cbAutoReuseKerfXpert->click();
        PressOk(d);
    }
    EXPECT_EQ(events.codes, QList<int>{LE_InstanceSettingsChanged});
    EXPECT_FALSE(instance.ReuseSingleInstance);
    {
        SettingsDialog d;
        EXPECT_FALSE(d.Form().cbAutoReuseKerfXpert->isChecked());
        d.Form().cbAutoReuseKerfXpert->click();
        d.reject();
    }
    // Still the one event from the second dialog. The box was ticked again, but Cancel neither
    // sends nor stores it.
    EXPECT_EQ(events.codes.size(), 1) << "Cancel sent the event";
    EXPECT_FALSE(instance.ReuseSingleInstance);

    // Without the instance record the box shows unticked and is never stored.
    App().InstanceSettings = nullptr;
    SettingsDialog d;
    EXPECT_FALSE(d.Form().cbAutoReuseKerfXpert->isChecked());
    d.Form().cbAutoReuseKerfXpert->click();
    PressOk(d);
    EXPECT_EQ(events.codes.size(), 1);
}

TEST_F(SettingsRig, CancelChangesNothing)
{
    prefs.SHXPath = QStringLiteral("/fonts/old");
    const QByteArray before = PrefsJson();
    SettingsDialog d;
    Ui_SettingsDialog &f = d.Form();
    f.sbShiftIncrement->setValue(42);
    f.sbControlIncrement->setValue(0.5);
    chosenFolders = QStringList(QStringLiteral("/fonts/new"));
    // The label shows the new folder at once, while the preference keeps the old one until OK.
    f.pbSetSHXPath->click();
    EXPECT_EQ(f.lblSHXPath->text(), QStringLiteral("/fonts/new"));
    // The units switch at once for the whole application, so Cancel has to switch them back
    // actively and not just drop the edit.
    f.rbInSec->click();
    EXPECT_EQ(DisplayUnitIndex, 2);
    f.hsIconSize->setValue(5);
    f.cbSimpleMode->click();
    d.reject();

    EXPECT_EQ(PrefsJson(), before);
    EXPECT_EQ(prefs.SHXPath, QStringLiteral("/fonts/old"));
    EXPECT_EQ(shxReloads, 0);
    EXPECT_EQ(DisplayUnitIndex, 0) << "the display units stayed switched";
    // last() may not be called on an empty list, so the test stops here if no size was sent.
    ASSERT_FALSE(iconSizes.isEmpty());
    // The slider sent 5 as a preview. Cancel has to send the stored size once more, so 2 comes
    // last.
    EXPECT_EQ(iconSizes.last(), 2) << "the icon size preview stayed on the window";
}

TEST_F(SettingsRig, OkStoresEditsAndTheShxFolder)
{
    SettingsDialog d;
    Ui_SettingsDialog &f = d.Form();
    f.sbShiftIncrement->setValue(42);
    chosenFolders = QStringList(QStringLiteral("/fonts/shx"));
    f.pbSetSHXPath->click();
    f.rb_dxf_ft->click();
    f.rbBypassSystemDialogs->click();
    // The field is in minutes and the preference in seconds: 5 is stored as 5 * 60 = 300.
    f.sbAutoSaveMinutes->setValue(5);
    f.hsCurveQuality->setValue(0);
    PressOk(d);
    EXPECT_FLOAT_EQ(prefs.ShiftMoveIncrement, 42.0f);
    EXPECT_EQ(prefs.SHXPath, QStringLiteral("/fonts/shx"));
    // One reload for the changed folder, made on OK. Picking the folder alone doesn't cause it, as
    // the Cancel test shows.
    EXPECT_EQ(shxReloads, 1);
    EXPECT_EQ(prefs.DXFUnits, 5);
    EXPECT_TRUE(prefs.BypassSystemDialogs);
    EXPECT_FALSE(prefs.UseExternalFileDialog);
    EXPECT_EQ(prefs.AutoSaveSeconds, 300);
    EXPECT_FLOAT_EQ(prefs.DisplayTolerance, 2.0f);
}

TEST_F(SettingsRig, OutOfRangeValuesAreShownNotRewritten)
{
    // Five stored values that their controls can't show, each of which has to give one notice. The
    // auto-save time is in seconds, so 3600 would be 60 in the minutes field.
    prefs.ShiftMoveIncrement = 250.0f;
    prefs.units = 9;
    prefs.DXFUnits = 12;
    prefs.gridShade = 100;
    prefs.AutoSaveSeconds = 3600;
    const QByteArray before = PrefsJson();
    SettingsDialog d;
    EXPECT_EQ(PrefsJson(), before) << "opening the dialog rewrote a stored value";
    const QString notices = d.RangeNotices().join(QLatin1Char('\n'));
    EXPECT_EQ(d.RangeNotices().size(), 5) << notices.toStdString();
    EXPECT_TRUE(notices.contains(QStringLiteral("Shift-Arrow:"))) << notices.toStdString();
    // The notice gives the stored value, not the one the field had to fall back to.
    EXPECT_TRUE(notices.contains(QStringLiteral("250"))) << notices.toStdString();
    auto *label = d.findChild<QLabel *>(QStringLiteral("lblRangeNotice"));
    ASSERT_NE(label, nullptr);
    // isHidden() and not isVisible(): the dialog itself isn't shown, so isVisible() would be false
    // whatever the label's own state.
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), notices);
    d.reject();
    EXPECT_EQ(PrefsJson(), before);
}

TEST_F(SettingsRig, CurveQualityPositions)
{
    // The last row lies between two positions: 1.2 is 0.2 away from 1.0 but 0.3 away from 1.5, so
    // the slider goes to position 2. OK then stores that position's 1.0 instead of the 1.2.
    const struct { float tolerance; int position; const char *label; float stored; } cases[] = {
        {2.0f, 0, "Low", 2.0f}, {1.5f, 1, "Medium", 1.5f}, {1.0f, 2, "High", 1.0f},
        {0.5f, 3, "Perfect", 0.5f}, {1.2f, 2, "High", 1.0f}};
    for (const auto &c : cases) {
        prefs.DisplayTolerance = c.tolerance;
        SettingsDialog d;
        EXPECT_EQ(d.Form().hsCurveQuality->value(), c.position) << c.tolerance;
        EXPECT_EQ(d.Form().lblCurveQuality->text(), QLatin1String(c.label));
        PressOk(d);
        EXPECT_FLOAT_EQ(prefs.DisplayTolerance, c.stored);
    }
}

TEST_F(SettingsRig, UnitsConvertTheGridFields)
{
    // The preference and the application's display units are set together; the dialog doesn't get
    // one from the other here.
    prefs.units = 2;
    prefs.gridSpacing = 25.4f;
    SetDisplayUnits(2);
    {
        SettingsDialog d;
        Ui_SettingsDialog &f = d.Form();
        EXPECT_TRUE(f.rbInSec->isChecked());
        // The preference stays in millimetres and only the field converts: 25.4 mm shows as 1.0000
        // inch, with four decimals.
        EXPECT_EQ(f.sbGridSpacing->text(), QStringLiteral("1.0000"));
        EXPECT_EQ(f.sbDefaultFontHeight->Unit(), 1);
        PressOk(d);
        // The way back: 1.0000 inch is stored as 25.4 mm again, so OK without an edit doesn't move
        // the grid.
        EXPECT_FLOAT_EQ(prefs.gridSpacing, 25.4f);
    }
    {
        SettingsDialog d;
        d.Form().rbMmSec->click();
        // Switching the units rewrites the open fields without a restart, now with two decimals.
        EXPECT_EQ(d.Form().sbGridSpacing->text(), QStringLiteral("25.40"));
        EXPECT_DOUBLE_EQ(d.Form().sbDefaultFontHeight->value(), 25.0);
        d.reject();
        // Cancel returns to the units in force when the dialog opened, which were inches, not to
        // index 0.
        EXPECT_EQ(DisplayUnitIndex, 2);
    }
    // The mixed units change nothing shown until OK, which stores their index.
    SetDisplayUnits(0);
    prefs.units = 0;
    prefs.gridSpacing = 10.0f;
    SettingsDialog d;
    d.Form().rbMixedUnitsMin->click();
    EXPECT_DOUBLE_EQ(d.Form().sbGridSpacing->value(), 10.0);
    PressOk(d);
    EXPECT_EQ(prefs.units, 5);
    EXPECT_FLOAT_EQ(prefs.gridSpacing, 10.0f);
}

TEST_F(SettingsRig, PageButtonsKeepOnePressed)
{
    SettingsDialog d;
    Ui_SettingsDialog &f = d.Form();
    // The pressed button is clicked once more: it must stay pressed, or no page button would be
    // marked.
    f.tbDisplay->click();
    EXPECT_TRUE(f.tbDisplay->isChecked());
    EXPECT_EQ(f.swPage->currentIndex(), 0);
    f.tbImport->click();
    EXPECT_EQ(f.swPage->currentIndex(), 1);
    EXPECT_FALSE(f.tbDisplay->isChecked());
    // The same holds for a page chosen later, so the rule isn't tied to the first button.
    f.tbImport->click();
    EXPECT_TRUE(f.tbImport->isChecked());
    EXPECT_EQ(f.swPage->currentIndex(), 1);
}

TEST_F(SettingsRig, ShiftClickOnTheShxButtonAsksToClear)
{
    prefs.SHXPath = QStringLiteral("/fonts/shx");
    SettingsDialog d;
    Ui_SettingsDialog &f = d.Form();
    // This path would appear in the label if the click opened the folder chooser instead of
    // asking.
    chosenFolders = QStringList(QStringLiteral("/never"));
    d.show();
    // click() can't carry a modifier key, so Shift needs a real mouse event on a shown dialog.
    QTest::mouseClick(f.pbSetSHXPath, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(gQuestions, 1);
    EXPECT_EQ(f.lblSHXPath->text(), QStringLiteral("No SHX Font Path Configured"));
    EXPECT_FALSE(f.pbClearSHXFonts->isEnabled());
    // Clearing is an edit like any other: the empty path is stored on OK, and as it differs from
    // the old folder the fonts are reloaded once.
    PressOk(d);
    EXPECT_TRUE(prefs.SHXPath.isEmpty());
    EXPECT_EQ(shxReloads, 1);
}

} // namespace
