// Device Settings on the real window with emulated controllers: what the dialog changes shows
// in the canvas, in the stored preferences and in the next job, read back apart from the
// encoders; the checklist at Start; the scanning offsets of a Ruida read and written.
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/DspScramble.h"
#include "core/base/WorkArea.h"
#include "core/platform/Folders.h"
#include "core/state/AppState.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "tests/laser/dsp/DspJobDecoder.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/ui/devicesettings/DeviceSettingsRig.h"
#include "tests/ui/mainwindow/GCodeCuts.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/devicesettings/ChecklistEditDialog.h"
#include "ui/devicesettings/CornerWidget.h"
#include "ui/devicesettings/ReverseIntervalItemEntry.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/machine/PortraitToLandscapeChooser.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/FileController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeWidget>

#include <array>
#include <cmath>
#include <functional>

namespace {

// Runs the event loop until the condition holds or the time is up, so that replies of an emulated
// controller and the window's timers can get through. The condition is evaluated at least twice,
// even when it holds at once, so it must have no side effects.
bool Wait(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        // Handles events for at most about 10 ms a round; the short sleep after it keeps the loop
        // from taking a whole processor core while it waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    // Asked once more after the loop: a condition that came true during the last round still
    // counts, although the time has run out.
    return done();
}

// A settings folder of the test's own, so that the stored preferences can be read back.
struct Home
{
    // Both members are initialised before this body runs, so the earlier folder is already kept
    // when the cache is pointed at the temporary one.
    Home() { SettingsFolderCache() = homeFolder; }
    ~Home() { SettingsFolderCache() = saved; }
    // The folder in force before the switch; the destructor puts it back, so that later tests do
    // not read or write this test's preferences.
    QString saved = SettingsFolderCache();
    QString homeFolder = kxtest::MakeTempFolder("devset-home");
};

// The window on a project of one 50 mm square, with a device made current.
struct DeviceWindow : Home, kxtest::KeepWorkArea, WindowRig
{
    // The bases are built from left to right: the settings folder is redirected and the work area
    // remembered before the window exists. They are torn down in reverse, so the window goes while
    // its own settings folder is still in force.
    explicit DeviceWindow(DeviceProfile *profile, const QString &port)
    {
        // Comes before SetUpDevice, which needs the DSP protocols registered to make one for a
        // Ruida profile.
        RegisterDspProtocols();
        // Both sizes start as the profile's bed, so that a later change of the work area can only
        // come from the dialog.
        ProgramWorkArea().SetSizeA(Point2(profile->Width, profile->Height));
        ProgramWorkArea().SetSizeB(Point2(profile->Width, profile->Height));
        window->Host().Files().OpenProject(Write(QStringLiteral("square.svg"), kSquareSvg), false, false);
        device = profile;
        // The list holds the same object that the tests look at through device. An edit accepted
        // in the dialog is therefore seen in memory, in the list and, once stored, in the
        // preferences file.
        prefs.DeviceList.append(device);
        prefs.DefaultDevice = 0;
        // Fills link, from which the protocol pointer is taken on the next line; the two cannot
        // change places.
        SetUpDevice(link, *device, port, &window->Host().Status(), true);
        App().CurrentProtocol = link.protocol.get();
        App().CurrentDeviceProfile = device;
        // False as well when no protocol came out of the setup. The tests therefore check P()
        // right after building the window and stop there if it is null.
        device->IsGCode = link.protocol && link.protocol->IsGCodeProtocol();
    }
    ~DeviceWindow()
    {
        // The window is a base and is destroyed after this body. Clearing the two global pointers
        // before the link is reset keeps it from finding a protocol that is already gone.
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        link.Reset();
    }
    // Null when the setup gave no protocol.
    Protocol *P() const { return link.protocol.get(); }

