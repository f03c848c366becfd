// The settings page of a template-driven G-code device on real widgets: its keys, the block
// editors with their check and preview, flavour changes, what may not be stored, and an
// edited block in the next job streamed to the G-code emulator.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "ui/devicesettings/GenericGCodeConfig.h"
#include "ui/mainwindow/ThreeWayBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// Polls instead of sleeping: qWait runs the event loop in 10 ms slices, so timers, queued signals
// and paint events of the widgets under test go on while a test waits. The condition is called
// again and again, so it must be free of side effects. A timeout is not reported here; the caller
// has to check the returned bool.
bool WaitFor(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more after the loop, so a condition that turns true during the last slice still
    // counts as met.
    return done();
}

// The three-way question, shown as the real box and answered by a click on one button.
int asked = 0;
// Title and text of the last question, joined by "|", so that one comparison covers both.
QString askedText;
// Label of the button to press, compared with the button's whole text; it must be set before the
// question comes up.
QString clickOn;
// Stands in for the application's three-way handler, but still shows the real box, so its wording
// and buttons are exercised too. The answer goes back to the page exactly as the box returns it.
int ClickThreeWay(const QString &title, const QString &text, const QString &a, const QString &b,
                  const QString &c, int defaultIndex)
{
    ++asked;
    askedText = title + QLatin1Char('|') + text;
    // The click has to be arranged before the box opens, because the call below returns only with
    // the answer. A label that matches no button means that no click is made.
    kxtest::OnNextModalDialog<QMessageBox>([](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            if (button->text() == clickOn)
                QTest::mouseClick(button, Qt::LeftButton);
    });
    // The handler's arguments are passed on unchanged, the default button included.
    return ShowThreeWayBox(title, text, a, b, c, defaultIndex);
}

// Installs the clicking handler for the length of one block and starts the count at zero.
// Questions are counted from the construction on, so the cases create it after their typing and
// just before the flavour change.
struct ThreeWayScope
{
    explicit ThreeWayScope(const char *answer)
    {
        asked = 0;
        askedText.clear();
        clickOn = QLatin1String(answer);
        SetAskThreeWayHandler(&ClickThreeWay);
    }
    // The handler is global state; taking it out here keeps one case's answer from leaking into
    // the next.
    ~ThreeWayScope() { SetAskThreeWayHandler(nullptr); }
};

