// Axis calibration: a requested and a measured distance give the step value, which the
// emulated GRBL and Ruida then hold.
#include "tests/ui/devicesettings/ControllerSettingsRig.h"

#include "ui/devicesettings/CalibrateAxis.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace ctlset;

namespace {

// Ctrl+A selects the old number first, so that the typed text replaces it instead of being
// inserted into it. No Return follows: the checks right after a call rely on the dialog following
// the keystrokes.
void TypeDistance(QDoubleSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// Takes the rows in the order shown, so that one comparison covers their texts, their order and
// their number. The placeholder row of an empty change list counts as a row too.
QStringList Lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// The same current value of 80 goes through both kinds of step value. Steps per unit grow when the
// axis fell short: 80 * 200 / 199.5 = 80.2005. Lengths per step shrink instead: 80 * 199.5 / 200 =
// 79.8.
TEST(CalibrateAxis, StepsPerUnitAndLengthsPerStepFromTheDistances)
{
    // Stands before the dialogs because it brings the preferences in which they look up their
    // units, last axis and distances.
    Home home;
    Protocol_GRBL grbl;   // steps per unit
    Protocol_Ruida ruida; // lengths per step
    const QMap<QString, qint32> axes{{QStringLiteral("X"), 100}, {QStringLiteral("Y"), 101}, {QStringLiteral("Z"), 102}};
    // X alone gets a label; the header check for Z below depends on Z having none.
    const QMap<QString, QString> labels{{QStringLiteral("X"), QStringLiteral("X steps")}};
    const MachineSettingValues values{{100, 80.0}, {101, 80.0}, {102, 400.0}};
    for (auto [protocol, shown] : {std::pair<Protocol *, const char *>{&grbl, "80.2005"}, {&ruida, "79.8"}}) {
        CalibrateAxis d(values, axes, labels, protocol);
        EXPECT_EQ(d.cbAxis->currentText(), QStringLiteral("X"));
        EXPECT_EQ(d.dsReqDist->value(), 200.0);
        EXPECT_EQ(d.lblCurStepsHeader->text(), QStringLiteral("Current X steps"));
        EXPECT_EQ(Lines(d.listChanges), QStringList{"No Current Calibration Changes"});
        EXPECT_FALSE(d.pbWrite->isEnabled());
        TypeDistance(d.dsActDist, QStringLiteral("199.5"));
        EXPECT_EQ(d.lblNewSteps->text(), QLatin1String(shown));
        EXPECT_EQ(Lines(d.listChanges), QStringList{QStringLiteral("X: 80 -> %1").arg(QLatin1String(shown))});
        EXPECT_TRUE(d.pbWrite->isEnabled());
        // Back to equal distances: nothing queued.
        TypeDistance(d.dsActDist, QStringLiteral("200"));
        EXPECT_EQ(Lines(d.listChanges), QStringList{"No Current Calibration Changes"});
        // Z starts at 25 mm; an axis without a label gets an empty one.
        d.cbAxis->setFocus();
        // End jumps to the last entry. A QMap is ordered by key, so the entries are X, Y, Z and
        // the last one is Z.
        QTest::keyClick(d.cbAxis, Qt::Key_End);
        EXPECT_EQ(d.cbAxis->currentText(), QStringLiteral("Z"));
        EXPECT_EQ(d.dsReqDist->value(), 25.0);
        EXPECT_EQ(d.dsActDist->value(), 25.0);
        EXPECT_EQ(d.lblNewStepsHeader->text(), QStringLiteral("New "));
        Click(d.pbCancel);
        // What the dialog remembers lives in the preferences. Without this reset the Ruida pass
        // could open on the axis and distances the GRBL pass left, and the checks for X and 200 at
        // its start would fail.
        home.prefs.CalibAxisValues.clear();
        home.prefs.CalibAxisName = QStringLiteral("X");
    }
    // In inches the distances start at 8, and 1 for Z.
    home.prefs.SetUnits(2);
    CalibrateAxis d(values, axes, labels, &grbl);
    EXPECT_EQ(d.dsReqDist->value(), 8.0);
    d.cbAxis->setCurrentIndex(2);
    EXPECT_EQ(d.dsReqDist->value(), 1.0);
}

// Two axes are queued in one dialog and written with a single press. X becomes 80 * 200 / 199.5 =
// 80.2005 and Y becomes 80 * 100 / 101 = 79.2079.
TEST(CalibrateAxis, GrblHoldsTheNewStepsOfTwoAxesWrittenInOneGo)
{
    Home home;
    GrblRig rig;
    ASSERT_TRUE(rig.protocol.IsConnected());
    auto editor = OpenEditor(&rig.protocol);
    ASSERT_TRUE(editor->pbCalibrate->isVisible());
    QStringList seen;
    // Has to be set up before the click on Calibrate: the dialog is modal, so that click returns
    // once the dialog has closed. That is also why the script can fill a local list by reference.
    kxtest::OnNextModalDialog<CalibrateAxis>([&seen](CalibrateAxis *d) {
        for (int i = 0; i < d->cbAxis->count(); ++i)
            seen << d->cbAxis->itemText(i);
        TypeDistance(d->dsActDist, QStringLiteral("199.5"));
        // Moves on from X to Y. The change of X stays queued, as the list read further down shows
        // both rows.
        d->cbAxis->setFocus();
        QTest::keyClick(d->cbAxis, Qt::Key_Down);
        TypeDistance(d->dsReqDist, QStringLiteral("100"));
        TypeDistance(d->dsActDist, QStringLiteral("101"));
        seen << Lines(d->listChanges);
        Click(d->pbWrite);
    });
    Click(editor->pbCalibrate);
    EXPECT_EQ(seen, (QStringList{"X", "Y", "Z", "X: 80 -> 80.2005", "Y: 80 -> 79.2079"}));
    // The controller gets six decimals while the dialog shows six significant digits:
    // 80.2005012... is sent as 80.200501 and 79.2079207... as 79.207921.
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")), (QStringList{"SET $100=80.200501", "SET $101=79.207921"}));
    // The editor read the controller again: it holds the new steps.
    EXPECT_EQ(Status(*editor), QStringLiteral("New step values written: X, Y"));
    EXPECT_NEAR(editor->Values().value(100).toDouble(), 80.2005, 1e-4);
    EXPECT_NEAR(editor->Values().value(101).toDouble(), 79.2079, 1e-4);
    // The editor rounds to three decimals, so 80.200501 reads 80.201.
    EXPECT_EQ(Shown(*editor, 100), QStringLiteral("80.201"));
    // The backup before the write holds the old steps.
    ASSERT_EQ(home.Backups().size(), 1);
    QFile f(home.BackupFolder() + QLatin1Char('/') + home.Backups()[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The newline in the pattern ends the number, so that a new value such as 80.2005 cannot pass
    // for the old 80.
    EXPECT_TRUE(f.readAll().contains("\"Value\": 80\n"));

    // Opened again: the axis last chosen and its distance; Cancel writes nothing.
    QString axis;
    double requested = 0, measured = 0;
    kxtest::OnNextModalDialog<CalibrateAxis>([&](CalibrateAxis *d) {
        axis = d->cbAxis->currentText();
        requested = d->dsReqDist->value();
        measured = d->dsActDist->value();
        Click(d->pbCancel);
    });
    Click(editor->pbCalibrate);
    EXPECT_EQ(axis, QStringLiteral("Y"));
    EXPECT_EQ(requested, 100.0);
    // The measured distance starts equal to the requested one, not at the 101 typed last time, so
    // the reopened dialog begins without a correction.
    EXPECT_EQ(measured, 100.0);
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")).size(), 2);
    EXPECT_EQ(home.Backups().size(), 1);
}

// Register 0021 holds 5000, which the editor shows as 0.005, a factor of one million. The new
// length is 0.005 * 199.5 / 200 = 0.0049875. Register 0031 starts with the same value and must
// keep it.
TEST(CalibrateAxis, RuidaHoldsTheNewStepLength)
{
    Home home;
    RuidaRig rig({QStringLiteral("0021=5000"), QStringLiteral("0031=5000")});
    ASSERT_TRUE(rig.emu.Ready());
    ASSERT_TRUE(rig.connected);
    auto editor = OpenEditor(&rig.ruida);
    ASSERT_EQ(Status(*editor), QStringLiteral("Controller settings read successfully"));
    ASSERT_TRUE(editor->pbCalibrate->isVisible());
    QString shown, header;
    kxtest::OnNextModalDialog<CalibrateAxis>([&](CalibrateAxis *d) {
        d->cbAxis->setCurrentIndex(d->cbAxis->findText(QStringLiteral("X")));
        header = d->lblCurStepsHeader->text();
        TypeDistance(d->dsReqDist, QStringLiteral("200"));
        TypeDistance(d->dsActDist, QStringLiteral("199.5"));
        shown = d->lblNewSteps->text();
        Click(d->pbWrite);
    });
    Click(editor->pbCalibrate);
    EXPECT_EQ(header, QStringLiteral("Current Step length (um)"));
    EXPECT_EQ(shown, QStringLiteral("0.0049875"));
    // Registers hold whole numbers: 4987.5 goes out as 4987, with the fraction dropped. The editor
    // then reads back 0.004987 and not the 0.0049875 the dialog showed, which the narrow tolerance
    // below can tell apart.
    EXPECT_TRUE(rig.Writes().contains(QStringLiteral("WRITE 0021 4987"))) << rig.Writes().join(' ').toStdString();
    EXPECT_EQ(Status(*editor), QStringLiteral("New step values written: X"));
    EXPECT_NEAR(editor->Values().value(0x0021).toDouble(), 0.004987, 1e-9);
    EXPECT_EQ(editor->Values().value(0x0031).toDouble(), 0.005);
    EXPECT_EQ(home.Backups().size(), 1);
}
