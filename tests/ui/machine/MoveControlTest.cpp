// The move panel and the machine control on real widgets against the G-code emulator.
#include "tests/ui/machine/MachineRig.h"
#include "CoreGui/laser/Protocol_Dummy.h"
#include "ui/machine/StoredCoordinatesEditor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace machinetest;

namespace {

// The X and Y words of the first executed G1 line, as the emulator saw them.
bool MoveWords(const QStringList &lines, QString &x, QString &y, QString *s = nullptr)
{
    // Needs both X and Y, so a fire-on line such as G1 F100 S5 is passed over. F and S are
    // optional: a line L G1 X10 Y0 F100 S0 gives x 10, y 0 and s 0.
    static const QRegularExpression re(QStringLiteral("^L G1\\s+X(\\S+) Y(\\S+)(?: F\\S+)?(?: S(\\S+))?"));
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = re.match(l);
        if (m.hasMatch()) {
            x = m.captured(1);
            y = m.captured(2);
            // A line without an S word leaves an empty string here, which differs from the text 0.
            if (s)
                *s = m.captured(3);
            return true;
        }
    }
    // Without a match x, y and s keep what they held, so callers check the result first.
    return false;
}

bool HasLine(const QStringList &lines, const QString &start)
{
    for (const QString &l : lines)
        if (l.startsWith(start))
            return true;
    return false;
}

// Compares only the start of each line, so a caller can leave off values it does not care about,
// such as the power after S.
int CountLines(const QStringList &lines, const QString &start)
{
    int n = 0;
    for (const QString &l : lines)
        n += l.startsWith(start);
    return n;
}

// A controller that reports where it is but refuses every move.
class RefusingProtocol : public Protocol_Dummy
{
public:
    // Only the position is overridden; moves fall through to the base class. The position 5, 6
    // differs from the empty display, so a label filled from it would be noticed.
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        x = 5, y = 6, z = 0, u = 0;
        return true;
    }
};

// Records the moves it is given; knows the head's position when asked to.
class RecordingProtocol : public Protocol_Dummy
{
public:
    // On false the outputs are left unwritten, as the caller may not use them.
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        if (!knowsPosition)
            return false;
        x = px, y = py, z = 0, u = 0;
        return true;
    }
    // Accepts and stores each move but leaves px and py alone, so the reported position stays the
    // one the test chose.
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override
    {
        moves.push_back({x, y, speed, power, absolute});
        return true;
    }
    struct Move
    {
        float x, y, speed, power;
        bool absolute;
    };
    bool knowsPosition = true;
    float px = 0, py = 0;
    std::vector<Move> moves;
};

} // namespace

// The rows run in order on one rig and their steps add up, so a row added or changed also changes
// the totals checked at the end.
TEST(MoveControl, JogButtonsScaleTheStepByTheModifiersHeld)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    // Drops the lines of the connection, so the first NewLines in the loop holds only the first
    // click.
    rig.Skip();

    struct Case
    {
        QPushButton *button;
        Qt::KeyboardModifiers mods;
        const char *x, *y;
    };
    // From a step of 10, Ctrl gives a fifth, Ctrl with Shift a tenth, Shift five times and Alt a
    // fiftieth. Alt with Shift gives 50, the same as Shift alone. The values are text because they
    // are compared with the words the emulator logged.
    const Case cases[] = {
        {rig.panel->pbJogXPos, Qt::NoModifier, "10", "0"},
        {rig.panel->pbJogXPos, Qt::ControlModifier, "2", "0"},
        {rig.panel->pbJogXPos, Qt::ControlModifier | Qt::ShiftModifier, "1", "0"},
        {rig.panel->pbJogXPos, Qt::ShiftModifier, "50", "0"},
        {rig.panel->pbJogXPos, Qt::AltModifier, "0.2", "0"},
        {rig.panel->pbJogXPos, Qt::AltModifier | Qt::ShiftModifier, "50", "0"},
        {rig.panel->pbJogYNeg, Qt::ControlModifier, "0", "-2"},
        {rig.panel->pbJogXNeg, Qt::NoModifier, "-10", "0"},
    };
    for (const Case &c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton, c.mods);
        QString x, y;
        // NewLines also moves the log position on, so each pass sees only the line of its own
        // click. The assert stops the test before unset words are compared.
        ASSERT_TRUE(MoveWords(rig.NewLines(), x, y)) << c.x;
        EXPECT_EQ(x, QLatin1String(c.x));
        EXPECT_EQ(y, QLatin1String(c.y));
    }
    // 10 + 2 + 1 + 50 + 0.2 + 50 - 10 from X 0; the display follows the moves taken.
    EXPECT_EQ(rig.panel->lblXPos->text(), QStringLiteral("X: 103.20"));
    EXPECT_EQ(rig.panel->lblYPos->text(), QStringLiteral("Y: -2.00"));
    // The sum holds a step of 0.2, which has no exact binary form, so the marker is compared with
    // a tolerance.
    EXPECT_NEAR(rig.marker.x, 103.2, 1e-3);
}

