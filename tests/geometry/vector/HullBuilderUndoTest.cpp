/*
 * Commits hull outlines through the undo stack and checks both the new shape and the saved bytes
 * of the document. Shapes go into the project first, then the bytes are saved, then CommitOutline
 * runs. A successful commit must be one step that undoes to those bytes, while a refused one must
 * return null, push nothing and leave the bytes equal.
 */
#include "OperationUndoFixture.h"

#include "core/shapes/EllipseShape.h"
#include "geometry/vector/HullBuilder.h"

#include <cmath>

namespace {

class HullUndoTest : public OperationUndoTest
{
protected:
    EllipseShape *Circle(float x, float y, float r)
    {
        auto *e = new EllipseShape;
        e->radiusX = e->radiusY = r;
        e->xform = XForm::FromTranslation(Point2(x, y));
        e->cutSetting = CutSettingForLayer(0, false);
        e->InvalidateAll();
        project->AddShape(e, true);
        return e;
    }
};

} // namespace

TEST_F(HullUndoTest, OutlineOfTwoCirclesIsOneNewSelectedShape)
{
    EllipseShape *a = Circle(10, 10, 5);
    EllipseShape *b = Circle(50, 10, 5);
    // Taken with both circles already in the project, so undoing the commit has to bring back the
    // circles alone.
    const QByteArray before = SavedBytes();
    CutSetting *layer = CutSettingForLayer(1, false);
    PathShape *hull = HullBuilder::CommitOutline({a, b}, XForm::FromTranslation(Point2(100, 0)),
                                                 0.05f, layer, Stack());
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->cutSetting, layer);
    EXPECT_TRUE(hull->IsClosed());
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{hull});
    // The circles span x from 5 to 55 and the transform adds 100, which gives 105 to 155; the
    // height is the diameter, 10.
    const Rect2 box = hull->Bounds();
    EXPECT_NEAR(box.x, 105, 0.05);
    EXPECT_NEAR(box.Right(), 155, 0.05);
    EXPECT_NEAR(box.height, 10, 0.05);
    // The straight runs between the circles stay lines; the round ends become curves.
    int lines = 0, curves = 0;
    for (const Prim &p : hull->prims)
        (p.kind == PRIM_LINE ? lines : curves) += 1;
    EXPECT_GE(lines, 2);
    EXPECT_GE(curves, 2);
    EXPECT_LT(hull->prims.size(), 40);
    ExpectStep(before, QStringLiteral("Commputed Hull"), 0);
}

TEST_F(HullUndoTest, NothingToOutlinePushesNothing)
{
    PathShape *point = Add(pathtest::Polyline({{5, 5}}, false));
    PathShape *twice = Add(pathtest::Polyline({{5, 5}, {5, 5}}, false));
    const QByteArray before = SavedBytes();
    // No shape, one point, and three vertices that all coincide: none of these spans a line or an
    // area.
    const std::vector<QVector<Shape *>> cases = {{}, {point}, {point, twice}};
    for (const QVector<Shape *> &selection : cases) {
        EXPECT_EQ(HullBuilder::CommitOutline(selection, XForm::Identity, 0.05f,
                                             CutSettingForLayer(0, false), Stack()),
                  nullptr)
            << selection.size();
        EXPECT_EQ(UndoCount(), 0);
        EXPECT_TRUE(SavedBytes() == before);
    }

    // A coordinate that is not a number is refused with a reason.
    PathShape *broken = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, true));
    broken->verts.Writable()[1].pos.x = std::nanf("");
    // Saved after the vertex is damaged, so the comparison below shows only what the refused
    // commit did. The sound shape ahead of the broken one does not rescue the selection.
    const QByteArray withBroken = SavedBytes();
    QString error;
    EXPECT_EQ(HullBuilder::CommitOutline({point, broken}, XForm::Identity, 0.05f,
                                         CutSettingForLayer(0, false), Stack(), &error),
              nullptr);
    EXPECT_EQ(error, QStringLiteral("A shape to outline has invalid coordinates."));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(SavedBytes() == withBroken);
}
