// ComputePathBounds against the plain walk in order, bit for bit, on paths whose points make
// the walk's rounding show: huge and tiny coordinates, zeros of both signs, points that are
// not numbers, translations that round, spans at the edge of what the shortcut takes.
#include "core/geometry/XForm.h"
#include "core/shapes/PathBounds.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

bool SameBits(const Rect2 &a, const Rect2 &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Text(const Rect2 &r)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "(%a, %a, %a, %a)", double(r.x), double(r.y), double(r.width),
                  double(r.height));
    return buf;
}

// A path through the points, one line from each to the next; closed back to the first.
std::unique_ptr<PathShape> Lines(const std::vector<Point2> &points, bool closed, const XForm &xf = XForm())
{
    auto made = std::make_unique<PathShape>();
    PathShape &path = *made;
    for (const Point2 &p : points) {
        Vert v;
        v.pos = v.out = v.in = p;
        path.verts.append(v);
    }
    const int n = int(points.size());
    for (int k = 0; k + 1 < n || (closed && k < n && n > 1); ++k)
        path.prims.append(Prim{PRIM_LINE, k, (k + 1) % n});
    path.xform = xf;
    return made;
}

void ExpectSameAsWalk(const PathShape &path, const std::string &what)
{
    Rect2 bounds, control, walkBounds, walkControl;
    ComputePathBounds(path, bounds, control);
    ComputePathBoundsInOrder(path, walkBounds, walkControl);
    EXPECT_TRUE(SameBits(bounds, walkBounds)) << what << ": " << Text(bounds) << " walk " << Text(walkBounds);
    EXPECT_TRUE(SameBits(control, walkControl)) << what << ": " << Text(control) << " walk " << Text(walkControl);
}

// The quarter turn of the turn command about a centre, as the step composes it.
XForm QuarterTurnAbout(const XForm &xf, const Point2 &centre)
{
    XForm turn;
    XForm::SetRotation(turn, 1.5707964f);
    XForm t = xf;
    XForm::Translate(t, {-centre.x, -centre.y});
    t = XForm::Multiply(t, turn);
    XForm::Translate(t, centre);
    return t;
}

