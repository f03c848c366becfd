// The DSP protocols against the controller emulator: detection, keys, register reads, and
// what a stranger on the network or a silent port gets from them.
#include "../../CoreGui/laser/PtyPair.h"
#include "DspJobDecoder.h"
#include "DspTestLinks.h"
#include "DspTestPlans.h"
#include "CoreGui/laser/JobOptions.h"
#include "../../support/emulator/DspEmulatorProcess.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "CoreGui/laser/Connection_UDP.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/device/DeviceProfile.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using kxtest::DspEmulatorProcess;

using dspdecode::Hex;
using dsptest::Messages;
using dsptest::RuidaOnUdp;
using dsptest::RuidaRegisters;
using dsptest::Udp;

namespace {

// A peer on 127.0.0.1:port that answers each datagram with the next scripted reply.
class ScriptedPeer
{
public:
    // On a free port of 127.0.0.1 (port).
    explicit ScriptedPeer(QList<QByteArray> replies) : replies(std::move(replies))
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        timeval tv{0, 100000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
                && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0;
        port = ntohs(a.sin_port);
        thread = std::thread([this] { Run(); });
    }
    ~ScriptedPeer()
    {
        stop = true;
        thread.join();
        ::close(fd);
    }
    bool bound = false;
    quint16 port = 0;

private:
    void Run()
    {
        int next = 0;
        while (!stop) {
            char buf[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            if (::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len) <= 0)
                continue;
            if (next < replies.size()) {
                const QByteArray &r = replies[next++];
                ::sendto(fd, r.constData(), size_t(r.size()), 0,
                         reinterpret_cast<sockaddr *>(&from), len);
            }
        }
    }
    int fd = -1;
    QList<QByteArray> replies;
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace

TEST(RuidaWire, ConnectsIdentifiesAndReadsTheController)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaRegisters(0x6500));
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    EXPECT_FALSE(r.profile.Settings.value(QStringLiteral("NetworkTimeout")).isNull());
    ASSERT_TRUE(r.ruida.Connect());
    EXPECT_EQ(r.ruida.GetConnectionState(), 1);
    EXPECT_EQ(r.ruida.ModelCode(), QStringLiteral("644XG"));
    EXPECT_FALSE(r.ruida.KeySearchPending());
    EXPECT_EQ(r.messages.lines, QStringList{QStringLiteral("Found RDC644XG")});
    EXPECT_FLOAT_EQ(r.ruida.BedWidth(), 600.0f);
    EXPECT_FLOAT_EQ(r.ruida.BedHeight(), 400.5f);
    // Every datagram carried a valid checksum; the reads are the documented ones.
    const QList<QByteArray> cmds = emulator.Commands();
    EXPECT_FALSE(emulator.LogLines().join(QLatin1Char('\n')).contains(QLatin1String("BADSUM")));
    QList<QByteArray> expected;
    for (quint16 a : {0x057E, 0x057E, 0x0004, 0x0026, 0x0036, 0x0021, 0x0031, 0x0010, 0x001E,
                      0x0004})
        expected.append(QByteArray("\xDA\x00", 2) + char(a >> 8) + char(a & 0xFF));
    EXPECT_EQ(cmds, expected);

    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(r.ruida.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 12.345f);
    EXPECT_FLOAT_EQ(y, -2.0f);
    EXPECT_FLOAT_EQ(z, 3.0f);
    EXPECT_FLOAT_EQ(u, 4.0f);
    qint32 status = 0;
    ASSERT_TRUE(r.ruida.ReadStatus(status));
    EXPECT_EQ(status, 6);

