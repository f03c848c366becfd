// The print-and-cut wizard on the real window with a GRBL device on the controller emulator:
// two targets registered by moving the head onto the printed marks, the head jogged to the
// second mark, and the alignment the wizard leaves being the registration's own transform.
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "tests/support/WaitFor.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/PrintCutController.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/design/PnCDialog.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/DialogHostController.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThread>

#include <cmath>
#include <functional>

namespace {

struct WizardRig : CommandRig
{
    WizardRig() : emu(QStringLiteral("grbl"), QStringList{QStringLiteral("--ms-per-line"), QStringLiteral("0")})
    {
        ProgramWorkArea().SetSizeA(Point2(300, 200));
        ProgramWorkArea().SetSizeB(Point2(300, 200));
        device = new DeviceProfile;
        device->Name = QStringLiteral("GRBL");
        device->DisplayName = QStringLiteral("Emulated GRBL");
        device->ConnectionType = ConnKind_Serial;
        device->HomeOnStartup = false;
        device->Width = 300;
        device->Height = 200;
        device->Settings[QStringLiteral("EnableDTR")] = true;
        prefs.DeviceList.append(device);
        SetUpDevice(link, *device, emu.port(), &window->Host().Status(), true);
        App().CurrentProtocol = link.protocol.get();
        App().CurrentDeviceProfile = device;
        WaitFor([this] { return link.protocol && link.protocol->IsReady(); }, 5000);
        WaitFor([this] {
            for (const QString &l : window->Host().Status().ConsoleLines())
                if (l.startsWith(QLatin1String("Target buffer size found")))
                    return true;
            return false;
        }, 5000);
    }
    ~WizardRig()
    {
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        link.Reset();
    }
    // The head's position after the last line the emulator executed.
    bool Head(Point2 &p) const
    {
        const QStringList log = emu.LogLines();
        for (int i = log.size() - 1; i >= 0; --i) {
            const int at = log[i].indexOf(QLatin1String(" | X"));
            if (!log[i].startsWith(QLatin1String("L ")) || at < 0)
                continue;
            const QStringList parts = log[i].mid(at + 3).split(QLatin1Char(' '));
            p = Point2(parts.value(0).mid(1).toFloat(), parts.value(1).mid(1).toFloat());
            return true;
        }
        return false;
    }
    // The head is there once the emulator ran the line and the link has its answer: a move
    // sent while the last one waits for its "ok" is refused as busy.
    bool HeadAt(const Point2 &want)
    {
        return WaitFor([&] {
            Point2 p;
            return Head(p) && std::fabs(p.x - want.x) < 1e-3f && std::fabs(p.y - want.y) < 1e-3f
                   && !link.protocol->IsBusy();
        }, 5000);
    }
    void MoveHead(Point2 p)
    {
        window->Host().MachineDocks().MachineControl()->MoveLaserTo(p);
        EXPECT_TRUE(HeadAt(p)) << p.x << ", " << p.y;
    }
    PnCDialog *OpenWizard()
    {
        window->Form().actionPnCWizard->trigger();
        QApplication::processEvents();
        return qobject_cast<PnCDialog *>(window->Host().Dialogs().ModelessDialog());
    }
    // A click of the selection tool on the canvas, as the user picks a target while the
    // wizard is open.
    void ClickOn(const Point2 &p)
    {
        EditWindow &canvas = window->Host().Canvas();
        QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, canvas.WorldToScreen(p).toPoint());
        QApplication::processEvents();
    }
    static Point2 Centre(Shape *s)
    {
        const Rect2 &b = s->Bounds();
        return Point2(b.x + b.width / 2, b.y + b.height / 2);
    }

    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile *device = nullptr;
    DeviceLink link;
};

} // namespace

