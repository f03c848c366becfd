// One session of every operation the TopWisdom and Trocen protocols have, against the
// controller emulator: the command bytes it took in, in order, must stay as recorded.
#include "DspTestLinks.h"
#include "DspTestPlans.h"
#include "../../support/emulator/DspEmulatorProcess.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"
#include "core/base/DspScramble.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using kxtest::DspEmulatorProcess;

namespace {

// The same operations on either protocol, each result logged before the traffic.
QStringList RunSession(Protocol &p)
{
    QStringList out;
    auto step = [&out](const char *what, bool ok) {
        out.append(QStringLiteral("%1 %2").arg(QLatin1String(what), ok ? "ok" : "failed"));
    };
    step("connect", p.Connect());
    MachineSettingValues values;
    step("read settings", p.ReadMachineSettings(values));
    step("write settings", p.WriteMachineSettings(values));
    ControllerFileList files;
    step("list files", p.ListFiles(files, 1));
    for (const ControllerFile &f : files)
        out.append(QStringLiteral("file %1 %2").arg(QString::fromLatin1(f.name),
                                                     QString::fromLatin1(f.info)));
    step("run file 1", p.RunFileByIndex(1));
    step("delete file 0", p.DeleteFileByIndex(0));

    CutPlan plan;
    CutSetting *cut = dsptest::AddSetting(plan, 0);
    dsptest::AddPath(plan, cut, {{10, 10}, {30, 10}, {30, 25}, {12.5f, 20}}, true);
    CutSetting *scan = dsptest::AddSetting(plan, 1, CutType_Scan, QColor(Qt::blue));
    dsptest::AddScanLines(plan, scan, {{0, 0}, {8, 0}, {8, 0.1f}, {0, 0.1f}}, {0.5f, 1.0f, 0.25f, 0.75f});
    JobOptions options;
    options.startFrom = 2;
    QByteArray job, saved;
    step("generate", p.GenerateCuts(&plan, options, job, false));
    step("generate for a file", p.GenerateCuts(&plan, options, saved, true));
    out.append(QStringLiteral("job file ") + QString::fromLatin1(saved.toHex(' ')));
    step("send job", p.SendJob(job, false, false) == 0);
    step("upload job", p.UploadJob(job, 0, 0) == 0);

    step("move x", p.MoveX(12.0f, 40.0f, 0.0f, true));
    step("move y", p.MoveY(3.0f, 40.0f, 0.0f, false));
    step("move to", p.MoveTo(5.0f, 6.0f, 30.0f, 0.0f, true));
    step("jog", p.StartContinuousJog('X', -1, 20.0f));
    step("stop jog", p.StopContinuousJog('X', -1));
    step("set origin", p.SetUserOriginHere());
    float x = -1, y = -1, z = -1, u = -1;
    step("user origin", p.GetUserOrigin(x, y));
    out.append(QStringLiteral("origin %1 %2").arg(x).arg(y));
    step("clear origin", p.ClearUserOrigin());
    step("position", p.GetPosition(x, y, z, u));
    out.append(QStringLiteral("position %1 %2 %3 %4").arg(x).arg(y).arg(z).arg(u));
    step("frame", p.Frame(Rect2(1, 2, 10, 5), options, 50.0f, 0.0f, false, false));
    step("pause", p.Pause());
    step("resume", p.Resume());
    step("stop", p.Stop());
    step("home", p.Home(30.0f));
    step("delete all", p.DeleteAllFiles());
    return out;
}

// The commands the emulator took in, then the job data it stored (when it stores any).
QStringList Traffic(const DspEmulatorProcess &emulator, const QString &store = QString())
{
    QStringList out;
    for (const QByteArray &c : emulator.Commands())
        out.append(QString::fromLatin1(c.toHex(' ')));
    QFile stored(store);
    if (!store.isEmpty() && stored.open(QIODevice::ReadOnly))
        out.append(QStringLiteral("stored ") + QString::fromLatin1(stored.readAll().toHex(' ')));
    return out;
}

// The recorded session of family; on a difference the session run is left beside it in
// the temporary folder for comparing.
void ExpectRecorded(const QString &family, const QStringList &session)
{
    QFile recorded(QStringLiteral(KX_TEST_DATA_DIR "/traffic_%1.txt").arg(family));
    EXPECT_TRUE(recorded.open(QIODevice::ReadOnly)) << recorded.fileName().toStdString();
    const QStringList expected = QString::fromLatin1(recorded.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (session == expected)
        return;
    const QString path = QDir::temp().filePath(QStringLiteral("traffic_%1.txt").arg(family));
    QFile actual(path);
    if (actual.open(QIODevice::WriteOnly | QIODevice::Truncate))
        actual.write(session.join(QLatin1Char('\n')).toLatin1() + '\n');
    int line = 0;
    while (line < session.size() && line < expected.size() && session[line] == expected[line])
        ++line;
    ADD_FAILURE() << family.toStdString() << " differs from line " << line + 1 << " on; this run is in "
                  << path.toStdString() << "\n  got:      "
                  << (line < session.size() ? session[line].toStdString() : "(end)")
                  << "\n  recorded: " << (line < expected.size() ? expected[line].toStdString() : "(end)");
}

struct Names
{
    Names()
    {
        CurrentProject() = &project;
        project.controllerFileName = "traffic";
        SetTargetFilenamePromptHandler([](const QString &, const QString &, int, QByteArray &,
                                          bool &, bool) { return true; });
    }
    ~Names()
    {
        CurrentProject() = nullptr;
        SetTargetFilenamePromptHandler(nullptr);
    }
    Project project;
};

} // namespace

TEST(DspTraffic, SessionsSendWhatTheyAlwaysSent)
{
    const QStringList registers{QStringLiteral("--reg"), QStringLiteral("0421=12500"),
                                QStringLiteral("--reg"), QStringLiteral("0431=-3000"),
                                QStringLiteral("--reg"), QStringLiteral("0441=700"),
                                QStringLiteral("--reg"), QStringLiteral("0451=1"),
                                QStringLiteral("--reg"), QStringLiteral("0422=4000"),
                                QStringLiteral("--reg"), QStringLiteral("0432=5000"),
                                QStringLiteral("--reg"), QStringLiteral("0020=%1").arg(0x4200),
                                QStringLiteral("--reg"), QStringLiteral("0021=1500000000"),
                                QStringLiteral("--reg"), QStringLiteral("0026=600000"),
                                QStringLiteral("--reg"), QStringLiteral("0036=400000")};
    {
        SCOPED_TRACE("topwisdom");
        Names names;
        DspEmulatorProcess emulator(QStringLiteral("topwisdom"), DspKeys::TopwisdomCandidates[0],
                                    registers + QStringList{QStringLiteral("--file"), QStringLiteral("A=1000"),
                                                            QStringLiteral("--file"), QStringLiteral("B=2000")});
        ASSERT_TRUE(emulator.Ready());
        Connection_Serial_Sync serial;
        serial.SetPortOrIds(emulator.Target());
        Protocol_Topwisdom tw;
        tw.SetConnection(&serial);
        const QStringList steps = RunSession(tw);
        ExpectRecorded(QStringLiteral("topwisdom"), steps + Traffic(emulator));
    }
    {
        SCOPED_TRACE("trocen");
        Names names;
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("job.bin"));
        DspEmulatorProcess emulator(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
                                    registers + QStringList{QStringLiteral("--files"), QStringLiteral("3"),
                                                            QStringLiteral("--store"), store});
        ASSERT_TRUE(emulator.Ready());
        auto udp = dsptest::Udp(emulator.Port());
        Protocol_Trocen trocen;
        trocen.SetConnection(udp.get());
        const QStringList steps = RunSession(trocen);
        ExpectRecorded(QStringLiteral("trocen"), steps + Traffic(emulator, store));
    }
}
