// Jobs sent to and stored on the DSP controllers, and the files they keep, against the
// controller emulator's file memory.
#include "DspJobDecoder.h"
#include "DspTestLinks.h"
#include "DspTestPlans.h"
#include "../../support/emulator/DspEmulatorProcess.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/ProtocolProgress.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"
#include "core/base/ProgressSink.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"
#include "laser/dsp/RuidaPackets.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <iostream>

using dspdecode::Hex;
using dsptest::Messages;
using dsptest::RuidaOnUdp;
using dsptest::RuidaRegisters;
using dsptest::Udp;
using kxtest::DspEmulatorProcess;
using kxtest::LastOf;

namespace {

// The open project for a test, and the prompt and question answers it gives.
struct Session
{
    Session()
    {
        CurrentProject() = &project;
        SetTargetFilenamePromptHandler([this](const QString &title, const QString &,
                                              int maxLength, QByteArray &name, bool &overwrite,
                                              bool overwriteEnabled) {
            prompts.append({title, maxLength, name, overwrite, overwriteEnabled});
            if (!answerName.isEmpty())
                name = answerName;
            if (overwriteEnabled)
                overwrite = answerOverwrite;
            return !cancel;
        });
        SetProtocolMessageBoxHandler(&Session::Box);
        boxes().clear();
        answerYes() = true;
    }
    ~Session()
    {
        CurrentProject() = nullptr;
        SetTargetFilenamePromptHandler(nullptr);
        SetProtocolMessageBoxHandler(nullptr);
    }
    static QStringList &boxes()
    {
        static QStringList b;
        return b;
    }
    static bool &answerYes()
    {
        static bool yes = true;
        return yes;
    }
    static bool Box(const QString &title, const QString &, bool question, bool)
    {
        boxes().append(title);
        return question ? answerYes() : true;
    }
    struct Prompt
    {
        QString title;
        int maxLength;
        QByteArray proposed;
        bool overwrite;
        bool overwriteEnabled;
    };
    Project project;
    QList<Prompt> prompts;
    QByteArray answerName;
    bool answerOverwrite = true;
    bool cancel = false;
};

// A job of whole commands (a byte with the top bit, then operands below 0x80), none of
// which the emulator takes for a file or register command.
QByteArray CommandStream(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray job;
    job.reserve(size + 40);
    while (job.size() < size) {
        job.append(char(0x88 + rng.bounded(0x40)));
        const int operands = int(rng.bounded(30));
        for (int i = 0; i < operands; ++i)
            job.append(char(rng.bounded(0x80)));
    }
    job.truncate(size);
    return job;
}

struct DataPacket
{
    int length;
    qint64 micros;
};

QVector<DataPacket> DataPackets(const DspEmulatorProcess &emulator)
{
    QVector<DataPacket> out;
    for (const QString &line : emulator.LogLines())
        if (line.startsWith(QLatin1String("DATA ")))
            out.append({line.section(QLatin1Char(' '), 1, 1).toInt(),
                        line.section(QLatin1Char(' '), 2, 2).toLongLong()});
    return out;
}

QStringList LinesStarting(const DspEmulatorProcess &emulator, const char *prefix)
{
    QStringList out;
    for (const QString &line : emulator.LogLines())
        if (line.startsWith(QLatin1String(prefix)))
            out.append(line);
    return out;
}

QStringList RuidaWithFiles(const QStringList &files)
{
    QStringList args = RuidaRegisters(0x6500);
    args.replaceInStrings(QStringLiteral("0400=6"), QStringLiteral("0400=0"));
    return args + files;
}

QStringList Names(const ControllerFileList &list)
{
    QStringList out;
    for (const ControllerFile &f : list)
        out.append(QString::fromLatin1(f.name) + QLatin1Char('|') + QString::fromLatin1(f.info));
    return out;
}

} // namespace

