/*
 * Builds circular arrays from small boxes and checks how many copies are made and where their
 * centres land. The builder is filled in through its fields, Build then puts the copies in
 * results, and the sources stay where they are. Most expectations use a box centred on (10, 0)
 * turned about the origin, so a copy's centre gives its angle directly.
 */
#include "VectorTestSupport.h"

#include "core/prefs/Prefs.h"
#include "geometry/vector/RadialArrayBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vectortest;

namespace {

Point2 CentreOf(Shape *s)
{
    return s->Bounds().Centre();
}

} // namespace

TEST(RadialArrayBuilder, CopyCountsForFullAndPartialTurns)
{
    struct Case
    {
        int copies;
        float start, end;
        size_t made;
        float lastAngle; // degrees, of the last copy
    };
    // A full turn leaves out the copy that would land on the source: 12 copies over 360 degrees
    // step by 30 and stop at 330, which makes 11. A partial turn keeps its end: 12 copies over 350
    // degrees make 12, the last at 350. The span decides, not the end angle, so 90 to 450 is a
    // full turn too.
    const Case cases[] = {
        {12, 0, 360, 11, 330}, {12, 0, 350, 12, 350}, {3, 0, 90, 3, 90},
        {4, 90, 450, 3, 360}, {1, 0, 360, 0, 0}, {1, 0, 180, 1, 180},
    };
    for (const Case &c : cases) {
        auto src = Rect(9, -1, 11, 1); // centred on (10, 0)
        RadialArrayBuilder b;
        b.numCopies = c.copies;
        b.startAngle = c.start;
        b.endAngle = c.end;
        b.sources = {src.get()};
        ASSERT_TRUE(b.Build());
        ASSERT_EQ(b.results.size(), c.made) << c.copies << " " << c.end;
        // An empty result has no last copy to look at, and back() on it would be undefined.
        if (c.made == 0)
            continue;
        // A positive angle turns from +x towards -y.
        const float a = c.lastAngle * float(M_PI) / 180.0f;
        const Point2 at = CentreOf(b.results.back().get());
        EXPECT_NEAR(at.x, 10 * std::cos(a), 1e-3f) << c.end;
        EXPECT_NEAR(at.y, -10 * std::sin(a), 1e-3f) << c.end;
    }
    EXPECT_EQ(RadialArrayBuilder::UndoName(), QStringLiteral("Create Circular Array"));
}

TEST(RadialArrayBuilder, MirroringCentreChoiceAndRigidMoves)
{
    Prefs prefs;
    prefs.MirrorX = true;
    Prefs::SetSingleton(&prefs);
    auto src = Rect(9, -1, 11, 1);
    RadialArrayBuilder b;
    // The angles keep their defaults, so the first copy is a quarter turn away: (0, -10) normally,
    // (0, 10) with the mirrored axis.
    b.numCopies = 4;
    b.sources = {src.get()};
    ASSERT_TRUE(b.Build());
    EXPECT_NEAR(CentreOf(b.results[0].get()).y, 10.0f, 1e-3f); // the other way round
    // The singleton points at a local object, and the builders below expect the unmirrored
    // direction.
    Prefs::SetSingleton(nullptr);

    // The last source as the centre, not copied.
    auto hub = Rect(99, 99, 101, 101);
    auto spoke = Rect(109, 99, 111, 101);
    RadialArrayBuilder c;
    c.numCopies = 4;
    c.useLastAsCenter = true;
    // The order matters: the hub at (100, 100) must come last to be the centre. The spoke, 10 to
    // its right, goes to (100, 90) after a quarter turn.
    c.sources = {spoke.get(), hub.get()};
    ASSERT_TRUE(c.Build());
    ASSERT_EQ(c.results.size(), 3u);
    EXPECT_NEAR(CentreOf(c.results[0].get()).x, 100.0f, 1e-3f);
    EXPECT_NEAR(CentreOf(c.results[0].get()).y, 90.0f, 1e-3f);

    // Alone, the last source is copied around the given centre.
    RadialArrayBuilder single;
    // Two copies over a full turn leave one, half a turn away at (-10, 0).
    single.numCopies = 2;
    single.useLastAsCenter = true;
    single.sources = {src.get()};
    ASSERT_TRUE(single.Build());
    ASSERT_EQ(single.results.size(), 1u);
    EXPECT_NEAR(CentreOf(single.results[0].get()).x, -10.0f, 1e-3f);

    // Without rotation the copy keeps its orientation: a wide box stays wide.
    auto wide = Rect(6, -1, 14, 1);
    RadialArrayBuilder rigid;
    rigid.numCopies = 4;
    rigid.rotateCopies = false;
    rigid.sources = {wide.get()};
    ASSERT_TRUE(rigid.Build());
    // A copy turned by 90 degrees would be 2 wide and 8 high.
    EXPECT_NEAR(rigid.results[0]->Bounds().width, 8.0f, 1e-3f);
    EXPECT_NEAR(CentreOf(rigid.results[0].get()).y, -10.0f, 1e-3f);
    EXPECT_EQ(wide->xform.dx, 0.0f); // the source stays put
}

TEST(RadialArrayBuilder, BadCountsAndEmptySources)
{
    auto src = Rect(9, -1, 11, 1);
    for (int bad : {0, -3}) {
        RadialArrayBuilder b;
        b.numCopies = bad;
        b.sources = {src.get()};
        EXPECT_FALSE(b.Build());
        EXPECT_FALSE(b.error.isEmpty());
        EXPECT_TRUE(b.results.empty());
    }
    // An angle that is not a number fails the build just as a bad count does.
    RadialArrayBuilder nan;
    nan.endAngle = std::nanf("");
    nan.sources = {src.get()};
    EXPECT_FALSE(nan.Build());
    // Having no sources is not an error: the build succeeds with nothing in it.
    RadialArrayBuilder none;
    EXPECT_TRUE(none.Build());
    EXPECT_TRUE(none.results.empty());
}