TEST(PrintCutWizard, TwoTargetsOnTheEmulatedHeadGiveTheRegistrationTransform)
{
    WizardRig rig;
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    MainWindow &w = *rig.window;
    Ui_MainWindow &form = w.Form();
    Shape *a = rig.Square(40, 40, 10);
    Shape *b = rig.Square(190, 120, 10);
    // The sheet lies 4 mm right and 3 mm down of the design, and printed 0.5 % large.
    const Point2 shift(4, -3);
    const float grown = 1.005f;

    PnCDialog *wizard = rig.OpenWizard();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Print and Cut Wizard"));
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 0);
    EXPECT_EQ(w.Host().Tools().ToolMode(), 1);

    const Point2 mark1 = WizardRig::Centre(a) + shift;
    rig.MoveHead(mark1);
    rig.ClickOn(Point2(40, 45)); // the left edge of the first target
    ASSERT_EQ(rig.Selected(), QVector<Shape *>{a});
    QTest::mouseClick(wizard->pbSetFirst, Qt::LeftButton);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 1);
    EXPECT_TRUE(wizard->pbSetSecond->isDefault());
    const PrintCutRegistration &r = w.Host().PrintCuts().PrintCut();
    ASSERT_TRUE(r.firstValid);

    // Jog brings the head to the second target shifted as the first pair is.
    rig.ClickOn(Point2(200, 125)); // the right edge of the second
    ASSERT_EQ(rig.Selected(), QVector<Shape *>{b});
    QTest::mouseClick(wizard->pbJogToSel, Qt::LeftButton);
    const Point2 jogged = WizardRig::Centre(b) + (r.firstActual - r.firstCenter);
    EXPECT_TRUE(rig.HeadAt(jogged)) << jogged.x << ", " << jogged.y;

    // The printed mark is a little further away: the user nudges the head onto it.
    const Point2 mark2 = mark1 + (WizardRig::Centre(b) - WizardRig::Centre(a)) * grown;
    rig.MoveHead(mark2);
    QTest::mouseClick(wizard->pbSetSecond, Qt::LeftButton);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    ASSERT_TRUE(r.secondValid);
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 2);

    QPointer<PnCDialog> guard(wizard);
    QTest::mouseClick(wizard->pbAlignOutput, Qt::LeftButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard) << "the wizard closes";
    EXPECT_EQ(w.Host().Dialogs().ModelessDialog(), nullptr);
    EXPECT_TRUE(form.actionAlign_Output_to_Targets->isChecked());
    EXPECT_FALSE(form.actionAlign_Output_to_Targets_no_scaling->isChecked());

    // The registration's own transform, and it puts each target on its printed mark.
    const XForm expected = JobGate::AlignmentTransform(r.firstCenter, r.secondCenter, r.firstActual,
                                                       r.secondActual, Point2(), true);
    const XForm &got = w.Host().Job().OutputTransform();
    for (const Point2 &p : {Point2(0, 0), Point2(100, 50), r.firstCenter, r.secondCenter}) {
        EXPECT_NEAR(got.Map(p).x, expected.Map(p).x, 1e-4);
        EXPECT_NEAR(got.Map(p).y, expected.Map(p).y, 1e-4);
    }
    EXPECT_NEAR(got.Map(r.firstCenter).x, r.firstActual.x, 1e-3);
    EXPECT_NEAR(got.Map(r.firstCenter).y, r.firstActual.y, 1e-3);
    EXPECT_NEAR(got.Map(r.secondCenter).x, r.secondActual.x, 1e-3);
    EXPECT_NEAR(got.Map(r.secondCenter).y, r.secondActual.y, 1e-3);

    // Opening it again shows the last page; the unscaled choice swaps the actions.
    wizard = rig.OpenWizard();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 2);
    QTest::mouseClick(wizard->pbAlignOutputNoSC, Qt::LeftButton);
    EXPECT_FALSE(form.actionAlign_Output_to_Targets->isChecked());
    EXPECT_TRUE(form.actionAlign_Output_to_Targets_no_scaling->isChecked());
    const XForm unscaled = JobGate::AlignmentTransform(r.firstCenter, r.secondCenter, r.firstActual,
                                                       r.secondActual, Point2(), false);
    EXPECT_NEAR(w.Host().Job().OutputTransform().Map(r.secondCenter).x, unscaled.Map(r.secondCenter).x, 1e-4);

    // Reset on the last page goes back to the first and clears the alignment.
    wizard = rig.OpenWizard();
    ASSERT_TRUE(wizard);
    QTest::mouseClick(wizard->pbReset, Qt::LeftButton);
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 0);
    EXPECT_FALSE(r.firstValid);
    EXPECT_FALSE(form.actionAlign_Output_to_Targets_no_scaling->isChecked());
    QTest::mouseClick(wizard->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    EXPECT_EQ(w.Host().Dialogs().ModelessDialog(), nullptr);
    EXPECT_NE(w.Host().Tools().ToolMode(), -1);
}

TEST(PrintCutWizard, RefusedSecondTargetStaysOnItsPageAndJogNeedsASelection)
{
    WizardRig rig;
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    MainWindow &w = *rig.window;
    Shape *a = rig.Square(40, 40, 10);
    PnCDialog *wizard = rig.OpenWizard();
    ASSERT_TRUE(wizard);
    rig.MoveHead(Point2(50, 50));
    rig.Select({a});
    QTest::mouseClick(wizard->pbSetFirst, Qt::LeftButton);
    ASSERT_EQ(wizard->stackedWidget->currentIndex(), 1);

    gNotices.clear();
    QTest::mouseClick(wizard->pbSetSecond, Qt::LeftButton);
    EXPECT_EQ(gNotices, QStringList{"Target Set Failed: You need to select a different target for the second position"});
    EXPECT_EQ(wizard->stackedWidget->currentIndex(), 1);

    const int lines = rig.emu.LogLines().size();
    rig.Select({});
    QTest::mouseClick(wizard->pbJogToSel, Qt::LeftButton);
    QTest::qWait(100);
    Point2 head;
    ASSERT_TRUE(rig.Head(head));
    EXPECT_EQ(head.x, 50.0f) << "no selection, no move";
    EXPECT_LE(rig.emu.LogLines().size(), lines + 2);
    wizard->reject();
    EXPECT_TRUE(w.Host().PrintCuts().PrintCut().firstValid) << "closing keeps the targets";
}
