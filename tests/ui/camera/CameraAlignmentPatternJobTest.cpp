// The alignment pattern job on the real window: placed at the centre of the work area at its
// scale, cut on the G-code controller emulator with the forced options on the wire, and the
// user's options back afterwards whichever way the job ends.
#include "ui/camera/CameraAlignmentPatternJob.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/geometry/XForm.h"
#include "core/shapes/GroupShape.h"
#include "core/state/AppState.h"
#include "tests/support/WaitFor.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace {

struct ScopedWorkArea
{
    ScopedWorkArea(float w, float h) : sizeA(ProgramWorkArea().SizeA()), sizeB(ProgramWorkArea().SizeB())
    {
        ProgramWorkArea().SetSizeA(Point2(w, h));
        ProgramWorkArea().SetSizeB(Point2(w, h));
    }
    ~ScopedWorkArea()
    {
        ProgramWorkArea().SetSizeB(sizeB);
        ProgramWorkArea().SetSizeA(sizeA);
    }
    Point2 sizeA, sizeB;
};

// The window on the user's own project, with a GRBL device on the emulator's port.
struct PatternRig : WindowRig
{
    explicit PatternRig(const QStringList &extra = {}, float w = 600, float h = 400)
        : area(w, h), emu(QStringLiteral("grbl"), extra)
    {
        const QString svg = Write(QStringLiteral("square.svg"), kSquareSvg);
        window->OpenProject(svg, false, false);
        answer = MainWindow::AnswerDiscard;
        auto *device = new DeviceProfile;
        device->Name = QStringLiteral("GRBL");
        device->DisplayName = QStringLiteral("Emulated GRBL");
        device->ConnectionType = ConnKind_Serial;
        device->HomeOnStartup = false;
        device->Width = w;
        device->Height = h;
        device->Settings[QStringLiteral("EnableDTR")] = true;
        prefs.DeviceList.append(device);
        SetUpDevice(link, *device, emu.port(), window.get(), true);
        App().CurrentProtocol = link.protocol.get();
        App().CurrentDeviceProfile = device;
        WaitFor([this] { return link.protocol && link.protocol->IsReady(); }, 5000);
        WaitFor([this] {
            for (const QString &l : window->ConsoleLines())
                if (l.startsWith(QLatin1String("Target buffer size found")))
                    return true;
            return false;
        }, 5000);
        startupLines = Executed().size();
    }
    ~PatternRig()
    {
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        link.Reset();
    }
    QStringList Executed() const
    {
        QStringList out;
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("L ")))
                out << l.mid(2).section(QLatin1String(" | "), 0, 0);
        return out;
    }
    QStringList JobLines() const { return Executed().mid(startupLines); }

    ScopedWorkArea area;
    kxtest::GcodeEmulatorProcess emu;
    DeviceLink link;
    int startupLines = 0;
};

// What the controller was told, read from the G-code text itself: the laser-on feed moves
// with their power and feed (modal words carried over), and every position visited.
struct WireSummary
{
    std::map<int, std::set<int>> feedsByPower; // S -> F of burning moves
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;        // every position
    double burnMinX = 1e9, burnMaxX = -1e9, burnMinY = 1e9, burnMaxY = -1e9;
    int burningMoves = 0;
};

