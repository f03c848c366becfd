// Machines found by the discovery and relay wizards turned into device profiles, alone and
// through the device list's "Find My Laser" and "KerfXpert Bridge" buttons.
#include "CoreGui/laser/ConnectionKinds.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/devices/DevicesDialog.h"
#include "CoreGui/laser/DiscoveredDevice.h"
#include "ui/devices/DiscoveryProfiles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Stands in for a probe result: a square GRBL machine whose single width fills both axes, so a
// size test needs only one number. SpindleMax 1000 is what later shows up in the profile as
// S_Scale 1000. Tests change fields on the returned copy.
DiscoveredDevice Grbl(float width)
{
    DiscoveredDevice d;
    d.Name = QStringLiteral("GRBL");
    d.DisplayName = QStringLiteral("GRBL");
    d.Width = width;
    d.Height = width;
    d.SpindleMax = 1000;
    d.StatusMask = 3;
    return d;
}

TEST(DiscoveryProfiles, ProfileTakesWhatTheProbeLearned)
{
    Prefs prefs;
    DiscoveredDevice d = Grbl(400);
    // The height differs from the width of 400, so a profile that copied one axis into both or
    // swapped them would fail below.
    d.Height = 300;
    d.DisplayName = QStringLiteral("Falcon");
    d.ConnectionType = ConnKind_CDM;
    d.HomeOnStartup = false;
    d.BaudRate = 250000;
    d.Motion.maxSpeedX = 123;
    d.ProfileJson.insert(QStringLiteral("MirrorX"), true);
    d.ProfileJson.insert(QStringLiteral("Width"), 999); // the probe's own size wins
    const DeviceProfile p = DiscoveryProfiles::FromDiscovered(d, prefs);
    EXPECT_EQ(p.Name, "GRBL");
    EXPECT_EQ(p.DisplayName, "Falcon");
    EXPECT_EQ(p.ConnectionType, ConnKind_CDM);
    EXPECT_EQ(p.GUID.size(), 10);
    EXPECT_FALSE(p.HomeOnStartup);
    EXPECT_TRUE(p.MirrorX);
    EXPECT_FALSE(p.MirrorY);
    EXPECT_EQ(p.Width, 400.0f);
    EXPECT_EQ(p.Height, 300.0f);
    float f = 0;
    int i = 0;
    bool b = false;
    EXPECT_TRUE(p.GetFloat("S_Scale", f));
    EXPECT_EQ(f, 1000.0f);
    EXPECT_TRUE(p.GetInt("BaudRate", i));
    EXPECT_EQ(i, 250000);
    // b starts as false, so the true checked on the next line must have been written by this read.
    EXPECT_TRUE(p.GetBool("EnableDTR", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(p.GetFloat("Sim_MaxSpeedX", f));
    EXPECT_EQ(f, 123.0f);

    // Missing values leave their keys unset; a DSP gets the rear origin and no DTR key.
    DiscoveredDevice dsp;
    dsp.Name = QStringLiteral("Ruida");
    dsp.IsDSP = true;
    // A baud rate of zero counts as not learned: the profile must then hold no BaudRate key at
    // all, not a key with value 0.
    dsp.BaudRate = 0;
    const DeviceProfile r = DiscoveryProfiles::FromDiscovered(dsp, prefs);
    EXPECT_TRUE(r.MirrorY);
    // b still holds true from the first profile, so only the returned false shows that the key is
    // absent.
    EXPECT_FALSE(r.GetBool("EnableDTR", b));
    EXPECT_FALSE(r.GetInt("BaudRate", i));
    EXPECT_FALSE(r.GetFloat("S_Scale", f));
}

// The question is expected only for the exact name "GRBL", with homing on and a fitting size. 789
// and 851 lie just outside the accepted band while 790 and 850 lie just inside; 290 is accepted as
// well. A 790 machine without homing, or one named "GRBL-LPC", is not asked about.
TEST(DiscoveryProfiles, XCarveQuestionAndMacros)
{
    Prefs prefs;
    const struct
    {
        const char *name;
        float width;
        bool home;
        bool asked;
    } cases[] = {
        {"GRBL", 790, true, true},   {"GRBL", 789, true, false}, {"GRBL", 790, false, false},
        {"GRBL", 825, true, true},   {"GRBL", 800, true, true},  {"GRBL", 850, true, true},
        {"GRBL", 851, true, false},  {"GRBL", 290, true, true},  {"GRBL-LPC", 790, true, false},
    };
    for (const auto &c : cases) {
        DiscoveredDevice d = Grbl(c.width);
        d.Name = QString::fromLatin1(c.name);
        d.HomeOnStartup = c.home;
        const DeviceProfile p = DiscoveryProfiles::FromDiscovered(d, prefs);
        EXPECT_EQ(DiscoveryProfiles::MayBeXCarveOrShapeoko(p, d), c.asked) << c.name << " " << c.width;
    }

    DeviceProfile p = DiscoveryProfiles::FromDiscovered(Grbl(790), prefs);
    // The last argument is the status mask the CNC macro has to restore: 3 gives "$10=3" in
    // Macro1, while the laser macro uses "$10=0". The bed size, negated, becomes the laser macro's
    // G54 origin, 790 giving X-790 Y-790, and the CNC macro sets it back to zero. $32 switches
    // GRBL's laser mode on and off.
    DiscoveryProfiles::AddCncMacros(p, QStringLiteral("X-Carve"), 3);
    QString text;
    EXPECT_EQ(p.DisplayName, "X-Carve");
    ASSERT_TRUE(p.GetString("Macro0_Content", text));
    EXPECT_EQ(text, "$10=0\n$32=1\nG10 L2 P1 X-790 Y-790");
    ASSERT_TRUE(p.GetString("Macro1_Content", text));
    EXPECT_EQ(text, "$10=3\n$32=0\nG10 L2 P1 X0 Y0");
    ASSERT_TRUE(p.GetString("Macro0_Label", text));
    EXPECT_EQ(text, "Use Laser");
    ASSERT_TRUE(p.GetString("Macro1_Label", text));
    EXPECT_EQ(text, "Use CNC");
}

TEST(DiscoveryProfiles, PerMinuteUnitsOnlyForTheFirstDevice)
{
    // Even unit settings move to the odd one after them and odd ones stay: 0 becomes 1, 4 becomes
    // 5, and 3 remains 3.
    const int expected[] = {1, 1, 3, 3, 5, 5};
    for (int units = 0; units < 6; ++units)
        EXPECT_EQ(DiscoveryProfiles::PerMinuteUnits(units), expected[units]);
    Prefs prefs;
    DiscoveredDevice d = Grbl(400);
    d.PerMinuteSpeeds = true;
    prefs.SetUnits(4);
    // The second argument tells whether this is the first device. The result tells whether the
    // preference was changed: 4 stays for a later device, becomes 5 for the first, and 0 stays
    // when the machine does not use per-minute speeds.
    EXPECT_FALSE(DiscoveryProfiles::ApplyUnitRule(prefs, false, d));
    EXPECT_EQ(prefs.Units(), 4);
    EXPECT_TRUE(DiscoveryProfiles::ApplyUnitRule(prefs, true, d));
    EXPECT_EQ(prefs.Units(), 5);
    prefs.SetUnits(0);
    d.PerMinuteSpeeds = false;
    EXPECT_FALSE(DiscoveryProfiles::ApplyUnitRule(prefs, true, d));
    EXPECT_EQ(prefs.Units(), 0);
}

// The device list with the discovery, relay and new device wizards answered by the test.
struct FindRig
{
    // Installs process-wide handlers that capture this rig's address, so the rig has to outlive
    // the dialog using them; the tests declare it first for that reason. The hooks are reset to a
    // fresh set before being filled, so nothing from an earlier test remains.
    FindRig()
    {
        RegisterConnectionKinds();
        SetAskYesNoHandler([](const QString &title, const QString &, bool, bool) {
            Notices() << title;
            return true;
        });
        // The list is static and shared by all rigs, so titles from an earlier test would
        // otherwise be counted here.
        Notices().clear();
        DevicesDialogHooks &hooks = DevicesDialog::Hooks();
        hooks = DevicesDialogHooks();
        hooks.discovery = [this](QWidget *, DiscoveredDevice &out) {
            out = found;
            return true;
        };
        hooks.bridge = [this](QWidget *, BridgeDiscoveryWizard::FoundDevice &out) {
            out = relay;
            return true;
        };
        hooks.newDevice = [this](QWidget *, const NewDeviceRequest &request, DeviceProfile &result) {
            ++wizardRuns;
            startPage = request.startPage;
            modelDefaultOrigin = request.modelDefaultOrigin;
            // The profile is handed back even when the wizard is to be cancelled. The dialog must
            // go by the returned flag alone, which the cancelled case relies on.
            result = *request.profile;
            return acceptWizard;
        };
    }
    ~FindRig()
    {
        // The hooks point into this rig; leaving them installed would let a later dialog call into
        // a destroyed object.
        DevicesDialog::Hooks() = DevicesDialogHooks();
        SetAskYesNoHandler(nullptr);
    }
    static QStringList &Notices()
    {
        static QStringList notices;
        return notices;
    }
    // Presses the button of the X-Carve question with that text.
    void Answer(const QString &button)
    {
        // Must be armed before the click that opens the question, because that click does not
        // return until the modal box is closed. The texts are recorded first, since pressing a
        // button ends the box.
        kxtest::OnNextModalDialog<QMessageBox>([this, button](QMessageBox *box) {
            question = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == button)
                    QTest::mouseClick(b, Qt::LeftButton);
        });
    }

    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    DiscoveredDevice found = Grbl(790);
    BridgeDiscoveryWizard::FoundDevice relay;
    bool acceptWizard = true;
    int wizardRuns = 0;
    // Starts at a value no test expects, so a matching page number proves that the wizard hook
    // ran. The origin flag below likewise starts as true because the dialog is expected to pass
    // false.
    int startPage = -2;
    bool modelDefaultOrigin = true;
    QString question, defaultButton;
    QStringList buttons;
};

TEST(DiscoveryProfiles, XCarveAnswerAddsTheMacroDeviceWithoutTheWizard)
{
    FindRig rig;
    rig.found.PerMinuteSpeeds = true;
    DevicesDialog dialog;
    dialog.show();
    rig.Answer(QStringLiteral("X-Carve"));
    QTest::mouseClick(dialog.pbAuto, Qt::LeftButton);
    EXPECT_EQ(rig.question, "X-Carve, Shapeoko, other?");
    // The order in which a message box lists its buttons depends on the platform's layout, so the
    // texts are sorted before the comparison.
    rig.buttons.sort();
    EXPECT_EQ(rig.buttons, (QStringList{"Other", "Shapeoko", "X-Carve"}));
    EXPECT_EQ(rig.defaultButton, "Other");
    EXPECT_EQ(rig.wizardRuns, 0);
    ASSERT_EQ(dialog.Devices().size(), 1);
    const DeviceProfile &p = *dialog.Devices().first();
    EXPECT_EQ(p.DisplayName, "X-Carve");
    QString text;
    EXPECT_TRUE(p.GetString("Macro1_Content", text));
    EXPECT_EQ(rig.Notices(), QStringList{"Helper Macros Created"});
    EXPECT_EQ(rig.prefs.Units(), 1); // the first device, per-minute speeds

    // "Other" goes on to the wizard on the name page; the units stay with a second device.
    rig.prefs.SetUnits(0);
    // Only the button text differs from the first run. The machine found is the same, per-minute
    // speeds included, so the units staying at 0 is due to the device already in the list.
    rig.Answer(QStringLiteral("Other"));
    QTest::mouseClick(dialog.pbAuto, Qt::LeftButton);
    EXPECT_EQ(rig.wizardRuns, 1);
    EXPECT_EQ(rig.startPage, 5);
    EXPECT_FALSE(rig.modelDefaultOrigin);
    ASSERT_EQ(dialog.Devices().size(), 2);
    EXPECT_EQ(dialog.Devices().last()->DisplayName, "GRBL");
    EXPECT_EQ(rig.prefs.Units(), 0);
}

TEST(DiscoveryProfiles, ReviewPageAndCancelledWizards)
{
    FindRig rig;
    // Replaces the rig's GRBL with a galvo that has no size. The wizard then opens on page 4, the
    // configuration import, instead of on the name page, 5.
    rig.found = DiscoveredDevice();
    rig.found.Name = QStringLiteral("JCZFiber");
    rig.found.DisplayName = QStringLiteral("Fiber");
    DevicesDialog dialog;
    QTest::mouseClick(dialog.pbAuto, Qt::LeftButton);
    EXPECT_EQ(rig.startPage, 4);
    EXPECT_EQ(dialog.Devices().size(), 1);

    // The count stays at 1 after this run: a cancelled wizard must leave the list as it was,
    // although the hook filled in a profile.
    rig.acceptWizard = false;
    QTest::mouseClick(dialog.pbAuto, Qt::LeftButton);
    EXPECT_EQ(dialog.Devices().size(), 1);

    // The relay device: always the name page, the address and the rear origin kept.
    rig.acceptWizard = true;
    rig.relay.name = QStringLiteral("Ruida");
    rig.relay.address = QStringLiteral("192.168.1.40");
    rig.relay.width = 600;
    rig.relay.height = 400;
    rig.relay.description = QStringLiteral("Ruida RDC6445");
    QTest::mouseClick(dialog.pbBridge, Qt::LeftButton);
    EXPECT_EQ(rig.startPage, 5);
    ASSERT_EQ(dialog.Devices().size(), 2);
    const DeviceProfile &p = *dialog.Devices().last();
    EXPECT_EQ(p.ConnectionType, ConnKind_TCP_R);
    EXPECT_EQ(p.Info, "192.168.1.40");
    EXPECT_EQ(p.DisplayName, "Ruida RDC6445");
    EXPECT_EQ(p.Width, 600.0f);
    EXPECT_TRUE(p.MirrorY);
    EXPECT_EQ(p.GUID.size(), 10);
}

} // namespace
