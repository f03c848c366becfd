// Copy in one running window, paste in another: the X clipboard between two processes.
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/EditController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

namespace {

// The top-level shapes, counted, with their bounds to a hundredth of a millimetre.
QByteArray Describe(const QVector<Shape *> &shapes)
{
    // The two processes compare their shapes only through this text, so count and bounds are
    // formatted the same way on both sides. One shape at (100, 70) that is 40 wide and 20 high
    // gives "1 100.00 70.00 40.00 20.00".
    const Rect2 b = ShapesBounds(shapes);
    return QByteArray::number(shapes.size()) + ' '
           + QString::asprintf("%.2f %.2f %.2f %.2f", b.x, b.y, b.width, b.height).toLatin1();
}

// Polls until the condition holds or ms have passed. Events have to run between the polls: a
// window takes part in the X clipboard exchange from its event loop, whether it serves data or
// asks for it.
bool WaitFor(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// The file exists from the moment it is opened, before its bytes are in it. The peers therefore
// use a file's existence as a signal only; the contents are compared after both processes have
// ended.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

// One side of the round trip; runs only in a process the test below starts.
TEST(ClipboardPeer, OneSideOfTheRoundTrip)
{
    // An ordinary run has no role set and skips here. "copy" takes the first branch, any other
    // value the paste branch.
    const QByteArray role = qgetenv("KX_CLIPBOARD_PEER");
    if (role.isEmpty())
        GTEST_SKIP() << "a peer process of ClipboardRoundTripBetweenTwoRunningWindows";
    const QString shared = qEnvironmentVariable("KX_CLIPBOARD_FOLDER");
    WindowRig rig;
    if (role == "copy") {
        ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(120, 80), true, false));
        rig.window->Form().actionSelect_All->trigger();
        rig.window->Form().actionCopy->trigger();
        // Written after the copy was triggered, because this file is the sign on which the parent
        // starts the pasting process.
        WriteFile(shared + "/copied", Describe(TopLevelShapes()));
        // The clipboard's owner serves it while the other side reads.
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(shared + "/done"); }, 30000));
        return;
    }
    ASSERT_TRUE(WaitFor([] {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        return data && data->hasFormat("KerfXpert/shapeList");
    }, 10000));
    EXPECT_TRUE(rig.window->Form().actionPaste->isEnabled());
    // The pasted shapes are taken to be appended to the list: with 2 shapes before and 3 after,
    // mid(2) leaves the one that was pasted.
    const int before = TopLevelShapes().size();
    rig.window->Form().actionPaste_in_place->trigger();
    const QVector<Shape *> all = TopLevelShapes();
    WriteFile(shared + "/pasted", Describe(all.mid(before)));
}

TEST(MainWindow, ClipboardRoundTripBetweenTwoRunningWindows)
{
    if (!kxtest::XvfbServer::Installed())
        GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    kxtest::XvfbServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "Xvfb named no display";
    const QString shared = kxtest::MakeTempFolder("clipboard-peers");
    // Runs this same test binary again with a filter that picks only the peer test; the
    // environment hands it the role, the shared folder and the private display.
    auto start = [&](QProcess &p, const char *role) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", server.Display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("KX_CLIPBOARD_PEER", role);
        env.insert("KX_CLIPBOARD_FOLDER", shared);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardPeer.*"});
        return p.waitForStarted();
    };
    // Declared after the server, so on an early return both processes are ended before the display
    // they use goes away.
    QProcess copier, paster;
    ASSERT_TRUE(start(copier, "copy"));
    // Waits at most 200 x 50 ms, which is 10 seconds.
    for (int i = 0; i < 200 && !QFile::exists(shared + "/copied") && copier.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(shared + "/copied")) << copier.readAll().constData();
    ASSERT_TRUE(start(paster, "paste"));
    ASSERT_TRUE(paster.waitForFinished(30000));
    const QByteArray pasterLog = paster.readAll();
    // Only now may the copier leave, since the paster has read what it needed. This comes before
    // the exit codes are checked, so a failed paste does not keep the copier waiting for its full
    // 30 seconds.
    WriteFile(shared + "/done", "1");
    ASSERT_TRUE(copier.waitForFinished(30000));
    EXPECT_EQ(paster.exitCode(), 0) << pasterLog.constData();
    EXPECT_EQ(copier.exitCode(), 0) << copier.readAll().constData();
    // Pasted in place: the same shapes where the first window had them.
    EXPECT_EQ(kxtest::ReadFileBytes(shared + "/pasted"), kxtest::ReadFileBytes(shared + "/copied"))
        << pasterLog.constData();
}
