// What the real window answers its canvas: the editors a double click opens, the tools'
// prompts in the status line, the job origin's marker, undo under a busy tool and the
// position-laser tool's time-out.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/shapes/QrCodeShape.h"
#include "core/state/AppState.h"
#include "core/shapes/TextShape.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/TextTool.h"
#include "ui/canvas/tools/UITool.h"
#include "ui/design/QrCodeWidget.h"
#include "ui/dialogs/EditTextDialog.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/TextController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/canvas/EditWindowHost.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

struct CanvasRig : CommandRig
{
    CanvasRig()
    {
        prefs.SetObjSnapEnabled(false);
        prefs.SetGridSnapEnabled(false);
    }
    EditWindow &Canvas() { return window->Host().Canvas(); }
    QPoint Px(const Point2 &p) { return Canvas().WorldToScreen(p).toPoint(); }
    void Mouse(QEvent::Type type, const Point2 &p)
    {
        const QPoint pos = Px(p);
        QMouseEvent e(type, QPointF(pos), QPointF(Canvas().mapToGlobal(pos)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Canvas(), &e);
    }
    void DoubleClick(const Point2 &p)
    {
        QTest::mouseDClick(&Canvas(), Qt::LeftButton, Qt::NoModifier, Px(p));
        // The editors open from a timer of 1 ms; one started after it fires after it.
        bool fired = false;
        QTimer::singleShot(1, [&fired] { fired = true; });
        ASSERT_TRUE(WaitFor([&fired] { return fired; }, 20000));
    }
    QLabel &StatusLine() { return window->Host().Status().StatusLabel(); }
    TextShape *Text(const Point2 &at)
    {
        auto *text = static_cast<TextShape *>(TextTool::NewTextSettings().Clone());
        text->SetText(QStringLiteral("Sign"));
        text->Translate(at);
        Add(text);
        text->Bounds();
        return text;
    }
};

} // namespace

TEST(CanvasHost, DoubleClickOnTheSelectedTextOrQrCodeOpensItsEditor)
{
    CanvasRig rig;
    TextShape *text = rig.Text(Point2(100, 100));
    const Point2 middle = text->Bounds().Centre();

    // By default the text tool takes over; with "AlwaysTextDlg" the text edit dialog opens.
    rig.window->Host().Tools().SetToolMode(1);
    rig.Select({text});
    rig.DoubleClick(middle);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 6);
    ASSERT_TRUE(rig.Canvas().Tool());
    EXPECT_STREQ(rig.Canvas().Tool()->Name(), "Text");
    EXPECT_EQ(rig.window->Host().Texts().TextEditDialog(), nullptr);

    rig.prefs.AlwaysTextDlg = true;
    rig.window->Host().Tools().SetToolMode(1);
    rig.Select({text});
    rig.DoubleClick(middle);
    EditTextDialog *dialog = rig.window->Host().Texts().TextEditDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Shape(), text);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 10) << "the view only drags while the dialog is open";
    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);
    EXPECT_EQ(rig.Steps(), 0);

    auto *code = new QrCodeShape;
    code->halfWidth = code->halfHeight = 10;
    code->SetPayload("old");
    code->xform = XForm::FromTranslation(Point2(200, 200));
    code->InvalidateAll();
    rig.Add(code);
    rig.Select({code});
    int shown = 0;
    rig.window->Host().DesignTools().runQrDialog = [&](QrCodeWidget &qr) {
        ++shown;
        qr.teContent->setPlainText(QStringLiteral("new"));
        qr.accept();
        return int(QDialog::Accepted);
    };
    rig.DoubleClick(Point2(200, 200));
    rig.window->Host().DesignTools().runQrDialog = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(code->payload, QByteArray("new"));
    EXPECT_EQ(rig.Newest(), QStringLiteral("Edit QrCode Settings"));
}

