// Application events, protocol messages and the local command socket.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/prefs/Prefs.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QLabel>
#include <QMimeData>
#include <QNetworkDatagram>
#include <QTimerEvent>
#include <QUdpSocket>

namespace {
// Feeds the window from three sources: application events, timer ticks and datagrams on a local
// UDP port. An event code goes to the core first and then to the matching refresh of canvas,
// title, actions or auto-save timer. Protocol messages wait in a queue until they are drained, on
// the status timer or directly by code that wants its text shown at once. The same timer also
// polls the command socket, whose commands open project files.
const quint16 kCommandPort = 19840;
}

bool MainWindow::event(QEvent *event)
{
    if (LaserEvent *laser = LaserEvent::From(event)) {
        // The layer handler gets the event whatever the result is, including the codes that
        // HandleLaserEvent declines. Those then go on to QMainWindow.
        const bool handled = HandleLaserEvent(laser->Code());
        HandleLayerEvent(*laser);
        if (handled)
            return true;
    } else if (event->type() == QEvent::WindowActivate) {
        UpdateClipboardActions();
    }
    return QMainWindow::event(event);
}

bool MainWindow::HandleLaserEvent(int code)
{
    switch (code) {
    // These codes are declined before the core sees them, so they cause no refresh here either.
    case LE_CameraLibraryEvent:
    case LE_Unused:
    case LE_WorkAreaSizeChanged:
    case LE_WorkAreaReset:
        return false;
    default:
        break;
    }
    // The core comes first, so the refreshes below show the state after it has dealt with the
    // event.
    core.Handle(LaserEvent(code));
    switch (code) {
    case LE_Redraw:
        Canvas().update();
        break;
    case LE_ViewSettingsChanged:
        Canvas().UpdateViewTransform();
        Canvas().update();
        break;
    case LE_DeviceOrUnitsChanged:
        UpdateWindowTitle(true);
        break;
    case LE_ModifierKeyChanged:
        Canvas().ForwardMouseMove();
        break;
    case LE_SelectionGeometryChanged:
        Canvas().NotifySelectionChanged();
        break;
    case LE_UndoPushed:
        UpdateUndoRedoLabels();
        break;
    case LE_UndoRedoDone:
        Canvas().CancelTool();
        UpdateUndoRedoLabels();
        break;
    case LE_DocumentReplaced:
        Canvas().update();
        UpdateWindowTitle(true);
        EnableProjectActions(CurrentProject() != nullptr);
        UpdateClipboardActions();
        break;
    case LE_ShapesChanged:
    case LE_MaterialHeightChanged:
    case LE_GeometryEdited:
        UpdateWindowTitle(false);
        StartAutoSaveTimer();
        Canvas().update();
        break;
    case LE_SelectionChanged:
        Canvas().NotifySelectionChanged();
        UpdateClipboardActions();
        Canvas().update();
        break;
    case LE_ShapePropertiesChanged:
        UpdateWindowTitle(false);
        StartAutoSaveTimer();
        UpdateClipboardActions();
        Canvas().NotifySelectionChanged();
        Canvas().update();
        break;
    case LE_CutSettingChanged:
        // A layer's settings are part of the project: the close prompt asks about them.
        if (CurrentProject())
            CurrentProject()->modified = true;
        UpdateWindowTitle(false);
        StartAutoSaveTimer();
        break;
    case LE_FontPopupClosed:
        Canvas().setFocus();
        break;
    case LE_LaserPositionChanged:
        break;
    case LE_TabsChanged:
        UpdateWindowTitle(true);
        StartAutoSaveTimer();
        break;
    case LE_OneShotToolFinished:
        SetToolMode(1);
        break;
    case LE_StoreLiveValues:
        StoreWindowPreferences();
        break;
    case LE_PrefsReplaced:
        LoadPreferences(true);
        ApplyPreferencesToPanels();
        break;
    default:
        break;
    }
    // These follow the switch because several codes share them. LE_ShapesChanged, for one, updates
    // both the selection info and the output controls on top of its own case.
    if (code == LE_ShapesChanged || code == LE_GeometryEdited || code == LE_SelectionChanged
        || code == LE_ShapePropertiesChanged)
        UpdateSelectionInfo();
    if (code == LE_ShapesChanged || code == LE_DocumentReplaced || code == LE_UndoRedoDone)
        UpdateOutputControls();
    return true;
}