TEST(MoveControl, MirroredXReversesTheStepAndTheDisplay)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    // Set after the panel was built and without configuring it again, so the jog has to read the
    // preference at the time of the click.
    rig.prefs.MirrorX = true;
    rig.Skip();
    QTest::mouseClick(rig.panel->pbJogXPos, Qt::LeftButton);
    QString x, y;
    ASSERT_TRUE(MoveWords(rig.NewLines(), x, y));
    EXPECT_EQ(x, QStringLiteral("-10"));
    // The display shows the mirrored step that was sent, not the direction on the button.
    EXPECT_EQ(rig.panel->lblXPos->text(), QStringLiteral("X: -10.00"));
}

TEST(MoveControl, ZeroDistanceAsksAndSendsNothingAbsoluteModeSendsTargets)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    rig.Skip();
    rig.panel->sbJogDistance->setValue(0.0);
    {
        // The catcher lives only in this block, so its timer no longer closes boxes in the second
        // half. One title is expected from the X jog and one from the Z jog.
        ModalCatcher boxes;
        QTest::mouseClick(rig.panel->pbJogXPos, Qt::LeftButton);
        QTest::mouseClick(rig.panel->pbJogZPos, Qt::LeftButton);
        EXPECT_EQ(boxes.titles, QStringList({QStringLiteral("Move distance is zero"),
                                             QStringLiteral("Move distance is zero")}));
    }
    EXPECT_FALSE(HasLine(rig.NewLines(), QStringLiteral("L G1")));

    // From machine zero: the distance is a coordinate; a negative one is never sent.
    rig.panel->cbJogFromAbsoluteZero->setChecked(true);
    rig.panel->sbJogDistance->setValue(25.0);
    QTest::mouseClick(rig.panel->pbJogXPos, Qt::LeftButton);
    QStringList lines = rig.NewLines();
    QString x, y;
    ASSERT_TRUE(MoveWords(lines, x, y));
    EXPECT_EQ(x, QStringLiteral("25"));
    // G91 would switch to relative moves and turn the coordinate 25 into a step.
    EXPECT_FALSE(HasLine(lines, QStringLiteral("L G91")));
    EXPECT_EQ(rig.panel->lblXPos->text(), QStringLiteral("X: ")); // absolute moves leave it
    // With 25 entered this button would aim at X -25, which is outside the bed, so no move goes
    // out.
    QTest::mouseClick(rig.panel->pbJogXNeg, Qt::LeftButton);
    EXPECT_FALSE(HasLine(rig.NewLines(), QStringLiteral("L G1")));
}

TEST(MoveControl, ContinuousJogStartsOnPressAndStopsOnRelease)
{
    // The setting is made in the set-up callback, which the rig runs before it connects and builds
    // the panel.
    Rig rig({}, [](DeviceProfile &p) { p.Settings[QStringLiteral("EnableGrblJCommand")] = true; });
    ASSERT_TRUE(rig.Ready());
    rig.panel->cbJogContinuous->setChecked(true);
    rig.Skip();
    QTest::mousePress(rig.panel->pbJogXPos, Qt::LeftButton);
    QStringList lines = rig.NewLines();
    // One press sends one absolute jog to the edge of the bed: X600 is the rig's width. The text
    // stops at F because the speed is not checked here.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("JOG G21G90X600F"))) << lines.join('\n').toStdString();
    QTest::mouseRelease(rig.panel->pbJogXPos, Qt::LeftButton);
    lines = rig.NewLines();
    // The jog-cancel byte; the click that follows the release makes no step.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("OVERRIDE 133"))) << lines.join('\n').toStdString();
    EXPECT_FALSE(HasLine(lines, QStringLiteral("L G1")));

    // The negative direction ends at the other edge, Y0, and a second press works after the first
    // was cancelled.
    QTest::mousePress(rig.panel->pbJogYNeg, Qt::LeftButton);
    lines = rig.NewLines();
    EXPECT_TRUE(HasLine(lines, QStringLiteral("JOG G21G90Y0F"))) << lines.join('\n').toStdString();
    QTest::mouseRelease(rig.panel->pbJogYNeg, Qt::LeftButton);
    EXPECT_TRUE(HasLine(rig.NewLines(), QStringLiteral("OVERRIDE 133")));
}

