// The whole job road on the real window: a project opened, a GRBL device on the controller
// emulator, Start clicked, the job streamed, logged, saved and stopped.
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/geometry/XForm.h"
#include "core/state/AppState.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/widgets/QDynamicComboBox.h"
#include "tests/support/WaitFor.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "core/document/LayerTables.h"
#include "core/undo/UndoAddShapes.h"
#include "core/document/CutSetting.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/PathShape.h"
#include "jobs/MotionSim.h"
#include "tests/core/shapes/PathFixtures.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "ui/mainwindow/EstimateKeysController.h"
#include "ui/mainwindow/PrintCutController.h"
#include "tests/ui/mainwindow/GCodeCuts.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/CommandController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/PreviewController.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/SelectionTool.h"
#include "jobs/CutPlan.h"

#include "core/base/DisplayUnits.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QProgressBar>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTabBar>
#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>

namespace {

// Rows of 5 mm squares, count of them, as an SVG drawing in millimetres.
QByteArray SquaresSvg(int count)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"150mm\" "
                     "viewBox=\"0 0 200 150\">";
    for (int i = 0; i < count; ++i) {
        const int x = 10 + (i % 20) * 8, y = 10 + (i / 20) * 8;
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"5\" height=\"5\" fill=\"none\" "
                              "stroke=\"#ff0000\"/>").arg(x).arg(y).toUtf8();
    }
    return svg + "</svg>";
}

// The work area of a 300 x 200 mm machine while the scope lives; the previous sizes after.
struct ScopedWorkArea
{
    ScopedWorkArea() : sizeA(ProgramWorkArea().SizeA()), sizeB(ProgramWorkArea().SizeB())
    {
        ProgramWorkArea().SetSizeA(Point2(300, 200)); // an import lands in the middle
        ProgramWorkArea().SetSizeB(Point2(300, 200));
    }
    ~ScopedWorkArea()
    {
        ProgramWorkArea().SetSizeB(sizeB);
        ProgramWorkArea().SetSizeA(sizeA);
    }
    Point2 sizeA, sizeB;
};

// The window on a project of squares, with a GRBL device chosen on the emulator's port.
struct JobWindowRig : WindowRig
{
    // answers: the emulator answers at all; without, the start-up waits are left out.
    explicit JobWindowRig(int squares, int msPerLine, const QStringList &extra = {},
                          bool answers = true)
        : emu(QStringLiteral("grbl"),
              QStringList{QStringLiteral("--ms-per-line"), QString::number(msPerLine)} + extra)
    {
        const QString svg = Write(QStringLiteral("squares.svg"), SquaresSvg(squares));
        window->Host().Files().OpenProject(svg, false, false);
        projectPath = folder + QStringLiteral("/squares.kxpt2");
        window->Host().Files().SaveProjectAs(projectPath);
        window->Host().Files().OpenProject(projectPath, false, false);

        auto *device = new DeviceProfile;
        device->Name = QStringLiteral("GRBL");
        device->DisplayName = QStringLiteral("Emulated GRBL");
        device->ConnectionType = ConnKind_Serial;
        device->HomeOnStartup = false;
        device->Width = 300;
        device->Height = 200;
        device->Settings[QStringLiteral("EnableDTR")] = true; // ptys: no settle wait
        prefs.DeviceList.append(device);
        prefs.SaveJobLog = true;
        SetUpDevice(link, *device, emu.port(), &window->Host().Status(), true);
        App().CurrentProtocol = link.protocol.get();
        App().CurrentDeviceProfile = device;
        window->Host().Job().Jobs().jobLogFolder = folder;
        if (!answers)
            return;
        WaitFor([this] { return Protocol() && Protocol()->IsReady(); }, 5000);
        WaitFor([this] {
            for (const QString &l : window->Host().Status().ConsoleLines())
                if (l.startsWith(QLatin1String("Target buffer size found")))
                    return true;
            return false;
        }, 5000); // the start-up exchange
        startupLines = Executed().size();
    }
    ~JobWindowRig()
    {
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        link.Reset();
    }

    ::Protocol *Protocol() const { return link.protocol.get(); }
    // The lines the emulator executed, as they came.
    QStringList Executed() const
    {
        QStringList out;
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("L ")))
                out << l.mid(2).section(QLatin1String(" | "), 0, 0);
        return out;
    }
    QStringList JobLines() const { return Executed().mid(startupLines); }
    bool LaserOnNow() const
    {
        const QStringList log = emu.LogLines();
        for (int i = log.size() - 1; i >= 0; --i) {
            if (log[i].contains(QLatin1String("laser=on")))
                return true;
            if (log[i].contains(QLatin1String("laser=off")))
                return false;
        }
        return false;
    }

    ScopedWorkArea workArea;
    kxtest::GcodeEmulatorProcess emu;
    DeviceLink link;
    QString projectPath;
    int startupLines = 0;
};

} // namespace

