#pragma once

// The move panel and the machine control on a GRBL protocol that talks to the controller
// emulator over a pseudo-terminal.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/machine/MoveLaserWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace machinetest {

using Messages = RecordedMessages;

// Runs the event loop for ms, so queued work (timers, posted events) happens.
inline void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Closes every modal box that opens while the scope lives and keeps their titles.
class ModalCatcher
{
public:
    ModalCatcher()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                titles << w->windowTitle();
                if (onModal)
                    onModal(w);
                else
                    w->close();
            }
        });
        timer.start();
    }
    QStringList titles;
    std::function<void(QWidget *)> onModal;

private:
    QTimer timer;
};

struct Rig
{
    explicit Rig(const QStringList &emulatorArgs = {},
                 const std::function<void(DeviceProfile &)> &setUp = {})
        : emu(QStringLiteral("grbl"), emulatorArgs), scopedPrefs(&prefs)
    {
        if (setUp)
            setUp(profile);
        profile.HomeOnStartup = false;
        profile.Width = 600;
        profile.Height = 400;
        profile.Settings[QStringLiteral("EnableDTR")] = true; // ptys: no one-second settle
        ProgramWorkArea().SetSizeB(Point2(600, 400));
        serial.SetPortOrIds(emu.port());
        grbl.SetDeviceProfile(&profile);
        grbl.SetMessageCallback(&messages);
        grbl.SetConnection(&serial);
        grbl.Connect();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000
               && !(grbl.IsConnected() && messages.Has(QStringLiteral("Target buffer size found"))))
            QThread::msleep(5);
        QThread::msleep(50);
        App().CurrentProtocol = &grbl;
        App().CurrentDeviceProfile = &profile;
        panel = new MoveLaserWidget;
        control = new Core_MachineControl(*panel);
        ConnectMoveControls(*panel, *control);
        control->SetMarkerHandler([this](const Point2 &p) { marker = p; ++markerMoves; });
        panel->show();
    }
    ~Rig()
    {
        delete control;
        delete panel;
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
    }
    bool Ready() { return grbl.IsConnected(); }

    // The executed lines of the emulator since the last call, without status queries.
    // Waits until the log stops growing for a moment (at most waitMs).
    QStringList NewLines(int waitMs = 400)
    {
        QElapsedTimer total, still;
        total.start();
        still.start();
        int size = emu.LogLines().size();
        while (total.elapsed() < waitMs) {
            Spin(20);
            const int now = emu.LogLines().size();
            if (now != size) {
                size = now;
                still.restart();
            } else if (size > seen && still.elapsed() >= 150) {
                break;
            }
        }
        QStringList out;
        const QStringList all = emu.LogLines();
        for (int i = seen; i < all.size(); ++i)
            out << all.at(i);
        seen = all.size();
        return out;
    }
    void Skip() { NewLines(300); }

    kxtest::GcodeEmulatorProcess emu;
    Prefs prefs;
    kxtest::ScopedPrefs scopedPrefs;
    Messages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_GRBL grbl;
    MoveLaserWidget *panel = nullptr;
    Core_MachineControl *control = nullptr;
    Point2 marker;
    int markerMoves = 0;
    int seen = 0;
};

// A Vantorex 3 on the emulator's console, past its start-up exchange.
struct VantorexRig
{
    explicit VantorexRig(const QStringList &files = {})
        : emu(QStringLiteral("smoothie"), QStringList{QStringLiteral("--console"), QStringLiteral("1")} + files)
    {
        profile.HomeOnStartup = false;
        profile.Width = 600;
        profile.Height = 400;
        ConnectOnEmulator(v3, profile, serial, &messages, emu.port());
    }
    // The emulator's log lines that start with prefix.
    QStringList Log(const char *prefix)
    {
        return emu.LogLines(prefix);
    }

    kxtest::GcodeEmulatorProcess emu;
    Messages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_Vantorex3 v3;
};

} // namespace machinetest
