// The device settings dialog on real protocols: the form each one shapes, what OK stores,
// what Cancel leaves, the swap of X and Y and the scanning offsets group.
#include "CoreGui/laser/Protocol_GCode.h"
#include "tests/support/TestSupport.h"
#include "tests/support/widgets/UrlRecorder.h"
#include "tests/ui/devicesettings/DeviceSettingsRig.h"
#include "ui/devicesettings/ChecklistEditDialog.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "ui/devicesettings/CornerWidget.h"
#include "ui/devicesettings/GenericGCodeConfig.h"
#include "ui/devicesettings/ScanOffsetFile.h"
#include "ui/devicesettings/ReverseIntervalItemEntry.h"
#include "ui/machine/PortraitToLandscapeChooser.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QDesktopServices>
#include <QTreeWidget>

using namespace devset;

namespace {

// Gives the texts as displayed, top row first, so that one comparison checks number format, order
// and row count together.
QStringList Column(QTreeWidget *table, int column)
{
    QStringList out;
    for (int i = 0; i < table->topLevelItemCount(); ++i)
        out << table->topLevelItem(i)->text(column);
    return out;
}

// Answers the next row entry with these values (display units) and OK.
void EnterRow(double speed, double shift, double start)
{
    // This merely prepares the answer; the caller must click the button that opens the entry
    // afterwards. The values are captured by copy because the script runs after this function has
    // returned.
    kxtest::OnNextModalDialog<ReverseIntervalItemEntry>([=](ReverseIntervalItemEntry *e) {
        e->sbSpeed->setValue(speed);
        e->sbLineShift->setValue(shift);
        e->sbStartOffset->setValue(start);
        QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

// Answers the orientation chooser by clicking a button (null: Cancel) and OK.
void ChooseTurn(const char *button)
{
    // Must be called before the click on the swap box, which opens the chooser. Just the pointer
    // to the name is captured, so callers pass string literals, which live long enough.
    kxtest::OnNextModalDialog<PortraitToLandscapeChooser>([button](PortraitToLandscapeChooser *c) {
        if (!button) {
            QTest::mouseClick(c->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        // The turn buttons are found by object name. A name that matches no button would give a
        // null widget here, so the names in the test tables have to follow the form.
        QTest::mouseClick(c->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        QTest::mouseClick(c->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

// Packs the corner into one number: the tens digit tells right from left, the ones digit top from
// bottom. A horizontal 2 with a vertical 0 gives 10 + 1 = 11, top right. The swap test takes the
// number apart again to check MirrorX and MirrorY.
int CornerOf(Rig &rig)
{
    int h = 0, v = 0;
    rig.f().cwOrigin->GetCorner(h, v);
    return (h == 2 ? 10 : 0) + (v == 0 ? 1 : 0); // 0 BL, 1 TL, 11 TR, 10 BR
}

} // namespace

// One form serves the different controllers, so a GRBL is checked from both sides: the fields it
// must show and those it must hide. A field added to the form for another controller belongs in
// the second list.
TEST(DeviceSettingsDialog, GrblFormFollowsTheProtocol)
{
    Answers answers;
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    // Set in the profile before the dialog opens, because the form is filled from it. The box
    // shows the number with a thousands separator, hence "250,000" below.
    p.Settings[QStringLiteral("BaudRate")] = 250000;
    Rig rig(p, grbl.get());
    Ui_DeviceSettingsDialog &f = rig.f();
    EXPECT_EQ(rig.dialog->windowTitle(), QStringLiteral("Device settings for Bench GRBL"));
    EXPECT_EQ(rig.Tabs(), (QStringList{"Basic Settings", "GCode", "Additional Settings"}));
    EXPECT_EQ(f.swControllerStack->currentWidget(), f.pgGCode);
    EXPECT_EQ(f.cbBaudRate->currentText(), QStringLiteral("250,000"));
    for (QWidget *w : std::initializer_list<QWidget *>{f.cbBaudRate, f.sbSValueMax, f.cbEnableNewGrblJog, f.cbSwapXYOutput,
                                                       f.cbNegativeWorkspace, f.grpAirAssist, f.cbEnableLaserFire,
                                                       f.cbEnableGCodeClustering, f.pbReadSimParams, f.cbEnableDTR,
                                                       f.cbWhiteSkip, f.sbFinishPosX, f.grpZControl})
        EXPECT_TRUE(rig.Shown(w)) << w->objectName().toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{f.sbNetworkPort, f.pbReadOffsets, f.pbWriteOffsets,
                                                       f.grpMarlinLaserControl, f.cbFastPause, f.lblZFocus,
                                                       f.cbRavlekPolar, f.cbOverwriteFileByDefault, f.cbAutoIncrementUploads})
        EXPECT_FALSE(rig.Shown(w)) << w->objectName().toStdString();
    EXPECT_TRUE(f.sbPageWidth->isEnabled());
    EXPECT_TRUE(f.cwOrigin->isEnabled());
    EXPECT_EQ(f.sbPageWidth->value(), 300.0);
    EXPECT_EQ(f.sbPageWidth->suffix(), DistanceUnitLabel);
    EXPECT_EQ(f.twTabs->currentIndex(), 0);
    rig.Cancel();
}

// The tab with the script fields gives way to a page of its own here. Its widgets still exist
// while hidden, so OK must not write their contents over what the profile holds.
TEST(DeviceSettingsDialog, CustomGCodeShowsItsOwnPageInPlaceOfTheScripts)
{
    Answers answers;
    auto generic = MakeProtocol(QStringLiteral("Custom GCode"));
    ASSERT_TRUE(generic);
    DeviceProfile p = Profile(QStringLiteral("Custom GCode"));
    // Both keys belong to widgets that stay hidden for this protocol. They are given recognisable
    // values so that a store from the hidden page would show up after OK.
    p.Settings[QStringLiteral("StartGCode")] = QStringLiteral("G21 ; mine");
    p.Settings[QStringLiteral("TransferMode")] = 1;
    Rig rig(p, generic.get());
    Ui_DeviceSettingsDialog &f = rig.f();
    EXPECT_EQ(rig.Tabs(), (QStringList{"Basic Settings", "Custom GCode", "Additional Settings"}));
    EXPECT_TRUE(rig.Shown(f.sbSValueMax));
    EXPECT_FALSE(rig.Shown(f.cbTransferMode));
    EXPECT_EQ(f.genericGenericConfig->device, &p);
    // The page keeps the protocol under its own pointer type; the cast to the base class lets it
    // be compared with the pointer the test owns.
    EXPECT_EQ(static_cast<Protocol *>(f.genericGenericConfig->protocol), generic.get());
    rig.Ok();
    // The hidden scripts page kept what the profile held.
    EXPECT_EQ(p.Settings.value(QStringLiteral("StartGCode")).toString(), QStringLiteral("G21 ; mine"));
    EXPECT_EQ(p.Settings.value(QStringLiteral("TransferMode")).toInt(), 1);
    // The other direction: a script key that was absent must not appear through the hidden page
    // either.
    EXPECT_FALSE(p.Settings.contains(QStringLiteral("EndGCode")));
}

// A block the page refuses keeps the dialog open with the reason, and nothing is stored.
TEST(DeviceSettingsDialog, ARefusedCustomBlockKeepsTheDialogOpenAndStoresNothing)
{
    Answers answers;
    auto generic = MakeProtocol(QStringLiteral("Custom GCode"));
    ASSERT_TRUE(generic);
    DeviceProfile p = Profile(QStringLiteral("Custom GCode"));
    // The placeholder in braces is one the block parser does not accept. The block comes from the
    // profile, so the refusal happens on OK without the page being edited.
    p.Settings[QStringLiteral("GCodeBlocks")] = QJsonObject{{"air_on", "M8 {nope}"}};
    // Taken once the bad block is in the profile, so the comparisons below cover the whole record,
    // including that block.
    const QByteArray before = StoredForm(p);
    Rig rig(p, generic.get());
    // A valid change on another tab. If fields were stored before the custom page had been
    // checked, this width would end up in the profile despite the refusal.
    rig.f().sbPageWidth->setValue(123);
    rig.Ok();
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_TRUE(answers.asked[0].startsWith(QStringLiteral("Custom GCode: The block \"Air On\" does not parse")))
        << answers.asked[0].toStdString();
    EXPECT_TRUE(rig.dialog->isVisible());
    EXPECT_EQ(StoredForm(p), before);
    rig.Cancel();
    EXPECT_FALSE(rig.dialog->isVisible());
    EXPECT_EQ(StoredForm(p), before);
}

TEST(DeviceSettingsDialog, RuidaShowsTheDspPage)
{
    Answers answers;
    auto ruida = MakeProtocol(QStringLiteral("Ruida"));
    ASSERT_TRUE(ruida);
    // The UDP connection is what brings up the address field; the TopWisdom test below opens the
    // same DSP page without it and finds the field hidden.
    DeviceProfile p = Profile(QStringLiteral("Ruida"), ConnKind_UDP);
    Rig rig(p, ruida.get());
    Ui_DeviceSettingsDialog &f = rig.f();
    EXPECT_EQ(rig.Tabs(), (QStringList{"Basic Settings", "Additional Settings"}));
    EXPECT_EQ(f.swControllerStack->currentWidget(), f.pgDSP);
    EXPECT_EQ(f.tbIPAddress->text(), QStringLiteral("127.0.0.1"));
    for (QWidget *w : std::initializer_list<QWidget *>{f.tbIPAddress, f.sbNetTimeout, f.cbEnableLaser2,
                                                       f.cbEnableLaser2Offset, f.cbOverwriteFileByDefault,
                                                       f.cbAutoIncrementUploads, f.cbDisableStart})
        EXPECT_TRUE(rig.Shown(w)) << w->objectName().toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{f.cbSwapXYOutput, f.cbNegativeWorkspace, f.pbBridgeScan,
                                                       f.pbReadOffsets, f.sbSValueMax})
        EXPECT_FALSE(rig.Shown(w)) << w->objectName().toStdString();
    // The second tube's controls are enabled by the number of lasers the protocol reports, so this
    // has to hold before they are checked.
    ASSERT_GT(ruida->GetLaserCount(), 1);
    EXPECT_TRUE(f.cbEnableLaser2->isEnabled());
    EXPECT_FALSE(f.sbLaser2OffsetX->isEnabled()); // until the offset is on
    rig.Click(f.cbEnableLaser2Offset);
    EXPECT_TRUE(f.sbLaser2OffsetX->isEnabled());
    f.sbLaser2OffsetX->setValue(12.5);
    EXPECT_EQ(f.sbNetTimeout->value(), 5000);
    // Typed as the mask takes it: each part keeps the zeros in front, which Qt would read as
    // octal; the device is stored with the address it names.
    f.tbIPAddress->clear();
    // With an input mask, typing fills the places from the cursor on and the dots are already
    // there. Twelve digits from position 0 therefore give four parts of three. Read as octal, the
    // last part 010 would be 8; the stored address must end in 10.
    f.tbIPAddress->setCursorPosition(0);
    QTest::keyClicks(f.tbIPAddress, QStringLiteral("192168001010"));
    EXPECT_EQ(f.tbIPAddress->text(), QStringLiteral("192.168.001.010"));
    rig.Ok();
    EXPECT_EQ(p.Info, QStringLiteral("192.168.1.10"));
    EXPECT_TRUE(p.Settings.value(QStringLiteral("Laser2OffsetEnabled")).toBool());
    EXPECT_EQ(p.Settings.value(QStringLiteral("Laser2OffsetX")).toDouble(), 12.5);
    EXPECT_EQ(p.Settings.value(QStringLiteral("NetworkTimeout")).toInt(), 5000);
}

// The controls of the second tube remain visible but disabled when the protocol reports one laser,
// and OK must not create keys for a tube that does not exist.
TEST(DeviceSettingsDialog, OneTubeDspStoresNoSecondTube)
{
    Answers answers;
    auto topwisdom = MakeProtocol(QStringLiteral("TopWisdom"));
    ASSERT_TRUE(topwisdom);
    ASSERT_EQ(topwisdom->GetLaserCount(), 1);
    DeviceProfile p = Profile(QStringLiteral("TopWisdom"));
    // This key exists beforehand, unlike the three others, and is checked for its value after OK
    // instead of for its absence.
    p.Settings[QStringLiteral("Laser2OffsetEnabled")] = false;
    Rig rig(p, topwisdom.get());
    Ui_DeviceSettingsDialog &f = rig.f();
    EXPECT_EQ(f.swControllerStack->currentWidget(), f.pgDSP);
    EXPECT_TRUE(rig.Shown(f.cbEnableLaser2));
    EXPECT_FALSE(f.cbEnableLaser2->isEnabled());
    EXPECT_FALSE(f.cbEnableLaser2Offset->isEnabled());
    EXPECT_FALSE(rig.Shown(f.tbIPAddress)); // not a network link
    // Setting a box from code works even while it is disabled. The store is thus tested with a
    // tick the user could not have made, and has to go by the laser count rather than by the tick.
    f.cbEnableLaser2->setChecked(true);
    rig.Ok();
    for (const char *key : {"Laser2Enabled", "Laser2OffsetX", "Laser2OffsetY"})
        EXPECT_FALSE(p.Settings.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(p.Settings.value(QStringLiteral("Laser2OffsetEnabled")).toBool());
}

namespace {

// A GRBL whose type name no descriptor holds.
class UnlistedGrbl : public Protocol_GRBL
{
public:
    // The descriptor is looked up under this name. The rest is inherited, so whatever differs from
    // a plain GRBL comes from the missing descriptor.
    QString GetName() override { return QStringLiteral("Unlisted"); }
};

} // namespace

// Rules of the fill and the store that the key table alone does not carry.
TEST(DeviceSettingsDialog, EdgeCasesOfFillAndStore)
{
    Answers answers;
    // One row per rule. The parts run in a fixed order around the dialog: prepare the profile,
    // open and fill the form, act on it, press OK, check the profile.
    struct Case
    {
        const char *name;
        // Runs before the dialog exists, so its changes reach the form through the normal fill.
        std::function<void(DeviceProfile &)> before;
        // Runs on the filled form before OK. Besides making changes it is the place to check what
        // the fill produced.
        std::function<void(Rig &)> act;
        // Runs after OK, while the rig still lives, so it can look at the dialog's protocol as
        // well as at the profile.
        std::function<void(DeviceProfile &, Rig &)> check;
    };
    // The case without a descriptor must stay first: the loop below picks its protocol by index 0.
    const QVector<Case> cases = {
        {"a type without descriptor changes neither size nor corner",
         [](DeviceProfile &) {},
         [](Rig &r) {
             EXPECT_FALSE(r.f().sbPageWidth->isEnabled());
             EXPECT_FALSE(r.f().cwOrigin->isEnabled());
             EXPECT_FALSE(r.f().cbEnableZ->isChecked());
             EXPECT_FALSE(r.f().cbEnableZ->isEnabled());
             // The field is disabled, but setting it from code still changes it. The profile must
             // nevertheless keep its width of 300 and, after the next line, both mirror flags off;
             // top right would otherwise turn both on.
             r.f().sbPageWidth->setValue(500);
             r.f().cwOrigin->SetCorner(2, 0);
         },
         [](DeviceProfile &p, Rig &) {
             EXPECT_EQ(p.Width, 300.0f);
             EXPECT_FALSE(p.MirrorX);
             EXPECT_FALSE(p.MirrorY);
         }},
        {"only UserOriginY stored: both are written",
         [](DeviceProfile &p) { p.Settings[QStringLiteral("UserOriginY")] = 12.5; },
         [](Rig &) {},
         [](DeviceProfile &p, Rig &) {
             // The two coordinates are stored as a pair: the missing X is added as 0 beside the Y
             // of 12.5.
             EXPECT_EQ(p.Settings.value(QStringLiteral("UserOriginX")).toDouble(), 0.0);
             EXPECT_EQ(p.Settings.value(QStringLiteral("UserOriginY")).toDouble(), 12.5);
         }},
        {"neither user origin key stored: none is written",
         [](DeviceProfile &) {}, [](Rig &) {},
         [](DeviceProfile &p, Rig &) {
             EXPECT_FALSE(p.Settings.contains(QStringLiteral("UserOriginX")));
             EXPECT_FALSE(p.Settings.contains(QStringLiteral("UserOriginY")));
         }},
        {"an unchanged finish position writes no finish key",
         [](DeviceProfile &) {}, [](Rig &) {},
         [](DeviceProfile &p, Rig &) {
             for (const char *key : {"EnableUserFinish", "UserFinishX", "UserFinishY"})
                 EXPECT_FALSE(p.Settings.contains(QLatin1String(key))) << key;
         }},
        {"a changed finish X writes both coordinates",
         [](DeviceProfile &) {}, [](Rig &r) { r.f().sbFinishPosX->setValue(20); },
         [](DeviceProfile &p, Rig &) {
             // Changing X alone is enough to store both coordinates, with Y at its unchanged 0.
             // The switch for the user finish is a separate key and is not created by it.
             EXPECT_EQ(p.Settings.value(QStringLiteral("UserFinishX")).toDouble(), 20.0);
             EXPECT_EQ(p.Settings.value(QStringLiteral("UserFinishY")).toDouble(), 0.0);
             EXPECT_FALSE(p.Settings.contains(QStringLiteral("EnableUserFinish")));
         }},
        {"a baud rate of no item stores the form's 115200",
         [](DeviceProfile &p) { p.Settings[QStringLiteral("BaudRate")] = 12345; },
         [](Rig &r) { EXPECT_EQ(r.f().cbBaudRate->currentText(), QStringLiteral("115,200")); },
         [](DeviceProfile &p, Rig &) { EXPECT_EQ(p.Settings.value(QStringLiteral("BaudRate")).toInt(), 115200); }},
        {"clustering: a present GCodeClustering wins over SmoothieClustering",
         [](DeviceProfile &p) {
             // The two keys contradict each other on purpose; with equal values the test could not
             // tell which one the form had read.
             p.Settings[QStringLiteral("SmoothieClustering")] = true;
             p.Settings[QStringLiteral("GCodeClustering")] = false;
         },
         [](Rig &r) { EXPECT_FALSE(r.f().cbEnableGCodeClustering->isChecked()); },
         [](DeviceProfile &p, Rig &) { EXPECT_FALSE(p.Settings.value(QStringLiteral("GCodeClustering")).toBool()); }},
        {"the S maximum goes through the protocol",
         [](DeviceProfile &) {}, [](Rig &r) { r.f().sbSValueMax->setValue(255); },
         [](DeviceProfile &p, Rig &r) {
             // The maximum has two homes that must agree after OK: the profile's S_Scale and the
             // live protocol, which is asked directly in the next line.
             EXPECT_EQ(p.Settings.value(QStringLiteral("S_Scale")).toDouble(), 255.0);
             EXPECT_EQ(r.dialog->protocol->GetSMax(), 255.0f);
         }},
        {"simulation percentages are stored as factors",
         [](DeviceProfile &) {}, [](Rig &r) {
             EXPECT_EQ(r.f().sbGlobalSpeedScale->value(), 100.0);
             r.f().sbGlobalSpeedScale->setValue(150);
             r.f().cbWhiteSkip->setChecked(true);
             r.f().sbWhiteSkip->setValue(800);
         },
         [](DeviceProfile &p, Rig &) {
             // The form shows percent, the profile holds a factor: 150 / 100 = 1.5.
             EXPECT_NEAR(p.Settings.value(QStringLiteral("Sim_GlobalFactor")).toDouble(), 1.5, 1e-6);
             EXPECT_TRUE(p.Settings.value(QStringLiteral("Sim_FastWhiteScan")).toBool());
             EXPECT_EQ(p.Settings.value(QStringLiteral("Sim_FastWhiteScanSpeed")).toDouble(), 800.0);
             // One speed box feeds two keys, so a change to how it is stored has to keep both in
             // step.
             EXPECT_EQ(p.Settings.value(QStringLiteral("SkipWhiteSpeed")).toDouble(), 800.0);
         }},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        DeviceProfile p = Profile(QStringLiteral("GRBL"));
        c.before(p);
        // The plain pointers are brought to one type by the conditional and owned by the
        // unique_ptr at once. The protocol is declared before the rig and so outlives the dialog
        // that uses it.
        std::unique_ptr<Protocol> protocol(i == 0 ? new UnlistedGrbl : MakeProtocol(QStringLiteral("GRBL")).release());
        Rig rig(p, protocol.get());
        c.act(rig);
        rig.Ok();
        c.check(p, rig);
    }
}

TEST(DeviceSettingsDialog, InchesShowAndStoreMillimetres)
{
    Answers answers;
    // Has to be in force before the rig is built, since the fill converts to display units. The
    // width of 254 mm gives exactly 10 in.
    ScopedUnits inches(2);
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    p.Width = 254;
    Rig rig(p, grbl.get());
    EXPECT_NEAR(rig.f().sbPageWidth->value(), 10.0, 1e-9);
    EXPECT_EQ(rig.f().sbPageWidth->suffix(), DistanceUnitLabel);
    rig.Ok();
    // Untouched values come back exactly, though 200 mm shows as 7.874 in.
    EXPECT_EQ(p.Width, 254.0f);
    // Converting the shown number back would give 7.874 * 25.4 = 199.9996, so OK has to keep the
    // original of a field the user did not touch.
    EXPECT_EQ(p.Height, 200.0f);
}

TEST(DeviceSettingsDialog, OverwriteBoxOfAControllerThatCannotListFiles)
{
    Answers answers;
    auto trocen = MakeProtocol(QStringLiteral("Trocen-AWC"));
    ASSERT_TRUE(trocen);
    ASSERT_TRUE(trocen->SupportsControllerFiles());
    DeviceProfile p = Profile(QStringLiteral("Trocen-AWC"), ConnKind_UDP);
    // Stored as true so that the tick proves the box is filled from the profile even though the
    // user cannot change it here.
    p.Settings[QStringLiteral("overwriteFileByDefault")] = true;
    Rig rig(p, trocen.get());
    QCheckBox *box = rig.f().cbOverwriteFileByDefault;
    EXPECT_TRUE(rig.Shown(box));
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->toolTip(), QStringLiteral("KerfXpert can't check for existing files in your machine's memory.\n"
                                             "As a result KerfXpert can't tell if it's overwriting a file."));
    rig.Cancel();
}

// The turn of the machine moves the corner; it always starts from the stored corner.
TEST(DeviceSettingsDialog, SwapXYTurnsTheCornerAndSwapsTheFields)
{
    Answers answers;
    struct Case
    {
        const char *name;
        // The corner before the turn, as the profile stores it: neither flag is bottom left, both
        // are top right, X alone is bottom right.
        bool mirrorX, mirrorY;
        const char *button; // null: Cancel
        int corner;         // after, as CornerOf gives it
        int portrait;       // -1: no value held
        bool checked;
    };
    // Clockwise the corner moves from bottom left (0) to top left (1), top right (11), bottom
    // right (10) and back. The portrait number remembers the corner from before the turn in a code
    // of its own: 0 bottom left, 3 top right, 4 bottom right.
    const QVector<Case> cases = {
        {"bottom-left, clockwise", false, false, "pbCW", 1, 0, true},
        {"bottom-left, counter-clockwise", false, false, "pbCCW", 10, 0, true},
        {"top-right, clockwise", true, true, "pbCW", 10, 3, true},
        {"top-right, counter-clockwise", true, true, "pbCCW", 1, 3, true},
        {"bottom-right, clockwise", true, false, "pbCW", 0, 4, true},
        {"original", false, false, "pbOrig", 0, -1, false},
        {"cancelled", true, true, nullptr, 11, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto grbl = MakeProtocol(QStringLiteral("GRBL"));
        DeviceProfile p = Profile(QStringLiteral("GRBL"));
        p.MirrorX = c.mirrorX;
        p.MirrorY = c.mirrorY;
        // Two different offsets, one negative, so that a swap of the fields cannot be mistaken for
        // untouched values.
        p.EnableProcessOffset = true;
        p.ProcessOffsetX = 5;
        p.ProcessOffsetY = -3;
        Rig rig(p, grbl.get());
        const QByteArray before = StoredForm(p);
        ChooseTurn(c.button);
        // The click opens the chooser, and its answer decides whether the tick stays: after a turn
        // it does, after "original" or Cancel the box is off again.
        rig.Click(rig.f().cbSwapXYOutput);
        EXPECT_EQ(rig.f().cbSwapXYOutput->isChecked(), c.checked);
        EXPECT_EQ(CornerOf(rig), c.corner);
        EXPECT_EQ(rig.f().sbPageWidth->value(), c.checked ? 200.0 : 300.0);
        EXPECT_EQ(rig.f().sbProcessOffsetX->value(), c.checked ? -3.0 : 5.0);
        // Held until OK: the profile has not changed yet.
        EXPECT_EQ(StoredForm(p), before);
        // The accessor gives 0 both for a remembered bottom left and when nothing is held. Whether
        // a value is held shows further down, by the presence of the key after OK.
        EXPECT_EQ(rig.dialog->PendingPortraitOrigin(), c.portrait < 0 ? 0 : c.portrait);
        rig.Ok();
        EXPECT_EQ(p.Settings.contains(QStringLiteral("PortraitDeviceOrigin")), c.portrait >= 0);
        if (c.portrait >= 0) {
            EXPECT_EQ(p.Settings.value(QStringLiteral("PortraitDeviceOrigin")).toInt(), c.portrait);
        }
        EXPECT_EQ(p.Settings.value(QStringLiteral("SwapXYOutput")).toBool(), c.checked);
        EXPECT_EQ(p.Width, c.checked ? 200.0f : 300.0f);
        // Takes the number from CornerOf apart: 10 and 11 are on the right, 1 and 11 at the top.
        EXPECT_EQ(p.MirrorX, c.corner >= 10);
        EXPECT_EQ(p.MirrorY, c.corner % 10 == 1);
    }
}

TEST(DeviceSettingsDialog, SwapOffRestoresTheRememberedCorner)
{
    Answers answers;
    struct Case
    {
        // The remembered corner as it stands in the settings; a null value stands for a profile
        // without the key.
        QJsonValue stored;
        int corner;
    };
    // Both 2 and 3 lead to top right. An unknown number such as 7 is treated like a missing one
    // and gives bottom left.
    for (const Case &c : {Case{3, 11}, Case{2, 11}, Case{1, 1}, Case{4, 10}, Case{7, 0}, Case{QJsonValue(), 0}}) {
        SCOPED_TRACE(c.stored.toInt());
        auto grbl = MakeProtocol(QStringLiteral("GRBL"));
        DeviceProfile p = Profile(QStringLiteral("GRBL"));
        p.Settings[QStringLiteral("SwapXYOutput")] = true;
        if (!c.stored.isNull())
            p.Settings[QStringLiteral("PortraitDeviceOrigin")] = c.stored;
        // The dialog thus opens at bottom right, corner 10, so that a result of 0, 1 or 11 shows
        // that the corner was really moved.
        p.MirrorX = true; // what the turn left
        Rig rig(p, grbl.get());
        EXPECT_TRUE(rig.f().cbSwapXYOutput->isChecked());
        // No chooser answer is prepared: switching the swap off goes straight to the remembered
        // corner. The width and height fields change places as well, so the height becomes the 300
        // that was the width.
        rig.Click(rig.f().cbSwapXYOutput);
        EXPECT_FALSE(rig.f().cbSwapXYOutput->isChecked());
        EXPECT_EQ(CornerOf(rig), c.corner);
        EXPECT_EQ(rig.f().sbPageHeight->value(), 300.0);
        rig.Ok();
        EXPECT_FALSE(p.Settings.value(QStringLiteral("SwapXYOutput")).toBool());
        // Reading an absent key gives an undefined JSON value, which is not equal to a null one,
        // hence the conversion. The remembered corner itself stays in the profile after the swap
        // is switched off.
        EXPECT_EQ(p.Settings.value(QStringLiteral("PortraitDeviceOrigin")), c.stored.isNull() ? QJsonValue(QJsonValue::Undefined) : c.stored);
    }
}

TEST(DeviceSettingsDialog, SwapTwiceAndRangesThatCutValues)
{
    Answers answers;
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    // The sides differ so that the finish X of 500 fits the width but not the height of 300;
    // swapped into Y, it gets cut.
    p.Width = 500;
    p.Height = 300;
    p.Settings[QStringLiteral("UserFinishX")] = 500.0;
    p.Settings[QStringLiteral("UserOriginX")] = 7.0;
    p.IsGCode = true;
    Rig rig(p, grbl.get());
    // Clicking another corner first does not change where the turn starts.
    rig.Click(rig.f().cwOrigin->rb_UR);
    ChooseTurn("pbCW");
    rig.Click(rig.f().cbSwapXYOutput);
    // Top left is one clockwise step from the stored bottom left. Had the turn started from the
    // corner just clicked, top right, the result would be 10.
    EXPECT_EQ(CornerOf(rig), 1);
    EXPECT_EQ(rig.f().sbFinishPosY->value(), 300.0); // 500 cut to the Y range
    EXPECT_EQ(rig.f().sbFinishPosX->value(), 0.0);
    // The user origin is held in the dialog as a pair; the swap moves the 7 from index 0 to index
    // 1, and the second swap brings it back to X for the store.
    EXPECT_EQ(rig.dialog->UserOrigin[1], 7.0f);
    rig.Click(rig.f().cbSwapXYOutput);
    EXPECT_EQ(rig.f().sbPageWidth->value(), 500.0);
    EXPECT_EQ(rig.f().sbPageHeight->value(), 300.0);
    // Bottom left comes from the corner remembered at the first swap, not from the top right
    // clicked before it.
    EXPECT_EQ(CornerOf(rig), 0);
    rig.Ok();
    EXPECT_EQ(p.Settings.value(QStringLiteral("UserOriginX")).toDouble(), 7.0);
    EXPECT_EQ(p.Settings.value(QStringLiteral("PortraitDeviceOrigin")).toInt(), 0);
}

// Whatever the user did in the dialog, Cancel leaves the record as it was, to the byte.
TEST(DeviceSettingsDialog, CancelLeavesTheProfileUntouched)
{
    Answers answers;
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    p.Checklist = QStringLiteral("Water on");
    p.ReverseIntervals = {{100.0f, 0.1f, 0.0f}};
    p.Settings[QStringLiteral("S_Scale")] = 1000.0;
    // Taken after the profile is complete and before the dialog opens, so anything the dialog
    // writes early or fails to hold back shows in the comparison at the end.
    const QByteArray before = StoredForm(p);
    const QString folder = kxtest::MakeTempFolder("devset-cancel");
    const QString file = folder + QStringLiteral("/in.kxso");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"ScanOffsets":[{"Speed":50,"LineShift":0.1,"StartAdjust":0},{"Speed":80}]})");
    }
    Rig rig(p, grbl.get());
    // Replaces the file dialog, so the import below gets the prepared file without a window to
    // answer.
    rig.dialog->chooseFile = [&](const QString &, FileDialogMode) { return file; };
    Ui_DeviceSettingsDialog &f = rig.f();
    f.sbPageWidth->setValue(444);
    rig.Click(f.cwOrigin->rb_UR);
    rig.Click(f.cbChecklist);
    f.sbSValueMax->setValue(10);
    ChooseTurn("pbCCW");
    rig.Click(f.cbSwapXYOutput);
    kxtest::OnNextModalDialog<ChecklistEditDialog>([](ChecklistEditDialog *d) {
        d->teChecklist->setPlainText(QStringLiteral("Air on"));
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(f.pbChecklist, Qt::LeftButton);
    // The accepted text waits in the dialog; the profile gets it with the dialog's own OK, which
    // this test does not press.
    EXPECT_EQ(rig.dialog->PendingChecklist(), QStringLiteral("Air on"));
    EnterRow(300, 0.5, 0);
    QTest::mouseClick(f.pbAddOffset, Qt::LeftButton);
    answers.yesNo = {true};
    QTest::mouseClick(f.pbImportOffsets, Qt::LeftButton);
    // The import replaces the list: the profile's row and the one just entered give way to the two
    // from the file. Appending would give four.
    EXPECT_EQ(rig.dialog->ScanOffsets.size(), 2);
    rig.Cancel();
    EXPECT_EQ(StoredForm(p), before);
    // The profile is not the only thing to protect: the live protocol must also still report the
    // maximum of 1000, not the 10 typed into the form.
    EXPECT_EQ(grbl->GetSMax(), 1000.0f);
}

TEST(DeviceSettingsDialog, OffsetRowsStaySortedOnePerSpeed)
{
    Answers answers;
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    Rig rig(p, grbl.get());
    Ui_DeviceSettingsDialog &f = rig.f();
    // Entered out of order on purpose. The shift is derived from the speed, 300 giving 0.300, so
    // the second column shows that whole rows were sorted and not just the speeds.
    for (double speed : {300.0, 100.0, 200.0}) {
        EnterRow(speed, speed / 1000.0, 0);
        QTest::mouseClick(f.pbAddOffset, Qt::LeftButton);
    }
    EXPECT_EQ(Column(f.twScanOffset, 0), (QStringList{"100.0", "200.0", "300.0"}));
    EXPECT_EQ(Column(f.twScanOffset, 1), (QStringList{"0.100", "0.200", "0.300"}));
    // A row of an existing speed replaces it.
    EnterRow(200, 0.25, 1);
    QTest::mouseClick(f.pbAddOffset, Qt::LeftButton);
    EXPECT_EQ(Column(f.twScanOffset, 1), (QStringList{"0.100", "0.250", "0.300"}));
    // Editing 100 into 200 leaves one row of 200 with the edited values.
    QTreeWidgetItem *first = f.twScanOffset->topLevelItem(0);
    kxtest::OnNextModalDialog<ReverseIntervalItemEntry>([](ReverseIntervalItemEntry *e) {
        EXPECT_EQ(e->sbSpeed->value(), 100.0);
        e->sbSpeed->setValue(200);
        e->sbStartOffset->setValue(-2);
        QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Taken before the clicks, because accepting the edit refills the table and the item may no
    // longer exist afterwards.
    const QRect at = f.twScanOffset->visualItemRect(first);
    // An item view accepts a double click on the item that was pressed before, so a plain click on
    // the same spot comes first. The script for the entry is already set up, as the double click
    // opens it.
    QTest::mouseClick(f.twScanOffset->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(f.twScanOffset->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(Column(f.twScanOffset, 0), (QStringList{"200.0", "300.0"}));
    // The 0.100 comes from the edited row, which kept its shift; the 0.250 of the former 200 row
    // is gone. The edit therefore wins over the row whose speed it takes.
    EXPECT_EQ(Column(f.twScanOffset, 1), (QStringList{"0.100", "0.300"}));
    EXPECT_EQ(Column(f.twScanOffset, 2), (QStringList{"-2.000", "0.000"}));
    // Delete is there only with a selection (the refill dropped it).
    EXPECT_FALSE(f.pbDeleteOffset->isEnabled());
    // Selects the second row, 300, so that the row left after Delete is the edited 200.
    QTest::mouseClick(f.twScanOffset->viewport(), Qt::LeftButton, {},
                      f.twScanOffset->visualItemRect(f.twScanOffset->topLevelItem(1)).center());
    EXPECT_TRUE(f.pbDeleteOffset->isEnabled());
    QTest::mouseClick(f.pbDeleteOffset, Qt::LeftButton);
    EXPECT_EQ(Column(f.twScanOffset, 0), QStringList{"200.0"});
    // The switch for the compensation is stored apart from the rows; both are checked after OK.
    rig.Click(f.cbEnableReverseInterval);
    rig.Ok();
    ASSERT_EQ(p.ReverseIntervals.size(), 1);
    EXPECT_EQ(p.ReverseIntervals[0].Speed, 200.0f);
    EXPECT_FLOAT_EQ(p.ReverseIntervals[0].StartAdjust, -2.0f);
    EXPECT_TRUE(p.ReverseIntervalCompensation);
}

TEST(DeviceSettingsDialog, LargeOffsetWarningOnlyForInches)
{
    struct Case
    {
        // As the cases use them, 0 is millimetres, 2 is inches with inches per second, and 4 is
        // inches with speeds in mm/s.
        int units;
        double speed, shift; // display units
        // Button 0 lets the row in, 1 keeps it out, and 2, used after the loop, lets it in and
        // stops the question. The list is empty where no question may come.
        QList<int> answer;   // of the three-way box
        bool asked, added;
    };
    // Inches with mm/s: a 0.5 mm shift at 100 mm/s is 0.005 mm per mm/s, above 0.004;
    // 0.3 mm is not. Millimetres never ask.
    const QVector<Case> cases = {
        {4, 100, 0.5 / 25.4, {1}, true, false},
        {4, 100, 0.5 / 25.4, {0}, true, true},
        {4, 100, 0.3 / 25.4, {}, false, true},
        {0, 100, 0.5, {}, false, true},
        {4, 0, 0.1 / 25.4, {1}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shift);
        Answers answers;
        answers.threeWay = c.answer;
        ScopedUnits units(c.units);
        auto grbl = MakeProtocol(QStringLiteral("GRBL"));
        DeviceProfile p = Profile(QStringLiteral("GRBL"));
        Rig rig(p, grbl.get());
        // The shift is typed in display units: 0.5 mm is given as 0.5 / 25.4, about 0.0197 in, and
        // converted back before the limit is applied. The case with speed 0 must ask as well, even
        // at 0.1 mm.
        EnterRow(c.speed, c.shift, 0);
        QTest::mouseClick(rig.f().pbAddOffset, Qt::LeftButton);
        EXPECT_EQ(answers.asked.contains(QStringLiteral("Large offset entered")), c.asked);
        EXPECT_EQ(rig.dialog->ScanOffsets.size(), c.added ? 1 : 0);
        rig.Cancel();
    }
    // "Don't show this again." lets the row in and asks no more in this run.
    Answers answers;
    answers.threeWay = {2};
    ScopedUnits inches(2);
    // This row is in millimetres whatever the display units are: 0.5 / 100 = 0.005 is above the
    // limit.
    const ReverseInterval large{100.0f, 0.5f, 0.0f};
    EXPECT_TRUE(DeviceSettingsDialog::WarnLargeOffset(nullptr, large));
    // The second call gets no prepared answer and must not need one; the count of one question
    // below confirms it.
    EXPECT_TRUE(DeviceSettingsDialog::WarnLargeOffset(nullptr, large));
    EXPECT_EQ(answers.asked.size(), 1);
    // The flag is static and outlives the dialogs, so it is put back; otherwise a later test in
    // the same run would wait for a warning that does not come.
    DeviceSettingsDialog::ShowLargeOffsetWarning = true;
}

TEST(DeviceSettingsDialog, TableShowsDisplayUnits)
{
    Answers answers;
    for (int units : {0, 2}) {
        ScopedUnits shown(units);
        auto grbl = MakeProtocol(QStringLiteral("GRBL"));
        DeviceProfile p = Profile(QStringLiteral("GRBL"));
        // In inches, 254 mm/s reads 10.0 and 0.25 mm reads 0.25 / 25.4 = 0.00984. Shifts get five
        // decimals there and three in millimetres.
        p.ReverseIntervals = {{254.0f, 0.25f, 0.0f}};
        Rig rig(p, grbl.get());
        EXPECT_EQ(Column(rig.f().twScanOffset, 1), QStringList{units == 0 ? "0.250" : "0.00984"});
        EXPECT_EQ(Column(rig.f().twScanOffset, 0), QStringList{units == 0 ? "254.0" : "10.0"});
        rig.Cancel();
    }
}

TEST(DeviceSettingsDialog, OffsetsExportAndImportAsKxso)
{
    Answers answers;
    const QString folder = kxtest::MakeTempFolder("devset-kxso");
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    Rig rig(p, grbl.get());
    QString chosen;
    int asked = 0;
    // Captures by reference: each later assignment to the path decides which file the next click
    // on Import or Export works with, and the counter shows whether a file was asked for at all.
    rig.dialog->chooseFile = [&](const QString &, FileDialogMode) {
        ++asked;
        return chosen;
    };
    Ui_DeviceSettingsDialog &f = rig.f();
    // Nothing to export: no file is asked for.
    QTest::mouseClick(f.pbExportOffsets, Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    // Entered with the higher speed first; the file must hold the rows sorted, which is why the
    // first row read back is the one of 50.
    EnterRow(150, 0.2, -0.5);
    QTest::mouseClick(f.pbAddOffset, Qt::LeftButton);
    EnterRow(50, 0.05, 0);
    QTest::mouseClick(f.pbAddOffset, Qt::LeftButton);
    chosen = folder + QStringLiteral("/shop.kxso");
    QTest::mouseClick(f.pbExportOffsets, Qt::LeftButton);
    const QByteArray written = kxtest::ReadFileBytes(chosen);
    QVector<ReverseInterval> rows;
    QString error;
    ASSERT_TRUE(ScanOffsetFile::Read(written, rows, &error)) << written.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Speed, 50.0f);
    EXPECT_FLOAT_EQ(rows[1].StartAdjust, -0.5f);
    // An export that cannot be written says so and leaves nothing behind.
    chosen = folder + QStringLiteral("/missing/shop.kxso");
    QTest::mouseClick(f.pbExportOffsets, Qt::LeftButton);
    EXPECT_TRUE(answers.asked.last().startsWith(QStringLiteral("Export Scanning Offsets: The scanning offsets could not be written")))
        << answers.asked.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(chosen));

    // Bad files are refused with a message, ask nothing and change nothing.
    struct Bad { const char *name; QByteArray bytes; };
    // Covers the stages at which a file can fail: not JSON, no list under the key, a list with an
    // impossible speed, and sheer size, here 2 << 20 = 2,097,152 bytes of blanks.
    for (const Bad &b : {Bad{"empty", ""}, Bad{"garbage", "\x01\x02 not json"}, Bad{"no key", R"({"Rows":[]})"},
                         Bad{"no list", R"({"ScanOffsets":3})"}, Bad{"absurd", R"({"ScanOffsets":[{"Speed":-1}]})"},
                         Bad{"huge", QByteArray(2 << 20, ' ')}}) {
        SCOPED_TRACE(b.name);
        chosen = folder + QStringLiteral("/%1.kxso").arg(QLatin1String(b.name));
        QFile out(chosen);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(b.bytes);
        out.close();
        // Cleared per file, so that a count of one means exactly one message and no question about
        // replacing the list.
        answers.asked.clear();
        QTest::mouseClick(f.pbImportOffsets, Qt::LeftButton);
        ASSERT_EQ(answers.asked.size(), 1);
        EXPECT_TRUE(answers.asked[0].startsWith(QStringLiteral("Import Scanning Offsets: ")));
        EXPECT_TRUE(answers.asked[0].contains(QStringLiteral("was not imported")));
        EXPECT_EQ(rig.dialog->ScanOffsets.size(), 2);
    }
    chosen = folder + QStringLiteral("/none.kxso");
    answers.asked.clear();
    QTest::mouseClick(f.pbImportOffsets, Qt::LeftButton);
    EXPECT_EQ(answers.asked.size(), 1); // could not be opened
    EXPECT_EQ(rig.dialog->ScanOffsets.size(), 2);

    // A good file over a list asks first; No keeps the list, Yes replaces it.
    chosen = folder + QStringLiteral("/empty.kxso");
    // An empty list is a valid file, unlike a file without the list. Importing it over existing
    // rows clears them, once the question is answered with Yes.
    QFile empty(chosen);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write(R"({"ScanOffsets":[]})");
    empty.close();
    answers.yesNo = {false};
    QTest::mouseClick(f.pbImportOffsets, Qt::LeftButton);
    EXPECT_EQ(rig.dialog->ScanOffsets.size(), 2);
    answers.yesNo = {true};
    QTest::mouseClick(f.pbImportOffsets, Qt::LeftButton);
    EXPECT_TRUE(rig.dialog->ScanOffsets.isEmpty());
    EXPECT_EQ(f.twScanOffset->topLevelItemCount(), 0);
    // Into an empty list nothing is asked.
    chosen = folder + QStringLiteral("/shop.kxso");
    answers.asked.clear();
    QTest::mouseClick(f.pbImportOffsets, Qt::LeftButton);
    EXPECT_TRUE(answers.asked.isEmpty());
    // Closes the circle: the rows exported at the start come back sorted from the file and reach
    // the profile with OK.
    EXPECT_EQ(Column(f.twScanOffset, 0), (QStringList{"50.0", "150.0"}));
    rig.Ok();
    EXPECT_EQ(p.ReverseIntervals.size(), 2);
}

TEST(DeviceSettingsDialog, ChecklistIsWrittenOnlyWithOk)
{
    Answers answers;
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    p.Checklist = QStringLiteral("Water");
    Rig rig(p, grbl.get());
    // Opens the editor through its button and types over the whole old text. The answer is set up
    // before the click, and the text is captured by copy so the script does not depend on the
    // caller's string.
    auto edit = [&rig](const QString &text, bool ok) {
        kxtest::OnNextModalDialog<ChecklistEditDialog>([text, ok](ChecklistEditDialog *d) {
            d->teChecklist->selectAll();
            QTest::keyClicks(d->teChecklist, text);
            QTest::mouseClick(d->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        QTest::mouseClick(rig.f().pbChecklist, Qt::LeftButton);
    };
    edit(QStringLiteral("Water, air"), false);
    EXPECT_EQ(rig.dialog->PendingChecklist(), QStringLiteral("Water"));
    edit(QStringLiteral("Water, air"), true);
    // OK in the checklist editor is not OK in the device dialog: the new text is pending, while
    // the profile still holds the old one.
    EXPECT_EQ(p.Checklist, QStringLiteral("Water"));
    // The second edit starts from the first one's text.
    kxtest::OnNextModalDialog<ChecklistEditDialog>([](ChecklistEditDialog *d) {
        EXPECT_EQ(d->teChecklist->toPlainText(), QStringLiteral("Water, air"));
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(rig.f().pbChecklist, Qt::LeftButton);
    // The text and the switch are stored in different places: the text in the profile's own field,
    // the switch under the "Checklist" key of the settings.
    rig.Click(rig.f().cbChecklist);
    rig.Ok();
    EXPECT_EQ(p.Checklist, QStringLiteral("Water, air"));
    EXPECT_TRUE(p.Settings.value(QStringLiteral("Checklist")).toBool());
}

TEST(DeviceSettingsDialog, F1OpensTheDevicePageOfTheDocumentation)
{
    Answers answers;
    kxtest::UrlRecorder recorder;
    // Qt now passes https addresses to the recorder's "open" slot instead of starting a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    Rig rig(p, grbl.get());
    QTest::keyClick(rig.dialog.get(), Qt::Key_F1);
    // Removed before the first ASSERT, which could leave the test early and keep Qt pointing at a
    // recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_TRUE(recorder.urls[0].toString().endsWith(QStringLiteral("/DeviceSettings.html")));
    EXPECT_TRUE(rig.dialog->isVisible());
    rig.Cancel();
}

TEST(DeviceSettingsDialog, M7AirAssistOnlyAfterYes)
{
    Answers answers;
    auto grbl = MakeProtocol(QStringLiteral("GRBL"));
    DeviceProfile p = Profile(QStringLiteral("GRBL"));
    Rig rig(p, grbl.get());
    Ui_DeviceSettingsDialog &f = rig.f();
    EXPECT_TRUE(f.cbAirAssistM8->isChecked());
    // Without a prepared answer the question counts as No, and the choice has to jump back to M8
    // by itself.
    rig.Click(f.cbAirAssistM7); // the default answer: No
    EXPECT_TRUE(answers.asked.last().startsWith(QStringLiteral("Are you sure?: Support for the M7 command")));
    EXPECT_TRUE(f.cbAirAssistM8->isChecked());
    EXPECT_FALSE(f.cbAirAssistM7->isChecked());
    // The answer is queued before the second click, which asks the same question again; a refusal
    // earlier does not settle it for good.
    answers.yesNo = {true};
    rig.Click(f.cbAirAssistM7);
    EXPECT_TRUE(f.cbAirAssistM7->isChecked());
    rig.Ok();
    EXPECT_TRUE(p.Settings.value(QStringLiteral("AirAssistM7")).toBool());
}