// A page filled from a "Custom GCode" device of a flavour.
struct PageRig
{
    // The order matters: the profile is complete before the protocol reads it, and the page has
    // its device and protocol before LoadSettings fills the editors from them. The flavour is
    // written after the settings, so the flavour argument wins over a "GCodeFlavor" key in them.
    explicit PageRig(const QJsonObject &settings = {}, const char *flavor = "grbl")
    {
        profile.Settings = settings;
        profile.Settings[QStringLiteral("GCodeFlavor")] = QLatin1String(flavor);
        protocol.SetDeviceProfile(&profile);
        protocol.LoadDeviceSettings();
        page.device = &profile;
        page.protocol = &protocol;
        page.show();
        // Focus events reach a widget only in the active window, and the editors fill and empty
        // themselves on focus. Without the activation, the focus cases would see nothing happen.
        QApplication::setActiveWindow(&page);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
        // Comes after the window is active, so that the editors are filled on a page that is
        // already on screen.
        page.LoadSettings();
        QApplication::processEvents(); // the new editors show
    }
    // Finds an editor by its block key: "home" looks up the object "block_home". The example and
    // error labels follow the same scheme with their own prefixes.
    QPlainTextEdit *Editor(const char *name)
    {
        return page.findChild<QPlainTextEdit *>(QStringLiteral("block_") + QLatin1String(name));
    }
    QLabel *Example(const char *name)
    {
        return page.findChild<QLabel *>(QStringLiteral("example_") + QLatin1String(name));
    }
    QLabel *Error(const char *name)
    {
        return page.findChild<QLabel *>(QStringLiteral("error_") + QLatin1String(name));
    }
    // Cuts the six characters of "block_" off each object name, so "block_tool_on" gives
    // "tool_on". The list keeps the order in which findChildren delivers the editors, and the
    // first test compares that order as well.
    QStringList EditorNames()
    {
        QStringList names;
        for (QPlainTextEdit *e : page.findChildren<QPlainTextEdit *>())
            names << e->objectName().mid(6);
        return names;
    }
    // Replaces a block's text by typing, as the user does, and waits for its check.
    void Type(const char *name, const QString &text)
    {
        QPlainTextEdit *e = Editor(name);
        e->setFocus();
        // Focus fills an empty editor with the default text, so the content must be selected and
        // deleted before typing; otherwise the new text would be added to the default.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // Return goes between lines only: "M7\nM8\nM9" is typed with two Returns and leaves no
            // empty line at the end.
            if (i > 0)
                QTest::keyClick(e, Qt::Key_Return);
            QTest::keyClicks(e, lines[i]);
        }
    }
    // Types and then returns only when the example and error labels reflect the new text. Use Type
    // alone where the labels do not matter.
    void TypeAndCheck(const char *name, const QString &text)
    {
        Type(name, text);
        // The check follows the last keystroke, once the page's timer has run out.
        auto *timer = page.findChild<QTimer *>(QStringLiteral("checkTimer"));
        // The timer must be running straight after the last key. This shows that typing started a
        // check; without it, a timer that never ran would pass for a finished one in the wait
        // below.
        EXPECT_TRUE(timer && timer->isActive());
        EXPECT_TRUE(WaitFor([&] { return !timer->isActive(); }));
    }
    // Moves the focus to the comment field, which gives the editor its focus-out. That is the
    // moment at which an unchanged default is taken out of the editor again.
    void LeaveEditor() { page.findChild<QLineEdit *>(QStringLiteral("txtCommentChars"))->setFocus(); }
    QComboBox *Flavor() { return page.findChild<QComboBox *>(QStringLiteral("cmbFlavor")); }

    // Members are destroyed in reverse order: the page goes first, then the protocol, then the
    // profile. The page holds pointers to both others and the protocol is given one to the
    // profile, so keep this order.
    DeviceProfile profile;
    Protocol_GCode_Generic protocol;
    GenericGCodeConfig page;
};

} // namespace

