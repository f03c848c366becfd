// The template-driven "Custom GCode" device: flavours, job text from its templates,
// single commands, the device-template confirmation, and streaming to the emulator.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using kxtest::SetFinishAtZero;
using kxtest::SetSquareCutLayer;
using kxtest::Square;

// A plan with one square from (10,10) to (20,20) on a cut layer. The shape is built with the
// address of layer, so copying a Job would leave the copy's shape tied to the first one's layer.
// The member order matters too: layer stands before plan and is therefore destroyed after it.
// Tests edit layer between calls of Text to change the next output.
struct Job
{
    Job()
    {
        SetSquareCutLayer(layer);
        plan.output.push_back(Square(&layer, 10, 10, 10));
    }
    // A startFrom of 2 gives absolute coordinates, 0 gives increments from the current position.
    // The check inside is an EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    QByteArray Text(Protocol_GCode_Generic &p, int startFrom = 2)
    {
        JobOptions options;
        options.startFrom = startFrom;
        QByteArray out;
        EXPECT_TRUE(p.GenerateCuts(&plan, options, out, true));
        return out;
    }
    CutSetting layer;
    CutPlan plan;
};

// Answers the confirmation and remembers what it was shown.
QString shownText;
// Answer is a free function without state of its own, so the reply it gives and the text it saw
// pass through these two globals.
bool answer = true;
bool Answer(const QString &, const QString &text, bool, bool)
{
    shownText = text;
    return answer;
}

// Installs the handler for one block and clears the text left by an earlier question. Scopes must
// follow one another and not nest: the destructor sets the handler to null, not back to that of an
// outer scope.
struct AnswerScope
{
    explicit AnswerScope(bool yes)
    {
        answer = yes;
        shownText.clear();
        SetAskYesNoHandler(&Answer);
    }
    ~AnswerScope() { SetAskYesNoHandler(nullptr); }
};

} // namespace

namespace {

// Waits until the controller reported its state (a GRBL does) and no job or command is under way.
bool WaitAnswering(Protocol &p, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    auto ready = [&p] {
        const Protocol::MachineState state = p.GetMachineState();
        return p.IsConnected() && !p.IsBusy() && state != Protocol::MachineState::Unknown
               && state != Protocol::MachineState::NoReplyYet && state != Protocol::MachineState::NotAnswering;
    };
    while (t.elapsed() < ms && !ready())
        QThread::msleep(5);
    // Asked once more after the loop, so a state reached during the last sleep still counts as
    // success.
    return ready();
}

// A generic device of a flavour connected to the emulator of its dialect.
struct Rig
{
    // The caller's settings are copied first and the DTR and flavour keys written over them, so a
    // test cannot change those two through its settings argument.
    explicit Rig(const QString &flavor, const QString &dialect, const QJsonObject &settings = {},
                 const QStringList &emulatorArgs = {})
        : emu(dialect, emulatorArgs)
    {
        profile.HomeOnStartup = false;
        profile.Width = 300;
        profile.Height = 200;
        profile.Settings = settings;
        profile.Settings[QStringLiteral("EnableDTR")] = true;
        profile.Settings[QStringLiteral("GCodeFlavor")] = flavor;
        serial.SetPortOrIds(emu.port());
        p.SetDeviceProfile(&profile);
        p.SetConnection(&serial);
    }
    // Connects and waits for the controller's greeting.
    bool Connect()
    {
        // A refusal by the protocol itself returns at once; the polling below is for a connection
        // that comes up a little later.
        if (!p.Connect())
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !p.IsConnected())
            QThread::msleep(5);
        // Being connected does not mean the greeting has been handled, hence the extra pause
        // before a test sends anything.
        QThread::msleep(300);
        return p.IsConnected();
    }
    // Executed lines, without the position the emulator logs.
    QStringList Executed()
    {
        QStringList out;
        // Takes the text between the "L " prefix and " |". In "L G0 X5 | ..." the bar's space is
        // at index 7, so 7 - 2 = 5 characters from index 2 give "G0 X5". Other entries, such as
        // HOLD or RESET, are passed over.
        for (const QString &l : emu.LogLines())
            if (l.startsWith(QLatin1String("L ")))
                out << l.mid(2, l.indexOf(QLatin1String(" |")) - 2);
        return out;
    }
    // Looks at the protocol's busy flag and not at the emulator's log. Tests that compare executed
    // lines therefore sleep briefly after it, so that the log can catch up.
    bool WaitIdle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && p.IsBusy())
            QThread::msleep(5);
        return !p.IsBusy();
    }
    // Members are destroyed in reverse order: the protocol goes first, while the connection and
    // profile it points to still exist, and the emulator goes last. Keep p at the end and emu at
    // the start.
    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_GCode_Generic p;
};

} // namespace