TEST(MainWindowJob, StartStreamsTheJobLogsItAndSavesTheSameBytes)
{
    JobWindowRig rig(6, 0);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    ASSERT_GE(rig.Shapes(), 1);
    Ui_MainWindow &form = rig.window->Form();
    QTest::mouseClick(form.pbStart, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return rig.JobLines().contains(QStringLiteral("M2")); }, 20000))
        << gNotices.join(QLatin1Char('\n')).toStdString()
        << rig.emu.LogLines().join(QLatin1Char('\n')).toStdString();
    const QByteArray streamed = rig.window->Host().Job().Jobs().lastJob;
    ASSERT_TRUE(WaitFor([&] { return !rig.Protocol()->IsBusy(); }, 5000));
    EXPECT_FALSE(rig.emu.LogLines().contains(QStringLiteral("OVERFLOW")));
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text().startsWith(QLatin1String("Ready")); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
    EXPECT_FALSE(rig.LaserOnNow());

    // One jobs log line: the device, the project, no sent file.
    const QStringList log = QString::fromUtf8(kxtest::ReadFileBytes(rig.window->Host().Job().Jobs().JobLogPath()))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("Timestamp,Device,Project,Sent File"));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(",Emulated GRBL,") + rig.projectPath + QLatin1Char(',')))
        << log[1].toStdString();

    // Saved to a file, the job is what was streamed, line for line.
    const QString saved = rig.folder + QStringLiteral("/squares.gc");
    rig.chosen = saved;
    QTest::mouseClick(form.pbSaveToUFile, Qt::LeftButton);
    const QByteArray file = kxtest::ReadFileBytes(saved);
    ASSERT_FALSE(file.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(file, streamed);
    // The controller ran every line of it but the comments, in order.
    QStringList fileLines;
    for (const QString &l : QString::fromLatin1(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!l.startsWith(QLatin1Char(';')))
            fileLines << l;
    EXPECT_EQ(rig.JobLines().join(QLatin1Char('\n')).toStdString(),
              fileLines.join(QLatin1Char('\n')).toStdString());
    // The saved file runs again as a controller file, line for line.
    const int before = rig.JobLines().size();
    rig.window->Host().Job().SendMachineFile(false);
    ASSERT_TRUE(WaitFor([&] { return rig.JobLines().size() >= before + fileLines.size() && !rig.Protocol()->IsBusy(); }, 20000))
        << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.JobLines().mid(before).join(QLatin1Char('\n')).toStdString(),
              fileLines.join(QLatin1Char('\n')).toStdString());
    rig.chosen = rig.folder + QStringLiteral("/missing.gc");
    rig.window->Host().Job().SendMachineFile(false);
    EXPECT_TRUE(gNotices.contains(QStringLiteral("Open failed: KerfXpert was unable to open '") + rig.chosen + QLatin1Char('\'')))
        << gNotices.join('\n').toStdString();
    // Every square was cut: four sides each.
    int cuts = 0;
    for (const QString &l : fileLines)
        cuts += l.startsWith(QLatin1String("G1")) ? 1 : 0;
    EXPECT_GE(cuts, 6 * 4);
}

// The preview cancels the canvas's tool; the canvas is drawn again only when the tool's
// marks change, not a second time under the job's progress.
TEST(MainWindowJob, PreviewDrawsTheCanvasAgainOnlyWhenTheSelectionMarksChange)
{
    JobWindowRig rig(6, 0);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    EditWindow &canvas = *rig.window->Form().ewEdit;
    int previews = 0;
    rig.window->Host().Previews().runPreview = [&](CutPlan &, const Point2 &, qint32 *) {
        ++previews;
        return 0;
    };
    int triggers = 0;
    // A tick of the selection's moving dashes that falls within the preview draws the canvas
    // as well: such a try is made again, after change() once more.
    const auto previewDraws = [&](const std::function<void()> &change) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            change();
            QApplication::processEvents();
            const float ticks = canvas.animationCounter;
            canvas.shapesDrawn = -1;
            rig.window->Form().actionPreview->trigger();
            ++triggers;
            QApplication::processEvents();
            if (canvas.animationCounter == ticks)
                return canvas.shapesDrawn >= 0;
        }
        ADD_FAILURE() << "every try met a tick of the dashes";
        return false;
    };
    rig.window->Form().actionSelect_All->trigger();
    auto *tool = dynamic_cast<SelectionTool *>(canvas.Tool());
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(previewDraws([] {}));
    EXPECT_EQ(previews, triggers);
    EXPECT_FALSE(tool->Handles().isEmpty());

    // Marks out of date: the selection's shapes moved behind the tool's back.
    const QVector<Shape *> shapes = TopLevelShapes();
    ASSERT_FALSE(shapes.isEmpty());
    EXPECT_TRUE(previewDraws([&] { shapes.front()->Translate(Point2(5, 0)); }));
    EXPECT_EQ(previews, triggers);
    rig.window->Host().Previews().runPreview = nullptr;
}

TEST(MainWindowJob, LocalStartCommandRunsTheJobThroughTheGate)
{
    JobWindowRig rig(6, 0);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    const quint16 port = rig.window->Host().Commands().CommandPort();
    ASSERT_NE(port, 0);
    QUdpSocket sender;
    sender.writeDatagram("START", QHostAddress::LocalHost, port);
    sender.waitForBytesWritten(1000);
    ASSERT_TRUE(WaitFor([&] { return rig.JobLines().contains(QStringLiteral("M2")); }, 20000))
        << gNotices.join('\n').toStdString();
}

