// The status tick, the message queue's routing, the highlighted status text and the
// modeless dialog's close, on the real window.
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/LaserStatus.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ConsoleProtocol : public Protocol_Dummy
{
public:
    bool HasConsole() override { return console; }
    bool IsQuietError(const QString &text) override { return text == "quiet"; }
    bool console = true;
};

struct ScopedProtocol
{
    explicit ScopedProtocol(Protocol *p) : previous(App().CurrentProtocol) { App().CurrentProtocol = p; }
    ~ScopedProtocol() { App().CurrentProtocol = previous; }
    Protocol *previous;
};

} // namespace

TEST(StatusTick, StripStateFromTheProtocol)
{
    const struct
    {
        int online;
        bool busy;
        float elapsed;
        bool galvo;
        bool paused;
        int state;
    } cases[] = {
        {0, true, 10, false, false, 0},  {1, false, -1, false, false, 1},
        {1, true, 12, false, false, 2},  {1, true, -1, false, false, 2},
        // A busy galvo without a job clock traces a frame, unless it is paused.
        {1, true, -1, true, false, 3},   {1, true, -1, true, true, 2},
        {1, false, -1, true, false, 1},  {2, true, 5, true, false, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LaserStatus::StateFor(c.online, c.busy, c.elapsed, c.galvo, c.paused), c.state)
            << c.online << c.busy << c.elapsed << c.galvo << c.paused;
}

TEST(StatusTick, MessagesGoToTheStatusLabelOrTheConsoleByProtocol)
{
    WindowRig rig;
    ConsoleProtocol protocol;
    ScopedProtocol scope(&protocol);
    QStringList errors;
    rig.window->consoleOutput = [&](const QString &text, bool error) {
        if (error)
            errors << text;
    };
    protocol.console = false;
    rig.window->QueueProtocolMessage("first", 0);
    rig.window->QueueProtocolMessage("second  \n", 1);
    rig.window->DrainMessages();
    EXPECT_EQ(rig.window->StatusText(), "second");
    EXPECT_TRUE(rig.window->ConsoleLines().isEmpty());

    protocol.console = true;
    rig.window->QueueProtocolMessage("status", -1);
    rig.window->QueueProtocolMessage("plain", 0);
    rig.window->QueueProtocolMessage("error:9", 1);
    rig.window->DrainMessages();
    EXPECT_EQ(rig.window->StatusText(), "status");
    EXPECT_EQ(rig.window->ConsoleLines(), (QStringList{"status", "plain", "error:9"}));
    EXPECT_EQ(errors, QStringList{"error:9"});
}

TEST(StatusTick, HighlightAndClearRestoreTheNormalBackground)
{
    WindowRig rig;
    const QColor normal = rig.window->StatusBackground();
    QMetaObject::invokeMethod(rig.window.get(), "ClearHighlitMessage_Slot");
    rig.window->SetStatusText("Hello", true);
    EXPECT_EQ(rig.window->StatusBackground(), QColor(160, 255, 255));
    rig.window->SetStatusText("Saved", false);
    EXPECT_EQ(rig.window->StatusBackground(), QColor(192, 255, 192));
    QMetaObject::invokeMethod(rig.window.get(), "ClearHighlitMessage_Slot");
    EXPECT_EQ(rig.window->StatusBackground(), normal);
    EXPECT_EQ(rig.window->StatusText(), "");
    EXPECT_FALSE(rig.window->StatusHighlighted());

    // A clear without a highlight leaves the text alone.
    rig.window->QueueProtocolMessage("kept", 0);
    ConsoleProtocol protocol;
    protocol.console = false;
    ScopedProtocol scope(&protocol);
    rig.window->DrainMessages();
    QMetaObject::invokeMethod(rig.window.get(), "ClearHighlitMessage_Slot");
    EXPECT_EQ(rig.window->StatusText(), "kept");
}

namespace {
int gClosedWith = -1;
}

TEST(StatusTick, ModelessCloseRunsItsHandlerOnceAndEnablesTheWindow)
{
    WindowRig rig;
    auto *dialog = new QDialog(rig.window.get());
    QPointer<QDialog> watch(dialog);
    QList<QWidget *> children = rig.window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        if (w != dialog)
            w->setDisabled(true);
    struct Probe : MainWindow
    {
        void Closed(int result) { gClosedWith = result; }
    };
    gClosedWith = -1;
    rig.window->SetModelessDialog(dialog, static_cast<void (MainWindow::*)(int)>(&Probe::Closed));
    dialog->done(7);
    EXPECT_EQ(gClosedWith, 7);
    EXPECT_EQ(rig.window->ModelessDialog(), nullptr);
    for (QWidget *w : children)
        EXPECT_TRUE(w->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    // Without a stored dialog nothing happens.
    gClosedWith = -1;
    QMetaObject::invokeMethod(rig.window.get(), "modeless_closed", Q_ARG(int, 3));
    EXPECT_EQ(gClosedWith, -1);
}
