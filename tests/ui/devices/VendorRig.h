#pragma once

// A Vantorex 2 on the G-code emulator's Smoothie console (a pseudo-terminal), made the
// program's current device, and a reader of what the emulator executed.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "core/device/DeviceProfile.h"
#include "core/state/AppState.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "tests/support/RecordedMessages.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

namespace vendortest {

inline void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// One executed line of the emulator's log: "L <line> | X.. Y.. Z.. H.. laser=on|off".
struct Executed
{
    QString line;
    double x = 0, y = 0, z = 0, head = 0;
    bool laser = false;
};

inline QVector<Executed> ReadExecuted(const QStringList &log)
{
    static const QRegularExpression re(QStringLiteral(
        "^L (.*) \\| X(-?[0-9.]+) Y(-?[0-9.]+) Z(-?[0-9.]+) H(-?[0-9.]+) laser=(on|off)$"));
    QVector<Executed> out;
    for (const QString &l : log) {
        const QRegularExpressionMatch m = re.match(l);
        if (!m.hasMatch())
            continue;
        out.append({m.captured(1), m.captured(2).toDouble(), m.captured(3).toDouble(),
                    m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6) == QLatin1String("on")});
    }
    return out;
}

struct V2Rig
{
    // The controller takes 248 bytes ahead, as the protocol counts.
    explicit V2Rig(const QStringList &extra = {})
        : emu(QStringLiteral("smoothie"), QStringList{QStringLiteral("--console"), QStringLiteral("1"),
                                                      QStringLiteral("--rx"), QStringLiteral("256"),
                                                      QStringLiteral("--log-z"), QStringLiteral("1")} + extra)
    {
        profile.Name = QStringLiteral("Vantorex 2 / Core");
        profile.HomeOnStartup = false;
        profile.Width = 600;
        profile.Height = 400;
        ConnectOnEmulator(v2, profile, serial, &messages, emu.port());
        App().CurrentProtocol = &v2;
        App().CurrentDeviceProfile = &profile;
        App().CurrentConnection = &serial;
    }
    ~V2Rig()
    {
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        App().CurrentConnection = nullptr;
    }
    // Waits until the protocol is idle and the log has stopped growing.
    QStringList Settled(int maxMs = 8000)
    {
        QElapsedTimer t, still;
        t.start();
        still.start();
        int size = -1;
        while (t.elapsed() < maxMs) {
            Spin(30);
            const int now = emu.LogLines().size();
            if (now != size) {
                size = now;
                still.restart();
            } else if (!v2.IsBusy() && still.elapsed() > 250) {
                break;
            }
        }
        return emu.LogLines();
    }
    QStringList Fire() { return emu.LogLines().filter(QRegularExpression(QStringLiteral("^FIRE "))); }
    // The fire lines once at least n have come (at most maxMs), after the log settles: a
    // command still on its way under load is waited for, not missed.
    QStringList FireOnce(int n, int maxMs = 8000)
    {
        QElapsedTimer t;
        t.start();
        while (Fire().size() < n && t.elapsed() < maxMs)
            Spin(30);
        Settled(1500);
        return Fire();
    }

    kxtest::GcodeEmulatorProcess emu;
    RecordedMessages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    Protocol_Vantorex2 v2;
};

} // namespace vendortest
