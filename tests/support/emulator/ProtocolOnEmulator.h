#pragma once

#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/device/DeviceProfile.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

// Connects a protocol through serial to the emulator's pseudo-terminal at port and waits up to
// 5 s until it is connected and idle, then lets its start-up exchange settle.
inline void ConnectOnEmulator(Protocol &protocol, DeviceProfile &profile, Connection_Serial_Async &serial,
                              ProtocolMsgCallback *messages, const QString &port)
{
    serial.SetPortOrIds(port);
    protocol.SetDeviceProfile(&profile);
    protocol.SetMessageCallback(messages);
    protocol.SetConnection(&serial);
    protocol.Connect();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && !(protocol.IsConnected() && !protocol.IsBusy()))
        QThread::msleep(5);
    QThread::msleep(300);
}
