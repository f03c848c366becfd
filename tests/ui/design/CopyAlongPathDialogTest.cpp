// The copy along path dialog: copies by count and by spacing on closed and open paths, the
// walk from the far end, upright copies, and the preview leaving with the dialog.
#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/CopyAlongPathDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Checks the copy along path dialog by the shapes its preview puts into a project. A test hands a
// path shape and an object shape to the rig, opens the dialog, sets one control and at once
// compares the centres in the builder's results with positions worked out by hand. The object
// counts as the first place on the path, so a count of n gives n - 1 copies. The rig owns both
// shapes and has to drop the dialog before it deletes them.
PathShape *Line(Point2 a, Point2 b)
{
    auto *p = new PathShape;
    p->AddLine(a, b);
    return p;
}

struct Rig
{
    explicit Rig(Shape *pathShape, Shape *objectShape) : path(pathShape), object(objectShape)
    {
        project.AddShape(path, false);
        project.AddShape(object, false);
    }
    ~Rig()
    {
        // The dialog holds the object and has preview copies in the project, so it goes while both
        // shapes still exist. Left to member destruction it would outlive them, since members go
        // after this body.
        dialog.reset();
        project.RemoveShape(path, false);
        project.RemoveShape(object, false);
        delete path;
        delete object;
    }
    CopyAlongPathDialog &Open()
    {
        dialog = std::make_unique<CopyAlongPathDialog>();
        dialog->SetObjectAndPath(object, path->OutlinePath());
        dialog->show();
        return *dialog;
    }
    // Needs Open first, as the dialog pointer is empty until then. The object itself is not in the
    // list.
    std::vector<Point2> Centres() const
    {
        std::vector<Point2> out;
        for (const auto &c : dialog->builder.results)
            out.push_back(c->Bounds().Centre());
        return out;
    }

    // The scope keeps a pointer to the project, so the project is declared first and destroyed
    // after it.
    Project project;
    kxtest::ScopedProject projectScope{&project};
    Shape *path, *object;
    std::unique_ptr<CopyAlongPathDialog> dialog;
};

} // namespace

TEST(CopyAlongPathDialog, ClosedCircleByCount)
{
    // Chosen for a circumference of 100 mm: the dialog opens with a count of 4, and a closed path
    // has as many intervals as places, so the spacing is 100 / 4 = 25.
    const float r = 100.0f / (2.0f * float(M_PI));
    auto *circle = new EllipseShape;
    circle->radiusX = circle->radiusY = r;
    circle->InvalidateAll();
    Rig rig(circle, kxtest::Square(nullptr, r - 1, -1, 2)); // on the circle's right
    CopyAlongPathDialog &d = rig.Open();
    EXPECT_NEAR(d.sbSpacing->value(), 25, 0.02);
    ASSERT_EQ(rig.Centres().size(), 3u); // the object is the fourth
    EXPECT_EQ(rig.project.ShapeCount(), 5);
    // A quarter, a half and three quarters round from the object.
    const double chords[] = {r * std::sqrt(2.0), 2 * r, r * std::sqrt(2.0)};
    // The object's own centre. A chord is 2r sin(angle / 2), so a quarter turn gives r * sqrt(2)
    // and a half turn 2r; the second check keeps each copy on the circle.
    const Point2 c(r, 0);
    for (int i = 0; i < 3; ++i) {
        const Point2 p = rig.Centres()[i];
        EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), chords[i], 0.05) << i;
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 0.05) << i;
    }
}