TEST(PathBounds, AwkwardPointsGiveTheWalksBits)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float one = 1.0f, up = std::nextafter(1.0f, 2.0f);
    const XForm keepsZeros(1.0f, -0.0f, -0.0f, 1.0f, -0.0f, -0.0f);
    struct Case
    {
        const char *what;
        std::vector<Point2> points;
        XForm xf;
    };
    const std::vector<Case> cases = {
        {"one point", {{3.0f, 4.0f}}, XForm()},
        {"two points", {{3.0f, 4.0f}, {5.0f, 6.5f}}, XForm()},
        // Adding a zero of either sign keeps a negative zero: this transform maps each
        // coordinate to itself, its sign of zero too.
        {"zero of both signs", {{0.0f, -0.0f}, {-0.0f, 0.0f}, {1.0f, 1.0f}, {-0.0f, -0.0f}}, keepsZeros},
        {"only negative zeros", {{-0.0f, -0.0f}, {-0.0f, -0.0f}}, keepsZeros},
        {"zeros among subnormals", {{0.0f, tiny}, {-0.0f, 2 * tiny}, {tiny, 0.0f}, {3 * tiny, -0.0f}},
         keepsZeros},
        {"zeros among negative subnormals",
         {{-0.0f, -tiny}, {0.0f, -2 * tiny}, {-tiny, -0.0f}, {-3 * tiny, 0.0f}}, keepsZeros},
        {"zeros made by the identity", {{-0.0f, -0.0f}, {tiny, tiny}, {0.0f, -0.0f}}, XForm()},
        {"across zero", {{-1.0f, 2.0f}, {1e-30f, -3.0f}, {2.0f, 1e-20f}, {-1e-25f, 4.0f}}, XForm()},
        {"negative only", {{-5.0f, -9.0f}, {-3.0f, -7.5f}, {-4.0f, -8.0f}}, XForm()},
        {"not a number", {{1.0f, 1.0f}, {nan, 2.0f}, {3.0f, 3.0f}}, XForm()},
        {"not a number last", {{1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, nan}}, XForm()},
        {"infinite", {{1.0f, 1.0f}, {inf, 2.0f}, {3.0f, -inf}}, XForm()},
        {"huge", {{big, big}, {big * 0.75f, big * 0.5f}, {big * 0.9f, big}}, XForm()},
        {"huge overflowing under the transform", {{big, big}, {big * 0.5f, big * 0.5f}},
         XForm(2.0f, 0.0f, -2.0f, 1.0f, 0.0f, 0.0f)},
        {"subnormal", {{tiny, 3 * tiny}, {7 * tiny, tiny}, {2 * tiny, 5 * tiny}}, XForm()},
        {"subnormal to normal", {{tiny, 1e-38f}, {2e-38f, tiny}}, XForm()},
        {"span just under the limit", {{one, one}, {one + (16777215.0f * (up - one)), 2.0f}}, XForm()},
        {"span at the limit", {{one, one}, {3.0f, 2.0f}, {2.5f, 1.5f}}, XForm()},
        {"span over the limit", {{one, one}, {5.0f, 2.0f}, {up, 3.0f}, {4.999f, 1.0f}}, XForm()},
        {"wide span", {{1e-3f, 1e-3f}, {1e7f, 3e6f}, {0.123456f, 7.77777f}, {9999999.0f, 0.00111f}}, XForm()},
        {"translation that rounds", {{16777215.0f, 0.1f}, {16777216.0f, 0.3f}, {16777217.0f, 0.7f}},
         XForm(1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 1e8f)},
        {"translation below the coordinates' last bit", {{1e8f, 3.0f}, {1.00000008e8f, 3.5f}},
         XForm(1.0f, 0.0f, 0.0f, 1.0f, 3.0f, 1e-8f)},
        {"flip that rounds", {{10.1f, 3.3f}, {12.7f, 1.1f}, {11.3f, 5.9f}},
         XForm(-1.0f, 0.0f, 0.0f, 1.0f, 123456.789f, -0.1f)},
        {"quarter turn", {{10.1f, 3.3f}, {12.7f, 1.1f}, {11.3f, 5.9f}, {9.0f, 4.0f}},
         QuarterTurnAbout(XForm(), {300.0f, 200.0f})},
        {"quarter turn onto zero", {{200.0f, 0.0f}, {200.0f, 1.0f}, {201.0f, 0.5f}},
         QuarterTurnAbout(XForm(), {100.0f, 100.0f})},
    };
    for (const Case &c : cases) {
        ExpectSameAsWalk(*Lines(c.points, true, c.xf), std::string(c.what) + ", closed");
        ExpectSameAsWalk(*Lines(c.points, false, c.xf), std::string(c.what) + ", open");
    }
}

// The points the walk takes: the first vertex, every start, and an end where the chain
// breaks; a vertex no line names is not taken, however far out it lies.
TEST(PathBounds, PrimsOutOfOrderTakeTheWalksPoints)
{
    const std::vector<Point2> points = {{5.0f, 5.0f}, {6.0f, 7.0f}, {9.0f, 5.5f}, {1e30f, -1e30f},
                                        {5.5f, 8.0f}, {7.0f, 6.0f}};
    struct Case
    {
        const char *what;
        std::vector<Prim> prims;
    };
    const std::vector<Case> cases = {
        {"no prims", {}},
        {"broken chain", {{PRIM_LINE, 0, 1}, {PRIM_LINE, 2, 4}, {PRIM_LINE, 4, 5}}},
        {"backwards", {{PRIM_LINE, 5, 4}, {PRIM_LINE, 4, 2}, {PRIM_LINE, 2, 1}, {PRIM_LINE, 1, 0}}},
        {"far vertex named last", {{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 2}, {PRIM_LINE, 2, 3}}},
        {"far vertex only as a start", {{PRIM_LINE, 3, 0}, {PRIM_LINE, 0, 1}}},
        {"a cubic first", {{PRIM_CUBIC, 0, 1}, {PRIM_LINE, 1, 2}}},
        {"a cubic after lines", {{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 2}, {PRIM_CUBIC, 2, 4}, {PRIM_LINE, 4, 5}}},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<PathShape> made = Lines(points, false);
        PathShape &path = *made;
        path.prims.clear();
        for (const Prim &p : c.prims)
            path.prims.append(p);
        // Handles off the line, so that a cubic's controls count.
        path.verts.At(1).out = {5.0f, 12.0f};
        path.verts.At(4).in = {11.0f, 9.0f};
        ExpectSameAsWalk(path, c.what);
        path.xform = XForm(-1.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.0f);
        ExpectSameAsWalk(path, std::string(c.what) + ", flipped");
    }
}