TEST(MainWindowJob, FrameButtonsTraceTheJobOnTheController)
{
    JobWindowRig rig(6, 0);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    Ui_MainWindow &form = rig.window->Form();
    rig.window->Host().MachineDocks().MovePanel()->sbJogSpeed->setValue(50 * SpeedUnitScale);
    // Six squares of 5 mm, 8 mm apart in one row, centred in the 300 x 200 work area.
    const float left = 150 - 22.5f, bottom = 100 - 2.5f;
    for (QPushButton *button : {form.pbFrame, form.pbOFrame}) {
        const int before = rig.Executed().size();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return rig.Executed().size() > before + 4 && !rig.Protocol()->IsBusy(); }, 5000))
            << button->objectName().toStdString() << gNotices.join('\n').toStdString();
        const QString frame = rig.Executed().mid(before).join(QLatin1Char('\n'));
        EXPECT_TRUE(frame.contains(QStringLiteral("X%1").arg(double(left))))
            << button->objectName().toStdString() << "\n" << frame.toStdString();
        EXPECT_TRUE(frame.contains(QStringLiteral("Y%1").arg(double(bottom))))
            << button->objectName().toStdString() << "\n" << frame.toStdString();
        EXPECT_TRUE(frame.contains(QLatin1String("F3000"))) << "the move dock's jog speed";
        EXPECT_FALSE(rig.LaserOnNow());
    }
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
}

// While a frame runs the strip says Framing: no share of a job, no job clock, no busy bar;
// Ready again once the controller is done.
TEST(MainWindowJob, TheStripSaysFramingWhileAFrameRuns)
{
    JobWindowRig rig(6, 250);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    Ui_MainWindow &form = rig.window->Form();
    auto *bar = form.lsLaserStatus->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    ASSERT_TRUE(bar);
    // The start-up moves done first.
    ASSERT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Ready"); }, 10000))
        << form.lsLaserStatus->Text().toStdString();
    QStringList shown;
    bool barShown = false;
    const int before = rig.Executed().size();
    QTest::mouseClick(form.pbFrame, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        if (rig.Protocol()->IsBusy()) {
            shown << form.lsLaserStatus->Text();
            barShown |= bar->isVisible();
        }
        return rig.Executed().size() > before + 4 && !rig.Protocol()->IsBusy();
    }, 20000)) << gNotices.join('\n').toStdString();
    shown.removeDuplicates();
    shown.removeAll(QStringLiteral("Ready")); // until the first tick of the frame
    EXPECT_EQ(shown, QStringList{QStringLiteral("Framing")});
    EXPECT_FALSE(barShown);
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Ready"); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
}

// Save GCode opens in the project's folder until the device keeps a folder of its own, not in
// the folder of the last import.
TEST(MainWindowJob, SaveGCodeOpensInTheProjectsFolderThenInTheLastOneUsed)
{
    JobWindowRig rig(6, 0);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    rig.prefs.LastImportPath = kxtest::MakeTempFolder(QStringLiteral("imports"));
    const QString elsewhere = kxtest::MakeTempFolder(QStringLiteral("gcode"));
    QStringList starts, names;
    QString answer;
    rig.window->Host().FileChoice().chooseFile = [&](const QString &, const QStringList &, int &, const QString &folder,
                                        const QString &name, bool) {
        starts << folder;
        names << name;
        return answer;
    };
    for (const char *file : {"/first.gc", "/second.gc"}) {
        answer = elsewhere + QLatin1String(file);
        QTest::mouseClick(rig.window->Form().pbSaveToUFile, Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(answer)) << file << gNotices.join('\n').toStdString();
    }
    EXPECT_EQ(starts, (QStringList{QFileInfo(rig.projectPath).absolutePath(), elsewhere}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("squares"), QStringLiteral("squares")}));
}

TEST(MainWindowJob, StopMidJobLeavesTheLaserOff)
{
    JobWindowRig rig(120, 15);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    Ui_MainWindow &form = rig.window->Form();
    QTest::mouseClick(form.pbStart, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return rig.LaserOnNow() && rig.JobLines().size() > 20; }, 20000))
        << gNotices.join('\n').toStdString();
    // The status strip follows the job on the window's status tick.
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text().startsWith(QLatin1String("Busy")); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
    // Pause holds the stream and relabels the button once the controller says so.
    QTest::mouseClick(form.pbPause, Qt::LeftButton);
    EXPECT_TRUE(rig.Protocol()->IsPaused());
    EXPECT_EQ(form.pbPause->text(), QStringLiteral("Resume"));
    // The strip says paused, with the job's times, not busy.
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text().startsWith(QLatin1String("Paused : ")); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
    QTest::mouseClick(form.pbPause, Qt::LeftButton);
    EXPECT_FALSE(rig.Protocol()->IsPaused());
    EXPECT_EQ(form.pbPause->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text().startsWith(QLatin1String("Busy")); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
    QTest::mouseClick(form.pbPause, Qt::LeftButton);
    QTest::mouseClick(form.pbStop, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !rig.Protocol()->IsBusy(); }, 10000));
    WaitFor([] { return false; }, 300);
    EXPECT_FALSE(rig.LaserOnNow()) << rig.emu.LogLines().mid(-5).join('\n').toStdString();
    EXPECT_FALSE(rig.JobLines().contains(QStringLiteral("M2"))) << "the job ended early";
    EXPECT_EQ(form.pbPause->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text().startsWith(QLatin1String("Ready")); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
}

