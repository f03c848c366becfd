/*
 * Tests the registry of machine types, the base behaviour of protocols, the message queue and the
 * device defaults taken from a type. A type is looked up by name as a ProtocolDescriptor, whose
 * factory makes the protocol; Protocol_Dummy stands for the base behaviour, and MoveRecorder
 * overrides a few of its methods to watch the composite moves. Messages go from PostMessage on any
 * thread into a ProtocolMessageQueue, from which the test thread takes them. The registry's
 * factories and the message box handler are shared by the whole process, so tests that replace
 * them put them back.
 */
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/ProtocolMessageQueue.h"
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/device/DeviceProfile.h"
#include "jobs/MotionSimParams.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The names in registry order; a type that is added or moved in the registry needs the same change
// here and in the counts of 23 below.
const char *const kTypeNames[] = {
    "No Machine", "CanCam", "Custom GCode", "Gerbil-STM", "GRBL", "GRBL-LPC",
    "GRBL-M3 (1.1e or earlier)", "LinuxCNC", "Marlin", "Smoothieware", "SnapMaker", "Cubiio 2",
    "Vantorex 1 A3", "Vantorex 1 A4", "Vantorex 2 / Core", "Vantorex 3", "FabKit", "iVorta",
    "JCZFiber", "Ruida", "TopWisdom", "Trocen-AWC", "xTool",
};

TEST(ProtocolRegistry, ListsTheTypesInOrderAndMatchesNamesExactly)
{
    QStringList names;
    int linked = 0;
    for (ProtocolDescriptor *d = ProtocolDescriptor::First(); d; d = d->Next())
        names << d->name;
    // The same list is walked a second time over its raw links, so that the stored count is
    // checked against the nodes that are really there.
    for (MinNode *n = ProtocolDescriptor::Registry().head; n; n = n->next)
        ++linked;
    QStringList expected;
    for (const char *n : kTypeNames)
        expected << QString::fromLatin1(n);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ProtocolDescriptor::Registry().count, 23);
    EXPECT_EQ(linked, 23);
    EXPECT_FALSE(ProtocolDescriptor::Registry().owns);

    EXPECT_NE(ProtocolDescriptor::FindByName(QStringLiteral("GRBL")), nullptr);
    // The lookup must not ignore case, trim spaces or fall back to a default type; for an unknown
    // name the factory call gives null too.
    for (const char *bad : {"grbl", "", "No machine", "GRBL "}) {
        EXPECT_EQ(ProtocolDescriptor::FindByName(QString::fromLatin1(bad)), nullptr) << bad;
        EXPECT_EQ(CreateProtocolByName(QString::fromLatin1(bad)), nullptr) << bad;
    }

    const ProtocolDescriptor *v3 = ProtocolDescriptor::FindByName(QStringLiteral("Vantorex 3"));
    ASSERT_NE(v3, nullptr);
    // A type that is not listed can still be found by name.
    EXPECT_FALSE(v3->listed);
    EXPECT_TRUE(v3->sizeFixed);
    // The comparison depends on the order of the kinds. The outer parentheses are needed because
    // the macro would otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ(v3->connectionKinds, (QVector<int>{0, 3}));
    EXPECT_EQ(ProtocolDescriptor::FindByName(QStringLiteral("Trocen-AWC"))->connectionKinds,
              (QVector<int>{2, 5, 0}));
    EXPECT_EQ(ProtocolDescriptor::FindByName(QStringLiteral("Ruida"))->connectionKinds,
              (QVector<int>{2, 0, 1, 4}));
    const ProtocolDescriptor *cubiio = ProtocolDescriptor::FindByName(QStringLiteral("Cubiio 2"));
    ASSERT_EQ(cubiio->sizePresets.size(), 2);
    EXPECT_EQ(cubiio->sizePresets[1].name, QStringLiteral("Cubiio 2 Plus"));
    EXPECT_EQ(cubiio->sizePresets[1].width, 420.0f);

    for (const auto &label : {std::make_pair("Ruida", "DSP"), std::make_pair("TopWisdom", "DSP"),
                              std::make_pair("JCZFiber", "Galvo"), std::make_pair("GRBL", "GCode"),
                              std::make_pair("No Machine", "GCode")}) {
        EXPECT_EQ(ProtocolDescriptor::FindByName(QString::fromLatin1(label.first))->FamilyLabel(),
                  QString::fromLatin1(label.second))
            << label.first;
    }
}

