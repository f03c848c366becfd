// A G-code protocol ends its streaming thread before any part of it is destroyed.
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/device/DeviceProfile.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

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

// Taking the link away (or another) while a job streams ends the thread that still used it,
// so the old link can go at once.
TEST(GCodeLifetime, NewConnectionEndsTheThreadThatUsedTheOldOne)
{
    for (const bool another : {false, true}) {
        kxtest::GcodeEmulatorProcess emu(QStringLiteral("grbl"), {QStringLiteral("--ms-per-line"), QStringLiteral("2")});
        DeviceProfile profile;
        profile.HomeOnStartup = false;
        profile.Settings[QStringLiteral("EnableDTR")] = true;
        Protocol_GRBL grbl;
        grbl.SetDeviceProfile(&profile);
        auto serial = std::make_unique<Connection_Serial_Async>();
        serial->SetPortOrIds(emu.port());
        grbl.SetConnection(serial.get());
        ASSERT_TRUE(grbl.Connect());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !grbl.IsConnected())
            QThread::msleep(5);
        QThread::msleep(300);
        QByteArray job;
        for (int i = 0; i < 3000; ++i)
            job += "G1X" + QByteArray::number(i % 100) + "F3000\n";
        ASSERT_EQ(grbl.SendJob(job, false, false), 0);
        t.restart();
        while (t.elapsed() < 5000 && !grbl.IsBusy())
            QThread::msleep(5);
        ASSERT_TRUE(grbl.IsBusy());
        Connection_None none;
        grbl.SetConnection(another ? static_cast<Connection *>(&none) : nullptr);
        EXPECT_EQ(grbl.StreamingThread(), nullptr) << another;
        EXPECT_FALSE(grbl.IsBusy()) << another;
        EXPECT_FALSE(grbl.IsConnected()) << another;
        serial.reset(); // nothing uses it any more
        const int lines = emu.LogLines().size();
        QThread::msleep(200);
        EXPECT_LE(emu.LogLines().size(), lines + 12) << "only what the controller still held runs";
        if (another) {
            EXPECT_TRUE(grbl.Connect()); // on the new link
            grbl.SetConnection(nullptr);
        }
    }
}