// One to forty points near one point (the shortcut's case) or spread over a random scale,
// at every scale and on both sides of zero.
std::vector<Point2> RandomPoints(std::mt19937 &rng)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-140, 120);
    const int n = 1 + int(unit(rng) * 40);
    const float scale = std::ldexp(1.0f, exponent(rng));
    const float cx = (unit(rng) * 2.0f - 1.0f) * scale, cy = (unit(rng) * 2.0f - 1.0f) * scale;
    const float spread = unit(rng) < 0.5f ? scale * std::ldexp(1.0f, -int(unit(rng) * 30)) : scale;
    std::vector<Point2> points;
    for (int k = 0; k < n; ++k)
        points.push_back({cx + (unit(rng) - 0.5f) * spread, cy + (unit(rng) - 0.5f) * spread});
    return points;
}

// Random rings and scatters, at every scale and on both sides of zero, under the transforms
// the edit commands give: each against the walk.
TEST(PathBounds, RandomPathsGiveTheWalksBits)
{
    std::mt19937 rng(20261231);
    const std::vector<XForm> forms = {
        XForm(),
        XForm(1.0f, 0.0f, 0.0f, 1.0f, 0.1f, -0.3f),
        XForm(-1.0f, 0.0f, 0.0f, 1.0f, 600.0f, 0.0f),
        XForm(1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1e-3f),
        QuarterTurnAbout(XForm(), {301.5f, 212.25f}),
        QuarterTurnAbout(QuarterTurnAbout(XForm(), {301.5f, 212.25f}), {17.0f, 1e5f}),
        XForm(0.7071068f, -0.7071068f, 0.7071068f, 0.7071068f, 3.0f, 4.0f),
    };
    for (int round = 0; round < 4000; ++round) {
        const std::vector<Point2> points = RandomPoints(rng);
        const XForm &xf = forms[size_t(round) % forms.size()];
        ExpectSameAsWalk(*Lines(points, round % 3 != 0, xf), "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}

// Spans a few gaps either side of 2^24 gaps of the coordinate nearest to zero, on both sides
// of zero: the edge of what the shortcut takes.
TEST(PathBounds, SpansAtTheEdgeGiveTheWalksBits)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const float low : {1.0f, 1.5f, 2.55f, 1e-30f, 3e30f, 1e-39f}) {
        const float gap = std::nextafter(low, 2.0f * low + 1.0f) - low;
        for (const double count : {16777214.0, 16777215.0, 16777216.0, 16777217.0, 33554431.0}) {
            const float high = float(double(low) + count * double(gap));
            for (const float sign : {1.0f, -1.0f}) {
                // Growing by uneven steps, so that a width that rounds shows in the next step.
                std::vector<Point2> points = {{sign * low, sign * high}};
                for (int k = 1; k <= 40; ++k) {
                    const float t = (float(k) - unit(rng)) / 40.0f;
                    points.push_back({sign * (low + t * (high - low)), sign * (high - t * (high - low))});
                }
                points.push_back({sign * high, sign * low});
                ExpectSameAsWalk(*Lines(points, true), "low " + std::to_string(low) + " count "
                                                          + std::to_string(count));
            }
        }
    }
}

} // namespace

namespace {

// The bounds from the kept extremes, when they tell, against the walk's, bit for bit; whether
// they told.
bool ExtremesGiveTheWalksBits(const PathShape &path, const std::string &what)
{
    Rect2 bounds, control, walkBounds, walkControl;
    if (!PathBoundsFromExtremes(path, bounds, control))
        return false;
    ComputePathBounds(path, walkBounds, walkControl);
    EXPECT_TRUE(SameBits(bounds, walkBounds)) << what << ": " << Text(bounds) << " walk " << Text(walkBounds);
    EXPECT_TRUE(SameBits(control, walkControl)) << what << ": " << Text(control) << " walk " << Text(walkControl);
    return true;
}

// Extremes found for the path as it is.
void KeepExtremes(PathShape &path)
{
    Rect2 bounds, control;
    ComputePathBoundsKeepingExtremes(path, bounds, control);
}

} // namespace

