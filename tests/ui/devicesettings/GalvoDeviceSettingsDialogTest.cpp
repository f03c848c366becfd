// The galvo device settings on real widgets against the emulated JCZ board: what the form
// shows for a device's keys, what OK writes (and Cancel does not), the laser source rules,
// the I/O rows and the live input levels, lens correction files and the calibrations.
#include "tests/laser/galvo/CorFileBuilder.h"
#include "tests/laser/galvo/GalvoRig.h"
#include "tests/support/TestSupport.h"
#include "tests/support/widgets/NextModalDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/DesktopServices.h"
#include "ui/devicesettings/ChecklistEditDialog.h"
#include "ui/devicesettings/GalvoDeviceSettingsDialog.h"
#include "ui/devicesettings/GalvoDeviceSettingsForm.h"
#include "ui/galvo/CalibrateGalvoFieldDialog.h"
#include "ui/galvo/CalibrateSingleAxisDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Settings from a JSON literal. Text that does not parse gives an empty object, and so a device
// without keys, with no error; a misspelt literal shows only in the checks that follow.
QJsonObject Keys(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The messages shown, as "title: text". One list serves the tests of this file; DialogRig empties
// it when it is built.
QStringList gNotices;
// Stands in for the message box while a DialogRig lives: it notes the text and answers with the
// default at once, so that no test stops to wait for a user.
bool RecordNotice(const QString &title, const QString &text, bool, bool defaultYes)
{
    gNotices << title + QStringLiteral(": ") + text;
    return defaultYes;
}

// Types text over the number of a spin box and leaves it, as a user tabbing on would.
void Type(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
    // Leaving the field completes the edit. The checks that follow a call, such as a partner field
    // having moved, count on that.
    QTest::keyClick(box, Qt::Key_Tab);
}

// Picks a combo item with the keyboard.
void Choose(QComboBox *combo, int index)
{
    // Home gives a known start, so the same number of Down presses ends on the item whatever was
    // chosen before. Items on the way become current in turn, and fields that depend on the combo
    // go through those states too.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

void Toggle(QAbstractButton *box)
{
    QTest::keyClick(box, Qt::Key_Space);
}

void Press(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A JCZ device on the emulated board and its settings dialog, shown as the window shows it.
struct DialogRig
{
    // With start false the board is left unstarted, and started still becomes true; it is false
    // only when a wanted start has failed. Tests check it before they go on.
    explicit DialogRig(const QJsonObject &keys = QJsonObject(), bool start = true) : rig(keys)
    {
        // The list is global, so messages of an earlier test would otherwise be counted here.
        gNotices.clear();
        SetAskYesNoHandler(RecordNotice);
        rig.profile.DisplayName = QStringLiteral("Fiber 30W");
        started = !start || rig.Start();
    }
    ~DialogRig()
    {
        // The dialog holds pointers to the profile and protocol of rig and may still ask
        // something, so it goes first, before the handler and before rig.
        dialog.reset();
        SetAskYesNoHandler(nullptr);
    }
    // Shows a new dialog on the same profile and replaces the last one. References to the earlier
    // dialog or its form end with this call; tests that open it again therefore go through F()
    // from then on.
    DeviceSettingsDialog_Galvo &Open()
    {
        dialog = std::make_unique<DeviceSettingsDialog_Galvo>();
        dialog->device = &rig.profile;
        dialog->protocol = rig.protocol.get();
        // Replaces the file chooser. The path is read when the button is pressed, so a test may
        // set it after opening the dialog too; an empty path plays the user who cancels.
        dialog->chooseCorrectionFile = [this](QWidget *) { return chosenFile; };
        dialog->show();
        dialog->activateWindow();
        // The helpers type and move on with the keyboard, which needs the dialog to be the active
        // window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    GalvoDeviceSettingsForm &F() const { return dialog->Form(); }
    void Ok() { Press(F().buttonBox->button(QDialogButtonBox::Ok)); }
    void Cancel() { Press(F().buttonBox->button(QDialogButtonBox::Cancel)); }
    // A missing key, or one that is no number, gives -999, which the tests do not expect anywhere.
    // With 0 it would look like a stored zero.
    double Number(const char *key) const { return rig.profile.Settings.value(QLatin1String(key)).toDouble(-999); }
    bool Has(const char *key) const { return rig.profile.Settings.contains(QLatin1String(key)); }
    // Writes the bytes into this rig's temporary folder and returns the full path, ready to be
    // used as chosenFile.
    QString File(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder + QLatin1Char('/') + name;
        kxtest::WriteFileBytes(path, bytes);
        return path;
    }

    // Holds the profile, the protocol and the emulated board that the dialog works on, so it must
    // outlive the dialog.
    GalvoRig rig;
    bool started = false;
    std::unique_ptr<DeviceSettingsDialog_Galvo> dialog;
    QString folder = kxtest::MakeTempFolder(QStringLiteral("galvoset"));
    QString chosenFile;
};

QByteArray TableFile()
{
    // A lens file with a table of small offsets, x from 0 to 6 and y from 0 to -4, repeating at
    // different lengths. With this scale the dialog shows a field of 110 mm.
    return CorFile::Version2(595.78181818, [](int i) { return std::make_pair(double(i % 7), -double(i % 5)); });
}

} // namespace

// Opens a device whose settings are empty, checks the defaults in the form and then the full set
// of keys that OK writes, in their stored units.
TEST(GalvoDeviceSettings, ADeviceWithoutKeysShowsTheDefaultsAndOkWritesThemAll)
{
    DialogRig d;
    ASSERT_TRUE(d.started);
    // Given values only to see them removed: OK has to switch the process offset off and set both
    // parts to 0.
    d.rig.profile.EnableProcessOffset = true;
    d.rig.profile.ProcessOffsetX = 3;
    d.rig.profile.ProcessOffsetY = 4;
    DeviceSettingsDialog_Galvo &dlg = d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Device settings for Fiber 30W"));
    EXPECT_TRUE(dlg.RefusedSettings().isEmpty());
    EXPECT_TRUE(f.lblRefused->isHidden());
    EXPECT_DOUBLE_EQ(f.sbPageWidth->value(), 110);
    EXPECT_DOUBLE_EQ(f.sbPageHeight->value(), 110);
    EXPECT_TRUE(f.sbPageWidth->isEnabled());
    // The height cannot be edited by itself because it follows the width.
    EXPECT_FALSE(f.sbPageHeight->isEnabled());
    EXPECT_TRUE(f.pbCalibrateField->isHidden());
    // Fiber with RAYCUS: the Fiber fields on, the CO2/UV, UV and SPI fields off, PWM on.
    EXPECT_EQ(f.cbLaserType->currentText(), QStringLiteral("Fiber"));
    EXPECT_EQ(f.cbFiberType->currentText(), QStringLiteral("RAYCUS"));
    EXPECT_EQ(f.cbFiberType->count(), 4);
    EXPECT_TRUE(f.cbEnablePWM->isChecked());
    EXPECT_TRUE(f.cbEnableTickle->isChecked());
    // Shown as 8 and expected below as 8000: the field and the stored key differ by a factor of
    // 1000.
    EXPECT_DOUBLE_EQ(f.sbOpenMODelay->value(), 8);
    EXPECT_TRUE(f.sbOpenMODelay->isEnabled());
    EXPECT_TRUE(f.cbFiberType->isEnabled());
    EXPECT_FALSE(f.cbEnableQPulseWidth->isEnabled());
    EXPECT_FALSE(f.sbTicklePulse->isEnabled());
    EXPECT_FALSE(f.sbUVMinPulse->isEnabled());
    EXPECT_FALSE(f.sbSPISimmer->isEnabled());
    EXPECT_TRUE(f.sbMinFreq->isEnabled());
    EXPECT_TRUE(f.sbMaxFreq->isEnabled());
    // Nothing is written before OK.
    EXPECT_TRUE(d.rig.profile.Settings.isEmpty());
    d.Ok();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Values as stored, not as shown: a galvo scale of 100 % is 1, the speed scale likewise, and a
    // port set to None is -1.
    const struct { const char *key; double value; } numbers[] = {
        {"FieldOffsetX", 0}, {"FieldOffsetY", 0}, {"FieldAngle", 0},
        {"RedDotOffsetX", 0}, {"RedDotOffsetY", 0}, {"RedDotScaleX", 1}, {"RedDotScaleY", 1},
        {"RedDotRestX", 0}, {"RedDotRestY", 0},
        {"Default_JumpSpeed", 4000}, {"Default_MinJumpDelay", 200}, {"Default_MaxJumpDelay", 400},
        {"Default_MaxJumpDistance", 10}, {"Default_LaserOn_TC", 100}, {"Default_LaserOff_TC", 100},
        {"Default_End_TC", 100}, {"Default_Polygon_TC", 100}, {"FrameSpeed", 4000},
        {"Galvo_1_Sign", 1}, {"Galvo_1_Scale", 1}, {"Galvo_1_Bulge", 1}, {"Galvo_1_Skew", 1},
        {"Galvo_1_Trapezoid", 1}, {"Galvo_2_Sign", 1}, {"Galvo_2_Scale", 1}, {"Galvo_2_Bulge", 1},
        {"Galvo_2_Skew", 1}, {"Galvo_2_Trapezoid", 1},
        {"Laser_Type", 1}, {"Laser_FiberType", 0}, {"Laser_MinFreq", 20}, {"Laser_MaxFreq", 80},
        {"Laser_OpenMODelay", 8000}, {"Laser_TicklePulse", 1}, {"Laser_TickleFreq", 5},
        {"Laser_UV_MinPulse", 1}, {"Laser_UV_MaxPulse", 20}, {"Laser_SPI_Simmer", 0},
        {"Laser_CO2FPKStart", 10}, {"Laser_CO2FPKIncrement", 10},
        {"ReadyPortBit", -1}, {"BusyPortBit", -1}, {"RedLightPortBit", -1}, {"StartFramePortBit", -1},
        {"StartMarkPortBit", -1}, {"StopMarkPortBit", -1}, {"DoneMarkPortBit", -1},
        {"DoorProtectPortBit", -1}, {"DoneMarkDuration", 50}, {"RedLightJumpDelay", 100},
        {"Sim_MaxSpeedX", 7000}, {"Sim_MaxSpeedY", 7000}, {"Sim_MaxAccelX", 1500000},
        {"Sim_MaxAccelY", 1500000}, {"Sim_ScanAccelX", 1500000}, {"Sim_ScanAccelY", 1500000},
        {"Sim_RapidSpeed", 7000}, {"Sim_CornerTolerance", 0.01}, {"Sim_MinCornerSpeed", 1},
        {"Sim_SpeedFactor", 1}, {"Sim_GlobalFactor", 1},
    };
    for (const auto &n : numbers)
        EXPECT_NEAR(d.Number(n.key), n.value, 1e-6) << n.key;
    const struct { const char *key; bool value; } flags[] = {
        {"Galvo_1_is_X", true}, {"CorScaleOverride", false}, {"PlayCompletionSound", false},
        {"RequireFrameBeforeStart", true}, {"Checklist", false}, {"Laser_PWMEnabled", true},
        {"Laser_TickleEnable", true}, {"Laser_QPulseWidthEnabled", false},
        {"Laser_OscillatorOnDemand", false}, {"Laser_CO2FPKEnable", false},
        {"ReadyBitHigh", true}, {"DoorProtectBitHigh", true}, {"StartMarkPulseMode", true},
        {"RedLightAlways", false}, {"RedLightBlanking", false},
    };
    for (const auto &b : flags) {
        // The type is checked first, because toBool gives false for a missing key and a flag
        // expected to be false would then pass without having been written.
        ASSERT_TRUE(d.rig.profile.Settings.value(QLatin1String(b.key)).isBool()) << b.key;
        EXPECT_EQ(d.rig.profile.Settings.value(QLatin1String(b.key)).toBool(), b.value) << b.key;
    }
    // Without a lens file the key is left out altogether instead of being written empty.
    EXPECT_FALSE(d.Has("CorrectionFile"));
    EXPECT_FALSE(d.rig.profile.EnableProcessOffset);
    EXPECT_EQ(d.rig.profile.ProcessOffsetX, 0.0f);
    EXPECT_EQ(d.rig.profile.ProcessOffsetY, 0.0f);
    EXPECT_FALSE(dlg.InputTimerRunning());
}

// Edits fields on several pages, checks the profile while the dialog is still open, and again
// after OK.
TEST(GalvoDeviceSettings, FieldRedDotJumpAndDelayEditsReachTheProfileOnOkOnly)
{
    DialogRig d(Keys(R"({"Default_JumpSpeed": 3000, "Sim_SpeedFactor": 0.5})"));
    ASSERT_TRUE(d.started);
    d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    EXPECT_DOUBLE_EQ(f.sbJumpSpeed->value(), 3000);
    // The speed scale is stored as a factor and shown in percent: 0.5 appears as 50, and the 250
    // typed below is stored as 2.5.
    EXPECT_DOUBLE_EQ(f.sbCutSpeedScale->value(), 50);
    Type(f.sbPageWidth, QStringLiteral("150"));
    EXPECT_DOUBLE_EQ(f.sbPageHeight->value(), 150) << "the height follows the width";
    Type(f.sbOffsetX, QStringLiteral("1.5"));
    Type(f.sbRotAngle, QStringLiteral("-2.25"));
    Type(f.sbPointerOffsetY, QStringLiteral("-3"));
    Type(f.sbPointerScaleX, QStringLiteral("1.05"));
    Type(f.sbPointerRestX, QStringLiteral("20"));
    Type(f.sbJumpSpeed, QStringLiteral("6000"));
    Type(f.sbJumpDistLimit, QStringLiteral("15"));
    // A negative delay is accepted here and has to keep its sign in the stored value.
    Type(f.sbLaserOnTC, QStringLiteral("-50"));
    Type(f.sbPolygonTC, QStringLiteral("250"));
    Type(f.sbFrameSpeed, QStringLiteral("2500"));
    Type(f.sbCutSpeedScale, QStringLiteral("250"));
    Toggle(f.cbJobFinishedSound);
    Toggle(f.cbRequireFraming);
    // Still as stored while the dialog is open.
    EXPECT_EQ(d.rig.profile.Width, 110.0f);
    // The first is the value the test began with; the second key was not there and must not appear
    // before OK.
    EXPECT_DOUBLE_EQ(d.Number("Default_JumpSpeed"), 3000);
    EXPECT_FALSE(d.Has("RedDotScaleX"));
    d.Ok();
    EXPECT_EQ(d.rig.profile.Width, 150.0f);
    EXPECT_EQ(d.rig.profile.Height, 150.0f);
    const struct { const char *key; double value; } written[] = {
        {"FieldOffsetX", 1.5}, {"FieldAngle", -2.25}, {"RedDotOffsetY", -3}, {"RedDotScaleX", 1.05},
        {"RedDotRestX", 20}, {"Default_JumpSpeed", 6000}, {"Default_MaxJumpDistance", 15},
        {"Default_LaserOn_TC", -50}, {"Default_Polygon_TC", 250}, {"FrameSpeed", 2500},
        {"Sim_SpeedFactor", 2.5},
    };
    for (const auto &w : written)
        EXPECT_NEAR(d.Number(w.key), w.value, 1e-6) << w.key;
    EXPECT_TRUE(d.rig.profile.Settings.value(QStringLiteral("PlayCompletionSound")).toBool());
    // The framing box starts checked, so the toggle turns it off. Reading with true as the
    // fallback makes a missing key fail the check.
    EXPECT_FALSE(d.rig.profile.Settings.value(QStringLiteral("RequireFrameBeforeStart")).toBool(true));
}

// Edits numbers, a port, a level, the laser type, a lens file and the checklist, cancels, and
// compares with a copy taken before. The second half makes the checklist edit again and keeps it
// with OK.
TEST(GalvoDeviceSettings, CancelLeavesTheProfileAsItWas)
{
    DialogRig d(Keys(R"({"Default_JumpSpeed": 3000, "ReadyPortBit": 2, "Galvo_1_Scale": 0.98})"));
    ASSERT_TRUE(d.started);
    d.rig.profile.Checklist = QStringLiteral("Air on");
    // A copy by value, so later changes to the profile do not reach it.
    const QJsonObject before = d.rig.profile.Settings;
    d.chosenFile = d.File(QStringLiteral("lens.cor"), TableFile());
    DeviceSettingsDialog_Galvo &dlg = d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    Type(f.sbPageWidth, QStringLiteral("200"));
    Type(f.sbJumpSpeed, QStringLiteral("9000"));
    // Item 0 is None, so item 5 stands for bit 4; the stored bit is 2, and a leak through Cancel
    // would show.
    Choose(f.cbReadyPort, 5);
    Press(f.pbReadyHiLo);
    Choose(f.cbLaserType, 0);
    Press(f.pbLoadCorFile);
    EXPECT_EQ(f.leCorFilePath->text(), d.chosenFile);
    Toggle(f.cbChecklist);
    // The checklist editor's text waits for this dialog's OK as well.
    kxtest::OnNextModalDialog<ChecklistEditDialog>([](ChecklistEditDialog *editor) {
        editor->teChecklist->selectAll();
        QTest::keyClicks(editor->teChecklist, QStringLiteral("Water on"));
        Press(editor->buttonBox->button(QDialogButtonBox::Ok));
    });
    Press(f.pbEditChecklist);
    d.Cancel();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(d.rig.profile.Settings, before);
    EXPECT_EQ(d.rig.profile.Width, 110.0f);
    EXPECT_EQ(d.rig.profile.Checklist, QStringLiteral("Air on"));

    // The same edit of the checklist is kept with OK.
    d.Open();
    kxtest::OnNextModalDialog<ChecklistEditDialog>([](ChecklistEditDialog *editor) {
        // The editor starts from the stored text, which shows that the edit accepted before the
        // Cancel was dropped.
        EXPECT_EQ(editor->teChecklist->toPlainText(), QStringLiteral("Air on"));
        editor->teChecklist->selectAll();
        QTest::keyClicks(editor->teChecklist, QStringLiteral("Water on"));
        Press(editor->buttonBox->button(QDialogButtonBox::Ok));
    });
    Press(d.F().pbEditChecklist);
    // The editor has been accepted but the settings dialog has not, so the profile still has the
    // old text.
    EXPECT_EQ(d.rig.profile.Checklist, QStringLiteral("Air on"));
    // The toggle made before the Cancel was dropped too, so this one turns the box from off to on.
    Toggle(d.F().cbChecklist);
    d.Ok();
    EXPECT_EQ(d.rig.profile.Checklist, QStringLiteral("Water on"));
    EXPECT_TRUE(d.rig.profile.Settings.value(QStringLiteral("Checklist")).toBool());
}

TEST(GalvoDeviceSettings, JumpDelaysAndFrequenciesStayInOrderAndTheWidthFollowsTheDisplayUnits)
{
    DialogRig d;
    ASSERT_TRUE(d.started);
    d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    // From the defaults of 200 and 400: a maximum of 50 pulls the minimum down to 50. The minimum
    // of 500 typed next pushes the maximum from 50 up to 500.
    Type(f.sbMaxJumpDelay, QStringLiteral("50"));
    EXPECT_EQ(f.sbMinJumpDelay->value(), 50) << "the maximum lowers the minimum";
    Type(f.sbMinJumpDelay, QStringLiteral("500"));
    EXPECT_EQ(f.sbMaxJumpDelay->value(), 500) << "the minimum raises the maximum";
    // The frequency range likewise.
    Type(f.sbMinFreq, QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(f.sbMaxFreq->value(), 100);
    Type(f.sbMaxFreq, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(f.sbMinFreq->value(), 10);
    d.Ok();
    EXPECT_DOUBLE_EQ(d.Number("Default_MinJumpDelay"), 500);
    EXPECT_DOUBLE_EQ(d.Number("Default_MaxJumpDelay"), 500);
    EXPECT_DOUBLE_EQ(d.Number("Laser_MinFreq"), 10);
    EXPECT_DOUBLE_EQ(d.Number("Laser_MaxFreq"), 10);

    struct Inches
    {
        // Switches to inches for as long as the object lives. Because the destructor restores
        // millimetres, a test that ends early does not leave later ones in inches.
        Inches() { SetDisplayUnits(2); }
        ~Inches() { SetDisplayUnits(0); }
    };
    // Held by pointer so that the units can be put back in the middle of the test, before the
    // profile is checked.
    auto inches = std::make_unique<Inches>();
    d.Open();
    EXPECT_EQ(d.F().sbPageWidth->decimals(), 4);
    // 110 mm is 4.3307 in, which the four decimals can show to within the tolerance.
    EXPECT_NEAR(d.F().sbPageWidth->value(), 110 / 25.4, 1e-4);
    EXPECT_TRUE(d.F().sbPageWidth->suffix().contains(QStringLiteral("in")));
    Type(d.F().sbPageWidth, QStringLiteral("5"));
    d.Ok();
    inches.reset();
    // 5 in are 127 mm. The profile stays in millimetres whatever the display units, and the height
    // has followed the width.
    EXPECT_NEAR(d.rig.profile.Width, 127.0f, 1e-3f);
    EXPECT_NEAR(d.rig.profile.Height, 127.0f, 1e-3f);
}

// Goes through the source types and checks which groups of fields each one enables, then how the
// Q-pulse width and PWM boxes behave and are stored.
TEST(GalvoDeviceSettings, LaserSourceFieldsFollowTheSourceType)
{
    DialogRig d;
    ASSERT_TRUE(d.started);
    d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    // Fiber stands last so that the loop ends on it: the fibre type chosen right after needs its
    // combo enabled.
    const struct { int type; bool fiber, co2uv, uv, spi; } cases[] = {
        {0, false, true, false, false}, // CO2
        {2, false, true, true, false},  // UV
        {3, false, false, false, true}, // SPI
        {1, true, false, false, false}, // Fiber
    };
    for (const auto &c : cases) {
        Choose(f.cbLaserType, c.type);
        // Stops here if the keyboard did not reach the item, since the checks below would then be
        // about another type.
        ASSERT_EQ(f.cbLaserType->currentIndex(), c.type);
        EXPECT_EQ(f.cbFiberType->isEnabled(), c.fiber) << c.type;
        EXPECT_EQ(f.sbOpenMODelay->isEnabled(), c.fiber) << c.type;
        EXPECT_EQ(f.cbEnableOnDemand->isEnabled(), c.fiber) << c.type;
        for (QWidget *w : std::initializer_list<QWidget *>{f.cbEnablePWM, f.cbEnableTickle, f.sbTicklePulse,
                                                           f.sbTickleFreq, f.cbEnableFPK, f.sbFPKStart,
                                                           f.sbFPKIncrement, f.lblFPKIncrement})
            EXPECT_EQ(w->isEnabled(), c.co2uv) << c.type << " " << w->objectName().toStdString();
        EXPECT_EQ(f.sbUVMinPulse->isEnabled(), c.uv) << c.type;
        EXPECT_EQ(f.sbUVMaxPulse->isEnabled(), c.uv) << c.type;
        EXPECT_EQ(f.sbSPISimmer->isEnabled(), c.spi) << c.type;
        EXPECT_EQ(f.lblSPISimmer->isEnabled(), c.spi) << c.type;
        // Holds for each of the four types, because the fibre type is still RAYCUS throughout the
        // loop.
        EXPECT_FALSE(f.cbEnableQPulseWidth->isEnabled()) << "RAYCUS offers no Q-pulse width";
    }
    // JPT offers the Q-pulse width; through CO2 and back it still does.
    Choose(f.cbFiberType, 1);
    EXPECT_EQ(f.cbFiberType->currentText(), QStringLiteral("JPT"));
    EXPECT_TRUE(f.cbEnableQPulseWidth->isEnabled());
    Toggle(f.cbEnableQPulseWidth);
    // Leaving Fiber disables the box but does not clear its tick; on return to Fiber it is enabled
    // again because JPT is still chosen.
    Choose(f.cbLaserType, 0);
    EXPECT_FALSE(f.cbEnableQPulseWidth->isEnabled());
    Choose(f.cbLaserType, 1);
    EXPECT_TRUE(f.cbEnableQPulseWidth->isEnabled());
    // Typed while Fiber is selected, as the field is disabled for the other types. It is stored as
    // 2500 even though the dialog is accepted with CO2.
    Type(f.sbOpenMODelay, QStringLiteral("2.5"));
    // PWM off: the frequencies go with it.
    Choose(f.cbLaserType, 0);
    Toggle(f.cbEnablePWM);
    EXPECT_FALSE(f.sbMaxFreq->isEnabled());
    EXPECT_FALSE(f.lblMinFreq->isEnabled());
    Type(f.sbTickleFreq, QStringLiteral("12.5"));
    d.Ok();
    EXPECT_DOUBLE_EQ(d.Number("Laser_Type"), 0);
    EXPECT_DOUBLE_EQ(d.Number("Laser_FiberType"), 1);
    EXPECT_DOUBLE_EQ(d.Number("Laser_OpenMODelay"), 2500);
    EXPECT_DOUBLE_EQ(d.Number("Laser_TickleFreq"), 12.5);
    EXPECT_FALSE(d.rig.profile.Settings.value(QStringLiteral("Laser_PWMEnabled")).toBool(true));
    // Checked but disabled (CO2): stored as off.
    EXPECT_FALSE(d.rig.profile.Settings.value(QStringLiteral("Laser_QPulseWidthEnabled")).toBool(true));

    // A CO2 device with PWM off opens with the frequencies disabled; PWM on enables them.
    d.Open();
    EXPECT_FALSE(d.F().sbMinFreq->isEnabled());
    Toggle(d.F().cbEnablePWM);
    EXPECT_TRUE(d.F().sbMinFreq->isEnabled());
    EXPECT_TRUE(d.F().sbMaxFreq->isEnabled());
    d.Cancel();

    // A fibre type the dialog does not offer shows RAYCUS and stores 0; a stored JPT with the
    // Q-pulse width on opens with it enabled.
    d.rig.profile.Settings.insert(QStringLiteral("Laser_Type"), 1);
    // The dialog offers four types, 0 to 3, so 5 has no item to show.
    d.rig.profile.Settings.insert(QStringLiteral("Laser_FiberType"), 5);
    d.Open();
    EXPECT_EQ(d.F().cbFiberType->currentText(), QStringLiteral("RAYCUS"));
    d.Ok();
    EXPECT_DOUBLE_EQ(d.Number("Laser_FiberType"), 0);
    // Index 3 is IPG_YLPM, which allows the Q-pulse width as JPT does. With Fiber stored as well,
    // the box is enabled and its tick is kept on OK.
    d.rig.profile.Settings.insert(QStringLiteral("Laser_FiberType"), 3);
    d.rig.profile.Settings.insert(QStringLiteral("Laser_QPulseWidthEnabled"), true);
    d.Open();
    EXPECT_EQ(d.F().cbFiberType->currentText(), QStringLiteral("IPG_YLPM"));
    EXPECT_TRUE(d.F().cbEnableQPulseWidth->isEnabled());
    EXPECT_TRUE(d.F().cbEnableQPulseWidth->isChecked());
    d.Ok();
    EXPECT_TRUE(d.rig.profile.Settings.value(QStringLiteral("Laser_QPulseWidthEnabled")).toBool());
}

// Opens with some ports given and others left out, flips each level, moves several ports and
// checks the stored bits. An item of a port list stands one above its bit: item 0 is None and
// stored as -1, item 1 is bit 0.
TEST(GalvoDeviceSettings, PortRowsShowTheirKeysAndStoreWhatIsChosen)
{
    DialogRig d(Keys(R"({"BusyPortBit": 4, "BusyBitHigh": false, "DoorProtectPortBit": 15,
                         "RedLightPortBit": 2, "RedLightBlanking": true, "RedLightJumpDelay": 300})"));
    ASSERT_TRUE(d.started);
    d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    EXPECT_EQ(f.cbReadyPort->currentText(), QStringLiteral("None"));
    EXPECT_EQ(f.cbBusyPort->currentText(), QStringLiteral("4"));
    EXPECT_EQ(f.cbDoorProtectPort->currentText(), QStringLiteral("15"));
    EXPECT_EQ(f.pbBusyHiLo->text(), QStringLiteral("Low"));
    // The level buttons are checked for High, so the stored false of the busy port appears as
    // unchecked and Low.
    EXPECT_FALSE(f.pbBusyHiLo->isChecked());
    EXPECT_EQ(f.pbReadyHiLo->text(), QStringLiteral("High"));
    EXPECT_EQ(f.sbRedLightDelay->value(), 300);
    EXPECT_TRUE(f.cbRedLightBlanking->isEnabled());
    EXPECT_FALSE(f.sbDoneMarkDuration->isEnabled()) << "no done-marking port";
    EXPECT_FALSE(f.lblDoneMarkDuration->isEnabled());

    // Every level button switches between High and Low.
    for (QPushButton *level : f.levelButton) {
        const bool was = level->isChecked();
        Press(level);
        EXPECT_EQ(level->isChecked(), !was) << level->objectName().toStdString();
        EXPECT_EQ(level->text(), was ? QStringLiteral("Low") : QStringLiteral("High"));
    }
    // Without a red light port the fields that belong to it have no use and are disabled.
    Choose(f.cbRedLightPort, 0);
    EXPECT_FALSE(f.cbRedLightBlanking->isEnabled());
    EXPECT_FALSE(f.sbRedLightDelay->isEnabled());
    EXPECT_FALSE(f.lblRedLightBlanking->isEnabled());
    // Item 1 is bit 0. The duration becomes editable only now, so the port has to be chosen before
    // the 120 is typed.
    Choose(f.cbDoneMarkPort, 1);
    EXPECT_TRUE(f.sbDoneMarkDuration->isEnabled());
    Type(f.sbDoneMarkDuration, QStringLiteral("120"));
    // Item 8 is stored as bit 7.
    Choose(f.cbStartMarkPort, 8);
    Toggle(f.cbStartMarkPulseMode);
    Toggle(f.cbRedLightAlways);
    d.Ok();
    const struct { const char *key; double value; } ports[] = {
        {"ReadyPortBit", -1}, {"BusyPortBit", 4}, {"RedLightPortBit", -1}, {"DoneMarkPortBit", 0},
        {"StartMarkPortBit", 7}, {"DoorProtectPortBit", 15}, {"DoneMarkDuration", 120},
        {"RedLightJumpDelay", 300},
    };
    for (const auto &p : ports)
        EXPECT_DOUBLE_EQ(d.Number(p.key), p.value) << p.key;
    const QJsonObject &s = d.rig.profile.Settings;
    // The fallbacks in these checks are the opposite of the value expected, so a key that was not
    // written fails.
    EXPECT_FALSE(s.value(QStringLiteral("ReadyBitHigh")).toBool(true));
    EXPECT_TRUE(s.value(QStringLiteral("BusyBitHigh")).toBool(false));
    EXPECT_FALSE(s.value(QStringLiteral("StartFrameBitHigh")).toBool(true));
    EXPECT_FALSE(s.value(QStringLiteral("StopMarkBitHigh")).toBool(true));
    EXPECT_FALSE(s.value(QStringLiteral("StartMarkPulseMode")).toBool(true));
    EXPECT_TRUE(s.value(QStringLiteral("RedLightAlways")).toBool(false));
    // The box is disabled once its port is None, yet its stored value stays on, and so does the
    // delay of 300.
    EXPECT_TRUE(s.value(QStringLiteral("RedLightBlanking")).toBool(false));
}

namespace {

// Reads one pixel of the cell for an input. Cells are 14 pixels wide after a 1 pixel margin: bit 3
// is read at x = 54 and bit 15 at x = 222, inside the 224 pixel strip.
QColor Cell(const DeviceSettingsDialog_Galvo &dlg, int bit)
{
    // The cell's top right corner, clear of its number.
    return dlg.InputLevelPicture().toImage().pixelColor(1 + 14 * bit + 11, 0);
}

} // namespace

// Checks the strip first without a board, then against the inputs set on the emulated one, and
// last that OK stops it. Inputs that are on are drawn green, the others red.
TEST(GalvoDeviceSettings, TheInputStripFollowsTheBoardsInputs)
{
    const QColor green(0, 192, 0), red(192, 0, 0);
    {
        // No board connected: sixteen red cells.
        DialogRig d(QJsonObject(), false);
        DeviceSettingsDialog_Galvo &dlg = d.Open();
        // The picture is not there as soon as the dialog opens, so the test waits for the first
        // one.
        ASSERT_TRUE(WaitUntil([&] { return !dlg.InputLevelPicture().isNull(); }, 2000));
        EXPECT_EQ(dlg.InputLevelPicture().size(), QSize(224, 12));
        for (int bit = 0; bit < 16; ++bit)
            EXPECT_EQ(Cell(dlg, bit), red) << bit;
        EXPECT_FALSE(d.F().lblPortsDebug->pixmap(Qt::ReturnByValue).isNull());
    }
    DialogRig d;
    ASSERT_TRUE(d.started);
    DeviceSettingsDialog_Galvo &dlg = d.Open();
    ASSERT_TRUE(WaitUntil([&] { return !dlg.InputLevelPicture().isNull(); }, 2000));
    d.rig.board->SetInputs(1 << 3);
    // The board is read from time to time, so the new level shows up with a delay. Input 3 alone
    // is 1 << 3, which is 0x0008.
    ASSERT_TRUE(WaitUntil([&] { return dlg.ShownInputWord() == 0x0008; }, 3000));
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_EQ(Cell(dlg, bit), bit == 3 ? green : red) << bit;
    d.rig.board->SetInputs(0x8001);
    // The two ends of the strip, inputs 0 and 15, which would show a reversed or shifted order of
    // the cells.
    ASSERT_TRUE(WaitUntil([&] { return dlg.ShownInputWord() == 0x8001; }, 3000));
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_EQ(Cell(dlg, bit), bit == 0 || bit == 15 ? green : red) << bit;
    // The label has to show this same picture, not just the dialog keep it.
    EXPECT_EQ(d.F().lblPortsDebug->pixmap(Qt::ReturnByValue).toImage().pixelColor(1 + 14 * 15 + 11, 0), green);
    // OK stops the strip.
    d.Ok();
    EXPECT_FALSE(dlg.InputTimerRunning());
    d.rig.board->SetInputs(0);
    QTest::qWait(100);
    // The inputs have been set to 0 in the meantime; the word still shown proves that nothing was
    // read after OK.
    EXPECT_EQ(dlg.ShownInputWord(), 0x8001);
}

// Follows one lens file with a table through loading, a scale laid on top of it, a stored scale
// without the override, and clearing. Each step ends with OK or Cancel and looks at the keys left
// in the profile.
TEST(GalvoDeviceSettings, ACorrectionTableTakesOverFieldAndFactors)
{
    DialogRig d(Keys(R"({"Galvo_1_Scale": 0.98, "Galvo_2_Scale": 0.98, "Galvo_1_Bulge": 1.05})"));
    ASSERT_TRUE(d.started);
    d.chosenFile = d.File(QStringLiteral("lens.cor"), TableFile());
    DeviceSettingsDialog_Galvo &dlg = d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    EXPECT_DOUBLE_EQ(f.sbG1_Scale->value(), 98);
    EXPECT_DOUBLE_EQ(f.sbG1_Bulge->value(), 1.05);
    // Typed only to be replaced: the table brings its own field size, and 110 must stand here
    // after loading.
    Type(f.sbPageWidth, QStringLiteral("90"));
    Press(f.pbLoadCorFile);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(f.leCorFilePath->text(), d.chosenFile);
    EXPECT_TRUE(dlg.TableInUse());
    EXPECT_NEAR(f.sbPageWidth->value(), 110.0, 0.01);
    EXPECT_NEAR(f.sbPageHeight->value(), 110.0, 0.01);
    EXPECT_FALSE(f.sbPageWidth->isEnabled());
    // The scales of 98 % are set back to 100 because the table already holds the correction. They
    // stay editable, unlike the other factors.
    EXPECT_DOUBLE_EQ(f.sbG1_Scale->value(), 100);
    EXPECT_DOUBLE_EQ(f.sbG2_Scale->value(), 100);
    for (QDoubleSpinBox *b : {f.sbG1_Bulge, f.sbG1_Skew, f.sbG1_Trapezoid, f.sbG2_Bulge, f.sbG2_Skew, f.sbG2_Trapezoid}) {
        EXPECT_DOUBLE_EQ(b->value(), 1.0) << b->objectName().toStdString();
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_FALSE(f.lblG2_Skew->isEnabled());
    d.Ok();
    EXPECT_EQ(d.rig.profile.Settings.value(QStringLiteral("CorrectionFile")).toString(), d.chosenFile);
    // Both scales stand at 100 %, so nothing is laid over the table and the override is stored as
    // off.
    EXPECT_FALSE(d.rig.profile.Settings.value(QStringLiteral("CorScaleOverride")).toBool(true));
    EXPECT_DOUBLE_EQ(d.Number("Galvo_1_Scale"), 1);
    EXPECT_DOUBLE_EQ(d.Number("Galvo_1_Bulge"), 1);
    EXPECT_NEAR(d.rig.profile.Width, 110.0f, 0.01f);

    // With the table in effect a scale moved from 100 % applies on top of it.
    d.Open();
    EXPECT_TRUE(d.dialog->TableInUse());
    EXPECT_FALSE(d.F().sbPageWidth->isEnabled());
    // 101 % is stored as 1.01, and being different from 100 % it turns the override on, so that
    // the next dialog shows it again.
    Type(d.F().sbG2_Scale, QStringLiteral("101"));
    d.Ok();
    EXPECT_NEAR(d.Number("Galvo_2_Scale"), 1.01, 1e-6);
    EXPECT_TRUE(d.rig.profile.Settings.value(QStringLiteral("CorScaleOverride")).toBool(false));
    d.Open();
    EXPECT_NEAR(d.F().sbG2_Scale->value(), 101, 1e-3);
    d.Cancel();

    // Without the override a stored scale is not shown over the table, and OK stores 1.
    d.rig.profile.Settings.insert(QStringLiteral("CorScaleOverride"), false);
    d.rig.profile.Settings.insert(QStringLiteral("Galvo_1_Scale"), 0.97);
    d.Open();
    EXPECT_DOUBLE_EQ(d.F().sbG1_Scale->value(), 100);
    d.Ok();
    EXPECT_DOUBLE_EQ(d.Number("Galvo_1_Scale"), 1);

    // Cleared: the factors and the width are editable again, no table applies, and OK
    // removes the file.
    d.rig.profile.Settings.insert(QStringLiteral("CorScaleOverride"), true);
    d.Open();
    EXPECT_TRUE(d.dialog->ScaleOverride());
    Press(d.F().pbClearCorFile);
    EXPECT_TRUE(d.F().leCorFilePath->text().isEmpty());
    EXPECT_TRUE(d.F().sbG1_Bulge->isEnabled());
    EXPECT_TRUE(d.F().lblG2_Trapezoid->isEnabled());
    EXPECT_TRUE(d.F().sbPageWidth->isEnabled());
    EXPECT_FALSE(d.dialog->TableInUse());
    // With no table, 99 % is an ordinary scale: it is stored as 0.99 and the override stays off.
    Type(d.F().sbG1_Scale, QStringLiteral("99"));
    d.Ok();
    EXPECT_FALSE(d.Has("CorrectionFile"));
    EXPECT_FALSE(d.rig.profile.Settings.value(QStringLiteral("CorScaleOverride")).toBool(true));
    EXPECT_NEAR(d.Number("Galvo_1_Scale"), 0.99, 1e-6);
}

// A file of the older kind with no table only supplies factors. The test loads it, stores the
// factors, and then opens the device with the file missing.
TEST(GalvoDeviceSettings, ACorrectionFileWithoutTableGivesItsFactors)
{
    DialogRig d;
    ASSERT_TRUE(d.started);
    CorFile::V1Header h;
    // Six different values, so that a factor put into the wrong field or the wrong galvo is
    // noticed.
    h.bulge1 = 1.01;
    h.bulge2 = 0.99;
    h.skew1 = 1.02;
    h.skew2 = 0.98;
    h.trapezoid1 = 1.03;
    h.trapezoid2 = 0.97;
    d.chosenFile = d.File(QStringLiteral("plain.cor"), CorFile::Version1(h));
    DeviceSettingsDialog_Galvo &dlg = d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    Press(f.pbLoadCorFile);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_FALSE(dlg.TableInUse());
    // Without a table the file does not set the field size, so the width stays free while the
    // factors are locked.
    EXPECT_TRUE(f.sbPageWidth->isEnabled());
    EXPECT_DOUBLE_EQ(f.sbG1_Bulge->value(), 1.01);
    EXPECT_DOUBLE_EQ(f.sbG2_Bulge->value(), 0.99);
    EXPECT_DOUBLE_EQ(f.sbG1_Skew->value(), 1.02);
    EXPECT_DOUBLE_EQ(f.sbG2_Skew->value(), 0.98);
    EXPECT_DOUBLE_EQ(f.sbG1_Trapezoid->value(), 1.03);
    EXPECT_DOUBLE_EQ(f.sbG2_Trapezoid->value(), 0.97);
    EXPECT_FALSE(f.sbG1_Bulge->isEnabled());
    d.Ok();
    EXPECT_NEAR(d.Number("Galvo_1_Skew"), 1.02, 1e-6);
    EXPECT_NEAR(d.Number("Galvo_2_Trapezoid"), 0.97, 1e-6);

    // Named but gone: the path stays shown, width and factors locked, stored factors shown.
    d.rig.profile.Settings.insert(QStringLiteral("CorrectionFile"), d.folder + QStringLiteral("/gone.cor"));
    d.Open();
    EXPECT_EQ(d.F().leCorFilePath->text(), d.folder + QStringLiteral("/gone.cor"));
    EXPECT_FALSE(d.F().sbPageWidth->isEnabled());
    EXPECT_FALSE(d.F().sbG1_Skew->isEnabled());
    EXPECT_NEAR(d.F().sbG1_Skew->value(), 1.02, 1e-4);
    EXPECT_FALSE(d.dialog->TableInUse());
    EXPECT_FALSE(d.F().lblRefused->isHidden()) << "the window says the file is not read";
    EXPECT_TRUE(d.F().lblRefused->text().contains(QStringLiteral("gone.cor cannot be read")));
    // Clearing the path takes away the reason for the message, so it has to disappear at once and
    // not only at the next opening.
    Press(d.F().pbClearCorFile);
    EXPECT_TRUE(d.F().lblRefused->isHidden());
}

// Offers one bad file after another and checks for each that a single message names the reason and
// that fields and profile stay as they were.
TEST(GalvoDeviceSettings, ADamagedCorrectionFileIsRefusedAndChangesNothing)
{
    CorFile::V1Header wild;
    // A factor beyond the range the dialog accepts; the rest of the header keeps its usual values,
    // so the message has to name this one.
    wild.bulge1 = 1.5;
    CorFile::V1Header tableCut;
    // The header announces a table, and the file made from it below is cut short before the table
    // ends.
    tableCut.flagA = 1;
    CorFile::V1Header nanField;
    // Not a number fails each range comparison in both directions, so a check written the wrong
    // way round would let it in.
    nanField.fieldSize = std::nan("");
    // File name, contents, and a part of the message expected for it. The reasons differ: not a
    // lens file, cut short, or a value out of range.
    const struct { const char *name; QByteArray bytes; const char *says; } cases[] = {
        {"text.cor", QByteArray("not a lens correction file at all"), "not a lens correction file"},
        {"empty.cor", QByteArray(), "not a lens correction file"},
        {"zero_scale.cor", CorFile::Version2(0.0), "not a lens correction file"},
        {"short.cor", CorFile::Version2(595.78181818, {}, 40), "incomplete"},
        {"cut_v1.cor", CorFile::Version1(tableCut, {}, 68127), "incomplete"},
        {"tiny_field.cor", CorFile::Version2(10000.0), "Field Size"},
        {"wild_bulge.cor", CorFile::Version1(wild), "Galvo 1 Bulge"},
        {"nan_field.cor", CorFile::Version1(nanField), "not a lens correction file"},
    };
    // A bulge other than the default of 1 serves as the marker: a refused file must neither
    // overwrite it nor reset it.
    DialogRig d(Keys(R"({"Galvo_1_Bulge": 1.05})"));
    ASSERT_TRUE(d.started);
    for (const auto &c : cases) {
        gNotices.clear();
        d.chosenFile = d.File(QLatin1String(c.name), c.bytes);
        // A new dialog for each file, so that nothing is carried over from the case before.
        d.Open();
        GalvoDeviceSettingsForm &f = d.F();
        Press(f.pbLoadCorFile);
        ASSERT_EQ(gNotices.size(), 1) << c.name;
        EXPECT_TRUE(gNotices.first().contains(QLatin1String(c.says))) << c.name << ": " << gNotices.first().toStdString();
        EXPECT_TRUE(f.leCorFilePath->text().isEmpty()) << c.name;
        EXPECT_FALSE(d.dialog->TableInUse()) << c.name;
        EXPECT_TRUE(f.sbPageWidth->isEnabled()) << c.name;
        EXPECT_TRUE(f.sbG1_Bulge->isEnabled()) << c.name;
        EXPECT_DOUBLE_EQ(f.sbG1_Bulge->value(), 1.05) << c.name;
        EXPECT_DOUBLE_EQ(f.sbPageWidth->value(), 110) << c.name;
        // Accepted on purpose, to see that the refused path does not end up in the profile either.
        d.Ok();
        EXPECT_FALSE(d.Has("CorrectionFile")) << c.name;
        EXPECT_NEAR(d.Number("Galvo_1_Bulge"), 1.05, 1e-6) << c.name;
    }
    // A cancelled file dialog says nothing and changes nothing.
    gNotices.clear();
    // An empty path is what the chooser gives when the user cancels.
    d.chosenFile.clear();
    d.Open();
    Press(d.F().pbLoadCorFile);
    EXPECT_TRUE(gNotices.isEmpty());
    EXPECT_TRUE(d.F().leCorFilePath->text().isEmpty());
}

TEST(GalvoDeviceSettings, AxesAndDirectionsOfTheTwoGalvos)
{
    // Only the sign of the stored value counts: -0.5 shows as reversed, and OK stores it as -1.
    DialogRig d(Keys(R"({"Galvo_2_Sign": -0.5})"));
    ASSERT_TRUE(d.started);
    d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    EXPECT_TRUE(f.cbGalvo1IsX->isChecked());
    EXPECT_FALSE(f.cbGalvo2IsX->isChecked());
    EXPECT_FALSE(f.cbG1_Reverse->isChecked());
    EXPECT_TRUE(f.cbG2_Reverse->isChecked());
    // The two boxes exclude each other: ticking one for X clears the other. It is tried from both
    // sides, here and after the dialog is opened again.
    Toggle(f.cbGalvo2IsX);
    EXPECT_FALSE(f.cbGalvo1IsX->isChecked());
    EXPECT_TRUE(f.cbGalvo2IsX->isChecked());
    Toggle(f.cbG1_Reverse);
    d.Ok();
    EXPECT_FALSE(d.rig.profile.Settings.value(QStringLiteral("Galvo_1_is_X")).toBool(true));
    EXPECT_DOUBLE_EQ(d.Number("Galvo_1_Sign"), -1);
    EXPECT_DOUBLE_EQ(d.Number("Galvo_2_Sign"), -1);
    d.Open();
    EXPECT_FALSE(d.F().cbGalvo1IsX->isChecked());
    EXPECT_TRUE(d.F().cbGalvo2IsX->isChecked());
    Toggle(d.F().cbGalvo1IsX);
    EXPECT_FALSE(d.F().cbGalvo2IsX->isChecked());
    d.Ok();
    EXPECT_TRUE(d.rig.profile.Settings.value(QStringLiteral("Galvo_1_is_X")).toBool(false));
}

// Opens the single axis calibration with good, cancelled, zero and too large results, then the
// field calibration, and follows both scales through to the profile.
TEST(GalvoDeviceSettings, TheCalibrationsOpenFromTheirButtons)
{
    DialogRig d(Keys(R"({"Galvo_2_Scale": 0.9})"));
    ASSERT_TRUE(d.started);
    d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    QString title;
    // The title is copied out and compared after the dialog has closed, which also shows that the
    // handler ran for the right galvo.
    kxtest::OnNextModalDialog<CalibrateSingleAxisDialog>([&](CalibrateSingleAxisDialog *c) {
        title = c->lblTitle->text();
        EXPECT_DOUBLE_EQ(c->sbCurrent->value(), 100);
        Type(c->sbMeasured, QStringLiteral("98"));
        Press(c->buttonBox->button(QDialogButtonBox::Ok));
    });
    Press(f.pbCalibrateG1);
    EXPECT_EQ(title, QStringLiteral("Calibrate Galvo 1 (X axis)"));
    // An axis meant to be 100 that measures 98 is scaled up: 100 % * 100 / 98 = 102.0408 %.
    EXPECT_NEAR(f.sbG1_Scale->value(), 102.0408, 1e-4);

    // Galvo 2 moves Y; a cancelled calibration changes nothing, nor does a measured 0.
    kxtest::OnNextModalDialog<CalibrateSingleAxisDialog>([&](CalibrateSingleAxisDialog *c) {
        title = c->lblTitle->text();
        // Would have given 90 * 100 / 50 = 180 % if it were taken; Cancel has to drop it.
        Type(c->sbMeasured, QStringLiteral("50"));
        Press(c->buttonBox->button(QDialogButtonBox::Cancel));
    });
    Press(f.pbCalibrateG2);
    EXPECT_EQ(title, QStringLiteral("Calibrate Galvo 2 (Y axis)"));
    EXPECT_DOUBLE_EQ(f.sbG2_Scale->value(), 90);
    kxtest::OnNextModalDialog<CalibrateSingleAxisDialog>([&](CalibrateSingleAxisDialog *c) {
        // The measured value is the divisor of the new scale, so 0 gives no result and the scale
        // stays at 90.
        Type(c->sbMeasured, QStringLiteral("0"));
        Press(c->buttonBox->button(QDialogButtonBox::Ok));
    });
    Press(f.pbCalibrateG2);
    EXPECT_DOUBLE_EQ(f.sbG2_Scale->value(), 90);
    // A result beyond the scale's range is refused with a message.
    kxtest::OnNextModalDialog<CalibrateSingleAxisDialog>([&](CalibrateSingleAxisDialog *c) {
        Type(c->sbMeasured, QStringLiteral("40"));
        Press(c->buttonBox->button(QDialogButtonBox::Ok));
    });
    Press(f.pbCalibrateG2);
    EXPECT_DOUBLE_EQ(f.sbG2_Scale->value(), 90);
    // The refused result is 90 * 100 / 40 = 225 %. A count of one also shows that the calibrations
    // before it, the measured 0 included, gave no message.
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices.first().contains(QStringLiteral("225"))) << gNotices.first().toStdString();

    // The field calibration (its button is kept hidden in the form) scales both galvos.
    f.pbCalibrateField->show();
    double maximum = 0;
    kxtest::OnNextModalDialog<CalibrateGalvoFieldDialog>([&](CalibrateGalvoFieldDialog *c) {
        maximum = c->sbMaximumField->value();
        EXPECT_DOUBLE_EQ(c->sbCurrentField->value(), 110);
        Type(c->sbNewField, QStringLiteral("100"));
        Press(c->buttonBox->button(QDialogButtonBox::Ok));
    });
    Press(f.pbCalibrateField);
    // The larger of the two scales, 102.04 % against 90 %, sets the limit: 110 / 1.020408 is about
    // 107.8 mm.
    EXPECT_NEAR(maximum, 110 / 1.020408, 0.01);
    EXPECT_DOUBLE_EQ(f.sbPageWidth->value(), 100);
    EXPECT_DOUBLE_EQ(f.sbPageHeight->value(), 100);
    // Going from a field of 110 to one of 100 multiplies both scales by 100 / 110: 102.0408
    // becomes about 92.764 and 90 about 81.818.
    EXPECT_NEAR(f.sbG1_Scale->value(), 102.0408 * 100 / 110, 1e-3);
    EXPECT_NEAR(f.sbG2_Scale->value(), 90.0 * 100 / 110, 1e-3);
    d.Ok();
    EXPECT_NEAR(d.Number("Galvo_1_Scale"), 1.020408 * 100 / 110, 1e-5);
    EXPECT_EQ(d.rig.profile.Width, 100.0f);
}

// A stored value the form cannot show is named to the user and replaced by the default on the
// screen only. Unless the user changes that field, OK leaves the stored value alone.
TEST(GalvoDeviceSettings, StoredValuesOutOfRangeAreNamedAndKeptAsStored)
{
    // The first six keys are out of range and the last two in range, so that both treatments are
    // seen in one dialog.
    DialogRig d(Keys(R"({"Default_JumpSpeed": 1e9, "RedDotScaleX": 7, "Laser_Type": 9,
                         "ReadyPortBit": 40, "Galvo_1_Bulge": 3, "Sim_SpeedFactor": -2,
                         "Default_MinJumpDelay": 300, "Laser_MaxFreq": 60})"));
    ASSERT_TRUE(d.started);
    const QJsonObject before = d.rig.profile.Settings;
    DeviceSettingsDialog_Galvo &dlg = d.Open();
    GalvoDeviceSettingsForm &f = d.F();
    const QStringList refused = dlg.RefusedSettings();
    for (const char *name : {"Jump Speed", "Red Dot Scale X", "Laser Type", "Ready Light", "Galvo 1 Bulge",
                             "Cut Speed Scale"})
        EXPECT_TRUE(refused.contains(QLatin1String(name))) << name << " in " << refused.join(", ").toStdString();
    // Exactly the six: the two values in range must not be named.
    EXPECT_EQ(refused.size(), 6);
    EXPECT_FALSE(f.lblRefused->isHidden());
    EXPECT_TRUE(f.lblRefused->text().contains(QStringLiteral("Red Dot Scale X")));
    // The fields show their defaults; the values in range are shown as stored.
    EXPECT_EQ(f.sbJumpSpeed->value(), 4000);
    EXPECT_DOUBLE_EQ(f.sbPointerScaleX->value(), 1);
    EXPECT_EQ(f.cbLaserType->currentIndex(), 1);
    EXPECT_EQ(f.cbReadyPort->currentIndex(), 0);
    EXPECT_EQ(f.sbMinJumpDelay->value(), 300);
    EXPECT_DOUBLE_EQ(f.sbMaxFreq->value(), 60);
    // A changed field takes its value; the others stay as stored.
    Type(f.sbJumpSpeed, QStringLiteral("5000"));
    EXPECT_FALSE(dlg.RefusedSettings().contains(QStringLiteral("Jump Speed")));
    d.Ok();
    EXPECT_DOUBLE_EQ(d.Number("Default_JumpSpeed"), 5000);
    // Compared with the copy taken before as JSON values, so the stored number itself has to come
    // back, not the default that was shown.
    for (const char *key : {"RedDotScaleX", "Laser_Type", "ReadyPortBit", "Galvo_1_Bulge", "Sim_SpeedFactor"})
        EXPECT_EQ(d.rig.profile.Settings.value(QLatin1String(key)), before.value(QLatin1String(key))) << key;

    // A width that is no size is kept as well.
    d.rig.profile.Width = 0;
    d.rig.profile.Height = 0;
    d.Open();
    EXPECT_TRUE(d.dialog->RefusedSettings().contains(QStringLiteral("Width")));
    d.Ok();
    EXPECT_EQ(d.rig.profile.Width, 0.0f);
    EXPECT_EQ(d.rig.profile.Height, 0.0f);
}

TEST(GalvoDeviceSettings, PageMemoryAndHelpKey)
{
    // Declared before the object that restores the opener, so the list is still there for as long
    // as the handler may add to it.
    QList<QUrl> opened;
    struct Restore
    {
        // The opener in place before the test. The destructor puts it back and returns the page
        // memory to the first page, also when an ASSERT leaves the test early.
        DesktopOpener previous;
        ~Restore()
        {
            SetDesktopOpener(previous);
            DeviceSettingsDialog_Galvo::lastPage = 0;
        }
    } restore{SetDesktopOpener([&](const QUrl &url) {
        opened << url;
        return true;
    })};
    // The page is remembered in a static shared by the dialogs, so an earlier test may have left
    // another one there.
    DeviceSettingsDialog_Galvo::lastPage = 0;
    DialogRig d;
    ASSERT_TRUE(d.started);
    d.Open();
    EXPECT_EQ(d.F().twTabs->currentIndex(), 0);
    QTabBar *bar = d.F().twTabs->tabBar();
    // Clicks the middle of the third tab, as a user would, so that the memory is seen to follow a
    // real change of page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(d.F().twTabs->currentIndex(), 2);
    QTest::keyClick(d.dialog.get(), Qt::Key_F1);
    d.Cancel();
    // The old dialog is gone before the next is built, so the page can only come from the static,
    // and it is kept even though the dialog was cancelled.
    d.dialog.reset();
    d.Open();
    EXPECT_EQ(d.F().twTabs->currentIndex(), 2) << "the next dialog opens on the page last shown";
    // One press of F1 opens one address.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), QStringLiteral("https://kerfxpert.org/docs/galvo/DeviceSettings.html"));
}
