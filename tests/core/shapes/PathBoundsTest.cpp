// ComputePathBounds against the plain walk in order, bit for bit, on paths whose points make
// the walk's rounding show: huge and tiny coordinates, zeros of both signs, points that are
// not numbers, translations that round, spans at the edge of what the shortcut takes.
#include "core/geometry/XForm.h"
#include "core/shapes/PathBounds.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// Random rings and scatters, at every scale and on both sides of zero, under the transforms
// the edit commands give: each against the walk.
TEST(PathBounds, RandomPathsGiveTheWalksBits)
{
    std::mt19937 rng(20261231);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-140, 120);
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
        const int n = 1 + int(unit(rng) * 40);
        // Near one point (the shortcut's case) or spread over a random scale.
        const float scale = std::ldexp(1.0f, exponent(rng));
        const float cx = (unit(rng) * 2.0f - 1.0f) * scale, cy = (unit(rng) * 2.0f - 1.0f) * scale;
        const float spread = unit(rng) < 0.5f ? scale * std::ldexp(1.0f, -int(unit(rng) * 30)) : scale;
        std::vector<Point2> points;
        for (int k = 0; k < n; ++k)
            points.push_back({cx + (unit(rng) - 0.5f) * spread, cy + (unit(rng) - 0.5f) * spread});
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