// Has the signature of a descriptor's factory; the caller owns the object.
Protocol *MakeDummy()
{
    return new Protocol_Dummy;
}

TEST(ProtocolRegistry, NoMachineMakesTheDummyWithANullConnection)
{
    const ProtocolDescriptor *d = ProtocolDescriptor::First();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->defaultWidth, 300.0f);
    EXPECT_EQ(d->defaultHeight, 200.0f);
    EXPECT_FALSE(d->autoHomeDefault);
    ASSERT_EQ(d->connectionKinds, QVector<int>{10});

    std::unique_ptr<Protocol> p(CreateProtocolByName(QStringLiteral("No Machine")));
    ASSERT_NE(p, nullptr);
    // The class is read from Qt's meta-object, which names the real class behind the base pointer.
    EXPECT_STREQ(p->metaObject()->className(), "Protocol_Dummy");
    EXPECT_STREQ(p->metaObject()->superClass()->className(), "Protocol");
    EXPECT_EQ(p->GetName(), d->name);

    // A factory installed later makes the type's protocol; unknown names take none.
    EXPECT_FALSE(ProtocolDescriptor::SetFactory(QStringLiteral("ruida"), &MakeDummy));
    ProtocolDescriptor *ruida = ProtocolDescriptor::FindByName(QStringLiteral("Ruida"));
    // The old factory is kept so that it can be put back below; otherwise later tests in this
    // process would get a dummy for "Ruida". The check in between is an EXPECT, so that a failure
    // does not skip the restoring.
    const ProtocolDescriptor::Factory before = ruida->factory;
    ASSERT_TRUE(ProtocolDescriptor::SetFactory(QStringLiteral("Ruida"), &MakeDummy));
    std::unique_ptr<Protocol> made(CreateProtocolByName(QStringLiteral("Ruida")));
    EXPECT_NE(made, nullptr);
    ProtocolDescriptor::SetFactory(QStringLiteral("Ruida"), before);

    // A type whose only kind is "none" gets the link that does nothing.
    std::unique_ptr<Connection> link(CreateConnection(d->connectionKinds.first(), false));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetType(), 10);
    // This link has nothing to open, so the call must report failure.
    EXPECT_FALSE(link->OpenAndWait(20));
}

