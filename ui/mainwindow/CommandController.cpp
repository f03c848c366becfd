// The local UDP command interface: short text commands from programs on this computer.
#include "ui/mainwindow/CommandController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/LocalCommandPorts.h"
#include "core/platform/LocalUdpOwner.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/JobGate.h"
#include "core/geometry/DebugFlag.h"

#include <QApplication>
#include <QDebug>
#include <QHostAddress>
#include <QMainWindow>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>

namespace {

bool IsProjectPath(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".kxpt")) || lower.endsWith(QLatin1String(".kxpt2"));
}

} // namespace

void CommandController::Setup()
{
    // Loopback only: the commands open files and start jobs, which nobody else on the
    // network may ask for.
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::LocalHost, LocalCommand::Port()))
        return;
    qCDebug(lcKerfXpert) << "Command port" << socket->localPort();
    // Read by the status tick only (readCommandData); the controller owns it from here.
    socket->setParent(this);
    commandSocket = socket.release();
}

quint16 CommandController::CommandPort() const
{
    return commandSocket ? commandSocket->localPort() : 0;
}

bool CommandController::CommandAllowed(const QByteArray &command) const
{
    return command == "PING" || (!QApplication::activeModalWidget() && !dialogCtx.ModelessDialog());
}

void CommandController::ReadLocalCommands()
{
    if (!commandSocket)
        return;
    while (commandSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = commandSocket->receiveDatagram();
        const QByteArray data = datagram.data();
        // Bound to the loopback address already; a stray sender is still never served.
        if (data.isEmpty() || !datagram.senderAddress().isLoopback())
            continue;
        // The port is one per machine: another user's programs are not served.
        if (LocalUdp::OwnersKnown()
            && !LocalUdp::SenderOwnedBy(datagram.senderAddress(), quint16(datagram.senderPort()),
                                        LocalUdp::CurrentUserId())) {
            qCDebug(lcKerfXpert) << "DGRec: ignored, not from a program of this user";
            continue;
        }
        qCDebug(lcKerfXpert) << "DGRec:" << data;
        const QHostAddress sender = datagram.senderAddress();
        auto reply = [this, &sender](const char *answer) {
            commandSocket->writeDatagram(QByteArray(answer), sender, LocalCommand::ReplyPort());
        };
        if (!CommandAllowed(data)) {
            reply("!");
            continue;
        }
        // The path after a prefix, with the window brought to the front for it.
        QString path;
        auto fileCommand = [&](const char *prefix) {
            if (!data.startsWith(prefix))
                return false;
            path = QString::fromUtf8(data.mid(int(qstrlen(prefix))));
            ctx.Window().raise();
            ctx.Window().activateWindow();
            return true;
        };
        if (data == "PING") {
            reply("OK");
        } else if (fileCommand("LOADFILE:")) {
            if (!path.isEmpty())
                fileCtx.OpenProject(path, IsProjectPath(path), true);
            reply("OK");
        } else if (fileCommand("FORCELOAD:")) {
            // Unsaved work is still asked about: another program may not throw it away.
            if (!path.isEmpty())
                fileCtx.OpenProject(path, false, false);
            reply("OK");
        } else if (data == "CLOSE") {
            reply("OK");
            QApplication::closeAllWindows();
            return;
        } else if (data == "FORCECLOSE") {
            reply("OK");
            // No questions, but unsaved work stays as the auto-save copy the next start offers.
            if (CurrentProject() && CurrentProject()->modified)
                autoSaveCtx.AutoSave();
            ctx.QuitApplication();
            return;
        } else if (fileCommand("IMPORT:")) {
            if (!path.isEmpty())
                importCtx.ImportFileAtCentre(path);
            reply("OK");
        } else if (data == "START") {
            Protocol *protocol = App().CurrentProtocol;
            if (!protocol || protocol->IsBusy()) {
                reply("!");
                return;
            }
            if (protocol->DoorOpen()) {
                statusCtx.SetStatusText(tr("Cannot start with door open"), true);
                reply("!");
                return;
            }
            // The Start button's own checks are not made here; the gate reports its problems.
            jobCtx.JobGate(::JobGate::StartJob);
            reply("OK");
        } else if (data == "STATUS") {
            Protocol *protocol = App().CurrentProtocol;
            if (!protocol || protocol->IsBusy()) {
                reply("!");
                return;
            }
            reply("OK");
        } else {
            reply("?");
            return;
        }
    }
}