    // Runs Device Settings: act on the dialog, then OK (or Cancel).
    void Settings(const std::function<void(DeviceSettingsDialog *)> &act, bool ok = true)
    {
        // Set by the handler and checked at the end, so that a test fails if the action opened no
        // settings dialog, instead of passing with act never run.
        bool ran = false;
        // Registered before the action is triggered, because the trigger returns only after the
        // modal dialog has closed. For the same reason the handler may capture the arguments and
        // the flag by reference.
        kxtest::OnNextModalDialog<DeviceSettingsDialog>([&](DeviceSettingsDialog *d) {
            act(d);
            QTest::mouseClick(d->form->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                              Qt::LeftButton);
            ran = true;
        });
        window->Form().actionDevice_Settings->trigger();
        EXPECT_TRUE(ran);
    }
    // The job as the window saves it to a file.
    QByteArray SavedJob(const QString &name)
    {
        // The save goes to this path. A file left there is removed first, so that a save that
        // writes nothing cannot pass off an earlier job as the new one.
        chosen = folder + QLatin1Char('/') + name;
        QFile::remove(chosen);
        QTest::mouseClick(window->Form().pbSaveToUFile, Qt::LeftButton);
        return kxtest::ReadFileBytes(chosen);
    }
    // The stored device list, read back from the preferences file.
    DeviceProfile StoredDevice()
    {
        // A fresh Prefs object filled from the file, so nothing held in memory by the window can
        // make a check pass.
        Prefs stored;
        stored.Load(homeFolder + QStringLiteral("/prefs.ini"));
        DeviceProfile out;
        // The first device is copied out, as stored ends with this function. With an empty list
        // the caller gets a default profile, and its comparisons fail without a null access.
        if (!stored.DeviceList.isEmpty())
            out = *stored.DeviceList.first();
        return out;
    }
    // Where the canvas draws a machine position, relative to the drawn work area.
    QPointF Screen(float x, float y) { return window->Host().Canvas().WorldToScreen(Point2(x, y)); }

    // The profile under test, also held by the preferences list and by App() for the life of the
    // window.
    DeviceProfile *device = nullptr;
    DeviceLink link;
};

void TypeValue(QAbstractSpinBox *box, const QString &text)
{
    // Selecting everything makes the typed text replace the old number; the Tab at the end leaves
    // the field, which completes the edit.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Which corner of the drawn bed the machine origin sits at: 0 bottom-left, 1 top-left,
// 11 top-right, 10 bottom-right.
int DrawnOriginCorner(DeviceWindow &rig)
{
    // Compares the origin with the opposite corner of the bed in screen coordinates, where y grows
    // downwards. An origin to the right of that corner adds 10, one above it adds 1: for a
    // top-right origin both hold, which gives 11.
    const Point2 area = ProgramWorkArea().SizeA();
    const QPointF o = rig.Screen(0, 0), across = rig.Screen(area.x, area.y);
    return (o.x() > across.x() ? 10 : 0) + (o.y() < across.y() ? 1 : 0);
}

// The lines of a G-code job that move with the laser: G1 words.
QStringList CutLines(const QByteArray &job)
{
    QStringList out;
    for (const QString &l : QString::fromLatin1(job).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("G1")))
            out << l;
    return out;
}

struct GrblDevice
{
    GrblDevice()
    {
        // The machine is not homed when the connection opens, so the start-up exchange is the same
        // in each test.
        device->HomeOnStartup = false;
        device->Settings[QStringLiteral("EnableDTR")] = true; // ptys: no settle wait
    }
    kxtest::GcodeEmulatorProcess emu{QStringLiteral("grbl")};
    // Not deleted here: the pointer is handed to DeviceWindow, which puts it into its preferences
    // list.
    DeviceProfile *device = new DeviceProfile(devset::Profile(QStringLiteral("GRBL")));
};

} // namespace