TEST(ProtocolDummy, AnswersEveryOperationWithTheBaseBehaviour)
{
    Protocol_Dummy p;
    // Each call is paired with its name, so a failure says which operation broke and the remaining
    // ones still run.
    const std::vector<std::pair<const char *, std::function<bool()>>> trueOnes = {
        {"Connect", [&] { return p.Connect(); }},
        {"FindsPortItself", [&] { return p.FindsPortItself(); }},
        {"SupportsStartFromModes", [&] { return p.SupportsStartFromModes(); }},
        {"SupportsNegativeZ", [&] { return p.SupportsNegativeZ(); }},
        {"PowerAdjustable", [&] { return p.PowerAdjustable(); }},
        {"NoFastPause", [&] { return p.NoFastPause(); }},
        {"SupportsFloodFill", [&] { return p.SupportsFloodFill(); }},
        {"SupportsRotary", [&] { return p.SupportsRotary(); }},
        {"IsConnected", [&] { return p.IsConnected(); }},
        {"IsReady", [&] { return p.IsReady(); }},
        {"SupportsJogXY", [&] { return p.SupportsJogXY(); }},
        {"SupportsJogZ", [&] { return p.SupportsJogZ(); }},
        {"SupportsJogA", [&] { return p.SupportsJogA(); }},
        {"SupportsRotaryAxis(1)", [&] { return p.SupportsRotaryAxis(1); }},
        {"SupportsRotaryAxis(3)", [&] { return p.SupportsRotaryAxis(3); }},
    };
    for (const auto &op : trueOnes)
        EXPECT_TRUE(op.second()) << op.first;

    // These values differ from anything a position query would plausibly write, so a change made
    // by a failed query shows below.
    float x = 7, y = 8, z = 9, u = 10;
    const std::vector<std::pair<const char *, std::function<bool()>>> falseOnes = {
        {"AllowsComms", [&] { return p.AllowsComms(); }},
        {"CanSaveJobFile", [&] { return p.CanSaveJobFile(); }},
        {"GetPosition", [&] { return p.GetPosition(x, y, z, u); }},
        {"GetPositionXY", [&] { return p.GetPositionXY(x, y); }},
        {"MoveX", [&] { return p.MoveX(1, 10, 0, true); }},
        {"MoveY", [&] { return p.MoveY(1, 10, 0, true); }},
        {"MoveZ", [&] { return p.MoveZ(1, 10, 0, true); }},
        {"MoveU", [&] { return p.MoveU(1, 10, 0, true); }},
        {"MoveTo", [&] { return p.MoveTo(1, 1, 10, 0, false); }},
        {"Home", [&] { return p.Home(20); }},
        {"SupportsZAxis", [&] { return p.SupportsZAxis(); }},
        {"SupportsZJog", [&] { return p.SupportsZJog(); }},
        {"SupportsAutoFocus", [&] { return p.SupportsAutoFocus(); }},
        {"HasConsole", [&] { return p.HasConsole(); }},
        {"UsesAsyncSerial", [&] { return p.UsesAsyncSerial(); }},
        {"IsGalvo", [&] { return p.IsGalvo(); }},
        {"IsGCodeProtocol", [&] { return p.IsGCodeProtocol(); }},
        {"SupportsCutThrough", [&] { return p.SupportsCutThrough(); }},
        {"SupportsStartEndPause", [&] { return p.SupportsStartEndPause(); }},
        {"SupportsContinuousJog", [&] { return p.SupportsContinuousJog(); }},
        {"SupportsControllerFiles", [&] { return p.SupportsControllerFiles(); }},
        {"SupportsCylinderCorrection", [&] { return p.SupportsCylinderCorrection(); }},
        {"IsBusy", [&] { return p.IsBusy(); }},
        {"IsPaused", [&] { return p.IsPaused(); }},
        {"Stop", [&] { return p.Stop(); }},
        {"SendRawCommand", [&] { return p.SendRawCommand("G0\n", true); }},
        {"IsQuietError", [&] { return p.IsQuietError(QStringLiteral("error:15")); }},
        {"SupportsRotaryAxis(4)", [&] { return p.SupportsRotaryAxis(4); }},
        {"IsConnectionReady", [&] { return p.IsConnectionReady(); }},
    };
    for (const auto &op : falseOnes)
        EXPECT_FALSE(op.second()) << op.first;
    EXPECT_EQ(x, 7.0f); // failed queries leave their outputs alone
    EXPECT_EQ(y, 8.0f);

    EXPECT_EQ(p.SendJob("G0 X1\n", false, false), 2);
    EXPECT_EQ(p.UploadJob("x", 1, 0), 2);
    EXPECT_TRUE(p.GetJobFileType().isEmpty());
    EXPECT_TRUE(p.GetJobFileExtensions().isEmpty());
    EXPECT_EQ(p.GetLaserCount(), 1);
    EXPECT_EQ(p.GetLaserMask(), 1);
    EXPECT_EQ(p.GetConnectionState(), 1);
    EXPECT_EQ(p.GetProgress(), -1.0f);
    EXPECT_EQ(p.GetElapsedSeconds(), -1.0f);
    EXPECT_EQ(p.GetRemainingSeconds(), -1.0f);
    EXPECT_EQ(p.GetSMax(), 1.0f);
    // The two rotary axes differ: axis 3 gives mode 1 and axis 1 gives mode 0.
    EXPECT_EQ(p.GetRotaryAxisMode(3), 1);
    EXPECT_EQ(p.GetRotaryAxisMode(1), 0);
    EXPECT_TRUE(p.GetFireOnCommand(50).isEmpty());
    EXPECT_TRUE(p.GetAxisStepSettings({{100, 80.0}}).isEmpty());

    // SetConnection keeps nothing; the job starts without a link are refused.
    Connection_None link;
    p.SetConnection(&link);
    EXPECT_EQ(p.GetConnection(), nullptr);

    MotionSimParams motion;
    motion.maxSpeedX = 123.0f;
    // With no defaults to give, and also with no protocol at all, the call returns false and
    // leaves the caller's 123 in place.
    EXPECT_FALSE(GetProtocolMotionDefaults(motion, &p));
    EXPECT_FALSE(GetProtocolMotionDefaults(motion, nullptr));
    EXPECT_EQ(motion.maxSpeedX, 123.0f);
}