TEST(DspFileRules, NamesTimesAndPacing)
{
    {
        Session s;
        EXPECT_EQ(DspFiles::ProposedName(true, "<UNTITLED>", 8), QByteArray("KERFXPRT"));
        s.project.filePath = QStringLiteral("/tmp/designs/MyCutJob2024.kxpt");
        EXPECT_EQ(DspFiles::ProposedName(true, "<UNTITLED>", 8), QByteArray("MYCUTJOB"));
        EXPECT_EQ(DspFiles::ProposedName(false, "<untitled>", 8), QByteArray("MyCutJob"));
        EXPECT_EQ(DspFiles::ProposedName(true, "<UNTITLED>", 12), QByteArray("MYCUTJOB2024"));
        s.project.filePath = QStringLiteral("/tmp/<untitled>.kxpt");
        EXPECT_EQ(DspFiles::ProposedName(true, "<UNTITLED>", 8), QByteArray("KERFXPRT"));
        EXPECT_EQ(DspFiles::ProposedName(false, "<untitled>", 8), QByteArray("KERFXPRT"));
        s.project.controllerFileName = "LASTONE";
        EXPECT_EQ(DspFiles::ProposedName(true, "<UNTITLED>", 8), QByteArray("LASTONE"));
    }
    EXPECT_EQ(DspFiles::ProposedName(true, "<UNTITLED>", 8), QByteArray("KERFXPRT"));
    EXPECT_EQ(DspFiles::UpperLatin1("ab\xE9z1\xF7\xFF"), QByteArray("AB\xC9Z1\xF7\xFF"));
    EXPECT_EQ(DspFiles::TimeText(3599999), QByteArray("59:59.999"));
    EXPECT_EQ(DspFiles::TimeText(3600000), QByteArray("1:00:00.000"));
    EXPECT_EQ(DspFiles::TimeText(61001), QByteArray("1:01.001"));

    // Eight packets of 1000 bytes: in 10 ms that is 800 bytes a millisecond, in 20 ms 400.
    RuidaPacer pacer(600.0);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(pacer.PauseAfter(1000, i));
    EXPECT_TRUE(pacer.PauseAfter(1000, 10));
    RuidaPacer slow(600.0);
    for (int i = 0; i < 8; ++i)
        slow.PauseAfter(1000, i * 3);
    EXPECT_FALSE(slow.PauseAfter(1000, 24));
}

TEST(RuidaFiles, UploadListRunTimeAndDelete)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithFiles({QStringLiteral("--file"), QStringLiteral("A=3599999"),
                                                QStringLiteral("--file"), QStringLiteral("B=3600000")}));
    ASSERT_TRUE(emulator.Ready());
    Session s;
    s.project.filePath = QStringLiteral("/tmp/MyCutJob2024.kxpt");
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());

    // Stored from a job file: the emulator gets the plain bytes, the caller keeps its own.
    const QByteArray job = CommandStream(3000, 7);
    QByteArray fileBytes = job;
    RuidaScrambleAll(fileBytes, r.ruida.KeyByte());
    const QByteArray callers = fileBytes;
    ASSERT_EQ(r.ruida.UploadJob(fileBytes, 1, 0), 0);
    EXPECT_EQ(fileBytes, callers);
    ASSERT_EQ(s.prompts.size(), 1);
    EXPECT_EQ(s.prompts[0].title, QStringLiteral("Enter a name for the target file"));
    EXPECT_EQ(s.prompts[0].maxLength, 8);
    EXPECT_EQ(s.prompts[0].proposed, QByteArray("MYCUTJOB"));
    EXPECT_TRUE(s.prompts[0].overwriteEnabled);
    EXPECT_EQ(s.project.controllerFileName, QByteArray("MYCUTJOB"));
    // Named files go in slices of 1398 bytes, begun and ended by their commands.
    QVector<int> lengths;
    for (const DataPacket &p : DataPackets(emulator))
        lengths.append(p.length);
    EXPECT_EQ(lengths, (QVector<int>{1398, 1398, 204}));
    EXPECT_TRUE(emulator.Commands().contains(Hex("E802E701") + "MYCUTJOB" + '\0'));
    EXPECT_EQ(LastOf(emulator.Commands()), Hex("E700D7"));
    EXPECT_EQ(LinesStarting(emulator, "STORED"), QStringList{QStringLiteral("STORED MYCUTJOB 3000")});
    EXPECT_TRUE(LastOf(r.messages.lines).startsWith(QLatin1String("File send successful: 2 KB @ ")));

    ControllerFileList list;
    ASSERT_TRUE(r.ruida.ListFiles(list, 1));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("A|59:59.999"), QStringLiteral("B|1:00:00.000"),
                                        QStringLiteral("MYCUTJOB|0:00.000")}));
    ASSERT_TRUE(r.ruida.RunFileByIndex(1));
    ASSERT_TRUE(r.ruida.CalcFileTimeByName(QStringLiteral("MYCUTJOB")));
    EXPECT_FALSE(r.ruida.RunFileByName(QStringLiteral("NOSUCH")));
    ASSERT_TRUE(r.ruida.DeleteFileByIndex(0));
    EXPECT_EQ(LinesStarting(emulator, "RUN"), QStringList{QStringLiteral("RUN 2")});
    EXPECT_EQ(LinesStarting(emulator, "CALC"), QStringList{QStringLiteral("CALC 3")});
    EXPECT_EQ(LinesStarting(emulator, "DELETE"), QStringList{QStringLiteral("DELETE 1 1")});

    // The same name again with the box checked replaces the file without asking; the
    // start-after flag runs it once it is stored.
    ASSERT_EQ(r.ruida.UploadJob(job, 0, 1), 0);
    EXPECT_TRUE(Session::boxes().isEmpty());
    EXPECT_EQ(LastOf(LinesStarting(emulator, "DELETE")), QStringLiteral("DELETE 2 2"));
    EXPECT_EQ(LastOf(LinesStarting(emulator, "RUN")), QStringLiteral("RUN 2"));
    list.clear();
    ASSERT_TRUE(r.ruida.ListFiles(list, 0));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("B|"), QStringLiteral("MYCUTJOB|")}));
    ASSERT_TRUE(r.ruida.DeleteAllFiles());
    EXPECT_EQ(LastOf(LinesStarting(emulator, "DELETE")), QStringLiteral("DELETE 0 0"));

    // A cancelled prompt stops the upload; nothing is begun.
    s.cancel = true;
    const int before = emulator.Commands().size();
    EXPECT_EQ(r.ruida.UploadJob(job, 0, 0), 1);
    for (const QByteArray &c : emulator.Commands().mid(before))
        EXPECT_FALSE(c.startsWith(Hex("E802")));
}