WireSummary ReadWire(const QStringList &lines)
{
    WireSummary w;
    double x = 0, y = 0, f = 0, s = 0;
    int motion = 0;
    bool laser = false, relative = false;
    const QRegularExpression word(QStringLiteral("([A-Z])(-?[0-9]*\\.?[0-9]+)"));
    for (QString line : lines) {
        line = line.section(QLatin1Char(';'), 0, 0).toUpper();
        bool moved = false;
        double nx = x, ny = y;
        auto it = word.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            const QChar c = m.captured(1)[0];
            const double v = m.captured(2).toDouble();
            if (c == QLatin1Char('G') && (v == 0 || v == 1))
                motion = int(v);
            else if (c == QLatin1Char('G') && v == 90)
                relative = false;
            else if (c == QLatin1Char('G') && v == 91)
                relative = true;
            else if (c == QLatin1Char('M') && (v == 3 || v == 4))
                laser = true;
            else if (c == QLatin1Char('M') && (v == 5 || v == 2))
                laser = false;
            else if (c == QLatin1Char('X'))
                nx = relative ? x + v : v, moved = true;
            else if (c == QLatin1Char('Y'))
                ny = relative ? y + v : v, moved = true;
            else if (c == QLatin1Char('F'))
                f = v;
            else if (c == QLatin1Char('S'))
                s = v;
        }
        if (!moved)
            continue;
        const double fromX = x, fromY = y;
        x = nx;
        y = ny;
        w.minX = std::min(w.minX, x), w.maxX = std::max(w.maxX, x);
        w.minY = std::min(w.minY, y), w.maxY = std::max(w.maxY, y);
        if (motion == 1 && laser && s > 0) {
            ++w.burningMoves;
            w.feedsByPower[int(std::lround(s))].insert(int(std::lround(f)));
            for (double px : {fromX, x})
                w.burnMinX = std::min(w.burnMinX, px), w.burnMaxX = std::max(w.burnMaxX, px);
            for (double py : {fromY, y})
                w.burnMinY = std::min(w.burnMinY, py), w.burnMaxY = std::max(w.burnMaxY, py);
        }
    }
    return w;
}

// Every option the pattern's Start forces, as the user had them.
struct UserOptions
{
    bool optimizeCuts, cutPriority, showLaserPosition, simpleMode;
    OptimizationSettings optimization;
    float materialHeight;
    int startFrom;
    double supportHeight, materialField;
    bool cutSelected, optimize;

    static UserOptions Read(MainWindow &w)
    {
        Ui_MainWindow &f = w.Form();
        const Prefs &p = *Prefs::Singleton();
        return {p.Optimize_OptimizeCuts, p.Optimize_CutPriority, p.ShowLaserPosition, p.SimpleMode,
                CurrentProject()->optimization, CurrentProject()->materialHeight,
                w.CurrentStartFromMode(), f.sbSupportHeight->value(), f.sbMaterialHeight->value(),
                f.cbCutSelected->isChecked(), f.cbOptimize->isChecked()};
    }
    void ExpectEqual(const UserOptions &o) const
    {
        EXPECT_EQ(optimizeCuts, o.optimizeCuts);
        EXPECT_EQ(cutPriority, o.cutPriority);
        EXPECT_EQ(showLaserPosition, o.showLaserPosition);
        EXPECT_EQ(simpleMode, o.simpleMode);
        EXPECT_TRUE(optimization == o.optimization);
        EXPECT_EQ(optimization.byLayer, o.optimization.byLayer);
        EXPECT_EQ(optimization.optimalEntryPoint, o.optimization.optimalEntryPoint);
        EXPECT_FLOAT_EQ(materialHeight, o.materialHeight);
        EXPECT_EQ(startFrom, o.startFrom);
        EXPECT_DOUBLE_EQ(supportHeight, o.supportHeight);
        EXPECT_DOUBLE_EQ(materialField, o.materialField);
        EXPECT_EQ(cutSelected, o.cutSelected);
        EXPECT_EQ(optimize, o.optimize);
    }
};

// The user's own choices, all different from what the pattern forces.
void SetUserOptions(MainWindow &w)
{
    Prefs &p = *Prefs::Singleton();
    p.Optimize_OptimizeCuts = false;
    p.Optimize_CutPriority = true;
    p.ShowLaserPosition = true;
    OptimizationSettings &o = CurrentProject()->optimization;
    o.innerToOuter = false;
    o.reduceTravel = false;
    o.reduceDirChanges = true;
    o.optimalEntryPoint = false;
    o.allowReverse = false;
    o.byLayer = 1;
    o.byGroup = 1;
    o.byPriority = 1;
    CurrentProject()->materialHeight = 4.5f;
    Ui_MainWindow &f = w.Form();
    f.sbSupportHeight->setValue(7);
    f.sbMaterialHeight->setValue(4.5);
    f.cbCutSelected->setChecked(true);
    f.cbOptimize->setChecked(false);
}

