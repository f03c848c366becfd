// The Vantorex model chooser and the test-fire dialog on real widgets; the fire commands
// and macros are read back from the emulator's console.
#include "tests/ui/devices/VendorRig.h"

#include "tests/support/widgets/NextModalDialog.h"
#include "ui/devices/Vantorex2TestFire.h"
#include "ui/devices/VantorexChooserDialog.h"
#include "ui/machine/ConsoleMacro.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vendortest;

// A fresh dialog is built for each case, so a type chosen in one pass cannot leak into the next.
// The result code and the stored type are checked together: a model button must accept and leave
// its own type name, while Cancel must reject and leave the string empty.
TEST(VantorexChooser, EachModelButtonStoresItsTypeNameAndCancelNone)
{
    struct Case
    {
        // Object name of the button to look up and click; a null pointer selects the Cancel button
        // of the button box instead.
        const char *button;
        QString type;
    };
    const Case cases[] = {{"pbVantorex2", QStringLiteral("Vantorex 2 / Core")},
                          {"pbVantorexA4", QStringLiteral("Vantorex 1 A4")},
                          {"pbVantorexA3", QStringLiteral("Vantorex 1 A3")},
                          {nullptr, QString()}};
    for (const Case &c : cases) {
        VantorexChooserDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vantorex Quick Setup"));
        EXPECT_EQ(dialog.pbVantorexA4->text(), QStringLiteral("Vantorex 1 - A4"));
        // The click has to be arranged before exec(), which does not return until the dialog is
        // closed. Capturing the case by reference is enough because the callback runs inside this
        // same pass of the loop.
        kxtest::OnNextModalDialog<VantorexChooserDialog>([&c](VantorexChooserDialog *d) {
            if (c.button)
                QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(c.button)), Qt::LeftButton);
            else
                QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        const int result = dialog.exec();
        EXPECT_EQ(result, c.button ? QDialog::Accepted : QDialog::Rejected) << c.button;
        EXPECT_EQ(dialog.chosenType, c.type);
    }
}

// One dialog is taken through a whole firing session, and the emulator's FIRE lines are compared
// as a running log. The number given to FireOnce rises by one with each line expected: on 12.5, on
// 100, off, on 40, off, on 55, off make seven. An extra or missing command therefore shifts every
// later check.
TEST(VantorexTestFire, FiresOnlyOnClickAtTheChosenPowerAndStopsOnCloseAndUncheck)
{
    V2Rig rig;
    ASSERT_TRUE(rig.v2.IsConnected());
    auto dialog = std::make_unique<Vantorex2TestFire>();
    dialog->protocol = &rig.v2;
    dialog->deviceProfile = &rig.profile;
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    // The power alone fires nothing.
    dialog->sbLaserValue->setValue(12.5);
    // That nothing was sent can only be judged once the log has had time to settle; an immediate
    // look would pass even if a command were on its way.
    rig.Settled(600);
    EXPECT_TRUE(rig.Fire().isEmpty()) << rig.Fire().join(' ').toStdString();

    // The button is a toggle. Checking it sends the power already in the box, so the 12.5 set
    // earlier arrives now.
    QTest::mouseClick(dialog->pbFireLaser, Qt::LeftButton);
    EXPECT_EQ(dialog->pbFireLaser->text(), QStringLiteral("Laser FIRING"));
    EXPECT_EQ(rig.FireOnce(1), QStringList{QStringLiteral("FIRE on 12.5")});
    dialog->sbLaserValue->setValue(100.0);
    rig.FireOnce(2);
    // Zero power sends "fire off" but leaves the button checked, which is why setting 40 next
    // fires again without another click.
    dialog->sbLaserValue->setValue(0.0);
    EXPECT_EQ(rig.FireOnce(3), (QStringList{QStringLiteral("FIRE on 12.5"), QStringLiteral("FIRE on 100"),
                                       QStringLiteral("FIRE off")}));
    dialog->sbLaserValue->setValue(40.0);
    rig.FireOnce(4);
    QTest::mouseClick(dialog->pbFireLaser, Qt::LeftButton);
    EXPECT_EQ(dialog->pbFireLaser->text(), QStringLiteral("Laser off"));
    rig.FireOnce(5);
    dialog->sbLaserValue->setValue(55.0); // unchecked: nothing
    rig.Settled(600);
    // Skipping the first three entries leaves the fire at 40 and the stop from unchecking. Had the
    // change to 55 been sent while unchecked, a third entry would appear here. The 55 stays in the
    // box and is the power of the next click.
    EXPECT_EQ(rig.Fire().mid(3), (QStringList{QStringLiteral("FIRE on 40"), QStringLiteral("FIRE off")}));
    EXPECT_TRUE(dialog->lblStatus->isHidden());

    // Firing again, then the dialog closed: the machine is told to stop.
    QTest::mouseClick(dialog->pbFireLaser, Qt::LeftButton);
    rig.FireOnce(6);
    // The dialog is closed while the button is still checked, then destroyed before the log is
    // read, so the final "FIRE off" has to come from the closing itself.
    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    dialog.reset();
    const QStringList fire = rig.FireOnce(7);
    // Guards the index size - 2 below, which would be out of range on a shorter list.
    ASSERT_GE(fire.size(), 2);
    EXPECT_EQ(fire[fire.size() - 2], QStringLiteral("FIRE on 55"));
    EXPECT_EQ(fire.last(), QStringLiteral("FIRE off"));
}