// One round trip: fill the page from stored settings, change two controls by hand, save, and
// compare the keys. The input mixes good values with a wrong type, a stray character, a missing
// key and a block equal to its default.
TEST(GenericGCodePage, FillsFromTheDeviceAndStoresItsKeys)
{
    PageRig rig({{"DwellIsMilliseconds", true}, {"VariableLaserPower", true}, {"EnableQPulse", "yes"},
                 {"CommentChars", "()x"}, {"SuppressComments", true},
                 {"GCodeBlocks", QJsonObject{{"home", "$H"}, {"tool_on", "M3"}}}});
    auto *flavor = rig.Flavor();
    // Fatal, because the item checks below rely on this number of rows.
    ASSERT_EQ(flavor->count(), 6);
    EXPECT_EQ(flavor->currentText(), QStringLiteral("GRBL"));
    EXPECT_EQ(flavor->itemText(5), QStringLiteral("LinuxCNC"));
    // The item data is a number of its own, not the row: row 2 carries 3. Code that needs the
    // flavour must read the data, not the index.
    EXPECT_EQ(flavor->itemData(2).toInt(), 3);
    EXPECT_EQ(rig.page.findChild<QComboBox *>(QStringLiteral("cmbDwellUnits"))->currentText(),
              QStringLiteral("milliseconds"));
    EXPECT_TRUE(rig.page.findChild<QCheckBox *>(QStringLiteral("cbVarLaserPower"))->isChecked());
    EXPECT_FALSE(rig.page.findChild<QCheckBox *>(QStringLiteral("cbEnableQPulse"))->isChecked()); // mistyped
    EXPECT_FALSE(rig.page.findChild<QCheckBox *>(QStringLiteral("cbToolStateAuto"))->isChecked()); // missing
    // The stored "()x" loses its "x" when the page is filled, not only when the user types.
    EXPECT_EQ(rig.page.findChild<QLineEdit *>(QStringLiteral("txtCommentChars"))->text(), QStringLiteral("()"));
    EXPECT_TRUE(rig.page.findChild<QCheckBox *>(QStringLiteral("cbSuppressComments"))->isChecked());
    // Names and order of the block editors; a block added, removed or moved on the page has to be
    // changed here as well.
    EXPECT_EQ(rig.EditorNames(),
              (QStringList{"home", "focus_z", "start_user", "end_user", "tool_on", "tool_off", "fire_on",
                           "fire_off", "pierce", "dwell", "air_on", "air_off", "op_start", "move_cut",
                           "raster", "move_rapid", "safe_rapid", "abort", "pause", "resume", "end_cmd",
                           "get_pos"}));
    EXPECT_EQ(rig.Editor("tool_on")->toPlainText(), QStringLiteral("M3"));

    // Index 0 is the choice that is stored as DwellIsMilliseconds = false, as the check after the
    // save shows.
    rig.page.findChild<QComboBox *>(QStringLiteral("cmbDwellUnits"))->setCurrentIndex(0);
    QTest::mouseClick(rig.page.findChild<QCheckBox *>(QStringLiteral("cbToolStateAuto")), Qt::LeftButton);
    // An empty string means that nothing speaks against storing; any other text is the reason for
    // refusing.
    EXPECT_EQ(rig.page.StoreRefusal(), QString());
    rig.page.SaveSettings();
    const QJsonObject &s = rig.profile.Settings;
    EXPECT_EQ(s.value("GCodeFlavor").toString(), QStringLiteral("grbl"));
    // Compared as a QJsonValue and not through toBool(): a missing key or a value of another type
    // would also read as false there, and the test would not notice.
    EXPECT_EQ(s.value("DwellIsMilliseconds"), QJsonValue(false));
    EXPECT_EQ(s.value("ToolStateIsAutomatic"), QJsonValue(true));
    EXPECT_EQ(s.value("VariableLaserPower"), QJsonValue(true));
    // The mistyped "yes" has been replaced by a real boolean, so saving repairs the stored type.
    EXPECT_EQ(s.value("EnableQPulse"), QJsonValue(false));
    EXPECT_EQ(s.value("CommentChars"), QJsonValue("()"));
    EXPECT_EQ(s.value("SuppressComments"), QJsonValue(true));
    EXPECT_EQ(s.value("GCodeBlocks").toObject(), (QJsonObject{{"tool_on", "M3"}})); // "$H" is GRBL's own
}