TEST(GCodeGeneric, FlavourChoosesThreadDecimalsAndCapabilities)
{
    const struct
    {
        const char *flavor;
        int index;
        int powerDecimals;
        const char *thread; // streaming thread kind
    } cases[] = {
        {"grbl", 1, 1, "grbl"},     {"grbl_m3", 2, 1, "grbl"}, {"gerbil_stm", 3, 1, "grbl"},
        {"smoothie", 4, 3, "smoothie"}, {"marlin", 5, 1, "marlin"}, {"linuxcnc", 6, 1, "marlin"},
        {"nonsense", 0, 1, ""},
    };
    for (const auto &c : cases) {
        DeviceProfile profile;
        profile.Settings[QStringLiteral("GCodeFlavor")] = QLatin1String(c.flavor);
        Protocol_GCode_Generic p;
        p.SetDeviceProfile(&profile);
        p.LoadDeviceSettings();
        EXPECT_EQ(p.Flavor(), c.index) << c.flavor;
        EXPECT_EQ(p.Engine().powerDecimals, c.powerDecimals) << c.flavor;
        std::unique_ptr<Protocol_GCode_Thread> t(p.CreateStreamingThread());
        // An unknown flavour falls back to index 0 and gets no thread, which is told apart here as
        // an empty kind; "?" would mean a thread of some other class.
        const std::string kind = !t ? ""
            : dynamic_cast<Protocol_GCode_Thread_Smoothie *>(t.get()) ? "smoothie"
            : dynamic_cast<Protocol_GCode_Thread_Marlin *>(t.get())   ? "marlin"
            : dynamic_cast<Protocol_GCode_Thread_Grbl *>(t.get())     ? "grbl" : "?";
        EXPECT_EQ(kind, c.thread) << c.flavor;
        // Index 3 streams through the GRBL thread and yet does not count as the GRBL dialect, so
        // the thread kind cannot stand in for this flag.
        EXPECT_EQ(p.IsGrblDialect(), c.index == 1 || c.index == 2) << c.flavor;
        EXPECT_EQ(p.SupportsContinuousJogXY(), c.index == 1) << c.flavor;
    }
    // Without a profile the device already answers with GRBL's words. Half power gives S500, that
    // is 50 % of a scale of 1000.
    Protocol_GCode_Generic p;
    EXPECT_EQ(p.GetName(), QStringLiteral("Custom GCode"));
    EXPECT_EQ(p.FlavorLabel(3), QStringLiteral("GRBL-STM"));
    EXPECT_EQ(p.GetAbortCommand(), QByteArray("\x18"));
    EXPECT_EQ(p.GetPauseCommand(), "!"); // a real-time byte: no line of its own
    EXPECT_TRUE(p.SupportsTestFire());
    EXPECT_EQ(p.GetFireOnCommand(50), "M3\nG1 F100 S500\n");
    std::unique_ptr<Protocol> made(CreateProtocolByName(QStringLiteral("Custom GCode")));
    EXPECT_TRUE(made && made->IsTemplateDriven());
}

TEST(GCodeGeneric, BaseFlavourIsRefusedAtConnect)
{
    // A name that matches no flavour must end like "base" itself. Connect fails, no streaming
    // thread exists afterwards and a command such as Home reports failure, even with AllowComms
    // set.
    for (const char *flavor : {"base", "no such flavour"}) {
        Rig rig(QLatin1String(flavor), QStringLiteral("grbl"), {{"AllowComms", true}});
        EXPECT_FALSE(rig.Connect()) << flavor;
        EXPECT_EQ(rig.p.StreamingThread(), nullptr);
        EXPECT_FALSE(rig.p.Home(10));
    }
}