void MainWindow::PostMessage(const QString &text, int kind)
{
    messages.PostMessage(text, kind);
}

void MainWindow::DrainMessages()
{
    // Only what is queued now: a thread that keeps posting cannot keep the window here.
    for (const ProtocolMessageQueue::Message &m : messages.TakeAll()) {
        // The kind decides the place: a status line replaces the one before it, so the last of
        // several stays visible, while other messages are added to the console lines.
        if (m.kind == StatusLine)
            statusLabels[1]->setText(m.text);
        else
            consoleLines.append(m.text);
    }
}

QString MainWindow::StatusText() const
{
    return statusLabels[1]->text();
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == statusTimer) {
        DrainMessages();
        // The socket's readyRead signal calls this too. A further call is harmless, since it
        // returns at once without a socket or without waiting datagrams.
        readCommandData();
        // A crash keeps the log's last lines.
        FlushDebugLog();
        // The position-laser tool gives way to the selection tool after its time-out.
        if (positionLaserTimeout > 0 && ToolTimerElapsed() > positionLaserTimeout)
            SetToolMode(1);
        return;
    }
    if (event->timerId() == autoSaveTimer) {
        const Project *project = CurrentProject();
        if (project && project->modified) {
            // Nothing is saved under a modal dialog; each tick moves the reference time on by 10
            // seconds instead. With AutoSaveSeconds at 300 and a last save at 1000, the save is
            // due at 1300, and at 1310 after one such tick. A setting of 0 turns auto-save off.
            if (QApplication::activeModalWidget())
                lastAutoSaveTime += 10;
            else if (const Prefs *prefs = Prefs::Singleton(); prefs && prefs->AutoSaveSeconds > 0
                     && QDateTime::currentSecsSinceEpoch() - lastAutoSaveTime >= prefs->AutoSaveSeconds)
                AutoSave();
        }
        return;
    }
    QMainWindow::timerEvent(event);
}

void MainWindow::SetupCommandSocket()
{
    // Loopback only: the commands open files (and later start jobs), which nobody else on
    // the network may ask for.
    auto *socket = new QUdpSocket(this);
    // Binding fails when the port is already taken, for instance by another running instance. The
    // window then works without commands: commandSocket stays unset and CommandPort returns 0.
    if (!socket->bind(QHostAddress::LocalHost, kCommandPort)) {
        delete socket;
        return;
    }
    commandSocket = socket;
    connect(commandSocket, &QUdpSocket::readyRead, this, &MainWindow::readCommandData);
}

quint16 MainWindow::CommandPort() const
{
    return commandSocket ? commandSocket->localPort() : 0;
}

void MainWindow::readCommandData()
{
    if (!commandSocket)
        return;
    // One readyRead signal may stand for several datagrams, so the loop goes on until none is
    // left. A rejected one is skipped with continue and does not hold up those behind it.
    while (commandSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = commandSocket->receiveDatagram();
        if (!datagram.senderAddress().isLoopback())
            continue;
        const QByteArray data = datagram.data();
        const bool force = data.startsWith("FORCELOAD:");
        if (!data.startsWith("LOADFILE:") && !force) {
            if (DebugLogging)
                qDebug() << "Ignored command" << data.left(32);
            continue;
        }
        // The prefix is cut off by its length, 10 characters for "FORCELOAD:" and 9 for
        // "LOADFILE:". The rest is the path in UTF-8, and a command without one is dropped before
        // the window is raised.
        const QString path = QString::fromUtf8(data.mid(force ? 10 : 9));
        if (path.isEmpty())
            continue;
        raise();
        activateWindow();
        if (force) {
            // A forced load still asks before unsaved work goes.
            OpenProject(path, false, false);
        } else {
            // The lower-case copy serves the extension test only, so "JOB.KXPT" counts as a
            // project while the path is passed on as it was received.
            const QString lower = path.toLower();
            OpenProject(path, lower.endsWith(QLatin1String(".kxpt")) || lower.endsWith(QLatin1String(".kxpt2")),
                        true);
        }
    }
}