TEST(MoveControl, StaleFireButtonNeverLightsAJog)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    rig.Skip();
    // With a power of 5 set, the S0 expected below can only mean that the jog ignored the button,
    // not that the power was zero.
    rig.panel->sbFirePower->setValue(5.0);
    // Checked without a fire-on the controller took (a device set-up left it so).
    rig.panel->pbFire->setChecked(true);
    // The jog itself must still go out, only dark.
    QTest::mouseClick(rig.panel->pbJogXPos, Qt::LeftButton);
    QString x, y, s;
    ASSERT_TRUE(MoveWords(rig.NewLines(), x, y, &s));
    EXPECT_EQ(s, QStringLiteral("0"));
}

TEST(MoveControl, FireButtonTurnsTheLaserOnAndAlwaysOffAgain)
{
    // At 60 ms a line the job below, one set-up line and 15 moves, lasts about 960 ms. That leaves
    // time to press the button while it runs.
    Rig rig({QStringLiteral("--ms-per-line"), QStringLiteral("60")});
    ASSERT_TRUE(rig.Ready());
    rig.Skip();
    rig.panel->sbFirePower->setValue(5.0);
    QTest::mouseClick(rig.panel->pbFire, Qt::LeftButton);
    EXPECT_TRUE(rig.panel->IsFireOn());
    QStringList lines = rig.NewLines();
    EXPECT_EQ(CountLines(lines, QStringLiteral("L G1 F100 S")), 1) << lines.join('\n').toStdString();

    // Typing a power does not re-send fire-on per keystroke; the entered value does, once.
    rig.panel->sbFirePower->setFocus();
    // Selecting the old text first makes the typed digits replace it, so the value becomes 15.
    rig.panel->sbFirePower->selectAll();
    QTest::keyClicks(rig.panel->sbFirePower, QStringLiteral("15"));
    // Reading the lines here also clears the log, so the single fire-on counted next belongs to
    // the Return key.
    EXPECT_EQ(CountLines(rig.NewLines(), QStringLiteral("L G1 F100 S")), 0);
    QTest::keyClick(rig.panel->sbFirePower, Qt::Key_Return);
    EXPECT_EQ(CountLines(rig.NewLines(), QStringLiteral("L G1 F100 S")), 1);

    // A lit jog is what the user asked for here.
    QTest::mouseClick(rig.panel->pbJogXPos, Qt::LeftButton);
    QString x, y, s;
    ASSERT_TRUE(MoveWords(rig.NewLines(), x, y, &s));
    EXPECT_NE(s, QStringLiteral("0"));

    // Off while a job runs: the fire-off goes out once the controller is free again.
    QByteArray job = "G21 G90\n";
    for (int i = 0; i < 15; ++i)
        job += "G0 X" + QByteArray::number(i) + "\n";
    // The fire and jog lines must have finished before a job is started, so this waits up to three
    // seconds for the controller to be idle.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 3000 && rig.grbl.IsBusy())
        Spin(20);
    ASSERT_EQ(rig.grbl.SendJob(job, true, false), 0);
    Spin(50);
    // Without a running job the press below would test the plain fire-off instead of the delayed
    // one.
    ASSERT_TRUE(rig.grbl.IsBusy());
    QTest::mouseClick(rig.panel->pbFire, Qt::LeftButton);
    // The button goes off at once, although the controller gets its fire-off later.
    EXPECT_FALSE(rig.panel->IsFireOn());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && rig.grbl.IsBusy())
        Spin(50);
    // The wait is longer than usual because the fire-off follows the end of the job. It still ends
    // early once new lines have come and the log has been still for 150 ms.
    lines = rig.NewLines(800);
    ASSERT_FALSE(lines.isEmpty());
    // The loop above counts from 0 to 14, so X14 is the job's last move. The search wants the
    // whole line to match, hence the trailing wildcard.
    const int lastJobLine = lines.indexOf(QRegularExpression(QStringLiteral("^L G0 X14 .*")));
    ASSERT_GE(lastJobLine, 0);
    // Looking only behind that move keeps an earlier S0 from passing for the delayed fire-off.
    EXPECT_TRUE(HasLine(lines.mid(lastJobLine + 1), QStringLiteral("L S0"))) << lines.join('\n').toStdString();
}