TEST(GCodeGeneric, JobTextFollowsTheTemplates)
{
    // Display units and the application version belong to the whole process and show up in the
    // text ("mm/sec", the first header line), so the test sets them itself and does not rely on
    // what ran before.
    SetDisplayUnits(0);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.6.03"));
    DeviceProfile profile;
    SetFinishAtZero(profile);
    Protocol_GCode_Generic p;
    p.SetDeviceProfile(&profile);
    p.LoadDeviceSettings();
    Job job;
    // A word is written again only when its value changes. The first cutting move carries S500 (50
    // % of 1000) and F600 (10 mm/s times 60); the next three sides need just the axis that moves.
    // The closing G0 X0Y0 comes from the finish position set in the profile.
    const char *expected =
        ";KerfXpert 1.6.03\n"
        ";Custom GCode device profile, absolute coords\n"
        ";Bounds: X10 Y10 to X20 Y20\n"
        "G00 G17 G40 G21 G54\n"
        "G90\n"
        ";Cut @ 10 mm/sec, 50% power\n"
        "M9\n"
        "M5\n"
        "G0 X10Y10\n"
        ";Layer C00\n"
        "M4\n"
        "G1 X20S500F600\n"
        "G1 Y20\n"
        "G1 X10\n"
        "G1 Y10\n"
        "M5\n"
        "M9\n"
        "G90\n"
        ";return to user-defined finish pos\n"
        "G0 X0Y0\n"
        "M2\n";
    EXPECT_EQ(job.Text(p).toStdString(), std::string(expected));

    // Comment characters, suppressed comments and the user scripts.
    profile.Settings[QStringLiteral("CommentChars")] = QStringLiteral("()");
    // Editing the profile is not enough for the comment characters: they take effect when the
    // settings are loaded again. StoreBlocks below needs no such reload before the next text.
    p.LoadDeviceSettings();
    QByteArray text = job.Text(p);
    EXPECT_TRUE(text.startsWith("(KerfXpert 1.6.03)\n(Custom GCode device profile, absolute coords)\n"));
    EXPECT_TRUE(text.contains("\n(Layer C00)\n"));
    EXPECT_FALSE(text.contains("USER START SCRIPT"));
    // Just the start script ends up in the profile. "M2" equals the flavour's own end block and
    // the empty home text is not kept, so neither is written as a change.
    p.StoreBlocks({{"start_user", "M117 hello"}, {"end_cmd", "M2"}, {"home", ""}});
    EXPECT_EQ(profile.Settings.value("GCodeBlocks").toObject(),
              (QJsonObject{{"start_user", "M117 hello"}}));
    text = job.Text(p);
    EXPECT_TRUE(text.contains("\n\n(USER START SCRIPT)\nM117 hello\n\n(USER START SCRIPT)\nG00 G17"));
    profile.Settings[QStringLiteral("SuppressComments")] = true;
    p.LoadDeviceSettings();
    text = job.Text(p);
    EXPECT_FALSE(text.contains('(')) << text.toStdString();
    // Suppressing comments removes the marker lines around the script but leaves the blank lines
    // that set it apart.
    EXPECT_TRUE(text.startsWith("\nM117 hello\n\nG00 G17"));

    // Each layer starts with its own block, here with the layer's pulse settings.
    profile.Settings[QStringLiteral("EnableQPulse")] = true;
    job.layer.Primary().frequency = 30000;
    job.layer.Primary().QPulseWidth = 120;
    p.StoreBlocks({{"op_start", "M710 F{freq} Q{qpulse}"}});
    text = job.Text(p);
    EXPECT_TRUE(text.contains("\nM710 F30000 Q120\n")) << text.toStdString();

    // From the current position the job works in increments and returns to its start.
    profile.Settings[QStringLiteral("SuppressComments")] = false; // absent keeps the last value
    profile.Settings.remove(QStringLiteral("GCodeBlocks"));
    p.LoadDeviceSettings();
    // The square's first corner lies 10 mm from the start on both axes. Its sides become X10, Y10,
    // X-10, Y-10 and end on that corner again, so the way back to the start is X-10Y-10 and not a
    // move to zero.
    text = job.Text(p, 0);
    EXPECT_TRUE(text.contains("G00 G17 G40 G21 G54\nG91\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("G1 X10S500F600\nG1 Y10\nG1 X-10\nG1 Y-10\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("(return to starting pos)\nG0 X-10Y-10\nM2\n")) << text.toStdString();
    EXPECT_FALSE(text.contains('Z')); // no Z word while Z stays where it started
}

TEST(GCodeGeneric, ScanLinesAreIncrementsFromTheRasterBlock)
{
    SetDisplayUnits(0);
    DeviceProfile profile;
    profile.Settings[QStringLiteral("GCodeFlavor")] = QStringLiteral("marlin");
    profile.Settings[QStringLiteral("EnableUserFinish")] = false;
    Protocol_GCode_Generic p;
    p.SetDeviceProfile(&profile);
    p.LoadDeviceSettings();
    CutSetting layer;
    // The short name makes the layer's comment exactly ";Layer E" plus a line feed, nine
    // characters, which is the offset used further down to cut off everything before the scan.
    layer.name = QStringLiteral("E");
    layer.Primary().type = CutType_Image;
    layer.Primary().speed = 100.0f;
    layer.Primary().maxPower = 40.0f;
    layer.Primary().numPasses = 1;
    layer.Primary().runBlower = false;
    // The first line ends at x 10 and the second starts there one millimetre higher, so the travel
    // between them is a pure Y1 and the second scan is X-10.
    auto *lines = new PathShape; // two scan lines, the second run back
    lines->AddLine({0, 0}, {10, 0});
    lines->AddLine({10, 1}, {0, 1});
    lines->cutSetting = &layer;
    CutPlan plan;
    plan.output.push_back(lines);
    JobOptions options;
    options.startFrom = 2;
    QByteArray out;
    ASSERT_TRUE(p.GenerateCuts(&plan, options, out, true));
    const QByteArray scan = out.mid(out.indexOf(";Layer E\n") + 9);
    // The raster block sets the power, then moves; the travel between lines is a zero-power
    // raster move, and every step is an increment.
    EXPECT_TRUE(scan.startsWith("G91\n"
                                "M106 S400 ;tool on\n" // never a bare "M106": full power
                                "M106 S400\nG1 X10F6000\n"
                                "M106 S0\nG1 Y1\n"
                                "M106 S400\nG1 X-10\n"
                                "G90\n")) << scan.toStdString();
}

TEST(GCodeGeneric, MarlinFlavourWritesItsOwnWords)
{
    SetDisplayUnits(0);
    DeviceProfile profile;
    profile.Settings[QStringLiteral("GCodeFlavor")] = QStringLiteral("marlin");
    // With this scale 50 % becomes S127.5. The power stands in the M106 line, so the G1 that
    // follows has a feed but no S word, unlike the GRBL text.
    profile.Settings[QStringLiteral("S_Scale")] = 255;
    profile.Settings[QStringLiteral("EnableUserFinish")] = false;
    Protocol_GCode_Generic p;
    p.SetDeviceProfile(&profile);
    p.LoadDeviceSettings();
    Job job;
    const QByteArray text = job.Text(p);
    EXPECT_TRUE(text.contains("M106 S127.5 ;tool on\nG1 X20F600\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("G90\nM2\n")) << text.toStdString(); // end_cmd from base
    EXPECT_EQ(p.GetPositionQuery(), "M114\n");
    EXPECT_EQ(p.GetLaserCommand(true, true), "M106 S0 ;tool on\n"); // never a bare M106
}

TEST(GCodeGeneric, DeviceTemplatesAreShownBeforeTheyAreSent)
{
    // One block differs from GRBL's own and one repeats it, the abort being written as the four
    // characters of an escape. The question must list just the first.
    Rig rig(QStringLiteral("grbl"), QStringLiteral("grbl"),
            {{"GCodeBlocks", QJsonObject{{"home", "$H\nG0 X5"}, {"abort", "\\x18"}}}});
    {
        // Declining has to stop the connection as a whole: Connect fails and no thread is left
        // that could send the block.
        AnswerScope no(false);
        EXPECT_FALSE(rig.Connect());
        EXPECT_TRUE(shownText.contains(QStringLiteral("home:\n$H\nG0 X5"))) << shownText.toStdString();
        EXPECT_FALSE(shownText.contains(QStringLiteral("abort"))); // equal to the flavour's
        EXPECT_EQ(rig.p.StreamingThread(), nullptr);
    }
    AnswerScope yes(true);
    ASSERT_TRUE(rig.Connect());
    shownText.clear();
    EXPECT_TRUE(rig.p.Home(20));
    EXPECT_TRUE(shownText.isEmpty()); // asked once
    QElapsedTimer t;
    t.start();
    // Home returns before the controller has run the block, so the log is polled until its last
    // line appears.
    while (t.elapsed() < 3000 && !rig.Executed().contains(QStringLiteral("G0 X5")))
        QThread::msleep(10);
    EXPECT_EQ(rig.Executed().mid(1), QStringList{"G0 X5"}); // "$H" runs, unlogged, before it
}

TEST(GCodeGeneric, FixedDialectScriptsAreShownBeforeTheyAreSent)
{
    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    profile.Settings[QStringLiteral("EnableDTR")] = true;
    profile.Settings[QStringLiteral("StartGCode")] = QStringLiteral("M8");
    Connection_Serial_Async serial;
    serial.SetPortOrIds(emu.port());
    Protocol_GRBL grbl;
    grbl.SetDeviceProfile(&profile);
    grbl.SetConnection(&serial);
    ASSERT_TRUE(grbl.Connect());
    ASSERT_TRUE(WaitAnswering(grbl));
    // Each send waits for the one before to have run and the protocol to be free again.
    auto ran = [&](const char *line) {
        QElapsedTimer t;
        t.start();
        auto executed = [&] {
            for (const QString &l : emu.LogLines())
                if (l.startsWith(QLatin1String("L ")) && l.mid(2).startsWith(QLatin1String(line)))
                    return true;
            return false;
        };
        while (t.elapsed() < 20000 && !executed())
            QThread::msleep(5);
        return executed() && WaitAnswering(grbl);
    };
    {
        AnswerScope no(false);
        // SendJob answers 2 when the user declines the script and 0 when the text was accepted.
        // The refusal concerns this job alone: the two sends after it carry no script and go
        // through under the same "no".
        EXPECT_EQ(grbl.SendJob("M8\nG1 X1 F600\n", false, false), 2);
        EXPECT_EQ(shownText, QStringLiteral("This device sends this G-code to the laser exactly as written:\n\nStartGCode:\nM8\n\nUse it?"));
        EXPECT_EQ(grbl.SendJob("G0 X1\n", false, true), 0); // a command carries no script
        EXPECT_TRUE(ran("G0 X1"));
        EXPECT_EQ(grbl.SendJob("G0 X2\n", true, false), 0); // nor a job file of the user's
        EXPECT_TRUE(ran("G0 X2"));
    }
    AnswerScope yes(true);
    EXPECT_EQ(grbl.SendJob("M8\nG1 X1 F600\n", false, false), 0);
    // The first accepted job has filled the text; clearing it here lets the check after the second
    // job show that no new question came.
    shownText.clear();
    EXPECT_TRUE(ran("G1 X1"));
    EXPECT_EQ(grbl.SendJob("M8\nG1 X2 F600\n", false, false), 0);
    EXPECT_TRUE(shownText.isEmpty()); // asked once
}

TEST(GCodeGeneric, JobStreamsToTheControllerLineForLine)
{
    SetDisplayUnits(0);
    Rig rig(QStringLiteral("grbl"), QStringLiteral("grbl"),
            {{"EnableUserFinish", true}, {"UserFinishX", 0.0}, {"UserFinishY", 0.0}});
    ASSERT_TRUE(rig.Connect());
    Job job;
    const QByteArray text = job.Text(rig.p);
    ASSERT_EQ(rig.p.SendJob(text, false, false), 0);
    QElapsedTimer t;
    t.start();
    // Both conditions are needed: the protocol may be free before the emulator has logged the last
    // line, and that line may be logged before the protocol is free.
    while (t.elapsed() < 10000 && (rig.p.IsBusy() || !rig.Executed().endsWith(QStringLiteral("M2"))))
        QThread::msleep(10);
    QStringList sent;
    // Comments and blank lines do not appear among the executed lines, so they are dropped before
    // the two lists are compared in full, order included.
    for (const QByteArray &line : text.split('\n'))
        if (!line.isEmpty() && !line.startsWith(';'))
            sent << QString::fromLatin1(line);
    EXPECT_EQ(rig.Executed().mid(1), sent); // after the wake line
    EXPECT_TRUE(rig.emu.LogLines().last().endsWith(QLatin1String("laser=off")));
}

TEST(GCodeGeneric, PauseIsTheFlavoursRealtimeHold)
{
    // At about 2 ms a line the 2001 lines below take some 4 seconds, so the job is still running
    // when Pause is called after 300 ms.
    Rig rig(QStringLiteral("grbl"), QStringLiteral("grbl"), {},
            {QStringLiteral("--ms-per-line"), QStringLiteral("2")});
    ASSERT_TRUE(rig.Connect());
    QByteArray job = "G90\n";
    for (int i = 1; i <= 2000; ++i)
        job += "G1 X" + QByteArray::number(i % 100) + " F600\n";
    ASSERT_EQ(rig.p.SendJob(job, false, false), 0);
    QThread::msleep(300);
    ASSERT_TRUE(rig.p.Pause());
    // Nothing runs once the controller has the hold.
    QElapsedTimer t;
    t.start();
    // Lines may still run between the request and the moment the hold arrives. Counting has to
    // wait for the HOLD entry, or the comparison below would fail by chance.
    while (t.elapsed() < 10000 && !rig.emu.LogLines().contains(QStringLiteral("HOLD")))
        QThread::msleep(5);
    ASSERT_TRUE(rig.emu.LogLines().contains(QStringLiteral("HOLD")));
    const int held = rig.Executed().size();
    QThread::msleep(300);
    EXPECT_EQ(rig.Executed().size(), held); // the controller holds
    EXPECT_TRUE(rig.p.IsPaused());
    rig.p.Resume();
    t.restart();
    while (t.elapsed() < 10000 && rig.Executed().size() <= held)
        QThread::msleep(5);
    EXPECT_GT(rig.Executed().size(), held);
    ASSERT_TRUE(rig.p.Stop());
    t.restart();
    while (t.elapsed() < 5000 && !rig.emu.LogLines().contains(QStringLiteral("RESET laser=off")))
        QThread::msleep(10);
    EXPECT_TRUE(rig.emu.LogLines().contains(QStringLiteral("RESET laser=off"))); // "\x18" as a byte
    // No overflow in the log means that streaming, hold, resume and stop kept within the
    // emulator's receive buffer.
    EXPECT_FALSE(rig.emu.LogLines().contains(QStringLiteral("OVERFLOW")));
}

TEST(GCodeGeneric, JogMovesAndQueries)
{
    SetDisplayUnits(0);
    Rig rig(QStringLiteral("grbl"), QStringLiteral("grbl"));
    ASSERT_TRUE(rig.Connect());
    // X and Y are already at 0, so just the Z word is written, at Z's own speed: 3 mm/s times 60 =
    // F180.
    ASSERT_TRUE(rig.p.MoveToXYZ(0, 0, 5, 20, 3, 0, true));
    ASSERT_TRUE(rig.WaitIdle());
    ASSERT_TRUE(rig.p.MoveTo(12, 7, 10, 50, true)); // the beam goes off after the move
    ASSERT_TRUE(rig.WaitIdle());
    QThread::msleep(100);
    // Two commands in a row, each ending in M2. The second moves at 50 % of 1000 (S500) and 10
    // mm/s (F600), then sets the power to zero and switches the tool off before it ends.
    const QStringList expected = {"G21 G54", "G90", "G1 Z5F180", "G90", "M2",
                                  "G21 G54", "G90", "G1 X12Y7S500F600", "G90", "S0", "G0",
                                  "M5", "M5", "M2"};
    QStringList executed = rig.Executed();
    executed.removeFirst(); // the wake line
    EXPECT_EQ(executed, expected);
    EXPECT_TRUE(rig.emu.LogLines().last().endsWith(QLatin1String("laser=off")));
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(rig.p.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 12.0f);
    EXPECT_FLOAT_EQ(y, 7.0f);
    EXPECT_FALSE(rig.p.ZeroWorkOffset(3));
    {
        AnswerScope no(false);
        // The workspace is narrowed below the head's x of 12 instead of moving the head. A
        // declined question must leave the profile without a finish position; the width is then
        // put back for the case that is not asked.
        rig.profile.Width = 10; // the head at x 12 is now outside: asked, and declined
        EXPECT_FALSE(rig.p.SetFinishPositionHere());
        EXPECT_EQ(shownText, QStringLiteral("The current position (12 x, 7 y) is outside the workspace.  Are you sure?"));
        EXPECT_FALSE(rig.profile.Settings.contains(QStringLiteral("EnableUserFinish")));
        rig.profile.Width = 300;
        shownText.clear();
        ASSERT_TRUE(rig.p.SetFinishPositionHere()); // inside: not asked
        EXPECT_TRUE(shownText.isEmpty());
    }
    bool on = false;
    EXPECT_TRUE(rig.profile.GetBool("EnableUserFinish", on) && on);
}

TEST(GCodeGeneric, MarlinFlavourReadsItsPosition)
{
    Rig rig(QStringLiteral("marlin"), QStringLiteral("marlin"));
    ASSERT_TRUE(rig.Connect());
    ASSERT_TRUE(rig.p.MoveTo(30, 40, 0, 0, true));
    ASSERT_TRUE(rig.WaitIdle());
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(rig.p.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 30.0f);
    EXPECT_FLOAT_EQ(y, 40.0f);

    // A frame in absolute coordinates at 10 % power starts at the corner nearest the head.
    JobOptions options;
    options.startFrom = 2;
    // The rectangle is given as corner and size: 10,10 with 20 by 30 spans X10 to X30 and Y10 to
    // Y40, which puts the head at (30,40) on a corner. 10 % of 1000 gives S100, and 50 mm/s gives
    // F3000.
    ASSERT_TRUE(rig.p.Frame(Rect2(10, 10, 20, 30), options, 50, 10, false, false));
    ASSERT_TRUE(rig.WaitIdle());
    QThread::msleep(100);
    QStringList executed = rig.Executed();
    // Drops the lines of the move before, so that the comparison begins at the frame's opening
    // block.
    executed = executed.mid(executed.indexOf(QStringLiteral("G00 G17 G40 G21 G54")));
    // The head is on a corner: the outline starts there, forced; the beam goes off at the
    // end by the tool block too ("M67" is no Marlin code: the emulator refuses it).
    EXPECT_EQ(executed, (QStringList{"G00 G17 G40 G21 G54", "G90", "M106 S100 ;tool on",
                                     "M106 S100 ;tool on", "G1 X10Y40F3000", "G1 Y10",
                                     "G1 X30", "G1 Y40", "M106 S0 ;tool off", "G0", "G90",
                                     "M2", "M400"}))
        << executed.join(QLatin1Char('|')).toStdString();
}

TEST(GCodeGeneric, CommandsFromTheStreamingThreadAndTheGuiDoNotCollide)
{
    DeviceProfile profile;
    Protocol_GCode_Generic p;
    p.SetDeviceProfile(&profile);
    std::atomic<bool> stop{false};
    // The other thread just counts mismatches; the check itself is made on the main thread after
    // the join.
    std::atomic<int> bad{0};
    std::thread other([&] {
        while (!stop) {
            const QByteArray a = p.GetAbortCommand(), f = p.GetFireOnCommand(50);
            // Each command must come whole from one of the two block sets. The pair may be mixed,
            // since a store can fall between the two calls: "M112" together with the M3 text is no
            // error.
            if ((a != "\x18" && a != "M112") || (f != "M3\nG1 F100 S500\n" && f != "fire 500\n"))
                ++bad;
        }
    });
    // Alternates between two changed blocks and none, so the reader keeps meeting both a switch to
    // the custom texts and a return to the flavour's defaults.
    for (int i = 0; i < 300; ++i) {
        if (i % 2)
            p.StoreBlocks({{"abort", "M112"}, {"fire_on", "fire {power}"}});
        else
            p.StoreBlocks({});
    }
    // Has to be set before the join, as the reader loops until it sees the flag.
    stop = true;
    other.join();
    EXPECT_EQ(bad, 0);
}