    // Writes and moves arrive as the documented commands.
    PortOpenGuard hold(r.udp.get(), 2000, 0);
    EXPECT_TRUE(r.ruida.WriteRegister(0x0620, 42));
    EXPECT_TRUE(r.ruida.SendXYMove(0x1000, 5000, -2000));
    EXPECT_TRUE(r.ruida.SendCodeShort(0xC9B0, 1500));
    const QList<QByteArray> after = emulator.Commands();
    ASSERT_GE(after.size(), 3);
    EXPECT_EQ(after[after.size() - 3], Hex("DA01 0620 000000002A 000000002A"));
    EXPECT_EQ(after[after.size() - 2], Hex("D9 1000 0000002708 0F7F7F7030"));
    EXPECT_EQ(after.last(), Hex("C9B0 0B5C"));
    EXPECT_TRUE(emulator.LogLines().contains(QStringLiteral("WRITE 0620 42")));

    // Ready while idle; the scanning-offset table counts with its tag and at most 16 rows.
    EXPECT_TRUE(r.ruida.EnsureReady());
    EXPECT_FALSE(r.ruida.HasScanOffsets());
    const qint32 tag = qint32(DspKeys::RuidaScanOffsetTag << 8);
    for (const auto &[count, expected] : {std::pair<int, bool>{16, true}, {17, false}, {0, true}}) {
        EXPECT_TRUE(r.ruida.WriteRegister(0x0544, tag | count));
        EXPECT_EQ(r.ruida.HasScanOffsets(), expected) << count;
    }
    // A layer that sets its own frequency makes the job ask the controller for its own.
    CutPlan plan;
    CutSetting *own = dsptest::AddSetting(plan, 1);
    own->Primary().overrideFrequency = true;
    own->Primary().frequency = 30000;
    dsptest::AddSetting(plan, 2);
    dsptest::AddPath(plan, own, {{0, 0}, {1, 0}}, false);
    QByteArray job;
    ASSERT_TRUE(r.ruida.GenerateCuts(&plan, JobOptions(), job, false));
    const dspdecode::Job decoded = dspdecode::Decode(dspdecode::Family::Ruida, job);
    const auto frequencies = dspdecode::Find(decoded, Hex("C66000"));
    ASSERT_EQ(frequencies.size(), 2);
    EXPECT_EQ(frequencies[0].mid(3, 1), Hex("01"));
    EXPECT_EQ(dspdecode::Number5(frequencies[0].constData() + 4), 30000);
    EXPECT_EQ(dspdecode::Number5(frequencies[1].constData() + 4), 25000);

    // A running controller is not ready.
    EXPECT_TRUE(r.ruida.WriteRegister(0x0400, 7));
    EXPECT_FALSE(r.ruida.EnsureReady());
    EXPECT_FALSE(r.ruida.HasScanOffsets());
}

TEST(RuidaWire, FindsAnotherKeyFromTheNonAckAndNamesTheVariant)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[4],
                                RuidaRegisters(0x2200));
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    EXPECT_EQ(r.ruida.KeyByte(), DspKeys::RuidaCandidates[4]);
    EXPECT_EQ(r.ruida.ExpectedAck(), RuidaScrambleByte(DspKeys::RuidaCandidates[4],
                                                       DspKeys::RuidaAckCode));
    EXPECT_EQ(r.ruida.ModelIndex(), 0);
    EXPECT_EQ(r.messages.lines, QStringList{QStringLiteral("Found Voccell DLS (RDLC220)")});
    EXPECT_EQ(r.ruida.GetLaserCount(), 2);
}

TEST(RuidaWire, UnknownHardwareStillConnectsAndSearchesAgain)
{
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                RuidaRegisters(0x1234));
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    EXPECT_EQ(r.ruida.ModelIndex(), 5);
    EXPECT_EQ(r.ruida.ModelCode(), QStringLiteral("644XG"));
    EXPECT_TRUE(r.ruida.KeySearchPending());
}

TEST(RuidaWire, Rdc5121ReadsItsFirmwareTextAndSplitsXYMoves)
{
    QStringList extra = RuidaRegisters(0x7000);
    extra << QStringLiteral("--text") << QStringLiteral("057F=V7.1");
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], extra);
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    EXPECT_TRUE(r.ruida.CombinedXYMoves());
    ASSERT_TRUE(r.ruida.Connect());
    EXPECT_EQ(r.ruida.ModelCode(), QStringLiteral("RDC5121"));
    EXPECT_FALSE(r.ruida.CombinedXYMoves());
    EXPECT_EQ(r.ruida.GetLaserCount(), 1);
}