// Records the moves the base sequences ask for; a chosen axis refuses.
class MoveRecorder : public Protocol_Dummy
{
public:
    // Reports a fixed position, unlike the dummy, whose query fails.
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        x = 1, y = 2, z = 3, u = 4;
        return true;
    }
    bool MoveX(float v, float, float, bool) override { return Record('X', v); }
    bool MoveY(float v, float, float, bool) override { return Record('Y', v); }
    bool MoveZ(float v, float, float, bool) override { return Record('Z', v); }
    // Notes the move before deciding, so a refused move appears in moves as well. Speeds and the
    // other arguments are not recorded.
    bool Record(char axis, float v)
    {
        moves += QString(QLatin1Char(axis)) + QString::number(double(v));
        return axis != refuse;
    }
    QString moves;
    // The value 0 matches none of the axis letters, so no move is refused by default.
    char refuse = 0;
};

TEST(ProtocolBase, CompositeMovesRunAxisByAxisAndStopAtARefusal)
{
    MoveRecorder p;
    // The first three arguments are the targets, and the axes are asked in the order X, Y, Z.
    EXPECT_TRUE(p.MoveToXYZ(5, 6, 7, 100, 10, 0, true));
    EXPECT_EQ(p.moves, QStringLiteral("X5Y6Z7"));
    p.moves.clear();
    p.refuse = 'X';
    EXPECT_FALSE(p.MoveTo(5, 6, 100, 0, false));
    // X refused, so Y was not asked to move at all.
    EXPECT_EQ(p.moves, QStringLiteral("X5"));

    float x = 0, y = 0;
    // The base takes x and y from the four-value GetPosition, so overriding that one is enough.
    EXPECT_TRUE(p.GetPositionXY(x, y));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
}

TEST(ProtocolBase, CylinderCorrectionNeedsAProfileAndReadsItsKeys)
{
    Protocol_Dummy p;
    // The start values are unlike the defaults read further down, which tells outputs that were
    // left alone from outputs that were filled in.
    bool enabled = true, convex = false;
    int axis = 9;
    float diameter = -1, focus = -1;
    EXPECT_FALSE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(p.SetCylinderCorrection(true, 1, 80, 150, false));
    EXPECT_FALSE(p.SetCylinderCorrectionEnabled(true));
    EXPECT_FALSE(p.GetCylinderCorrectionEnabled(enabled));
    EXPECT_EQ(axis, 9);
    EXPECT_TRUE(enabled);

    DeviceProfile profile;
    p.SetDeviceProfile(&profile);
    // The protocol keeps the pointer and not a copy, so later changes to profile are seen through
    // p.
    EXPECT_EQ(p.Profile(), &profile);
    // An empty profile is enough for success; the values are then off, axis 0, diameter 50, focus
    // 100 and convex.
    EXPECT_TRUE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 0);
    EXPECT_EQ(diameter, 50.0f);
    EXPECT_EQ(focus, 100.0f);
    EXPECT_TRUE(convex);

    // A key of another type falls back to its default.
    profile.SetString("ccDiameter", QStringLiteral("wide"));
    // Switching on changes only the enabled key; the diameter read next is the default because
    // "wide" is not a number.
    EXPECT_TRUE(p.SetCylinderCorrectionEnabled(true));
    EXPECT_TRUE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(diameter, 50.0f);

    EXPECT_TRUE(p.SetCylinderCorrection(false, 1, 80.5f, 150, false));
    EXPECT_TRUE(p.GetCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 1);
    // 80.5 has an exact binary form, so the comparison holds whatever floating-point width the
    // profile uses.
    EXPECT_EQ(diameter, 80.5f);
    EXPECT_EQ(focus, 150.0f);
    EXPECT_FALSE(convex);
    int stored = 0;
    EXPECT_TRUE(profile.GetInt("ccAxis", stored));
    EXPECT_EQ(stored, 1);
}

