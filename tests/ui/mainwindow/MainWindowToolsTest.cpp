// The real main window's side of the canvas tools, under the offscreen platform.
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/SlotResizer.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/SlotResizerTool.h"
#include "ui/canvas/tools/UITool.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace {

// Drives a real main window offscreen and checks what switching tool modes does to the canvas, the
// project and the undo stack. The fixture builds a new window for each test, adds one notched
// plate to the current project and selects it, so a tool has something to work on as soon as its
// mode is set. Tests then set a mode by number through the tool controller, send synthetic mouse
// events or count painted pixels, and read the result back from the shape. Questions that would
// open a dialog are answered by handlers, because nobody is there to click.
bool AnswerDefault(const QString &, const QString &, bool, bool defaultYes)
{
    return defaultYes;
}

class MainWindowToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the window exists, so a yes/no question raised during its construction
        // is already answered with its default.
        SetAskYesNoHandler(AnswerDefault);
        // Points land where the pointer is.
        prefs.SetObjSnapEnabled(false);
        prefs.SetGridSnapEnabled(false);
        window = std::make_unique<MainWindow>();
        // The tests leave a changed project behind; a save question gets Discard at once instead
        // of waiting on a user.
        window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        window->resize(1000, 700);
        window->show();
        // A 40 x 20 plate whose top edge has a notch 10 wide and 2 deep: the slot
        // resizer's default size.
        auto *p = new PathShape;
        const Point2 points[] = {{100, 100}, {140, 100}, {140, 120}, {125, 120},
                                 {125, 118}, {115, 118}, {115, 120}, {100, 120}};
        // The modulo makes the eighth line run from (100, 120) back to (100, 100).
        for (int i = 0; i < 8; ++i)
            p->AddLine(points[i], points[(i + 1) % 8]);
        // Gives the last line's end the same value as the first line's start, so the outline
        // closes on the point it began with. This has to come before Rebuild, which works from the
        // finished prims.
        p->prims.At(p->prims.size() - 1).end = p->prims[0].start;
        p->Rebuild();
        p->cutSetting = CutSettingForLayer(0, false);
        CurrentProject()->AddShape(p, true);
        plate = p;
        window->Host().Core().SetSelection({plate});
    }
    void TearDown() override { window.reset(); }

    EditWindow &Canvas() { return window->Host().Canvas(); }
    // The canvas's slot resizer overlay, null in any other mode.
    SlotResizerTool *Overlay() { return dynamic_cast<SlotResizerTool *>(Canvas().Tool()); }
    // Rounds to a whole pixel, so a click can land up to half a pixel from the world point asked
    // for.
    QPoint Px(const Point2 &p) { return Canvas().WorldToScreen(p).toPoint(); }
    // held is the button state after the event: left for a press or a drag, none for a release or
    // a hover. sendEvent delivers synchronously, so a test can check the outcome on the next line.
    void Mouse(QEvent::Type type, const Point2 &p, Qt::MouseButtons held)
    {
        const QPoint pos = Px(p);
        QMouseEvent e(type, QPointF(pos), QPointF(Canvas().mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(&Canvas(), &e);
    }
    // Pixels of exactly this colour on the canvas as painted now.
    int PixelsOf(QRgb colour)
    {
        // grab() renders the widget on the spot, so a change to the tool shows without waiting for
        // a repaint. The comparison masks off the top byte, leaving red, green and blue; blended
        // edge pixels don't count.
        const QImage image = Canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return count;
    }

    // Declared first and so destroyed last: the scope below holds a pointer to it, and the window
    // is gone before either.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    std::unique_ptr<MainWindow> window;
    Shape *plate = nullptr;
};

TEST_F(MainWindowToolsTest, SlotResizerOverlayGetsTheWindowsResizerOfTheSelection)
{
    EXPECT_EQ(Overlay(), nullptr);
    window->Host().Tools().SetToolMode(20);
    ASSERT_EQ(window->Host().Tools().ToolMode(), 20);
    ASSERT_TRUE(Canvas().Tool());
    EXPECT_STREQ(Canvas().Tool()->Name(), "SlotResizer");
    ASSERT_TRUE(Overlay());
    // Resizer() hands out a const pointer, but the test changes oldSize further down.
    auto *resizer = const_cast<SlotResizer *>(Overlay()->Resizer());
    ASSERT_TRUE(resizer);
    ASSERT_EQ(resizer->shapes.size(), 1);
    EXPECT_EQ(resizer->shapes[0], plate);
    EXPECT_EQ(resizer->matches.size(), 1u);
    // The moving edges are drawn in pure blue, which nothing else on the canvas uses.
    const int marked = PixelsOf(qRgb(0, 0, 255));
    EXPECT_GT(marked, 0);
    // The notch is 10 wide and 2 deep, so 7 fits neither. Update() has to run before the blue
    // pixels are counted again, since it searches with the new size.
    resizer->oldSize = 7; // nothing of that size
    resizer->Update();
    EXPECT_EQ(PixelsOf(qRgb(0, 0, 255)), 0);

    // Leaving the mode drops the overlay, and the project still holds just the plate.
    window->Host().Tools().SetToolMode(1);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(CurrentProject()->ShapeCount(), 1);
    EXPECT_FALSE(ProgramUndoStack().CanRedo());
}

TEST_F(MainWindowToolsTest, FilletToolReadsTheRadiusValueAndShowsItWhileItLives)
{
    EXPECT_FALSE(window->Host().Tools().FilletRadiusShown());
    EXPECT_FLOAT_EQ(window->Host().Tools().FilletRadius(), 10.0f);
    window->Host().Tools().SetToolMode(8);
    ASSERT_TRUE(Canvas().Tool());
    EXPECT_STREQ(Canvas().Tool()->Name(), "Fillet");
    EXPECT_TRUE(window->Host().Tools().FilletRadiusShown());
    window->Host().Tools().SetFilletRadius(2.5f);
    // A click on a corner of the plate rounds it with that radius: the arc starts and ends
    // 2.5 from the corner along its edges.
    const Rect2 b = plate->Bounds();
    // The corner with the smallest x and y, (100, 100) for this plate. Its edges run towards
    // larger x and larger y, so a radius of 2.5 should leave vertices at (102.5, 100) and (100,
    // 102.5).
    const Point2 corner(b.x, b.y);
    Mouse(QEvent::MouseMove, corner, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, corner, Qt::NoButton);
    ASSERT_TRUE(ProgramUndoStack().CanUndo());
    // Taken from the project's list rather than from plate, so the check holds whether the tool
    // edits the shape in place or puts another there.
    Shape *rounded = static_cast<Shape *>(CurrentProject()->shapes.head);
    PathShape *outline = rounded->OutlinePath();
    ASSERT_TRUE(outline);
    // Vertices are stored in the shape's own coordinates and must be mapped before they are
    // compared with the corner.
    const XForm xf = rounded->FullTransform();
    int onEdges = 0;
    bool cornerLeft = false;
    for (const Vert &v : outline->verts) {
        const Point2 p = xf.Map(v.pos);
        cornerLeft |= Point2::Length(p - corner) < 1e-3f;
        onEdges += Point2::Length(p - (corner + Point2(2.5f, 0))) < 1e-2f
                   || Point2::Length(p - (corner + Point2(0, 2.5f))) < 1e-2f;
    }
    EXPECT_FALSE(cornerLeft);
    // Counts vertices, not places: a duplicate left at either arc end would give 3 and fail.
    EXPECT_EQ(onEdges, 2);
    window->Host().Tools().SetToolMode(1);
    EXPECT_FALSE(window->Host().Tools().FilletRadiusShown());
}

TEST_F(MainWindowToolsTest, TwoPointRotateHandsBackToTheSelectionToolWhenDone)
{
    window->Host().Tools().SetToolMode(14);
    ASSERT_EQ(window->Host().Tools().ToolMode(), 14);
    const Rect2 b = plate->Bounds();
    const Point2 c(b.x + b.width / 2, b.y + b.height / 2);
    Mouse(QEvent::MouseMove, c, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, c, Qt::LeftButton); // the centre
    Mouse(QEvent::MouseButtonRelease, c, Qt::NoButton);
    // About the centre (120, 110) the drag goes from (140, 110) to (120, 130), which is 90
    // degrees.
    const Point2 from = c + Point2(20, 0), to = c + Point2(0, 20);
    Mouse(QEvent::MouseMove, from, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The pointer follows the straight chord through (135, 115), (130, 120) and (125, 125), and
    // the fourth step lands on the end point before the release.
    for (int i = 1; i <= 4; ++i)
        Mouse(QEvent::MouseMove, from + (to - from) * (float(i) / 4.0f), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Rotate Selection"));
    // A quarter turn: the 40 x 20 plate stands 20 x 40.
    const Rect2 turned = plate->Bounds();
    EXPECT_NEAR(turned.width, b.height, 0.5);
    EXPECT_NEAR(turned.height, b.width, 0.5);
    EXPECT_EQ(window->Host().Tools().ToolMode(), 14); // the hand-back is posted
    // Delivers the queued hand-back without running an event loop; until then the mode stays 14.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->Host().Tools().ToolMode(), 1);
    ASSERT_TRUE(Canvas().Tool());
    EXPECT_STREQ(Canvas().Tool()->Name(), "Selection");
}

} // namespace