TEST(RuidaFiles, TooManyFilesLowMemoryAndOverwriteQuestions)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithFiles({QStringLiteral("--files"), QStringLiteral("99"),
                                                QStringLiteral("--reg"), QStringLiteral("0407=2999")}));
    ASSERT_TRUE(emulator.Ready());
    Session s;
    RuidaOnUdp r(emulator.Port());
    r.profile.Settings.insert(QStringLiteral("overwriteFileByDefault"), false);
    ASSERT_TRUE(r.ruida.Connect());
    const QByteArray job = CommandStream(3000, 9);

    // One byte short of the job asks about the memory; No stops.
    Session::answerYes() = false;
    s.answerName = "NEWNAME";
    EXPECT_EQ(r.ruida.UploadJob(job, 0, 0), 1);
    EXPECT_EQ(Session::boxes(), QStringList{QStringLiteral("Possible low controller memory")});
    EXPECT_TRUE(s.prompts.isEmpty());

    Session::answerYes() = true;
    Session::boxes().clear();
    EXPECT_EQ(r.ruida.UploadJob(job, 0, 0), 1);
    EXPECT_EQ(Session::boxes(), (QStringList{QStringLiteral("Possible low controller memory"),
                                             QStringLiteral("Too many files")}));
    EXPECT_FALSE(LastOf(s.prompts).overwrite);
    // A stored name with 99 files replaces that file; the question comes first.
    s.answerName = "job5";
    s.answerOverwrite = false;
    Session::boxes().clear();
    Session::answerYes() = true;
    ASSERT_EQ(r.ruida.UploadJob(job, 0, 0), 0);
    EXPECT_EQ(Session::boxes(), (QStringList{QStringLiteral("Possible low controller memory"),
                                             QStringLiteral("Overwrite?")}));
    EXPECT_EQ(LinesStarting(emulator, "DELETE"), QStringList{QStringLiteral("DELETE 5 5")});
    EXPECT_EQ(LinesStarting(emulator, "STORED"), QStringList{QStringLiteral("STORED JOB5 3000")});
    EXPECT_EQ(s.project.controllerFileName, QByteArray("JOB5"));
}

