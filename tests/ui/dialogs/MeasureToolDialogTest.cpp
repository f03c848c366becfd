// The measure window's figures for shapes, segments and dragged lines, in both units.
#include "core/base/DisplayUnits.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/XForm.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/dialogs/MeasureToolDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

using Shapes = CommandRig;

struct MeasureRig
{
    MeasureRig() { SetDisplayUnits(0); }
    ~MeasureRig() { SetDisplayUnits(before); }
    int before = DisplayUnitIndex;
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    MeasureToolDialog dialog;
};

TEST(MeasureToolDialog, ShapeFiguresInMillimetresAndInches)
{
    MeasureRig rig;
    std::unique_ptr<PathShape> rect(Shapes::Poly({{0, 0}, {10, 0}, {10, 20}, {0, 20}}, true));
    rig.dialog.SetShape(rect.get());
    EXPECT_EQ(rig.dialog.lblWidth->text(), "10.00 mm");
    EXPECT_EQ(rig.dialog.lblHeight->text(), "20.00 mm");
    EXPECT_EQ(rig.dialog.lblPerimeter->text(), "60.00 mm");
    EXPECT_EQ(rig.dialog.lblArea->text(), "200.00 mm^2");
    EXPECT_EQ(rig.dialog.lblClosedOpen->text(), "Closed");
    EXPECT_EQ(rig.dialog.lblNodes->text(), "4");
    EXPECT_EQ(rig.dialog.lblLines->text(), "4");
    EXPECT_EQ(rig.dialog.lblCurves->text(), "0");
    QTest::mouseClick(rig.dialog.pbUnits, Qt::LeftButton);
    EXPECT_EQ(rig.dialog.pbUnits->text(), "in");
    EXPECT_EQ(rig.dialog.lblPerimeter->text(), "2.3622 in");
    EXPECT_EQ(rig.dialog.lblArea->text(), "0.3100 in^2");
    EXPECT_EQ(rig.dialog.Mode(), MeasureToolDialog::WholeShape);

    std::unique_ptr<PathShape> open(Shapes::Poly({{0, 0}, {10, 0}, {10, 10}}, false));
    QTest::mouseClick(rig.dialog.pbUnits, Qt::LeftButton);
    rig.dialog.SetShape(open.get());
    EXPECT_EQ(rig.dialog.lblClosedOpen->text(), "Open");
    EXPECT_EQ(rig.dialog.lblArea->text(), "0.00 mm^2");
    rig.dialog.SetShape(nullptr);
    EXPECT_TRUE(rig.dialog.lblArea->text().isEmpty());
}

TEST(MeasureToolDialog, LineAnglesFollowTheMachineMirror)
{
    MeasureRig rig;
    std::unique_ptr<PathShape> line(Shapes::Poly({{0, 0}, {10, 10}}, false));
    rig.dialog.SetSegment(line.get(), 0);
    EXPECT_EQ(rig.dialog.lblAngle->text(), QString::fromUtf8("45.0\u00B0"));
    EXPECT_EQ(rig.dialog.lblLength->text(), "14.14 mm");
    EXPECT_EQ(rig.dialog.lblDifference->text(), "10.00x, 10.00y");
    rig.prefs.MirrorX = true;
    rig.dialog.SetSegment(line.get(), 0);
    EXPECT_EQ(rig.dialog.lblAngle->text(), QString::fromUtf8("135.0\u00B0"));
    // A segment index past the outline leaves the figures as they were.
    rig.dialog.SetSegment(line.get(), 5);
    EXPECT_EQ(rig.dialog.lblAngle->text(), QString::fromUtf8("135.0\u00B0"));

    rig.dialog.SetPoints(Point2(3, 4), Point2(3, 4));
    EXPECT_EQ(rig.dialog.lblLength->text(), "0.00 mm");
    EXPECT_TRUE(rig.dialog.lblAngle->text().isEmpty());
    rig.dialog.SetPoints(Point2(0, 0), Point2(3, 4));
    EXPECT_EQ(rig.dialog.lblLength->text(), "5.00 mm");
    EXPECT_EQ(rig.dialog.lblStartPt->text(), "0.00x, 0.00y");
}

TEST(MeasureToolDialog, CircleQuartersShowTheirArc)
{
    MeasureRig rig;
    EllipseShape circle;
    circle.radiusX = circle.radiusY = 10;
    circle.xform = XForm::FromTranslation(Point2(50, 40));
    circle.InvalidateAll();
    PathShape *outline = circle.OutlinePath();
    ASSERT_TRUE(outline && outline->prims.size() >= 4);
    ASSERT_EQ(outline->prims[0].kind, PRIM_CUBIC);
    rig.dialog.SetSegment(&circle, 0);
    EXPECT_EQ(rig.dialog.lblArcCenter->text(), "50.00x, 40.00y");
    EXPECT_EQ(rig.dialog.lblArcRadius->text(), "10.00 mm");
    EXPECT_EQ(rig.dialog.lblAngle->text(), QString::fromUtf8("90.0\u00B0"));
    EXPECT_EQ(rig.dialog.lblLength->text(), "15.71 mm");

    // Mirrored: the fit of the curve itself finds the same circle.
    circle.xform.m22 = -1.0f;
    circle.InvalidateAll();
    rig.dialog.SetSegment(&circle, 0);
    EXPECT_EQ(rig.dialog.lblArcCenter->text(), "50.00x, 40.00y");
    EXPECT_EQ(rig.dialog.lblArcRadius->text(), "10.00 mm");
}

TEST(MeasureToolDialog, ArcFitRefusesCurvesOffACircle)
{
    Point2 centre;
    float radius = 0;
    // A straight cubic: parallel normals.
    EXPECT_FALSE(FitArcToCubic(Point2(0, 0), Point2(1, 0), Point2(2, 0), Point2(3, 0), centre, radius));
    // Ends at different distances from where the normals meet.
    EXPECT_FALSE(FitArcToCubic(Point2(10, 0), Point2(10, 5), Point2(5, 12), Point2(0, 12), centre, radius));
    const float k = 0.5522847f * 10;
    ASSERT_TRUE(FitArcToCubic(Point2(10, 0), Point2(10, k), Point2(k, 10), Point2(0, 10), centre, radius));
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    EXPECT_NEAR(radius, 10.0f, 1e-4f);
}

} // namespace