TEST(ProtocolBase, MessagesQueueInOrderFromAnyThreadWithoutTrailingSpace)
{
    Protocol_Dummy p;
    p.PostMessage(QStringLiteral("nobody listens"), 0); // no callback: dropped quietly
    ProtocolMessageQueue queue;
    p.SetMessageCallback(&queue);
    p.PostMessage(QStringLiteral("ok \r\n"), 0);
    // A message of nothing but white space is queued as an empty one, not dropped.
    p.PostMessage(QStringLiteral(" \r\n"), 0);
    // Two threads post at once, with kinds 1 and -1 to tell them apart. The queue must have room
    // for these messages together with the two above, as a full queue leaves out lines and the
    // counts at the end would be short.
    std::unique_ptr<QThread> a(QThread::create([&p] {
        for (int i = 0; i < 200; ++i)
            p.PostMessage(QStringLiteral("a%1\n").arg(i), 1);
    }));
    std::unique_ptr<QThread> b(QThread::create([&p] {
        for (int i = 0; i < 200; ++i)
            p.PostMessage(QStringLiteral("b%1").arg(i), -1);
    }));
    a->start();
    b->start();
    a->wait();
    b->wait();

    ProtocolMessageQueue::Message m;
    ASSERT_TRUE(queue.TakeMessage(m));
    EXPECT_EQ(m.text, QStringLiteral("ok"));
    ASSERT_TRUE(queue.TakeMessage(m));
    EXPECT_EQ(m.text, QString());
    // Order is promised within a thread and not between the two, so each has its own counter. A
    // lost, doubled or swapped message breaks the match with the next number.
    int nextA = 0, nextB = 0;
    while (queue.TakeMessage(m)) {
        if (m.kind == 1)
            EXPECT_EQ(m.text, QStringLiteral("a%1").arg(nextA++));
        else
            EXPECT_EQ(m.text, QStringLiteral("b%1").arg(nextB++));
    }
    EXPECT_EQ(nextA, 200);
    EXPECT_EQ(nextB, 200);
}

TEST(ProtocolBase, QuestionsUseTheHandlerOrTheirDefault)
{
    // With no handler installed the last argument is the answer, for a question as well as for a
    // plain notice.
    EXPECT_TRUE(ShowMessageBoxForProtocol(QStringLiteral("t"), QStringLiteral("q"), true, true));
    EXPECT_FALSE(ShowMessageBoxForProtocol(QStringLiteral("t"), QStringLiteral("q"), true, false));
    EXPECT_TRUE(ShowMessageBoxForProtocol(QStringLiteral("t"), QStringLiteral("n"), false, false));

    // Being static, the variable can be written by a lambda that captures nothing.
    static QString seen;
    SetProtocolMessageBoxHandler([](const QString &title, const QString &, bool, bool) {
        seen = title;
        return false;
    });
    // The handler's false wins over the default of true.
    EXPECT_FALSE(ShowMessageBoxForProtocol(QStringLiteral("Coordinate out of bounds"),
                                           QStringLiteral("?"), true, true));
    // Removing the handler before the last check brings back the default answers for whatever runs
    // later.
    SetProtocolMessageBoxHandler(nullptr);
    EXPECT_EQ(seen, QStringLiteral("Coordinate out of bounds"));
}

TEST(DeviceProfileFromType, TakesTheTypeDefaults)
{
    const DeviceProfile v2 = DeviceProfile::FromDescriptor(
        *ProtocolDescriptor::FindByName(QStringLiteral("Vantorex 2 / Core")));
    EXPECT_EQ(v2.Name, QStringLiteral("Vantorex 2 / Core"));
    EXPECT_EQ(v2.DisplayName, v2.Name);
    EXPECT_EQ(v2.ConnectionType, 0);
    EXPECT_EQ(v2.Width, 500.0f);
    EXPECT_EQ(v2.Height, 300.0f);
    EXPECT_FALSE(v2.HomeOnStartup);
    EXPECT_FALSE(v2.MirrorX);
    bool z = false;
    // GetBool returns whether the key is there and gives its value through z.
    EXPECT_TRUE(v2.GetBool("EnableZ", z));
    EXPECT_TRUE(z);

    const DeviceProfile iv = DeviceProfile::FromDescriptor(
        *ProtocolDescriptor::FindByName(QStringLiteral("iVorta")));
    EXPECT_TRUE(iv.MirrorX); // rear-right origin
    EXPECT_TRUE(iv.MirrorY);
    EXPECT_TRUE(iv.HomeOnStartup);
    EXPECT_TRUE(iv.GetBool("EnableZ", z));
    // z was still true from the first device, so false here was really read: the key is stored
    // even when the axis is off.
    EXPECT_FALSE(z);

    // The written record reads back as the same device.
    DeviceProfile copy = iv;
    QJsonObject obj;
    copy.WriteJson(obj, false);
    DeviceProfile back;
    EXPECT_TRUE(back.ReadJson(obj));
    EXPECT_EQ(back.Name, iv.Name);
    EXPECT_EQ(back.Width, 580.0f);
}