TEST(MoveControl, DeviceChangeAndExitTurnTheLaserOff)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    rig.Skip();
    QTest::mouseClick(rig.panel->pbFire, Qt::LeftButton);
    ASSERT_TRUE(rig.panel->IsFireOn());
    // Drops the fire-on, so the S0 found next comes from ProtocolChanging.
    rig.Skip();
    rig.control->ProtocolChanging();
    EXPECT_FALSE(rig.panel->IsFireOn());
    EXPECT_TRUE(HasLine(rig.NewLines(), QStringLiteral("L S0")));

    QTest::mouseClick(rig.panel->pbFire, Qt::LeftButton);
    ASSERT_TRUE(rig.panel->IsFireOn());
    rig.Skip();
    // The destructor has to send the fire-off, so the protocol and the panel must still be alive
    // here.
    delete rig.control; // the program ends
    // The rig's destructor deletes control too; null makes that second delete do nothing.
    rig.control = nullptr;
    EXPECT_TRUE(HasLine(rig.NewLines(), QStringLiteral("L S0")));
}

TEST(MoveControl, DisconnectTurnsTheFireButtonOff)
{
    // The emulator is told to drop the link by itself, and the loop below keeps feeding it lines
    // until it does.
    Rig rig({QStringLiteral("--vanish-at"), QStringLiteral("6")});
    ASSERT_TRUE(rig.Ready());
    QTest::mouseClick(rig.panel->pbFire, Qt::LeftButton);
    ASSERT_TRUE(rig.panel->IsFireOn());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && rig.grbl.IsConnected()) {
        // A dwell of zero length moves nothing and lights nothing; it only gives the controller
        // another line to take.
        rig.grbl.SendRawCommand("G4 P0\n", false);
        Spin(100);
    }
    ASSERT_FALSE(rig.grbl.IsConnected());
    // The button follows the lost link through the event loop, so the panel needs time to run
    // events before it is checked.
    Spin(400);
    EXPECT_FALSE(rig.panel->IsFireOn());
}

// The link drops and a controller answers again on the port before the window looks: the
// controller restarted (or is another one), so its beam is off and so is the button.
TEST(MoveControl, ALinkMadeAgainTurnsTheFireButtonOff)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    QTest::mouseClick(rig.panel->pbFire, Qt::LeftButton);
    ASSERT_TRUE(rig.panel->IsFireOn());
    // Taken before the reset: IsConnected alone could still be true from the old link, while a
    // changed count proves that a new one was made.
    const quint64 links = rig.grbl.LinksMade();
    rig.serial.ResetDevice();
    QElapsedTimer t;
    t.start();
    // No events meanwhile: the window sees only the link made again.
    while (t.elapsed() < 10000 && !(rig.grbl.LinksMade() != links && rig.grbl.IsConnected()))
        QThread::msleep(5);
    ASSERT_NE(rig.grbl.LinksMade(), links);
    ASSERT_TRUE(rig.grbl.IsConnected());
    // Events run again only now, so the change in the number of links is all the window has to go
    // by.
    Spin(400);
    EXPECT_FALSE(rig.panel->IsFireOn());
}