// While a job streams, the move dock shows the live speed and power overrides; a frame
// and the end of the job bring the jog page back.
TEST(MainWindowJob, MoveDockShowsTheLiveOverridesWhileAJobRuns)
{
    JobWindowRig rig(120, 15);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    Ui_MainWindow &form = rig.window->Form();
    MoveLaserWidget *move = rig.window->Host().MachineDocks().MovePanel();
    ASSERT_TRUE(move);
    EXPECT_EQ(move->swPanes->currentWidget(), move->pg_Move);
    // The frame may be over between two polls on a loaded machine: watch the page all along
    // and wait for the frame's moves to have run.
    bool adjustShown = false;
    const int before = rig.Executed().size();
    QTest::mouseClick(form.pbFrame, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        adjustShown |= move->swPanes->currentWidget() == move->pg_Adjust;
        return rig.Executed().size() > before + 4 && !rig.Protocol()->IsBusy();
    }, 10000)) << gNotices.join('\n').toStdString();
    WaitFor([&] { adjustShown |= move->swPanes->currentWidget() == move->pg_Adjust; return false; }, 300);
    EXPECT_FALSE(adjustShown) << "a frame takes no overrides";
    EXPECT_EQ(move->swPanes->currentWidget(), move->pg_Move);

    QTest::mouseClick(form.pbStart, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return move->swPanes->currentWidget() == move->pg_Adjust; }, 20000))
        << gNotices.join('\n').toStdString();
    EXPECT_EQ(move->SpeedOverride(), 100);
    QTest::mouseClick(move->pbSpeedAdd10, Qt::LeftButton);
    EXPECT_EQ(move->SpeedOverride(), 110);
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(move->SpeedOverride(), 110) << "the tick keeps the page as it is";
    QTest::mouseClick(form.pbStop, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return move->swPanes->currentWidget() == move->pg_Move; }, 10000));
    EXPECT_EQ(move->SpeedOverride(), 100);
}

// The strip shows what the controller says of itself, and Start says why it cannot run.
TEST(MainWindowJob, StripFollowsTheControllerAndStartSaysWhyItCannotRun)
{
    {
        // Silence or noise, as at a wrong baud rate.
        JobWindowRig rig(6, 0, {QStringLiteral("--noise"), QStringLiteral("1")}, false);
        Ui_MainWindow &form = rig.window->Form();
        ASSERT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("No reply yet"); }, 5000))
            << form.lsLaserStatus->Text().toStdString();
        gNotices.clear();
        QTest::mouseClick(form.pbStart, Qt::LeftButton);
        ASSERT_EQ(gNotices.size(), 1);
        EXPECT_TRUE(gNotices[0].startsWith(QLatin1String("Controller not answering: The port is open, but the controller has not answered.")))
            << gNotices[0].toStdString();
        WaitFor([] { return false; }, 300);
        EXPECT_EQ(rig.JobLines().filter(QStringLiteral("G1")), QStringList()); // wake-up G0s only
        EXPECT_EQ(form.lsLaserStatus->Text(), QStringLiteral("No reply yet"));
    }
    // Stop resets the controller while it moves: it comes back in alarm.
    JobWindowRig rig(120, 50);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    Ui_MainWindow &form = rig.window->Form();
    QTest::mouseClick(form.pbStart, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return rig.JobLines().size() > 3; }, 20000)) << gNotices.join('\n').toStdString();
    QTest::mouseClick(form.pbStop, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Alarm"); }, 5000))
        << form.lsLaserStatus->Text().toStdString();
    const int before = rig.JobLines().size();
    gNotices.clear();
    for (QPushButton *button : {form.pbStart, form.pbFrame}) {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(gNotices.size(), 1) << button->objectName().toStdString();
        EXPECT_TRUE(gNotices[0].startsWith(QLatin1String("Machine in alarm: ")));
        EXPECT_TRUE(gNotices[0].contains(QLatin1String("$X")));
        gNotices.clear();
    }
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(rig.JobLines().size(), before);
    // Unlocked from the console, the strip is back to Ready and Start runs the job.
    ASSERT_TRUE(rig.Protocol()->SendRawCommand("$X\n", true));
    ASSERT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Ready"); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
    QTest::mouseClick(form.pbStart, Qt::LeftButton);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_TRUE(WaitFor([&] { return rig.JobLines().size() > before + 3; }, 10000));
    QTest::mouseClick(form.pbStop, Qt::LeftButton);
    WaitFor([&] { return !rig.Protocol()->IsBusy(); }, 5000);
}