TEST(DeviceProfileFromType, IconFromTheStoredImageOnly)
{
    // A small image goes through PNG and base64, the form in which a profile stores its icon.
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));

    DeviceProfile dev;
    dev.Name = QStringLiteral("GRBL");
    dev.SetString("DeviceIcon", QString::fromLatin1(png.toBase64()));
    EXPECT_FALSE(dev.Icon().isNull());
    dev.SetString("DeviceIcon", QStringLiteral("not an image"));
    EXPECT_TRUE(dev.Icon().isNull()); // not the type's logo
    dev.RemoveKey("DeviceIcon");
    // Without a stored image and with an unknown type there is nothing to take an icon from.
    dev.Name = QStringLiteral("no such type");
    EXPECT_TRUE(dev.Icon().isNull());
}

} // namespace

// A thread that posts faster than the window drains: the queue stays bounded, errors and
// the newest lines stay, and the next take says how many lines were left out.
TEST(ProtocolBase, MessageQueueStaysBoundedAndKeepsErrors)
{
    ProtocolMessageQueue queue;
    // The checks below take lines / 1000 as the number of errors posted, which is exact only when
    // 20 times Capacity is a multiple of 1000. A new Capacity must therefore be a multiple of 50.
    const int lines = 20 * ProtocolMessageQueue::Capacity;
    std::unique_ptr<QThread> flood(QThread::create([&queue, lines] {
        for (int i = 0; i < lines; ++i) {
            queue.PostMessage(QStringLiteral("<Run|MPos:%1>").arg(i), ProtocolMsgCallback::StatusLine);
            if (i % 1000 == 0)
                queue.PostMessage(QStringLiteral("error:%1").arg(i), ProtocolMsgCallback::ControllerError);
        }
        queue.PostMessage(QStringLiteral("ALARM:2"), ProtocolMsgCallback::Attention);
    }));
    flood->start();
    // Nothing is taken while the thread posts, so the queue has to limit itself; waiting here
    // makes the counts below fixed.
    flood->wait();
    EXPECT_LE(queue.Size(), ProtocolMessageQueue::Capacity);

    const QList<ProtocolMessageQueue::Message> all = queue.TakeAll();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first().kind, ProtocolMsgCallback::Line);
    // Posted are lines, lines / 1000 errors and one alarm; kept are all.size() less the notice
    // itself. Their difference is the expected number. If Capacity were 1000 and the queue full,
    // 20021 posted less 1000 kept would give 19021, the same as 20000 + 20 + 2 - 1001.
    EXPECT_TRUE(all.first().text.contains(QString::number(lines + lines / 1000 + 2 - all.size())))
        << all.first().text.toStdString();
    QStringList errors;
    // Errors and the alarm have kinds above 0, while status lines and the notice do not, so this
    // picks out the messages that must survive.
    for (const auto &m : all)
        if (m.kind > 0)
            errors << m.text;
    ASSERT_EQ(errors.size(), lines / 1000 + 1);
    EXPECT_EQ(errors.first(), QStringLiteral("error:0"));
    EXPECT_EQ(errors.last(), QStringLiteral("ALARM:2"));
    // The alarm was posted last, so the newest status line is the one before it. No error comes
    // between them, as the last i is one below a multiple of 1000.
    EXPECT_EQ(all.at(all.size() - 2).text, QStringLiteral("<Run|MPos:%1>").arg(lines - 1));
    EXPECT_EQ(queue.Size(), 0);
    ProtocolMessageQueue::Message m;
    // The notice was handed out with the batch and must not come again from an empty queue.
    EXPECT_FALSE(queue.TakeMessage(m));

    // Errors alone still get room past the capacity.
    for (int i = 0; i < ProtocolMessageQueue::Capacity + 10; ++i)
        queue.PostMessage(QStringLiteral("error:%1").arg(i), ProtocolMsgCallback::ControllerError);
    EXPECT_EQ(queue.Size(), ProtocolMessageQueue::Capacity + 10);
    // The queue holds errors only, so there is no older line to give up and the new line itself is
    // left out.
    queue.PostMessage(QStringLiteral("ok"), ProtocolMsgCallback::Line);
    // The notice comes ahead of the oldest message still in the queue.
    ASSERT_TRUE(queue.TakeMessage(m));
    EXPECT_EQ(m.text, QStringLiteral("(1 messages not shown)"));
    ASSERT_TRUE(queue.TakeMessage(m));
    EXPECT_EQ(m.text, QStringLiteral("error:0"));
}