TEST(CopyAlongPathDialog, OpenLineByCountBySpacingAndFromTheFarEnd)
{
    struct Case
    {
        const char *what;
        float objectX; // centre of a 2 mm square on the line
        bool bySpacing;
        int count;
        double spacing;
        std::vector<float> xs;
        double shown; // spacing by count, count by spacing
    };
    // An open line has one interval fewer than places: 5 places give 100 / (5 - 1) = 25. By
    // spacing 30, three steps fit before the end and the object makes the count 4. From 98 the
    // walk gives 68, 38 and 8, as the next step would land at -22. A spacing of 0 makes no copies
    // and leaves the count at its opening 4.
    const Case cases[] = {
        {"five by count", 0, false, 5, 0, {25, 50, 75, 100}, 25},
        {"one by count: no interval", 0, false, 1, 0, {}, 100},
        {"by spacing", 0, true, 0, 30, {30, 60, 90}, 4},
        {"near the far end the walk runs back", 98, true, 0, 30, {68, 38, 8}, 4},
        {"below the smallest spacing", 0, true, 0, 0, {}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(Line({0, 0}, {100, 0}), kxtest::Square(nullptr, c.objectX - 1, -1, 2));
        CopyAlongPathDialog &d = rig.Open();
        // Only the value is set; the radio button must follow the edited field by itself.
        if (c.bySpacing)
            d.sbSpacing->setValue(c.spacing);
        else
            d.sbCopies->setValue(c.count);
        EXPECT_EQ(d.rbSpacing->isChecked(), c.bySpacing);
        const auto centres = rig.Centres();
        ASSERT_EQ(centres.size(), c.xs.size());
        for (size_t i = 0; i < centres.size(); ++i) {
            EXPECT_NEAR(centres[i].x, c.xs[i], 1e-3) << i;
            EXPECT_NEAR(centres[i].y, 0, 1e-3) << i;
        }
        // A single place has no interval to divide the line by, so its spacing is not compared.
        if (c.count != 1) {
            EXPECT_DOUBLE_EQ(c.bySpacing ? d.sbCopies->value() : d.sbSpacing->value(), c.shown);
        }
        EXPECT_EQ(rig.project.ShapeCount(), 2 + int(c.xs.size()));
    }
}

TEST(CopyAlongPathDialog, UprightCopiesKeepTheirOffsetTurnedWithThePath)
{
    // An 8 x 2 bar 5 mm outside the middle of the first side of a 40 mm square.
    auto *bar = new PathShape;
    bar->AddLine({16, -6}, {24, -6});
    bar->AddLine({24, -6}, {24, -4});
    bar->AddLine({24, -4}, {16, -4});
    bar->AddLine({16, -4}, {16, -6});
    Rig rig(kxtest::Square(nullptr, 0, 0, 40), bar);
    CopyAlongPathDialog &d = rig.Open();
    EXPECT_NEAR(d.sbSpacing->value(), 40, 1e-3);
    // The bar's centre lies at (0, -5) from the side's middle (20, 0). A quarter turn on, that
    // offset becomes (5, 0) from (40, 20), which gives (45, 20).
    const Point2 expected[] = {{45, 20}, {20, 45}, {-5, 20}};
    // The first pass checks the state the dialog opens in, and the click at its end prepares the
    // second. The centres must be the same in both.
    for (bool rotate : {false, true}) {
        SCOPED_TRACE(rotate ? "rotated" : "upright");
        ASSERT_EQ(rig.Centres().size(), 3u); // the bar is the fourth
        for (int i = 0; i < 3; ++i) {
            const Rect2 b = rig.dialog->builder.results[size_t(i)]->Bounds();
            EXPECT_NEAR(b.Centre().x, expected[i].x, 1e-3) << i;
            EXPECT_NEAR(b.Centre().y, expected[i].y, 1e-3) << i;
            // Copies 0 and 2 are turned by a quarter, so the 8 x 2 bar stands 2 wide; copy 1 is
            // turned by a half and stays 8 wide.
            EXPECT_NEAR(b.width, rotate && i != 1 ? 2 : 8, 1e-3) << i;
        }
        if (!rotate)
            d.cbRotateCopies->click();
    }
    d.reject();
    // With the dialog gone, a count of 2 is the square and the bar alone. The rig's destructor
    // then resets an empty pointer, which does nothing.
    rig.dialog.reset();
    EXPECT_EQ(rig.project.ShapeCount(), 2);
}