// The power is held between 0 and 100 before it is written: 250 becomes "fire 100", and -3 ends up
// as "fire off", just like 0. Whole values carry no decimals, and each command ends with a line
// feed.
TEST(VantorexTestFire, CommandTextAndPowerLimits)
{
    EXPECT_EQ(Vantorex2TestFire::FireCommand(12.5f), QByteArray("fire 12.5\n"));
    EXPECT_EQ(Vantorex2TestFire::FireCommand(100.0f), QByteArray("fire 100\n"));
    EXPECT_EQ(Vantorex2TestFire::FireCommand(0.0f), QByteArray("fire off\n"));
    EXPECT_EQ(Vantorex2TestFire::FireCommand(250.0f), QByteArray("fire 100\n"));
    EXPECT_EQ(Vantorex2TestFire::FireCommand(-3.0f), QByteArray("fire off\n"));
}

TEST(VantorexTestFire, WithoutAMachineTheButtonShowsOffAndSaysWhy)
{
    Protocol_Vantorex2 unconnected;
    Vantorex2TestFire dialog;
    dialog.protocol = &unconnected;
    dialog.show();
    dialog.sbLaserValue->setValue(20.0);
    QTest::mouseClick(dialog.pbFireLaser, Qt::LeftButton);
    // The click alone would leave the toggle checked, so an unchecked button shows that the dialog
    // took the state back after the command was refused.
    EXPECT_FALSE(dialog.pbFireLaser->isChecked());
    EXPECT_EQ(dialog.pbFireLaser->text(), QStringLiteral("Laser off"));
    EXPECT_FALSE(dialog.lblStatus->isHidden());
    EXPECT_EQ(dialog.lblStatus->text(), QStringLiteral("The laser is not connected or is busy: it was not fired."));
}

