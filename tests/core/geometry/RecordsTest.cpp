/*
 * Pins down the numeric conventions of the geometry records: where a length counts as zero, that
 * touching edges count as contact, that y points up, and that a matrix product applies its left
 * operand first. Points are mapped as row vectors, x' = m11*x + m21*y + dx and y' = m12*x + m22*y
 * + dy, and the matrix expectations follow from that layout. The in-place editors Rotate and
 * ScaleXY append their step after what the matrix already does. Exact comparisons mark results
 * that must not drift, while the ExpectNear helpers allow for rounding. The tests share no mutable
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QDebug>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const float kPi = 3.14159265f;

void ExpectNear(const Point2 &a, const Point2 &b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// Compares field by field with an absolute tolerance, so large translations need a wider eps than
// the default. A NaN in either matrix fails the check.
void ExpectNear(const XForm &a, const XForm &b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.m11, b.m11, eps);
    EXPECT_NEAR(a.m12, b.m12, eps);
    EXPECT_NEAR(a.m21, b.m21, eps);
    EXPECT_NEAR(a.m22, b.m22, eps);
    EXPECT_NEAR(a.dx, b.dx, eps);
    EXPECT_NEAR(a.dy, b.dy, eps);
}

bool AllFinite(const XForm &x)
{
    return std::isfinite(x.m11) && std::isfinite(x.m12) && std::isfinite(x.m21)
           && std::isfinite(x.m22) && std::isfinite(x.dx) && std::isfinite(x.dy);
}

} // namespace

TEST(Point2Ops, LengthAndNormaliseThresholds)
{
    EXPECT_EQ(Point2::Length({1e-6f, 0.0f}), 0.0f); // square 1e-12 is below 1e-11
    EXPECT_FLOAT_EQ(Point2::Length({3.0f, 4.0f}), 5.0f);

    // A vector whose length is not above the limit keeps its value instead of becoming a unit
    // vector, so callers cannot assume length 1 afterwards.
    Point2 tiny(1e-10f, 0.0f);
    Point2::Normalize(tiny);
    EXPECT_EQ(tiny, Point2(1e-10f, 0.0f));
    ExpectNear(Point2::Normalized({3.0f, 4.0f}), {0.6f, 0.8f});
    EXPECT_EQ(Point2::Normalized({0.0f, 0.0f}), Point2(0.0f, 0.0f));

    ExpectNear(Point2::ScaledTo({3.0f, 4.0f}, 10.0f), {6.0f, 8.0f});
    // Too short to normalise: scaled, not blown up.
    EXPECT_EQ(Point2::ScaledTo({1e-10f, 0.0f}, 2.0f), Point2(2e-10f, 0.0f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    Point2 bad(nan, 1.0f);
    Point2::Normalize(bad); // NaN length is not > 1e-9: left as it was
    EXPECT_TRUE(std::isnan(bad.x));
    EXPECT_EQ(bad.y, 1.0f);
}

TEST(Point2Ops, NearlyEqualIsStrictAndLerpUnclamped)
{
    // The differences here are about 5e-5 and pass, while 2e-4 below fails, so the tolerance lies
    // between them. A NaN coordinate must compare as not equal.
    EXPECT_TRUE(Point2::NearlyEqual({1.0f, 1.0f}, {1.00005f, 0.99995f}));
    EXPECT_FALSE(Point2::NearlyEqual({0.0f, 0.0f}, {2e-4f, 0.0f}));
    EXPECT_FALSE(Point2::NearlyEqual({0.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}));
    // Factors outside 0..1 extrapolate: 1.5 gives 1.5 * (2, 4) = (3, 6), and -0.5 lands behind the
    // start point.
    EXPECT_EQ(Point2::Lerp({0.0f, 0.0f}, {2.0f, 4.0f}, 1.5f), Point2(3.0f, 6.0f));
    EXPECT_EQ(Point2::Lerp({0.0f, 0.0f}, {2.0f, 4.0f}, -0.5f), Point2(-1.0f, -2.0f));
}

TEST(Point2Ops, DoubleThresholds)
{
    EXPECT_EQ(LengthD({1e-11, 0.0}), 0.0);
    EXPECT_DOUBLE_EQ(LengthD({1e-10, 0.0}), 1e-10);

    // The double version turns this length of 1e-10 into a unit vector, whereas the float version
    // above leaves the same vector alone.
    Point2D v(1e-10, 0.0);
    NormalizeD(v);
    EXPECT_DOUBLE_EQ(v.x, 1.0);
    EXPECT_EQ(NormalizedD({1e-14, 0.0}).x, 1e-14); // length counts as 0
    EXPECT_DOUBLE_EQ(NormalizedD({0.0, 1e-10}).y, 1.0);
}

TEST(Point2Ops, DebugText)
{
    QString s;
    QDebug(&s) << Point2(1.5f, 2.0f);
    EXPECT_EQ(s.trimmed(), QStringLiteral("Point2(1.5, 2)"));
}

TEST(Rect2Ops, IncludeAndUnite)
{
    Rect2 r(0.0f, 0.0f, 5.0f, 5.0f);
    Rect2::Include(r, {5.0f, 2.0f}); // on the edge
    EXPECT_EQ(r, Rect2(0.0f, 0.0f, 5.0f, 5.0f));
    // The left edge moves to -1 while the right edge stays at 5, so the width becomes 6; the top
    // rises to 7.
    Rect2::Include(r, {-1.0f, 7.0f});
    EXPECT_EQ(r, Rect2(-1.0f, 0.0f, 6.0f, 7.0f));

    // A default rectangle acts as the single point (0, 0), not as an empty set, so the origin ends
    // up in the result. Bounds gathered from points must therefore start with FromPoint, as u does
    // below.
    Rect2 zero;
    Rect2::Include(zero, {5.0f, 5.0f});
    EXPECT_EQ(zero, Rect2(0.0f, 0.0f, 5.0f, 5.0f));

    Rect2 u = Rect2::FromPoint({1.0f, 1.0f});
    // The second rectangle spans x 3..4 and y -2..-1. Joined with the point (1, 1) this gives x
    // 1..4 and y -2..1, hence a size of 3 by 3.
    Rect2::Unite(u, Rect2(3.0f, -2.0f, 1.0f, 1.0f));
    EXPECT_EQ(u, Rect2(1.0f, -2.0f, 3.0f, 3.0f));

    EXPECT_EQ(Rect2::FromCorners({4.0f, 1.0f}, {1.0f, 3.0f}), Rect2(1.0f, 1.0f, 3.0f, 2.0f));
    Rect2 c;
    Rect2::SetFromCoords(c, 2.0f, 8.0f, -2.0f, 4.0f);
    EXPECT_EQ(c, Rect2(-2.0f, 4.0f, 4.0f, 4.0f));
    // Each side moves out by 1, so the origin drops by 1 and both sizes grow by 2.
    Rect2::Inflate(c, 1.0f);
    EXPECT_EQ(c, Rect2(-3.0f, 3.0f, 6.0f, 6.0f));

    Box3 b = Box3::FromPoint({1.0f, 2.0f, 3.0f});
    Box3::Include(b, {0.0f, 4.0f, 3.0f});
    // Box3 lists the minimum corner first and then the sizes: x 0..1, y 2..4, z 3..3. The extra
    // parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(b, (Box3{0.0f, 2.0f, 3.0f, 1.0f, 2.0f, 0.0f}));
}

TEST(Rect2Ops, ContainmentAndOverlapCountEdges)
{
    const Rect2 r(0.0f, 0.0f, 10.0f, 5.0f);
    struct Case { Rect2 o; bool intersects; bool contained; };
    const Case cases[] = {
        {{10.0f, 0.0f, 3.0f, 3.0f}, true, false},   // shares an edge
        {{10.0f, 5.0f, 1.0f, 1.0f}, true, false},   // shares a corner
        {{10.5f, 0.0f, 1.0f, 1.0f}, false, false},  // beyond the right edge
        {{0.0f, -3.0f, 2.0f, 2.9f}, false, false},  // below
        {{0.0f, 0.0f, 10.0f, 5.0f}, true, true},    // itself
        {{2.0f, 1.0f, 1.0f, 1.0f}, true, true},
        {{-1.0f, -1.0f, 12.0f, 7.0f}, true, false}, // around it
    };
    // Overlap has to be symmetric, so it is tested both ways round; containment is not, and only r
    // is asked whether it holds the other.
    for (const Case &c : cases) {
        EXPECT_EQ(Rect2::Intersects(r, c.o), c.intersects) << c.o.x << "," << c.o.y;
        EXPECT_EQ(Rect2::Intersects(c.o, r), c.intersects) << c.o.x << "," << c.o.y;
        EXPECT_EQ(Rect2::ContainsRect(r, c.o), c.contained) << c.o.x << "," << c.o.y;
    }
    // The gap is 10.5 - 10 = 0.5, exactly the margin, so the grown rectangle just touches the
    // other one, and touching counts.
    EXPECT_TRUE(Rect2::IntersectsExpanded(r, {10.5f, 0.0f, 1.0f, 1.0f}, 0.5f));
    EXPECT_TRUE(Rect2::ContainsRectExpanded(r, {-1.0f, -1.0f, 12.0f, 7.0f}, 1.0f));
    EXPECT_TRUE(Rect2::ContainsPoint(r, {10.0f, 5.0f}));
    EXPECT_FALSE(Rect2::ContainsPoint(r, {10.001f, 5.0f}));
    EXPECT_TRUE(Rect2::ContainsWithin(r, {11.0f, -1.0f}, 1.0f));
    EXPECT_EQ(Rect2::ClampPoint(r, {-4.0f, 9.0f}), Point2(0.0f, 5.0f));
}

TEST(Rect2Ops, AnchorsAreYUp)
{
    const Rect2 r(1.0f, 2.0f, 4.0f, 6.0f);
    struct Case { int h, v; Point2 expected; };
    const Case cases[] = {
        {ALIGN_H_LEFT, ALIGN_V_TOP, {1.0f, 8.0f}},
        {ALIGN_H_CENTRE, ALIGN_V_MIDDLE, {3.0f, 5.0f}},
        {ALIGN_H_RIGHT, ALIGN_V_BOTTOM, {5.0f, 2.0f}},
        {7, ALIGN_V_BOTTOM, {-99.0f, 2.0f}}, // unknown code: coordinate left alone
        {ALIGN_H_LEFT, -1, {1.0f, -99.0f}},
    };
    for (const Case &c : cases) {
        // The output starts at -99 so that a coordinate AnchorPoint does not write can be told
        // from one it computes.
        Point2 p(-99.0f, -99.0f);
        Rect2::AnchorPoint(r, c.h, c.v, p);
        EXPECT_EQ(p, c.expected) << c.h << " " << c.v;
    }
    // The corners run counter-clockwise in y-up space, starting at the minimum corner. Code that
    // indexes them relies on this order, and CornersF shares it.
    const auto k = Rect2::Corners(r);
    EXPECT_EQ(k[0], Point2(1.0f, 2.0f));
    EXPECT_EQ(k[1], Point2(5.0f, 2.0f));
    EXPECT_EQ(k[2], Point2(5.0f, 8.0f));
    EXPECT_EQ(k[3], Point2(1.0f, 8.0f));
    EXPECT_EQ(Rect2::CornersF(r)[2], QPointF(5.0, 8.0));
}

TEST(XFormOps, ProductAppliesLeftOperandFirst)
{
    const XForm t = XForm::FromTranslation({1.0f, 0.0f});
    const XForm s = XForm::FromScale(2.0f);
    // Translating first takes 0 to 1 and scaling then doubles it to 2; in the other order 0 stays
    // 0 under the scale and ends at 1.
    EXPECT_EQ(XForm::Multiply(t, s).Map({0.0f, 0.0f}), Point2(2.0f, 0.0f));
    EXPECT_EQ(XForm::Multiply(s, t).Map({0.0f, 0.0f}), Point2(1.0f, 0.0f));

    // A x B maps like B(A(p)) for general transforms.
    const XForm a(1.5f, 0.3f, -0.7f, 0.9f, 4.0f, -2.0f);
    // The linear entries all differ, so swapping m12 with m21 or the two operands would show up in
    // the mapped points.
    const XForm b(0.2f, -1.1f, 0.8f, 0.4f, -3.0f, 7.0f);
    for (const Point2 p : {Point2(0, 0), Point2(1, 2), Point2(-5, 3.5f)}) {
        ExpectNear(XForm::Multiply(a, b).Map(p), b.Map(a.Map(p)));
        ExpectNear((a * b).Map(p), b.Map(a.Map(p)));
        ExpectNear(XForm::Multiply(b, a).Map(p), a.Map(b.Map(p)));
    }
}

TEST(XFormOps, InverseRegularAndSingular)
{
    const XForm zero(0, 0, 0, 0, 0, 0);
    const XForm zi = XForm::Inverse(zero);
    EXPECT_EQ(zi, zero);

    // The matrix maps p to 2p + (4, 6), so the inverse is p/2 - (2, 3): the translation must be
    // scaled as well as negated.
    EXPECT_EQ(XForm::Inverse({2, 0, 0, 2, 4, 6}), XForm(0.5f, 0, 0, 0.5f, -2, -3));

    // Rank one: large but finite, no division by zero.
    const XForm rank1(1, 2, 2, 4, 3, 1);
    EXPECT_TRUE(AllFinite(XForm::Inverse(rank1)));
    const XForm negTiny(1e-6f, 0, 0, -1e-6f, 0, 0); // det -1e-12 -> taken as -1e-10
    // With the determinant taken as -1e-10, m11 is -1e-6 / -1e-10 = 1e4, where the true inverse
    // would be 1e6. Near-singular input thus gives a bounded result that does not undo the
    // original.
    const XForm ni = XForm::Inverse(negTiny);
    EXPECT_TRUE(AllFinite(ni));
    EXPECT_NEAR(ni.m11, 1e4f, 1.0f); // the sign of the determinant is kept
    EXPECT_NEAR(ni.m22, -1e4f, 1.0f);

    XForm a(1.5f, 0.3f, -0.7f, 0.9f, 4.0f, -2.0f);
    XForm::Rotate(a, 0.4f);
    ExpectNear(XForm::Multiply(a, XForm::Inverse(a)), XForm::Identity);
    ExpectNear(XForm::Multiply(XForm::Inverse(a), a), XForm::Identity);
    const Point2 p(3.0f, -8.0f);
    // The tolerance is wider than the default because rounding errors grow with the size of the
    // mapped coordinates, and wider again for the product of two matrices below.
    ExpectNear(XForm::Inverse(a).Map(a.Map(p)), p, 1e-4f);
    // (A x B)^-1 = B^-1 x A^-1: undoing applies B's inverse first.
    const XForm b(0.2f, -1.1f, 0.8f, 0.4f, -3.0f, 7.0f);
    ExpectNear(XForm::Inverse(a * b), XForm::Inverse(b) * XForm::Inverse(a), 1e-4f);
    ExpectNear(XForm::Inverse(a * b).Map((a * b).Map(p)), p, 1e-3f);

    const XFormD d{1.5, 0.3, -0.7, 0.9, 4.0, -2.0};
    const XFormD di = XFormD::Inverse(d);
    const double x = 3.0, y = -8.0;
    // The mapping is written out by hand here: mx = 4.5 + 5.6 + 4 = 14.1 and my = 0.9 - 7.2 - 2 =
    // -8.3, which the inverse must take back to (3, -8).
    const double mx = d.m11 * x + d.m21 * y + d.dx, my = d.m12 * x + d.m22 * y + d.dy;
    EXPECT_NEAR(di.m11 * mx + di.m21 * my + di.dx, x, 1e-12);
    EXPECT_NEAR(di.m12 * mx + di.m22 * my + di.dy, y, 1e-12);
    const XFormD dz = XFormD::Inverse(XFormD{0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(std::isfinite(dz.m11) && dz.m11 == 0.0);
}

TEST(XFormOps, RotationScaleShearEditing)
{
    XForm r;
    XForm::SetRotation(r, kPi / 2);
    ExpectNear(r.Map({1.0f, 0.0f}), {0.0f, -1.0f}); // clockwise in y-up space

    XForm a = XForm::FromTranslation({1.0f, 0.0f});
    XForm::Rotate(a, kPi / 2); // applied after the translation
    ExpectNear(a.Map({0.0f, 0.0f}), {0.0f, -1.0f});

    XForm s = XForm::FromTranslation({1.0f, 1.0f});
    // Because the scale comes last it also multiplies the translation, so (1, 1) becomes (2, 3).
    XForm::ScaleXY(s, 2.0f, 3.0f); // applied after the translation
    EXPECT_EQ(s.Map({0.0f, 0.0f}), Point2(2.0f, 3.0f));
    XForm::ScaleUniform(s, 0.5f);
    EXPECT_EQ(s, XForm(1.0f, 0, 0, 1.5f, 1.0f, 1.5f));

    XForm h;
    // The first factor goes to m21 and the second to m12, so x' = x + 0.5y and y' = 0.25x + y.
    XForm::SetShearXY(h, 0.5f, 0.25f);
    EXPECT_EQ(h, XForm(1, 0.25f, 0.5f, 1, 0, 0));
    // SetTranslation replaces the offset whereas Translate adds to it: (2, 3) + (1, 1) = (3, 4).
    XForm::SetTranslation(h, {2, 3});
    XForm::Translate(h, {1, 1});
    EXPECT_EQ(h.dx, 3.0f);
    EXPECT_EQ(h.dy, 4.0f);
}

TEST(XFormOps, Decompose)
{
    struct Case { XForm x; float rot; Point2 scale; float shear; };
    XForm rs;
    XForm::SetRotation(rs, 0.3f);
    XForm::ScaleXY(rs, 2.0f, 2.0f);
    rs.dx = 5.0f;
    // Scale is the length of each matrix row, and shear is the angle between the rows less a right
    // angle. For rows (1, 0) and (1, 1) that gives lengths 1 and sqrt(2) and a shear of 45 - 90 =
    // -45 degrees. A mirror appears as a negative y scale, not as a half turn.
    const Case cases[] = {
        {{1, 0, 0, -1, 0, 0}, 0.0f, {1.0f, -1.0f}, 0.0f},
        {rs, 0.3f, {2.0f, 2.0f}, 0.0f},
        {{1, 0, 1, 1, 0, 0}, std::atan2(1.0f, 1.0f), {1.0f, std::sqrt(2.0f)}, kPi / 4 - kPi / 2},
        {{0, 0, 0, 0, 0, 0}, 0.0f, {0.0f, 0.0f}, 0.0f}, // no NaN from empty rows
        {{2, 0, 0, 2, 0, 0}, 0.0f, {2.0f, 2.0f}, 0.0f},
    };
    for (const Case &c : cases) {
        // Starting at -9 shows that both outputs are written even for the all-zero matrix.
        float rot = -9, shear = -9;
        Point2 t, sc;
        XForm::Decompose(c.x, rot, t, sc, shear);
        EXPECT_NEAR(rot, c.rot, 1e-5f);
        ExpectNear(sc, c.scale);
        EXPECT_NEAR(shear, c.shear, 1e-5f);
        EXPECT_EQ(t, Point2(c.x.dx, c.x.dy));
    }
}

TEST(XFormOps, IdentityIsBitExact)
{
    EXPECT_TRUE(XForm::IsIdentity(XForm()));
    EXPECT_TRUE(XForm::IsIdentity(XForm::Identity));
    // -0.0f equals 0.0f in an ordinary comparison, so this passes only if the bits themselves are
    // compared.
    EXPECT_FALSE(XForm::IsIdentity(XForm(1, -0.0f, 0, 1, 0, 0)));
    EXPECT_FALSE(XForm::IsIdentity(XForm::FromTranslation({0, 1e-30f})));
    EXPECT_TRUE(XForm::IsLinearIdentity(XForm::FromTranslation({3, 4})));
    EXPECT_FALSE(XForm::IsLinearIdentity(XForm(1, 0, -0.0f, 1, 0, 0)));
}

TEST(XFormOps, QTransformBridge)
{
    const XForm a(1.5f, 0.3f, -0.7f, 0.9f, 4.0f, -2.0f);
    const QTransform q(0.2, -1.1, 0.8, 0.4, -3.0, 7.0);
    const QTransform qa = XForm::ToQTransform(a);
    // Widening a float to double and narrowing it again loses nothing, so the round trip can be
    // checked exactly.
    EXPECT_EQ(XForm::FromQTransform(qa), a);
    const QPointF p(1.0, 2.0);
    const QPointF viaQt = q.map(qa.map(p));
    const QPointF viaMul = XForm::MulQTransform(a, q).map(p);
    EXPECT_NEAR(viaMul.x(), viaQt.x(), 1e-4);
    EXPECT_NEAR(viaMul.y(), viaQt.y(), 1e-4);
    // Projective terms are dropped.
    const QTransform proj(1, 0, 0.5, 0, 1, 0, 2, 3, 1);
    // QTransform takes its nine values row by row, so 0.5 is m13, which has no place in XForm, and
    // 2 and 3 are the translation.
    EXPECT_EQ(XForm::FromQTransform(proj), XForm(1, 0, 0, 1, 2, 3));
}

TEST(XForm3dOps, RotationOrderAndComposition)
{
    XForm3d a = XForm3d::FromTranslation({1, 2, 3});
    const XForm3d before = a;
    XForm3d::RotateDegrees(a, {0, 0, 0});
    // The bytes are compared because == would not notice a 0 that had turned into -0; zero angles
    // must leave the matrix untouched.
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);

    XForm3d rx;
    XForm3d::RotateDegrees(rx, {90, 0, 0});
    const Point3 p = XForm3d::Map(rx, {0, 1, 0});
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 0, 1e-6f);
    EXPECT_NEAR(p.z, -1, 1e-6f);

    // x first, then y: (0,1,0) -> (0,0,-1) -> (1,0,0); the other order would give (0,0,-1).
    XForm3d xy;
    XForm3d::RotateDegrees(xy, {90, 90, 0});
    const Point3 q = XForm3d::Map(xy, {0, 1, 0});
    EXPECT_NEAR(q.x, 1, 1e-6f);
    EXPECT_NEAR(q.y, 0, 1e-6f);
    EXPECT_NEAR(q.z, 0, 1e-6f);

    XForm3d z;
    XForm3d::RotateDegrees(z, {0, 0, 90});
    const Point3 zr = XForm3d::Map(z, {1, 0, 0});
    EXPECT_NEAR(zr.y, -1, 1e-6f); // same sense as the 2-D rotation

    const XForm3d ts = XForm3d::Multiply(XForm3d::FromTranslation({1, 2, 3}), XForm3d::FromScale(2));
    EXPECT_EQ(XForm3d::Map(ts, {0, 0, 0}), Point3(2, 4, 6));
    const XForm3d st = XForm3d::Multiply(XForm3d::FromScale(2), XForm3d::FromTranslation({1, 2, 3}));
    EXPECT_EQ(XForm3d::Map(st, {0, 0, 0}), Point3(1, 2, 3));

    XForm3d sc = XForm3d::FromTranslation({1, 1, 1});
    // The scale is applied after the translation, so (1, 1, 1) first moves to (2, 2, 2) and then
    // becomes (4, 6, 8).
    XForm3d::Scale(sc, {2, 3, 4});
    EXPECT_EQ(XForm3d::Map(sc, {1, 1, 1}), Point3(4, 6, 8));
    EXPECT_TRUE(XForm3d::Identity == XForm3d());
}