TEST(RuidaFiles, DeletionWaitNeedsTheControllerBack)
{
    struct CancelledDialog : ProgressSink
    {
        void SetValue(int) override {}
        bool WasCancelled() const override { return true; }
    };
    for (bool cancel : {true, false}) {
        DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                    RuidaWithFiles({QStringLiteral("--file"), QStringLiteral("A"),
                                                    QStringLiteral("--silent-after-delete")}));
        ASSERT_TRUE(emulator.Ready());
        if (cancel)
            SetProtocolProgressFactory([](const QString &, int, bool) {
                return std::unique_ptr<ProgressSink>(new CancelledDialog);
            });
        RuidaOnUdp r(emulator.Port());
        r.ruida.SetDeletionWaitLimit(600);
        ASSERT_TRUE(r.ruida.Connect());
        // Silence after the deletion is no confirmation of it.
        EXPECT_FALSE(r.ruida.DeleteFileByIndex(0)) << cancel;
        EXPECT_EQ(LinesStarting(emulator, "DELETE"), QStringList{QStringLiteral("DELETE 1 1")});
        SetProtocolProgressFactory(nullptr);
    }
}

TEST(RuidaFiles, UnnamedSendKeepsCommandsWholeAndIsPaced)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/job.bin");
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithFiles({QStringLiteral("--store"), store}));
    ASSERT_TRUE(emulator.Ready());
    Session s;
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    const QByteArray job = CommandStream(10 * 1024 * 1024, 11);
    ASSERT_EQ(r.ruida.SendJob(job, false, false), 0);
    EXPECT_TRUE(s.prompts.isEmpty());
    EXPECT_FLOAT_EQ(r.ruida.GetProgress(), -1.0f);
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == job);

    const QVector<DataPacket> packets = DataPackets(emulator);
    ASSERT_GT(packets.size(), 10000);
    qint64 offset = 0;
    for (const DataPacket &p : packets) {
        // Whole commands only, up to 1000 bytes of them.
        ASSERT_LE(p.length, 1000);
        ASSERT_TRUE(quint8(job[int(offset)]) & 0x80) << offset;
        offset += p.length;
    }
    EXPECT_EQ(offset, job.size());
    // Over the transfer the rate stays at the pacing threshold of UDP links.
    const double ms = double(packets.last().micros - packets.first().micros) / 1000.0;
    const double rate = double(job.size()) / ms;
    std::cout << "10 MB over UDP: " << packets.size() << " packets, " << rate
              << " bytes/ms (" << LastOf(r.messages.lines).toStdString() << ")\n";
    RecordProperty("bytes_per_ms", std::to_string(rate));
    EXPECT_LT(rate, 600.0 * 1.25);
}

TEST(RuidaFiles, SerialSendCarriesTheJobAloneAtTheSerialPace)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/job.bin");
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaWithFiles({QStringLiteral("--serial"), QStringLiteral("--store"), store}));
    ASSERT_TRUE(emulator.Ready());
    Session s;
    Messages messages;
    DeviceProfile profile;
    Connection_Serial_Sync serial;
    serial.SetPortOrIds(emulator.Target());
    Protocol_Ruida ruida;
    ruida.SetMessageCallback(&messages);
    ruida.SetDeviceProfile(&profile);
    ruida.LoadDeviceSettings();
    ruida.SetConnection(&serial);
    ASSERT_TRUE(ruida.Connect());
    const QByteArray job = CommandStream(1024 * 1024, 5);
    ASSERT_EQ(ruida.SendJob(job, false, false), 0);
    // The next command ends the job's last one in the stream.
    float x = 0, y = 0;
    ASSERT_TRUE(ruida.GetPositionXY(x, y));
    EXPECT_FLOAT_EQ(x, 12.345f);
    // No checksums or packet words on a serial line: the stream is the job's bytes.
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == job);
    // A pseudo-terminal takes far more; the sender holds the serial threshold.
    const QVector<DataPacket> reads = DataPackets(emulator);
    ASSERT_GT(reads.size(), 10);
    const double ms = double(reads.last().micros - reads.first().micros) / 1000.0;
    const double rate = double(job.size() - reads.first().length) / ms;
    std::cout << "1 MB over a serial line: " << rate << " bytes/ms\n";
    RecordProperty("serial_bytes_per_ms", std::to_string(rate));
    EXPECT_LT(rate, 300.0 * 1.25);
}