AlignmentPatternFields Fields(double scalePercent)
{
    AlignmentPatternFields f;
    f.scalePercent = scalePercent;
    f.supportHeight = 2;
    f.matThickness = 3;
    f.fillSpeed = 120;
    f.fillPower = 40;
    f.lineSpeed = 15;
    f.linePower = 80;
    f.airAssist = true;
    return f;
}

} // namespace

TEST(AlignmentPatternJob, PlacesThePatternAtTheCentreAtItsScaleAndSetsItsLayers)
{
    PatternRig rig;
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    const float speedScale = SpeedUnitScale;
    SpeedUnitScale = 60; // speeds shown in mm/min
    CameraAlignmentPatternJob job(rig.window->PatternJobWindow());
    job.fields = Fields(150);
    job.fields.fillPower = 45;
    job.fields.fillSpeed = 7200;
    ASSERT_TRUE(job.PrepareTargets()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.saveQuestions, 1) << "the user's imported drawing is asked about once";
    Shape *group = job.PatternGroup();
    ASSERT_TRUE(group);
    const XForm first = group->xform;
    EXPECT_FLOAT_EQ(first.m11, 1.5f);
    EXPECT_FLOAT_EQ(first.m22, 1.5f);
    EXPECT_FLOAT_EQ(first.dx, 300);
    EXPECT_FLOAT_EQ(first.dy, 200);
    const Point2 centres[4] = {{165, 335}, {435, 335}, {435, 65}, {165, 65}};
    const Point2 marks[4] = {{-90, 90}, {90, 90}, {90, -90}, {-90, -90}};
    for (int k = 0; k < 4; ++k) {
        const Point2 p = first.Map(marks[k]);
        EXPECT_NEAR(p.x, centres[k].x, 1e-3) << k;
        EXPECT_NEAR(p.y, centres[k].y, 1e-3) << k;
    }
    // Placing again does not compound.
    ASSERT_TRUE(job.PrepareTargets());
    EXPECT_TRUE(group->xform == first);
    EXPECT_EQ(rig.window->CurrentStartFromMode(), 2);
    const SubLayer &fill = CutSettingForLayer(0, false)->Primary();
    EXPECT_FLOAT_EQ(fill.minPower, 45);
    EXPECT_FLOAT_EQ(fill.maxPower, 45);
    EXPECT_FLOAT_EQ(fill.speed, 120);
    EXPECT_TRUE(fill.runBlower);
    EXPECT_EQ(fill.type, CutType_Scan);
    EXPECT_NEAR(fill.interval, 0.2, 1e-6);
    const SubLayer &line = CutSettingForLayer(1, false)->Primary();
    EXPECT_FLOAT_EQ(line.maxPower, 80);
    EXPECT_FLOAT_EQ(line.speed, 15.0f / 60);
    SpeedUnitScale = speedScale;
}

TEST(AlignmentPatternJob, APatternThatWouldLeaveTheWorkAreaIsNeitherFramedNorCut)
{
    PatternRig rig({}, 600, 400);
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    CameraAlignmentPatternJob job(rig.window->PatternJobWindow());
    job.fields = Fields(200); // 402 mm across on a bed 400 mm deep
    gNotices.clear();
    job.Start();
    job.Frame();
    ASSERT_EQ(gNotices.size(), 2) << gNotices.join('\n').toStdString();
    EXPECT_TRUE(gNotices[0].startsWith(QLatin1String("Pattern too large: "))) << gNotices[0].toStdString();
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(rig.JobLines().filter(QRegularExpression(QStringLiteral("^G1|X"))).isEmpty())
        << rig.JobLines().join('\n').toStdString();
    // 199 mm across fits.
    job.fields = Fields(198);
    gNotices.clear();
    EXPECT_TRUE(job.PrepareTargets());
    EXPECT_TRUE(gNotices.isEmpty());
}