namespace {

// A GRBL whose door switch the test sets (GRBL reports no door of its own).
class DoorGrbl : public Protocol_GRBL
{
public:
    bool DoorOpen() override { return doorOpen; }
    bool doorOpen = false;
};

} // namespace

TEST(MainWindowJob, StartChecksPortDoorChecklistAndConnectionInTurn)
{
    WindowRig rig;
    ScopedWorkArea workArea;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(150, 100), true, false));
    Ui_MainWindow &form = rig.window->Form();
    ASSERT_TRUE(form.pbStart->isEnabled());
    DeviceProfile device;
    device.Name = QStringLiteral("GRBL");
    device.ConnectionType = ConnKind_Serial;
    DoorGrbl grbl;
    grbl.SetDeviceProfile(&device);
    App().CurrentDeviceProfile = &device;
    struct Case
    {
        const char *name;
        bool protocol, choosePort, door, checklist;
        QString said;
    } cases[] = {
        {"no device, port unchosen", false, true, false, false, QStringLiteral("No communication port chosen: Please choose a communication port to connect to\nin the drop down that says '(Choose)' in the Laser window.")},
        {"no device, port chosen", false, false, false, false, QStringLiteral("No device selected: In order to perform this operation, you need to set up and select a device.")},
        {"door open", true, false, true, true, QStringLiteral("Cannot start with door open: Please close door / check the door switch and try again")},
        {"checklist", true, false, false, true, QStringLiteral("Confirm Start: Lid closed?\nAir on?")},
        {"not connected", true, false, false, false, QStringLiteral("No device found: The laser does not appear to be connected to your computer.\nMake sure it is plugged in, and any required drivers are installed.")},
    };
    for (const Case &c : cases) {
        gNotices.clear();
        App().CurrentProtocol = c.protocol ? &grbl : nullptr;
        form.cbSerialPort->clear();
        form.cbSerialPort->addItem(c.choosePort ? QStringLiteral("(Choose)") : QStringLiteral("/dev/ttyUSB0"));
        grbl.doorOpen = c.door;
        device.SetBool("Checklist", c.checklist);
        device.Checklist = QStringLiteral("Lid closed?\nAir on?");
        // The device's interface may hide the button; the gate behind it is what's tested.
        rig.window->Host().Job().on_pbStart_clicked();
        EXPECT_EQ(gNotices, c.said.isEmpty() ? QStringList() : QStringList{c.said}) << c.name;
    }
    App().CurrentProtocol = nullptr;
    App().CurrentDeviceProfile = nullptr;
}

TEST(MainWindowJob, WithoutADeviceSaveSaysWhy)
{
    WindowRig rig;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(150, 100), true, false));
    ASSERT_TRUE(rig.window->Form().pbSaveToUFile->isEnabled());
    App().CurrentProtocol = nullptr;
    // Without a device the button is disabled; shortcuts and commands still reach the slot.
    rig.window->Host().Job().on_pbSaveToUFile_clicked();
    EXPECT_EQ(gNotices, QStringList{QStringLiteral("No device selected: In order to perform this operation, you need to set up and select a device.")});
}

TEST(MainWindowJob, PrintAndCutMovesTheOutputOntoThePrintedTargets)
{
    WindowRig rig;
    ScopedWorkArea workArea;
    Ui_MainWindow &form = rig.window->Form();
    MainWindow &w = *rig.window;
    PrintCutRegistration &r = w.Host().PrintCuts().PrintCut();
    // Targets 100 mm apart in the design, found 101 mm apart on the sheet.
    r.firstCenter = Point2(50, 50);
    r.secondCenter = Point2(150, 50);
    r.firstActual = Point2(60, 40);
    r.secondActual = Point2(161, 40);
    r.firstValid = true;
    r.secondValid = false;
    form.actionAlign_Output_to_Targets->setChecked(true);
    w.Host().Job().UpdatePrintAndCutState();
    EXPECT_FALSE(form.actionAlign_Output_to_Targets->isChecked()) << "one target is not enough";
    EXPECT_TRUE(XForm::IsIdentity(w.Host().Job().OutputTransform()));

    r.secondValid = true;
    struct Case { QAction *action; float scale; bool scaledMark; } cases[] = {
        {form.actionAlign_Output_to_Targets, 1.01f, true},
        {form.actionAlign_Output_to_Targets_no_scaling, 1.0f, false},
    };
    for (const Case &c : cases) {
        form.actionAlign_Output_to_Targets->setChecked(false);
        form.actionAlign_Output_to_Targets_no_scaling->setChecked(false);
        c.action->setChecked(true);
        w.Host().Job().UpdatePrintAndCutState();
        const XForm &xf = w.Host().Job().OutputTransform();
        const Point2 p1 = xf.Map(r.firstCenter);
        EXPECT_NEAR(p1.x, 60, 1e-3);
        EXPECT_NEAR(p1.y, 40, 1e-3);
        EXPECT_NEAR(xf.Map(r.secondCenter).x, 60 + 100 * c.scale, 1e-3);
        EXPECT_TRUE(form.lsLaserStatus->PrintAndCutMark());
        EXPECT_EQ(form.lsLaserStatus->ScaledMark(), c.scaledMark);
        EXPECT_EQ(w.Host().Job().CurrentStartFromMode(), 2);
    }

    // A saved job lands on the sheet: the 10 mm square at the first target grows to 10.1 mm.
    auto *square = kxtest::Square(CutSettingForLayer(0, false), 50, 50, 10);
    ProgramUndoStack().Push(new UndoAddNewShapes(square, nullptr));
    DeviceProfile device;
    device.Name = QStringLiteral("GRBL");
    Protocol_GRBL grbl;
    grbl.SetDeviceProfile(&device);
    App().CurrentProtocol = &grbl;
    form.actionAlign_Output_to_Targets_no_scaling->setChecked(false);
    form.actionAlign_Output_to_Targets->setChecked(true);
    w.Host().Job().UpdatePrintAndCutState();
    rig.chosen = rig.folder + QStringLiteral("/aligned.gc");
    QTest::mouseClick(form.pbSaveToUFile, Qt::LeftButton);
    App().CurrentProtocol = nullptr;
    const kxtest::Decoded d = kxtest::DecodeCuts(kxtest::ReadFileBytes(rig.chosen));
    ASSERT_GT(d.cuts, 0) << gNotices.join('\n').toStdString();
    EXPECT_NEAR(d.extent.x, 60, 0.01);
    EXPECT_NEAR(d.extent.y, 40, 0.01);
    EXPECT_NEAR(d.extent.width, 10.1, 0.01);
    EXPECT_NEAR(d.extent.height, 10.1, 0.01);

    form.actionAlign_Output_to_Targets->setChecked(false);
    w.Host().Job().UpdatePrintAndCutState();
    EXPECT_TRUE(XForm::IsIdentity(w.Host().Job().OutputTransform()));
    EXPECT_FALSE(form.lsLaserStatus->PrintAndCutMark());
}