TEST(TrocenFiles, SendUploadListAndTheNameWalk)
{
    for (int files : {41, 0}) {
        QStringList args{QStringLiteral("--files"), QString::number(files),
                         QStringLiteral("--bad-entry"), QStringLiteral("3"),
                         QStringLiteral("--reg"), QStringLiteral("0421=1000"),
                         QStringLiteral("--reg"), QStringLiteral("0451=1")};
        DspEmulatorProcess emulator(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0], args);
        ASSERT_TRUE(emulator.Ready());
        Session s;
        s.project.filePath = QStringLiteral("/tmp/MyCutJob2024.kxpt");
        Messages messages;
        auto udp = Udp(emulator.Port());
        Protocol_Trocen trocen;
        trocen.SetMessageCallback(&messages);
        trocen.SetConnection(udp.get());
        ASSERT_TRUE(trocen.Connect());
        ControllerFileList list;
        ASSERT_TRUE(trocen.ListFiles(list, 1));
        ASSERT_EQ(list.size(), files);
        if (files == 0)
            continue;
        // A wrong header leaves its entry empty, and the walk goes on with the next.
        EXPECT_EQ(list[1].name, QByteArray("JOB2"));
        EXPECT_TRUE(list[2].name.isEmpty());
        EXPECT_EQ(list[3].name, QByteArray("JOB4"));
        EXPECT_EQ(list[40].name, QByteArray("JOB41"));
        int nameRequests = 0;
        for (const QByteArray &c : emulator.Commands())
            if (c.startsWith(Hex("0001 E701")))
                ++nameRequests;
        EXPECT_EQ(nameRequests, 2);

        const QByteArray job = CommandStream(2500, 5);
        ASSERT_EQ(trocen.SendJob(job, false, false), 0);
        EXPECT_TRUE(s.prompts.isEmpty());
        QByteArray begin = Hex("0001 E702E801") + "KERFXPERT" + '\0';
        for (quint32 v : {0x4B455246u, 0x58504552u, 0x54000000u})
            for (int shift : {28, 21, 14, 7, 0})
                begin.append(char((v >> shift) & 0x7F));
        EXPECT_TRUE(emulator.Commands().contains(begin));
        EXPECT_EQ(LastOf(emulator.Commands()), Hex("0001 D843"));
        EXPECT_EQ(LinesStarting(emulator, "START").size(), 1);
        QVector<int> lengths;
        for (const DataPacket &p : DataPackets(emulator))
            lengths.append(p.length);
        EXPECT_EQ(lengths, (QVector<int>{1024, 1024, 452}));

        ASSERT_EQ(trocen.UploadJob(job, 0, 0), 0);
        ASSERT_EQ(s.prompts.size(), 1);
        EXPECT_EQ(s.prompts[0].proposed, QByteArray("MYCUTJOB2024"));
        EXPECT_EQ(s.prompts[0].maxLength, 12);
        EXPECT_FALSE(s.prompts[0].overwriteEnabled);
        EXPECT_EQ(LastOf(messages.lines), QStringLiteral("File upload succeeded"));
        ASSERT_TRUE(trocen.RunFileByIndex(41));
        ASSERT_TRUE(trocen.DeleteFileByIndex(0));
        EXPECT_FALSE(trocen.RunFileByName(QStringLiteral("JOB1")));
        EXPECT_EQ(LinesStarting(emulator, "RUN"), QStringList{QStringLiteral("RUN 42")});
        EXPECT_EQ(LinesStarting(emulator, "DELETE"), QStringList{QStringLiteral("DELETE 1 1")});
    }
    // A busy controller gets nothing.
    DspEmulatorProcess busy(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
                            {QStringLiteral("--reg"), QStringLiteral("0400=1"),
                             QStringLiteral("--reg"), QStringLiteral("0451=1")});
    ASSERT_TRUE(busy.Ready());
    auto udp = Udp(busy.Port());
    Protocol_Trocen trocen;
    trocen.SetConnection(udp.get());
    ASSERT_TRUE(trocen.Connect());
    EXPECT_EQ(trocen.SendJob(CommandStream(100, 1), false, false), 2);
    for (const QByteArray &c : busy.Commands())
        EXPECT_FALSE(c.startsWith(Hex("0001 E702")));
}