TEST(RuidaWire, StrangersAndShortRepliesDoNotMakeAController)
{
    {
        // Every answer comes from another port: none of it counts.
        QStringList extra = RuidaRegisters(0x6500);
        extra << QStringLiteral("--stranger");
        DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], extra);
        ASSERT_TRUE(emulator.Ready());
        RuidaOnUdp r(emulator.Port());
        EXPECT_FALSE(r.ruida.Connect());
        EXPECT_EQ(r.ruida.GetConnectionState(), 0);
        EXPECT_EQ(r.messages.lines, QStringList{QStringLiteral("No device found")});
        EXPECT_FALSE(emulator.Commands().isEmpty());
    }
    {
        // A hardware register cut short names no model.
        QStringList extra = RuidaRegisters(0x6500);
        extra << QStringLiteral("--short-id");
        DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], extra);
        ASSERT_TRUE(emulator.Ready());
        RuidaOnUdp r(emulator.Port());
        EXPECT_FALSE(r.ruida.Connect());
        EXPECT_EQ(r.ruida.KeyByte(), DspKeys::RuidaCandidates[0]);
        EXPECT_EQ(r.messages.lines, QStringList{QStringLiteral("No device found")});
    }
}

TEST(RuidaWire, OnlyASingleExpectedByteIsAnAck)
{
    Protocol_Ruida probe;
    const char ack = char(probe.ExpectedAck());
    // Two bytes starting with the ack, then the ack alone.
    ScriptedPeer peer({QByteArray(1, ack) + ack, QByteArray(1, ack)});
    ASSERT_TRUE(peer.bound);
    RuidaOnUdp r(peer.port);
    PortOpenGuard hold(r.udp.get(), 2000, 0);
    EXPECT_FALSE(r.ruida.SendCode(0xD800));
    EXPECT_TRUE(r.ruida.SendCode(0xD800));
}

TEST(RuidaWire, SerialLinksWriteCommandBytesOnlyAndRelayLongPacketsGoUnanswered)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    Connection_Serial_Sync serial;
    serial.SetPortOrIds(pty.SlaveName());
    Protocol_Ruida ruida;
    ruida.SetConnection(&serial);
    EXPECT_TRUE(serial.AllowedIds().isEmpty()); // the named port is not narrowed
    EXPECT_TRUE(ruida.KeySearchPending());
    {
        PortOpenGuard hold(&serial, 3000, 0);
        ASSERT_TRUE(serial.IsOpen());
        EXPECT_TRUE(ruida.SendCode(0xD800));
        const QByteArray wire = pty.ReadMaster(2, 1000);
        EXPECT_EQ(wire, QByteArray(1, char(RuidaScrambleByte(ruida.KeyByte(), 0xD8)))
                            + char(RuidaScrambleByte(ruida.KeyByte(), 0x00)));
    }

    // The bridge answers no packet over 500 bytes; shorter ones wait for the ack.
    QTcpServer bridge;
    ASSERT_TRUE(bridge.listen(QHostAddress::LocalHost));
    Connection_TCP_Relay relay;
    relay.SetAddress(QStringLiteral("127.0.0.1"));
    relay.SetPorts(bridge.serverPort(), bridge.serverPort());
    ruida.SetConnection(&relay);
    ASSERT_TRUE(relay.OpenAndWait(3000));
    QByteArray big(501, char(0x01));
    ruida.ScrambleBuffer(big);
    EXPECT_TRUE(ruida.SendPacket(big));
    QByteArray edge(500, char(0x01));
    ruida.ScrambleBuffer(edge);
    EXPECT_FALSE(ruida.SendPacket(edge));
    relay.Close();
}

