/*
 * Draws the markers of tool mode 12 alone onto a white image and probes it at the pixel of each
 * outline vertex of a selected ellipse. It then sends the Right and Delete keys and expects the
 * saved document and the undo stack to stay as they were.
 */
#include "ToolTestFixture.h"

#include "core/shapes/EllipseShape.h"
#include "core/shapes/ShapeList.h"

#include <QImage>
#include <QPainter>

namespace {

class NodeHighlightToolTest : public ToolTest
{
protected:
    // The tool's markers alone, on white.
    QImage Markers()
    {
        QImage image(canvas->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        canvas->Tool()->Paint(painter);
        return image;
    }
    static bool Marked(const QImage &image, const QPoint &p)
    {
        // Looks at a 3 by 3 block, so a marker that rounding has put one pixel off still counts.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(p + QPoint(dx, dy)) != qRgb(255, 255, 255))
                    return true;
        return false;
    }
};

TEST_F(NodeHighlightToolTest, ShowsTheOutlineNodesOfAnyKindAndTakesEveryKey)
{
    auto *e = new EllipseShape;
    e->cutSetting = CutSettingForLayer(0, false);
    e->radiusX = 40;
    e->radiusY = 20;
    e->Translate(Point2(150, 100));
    project->AddShape(e, true);
    window.SetSelection({e});
    UseTool(12);
    const QImage image = Markers();
    PathShape *outline = e->OutlinePath();
    ASSERT_TRUE(outline && outline->verts.size() >= 4);
    // Outline vertices are in the ellipse's own space; the full transform adds the move to (150,
    // 100) before Px turns them into pixels.
    const XForm xf = e->FullTransform();
    for (const Vert &v : outline->verts)
        EXPECT_TRUE(Marked(image, Px(xf.Map(v.pos)))) << v.pos.x << "," << v.pos.y;
    EXPECT_FALSE(Marked(image, Px({150, 100}))); // the centre is no node

    const QByteArray before = SavedBytes();
    Key(Qt::Key_Right); // would nudge the selection in other tools
    Key(Qt::Key_Delete);
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), 0);
}

} // namespace