TEST(CanvasHost, ToolPromptsShowInTheStatusLineAndGoWithTheTool)
{
    CanvasRig rig;
    PathShape *square = rig.Square(100, 100, 40);
    rig.Select({square});
    StatusController &status = rig.window->Host().Status();
    const struct
    {
        int mode;
        const char *prompt;
    } cases[] = {
        {9, "Click and drag to create and size a new QR Code"},
        {14, "Select the first point - the center of rotation"},
    };
    for (const auto &c : cases) {
        rig.window->Host().Tools().SetToolMode(c.mode);
        EXPECT_EQ(rig.StatusLine().text(), QLatin1String(c.prompt)) << c.mode;
        EXPECT_TRUE(status.StatusHighlighted()) << c.mode;
        rig.window->Host().Tools().SetToolMode(1);
        EXPECT_EQ(rig.StatusLine().text(), QString()) << c.mode;
        EXPECT_FALSE(status.StatusHighlighted()) << c.mode;
    }

    // The two-point rotate tool's second prompt is plain; a message put up meanwhile by
    // someone else outlives the tool.
    rig.window->Host().Tools().SetToolMode(14);
    rig.Mouse(QEvent::MouseButtonPress, Point2(120, 120));
    rig.Mouse(QEvent::MouseButtonRelease, Point2(120, 120));
    EXPECT_EQ(rig.StatusLine().text(), QStringLiteral("Click and drag the 2nd point, where you will rotate from"));
    EXPECT_FALSE(status.StatusHighlighted());
    rig.window->Host().Status().SetStatusText(QStringLiteral("Project saved"), false);
    rig.window->Host().Tools().SetToolMode(1);
    EXPECT_EQ(rig.StatusLine().text(), QStringLiteral("Project saved"));
}

// The job origin's marker sits at the anchor of what a job would output, in the two
// relative start-from modes; at the document origin in absolute coordinates.
TEST(CanvasHost, JobOriginMarkerFollowsTheOutputBoundsInRelativeModes)
{
    CanvasRig rig;
    // A G-code controller (not connected) offers the three start-from modes.
    struct CurrentProtocolScope
    {
        std::unique_ptr<Protocol> protocol{CreateProtocolByName(QStringLiteral("GRBL"))};
        CurrentProtocolScope() { App().CurrentProtocol = protocol.get(); }
        ~CurrentProtocolScope() { App().CurrentProtocol = nullptr; }
    } grbl;
    rig.window->Host().DeviceUi().FillStartFromList();
    rig.prefs.SetAlignH(0);
    rig.prefs.SetAlignV(0);
    rig.Square(100, 100, 40);
    QApplication::processEvents();
    auto greenAt = [&](const Point2 &p) {
        const QImage image = rig.Canvas().grab().toImage();
        const QPoint at = rig.Px(p) + QPoint(2, 2); // inside the 8 x 8 square, off the outline
        const QColor c = image.pixelColor(at);
        return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
    };
    Rect2 bounds;
    ASSERT_TRUE(rig.Canvas().Host().OutputBounds(bounds));
    const Point2 anchor = rig.prefs.AnchorPoint(bounds.x, bounds.y, bounds.width, bounds.height);
    EXPECT_NEAR(anchor.x, 100, 0.01);
    const Point2 area = ProgramWorkArea().SizeA();
    const Point2 areaAnchor = rig.prefs.AnchorPoint(0, 0, area.x, area.y);
    for (int mode : {0, 1}) {
        rig.window->Host().DeviceUi().SetStartFromMode(mode, false);
        ASSERT_EQ(rig.Canvas().Host().CurrentStartFromMode(), mode);
        EXPECT_TRUE(greenAt(anchor)) << mode;
        EXPECT_FALSE(greenAt(areaAnchor)) << mode;
    }
    rig.window->Host().DeviceUi().SetStartFromMode(2, false);
    EXPECT_FALSE(greenAt(anchor));
    // A gate in the middle of a run (it turned "Cut Selected" off for its job, the box
    // follows when it ends) keeps what it holds through the paints meanwhile.
    rig.window->Host().DeviceUi().SetStartFromMode(0, false);
    rig.window->Form().cbCutSelected->setChecked(true);
    rig.window->Host().Job().Jobs().cutSelected = false;
    EXPECT_TRUE(greenAt(anchor));
    EXPECT_FALSE(rig.window->Host().Job().Jobs().cutSelected);
    rig.window->Form().cbCutSelected->setChecked(false);

    // While a job is being made the canvas holds its animation.
    rig.Select(rig.TopLevel());
    EXPECT_FALSE(rig.Canvas().Host().LongOperationRunning());
    rig.window->Host().Job().Jobs().generating = true;
    EXPECT_TRUE(rig.Canvas().Host().LongOperationRunning());
    const float counter = rig.Canvas().animationCounter;
    QTest::qWait(350);
    EXPECT_EQ(rig.Canvas().animationCounter, counter);
    rig.window->Host().Job().Jobs().generating = false;
    EXPECT_TRUE(WaitFor([&] { return rig.Canvas().animationCounter != counter; }, 20000));
}