// Each case is a short user session on a page of its own. The name of the case is put into the
// failure trace, so a failing check tells which session it belongs to.
TEST(GenericGCodePage, BlockEditors)
{
    const struct
    {
        const char *what;
        std::function<void(PageRig &)> run;
    } cases[] = {
        {"a block at its default is an empty editor showing the default",
         [](PageRig &rig) {
             EXPECT_TRUE(rig.Editor("home")->toPlainText().isEmpty());
             // The default lives in the placeholder, not in the text. That is how the page tells
             // "not customised" from a block that was typed in.
             EXPECT_EQ(rig.Editor("home")->placeholderText(), QStringLiteral("$H"));
             EXPECT_EQ(rig.Editor("move_cut")->placeholderText(),
                       QStringLiteral("G1 [X]{x}[Y]{y}[Z]{z}[A]{rot}[S]{power}[F]{speed}"));
         }},
        {"focus fills an empty editor with the default and leaving it unchanged empties it",
         [](PageRig &rig) {
             rig.Editor("home")->setFocus();
             EXPECT_EQ(rig.Editor("home")->toPlainText(), QStringLiteral("$H"));
             rig.LeaveEditor();
             EXPECT_TRUE(rig.Editor("home")->toPlainText().isEmpty());
             rig.page.SaveSettings();
             // toObject() gives an empty object for a missing key too, so this holds whether the
             // page writes an empty object or no key at all.
             EXPECT_TRUE(rig.profile.Settings.value("GCodeBlocks").toObject().isEmpty());
         }},
        {"one changed character keeps the whole text as a custom block",
         [](PageRig &rig) {
             rig.Editor("pierce")->setFocus();
             // Focus has put the default into the editor with the cursor at its end, so one
             // Backspace takes exactly the last character.
             QTest::keyClick(rig.Editor("pierce"), Qt::Key_Backspace); // the "4" of the last "M4"
             QTest::keyClicks(rig.Editor("pierce"), QStringLiteral("3"));
             rig.LeaveEditor();
             // What is stored is the whole block, the five untouched lines included, and not a
             // difference from the default.
             rig.page.SaveSettings();
             EXPECT_EQ(rig.profile.Settings.value("GCodeBlocks").toObject(),
                       (QJsonObject{{"pierce", "M3\nG1 F100 S{power}\nG4 P{dwell}\nG1 S0\nG0\nM3"}}));
         }},
        {"the comment field keeps only comment characters",
         [](PageRig &rig) {
             auto *field = rig.page.findChild<QLineEdit *>(QStringLiteral("txtCommentChars"));
             // Pairs of typed and kept text: in "a;" the letter is dropped and ";" stays, while
             // "(;" and "#" pass unchanged.
             for (auto [typed, kept] : {std::pair<const char *, const char *>{"a;", ";"}, {"(;", "(;"}, {"#", "#"}}) {
                 field->clear();
                 field->setFocus();
                 QTest::keyClicks(field, QLatin1String(typed));
                 EXPECT_EQ(field->text(), QLatin1String(kept)) << typed;
             }
             // "#" alone opens a comment that runs to the end of the line: suppressed, it goes.
             QTest::mouseClick(rig.page.findChild<QCheckBox *>(QStringLiteral("cbSuppressComments")), Qt::LeftButton);
             // The "%" does not close the comment, so "M5" goes with it. What is left is "M2 "
             // with the blank that stood before the "#", hence the space before the closing break.
             rig.TypeAndCheck("end_cmd", QStringLiteral("M2 #done% M5"));
             EXPECT_EQ(rig.Example("end_cmd")->text(), QStringLiteral("<b>Example:</b><br/> M2 <br/>"));
         }},
        {"a flavour change with no customised block asks nothing",
         [](PageRig &rig) {
             // A wrongly asked question would be answered and counted here, so the test fails on
             // the count instead of waiting on an open box.
             ThreeWayScope scope("Keep");
             rig.Flavor()->setCurrentIndex(4); // Marlin
             EXPECT_EQ(asked, 0);
             EXPECT_EQ(rig.Editor("tool_on")->placeholderText(), QStringLiteral("M106 S{power} ;tool on"));
         }},
        {"Abort keeps the flavour and the editors",
         [](PageRig &rig) {
             // Makes air_on differ from its default, which is what brings up the question on the
             // flavour change.
             rig.TypeAndCheck("air_on", QStringLiteral("M7"));
             ThreeWayScope scope("Abort");
             rig.Flavor()->setCurrentIndex(3); // Smoothie
             EXPECT_EQ(asked, 1);
             // The question lists the changed blocks by the names shown to the user, here "Air
             // On", and not by their keys.
             EXPECT_EQ(askedText, QStringLiteral("Overwrite GCode Blocks?|The following blocks have changes.\n"
                                                 "What would you like to do?\n\nAir On\n"));
             // The combo box had already moved to row 3 when the question came, so Abort has to
             // set it back.
             EXPECT_EQ(rig.Flavor()->currentText(), QStringLiteral("GRBL"));
             EXPECT_EQ(rig.Editor("air_on")->toPlainText(), QStringLiteral("M7"));
             // Still GRBL's default: the placeholders of the untouched blocks must not have
             // changed either.
             EXPECT_EQ(rig.Editor("fire_on")->placeholderText(), QStringLiteral("M3\nG1 F100 S{power}"));
         }},
        {"Overwrite leaves every editor empty with the new flavour's defaults",
         [](PageRig &rig) {
             rig.TypeAndCheck("air_on", QStringLiteral("M7"));
             ThreeWayScope scope("Overwrite");
             rig.Flavor()->setCurrentIndex(3);
             EXPECT_EQ(asked, 1);
             // Goes through all editors, so the "M7" typed before must be gone as well.
             for (QPlainTextEdit *e : rig.page.findChildren<QPlainTextEdit *>())
                 EXPECT_TRUE(e->toPlainText().isEmpty()) << e->objectName().toStdString();
             EXPECT_EQ(rig.Editor("air_on")->placeholderText(), QStringLiteral("M106"));
             EXPECT_EQ(rig.Editor("fire_on")->placeholderText(), QStringLiteral("fire {power}"));
         }},
        {"Keep carries the blocks the editors show as changed over the new defaults",
         [](PageRig &rig) {
             rig.TypeAndCheck("air_on", QStringLiteral("M7"));
             ThreeWayScope scope("Keep");
             // GRBL's air_on was changed, so the question appears and is answered with Keep; "M7"
             // then stands as text over Marlin's default.
             rig.Flavor()->setCurrentIndex(4); // Marlin
             EXPECT_EQ(rig.Editor("air_on")->toPlainText(), QStringLiteral("M7"));
             // GRBL's "M4", the default of the old flavour only, is a change under Marlin's.
             rig.TypeAndCheck("tool_on", QStringLiteral("M4"));
             rig.LeaveEditor();
             rig.page.SaveSettings();
             EXPECT_EQ(rig.profile.Settings.value("GCodeFlavor").toString(), QStringLiteral("marlin"));
             // Both blocks are stored because each differs from the default of the flavour now
             // selected. "M4" under GRBL would have counted as unchanged.
             EXPECT_EQ(rig.profile.Settings.value("GCodeBlocks").toObject(),
                       (QJsonObject{{"air_on", "M7"}, {"tool_on", "M4"}}));
         }},
        {"an editor is as tall as its lines and two more",
         [](PageRig &rig) {
             QPlainTextEdit *e = rig.Editor("op_start");
             const int spacing = e->fontMetrics().lineSpacing();
             // Typed without waiting for the check: the height has to follow the text at once, not
             // the timer.
             rig.Type("op_start", QStringLiteral("M7\nM8\nM9"));
             // Three lines give 4 line spacings, and the six-line placeholder below gives 7.
             // Minimum and maximum are equal, so the layout can neither stretch nor squeeze the
             // editor.
             EXPECT_EQ(e->maximumHeight(), 4 * spacing);
             EXPECT_EQ(e->minimumHeight(), 4 * spacing);
             EXPECT_EQ(rig.Editor("pierce")->maximumHeight(), 7 * spacing); // by its 6-line placeholder
         }},
        {"the example is computed with x 10 and y 20",
         [](PageRig &rig) {
             // isVisibleTo asks whether the label would show along with the page, so the result
             // does not depend on the state of the window itself.
             EXPECT_TRUE(rig.Example("move_rapid")->isVisibleTo(&rig.page));
             EXPECT_EQ(rig.Example("move_rapid")->text(), QStringLiteral("<b>Example:</b><br/> G0 X10Y20Z40A30<br/>"));
             rig.TypeAndCheck("move_rapid", QStringLiteral("G0 X{x} Y{y}"));
             // Only the two variables in the text are replaced, and the blank between the words is
             // kept. The default above also shows the sample values 40 for z and 30 for the
             // rotation.
             EXPECT_EQ(rig.Example("move_rapid")->text(), QStringLiteral("<b>Example:</b><br/> G0 X10 Y20<br/>"));
             EXPECT_FALSE(rig.Error("move_rapid")->isVisibleTo(&rig.page));
         }},
        {"a template error shows in red and hides the example",
         [](PageRig &rig) {
             // The brace is never closed, which is an error in the template itself, before any
             // G-code comes out of it.
             rig.TypeAndCheck("move_rapid", QStringLiteral("G0 X{x"));
             QLabel *error = rig.Error("move_rapid");
             EXPECT_TRUE(error->isVisibleTo(&rig.page));
             // Compared by its beginning only, so the message may go on with details.
             EXPECT_TRUE(error->text().startsWith(QStringLiteral("Failed to close variable"))) << error->text().toStdString();
             EXPECT_EQ(error->styleSheet(), QStringLiteral("QLabel { color : red; }"));
             EXPECT_FALSE(rig.Example("move_rapid")->isVisibleTo(&rig.page));
         }},
    };
    // The display units are global; they are set here so that the result does not depend on a test
    // that ran earlier.
    SetDisplayUnits(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, so that typed blocks, a changed flavour or stored settings do
        // not reach the next one.
        PageRig rig;
        c.run(rig);
    }
}