// The awkward points and the random paths above under the transforms of the flips and turns
// and of others, from extremes found under another transform: where the extremes tell, the
// walk's bits; and they tell for the flips and quarter turns of ordinary paths.
TEST(PathBounds, KeptExtremesGiveTheWalksBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const XForm quarter = QuarterTurnAbout(XForm(), {301.5f, 212.25f});
    const std::vector<XForm> forms = {
        XForm(),
        XForm(1.0f, -0.0f, -0.0f, 1.0f, -0.0f, -0.0f),
        XForm(-1.0f, 0.0f, -0.0f, 1.0f, 600.0f, 0.0f),
        XForm(1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1e-3f),
        XForm(-1.0f, 0.0f, 0.0f, 1.0f, 123456.789f, -0.1f),
        XForm(2.5f, 0.0f, 0.0f, -3.0f, 7.0f, 1e8f),
        quarter,
        QuarterTurnAbout(quarter, {17.0f, 1e5f}),
        QuarterTurnAbout(XForm(-1.0f, 0.0f, 0.0f, 1.0f, 40.0f, 0.0f), {-3.0f, 8.0f}),
        QuarterTurnAbout(XForm(), {100.0f, 100.0f}),
        XForm(0.7071068f, -0.7071068f, 0.7071068f, 0.7071068f, 3.0f, 4.0f),
        XForm(1.0f, 0.0f, 0.25f, 1.0f, 0.0f, 0.0f),
        XForm(1e30f, 0.0f, 0.0f, 1e30f, 0.0f, 0.0f),
        XForm(nan, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f),
    };
    std::vector<std::unique_ptr<PathShape>> paths;
    for (const std::vector<Point2> &points : std::vector<std::vector<Point2>>{
             {{3.0f, 4.0f}},
             {{0.0f, -0.0f}, {-0.0f, 0.0f}, {1.0f, 1.0f}, {-0.0f, -0.0f}},
             {{200.0f, 0.0f}, {200.0f, 1.0f}, {201.0f, 0.5f}},
             {{0.0f, tiny}, {-0.0f, 2 * tiny}, {tiny, 0.0f}, {3 * tiny, -0.0f}},
             {{-1.0f, 2.0f}, {1e-30f, -3.0f}, {2.0f, 1e-20f}, {-1e-25f, 4.0f}},
             {{big, big}, {big * 0.5f, big * 0.5f}},
             {{1.0f, 1.0f}, {nan, 2.0f}, {3.0f, 3.0f}},
             {{16777215.0f, 0.1f}, {16777216.0f, 0.3f}, {16777217.0f, 0.7f}},
             // Many points on one edge: more than the extremes keep.
             {{0.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 1.0f}, {5.0f, 2.0f}, {5.0f, 3.0f}, {5.0f, 4.0f}, {0.0f, 4.0f}},
         })
        for (const bool closed : {true, false})
            paths.push_back(Lines(points, closed));
    std::mt19937 rng(20270101);
    for (int round = 0; round < 1500; ++round)
        paths.push_back(Lines(RandomPoints(rng), round % 3 != 0));
    for (size_t i = 0; i < paths.size(); ++i) {
        PathShape &path = *paths[i];
        path.xform = forms[i % forms.size()];
        KeepExtremes(path);
        for (size_t f = 0; f < forms.size(); ++f) {
            path.xform = forms[f];
            ExtremesGiveTheWalksBits(path, "path " + std::to_string(i) + " form " + std::to_string(f));
        }
        if (HasFailure())
            return;
    }

    // Rings of the size of a design's shapes, far enough from zero for the walk's shortcut to
    // hold: every flip and quarter turn about a point among them tells.
    std::uniform_real_distribution<float> at(100.0f, 500.0f), near(280.0f, 320.0f), radius(0.5f, 3.0f);
    for (int round = 0; round < 300; ++round) {
        const float x = at(rng), y = at(rng), r = radius(rng);
        std::vector<Point2> points;
        for (int k = 0; k < 100; ++k) {
            const float a = 6.2831855f * float(k) / 100.0f;
            const float rr = r * (1.0f + 0.15f * std::sin(7.0f * a));
            points.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
        }
        const std::unique_ptr<PathShape> made = Lines(points, true);
        PathShape &path = *made;
        KeepExtremes(path);
        const Point2 centre(near(rng), near(rng));
        XForm flipped;
        flipped.m11 = -1.0f;
        flipped.dx = 2.0f * centre.x;
        int f = 0;
        for (const XForm &xf : {XForm(), flipped, QuarterTurnAbout(XForm(), centre),
                                QuarterTurnAbout(QuarterTurnAbout(XForm(), centre), centre),
                                QuarterTurnAbout(flipped, centre)}) {
            path.xform = xf;
            const std::string what = "ring " + std::to_string(round) + " form " + std::to_string(f++);
            EXPECT_TRUE(ExtremesGiveTheWalksBits(path, what)) << what;
        }
        if (HasFailure())
            return;
    }
}

