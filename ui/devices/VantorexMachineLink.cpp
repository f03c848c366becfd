#include "ui/devices/VantorexMachineLink.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Protocol.h"
#include "core/state/AppState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace VantorexMachineLink {

bool ConnectionOpen()
{
    Connection *c = App().CurrentConnection;
    return c && c->IsOpen();
}

bool SendGCode(Protocol *protocol, const QByteArray &text, QString *why, int waitMs)
{
    auto fail = [why](const char *reason) {
        if (why)
            *why = QCoreApplication::translate("VantorexMachineLink", reason);
        return false;
    };
    if (!protocol)
        return fail("No laser is selected.");
    QElapsedTimer t;
    t.start();
    while (protocol->IsConnected() && protocol->IsBusy() && t.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
    if (!protocol->IsConnected())
        return fail("The laser is not connected.");
    if (protocol->IsBusy())
        return fail("The laser is still busy.");
    if (protocol->SendJob(text, true, false) != 0)
        return fail("The laser did not take the commands.");
    return true;
}

} // namespace VantorexMachineLink