// Undo and Redo wait for a busy tool and for tools that keep their work off the stack.
TEST(CanvasHost, UndoAndRedoAreRefusedWhileTheToolIsBusyOrHoldsWork)
{
    CanvasRig rig;
    PathShape *kept = rig.Square(100, 100, 40);
    auto *added = CommandRig::Poly({Point2(200, 100), Point2(240, 100), Point2(240, 140)}, true);
    added->cutSetting = CutSettingForLayer(0, false);
    ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{added}, QStringLiteral("Add"), nullptr));
    rig.Select({kept});
    QApplication::processEvents();
    ASSERT_EQ(rig.Shapes(), 2);
    const struct
    {
        int mode;
        bool pressed; // the selection tool with its button held on the shape
    } cases[] = {{15, false}, {16, false}, {17, false}, {1, true}};
    for (const auto &c : cases) {
        rig.window->Host().Tools().SetToolMode(c.mode);
        ASSERT_EQ(rig.window->Host().Tools().ToolMode(), c.mode);
        if (c.pressed)
            rig.Mouse(QEvent::MouseButtonPress, Point2(120, 120));
        ASSERT_TRUE(rig.window->Form().actionUndo->isEnabled());
        rig.window->Form().actionUndo->trigger();
        EXPECT_TRUE(rig.TopLevel().contains(added)) << c.mode;
        EXPECT_EQ(rig.Newest(), QStringLiteral("Add")) << c.mode;
        EXPECT_EQ(rig.window->Host().Tools().ToolMode(), c.mode);
        EXPECT_EQ(rig.StatusLine().text(), QStringLiteral("Finish or cancel the current tool before Undo"));
        if (c.pressed)
            rig.Mouse(QEvent::MouseButtonRelease, Point2(120, 120));
        rig.window->Host().Tools().SetToolMode(1);
        EXPECT_EQ(rig.Shapes(), 2) << c.mode;
    }
    // An idle selection tool lets both run; Redo is refused under the same tools.
    rig.window->Host().Tools().SetToolMode(1);
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(rig.Shapes(), 1);
    rig.window->Host().Tools().SetToolMode(15);
    ASSERT_TRUE(rig.window->Form().actionRedo->isEnabled());
    rig.window->Form().actionRedo->trigger();
    EXPECT_EQ(rig.Shapes(), 1);
    EXPECT_EQ(rig.StatusLine().text(), QStringLiteral("Finish or cancel the current tool before Redo"));
    rig.window->Host().Tools().SetToolMode(1);
    rig.window->Form().actionRedo->trigger();
    EXPECT_EQ(rig.Shapes(), 2);
}

// Every head move of the position-laser tool starts its 15 s time-out again.
TEST(CanvasHost, PositionLaserClicksKeepTheToolFromTimingOut)
{
    CanvasRig rig;
    rig.window->Host().Tools().SetToolMode(7);
    ASSERT_EQ(rig.window->Host().Tools().ToolMode(), 7);
    QThread::msleep(300);
    const qint64 idle = rig.window->Host().Tools().PositionLaserIdle();
    ASSERT_GE(idle, 300);
    rig.Mouse(QEvent::MouseButtonPress, Point2(50, 50));
    rig.Mouse(QEvent::MouseButtonRelease, Point2(50, 50));
    EXPECT_LT(rig.window->Host().Tools().PositionLaserIdle(), idle);
    EXPECT_FALSE(rig.window->Host().Tools().PositionLaserExpired());
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 7);
}

namespace {

struct PaintCounter : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// A dialog that takes the focus and gives it back leaves the canvas as it was drawn.
TEST(CanvasHost, TheWindowGoingInactiveAndBackDoesNotRedrawTheCanvas)
{
    CanvasRig rig;
    rig.Square(10, 10, 20);
    EditWindow &canvas = rig.window->Host().Canvas();
    canvas.repaint();
    QApplication::processEvents();
    PaintCounter counter;
    canvas.installEventFilter(&counter);
    QApplication::setActiveWindow(rig.window.get());
    QApplication::processEvents();
    counter.paints = 0;
    {
        QDialog dialog(rig.window.get());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &dialog);
    }
    QApplication::setActiveWindow(rig.window.get());
    QApplication::processEvents();
    canvas.removeEventFilter(&counter);
    EXPECT_EQ(counter.paints, 0);
}