TEST(TopwisdomFiles, SendNamesTheJobListsAndDeletesAll)
{
    DspEmulatorProcess emulator(QStringLiteral("topwisdom"), DspKeys::TopwisdomCandidates[0],
                                {QStringLiteral("--file"), QStringLiteral("JOB1OUT=1000"),
                                 QStringLiteral("--file"), QStringLiteral("B=3600000")});
    ASSERT_TRUE(emulator.Ready());
    Session s;
    s.project.controllerFileName = "abc";
    Connection_Serial_Sync serial;
    serial.SetPortOrIds(emulator.Target());
    Protocol_Topwisdom tw;
    tw.SetConnection(&serial);
    ASSERT_TRUE(tw.Connect());
    ControllerFileList list;
    ASSERT_TRUE(tw.ListFiles(list, 1));
    EXPECT_EQ(Names(list), (QStringList{QStringLiteral("JOB1.OUT|0:01.000"),
                                        QStringLiteral("B|1:00:00.000")}));

    ASSERT_TRUE(tw.RunFileByName(QStringLiteral("B")));
    EXPECT_FALSE(tw.RunFileByName(QStringLiteral("C")));

    // A job run at once is named like an upload; the name goes into its header.
    const QByteArray job = CommandStream(2100, 3);
    ASSERT_EQ(tw.SendJob(job, false, false), 0);
    ASSERT_EQ(s.prompts.size(), 1);
    EXPECT_EQ(s.prompts[0].proposed, QByteArray("abc"));
    EXPECT_FALSE(s.prompts[0].overwriteEnabled);
    EXPECT_EQ(s.project.controllerFileName, QByteArray("ABC"));

    // The emulator answers the deletion only after it took in the job before it.
    ASSERT_TRUE(tw.DeleteAllFiles());
    QByteArray named = job;
    named.replace(8, 8, QByteArray("ABC\0\0\0\0\0", 8));
    QByteArray received;
    for (const QByteArray &c : emulator.Commands())
        received += c;
    EXPECT_TRUE(received.contains(named + Hex("E104D100")));
    EXPECT_EQ(LinesStarting(emulator, "RUN"), QStringList{QStringLiteral("RUN 1")});
    EXPECT_EQ(LinesStarting(emulator, "DELETE"),
              (QStringList{QStringLiteral("DELETE 1 1"), QStringLiteral("DELETE 1 1")}));
    list.clear();
    ASSERT_TRUE(tw.ListFiles(list, 1));
    EXPECT_TRUE(list.isEmpty());
}

TEST(RuidaFiles, Model7PacketsCarryAThumbnailBandWhole)
{
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/job.bin");
    QStringList args = RuidaRegisters(0x6528);
    args.replaceInStrings(QStringLiteral("0400=6"), QStringLiteral("0400=0"));
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                args + QStringList{QStringLiteral("--store"), store});
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    ASSERT_EQ(r.ruida.ModelIndex(), 7);
    QByteArray job = CommandStream(500, 2);
    job += char(0xE9) + QByteArray(1009, '\x11');
    job += CommandStream(300, 4);
    ASSERT_EQ(r.ruida.SendJob(job, false, false), 0);
    QVector<int> lengths;
    for (const DataPacket &p : DataPackets(emulator))
        lengths.append(p.length);
    EXPECT_TRUE(lengths.contains(1010));
    for (int n : lengths)
        EXPECT_LE(n, 1010);
}

TEST(DspFileRules, WithoutALinkTransfersFailAndSayWhy)
{
    Session s;
    Protocol_Ruida ruida;
    Protocol_Topwisdom tw;
    Protocol_Trocen trocen;
    for (Protocol *p : std::initializer_list<Protocol *>{&ruida, &tw, &trocen}) {
        Session::boxes().clear();
        EXPECT_EQ(p->SendJob("abc", false, false), 2) << p->GetName().toStdString();
        EXPECT_EQ(p->UploadJob("abc", 0, 0), 2) << p->GetName().toStdString();
        EXPECT_EQ(Session::boxes(), QStringList{QStringLiteral("Transfer failed")});
        ControllerFileList list;
        EXPECT_FALSE(p->ListFiles(list, 1));
        EXPECT_FALSE(p->RunFileByIndex(0));
        EXPECT_FLOAT_EQ(p->GetProgress(), -1.0f);
    }
}