TEST(MoveControl, DisplayFollowsOnlyMovesTheControllerTook)
{
    // This test runs without preferences. The objects below are destroyed in reverse order,
    // control before the panel it refers to and both before the protocol.
    kxtest::ScopedPrefs none(nullptr);
    RefusingProtocol refusing;
    App().CurrentProtocol = &refusing;
    ProgramWorkArea().SetSizeB(Point2(600, 400));
    MoveLaserWidget panel;
    Core_MachineControl control(panel);
    ConnectMoveControls(panel, control);
    panel.sbJogDistance->setValue(10);
    int markerMoves = 0;
    control.SetMarkerHandler([&](const Point2 &) { ++markerMoves; });
    // Four ways to move are tried in turn: the jog button, JogBy, the go-to button and
    // MoveLaserTo. A refusal on each must leave both the label and the marker alone.
    QTest::mouseClick(panel.pbJogXPos, Qt::LeftButton);
    control.JogBy(1, 0, false);
    panel.sbXCoord->setValue(100);
    QTest::mouseClick(panel.pbGoToPos, Qt::LeftButton);
    Point2 target(50, 50);
    control.MoveLaserTo(target);
    EXPECT_EQ(panel.lblXPos->text(), QStringLiteral("X: "));
    EXPECT_EQ(markerMoves, 0);
    // The protocol is a local object, so the global pointer must be cleared before it goes out of
    // scope.
    App().CurrentProtocol = nullptr;
}

