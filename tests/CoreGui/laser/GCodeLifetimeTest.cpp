// A G-code protocol ends its streaming thread before any part of it is destroyed.
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "CoreGui/laser/Protocol_GCode.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// Holds the thread's first message until the protocol is being deleted, then looks at
// what the protocol still is from the thread's side.
class DestructionProbe : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &, int) override
    {
        if (entered.exchange(true))
            return;
        QElapsedTimer t;
        t.start();
        while (!deleting && t.elapsed() < 3000)
            QThread::msleep(1);
        QThread::msleep(100); // the main thread is well inside the destructor by now
        seenType = typeid(*protocol).name();
    }

    Protocol *protocol = nullptr;
    std::atomic<bool> entered{false};
    std::atomic<bool> deleting{false};
    std::string seenType;
};

} // namespace

TEST(GCodeLifetime, ThreadEndsBeforeAnyPartOfTheProtocolGoes)
{
    const char *const types[] = {"GRBL", "GRBL-LPC", "GRBL-M3 (1.1e or earlier)", "Gerbil-STM",
                                 "Marlin", "LinuxCNC", "SnapMaker", "Smoothieware", "CanCam"};
    for (const char *type : types) {
        Connection_None link;
        DestructionProbe probe;
        Protocol *p = CreateProtocolByName(QString::fromLatin1(type));
        ASSERT_TRUE(p) << type;
        const std::string wanted = typeid(*p).name();
        probe.protocol = p;
        p->SetMessageCallback(&probe);
        p->SetConnection(&link);
        ASSERT_TRUE(p->Connect()) << type;
        QElapsedTimer t;
        t.start();
        while (!probe.entered && t.elapsed() < 3000)
            QThread::msleep(1);
        ASSERT_TRUE(probe.entered) << type;
        probe.deleting = true;
        delete p;
        EXPECT_EQ(probe.seenType, wanted) << type << ": the thread still ran while the protocol was torn down";
    }
}