// Extremes belong to the lists they were found in: a change of a point or of the lines, or
// lists of another path, and they tell nothing until found again; a cubic keeps none. A copy
// shares them with its lists until it writes its own.
TEST(PathBounds, KeptExtremesGoStaleWithTheirLists)
{
    const std::vector<Point2> square = {{101.0f, 101.0f}, {105.0f, 101.0f}, {105.0f, 104.0f}, {101.0f, 104.0f}};
    const XForm flip(-1.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f);
    struct Case
    {
        const char *what;
        std::function<void(PathShape &)> change;
    };
    const std::vector<Case> cases = {
        {"a point moved", [](PathShape &p) { p.verts.At(2).pos = {109.0f, 107.0f}; }},
        {"a point added", [](PathShape &p) {
             Vert v;
             v.pos = v.in = v.out = {94.0f, 101.0f};
             p.verts.append(v);
             p.prims.append(Prim{PRIM_LINE, 3, 4});
         }},
        {"a line dropped", [](PathShape &p) { p.prims.remove(1, 3); }},
        {"lines of another path", [&](PathShape &p) {
             const std::unique_ptr<PathShape> other = Lines({{101.0f, 101.0f}, {102.0f, 108.0f}, {97.0f, 102.0f}}, true);
             p.verts = other->verts;
             p.prims = other->prims;
         }},
        {"a cubic", [](PathShape &p) { p.prims.At(0).kind = PRIM_CUBIC; }},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<PathShape> path = Lines(square, true, flip);
        KeepExtremes(*path);
        ASSERT_TRUE(ExtremesGiveTheWalksBits(*path, c.what));
        c.change(*path);
        Rect2 bounds, control;
        EXPECT_FALSE(PathBoundsFromExtremes(*path, bounds, control)) << c.what;
        KeepExtremes(*path);
        const bool tells = std::string(c.what) != "a cubic";
        EXPECT_EQ(ExtremesGiveTheWalksBits(*path, c.what), tells) << c.what;
        const std::unique_ptr<PathShape> copy(path->Clone());
        copy->xform = flip;
        EXPECT_EQ(ExtremesGiveTheWalksBits(*copy, c.what), tells) << c.what;
        copy->verts.At(0).pos.x -= 1.0f;
        EXPECT_FALSE(PathBoundsFromExtremes(*copy, bounds, control)) << c.what;
        EXPECT_EQ(ExtremesGiveTheWalksBits(*path, c.what), tells) << c.what;
    }
}

// Paths that share a vertex block but not their lines: the extremes kept for one tell
// nothing for the other, which walks its points and leaves them to the first.
TEST(PathBounds, ExtremesOfASharedBlockStayWithTheirLines)
{
    const std::unique_ptr<PathShape> square =
        Lines({{101.0f, 101.0f}, {105.0f, 101.0f}, {105.0f, 104.0f}, {101.0f, 104.0f}}, true);
    square->xform = XForm(-1.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f);
    const std::unique_ptr<PathShape> part(square->Clone());
    part->prims.remove(1, 3); // the bottom edge alone
    KeepExtremes(*square);
    KeepExtremes(*part);
    ASSERT_TRUE(part->verts.SharesWith(square->verts));
    Rect2 bounds, control;
    EXPECT_FALSE(PathBoundsFromExtremes(*part, bounds, control));
    EXPECT_TRUE(ExtremesGiveTheWalksBits(*square, "square"));
    // With the block its own, the part's extremes take the place of the square's.
    part->verts.Detach();
    ASSERT_FALSE(part->verts.SharesWith(square->verts));
    KeepExtremes(*part);
    EXPECT_TRUE(ExtremesGiveTheWalksBits(*part, "part"));
}