TEST(RuidaWire, MissingBridgeIsNamed)
{
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const quint16 port = gone.serverPort();
    gone.close();
    Connection_TCP_Relay relay;
    relay.SetAddress(QStringLiteral("127.0.0.1"));
    relay.SetPorts(port, port);
    Messages messages;
    Protocol_Ruida ruida;
    ruida.SetMessageCallback(&messages);
    ruida.SetConnection(&relay);
    EXPECT_FALSE(ruida.Connect());
    EXPECT_EQ(messages.lines, QStringList{QStringLiteral("KerfXpert Bridge not found")});
}

TEST(TrocenWire, ConnectsWithEitherKeyAndReadsFirmwareAndBed)
{
    for (int k = 0; k < DspKeys::TrocenCandidateCount; ++k) {
        DspEmulatorProcess emulator(
            QStringLiteral("trocen"), DspKeys::TrocenCandidates[k],
            {QStringLiteral("--reg"), QStringLiteral("0421=1000"), QStringLiteral("--reg"),
             QStringLiteral("0431=2000"), QStringLiteral("--reg"), QStringLiteral("0451=7"),
             QStringLiteral("--reg"), QStringLiteral("076D=43690"), QStringLiteral("--reg"),
             QStringLiteral("0026=900000"), QStringLiteral("--reg"), QStringLiteral("0036=600000"),
             QStringLiteral("--reg"), QStringLiteral("0400=1")});
        ASSERT_TRUE(emulator.Ready());
        Messages messages;
        auto udp = Udp(emulator.Port());
        Protocol_Trocen trocen;
        trocen.SetMessageCallback(&messages);
        trocen.SetConnection(udp.get());
        EXPECT_EQ(trocen.ReplyDataOffset(), 4);
        ASSERT_TRUE(trocen.Connect());
        EXPECT_EQ(trocen.KeyByte(), DspKeys::TrocenCandidates[k]);
        EXPECT_TRUE(trocen.NewFirmware());
        EXPECT_TRUE(trocen.SupportsStartFromModes());
        EXPECT_EQ(messages.lines, QStringList{k == 0 ? QStringLiteral("Found Trocen/AWC device")
                                                     : QStringLiteral("Found LightObject X7-DSP Device")});
        ASSERT_TRUE(trocen.ProbeDevice());
        EXPECT_FLOAT_EQ(trocen.BedWidth(), 900.0f);
        EXPECT_FLOAT_EQ(trocen.BedHeight(), 600.0f);
        qint32 status = 0;
        ASSERT_TRUE(trocen.ReadStatusWord(status));
        EXPECT_EQ(status, 1);
        const QList<QByteArray> cmds = emulator.Commands();
        ASSERT_FALSE(cmds.isEmpty());
        EXPECT_EQ(cmds.first(), Hex("0001 D7000421 D7000431"));
    }
    // Answering, the controller is reachable although its link is shut between exchanges;
    // once it stops answering it is not.
    auto emulator = std::make_unique<DspEmulatorProcess>(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
                                                         QStringList{QStringLiteral("--reg"), QStringLiteral("0400=0")});
    ASSERT_TRUE(emulator->Ready());
    auto udp = Udp(emulator->Port());
    Protocol_Trocen trocen;
    trocen.SetConnection(udp.get());
    ASSERT_TRUE(trocen.Connect());
    EXPECT_FALSE(trocen.ControllerUnreachable());
    emulator.reset();
    qint32 status = 0;
    EXPECT_FALSE(trocen.ReadStatusWord(status));
    EXPECT_TRUE(trocen.ControllerUnreachable());
}

