/*
 * Delivers laser events to a recording receiver and checks which arrive, when, with what argument
 * and on which thread. Sent events are handled before the call returns; posted ones wait in Qt's
 * queue until the test processes it. The receiver is registered program-wide, so each test that
 * sets one must also clear it. The tests need a QCoreApplication, whose thread stands for the GUI
 * thread.
 */
#include "core/base/LaserEvent.h"

#include "core/base/GlobalFlags.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <functional>
#include <vector>

namespace {

struct Received
{
    int code;
    void *arg;
    // Kept apart from arg, since an event without an argument and one carrying a null pointer
    // would both leave arg null.
    bool hasArg;
    QThread *thread;
};

struct Recorder : QObject
{
    std::vector<Received> got;
    // Returned from event() for laser events, so a test can set it to false and see that answer
    // come back from the send call.
    bool answer = true;
    bool event(QEvent *e) override
    {
        LaserEvent *le = LaserEvent::From(e);
        // Other events go on to QObject, which has its own handling for some of them.
        if (!le)
            return QObject::event(e);
        auto *withArg = dynamic_cast<LaserEvent_Arg *>(le);
        got.push_back({le->Code(), withArg ? withArg->Arg() : nullptr, withArg != nullptr,
                       QThread::currentThread()});
        return answer;
    }
};

// Create it after the Recorder it registers: locals are destroyed in reverse order, so the target
// is cleared while the Recorder still exists.
struct Targets
{
    explicit Targets(QObject *main) { SetLaserEventTarget(main); }
    ~Targets() { SetLaserEventTarget(nullptr); }
};

// Gives up after five seconds, so an event that never comes leads to a failed check and not a
// hang. Callers must therefore test the condition again afterwards.
void ProcessUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// At namespace scope because a Qt message handler is a plain function pointer and can't carry
// captured state.
QStringList gMessages;
void Capture(QtMsgType, const QMessageLogContext &, const QString &msg) { gMessages << msg; }

} // namespace

TEST(LaserEvent, CodeTableIsComplete)
{
    for (int code = 1001; code <= 1032; ++code) {
        const LaserEventInfo *info = FindLaserEventInfo(code);
        ASSERT_NE(info, nullptr) << code;
        EXPECT_EQ(info->code, code);
        EXPECT_TRUE(info->name && *info->name);
    }
    // 1000 and 1033 lie just outside the table's range at either end.
    for (int code : {1000, 1033, 0, -1})
        EXPECT_EQ(FindLaserEventInfo(code), nullptr);
    QEvent other(QEvent::User);
    EXPECT_EQ(LaserEvent::From(&other), nullptr);
    EXPECT_EQ(LaserEvent::From(nullptr), nullptr);
}

TEST(LaserEvent, SentEventsReachTheirTargetSynchronously)
{
    Recorder main;
    Targets targets(&main);
    int payload = 0;

    EXPECT_TRUE(SendLaserEvent(LE_GeometryEdited));
    EXPECT_TRUE(SendLaserEventArg(LE_CutSettingChanged, &payload));
    main.answer = false;
    EXPECT_FALSE(SendLaserEvent(LE_Redraw)); // the receiver's answer comes back
    // 1023 belongs to a capture library, never to the main window.
    EXPECT_FALSE(SendLaserEventArg(LE_CameraLibraryEvent, &payload));
    EXPECT_EQ(LaserEventReceiver(LE_CameraLibraryEvent), nullptr);

    // Three entries from four sends: the camera library event found no receiver and left no trace
    // here.
    ASSERT_EQ(main.got.size(), 3u);
    EXPECT_EQ(main.got[0].code, 1012);
    EXPECT_FALSE(main.got[0].hasArg);
    EXPECT_EQ(main.got[1].code, 1017);
    EXPECT_EQ(main.got[1].arg, &payload);
    EXPECT_EQ(main.got[2].code, 1001);
}

TEST(LaserEvent, PostedEventsArriveLater)
{
    Recorder main;
    Targets targets(&main);
    EXPECT_TRUE(PostLaserEvent(LE_OneShotToolFinished));
    EXPECT_FALSE(PostLaserEvent(LE_CameraLibraryEvent)); // no receiver: nothing queued
    EXPECT_TRUE(main.got.empty());
    ProcessUntil([&] { return !main.got.empty(); });
    ASSERT_EQ(main.got.size(), 1u);
    EXPECT_EQ(main.got[0].code, 1025);
}

TEST(LaserEvent, PostingFromAWorkerThreadIsHandledOnTheGuiThread)
{
    Recorder main;
    Targets targets(&main);
    QThread *worker = QThread::create([] {
        for (int i = 0; i < 50; ++i)
            PostLaserEvent(LE_JobFinished);
    });
    worker->start();
    // wait() doesn't process events, so all 50 posts are queued on the receiver's thread by now
    // and none has been handled.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    ProcessUntil([&] { return main.got.size() == 50; });
    ASSERT_EQ(main.got.size(), 50u);
    for (const Received &r : main.got) {
        EXPECT_EQ(r.code, 1026);
        // Delivery follows the thread the receiver lives in, not the one that posted.
        EXPECT_EQ(r.thread, QCoreApplication::instance()->thread());
    }
}

TEST(LaserEvent, NoTargetAndDestroyedTarget)
{
    // Starts without a target, and its destructor clears whichever target the lines below have
    // registered.
    Targets none(nullptr);
    EXPECT_FALSE(SendLaserEvent(LE_Redraw));
    EXPECT_FALSE(PostLaserEvent(LE_Redraw));
    EXPECT_FALSE(DispatchLaserEvent(nullptr));

    auto *gone = new Recorder;
    SetLaserEventTarget(gone);
    EXPECT_EQ(LaserEventTarget(), gone);
    delete gone;
    EXPECT_EQ(LaserEventTarget(), nullptr); // cleared, so nothing reaches freed memory
    EXPECT_FALSE(SendLaserEvent(LE_Redraw));

    // A replaced target is not cleared by the old one's destruction.
    Recorder kept;
    auto *old = new Recorder;
    SetLaserEventTarget(old);
    SetLaserEventTarget(&kept);
    delete old;
    EXPECT_EQ(LaserEventTarget(), &kept);
}

TEST(LaserEvent, DebugTimingLineOnlyForSynchronousDelivery)
{
    Recorder main;
    Targets targets(&main);
    gMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(Capture);
    const bool wasLogging = DebugLogging;

    DebugLogging = false;
    SendLaserEvent(LE_Redraw);
    DebugLogging = true;
    SendLaserEvent(LE_GeometryEdited);
    PostLaserEvent(LE_TabsChanged);
    // Delivers the posted event while logging is still on, so its missing timing line comes from
    // the way it was delivered and not from the flag.
    QCoreApplication::sendPostedEvents(&main);

    // Put back before the checks, since a failing ASSERT leaves the function at once and would
    // leave the capture handler installed for later tests.
    DebugLogging = wasLogging;
    qInstallMessageHandler(previous);
    ASSERT_EQ(main.got.size(), 3u);
    // One line for three deliveries: the redraw came with logging off and the tabs event was
    // posted, which leaves code 1012.
    ASSERT_EQ(gMessages.size(), 1) << gMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^EV: 1012 took \\d+ uS$"))
                    .match(gMessages[0]).hasMatch())
        << gMessages[0].toStdString();
}