TEST(AlignmentPatternJob, StartCutsWithTheForcedOptionsAndPutsTheUsersBackOnEveryPath)
{
    enum End { Finish, Stop, LinkDropped, ControllerError, NoDevice };
    struct Case {
        const char *name;
        End end;
        QStringList emulator;
    } cases[] = {
        {"finished", Finish, {}},
        {"stopped", Stop, {QStringLiteral("--ms-per-line"), QStringLiteral("10")}},
        {"link dropped", LinkDropped, {QStringLiteral("--vanish-at"), QStringLiteral("60")}},
        {"controller error", ControllerError, {QStringLiteral("--error-at"), QStringLiteral("40:20")}},
        {"no device", NoDevice, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PatternRig rig(c.emulator);
        ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
        CameraAlignmentPatternJob job(rig.window->PatternJobWindow());
        job.fields = Fields(100);
        ASSERT_TRUE(job.PlaceTargets()); // the user's project gives way to the pattern
        SetUserOptions(*rig.window);
        const UserOptions before = UserOptions::Read(*rig.window);
        if (c.end == NoDevice)
            App().CurrentProtocol = nullptr;
        gNotices.clear();
        job.Start();
        // Back as soon as Start returns, before the job has ended.
        UserOptions::Read(*rig.window).ExpectEqual(before);
        if (c.end == NoDevice) {
            EXPECT_FALSE(gNotices.isEmpty()) << "the window says why nothing runs";
            continue;
        }
        if (c.end == Finish) {
            ASSERT_TRUE(WaitFor([&] { return rig.JobLines().contains(QStringLiteral("M2")); }, 30000))
                << gNotices.join('\n').toStdString();
        } else if (c.end == Stop) {
            ASSERT_TRUE(WaitFor([&] { return rig.JobLines().size() > 30; }, 20000))
                << gNotices.join('\n').toStdString();
            job.Stop();
            ASSERT_TRUE(WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 10000));
        } else if (c.end == LinkDropped) {
            ASSERT_TRUE(WaitFor([&] { return rig.emu.LogLines().contains(QStringLiteral("VANISH")); }, 20000))
                << rig.emu.LogLines().mid(-5).join('\n').toStdString();
            WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 5000);
        } else {
            WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 20000);
        }
        WaitFor([] { return false; }, 200);
        UserOptions::Read(*rig.window).ExpectEqual(before);

        // The wire: the pattern's two layers at the wizard's powers and speeds, inside the
        // work area and about its centre.
        const WireSummary wire = ReadWire(rig.JobLines());
        ASSERT_GT(wire.burningMoves, 0) << rig.JobLines().join(QLatin1Char(10)).toStdString();
        if (qEnvironmentVariableIsSet("KX_DUMP_WIRE"))
            qInfo().noquote() << rig.JobLines().join(QLatin1Char(10));
        EXPECT_GE(wire.minX, 0);
        EXPECT_LE(wire.maxX, 600);
        EXPECT_GE(wire.minY, 0);
        EXPECT_LE(wire.maxY, 400);
        EXPECT_GE(wire.burnMinX, 300 - 100.5 - 0.01);
        EXPECT_LE(wire.burnMaxX, 300 + 100.5 + 0.01);
        EXPECT_GE(wire.burnMinY, 200 - 100.5 - 0.01);
        EXPECT_LE(wire.burnMaxY, 200 + 100.5 + 0.01);
        // Fill at 40 % and 120 mm/s, lines at 80 % and 15 mm/s: S of 1000, F in mm/min.
        const std::map<int, std::set<int>> forced{{400, {7200}}, {800, {900}}};
        for (const auto &entry : wire.feedsByPower) {
            ASSERT_TRUE(forced.count(entry.first)) << "S" << entry.first;
            EXPECT_EQ(entry.second, forced.at(entry.first)) << "S" << entry.first;
        }
        if (c.end == Finish)
            EXPECT_EQ(wire.feedsByPower, forced);
        else
            EXPECT_FALSE(rig.JobLines().contains(QStringLiteral("M2"))) << "the job ended early";
    }
}