// Button index and letter run in parallel: 0 is A, 1 is B and 6 is G. Each letter has a _Label and
// a _Content setting in the profile, and a caption without a usable label falls back to "Macro"
// plus the letter.
TEST(VantorexTestFire, MacrosShowTheirLabelsRunTheirTextAndAreEdited)
{
    V2Rig rig;
    ASSERT_TRUE(rig.v2.IsConnected());
    rig.profile.SetString("MacroA_Label", QStringLiteral("Corner"));
    rig.profile.SetString("MacroA_Content", QStringLiteral("G0 X7 Y8\n"));
    rig.profile.SetString("MacroB_Label", QStringLiteral("Empty"));
    rig.profile.SetString("MacroB_Content", QString());
    // Written straight into the settings map to get a number where a string is expected; the
    // caption must fall back to "MacroC", as it does for D, which has no setting at all.
    rig.profile.Settings[QStringLiteral("MacroC_Label")] = 5; // not a string
    auto dialog = std::make_unique<Vantorex2TestFire>();
    dialog->protocol = &rig.v2;
    dialog->deviceProfile = &rig.profile;
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_EQ(dialog->pbMacro[0]->text(), QStringLiteral("Corner"));
    EXPECT_EQ(dialog->pbMacro[2]->text(), QStringLiteral("MacroC"));
    EXPECT_EQ(dialog->pbMacro[3]->text(), QStringLiteral("MacroD"));
    EXPECT_EQ(dialog->pbMacro[3]->objectName(), QStringLiteral("pbMacroD"));

    // The count taken here separates lines executed earlier from those a macro causes; everything
    // from this index on belongs to the clicks below.
    const int before = ReadExecuted(rig.Settled(600)).size();
    QTest::mouseClick(dialog->pbMacro[1], Qt::LeftButton); // empty: nothing
    QTest::mouseClick(dialog->pbMacro[4], Qt::LeftButton); // missing: nothing
    rig.Settled(600);
    EXPECT_EQ(ReadExecuted(rig.emu.LogLines()).size(), before);
    QTest::mouseClick(dialog->pbMacro[0], Qt::LeftButton);
    const QVector<Executed> ran = ReadExecuted(rig.Settled());
    QStringList lines;
    for (const Executed &e : ran.mid(before))
        lines << e.line;
    // The streaming thread closes a command sequence with its own wait (M400).
    ASSERT_EQ(lines.filter(QStringLiteral("X7")), QStringList{QStringLiteral("G0 X7 Y8")});
    // The check above guarantees at least one new line, so this index exists. The first new line
    // is the macro's own move, and it must run with the laser off.
    EXPECT_DOUBLE_EQ(ran[before].x, 7.0);
    EXPECT_FALSE(ran[before].laser);

    // Right-click edits: an emptied caption keeps the old one, the text gains a line end.
    kxtest::OnNextModalDialog<ConsoleMacro>([](ConsoleMacro *m) {
        EXPECT_EQ(m->leButtonLabel->text(), QStringLiteral("Corner"));
        m->leButtonLabel->clear();
        m->teMacro->setPlainText(QStringLiteral("G0 X1"));
        QTest::mouseClick(m->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3));
    // sendEvent delivers the event directly, so the editor has been opened, filled in and closed
    // when it returns, and the profile can be read straight away. The same event object serves the
    // two later edits.
    QApplication::sendEvent(dialog->pbMacro[0], &menu);
    QString label, content;
    EXPECT_TRUE(rig.profile.GetString("MacroA_Label", label));
    EXPECT_TRUE(rig.profile.GetString("MacroA_Content", content));
    EXPECT_EQ(label, QStringLiteral("Corner"));
    EXPECT_EQ(content, QStringLiteral("G0 X1\n"));

    kxtest::OnNextModalDialog<ConsoleMacro>([](ConsoleMacro *m) {
        // No label was stored for G, so the editor starts from the fallback caption rather than a
        // blank field.
        EXPECT_EQ(m->leButtonLabel->text(), QStringLiteral("MacroG"));
        m->leButtonLabel->setText(QStringLiteral("Park"));
        m->teMacro->clear();
        QTest::mouseClick(m->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QApplication::sendEvent(dialog->pbMacro[6], &menu);
    EXPECT_EQ(dialog->pbMacro[6]->text(), QStringLiteral("Park"));
    EXPECT_TRUE(rig.profile.GetString("MacroG_Content", content));
    // The line end is added even to an emptied text, so what is stored is a single line feed and
    // not an empty string.
    EXPECT_EQ(content, QStringLiteral("\n"));

    // Cancelled: nothing changes.
    kxtest::OnNextModalDialog<ConsoleMacro>([](ConsoleMacro *m) {
        m->leButtonLabel->setText(QStringLiteral("Other"));
        QTest::mouseClick(m->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QApplication::sendEvent(dialog->pbMacro[6], &menu);
    EXPECT_EQ(dialog->pbMacro[6]->text(), QStringLiteral("Park"));
    dialog.reset();
    // The fire button was never touched in this test, and still destroying the dialog sends
    // exactly one stop.
    EXPECT_EQ(rig.FireOnce(1), QStringList{QStringLiteral("FIRE off")}) << "closing always stops firing";
}