TEST(MoveControl, SavedPositionIsVisitedInsideTheBedZIncluded)
{
    Rig rig;
    ASSERT_TRUE(rig.Ready());
    // X is beyond the bed's width of 600, Y is inside it and Z is over its own limit, so one
    // position shows values that are cut and one that is kept.
    UserCoord far;
    far.Name = QStringLiteral("Far");
    far.XPos = 2000;
    far.YPos = 100;
    far.ZPos = 50000;
    far.IncludeZ = true;
    rig.profile.UserCoords = {far};
    // The list was filled before this position existed, so it is refreshed by hand.
    rig.panel->RefreshSavedPositions();
    ASSERT_EQ(rig.panel->cbSavedPositions->itemText(0), QStringLiteral("Far {Z}"));
    rig.Skip();
    // Calls the panel's handler by name, as picking the first entry would. Panel and test share a
    // thread, so the handler has returned before the lines are read.
    QMetaObject::invokeMethod(rig.panel, "on_cbSavedPositions_activated", Q_ARG(int, 0));
    const QStringList lines = rig.NewLines();
    // X 2000 is cut to 600 while Y 100 passes unchanged. Z goes out as a move of its own, cut from
    // 50000 to 10000.
    EXPECT_TRUE(HasLine(lines, QStringLiteral("L G1  X600 Y100"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(HasLine(lines, QStringLiteral("L G1  Z10000 "))) << lines.join('\n').toStdString();
    EXPECT_EQ(rig.panel->sbXCoord->value(), 2000.0); // the field keeps the stored value
    // The label shows the X that was sent, unlike the field, which keeps 2000.
    EXPECT_EQ(rig.panel->lblXPos->text(), QStringLiteral("X: 600.00"));
}

TEST(MoveControl, PanelShowsWhatTheDeviceHas)
{
    // Both settings are in place before the panel is built; LaserFire_Enable is left alone, so the
    // fire button starts hidden.
    Rig rig({}, [](DeviceProfile &p) {
        p.SetFloat("LaserFire_Power", 3.5f);
        p.SetBool("EnableGrblJCommand", true);
    });
    ASSERT_TRUE(rig.Ready());
    rig.prefs.JogContinuous = true;
    // The panel was built before the preference changed, so it has to be configured again to pick
    // it up.
    rig.panel->ConfigureForDevice();
    // isHidden tells whether the widget itself was hidden, whatever the state of the window around
    // it.
    EXPECT_FALSE(rig.panel->pbSetOrigin->isHidden());
    EXPECT_FALSE(rig.panel->pbSetFinishPos->isHidden());
    EXPECT_TRUE(rig.panel->pbFocusZ->isHidden()); // GRBL has no auto-focus
    EXPECT_FALSE(rig.panel->pbJogZPos->isEnabled()); // GRBL jogs Z only in steps
    EXPECT_TRUE(rig.panel->pbFire->isHidden()) << "test fire is off in the device's settings";
    EXPECT_EQ(rig.panel->sbFirePower->value(), 3.5);
    EXPECT_TRUE(rig.panel->cbJogContinuous->isChecked());
    EXPECT_FALSE(rig.panel->sbJogDistance->isEnabled()); // continuous jogs have no distance
    rig.profile.SetBool("LaserFire_Enable", true);
    rig.profile.SetBool("EnableGrblJCommand", false);
    rig.panel->ConfigureForDevice();
    EXPECT_FALSE(rig.panel->pbFire->isHidden());
    EXPECT_TRUE(rig.panel->cbJogContinuous->isHidden());
    // Hiding the box is not enough: left checked, it would keep the panel in continuous mode with
    // no way to leave it. JogContinuous is still true here, so the missing jog command must
    // override it.
    EXPECT_FALSE(rig.panel->cbJogContinuous->isChecked());
    EXPECT_TRUE(rig.panel->sbJogDistance->isEnabled());
    EXPECT_TRUE(rig.panel->pbJogZPos->isEnabled());
}

// The camera wizards' head moves by an offset: mirrored axes, the move panel's speed, a
// clamped absolute move when the head's position is known and a relative one when not.
TEST(MoveControl, MoveLaserByIsMirroredClampedAbsoluteOrRelative)
{
    Prefs prefs;
    kxtest::ScopedPrefs scope(&prefs);
    WorkArea &area = ProgramWorkArea();
    // The work area is shared by the whole program, so a copy is kept and put back at the end for
    // the tests that follow.
    const WorkArea saved = area;
    area.originX = area.originY = 0;
    area.width = 400;
    area.height = 300;
    MoveLaserWidget panel;
    // Used by the cases that pass a speed of 0 and therefore expect 40; the one with a speed of 12
    // keeps its own.
    panel.sbJogSpeed->setValue(40);
    Core_MachineControl control(panel);
    QStringList notices;
    control.SetNoticeHandler([&notices](const QString &text) { notices << text; });

    // Each row gives the state and the call first, then the move expected. At the edge 395 + 10 =
    // 405 is cut to 400, and mirrored X gives 100 - 5 = 95. With the position unknown the offset
    // 500 goes out uncut, though it exceeds the width of 400.
    const struct
    {
        const char *name;
        bool mirrorX, knows;
        float px, py, dx, dy, speed;
        bool moves;
        float x, y, wantSpeed;
        bool absolute;
    } cases[] = {
        {"zero offset", false, true, 10, 10, 0, 0, 25, false, 0, 0, 0, false},
        {"plain", false, true, 100, 50, 5, -3, 0, true, 105, 47, 40, true},
        {"clamped at the edge", false, true, 395, 50, 10, 0, 12, true, 400, 50, 12, true},
        {"mirrored X", true, true, 100, 50, 5, 0, 0, true, 95, 50, 40, true},
        {"position unknown", false, false, 0, 0, 500, 2, 0, true, 500, 2, 40, false},
    };
    for (const auto &c : cases) {
        prefs.MirrorX = c.mirrorX;
        // A new protocol for each row starts with an empty list, so the count below belongs to
        // this row alone.
        RecordingProtocol protocol;
        protocol.knowsPosition = c.knows;
        protocol.px = c.px;
        protocol.py = c.py;
        App().CurrentProtocol = &protocol;
        control.MoveLaserBy(c.dx, c.dy, c.speed);
        // Cleared before the assert, which leaves the test on failure and would destroy the
        // protocol while the global still pointed to it.
        App().CurrentProtocol = nullptr;
        ASSERT_EQ(protocol.moves.size(), c.moves ? 1u : 0u) << c.name;
        if (!c.moves)
            continue;
        const auto &m = protocol.moves.front();
        EXPECT_FLOAT_EQ(m.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(m.y, c.y) << c.name;
        EXPECT_FLOAT_EQ(m.speed, c.wantSpeed) << c.name;
        // The head must move with the beam off in each case.
        EXPECT_EQ(m.power, 0.0f) << c.name;
        EXPECT_EQ(m.absolute, c.absolute) << c.name;
    }
    // A zero offset is no error either, so none of the rows may have raised a notice.
    EXPECT_TRUE(notices.isEmpty());
    control.MoveLaserBy(1, 1, 0); // no machine: said, not silently dropped
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("set up and select a device")));
    area = saved;
}