// Saves the job three times: as the device starts, after a wider bed with a top-left origin, and
// after the axes are swapped. Each job is decoded and compared with the one before and with what
// the canvas draws.
TEST(DeviceSettingsWindow, GrblSizeOriginAndSwapReachCanvasStoreProtocolAndJob)
{
    // Declared before the window and so destroyed after it: the emulator is still running when the
    // link is reset.
    GrblDevice grbl;
    ASSERT_FALSE(grbl.emu.port().isEmpty());
    DeviceWindow rig(grbl.device, grbl.emu.port());
    DeviceProfile *device = rig.device;
    ASSERT_TRUE(rig.P());
    ASSERT_TRUE(Wait([&] {
        return rig.P()->IsReady() && !rig.window->Host().Status().ConsoleLines().filter(QStringLiteral("Target buffer size found")).isEmpty();
    })); // the start-up exchange is over
    ASSERT_GE(rig.Shapes(), 1);
    const QByteArray first = rig.SavedJob(QStringLiteral("a.gc"));
    // The number of cuts is the measure for the later jobs: moving the origin or swapping axes may
    // change coordinates but not how many cuts there are.
    const kxtest::Decoded before = kxtest::DecodeCuts(first);
    ASSERT_GT(before.cuts, 0) << gNotices.join('\n').toStdString();
    EXPECT_EQ(DrawnOriginCorner(rig), 0);
    // Shows that the plain job leaves the S word off at least one cut. Without this the check
    // after the dialog would pass even if the box did nothing.
    bool everyCutHasS = true;
    for (const QString &l : CutLines(first))
        everyCutHasS = everyCutHasS && l.contains(QLatin1Char('S'));
    EXPECT_FALSE(everyCutHasS);

    // A wider bed with its origin top-left, and the S word on every cut.
    rig.Settings([](DeviceSettingsDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Device settings for Bench GRBL"));
        TypeValue(d->form->sbPageWidth, QStringLiteral("400"));
        devset::Click(d->form->cwOrigin->rb_UL);
        devset::Click(d->form->cbForceSParamOutput);
        // The controller's $110 of 6000 mm/min is 100 mm/s.
        QTest::mouseClick(d->form->pbReadSimParams, Qt::LeftButton);
        EXPECT_EQ(d->form->sbMaxSpeedX->value(), 100.0);
    });
    // The rate read inside the dialog has reached the device's settings through OK.
    EXPECT_EQ(device->Settings.value(QStringLiteral("Sim_MaxSpeedX")).toDouble(), 100.0);
    EXPECT_EQ(device->Width, 400.0f);
    // A top-left origin on a bed drawn from the bottom left flips Y alone; X must stay as it was.
    EXPECT_TRUE(device->MirrorY);
    EXPECT_FALSE(device->MirrorX);
    EXPECT_EQ(ProgramWorkArea().SizeA().x, 400.0f);
    EXPECT_EQ(DrawnOriginCorner(rig), 1);
    const DeviceProfile stored = rig.StoredDevice();
    EXPECT_EQ(stored.Width, 400.0f);
    EXPECT_TRUE(stored.MirrorY);
    // The job measures from the new corner: the square keeps its distance to the origin
    // that the canvas shows, and the protocol read the settings again.
    const QByteArray second = rig.SavedJob(QStringLiteral("b.gc"));
    const kxtest::Decoded moved = kxtest::DecodeCuts(second);
    EXPECT_EQ(moved.cuts, before.cuts);
    const QPointF o = rig.Screen(0, 0), corner = rig.Screen(moved.extent.x, moved.extent.y);
    // Pixels per millimetre, taken as the drawn distance between x = 0 and x = 1.
    const double zoom = std::abs(rig.Screen(1, 0).x() - o.x());
    // Screen y grows downwards, so the difference is positive when the square lies below the
    // origin. Divided by the zoom it is in millimetres and can be compared with the decoded job.
    EXPECT_NEAR((corner.y() - o.y()) / zoom, moved.extent.y, 0.5) << "drawn below the top origin";
    EXPECT_NEAR((corner.x() - o.x()) / zoom, moved.extent.x, 0.5);
    for (const QString &l : CutLines(second))
        EXPECT_TRUE(l.contains(QLatin1Char('S'))) << l.toStdString();

    // Swapped axes, the machine turned clockwise: 200 x 400 with the origin top-right.
    kxtest::OnNextModalDialog<PortraitToLandscapeChooser>([](PortraitToLandscapeChooser *c) {
        QTest::mouseClick(c->pbCW, Qt::LeftButton);
        QTest::mouseClick(c->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    rig.Settings([](DeviceSettingsDialog *d) { devset::Click(d->form->cbSwapXYOutput); });
    // The 400 x 200 bed of the step before, turned on its side, becomes 200 x 400.
    EXPECT_EQ(device->Width, 200.0f);
    EXPECT_EQ(device->Height, 400.0f);
    // Turning clockwise carries the top-left corner to the top right. Y was mirrored already and X
    // joins it, so the drawn corner goes from 1 to 11.
    EXPECT_TRUE(device->MirrorX && device->MirrorY);
    EXPECT_EQ(ProgramWorkArea().SizeA().x, 200.0f);
    EXPECT_EQ(ProgramWorkArea().SizeA().y, 400.0f);
    EXPECT_EQ(DrawnOriginCorner(rig), 11);
    EXPECT_TRUE(rig.StoredDevice().Settings.value(QStringLiteral("SwapXYOutput")).toBool());
    EXPECT_EQ(rig.StoredDevice().Settings.value(QStringLiteral("PortraitDeviceOrigin")).toInt(), 1);
    // The controller's X is now the design's Y, and its Y the design's X.
    const kxtest::Decoded turned = kxtest::DecodeCuts(rig.SavedJob(QStringLiteral("c.gc")));
    EXPECT_EQ(turned.cuts, moved.cuts);
    // Position and size of the decoded extent change places between the axes, measured against the
    // job saved before the swap.
    EXPECT_NEAR(turned.extent.x, moved.extent.y, 0.01);
    EXPECT_NEAR(turned.extent.y, moved.extent.x, 0.01);
    EXPECT_NEAR(turned.extent.width, moved.extent.height, 0.01);
    EXPECT_NEAR(turned.extent.height, moved.extent.width, 0.01);
}

// Writes a checklist through the dialog, then presses Start and sees that its text is asked and
// that a No sends no cut to the controller.
TEST(DeviceSettingsWindow, ChecklistEditedThenAskedAtStart)
{
    GrblDevice grbl;
    ASSERT_FALSE(grbl.emu.port().isEmpty());
    DeviceWindow rig(grbl.device, grbl.emu.port());
    ASSERT_TRUE(rig.P());
    // The editor opens from a button inside the settings dialog, so its handler has to be waiting
    // before Settings is called.
    kxtest::OnNextModalDialog<ChecklistEditDialog>([](ChecklistEditDialog *d) {
        QTest::keyClicks(d->teChecklist, QStringLiteral("Water pump on"));
        QTest::mouseClick(d->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    rig.Settings([](DeviceSettingsDialog *d) {
        devset::Click(d->form->cbChecklist);
        QTest::mouseClick(d->form->pbChecklist, Qt::LeftButton);
    });
    EXPECT_EQ(rig.device->Checklist, QStringLiteral("Water pump on"));
    EXPECT_EQ(rig.StoredDevice().Checklist, QStringLiteral("Water pump on"));
    ASSERT_TRUE(Wait([&] { return rig.P()->IsReady(); }));
    // The window offers Start once it has heard the machine is ready.
    QPushButton *start = rig.window->Form().pbStart;
    ASSERT_TRUE(Wait([&] { return !start->isHidden() && start->isEnabled(); }));
    // Once idle the window reads the controller's rates; Start meanwhile only says the laser
    // is busy.
    ASSERT_TRUE(Wait([&] { return !rig.P()->IsBusy(); }));
    // The length of the log before Start; only lines after it are searched, so that the earlier
    // exchange with the controller does not count.
    const int lines = grbl.emu.LogLines().size();
    gNotices.clear();
    QTest::mouseClick(start, Qt::LeftButton);
    // Asked with the text; the answer (the default, No) keeps the job from starting.
    EXPECT_TRUE(gNotices.contains(QStringLiteral("Confirm Start: Water pump on"))) << gNotices.join('\n').toStdString();
    // Gives a job that did start time to reach the emulator; events go on being handled meanwhile.
    // Checking at once could miss it.
    QTest::qWait(200);
    EXPECT_TRUE(grbl.emu.LogLines().mid(lines).filter(QStringLiteral("L G1")).isEmpty());
}

// Makes one edit of each kind, a size, the origin, the axis swap and the checklist, then cancels
// and compares the record, the preferences file, the work area and the drawn origin with their
// state before.
TEST(DeviceSettingsWindow, CancelChangesNeitherProfileNorWindow)
{
    GrblDevice grbl;
    ASSERT_FALSE(grbl.emu.port().isEmpty());
    DeviceWindow rig(grbl.device, grbl.emu.port());
    ASSERT_TRUE(rig.P());
    // The rates the window asks of the controller once it stands idle are in the record
    // before it is taken.
    ASSERT_TRUE(Wait([&] { return rig.device->Settings.contains(QStringLiteral("Sim_MaxSpeedX")); }));
    rig.device->Checklist = QStringLiteral("Air on");
    // The whole record as JSON, so that a change in any stored field shows up, not just in those
    // the test edits.
    const QByteArray before = devset::StoredForm(*rig.device);
    const QString prefsFile = rig.homeFolder + QStringLiteral("/prefs.ini");
    const QByteArray storedBefore = kxtest::ReadFileBytes(prefsFile);
    // The swap asks for the turn even though the dialog is cancelled later. The chooser is
    // accepted here, so its result is one more thing that Cancel must drop.
    kxtest::OnNextModalDialog<PortraitToLandscapeChooser>([](PortraitToLandscapeChooser *c) {
        QTest::mouseClick(c->pbCCW, Qt::LeftButton);
        QTest::mouseClick(c->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    rig.Settings(
        [](DeviceSettingsDialog *d) {
            TypeValue(d->form->sbPageHeight, QStringLiteral("350"));
            devset::Click(d->form->cwOrigin->rb_BR);
            devset::Click(d->form->cbSwapXYOutput);
            // Registered within the running dialog, just before the button that opens the editor.
            // The text typed would show in the checklist of the record if the editor's OK went
            // straight to the profile.
            kxtest::OnNextModalDialog<ChecklistEditDialog>([](ChecklistEditDialog *c) {
                QTest::keyClicks(c->teChecklist, QStringLiteral(", water on"));
                QTest::mouseClick(c->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(d->form->pbChecklist, Qt::LeftButton);
        },
        false);
    EXPECT_EQ(QString::fromUtf8(devset::StoredForm(*rig.device)), QString::fromUtf8(before));
    // The file has to be the same byte for byte: Cancel stores nothing.
    EXPECT_EQ(kxtest::ReadFileBytes(prefsFile), storedBefore);
    // The height of the bench profile, not the 350 typed into the dialog.
    EXPECT_EQ(ProgramWorkArea().SizeA().y, 200.0f);
    EXPECT_EQ(DrawnOriginCorner(rig), 0);
}

namespace {

// The register writes from the emulator's log, in order. A line reads as the register and then the
// value, such as "WRITE 0545 100000".
QStringList Writes(const kxtest::DspEmulatorProcess &emulator)
{
    QStringList out;
    for (const QString &line : emulator.LogLines())
        if (line.startsWith(QLatin1String("WRITE")))
            out << line;
    return out;
}

// Saves the job, unscrambles it and keeps the moves that cut. The result is empty when nothing was
// saved or the protocol is not a Ruida one, so a caller must check for that before it compares.
std::vector<dspdecode::Move> RuidaCuts(DeviceWindow &rig, const QString &name)
{
    QByteArray file = rig.SavedJob(name);
    auto *ruida = dynamic_cast<Protocol_Ruida *>(rig.P());
    if (file.isEmpty() || !ruida)
        return {};
    // Undone in place with the key byte of the protocol that wrote the file; the decoder works on
    // plain bytes.
    RuidaUnscrambleAll(file, ruida->KeyByte());
    const dspdecode::Job job = dspdecode::Decode(dspdecode::Family::Ruida, file);
    EXPECT_TRUE(job.error.isEmpty()) << job.error.toStdString();
    std::vector<dspdecode::Move> cuts;
    for (const dspdecode::Move &m : job.moves)
        if (m.cut)
            cuts.push_back(m);
    return cuts;
}

} // namespace

// Sends two offset rows to the controller and reads them back, changes bed and origin in the same
// dialog, checks the next job against the canvas, and last offers the dialog a register value it
// must refuse.
TEST(DeviceSettingsWindow, RuidaOffsetsReadAndWrittenAndOriginInTheJob)
{
    QStringList args = dsptest::RuidaRegisters(0x6500);
    // Starts the register with the tag above an empty low byte, which means no rows. After two
    // rows are written the same register must hold the tag with 2 in its low byte.
    args << QStringLiteral("--reg") << QStringLiteral("0544=%1").arg(DspKeys::RuidaScanOffsetTag << 8);
    kxtest::DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], args);
    ASSERT_TRUE(emulator.Ready());
    auto *device = new DeviceProfile(devset::Profile(QStringLiteral("Ruida"), ConnKind_UDP));
    device->Info = QStringLiteral("127.0.0.1:%1").arg(emulator.Port());
    device->Width = 600;
    device->Height = 400;
    // No port name is given: the controller's address, with the emulator's port, stands in Info.
    DeviceWindow rig(device, QString());
    ASSERT_TRUE(rig.P());
    const std::vector<dspdecode::Move> before = RuidaCuts(rig, QStringLiteral("a.rd"));
    ASSERT_FALSE(before.empty()) << gNotices.join('\n').toStdString();

    QStringList tableAfterRead;
    rig.Settings([&](DeviceSettingsDialog *d) {
        Ui_DeviceSettingsDialog &f = *d->form;
        EXPECT_EQ(f.swControllerStack->currentWidget(), f.pgDSP);
        EXPECT_FALSE(f.pbReadOffsets->isHidden());
        EXPECT_FALSE(f.pbWriteOffsets->isHidden());
        // Entered with the faster row first. The expected registers and the table read back have
        // 100 before 250, so the order by speed comes from the program and not from the typing.
        for (auto row : {std::array<double, 3>{250, -0.15, 0}, std::array<double, 3>{100, 0.1, 0.2}}) {
            // Each row needs its own handler, registered before the button is pressed; the row is
            // captured by value.
            kxtest::OnNextModalDialog<ReverseIntervalItemEntry>([row](ReverseIntervalItemEntry *e) {
                e->sbSpeed->setValue(row[0]);
                e->sbLineShift->setValue(row[1]);
                e->sbStartOffset->setValue(row[2]);
                QTest::mouseClick(e->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            QTest::mouseClick(f.pbAddOffset, Qt::LeftButton);
        }
        QTest::mouseClick(f.pbWriteOffsets, Qt::LeftButton);
        // Emptied here, then read back from the controller.
        f.twScanOffset->selectAll();
        QTest::mouseClick(f.pbDeleteOffset, Qt::LeftButton);
        EXPECT_TRUE(d->ScanOffsets.isEmpty());
        QTest::mouseClick(f.pbReadOffsets, Qt::LeftButton);
        for (int i = 0; i < f.twScanOffset->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = f.twScanOffset->topLevelItem(i);
            tableAfterRead << item->text(0) + QLatin1Char(' ') + item->text(1) + QLatin1Char(' ') + item->text(2);
        }
        // The test does not click this box itself: it is on as a result of adding and reading the
        // rows.
        EXPECT_TRUE(f.cbEnableReverseInterval->isChecked());
        TypeValue(f.sbPageWidth, QStringLiteral("500"));
        devset::Click(f.cwOrigin->rb_UR);
    });
    const QStringList writes = Writes(emulator);
    EXPECT_TRUE(writes.contains(QStringLiteral("WRITE 0544 %1").arg((DspKeys::RuidaScanOffsetTag << 8) | 2)))
        << writes.join('\n').toStdString();
    // Speeds are written in thousandths: 100 mm/s becomes 100000, and 250 mm/s becomes 250000 in
    // the next register.
    EXPECT_TRUE(writes.contains(QStringLiteral("WRITE 0545 100000")));
    EXPECT_TRUE(writes.contains(QStringLiteral("WRITE 0546 250000")));
    EXPECT_EQ(tableAfterRead, (QStringList{"100.0 0.100 0.200", "250.0 -0.150 0.000"}));
    ASSERT_EQ(device->ReverseIntervals.size(), 2);
    // Index 1 is the 250 mm/s row, since the rows are in order of speed.
    EXPECT_FLOAT_EQ(device->ReverseIntervals[1].LineShift, -0.15f);
    EXPECT_TRUE(device->ReverseIntervalCompensation);
    EXPECT_TRUE(device->MirrorX && device->MirrorY);
    EXPECT_EQ(device->Width, 500.0f);
    EXPECT_EQ(DrawnOriginCorner(rig), 11);
    EXPECT_EQ(rig.StoredDevice().ReverseIntervals.size(), 2);
    // The address field shows the host alone; the port the address names outlives the dialog.
    EXPECT_EQ(rig.StoredDevice().Info, QStringLiteral("127.0.0.1:%1").arg(emulator.Port()));

    // The next job, decoded apart from the encoder, measures from the top-right origin.
    const std::vector<dspdecode::Move> after = RuidaCuts(rig, QStringLiteral("b.rd"));
    // Compared before the positions, so that an empty or shortened job cannot slip through the
    // loop below.
    ASSERT_EQ(after.size(), before.size());
    const QPointF o = rig.Screen(0, 0);
    // The X axis now runs to the left on the screen, so the difference is negative and only its
    // size is wanted.
    const double zoom = std::abs(rig.Screen(1, 0).x() - o.x());
    for (const dspdecode::Move &m : after) {
        // Decoded positions are in micrometres; the division gives the millimetres that the canvas
        // takes. One pixel of slack is left at each bound for rounding.
        const QPointF at = rig.Screen(m.x / 1000.0f, m.y / 1000.0f);
        EXPECT_GE(at.x(), o.x() - 600 * zoom - 1);
        EXPECT_LE(at.x(), o.x() + 1) << "left of the right-hand origin";
        EXPECT_GE(at.y(), o.y() - 1) << "below the top origin";
    }

    // A row the controller cannot mean is refused with a message and changes nothing.
    {
        // The block ends the hold on the connection before the dialog opens and reads the
        // registers itself. In thousandths the value written means 2,000,000 mm/s.
        auto *ruida = dynamic_cast<Protocol_Ruida *>(rig.P());
        ASSERT_TRUE(ruida);
        PortOpenGuard hold(ruida->GetConnection(), 1000, 0);
        ASSERT_TRUE(ruida->WriteRegister(0x0545, 2000000000));
    }
    rig.Settings([&](DeviceSettingsDialog *d) {
        gNotices.clear();
        QTest::mouseClick(d->form->pbReadOffsets, Qt::LeftButton);
        // The two good rows are still there after the refused read, and there is exactly one
        // message about it.
        EXPECT_EQ(d->ScanOffsets.size(), 2);
        EXPECT_EQ(d->ScanOffsets[0].Speed, 100.0f);
        ASSERT_EQ(gNotices.size(), 1);
        EXPECT_TRUE(gNotices[0].contains(QStringLiteral("out of range"))) << gNotices[0].toStdString();
    }, false);
}

// The window marks the device it makes current as a G-code one; the user origin that the
// dialog stores for such devices depends on the mark.
TEST(DeviceSettingsWindow, SelectedGcodeDeviceKeepsItsUserOrigin)
{
    // Declared in the order of DeviceWindow's bases, for the same reason. The plain WindowRig is
    // used because UpdateDeviceUi itself has to make the protocol here.
    Home home;
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    DeviceProfile device = devset::Profile(QStringLiteral("GRBL"));
    device.Settings[QStringLiteral("UserOriginY")] = 42.0;
    rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), false);
    App().CurrentDeviceProfile = &device;
    // The bench profile does not set the mark, so it can only come from UpdateDeviceUi.
    EXPECT_TRUE(device.IsGCode);
    ASSERT_TRUE(App().CurrentProtocol);
    bool ran = false;
    kxtest::OnNextModalDialog<DeviceSettingsDialog>([&ran](DeviceSettingsDialog *d) {
        EXPECT_EQ(d->UserOrigin[1], 42.0f);
        ran = true;
        QTest::mouseClick(d->form->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    rig.window->Form().actionDevice_Settings->trigger();
    EXPECT_TRUE(ran);
    // X had no stored value and is written as 0, while the stored Y of 42 comes through OK
    // unchanged.
    EXPECT_EQ(device.Settings.value(QStringLiteral("UserOriginX")).toDouble(), 0.0);
    EXPECT_EQ(device.Settings.value(QStringLiteral("UserOriginY")).toDouble(), 42.0);
    DeviceProfile ruida = devset::Profile(QStringLiteral("Ruida"), ConnKind_UDP);
    RegisterDspProtocols();
    // Set wrongly on purpose: making a Ruida device current has to clear the mark as well as set
    // it for others.
    ruida.IsGCode = true;
    rig.window->Host().Devices().UpdateDeviceUi(&ruida, QString(), false);
    EXPECT_FALSE(ruida.IsGCode);
    // Both profiles live on this function's stack, so the window and App() must let go of them
    // before it returns.
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
    App().CurrentDeviceProfile = nullptr;
}

TEST(DeviceSettingsWindow, ZAndFireControlsFollowTheAcceptedProfile)
{
    GrblDevice grbl;
    ASSERT_FALSE(grbl.emu.port().isEmpty());
    DeviceWindow rig(grbl.device, grbl.emu.port());
    ASSERT_TRUE(rig.P());
    // Brings the docks in line with the starting profile, so that the first checks describe this
    // device.
    rig.window->Host().MachineDocks().UpdateMachineDocks();
    QWidget *height = rig.window->Form().sbMaterialHeight;
    QWidget *fire = rig.window->Host().MachineDocks().MovePanel()->pbFire;
    // Asks whether the control would show if its ancestor did, which works even when the panel
    // itself is not on the screen.
    EXPECT_FALSE(height->isVisibleTo(rig.window.get()));
    EXPECT_FALSE(fire->isVisibleTo(rig.window->Host().MachineDocks().MovePanel()));
    rig.Settings([](DeviceSettingsDialog *d) {
        devset::Click(d->form->cbEnableZ);
        devset::Click(d->form->cbRelativeZOnly); // absolute Z: the material height is asked for
        devset::Click(d->form->cbEnableLaserFire);
    });
    // No call to UpdateMachineDocks comes in between: accepting the dialog has to refresh the
    // controls by itself.
    EXPECT_TRUE(height->isVisibleTo(rig.window.get()));
    EXPECT_TRUE(fire->isVisibleTo(rig.window->Host().MachineDocks().MovePanel()));
    EXPECT_TRUE(rig.StoredDevice().Settings.value(QStringLiteral("LaserFire_Enable")).toBool());
}
