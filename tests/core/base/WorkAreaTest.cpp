/*
 * Checks how a work area keeps its two sizes, which events it sends when they change, and how it
 * clamps an offset to its bounds. Setting size B also resets the origin and sets width and height,
 * and the clamp range follows from these, so a test that wants another origin must set it
 * afterwards. Events go to a program-wide target, registered for one test through a guard.
 */
#include "core/base/WorkArea.h"

#include "core/base/LaserEvent.h"

#include <gtest/gtest.h>

#include <QObject>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Recorder : QObject
{
    std::vector<int> codes;
    bool event(QEvent *e) override
    {
        if (LaserEvent *le = LaserEvent::From(e)) {
            codes.push_back(le->Code());
            return true;
        }
        return QObject::event(e);
    }
};

// Must be created after the recorder it registers, so that the target is cleared before the
// recorder is destroyed.
struct TargetGuard
{
    explicit TargetGuard(QObject *o) { SetLaserEventTarget(o); }
    ~TargetGuard() { SetLaserEventTarget(nullptr); }
};

} // namespace

TEST(WorkArea, SizesOriginAndEvents)
{
    Recorder rec;
    TargetGuard guard(&rec);
    WorkArea area;
    area.originX = 5;
    area.originY = 7;

    area.SetSizeA({300, 200});
    EXPECT_EQ(rec.codes, std::vector<int>{LE_WorkAreaSizeChanged});
    EXPECT_EQ(area.SizeA(), Point2(300, 200));
    EXPECT_EQ(area.originX, 5.0); // size A moves neither origin nor width and height
    EXPECT_EQ(area.width, 0.0f);

    rec.codes.clear();
    area.SetSizeB({400, 250});
    EXPECT_EQ(rec.codes, std::vector<int>{LE_WorkAreaReset});
    EXPECT_EQ(area.SizeB(), Point2(400, 250));
    EXPECT_EQ(area.originX, 0.0);
    EXPECT_EQ(area.originY, 0.0);
    EXPECT_EQ(area.width, 400.0f);
    EXPECT_EQ(area.height, 250.0f);
    EXPECT_EQ(area.SizeA(), Point2(300, 200));
}

TEST(WorkArea, ClampTable)
{
    WorkArea area;
    area.SetSizeB({100, 50}); // no target registered: nothing is sent, nothing breaks
    // With the origin at 10 and a width of 100, x may run from -10 to 90, so 95 becomes 90. With y
    // at 0 and a height of 50 it runs from 0 to 50. NaN ends at the lower bound of each axis.
    area.originX = 10;
    area.originY = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Point2 in, out;
    };
    const Case cases[] = {
        {{-20, 0}, {-10, 0}}, {{95, 0}, {90, 0}}, {{40, 25}, {40, 25}},
        {{0, -1}, {0, 0}}, {{0, 60}, {0, 50}}, {{nan, nan}, {-10, 0}},
        {{inf, -inf}, {90, 0}},
    };
    for (const Case &c : cases) {
        const Point2 got = area.ClampOffset(c.in);
        EXPECT_EQ(got, c.out) << c.in.x << "," << c.in.y;
        EXPECT_EQ(ClampToWorkArea(area, c.in), c.out);
    }
}

TEST(WorkArea, ProgramWideAreaClamps)
{
    WorkArea &area = ProgramWorkArea();
    area.SetSizeB({20, 10});
    EXPECT_EQ(ClampToWorkArea({30, -5}), Point2(20, 0));
    // The area outlives this test, so the 20 by 10 size must not stay behind for others.
    area.SetSizeB({0, 0});
}