TEST(AlignmentPatternJob, ClosingLeavesANewEmptyProjectAndNotTheUsers)
{
    PatternRig rig;
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    {
        CameraAlignmentPatternJob job(rig.window->PatternJobWindow());
        job.fields = Fields(100);
        job.Frame();
        ASSERT_TRUE(job.PatternGroup());
        EXPECT_EQ(TopLevelShapes().size(), 1);
        WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 10000);
    }
    ASSERT_TRUE(CurrentProject());
    EXPECT_EQ(rig.Shapes(), 0);
    EXPECT_FALSE(CurrentProject()->modified);
    EXPECT_EQ(rig.saveQuestions, 1) << "only the user's project was asked about";
}

namespace {

// A GRBL with rotary on whose rotary setting the test decides can be written or not.
class RotaryGrbl : public Protocol_GRBL
{
public:
    bool GetRotaryEnabled(bool &enabled) override
    {
        enabled = rotary;
        return true;
    }
    bool SetRotaryEnabled(bool enabled) override
    {
        if (!writable)
            return false;
        rotary = enabled;
        return true;
    }
    bool rotary = true;
    bool writable = false;
};

bool gAnswer = true;
bool AnswerQuestions(const QString &title, const QString &text, bool question, bool defaultYes)
{
    gNotices << title + QStringLiteral(": ") + text;
    return question ? gAnswer : true;
}

} // namespace

TEST(AlignmentPatternJob, RotaryThatCannotBeSwitchedOffStopsTheStartWithNothingForced)
{
    struct Case {
        const char *name;
        bool answer, writable;
        bool refused, rotaryAfter;
    } cases[] = {
        {"yes, write fails", true, false, true, true},
        {"yes, write works", true, true, false, false},
        {"no, rotary stays", false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        ScopedWorkArea area(600, 400);
        RotaryGrbl grbl;
        grbl.writable = c.writable;
        App().CurrentProtocol = &grbl;
        CameraAlignmentPatternJob job(rig.window->PatternJobWindow());
        job.fields = Fields(100);
        rig.answer = MainWindow::AnswerDiscard;
        ASSERT_TRUE(job.PlaceTargets());
        SetUserOptions(*rig.window);
        const UserOptions before = UserOptions::Read(*rig.window);
        SetAskYesNoHandler(AnswerQuestions);
        gAnswer = c.answer;
        gNotices.clear();
        job.Start();
        SetAskYesNoHandler(RecordNotice);
        ASSERT_GE(gNotices.size(), 1);
        EXPECT_EQ(gNotices[0], QStringLiteral("Rotary mode enabled: You have rotary mode enabled. Would you like me to disable it?"));
        const bool failed = gNotices.contains(QStringLiteral("Rotary mode enabled: Disabling of rotary mode did not work"));
        EXPECT_EQ(failed, c.refused) << gNotices.join('\n').toStdString();
        if (c.refused)
            EXPECT_EQ(gNotices.size(), 2) << "nothing else was tried";
        else
            EXPECT_GE(gNotices.size(), 2) << "the window's Start ran and said why it could not";
        EXPECT_EQ(grbl.rotary, c.rotaryAfter);
        UserOptions::Read(*rig.window).ExpectEqual(before);
        App().CurrentProtocol = nullptr;
    }
}