TEST(RuidaFiles, SavedFileGoesPlainToAControllerWhateverKeyItWasSavedWith)
{
    // A job file saved while disconnected carries the default key; the controller here
    // answers to another one.
    Protocol_Ruida offline;
    CutPlan plan;
    dsptest::AddPath(plan, dsptest::AddSetting(plan, 0), {{0, 0}, {5, 0}, {5, 5}}, true);
    JobOptions options;
    options.startFrom = 2;
    QByteArray plain, saved;
    ASSERT_TRUE(offline.GenerateCuts(&plan, options, plain, false));
    ASSERT_TRUE(offline.GenerateCuts(&plan, options, saved, true));
    ASSERT_EQ(quint8(plain[0]), 0xD8);
    ASSERT_NE(saved, plain);

    for (const quint8 linkKey : {DspKeys::RuidaCandidates[1], DspKeys::RuidaCandidates[0]}) {
        SCOPED_TRACE(int(linkKey));
        QTemporaryDir dir;
        const QString store = dir.path() + QStringLiteral("/job.bin");
        DspEmulatorProcess emulator(QStringLiteral("ruida"), linkKey,
                                    RuidaWithFiles({QStringLiteral("--store"), store}));
        ASSERT_TRUE(emulator.Ready());
        Session s;
        RuidaOnUdp r(emulator.Port());
        ASSERT_TRUE(r.ruida.Connect());
        ASSERT_EQ(r.ruida.KeyByte(), linkKey);
        ASSERT_EQ(r.ruida.SendJob(saved, true, false), 0);
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // (The key search's probes under the wrong key come first, as garbage.)
        const QByteArray stored = f.readAll();
        EXPECT_TRUE(stored.endsWith(plain)) << stored.toHex(' ').toStdString();
        EXPECT_TRUE(LastOf(r.messages.lines).startsWith(QLatin1String("File send successful")));
    }
}

TEST(RuidaFiles, ARefusedDatagramIsSentAgainAndRefusalsThatLastFailTheSend)
{
    const QByteArray job = CommandStream(200 * 1024, 21);
    struct Case
    {
        const char *damage; // --damage-after: datagrams damaged on the way
        int result;
        const char *message;
    } cases[] = {
        {"60:1", 0, "File send successful"},
        {"60:2", 0, "File send successful"},
        {"60:100000", 2, "File send failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        QTemporaryDir dir;
        const QString store = dir.path() + QStringLiteral("/job.bin");
        DspEmulatorProcess emulator(
            QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
            RuidaWithFiles({QStringLiteral("--store"), store, QStringLiteral("--damage-after"),
                            QLatin1String(c.damage)}));
        ASSERT_TRUE(emulator.Ready());
        Session s;
        RuidaOnUdp r(emulator.Port());
        ASSERT_TRUE(r.ruida.Connect());
        EXPECT_EQ(r.ruida.SendJob(job, false, false), c.result);
        const QStringList refused = LinesStarting(emulator, "BADSUM");
        ASSERT_FALSE(refused.isEmpty());
        EXPECT_GT(refused.first().size(), 3 * 500) << "a job datagram was refused";
        ASSERT_FALSE(r.messages.lines.isEmpty());
        EXPECT_TRUE(LastOf(r.messages.lines).startsWith(QLatin1String(c.message)))
            << r.messages.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_FLOAT_EQ(r.ruida.GetProgress(), -1.0f);
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray stored = f.readAll();
        if (c.result == 0) {
            EXPECT_TRUE(stored == job) << stored.size();
        } else {
            // A few tries of the refused datagram, then the send stops.
            EXPECT_LT(stored.size(), job.size());
            EXPECT_GE(refused.size(), 2);
            EXPECT_LE(refused.size(), 8);
            for (const QString &line : r.messages.lines)
                EXPECT_FALSE(line.contains(QLatin1String("successful")));
        }
    }
}
