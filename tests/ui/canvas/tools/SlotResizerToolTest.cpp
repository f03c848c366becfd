/*
 * Checks the marks that a canvas tool draws for a pending slot change, and that the tool itself
 * edits nothing. A SlotResizer gets shapes, a mode and an old and new size; Update() must then
 * find the matching slots before SlotStrokes() can turn them into edge and arrow strokes. Two
 * tests inspect those strokes directly, without a canvas tool, and the third sends paints, a click
 * and a key to the active tool and compares the saved document.
 */
#include "ToolTestFixture.h"

#include "geometry/vector/SlotResizer.h"
#include "ui/canvas/tools/SlotResizerTool.h"

#include <QKeyEvent>

class SlotResizerToolTest : public ToolTest
{
protected:
    // A plate with a notch 10 wide and 5 deep in its top edge.
    PathShape *Plate()
    {
        // The notch spans x from 15 to 25 and y from 15 to 20, so its bottom is centred at (20,
        // 15). The tests' old sizes, 5 for depth and 10 for width, are chosen to match it.
        PathShape *p = Line({{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 15}, {15, 15}, {15, 20},
                             {0, 20}},
                            true);
        window.SetSelection({p});
        return p;
    }
    // Keeps the order of the strokes. The tests count on three per arrow with the shaft first, so
    // shafts are found at indices 0, 3 and so on.
    static std::vector<SlotResizerTool::Stroke> Arrows(const std::vector<SlotResizerTool::Stroke> &all)
    {
        std::vector<SlotResizerTool::Stroke> out;
        for (const auto &s : all)
            if (s.arrow)
                out.push_back(s);
        return out;
    }
    // Far larger than the 40 by 20 plate, so that the area limit cannot drop a mark.
    const Rect2 everywhere{-1000, -1000, 2000, 2000};
};

TEST_F(SlotResizerToolTest, DepthMarksMoveTheBottomAndTabModeTurnsTheArrows)
{
    PathShape *plate = Plate();
    SlotResizer resizer;
    resizer.SetShapes({plate});
    resizer.mode = Slot_Depth;
    resizer.oldSize = 5;
    resizer.newSize = 3;
    ASSERT_TRUE(resizer.Update());
    ASSERT_EQ(resizer.matches.size(), 1u);

    const auto strokes = SlotResizerTool::SlotStrokes(resizer, everywhere);
    const auto arrows = Arrows(strokes);
    ASSERT_EQ(arrows.size(), 3u); // one arrow: shaft and two head strokes
    int movingEdges = 0, fixedEdges = 0;
    for (const auto &s : strokes)
        if (!s.arrow)
            (s.moving ? movingEdges : fixedEdges)++;
    // In depth mode the bottom is the edge that moves; the two side walls stay in place.
    EXPECT_EQ(movingEdges, 1);
    EXPECT_EQ(fixedEdges, 2);
    // The shaft starts at the middle of the notch bottom and is as long as the change: 5 - 3 = 2.
    const Point2 shaft = arrows[0].b - arrows[0].a;
    EXPECT_NEAR(Point2::Length(shaft), 2, 1e-4); // the whole change
    EXPECT_NEAR(arrows[0].a.x, 20, 1e-4);
    EXPECT_NEAR(arrows[0].a.y, 15, 1e-4);

    // There is no new Update(): the match found above is reused, and SlotStrokes() reads the mode
    // and sizes as they are now.
    resizer.mode = Slot_TabHeight; // the same sizes in tab-height mode
    const auto turned = Arrows(SlotResizerTool::SlotStrokes(resizer, everywhere));
    ASSERT_EQ(turned.size(), 3u);
    const Point2 back = turned[0].b - turned[0].a;
    EXPECT_NEAR(back.x, -shaft.x, 1e-4);
    EXPECT_NEAR(back.y, -shaft.y, 1e-4);

    resizer.mode = Slot_Depth;
    resizer.newSize = 5; // no change: edges without arrows
    EXPECT_TRUE(Arrows(SlotResizerTool::SlotStrokes(resizer, everywhere)).empty());
}

TEST_F(SlotResizerToolTest, WidthMarksMoveBothSidesByHalfTheChange)
{
    PathShape *plate = Plate();
    SlotResizer resizer;
    resizer.SetShapes({plate});
    resizer.SetMode(Slot_Width);
    resizer.oldSize = 10;
    resizer.newSize = 12;
    ASSERT_TRUE(resizer.Update());
    ASSERT_EQ(resizer.matches.size(), 1u);
    const auto arrows = Arrows(SlotResizerTool::SlotStrokes(resizer, everywhere));
    // Two arrows of three strokes, one for each side wall. The width grows by 12 - 10 = 2, so each
    // shaft is 1 long.
    ASSERT_EQ(arrows.size(), 6u);
    EXPECT_NEAR(Point2::Length(arrows[0].b - arrows[0].a), 1, 1e-4);
    // The two sides' arrows point away from each other: the slot widens.
    const float first = arrows[0].b.x - arrows[0].a.x, second = arrows[3].b.x - arrows[3].a.x;
    // A negative product means that the two x directions have opposite signs.
    EXPECT_LT(first * second, 0);
}

TEST_F(SlotResizerToolTest, EscKeepsTheToolAndPaintingLeavesTheDocumentAlone)
{
    PathShape *plate = Plate();
    const QByteArray before = SavedBytes();
    canvas->SetTool(20);
    auto *tool = dynamic_cast<SlotResizerTool *>(canvas->Tool());
    ASSERT_TRUE(tool);
    // Painting has to cope with a tool that has not been given a resizer.
    canvas->repaint(); // no resizer yet: the structure alone
    SlotResizer resizer;
    resizer.SetShapes({plate});
    resizer.oldSize = 5;
    resizer.newSize = 3;
    resizer.Update();
    // The tool gets a pointer to the local resizer, so the next paint goes through the marks of a
    // real match.
    tool->SetResizer(&resizer);
    canvas->repaint();
    // The click hits the middle of the notch bottom, right on a mark, and still must not change
    // the plate.
    Click({20, 15});
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(canvas.get(), &esc);
    // Comparing the pointer as well as the mode shows that Esc did not replace the tool with a
    // fresh one of the same kind.
    EXPECT_EQ(canvas->Tool(), tool);
    EXPECT_EQ(canvas->ToolMode(), 20);
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), 0);
}