namespace {

// Answers every Yes/No question with Yes, and records it.
bool SayYes(const QString &title, const QString &text, bool, bool)
{
    gNotices << title + QStringLiteral(": ") + text;
    return true;
}
int gThreeWayAnswer = 1;
QStringList gThreeWays;
int AnswerThreeWay(const QString &title, const QString &, const QString &first, const QString &second,
                   const QString &third, int)
{
    gThreeWays << title + QStringLiteral(": ") + first + QLatin1Char('|') + second + QLatin1Char('|') + third;
    return gThreeWayAnswer;
}

// Stops a running job: the controller comes back in alarm.
void StopIntoAlarm(JobWindowRig &rig)
{
    Ui_MainWindow &form = rig.window->Form();
    const int before = rig.JobLines().size();
    QTest::mouseClick(form.pbStart, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return rig.JobLines().size() > before + 3; }, 20000))
        << gNotices.join('\n').toStdString();
    QTest::mouseClick(form.pbStop, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Alarm"); }, 5000))
        << form.lsLaserStatus->Text().toStdString();
}

} // namespace

// In alarm nothing unlocks unseen; the dock offers Unlock beside the state (Home only when the
// controller homes), Unlock sends $X once the user says yes, and the buttons go with the alarm.
TEST(MainWindowJob, AlarmOffersUnlockAndHomeWithoutClearingItUnseen)
{
    JobWindowRig rig(120, 50);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    Ui_MainWindow &form = rig.window->Form();
    // Idle: neither button.
    ASSERT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Ready"); }, 5000));
    EXPECT_TRUE(form.pbUnlockAlarm->isHidden() && form.pbHomeAlarm->isHidden());
    // The console tabbed over the Laser dock, as the job's messages leave it.
    QDockWidget *console = nullptr;
    for (QDockWidget *dock : rig.window->findChildren<QDockWidget *>())
        if (dock->windowTitle() == QLatin1String("Console"))
            console = dock;
    ASSERT_TRUE(console);
    rig.window->tabifyDockWidget(form.dwLaser, console);
    // The title of the front tab among the Laser dock's tabs.
    auto front = [&]() -> QString {
        for (QTabBar *bar : rig.window->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == form.dwLaser->windowTitle())
                    return bar->tabText(bar->currentIndex());
        return QString();
    };
    console->show();
    console->raise();
    ASSERT_TRUE(WaitFor([&] { return front() == console->windowTitle(); }, 1000)) << front().toStdString();
    StopIntoAlarm(rig);
    ASSERT_TRUE(WaitFor([&] { return !form.pbUnlockAlarm->isHidden(); }, 3000));
    // The Laser dock with Unlock comes to the front, and the alarm's messages leave it there.
    EXPECT_TRUE(WaitFor([&] { return front() == form.dwLaser->windowTitle(); }, 1000)) << front().toStdString();
    WaitFor([] { return false; }, 700);
    EXPECT_EQ(front(), form.dwLaser->windowTitle());
    EXPECT_FALSE(!form.pbHomeAlarm->isHidden()); // $22=0: no homing
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(rig.emu.LogLines("UNLOCK").isEmpty()) << "unlocked unseen";

    // Start's box asks; No keeps the alarm.
    gNotices.clear();
    QTest::mouseClick(form.pbStart, Qt::LeftButton);
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].contains(QLatin1String("Unlock the machine now?"))) << gNotices[0].toStdString();
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(rig.emu.LogLines("UNLOCK").isEmpty());
    EXPECT_EQ(form.lsLaserStatus->Text(), QStringLiteral("Alarm"));

    // The dock's Unlock, confirmed.
    SetAskYesNoHandler(SayYes);
    gNotices.clear();
    QTest::mouseClick(form.pbUnlockAlarm, Qt::LeftButton);
    SetAskYesNoHandler(RecordNotice);
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith(QLatin1String("Unlock the machine: "))) << gNotices[0].toStdString();
    EXPECT_TRUE(WaitFor([&] { return !rig.emu.LogLines("UNLOCK").isEmpty(); }, 3000));
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Ready"); }, 3000))
        << form.lsLaserStatus->Text().toStdString();
    EXPECT_TRUE(WaitFor([&] { return !!form.pbUnlockAlarm->isHidden(); }, 3000));

    // With homing on, the box offers Home beside Unlock, and Home homes.
    ASSERT_TRUE(rig.Protocol()->SendRawCommand("$22=1\n", true));
    ASSERT_EQ(rig.emu.LogLines("SET"), QStringList{"SET $22=1"});
    StopIntoAlarm(rig);
    EXPECT_TRUE(WaitFor([&] { return !form.pbHomeAlarm->isHidden() && !form.pbUnlockAlarm->isHidden(); }, 3000));
    SetAskThreeWayHandler(AnswerThreeWay);
    gThreeWays.clear();
    gThreeWayAnswer = 2;
    QTest::mouseClick(form.pbFrame, Qt::LeftButton);
    SetAskThreeWayHandler(nullptr);
    ASSERT_EQ(gThreeWays.size(), 1) << gNotices.join('\n').toStdString() << rig.window->Host().Status().ConsoleLines().join('\n').toStdString();
    EXPECT_EQ(gThreeWays[0], QStringLiteral("Machine in alarm: Unlock|Close|Home"));
    EXPECT_TRUE(WaitFor([&] { return form.lsLaserStatus->Text() == QLatin1String("Ready"); }, 5000))
        << form.lsLaserStatus->Text().toStdString();
    EXPECT_TRUE(rig.emu.LogLines("UNLOCK").size() == 1) << "homing, not a second unlock";
}