TEST(TopwisdomWire, ConnectsOnAPseudoTerminalAndFailsWithoutADevice)
{
    DspEmulatorProcess emulator(QStringLiteral("topwisdom"), DspKeys::TopwisdomCandidates[0],
                                {QStringLiteral("--reg"), QStringLiteral("0026=500000"),
                                 QStringLiteral("--reg"), QStringLiteral("0036=300000")});
    ASSERT_TRUE(emulator.Ready());
    {
        Connection_Serial_Sync serial;
        serial.SetPortOrIds(emulator.Target());
        Messages messages;
        Protocol_Topwisdom tw;
        tw.SetMessageCallback(&messages);
        tw.SetConnection(&serial);
        ASSERT_TRUE(tw.Connect());
        EXPECT_EQ(tw.GetConnectionState(), 1);
        EXPECT_FALSE(tw.NeedsConnect());
        EXPECT_FLOAT_EQ(tw.BedWidth(), 500.0f);
        EXPECT_FLOAT_EQ(tw.BedHeight(), 300.0f);
        EXPECT_EQ(messages.lines, QStringList{QStringLiteral("Found TopWisdom device")});
        // Serial packets go without their two prefix bytes.
        EXPECT_EQ(emulator.Commands().value(0), Hex("D4000026 D4000036"));
    }
    // A port where nothing answers is not a controller.
    PtyPair silent;
    ASSERT_TRUE(silent.IsValid());
    Connection_Serial_Sync serial;
    serial.SetPortOrIds(silent.SlaveName());
    Messages messages;
    Protocol_Topwisdom tw;
    tw.SetMessageCallback(&messages);
    tw.SetConnection(&serial);
    EXPECT_FALSE(tw.Connect());
    EXPECT_EQ(tw.GetConnectionState(), 0);
    EXPECT_TRUE(tw.NeedsConnect());
    EXPECT_EQ(messages.lines, QStringList{QStringLiteral("No device found")});
}

TEST(TrocenWire, KnownKeyConnectsWhenOnlyTheFullPositionAnswers)
{
    // First connect: XY, full position, firmware; then the next two XY reads go unanswered.
    DspEmulatorProcess emulator(QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
                                {QStringLiteral("--reg"), QStringLiteral("0451=7"),
                                 QStringLiteral("--drop-after"), QStringLiteral("3:2")});
    ASSERT_TRUE(emulator.Ready());
    auto udp = Udp(emulator.Port());
    Protocol_Trocen trocen;
    trocen.SetConnection(udp.get());
    ASSERT_TRUE(trocen.Connect());
    EXPECT_FALSE(trocen.KeyUnknown());
    EXPECT_FALSE(trocen.NewFirmware());
    EXPECT_TRUE(trocen.Connect());
    EXPECT_EQ(emulator.LogLines().filter(QStringLiteral("DROP")).size(), 2);
}

TEST(TrocenWire, SerialReadsCarryNoAcknowledgmentHeader)
{
    PtyPair pty;
    ASSERT_TRUE(pty.IsValid());
    Connection_Serial_Sync serial;
    serial.SetPortOrIds(pty.SlaveName());
    Protocol_Trocen trocen;
    trocen.SetConnection(&serial);
    EXPECT_EQ(trocen.ReplyDataOffset(), 0);
    PortOpenGuard hold(&serial, 3000, 0);
    ASSERT_TRUE(serial.IsOpen());
    const quint8 key = trocen.KeyByte();
    auto x = [key](QByteArray b) {
        for (char &c : b)
            c = char(quint8(c) ^ key);
        return b;
    };
    // Two entries, 18 bytes: the 22 asked for minus the UDP header.
    pty.WriteMaster(x(Hex("D7010421 0000000F50 D7010431 0000001F20")));
    float px = 0, py = 0;
    ASSERT_TRUE(trocen.GetPositionXY(px, py));
    EXPECT_FLOAT_EQ(px, 2.0f);
    EXPECT_FLOAT_EQ(py, 4.0f);
    EXPECT_EQ(x(pty.ReadMaster(10, 1000)), Hex("0001 D7000421 D7000431"));
    // A command expecting only the acknowledgment is done once written.
    EXPECT_TRUE(trocen.SendCode(0xD843));
    EXPECT_EQ(x(pty.ReadMaster(4, 1000)), Hex("0001 D843"));
}