// Runs one block text per row and compares the beginning of the refusal. The same kind of line can
// be fine in one block and refused in another: "G0 X0 Y0" may stand in start_user, while "G0 X100"
// in op_start is refused because it moves the machine.
TEST(GenericGCodePage, BlocksThatMayNotBeStoredAreRefusedWithTheReason)
{
    const struct
    {
        // The block's key, as used in the object names; the refusal names the block by its title
        // instead, such as "Cut Move" for move_cut.
        const char *block;
        // Typed key by key, so "M8 \\x18" enters the backslash, the x and the two digits as four
        // characters. The refusal shows that the page judges the byte they stand for.
        const char *text;
        const char *refusal; // empty: may be stored
    } cases[] = {
        {"move_cut", "G1 [X]{x}[Y]{y}[S]{power}[F]{speed}", ""},
        {"start_user", "$H\nG0 X0 Y0", ""},
        {"move_cut", "G1 X{oops}", "The block \"Cut Move\" does not parse: Unknown variable provided: {oops}"},
        {"op_start", "G0 X100", "The block \"Layer Start\" cannot be stored: it moves the machine (\"G0 X100\")"},
        {"move_rapid", "G0 X{x} S{power}", "The block \"Rapid Move\" cannot be stored: it switches the laser on"},
        {"tool_off", "M5\nG91", "The block \"Tool Off\" cannot be stored: it sets the units or the distance mode (\"G91\")"},
        {"move_cut", "G{x}", "The block \"Cut Move\" cannot be stored: a value stands where it is not the number of a word"},
        {"air_on", "M8 \\x18", "The block \"Air On\" cannot be stored: it sends the control byte \\x18"},
    };
    SetDisplayUnits(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A second customised block that may be stored is there from the start. The refusal must
        // name the block just typed and not this one.
        PageRig rig({{"GCodeBlocks", QJsonObject{{"end_user", "M5"}}}});
        rig.TypeAndCheck(c.block, QString::fromUtf8(c.text));
        rig.LeaveEditor();
        const QString refusal = rig.page.StoreRefusal();
        // Rows with an empty refusal end here; their error label is not looked at.
        if (!*c.refusal) {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        // The page says so under the block as well.
        EXPECT_TRUE(rig.Error(c.block)->isVisibleTo(&rig.page));
    }
}

// On Marlin an Air On of M106 fires the laser while the laser blocks drive it with M106 on
// fan 0, and is the air fan once they drive it with M3/M4.
TEST(GenericGCodePage, MarlinsFanIsRefusedAsAirOnlyWhileItIsTheLaser)
{
    // Starts with Marlin's own blocks, whose tool_on is "M106 S{power} ;tool on", so M106 drives
    // the laser.
    PageRig rig({}, "marlin");
    rig.TypeAndCheck("air_on", QStringLiteral("M106 S255"));
    rig.LeaveEditor();
    EXPECT_TRUE(rig.page.StoreRefusal().startsWith(
        QStringLiteral("The block \"Air On\" cannot be stored: it switches the laser on or sets its power "
                       "(\"M106 S255\"): this device's laser blocks drive the laser with M106 on fan 0")))
        << rig.page.StoreRefusal().toStdString();
    EXPECT_TRUE(rig.Error("air_on")->isVisibleTo(&rig.page));
    // From here on the laser blocks are moved to M3 one by one while air_on stays as it is. Its
    // verdict has to be worked out again whenever another block changes.
    rig.TypeAndCheck("tool_on", QStringLiteral("M3 S{power}"));
    rig.TypeAndCheck("raster", QStringLiteral("M3 S{power}\nG1 [X]{x}[Y]{y}[F]{speed}"));
    EXPECT_TRUE(rig.Error("air_on")->isVisibleTo(&rig.page)) << "Fire On still drives the laser with M106";
    // The last laser block that used M106. After it the same "M106 S255" is an ordinary fan
    // command and may be stored.
    rig.TypeAndCheck("fire_on", QStringLiteral("M3 S{power}"));
    rig.LeaveEditor();
    EXPECT_EQ(rig.page.StoreRefusal(), QString());
    EXPECT_FALSE(rig.Error("air_on")->isVisibleTo(&rig.page)) << "the air block's note went with the cause";
}

// LoadSettings is not called here, so the editors hold nothing from the device. A save that took
// them at face value would wipe the stored "M3".
TEST(GenericGCodePage, AnUnfilledPageStoresNothing)
{
    DeviceProfile profile;
    profile.Settings[QStringLiteral("GCodeBlocks")] = QJsonObject{{"tool_on", "M3"}};
    Protocol_GCode_Generic protocol;
    protocol.SetDeviceProfile(&profile);
    GenericGCodeConfig page;
    page.device = &profile;
    page.protocol = &protocol;
    EXPECT_EQ(page.StoreRefusal(), QString());
    page.SaveSettings(); // the host accepts without having shown the page
    EXPECT_EQ(profile.Settings.value("GCodeBlocks").toObject(), (QJsonObject{{"tool_on", "M3"}}));
    // No key is added either: the save has to leave the settings alone as a whole, not just the
    // blocks.
    EXPECT_FALSE(profile.Settings.contains(QStringLiteral("CommentChars")));
}

// A block can reach the profile without passing the page's check. It has to show up as stored,
// with its error visible before anything is typed, so that the user can mend it; the default must
// not take its place.
TEST(GenericGCodePage, AStoredBlockThatDoesNotParseStaysEditable)
{
    PageRig rig({{"GCodeBlocks", QJsonObject{{"air_on", "M8 {nope}"}}}});
    ASSERT_NE(rig.Editor("air_on"), nullptr);
    EXPECT_EQ(rig.Editor("air_on")->toPlainText(), QStringLiteral("M8 {nope}"));
    EXPECT_TRUE(rig.Error("air_on")->isVisibleTo(&rig.page));
    // Storing stays blocked until the text parses, even though the user has not touched it.
    EXPECT_TRUE(rig.page.StoreRefusal().startsWith(QStringLiteral("The block \"Air On\" does not parse")));
}

namespace {

// Answers yes to whatever is asked while the device connects and the job is sent, so no box holds
// up the test.
bool Yes(const QString &, const QString &, bool, bool)
{
    return true;
}

} // namespace

// Follows an edit all the way: typed, previewed, stored, written into a generated job, sent over
// the serial connection and found in the emulator's log.
TEST(GenericGCodePage, AnEditedBlockIsPreviewedAndUsedInTheNextJob)
{
    SetDisplayUnits(0);
    kxtest::GcodeEmulatorProcess emu(QStringLiteral("grbl"));
    Connection_Serial_Async serial; // outlives the rig's protocol and its thread
    // No flavour is passed, so the rig takes "grbl", the same as the emulator.
    PageRig rig({{"EnableDTR", true}, {"AllowComms", true}, {"EnableUserFinish", true},
                 {"UserFinishX", 0.0}, {"UserFinishY", 0.0}});
    rig.profile.HomeOnStartup = false;
    rig.profile.Width = 300;
    rig.profile.Height = 200;

    // The tool block becomes GRBL's constant power, the layer block switches the mist on.
    rig.Editor("tool_on")->setFocus();
    EXPECT_EQ(rig.Editor("tool_on")->toPlainText(), QStringLiteral("M4"));
    rig.TypeAndCheck("tool_on", QStringLiteral("M3 ; constant"));
    // The comment stays in the preview because SuppressComments is not among the rig's settings.
    EXPECT_EQ(rig.Example("tool_on")->text(), QStringLiteral("<b>Example:</b><br/> M3 ; constant<br/>"));
    rig.TypeAndCheck("op_start", QStringLiteral("M7"));
    EXPECT_EQ(rig.Example("op_start")->text(), QStringLiteral("<b>Example:</b><br/> M7<br/>"));
    rig.LeaveEditor();
    ASSERT_EQ(rig.page.StoreRefusal(), QString());
    // Must come before GenerateCuts, which is called on the same protocol and has to work with the
    // stored blocks.
    rig.page.SaveSettings();
    EXPECT_EQ(rig.profile.Settings.value("GCodeBlocks").toObject(),
              (QJsonObject{{"tool_on", "M3 ; constant"}, {"op_start", "M7"}}));

    // The next job: a square, streamed line for line to the controller.
    CutSetting layer;
    layer.name = QStringLiteral("C00");
    layer.Primary().type = CutType_Cut;
    layer.Primary().speed = 10.0f;
    layer.Primary().maxPower = 50.0f;
    layer.Primary().numPasses = 1;
    layer.Primary().runBlower = false;
    auto *square = new PathShape;
    // A closed square with sides of 10, starting at (10, 10); the first side runs to X20, which is
    // the move looked for below.
    square->AddLine({10, 10}, {20, 10});
    square->AddLine({20, 10}, {20, 20});
    square->AddLine({20, 20}, {10, 20});
    square->AddLine({10, 20}, {10, 10});
    square->cutSetting = &layer;
    CutPlan plan;
    plan.output.push_back(square);
    JobOptions options;
    options.startFrom = 2;
    QByteArray text;
    ASSERT_TRUE(rig.protocol.GenerateCuts(&plan, options, text, false));
    // The layer block comes before the tool block, and the comment is sent as typed. Speed 10
    // becomes F600 (10 × 60, per second to per minute) and power 50 becomes S500. Y is left out
    // because the first side keeps Y at 10.
    EXPECT_TRUE(text.contains(";Layer C00\nM7\nM3 ; constant\nG1 X20S500F600\n")) << text.toStdString();

    serial.SetPortOrIds(emu.port());
    rig.protocol.SetConnection(&serial);
    SetAskYesNoHandler(&Yes);
    ASSERT_TRUE(rig.protocol.Connect());
    // Connect only starts the link; the controller's greeting is handled in the event loop, so the
    // state is awaited.
    ASSERT_TRUE(WaitFor([&] { return rig.protocol.IsConnected(); }, 5000));
    QThread::msleep(300);
    ASSERT_EQ(rig.protocol.SendJob(text, false, false), 0);
    // Takes the log lines that start with "L " and strips that mark; what remains is the line as
    // sent, then " | " and the state the emulator reports. The log is read anew on each call.
    auto executed = [&] {
        QStringList out;
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("L ")))
                out << l.mid(2);
        return out;
    };
    // M2 as the last line marks the end of the job. The emptiness test has to come first, since
    // last() must not be called on an empty list.
    EXPECT_TRUE(WaitFor([&] { return !executed().isEmpty() && executed().last().startsWith(QLatin1String("M2 ")); }, 10000));
    SetAskYesNoHandler(nullptr);
    const QStringList lines = executed();
    // indexOf matches the expression against the whole string, so the trailing ".*" is needed to
    // take in the state after the bar.
    const int m3 = lines.indexOf(QRegularExpression(QStringLiteral("^M3 ; constant \\|.*")));
    // Must be at least 1 and not just found: the line before it is read next, and -1 would mean
    // that the tool block never arrived.
    ASSERT_GE(m3, 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[m3 - 1].startsWith(QLatin1String("M7 |")));
    // The cut runs with the beam on at the square's corners.
    EXPECT_TRUE(lines[m3 + 1].startsWith(QLatin1String("G1 X20S500F600 | X20.000 Y10.000 laser=on")))
        << lines[m3 + 1].toStdString();
}