namespace {

// GRBL 1.1's planner (planner.c) for a chain of G1 moves, computed on its own: a move's
// acceleration and top speed are the axes' limits along it; a junction's speed comes from the
// junction deviation, with the acceleration along the junction's own direction, and never
// exceeds either move's top speed; the chain starts and ends at rest, and each move is a
// trapezoid (or a triangle) between the entry speeds the backward and forward passes leave.
struct GrblAxes
{
    double rate[2];  // $110, $111 in mm/s
    double accel[2]; // $120, $121 in mm/s²
    double deviation; // $11 in mm
};
double LimitAlong(const double (&limit)[2], double ux, double uy)
{
    double value = 1e38;
    if (ux != 0.0)
        value = std::min(value, std::fabs(limit[0] / ux));
    if (uy != 0.0)
        value = std::min(value, std::fabs(limit[1] / uy));
    return value;
}
double GrblPlannerSeconds(const std::vector<Point2> &points, double feed, const GrblAxes &axes)
{
    struct Move
    {
        double length, accel, nominal, entryMaxSq, ux, uy;
    };
    std::vector<Move> moves;
    for (size_t i = 1; i < points.size(); ++i) {
        const double dx = double(points[i].x) - points[i - 1].x, dy = double(points[i].y) - points[i - 1].y;
        const double length = std::hypot(dx, dy);
        Move m{length, 0.0, 0.0, 0.0, dx / length, dy / length};
        m.accel = LimitAlong(axes.accel, m.ux, m.uy);
        m.nominal = std::min(feed, LimitAlong(axes.rate, m.ux, m.uy));
        if (!moves.empty()) {
            const Move &p = moves.back();
            const double cosTheta = -(p.ux * m.ux + p.uy * m.uy);
            double junctionSq = 0.0;
            if (cosTheta < -0.999999) {
                junctionSq = 1e38; // straight on
            } else if (cosTheta <= 0.999999) {
                const double jx = m.ux - p.ux, jy = m.uy - p.uy, jl = std::hypot(jx, jy);
                const double junctionAccel = LimitAlong(axes.accel, jx / jl, jy / jl);
                const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
                junctionSq = junctionAccel * axes.deviation * sinHalf / (1.0 - sinHalf);
            }
            m.entryMaxSq = std::min({junctionSq, m.nominal * m.nominal, p.nominal * p.nominal});
        }
        moves.push_back(m);
    }
    std::vector<double> entrySq(moves.size() + 1, 0.0);
    for (size_t i = 0; i < moves.size(); ++i)
        entrySq[i] = moves[i].entryMaxSq;
    for (size_t i = moves.size(); i-- > 0;)
        entrySq[i] = std::min(entrySq[i], entrySq[i + 1] + 2 * moves[i].accel * moves[i].length);
    for (size_t i = 0; i < moves.size(); ++i)
        entrySq[i + 1] = std::min(entrySq[i + 1], entrySq[i] + 2 * moves[i].accel * moves[i].length);
    double seconds = 0.0;
    for (size_t i = 0; i < moves.size(); ++i) {
        const Move &m = moves[i];
        const double ve = std::sqrt(entrySq[i]), vx = std::sqrt(entrySq[i + 1]), a = m.accel, vc = m.nominal;
        const double up = (vc * vc - ve * ve) / (2 * a), down = (vc * vc - vx * vx) / (2 * a);
        if (up + down <= m.length) {
            seconds += (vc - ve) / a + (vc - vx) / a + (m.length - up - down) / vc;
        } else {
            const double peak = std::sqrt((2 * a * m.length + ve * ve + vx * vx) / 2);
            seconds += (peak - ve) / a + (peak - vx) / a;
        }
    }
    return seconds;
}

float EstimateOn(const DeviceProfile &device, const std::vector<Point2> &points, float speed)
{
    CutSetting layer;
    layer.Primary().speed = speed;
    layer.Primary().numPasses = 1;
    layer.Primary().type = CutType_Cut;
    std::unique_ptr<PathShape> path = pathtest::Polyline(points, false);
    MotionSim sim;
    sim.LoadDeviceSettings(&device);
    sim.jobList.emplace_back(path.get(), &layer);
    sim.startPoint = points.front();
    return sim.EstimateJob();
}

} // namespace

