#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowImport.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLocalCommands.h"
#include "ui/mainwindow/context/WindowStatus.h"

class QByteArray;
class QUdpSocket;

// The local UDP command interface: short text commands from programs on this computer.
class CommandController : public WindowController, public WindowLocalCommands
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowFiles &fileCtx;
    WindowImport &importCtx;
    WindowAutoSave &autoSaveCtx;
    WindowDialogs &dialogCtx;
    WindowJobs &jobCtx;

public:
    CommandController(WindowFrame &frame, WindowStatus &status, WindowFiles &files,
                      WindowImport &import, WindowAutoSave &autoSave, WindowDialogs &dialogs,
                      WindowJobs &jobs)
        : WindowController(frame), statusCtx(status), fileCtx(files), importCtx(import),
          autoSaveCtx(autoSave), dialogCtx(dialogs), jobCtx(jobs)
    {
    }

    // Binds the loopback command port (LocalCommand::Port); without it no command is served.
    void Setup();
    // The port of the local command socket, 0 when none is bound.
    quint16 CommandPort() const;
    // Serves the datagrams queued now (the status tick calls it).
    void ReadLocalCommands() override;

private:
    bool CommandAllowed(const QByteArray &command) const;

    QUdpSocket *commandSocket = nullptr;
};
