/*
 * Checks the two-point registration by handing PrintCutRegistration made-up laser readings through
 * small callbacks and then looking at its valid flags. Setting a target pairs the centre of a
 * shape with the position the callback reports, and the second pair is also judged against the
 * first, so the first is set before it. Validate compares the stored targets with the project and
 * returns true when it had to reset them. The cases cover separation, process offset, moved or
 * deleted shapes and values that are not finite.
 */
#include "VectorTestSupport.h"

#include "core/device/DeviceProfile.h"
#include "core/document/Project.h"
#include "geometry/vector/PrintCutRegistration.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace vectortest;

namespace {

PrintCutRegistration::PositionQuery At(float x, float y)
{
    return [x, y](Point2 &p) {
        p = Point2(x, y);
        return true;
    };
}

bool NoAnswer(Point2 &)
{
    return false;
}

} // namespace

TEST(PrintCutRegistration, SeparationAndProcessOffset)
{
    struct Case
    {
        const char *name;
        float secondX;      // design x of the second target (the first is centred at 5, 5)
        float actualX;      // laser x read for the second
        bool valid;
    };
    const Case cases[] = {
        {"far apart", 100, 200, true},
        {"targets too close", 5.5f, 200, false},
        {"positions too close", 100, 100.5f, false},
    };
    // Design centres and laser readings each need their own separation. The last two rows each
    // leave just 0.5 units in one of them, 5.5 - 5 in the design or 100.5 - 100 in the readings,
    // while the other stays wide.
    for (const Case &c : cases) {
        auto first = Rect(0, 0, 10, 10);
        auto second = Rect(c.secondX - 5, 0, c.secondX + 5, 10);
        PrintCutRegistration r;
        r.SetFirstTarget(first.get(), At(100, 50), nullptr);
        EXPECT_TRUE(r.firstValid) << c.name;
        r.SetSecondTarget(second.get(), At(c.actualX, 50), nullptr);
        EXPECT_EQ(r.secondValid, c.valid) << c.name;
    }
    DeviceProfile device;
    device.EnableProcessOffset = true;
    device.ProcessOffsetX = 5;
    device.ProcessOffsetY = 3;
    auto t = Rect(0, 0, 1, 1);
    PrintCutRegistration r;
    // With the offset enabled it is subtracted from the reading: 105 - 5 = 100 and 53 - 3 = 50.
    r.SetFirstTarget(t.get(), At(105, 53), &device);
    EXPECT_FLOAT_EQ(r.firstActual.x, 100);
    EXPECT_FLOAT_EQ(r.firstActual.y, 50);
    r.SetSecondTarget(t.get(), NoAnswer, &device);
    EXPECT_FALSE(r.secondValid);
    r.SetFirstTarget(t.get(), NoAnswer, nullptr);
    EXPECT_FALSE(r.firstValid);
    r.Clear();
    EXPECT_EQ(r.firstTarget, nullptr);
}

TEST(PrintCutRegistration, AnyMoveOrDeletionResets)
{
    Project project;
    auto *first = Rect(0, 0, 10, 10).release();
    auto *second = Rect(90, 0, 100, 10).release();
    project.AddShape(first, false);
    project.AddShape(second, false);
    PrintCutRegistration r;
    r.SetFirstTarget(first, At(0, 0), nullptr);
    r.SetSecondTarget(second, At(90, 0), nullptr);
    ASSERT_TRUE(r.secondValid);
    // False means that nothing had to be reset, so both pairs must survive the call.
    EXPECT_FALSE(r.Validate(&project));
    EXPECT_TRUE(r.firstValid && r.secondValid);

    QImage canvas(50, 50, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The painter has to end before the pixels are read, hence the inner scope.
        QPainter p(&canvas);
        r.Paint(p, QTransform());
    }
    EXPECT_NE(canvas.pixel(0, 5), QColor(Qt::white).rgb()); // the red ring crosses x = 0

    // A shift of 0.01 is enough to count as a move, and moving one target drops both pairs.
    first->Translate({0.01f, 0});
    EXPECT_TRUE(r.Validate(&project));
    EXPECT_FALSE(r.firstValid || r.secondValid);

    first->Translate({-0.01f, 0});
    r.SetFirstTarget(first, At(0, 0), nullptr);
    r.SetSecondTarget(second, At(90, 0), nullptr);
    // RemoveShape only detaches the shape, so the test takes over its ownership here.
    std::unique_ptr<Shape> removed(second);
    project.RemoveShape(second, false);
    EXPECT_TRUE(r.Validate(&project));
    EXPECT_FALSE(r.secondValid);
}

TEST(PrintCutRegistration, TargetsOrReadingsWithoutAFinitePositionAreRefused)
{
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        const char *name;
        Point2 targetCorner; // the second target spans this to +10
        Point2 reading;      // laser position read for it
    };
    const Case cases[] = {
        {"NaN target", {nan, 0}, {200, 0}},
        {"infinite target", {0, -inf}, {200, 0}},
        {"NaN reading", {100, 0}, {nan, 0}},
        {"infinite reading", {100, 0}, {inf, 0}},
    };
    for (const Case &c : cases) {
        auto first = Rect(0, 0, 10, 10);
        // Adding 10 to NaN or to minus infinity changes nothing, so the whole box, and with it the
        // centre, has no finite position.
        auto second = Rect(c.targetCorner.x, c.targetCorner.y, c.targetCorner.x + 10,
                           c.targetCorner.y + 10);
        PrintCutRegistration r;
        r.SetFirstTarget(first.get(), At(0, 0), nullptr);
        ASSERT_TRUE(r.firstValid) << c.name;
        r.SetSecondTarget(second.get(), At(c.reading.x, c.reading.y), nullptr);
        // The first pair is valid at this point, so the refusal comes from the second pair's own
        // values.
        EXPECT_FALSE(r.secondValid) << c.name;
        // As a first target too.
        r.SetFirstTarget(second.get(), At(c.reading.x, c.reading.y), nullptr);
        EXPECT_FALSE(r.firstValid) << c.name;
    }
    // No shape at all.
    PrintCutRegistration r;
    r.SetFirstTarget(nullptr, At(0, 0), nullptr);
    EXPECT_FALSE(r.firstValid);
}