// A device that never had the estimate's limits takes them once from the GRBL that answers
// ($110=$111=6000, $120=$121=1000 in the emulator's table), says so in the console, and its
// estimate of a small line job then agrees with GRBL's planner.
TEST(MainWindowJob, EstimateLimitsComeFromTheControllerOnce)
{
    JobWindowRig rig(1, 0);
    ASSERT_TRUE(rig.Protocol() && rig.Protocol()->IsReady());
    DeviceProfile *device = App().CurrentDeviceProfile;
    ASSERT_TRUE(device);
    // A zigzag, and a small line job: 30 lines of 30 mm, 0.5 mm apart, back and forth.
    std::vector<Point2> lines{{10, 10}};
    for (int i = 0; i < 30; ++i) {
        const float x = i % 2 ? 10.0f : 40.0f, y = 10.0f + 0.5f * float(i);
        lines.emplace_back(x, y);
        if (i < 29)
            lines.emplace_back(x, y + 0.5f);
    }
    const struct
    {
        const char *name;
        std::vector<Point2> points;
    } jobs[] = {{"zigzag", {{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 70}, {40, 70}}}, {"lines", lines}};
    // The emulator's $110, $111, $120, $121 and $11, the layer at 6000 mm/min.
    const GrblAxes axes{{100.0, 100.0}, {1000.0, 1000.0}, 0.01};
    DeviceProfile defaults; // what a device made by hand estimates with
    defaults.IsGCode = true;

    const QString said = QStringLiteral("Time estimate: the controller's rates and accelerations are now the device's "
                                        "(X 6000, Y 6000 mm/min; X 1000, Y 1000 mm/s²)");
    ASSERT_TRUE(WaitFor([&] { return rig.window->Host().Status().ConsoleLines().contains(said); }, 5000))
        << rig.window->Host().Status().ConsoleLines().join('\n').toStdString();
    float v = 0.0f;
    const struct
    {
        const char *key;
        float value;
    } keys[] = {{"Sim_MaxSpeedX", 100.0f}, {"Sim_MaxSpeedY", 100.0f}, {"Sim_MaxAccelX", 1000.0f},
                {"Sim_MaxAccelY", 1000.0f}, {"Sim_ScanAccelX", 1000.0f}, {"Sim_RapidSpeed", 100.0f}};
    for (const auto &k : keys) {
        ASSERT_TRUE(device->GetFloat(k.key, v)) << k.key;
        EXPECT_FLOAT_EQ(v, k.value) << k.key;
    }
    for (const auto &job : jobs) {
        const double grbl = GrblPlannerSeconds(job.points, 100.0, axes);
        const float before = EstimateOn(defaults, job.points, 100.0f);
        const float after = EstimateOn(*device, job.points, 100.0f);
        std::cout << "estimate of the " << job.name << " job: GRBL planner " << grbl << " s, with the defaults "
                  << before << " s, with the controller's limits " << after << " s\n";
        EXPECT_NEAR(after, grbl, 0.02 * grbl) << job.name;
        EXPECT_LT(before, 0.9 * grbl) << job.name; // the defaults were well off
    }

    // Once a run: the keys taken away again are not asked for again, and the console said it once.
    for (const auto &k : keys)
        device->Settings.remove(QString::fromLatin1(k.key));
    EXPECT_FALSE(rig.window->Host().EstimateKeys().Follow());
    EXPECT_FALSE(device->GetFloat("Sim_MaxAccelX", v));
    EXPECT_EQ(rig.window->Host().Status().ConsoleLines().count(said), 1);
}
