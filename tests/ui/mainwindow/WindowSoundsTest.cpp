// The window's sounds: a finished job on a device that asks for it, and a failed transfer,
// both reaching the player the window installed.
#include "CoreGui/laser/TransferSound.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/AskersController.h"
#include "ui/platform/SoundPlayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QThread>

namespace {

struct RecordingPlayer : SoundPlayer
{
    explicit RecordingPlayer(QStringList &played) : played(played) {}
    void Play(const QString &resource) override { played << resource; }
    QStringList &played;
};

struct SoundRig : WindowRig
{
    SoundRig()
    {
        window->Host().Askers().SetSoundPlayer(std::make_unique<RecordingPlayer>(played));
    }
    ~SoundRig() { App().CurrentDeviceProfile = nullptr; }
    QStringList played;
    DeviceProfile device;
};

TEST(WindowSounds, TheProgramPlaysItsOwnWaveFiles)
{
    WindowRig rig;
    // Where no sound device exists the effect stays silent, but the window's player is the real one.
    EXPECT_NE(dynamic_cast<SoundEffectPlayer *>(&rig.window->Host().Askers().Sounds()), nullptr);
    for (const char *name : {Sounds::JobCompleted, Sounds::TransferError}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray head = f.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << name;
        EXPECT_GT(f.size(), 1000) << name;
    }
    rig.window->Host().Askers().Sounds().Play(QLatin1String(Sounds::JobCompleted)); // no crash without audio
}

TEST(WindowSounds, FinishedJobPlaysOnlyWhenTheDeviceAsksForIt)
{
    SoundRig rig;
    struct Case { bool device; bool key; bool set; bool plays; } cases[] = {
        {false, false, false, false}, // no device
        {true, false, false, false},  // the key's default is off
        {true, true, false, false},
        {true, true, true, true},
    };
    for (const Case &c : cases) {
        rig.played.clear();
        rig.device.Settings = QJsonObject();
        if (c.key)
            rig.device.SetBool("PlayCompletionSound", c.set);
        App().CurrentDeviceProfile = c.device ? &rig.device : nullptr;
        PostLaserEvent(LE_JobFinished); // as the galvo board thread and the runners do
        QApplication::processEvents();
        EXPECT_EQ(rig.played, c.plays ? QStringList{Sounds::JobCompleted} : QStringList())
            << c.device << c.key << c.set;
    }
}

TEST(WindowSounds, FailedTransferSoundFollowsThePreferenceAndPlaysOnTheWindowsThread)
{
    SoundRig rig;
    rig.prefs.PlayFailedTransferSound = false;
    PlayTransferErrorSound();
    QApplication::processEvents();
    EXPECT_TRUE(rig.played.isEmpty());

    rig.prefs.PlayFailedTransferSound = true;
    PlayTransferErrorSound();
    EXPECT_EQ(rig.played, QStringList{Sounds::TransferError});

    // An upload on a protocol thread: the sound is queued to the window.
    rig.played.clear();
    QThread *thread = QThread::create([] { PlayTransferErrorSound(); });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_TRUE(rig.played.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(rig.played, QStringList{Sounds::TransferError});

    // A file sent to a Ruida that fails (here for want of a link) plays it as it says so,
    // unless the preference is off.
    for (const bool on : {true, false}) {
        rig.played.clear();
        gNotices.clear();
        rig.prefs.PlayFailedTransferSound = on;
        Protocol_Ruida ruida;
        EXPECT_EQ(ruida.UploadJob("abc", 0, 0), 2);
        QApplication::processEvents();
        EXPECT_EQ(rig.played, on ? QStringList{Sounds::TransferError} : QStringList()) << on;
        EXPECT_EQ(gNotices.filter(QStringLiteral("Transfer failed")).size(), 1) << gNotices.join('\n').toStdString();
    }
}

TEST(WindowSounds, ClosedWindowLeavesNoPlayerBehind)
{
    QStringList played;
    {
        WindowRig rig;
        rig.window->Host().Askers().SetSoundPlayer(std::make_unique<RecordingPlayer>(played));
    }
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    PlayTransferErrorSound(); // must not reach the deleted window
    QApplication::processEvents();
    EXPECT_TRUE(played.isEmpty());
}

} // namespace
