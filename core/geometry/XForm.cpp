/*
 * Composes, inverts and takes apart affine transforms in which the left factor of a product acts
 * first. Rotations are built as a matrix of their own and appended through Multiply, so they turn
 * the translation too. The 3D scale multiplies the columns in place, which equals appending a
 * scale matrix. Float and double inverses share one template and differ only in their number type.
 */
#include "core/geometry/XForm.h"


#include <cmath>
#include <cstring>

// The translation of a passes through the linear part of b before b's own is added. Moving by (1,
// 0) and then scaling by 2 gives dx 2; the other order gives dx 1.
XForm XForm::Multiply(const XForm &a, const XForm &b)
{
    return {a.m11 * b.m11 + a.m12 * b.m21,
            a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21,
            a.m21 * b.m12 + a.m22 * b.m22,
            a.dx * b.m11 + a.dy * b.m21 + b.dx,
            a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

namespace {

// Swaps and negates the 2x2 part over its determinant, then sends the negated translation through
// that inverse. Scale 2 with dx 6 has determinant 4 and gives m11 0.5 and dx -3.
template <typename X, typename T>
X InvertAffine(const X &a, T minDet)
{
    T det = a.m11 * a.m22 - a.m12 * a.m21;
    // The sign is kept, so a nearly flat mirror still inverts as a mirror; exactly 0 takes the
    // positive limit.
    if (std::fabs(det) < minDet)
        det = det < 0 ? -minDet : minDet;
    const T r = T(1) / det;
    X o;
    o.m11 = a.m22 * r;
    o.m12 = -a.m12 * r;
    o.m21 = -a.m21 * r;
    o.m22 = a.m11 * r;
    o.dx = (a.m21 * a.dy - a.m22 * a.dx) * r;
    o.dy = (a.m12 * a.dx - a.m11 * a.dy) * r;
    return o;
}

} // namespace

XForm XForm::Inverse(const XForm &a)
{
    return InvertAffine<XForm, float>(a, 1e-10f);
}

XFormD XFormD::Inverse(const XFormD &a)
{
    return InvertAffine<XFormD, double>(a, 1e-10);
}

void XForm::Decompose(const XForm &a, float &rotation, Point2 &translation, Point2 &scale,
                      float &shear)
{
    const float l1 = a.m11 * a.m11 + a.m12 * a.m12;
    const float l2 = a.m21 * a.m21 + a.m22 * a.m22;
    scale.x = std::sqrt(l1);
    scale.y = std::sqrt(l2);
    // Square roots lose the sign, so a mirror is put on y by convention. A flip in x (m11 -1, m22
    // 1) comes out as scale (1, -1) with a rotation of pi.
    if (a.m11 * a.m22 - a.m12 * a.m21 < 0.0f)
        scale.y = -scale.y;
    // Matches SetRotation, which puts the sine in m21 and the cosine in m11; a positive factor
    // common to both cancels.
    rotation = std::atan2(a.m21, a.m11);
    translation = {a.dx, a.dy};
    // A zero row has no angle to the other one: no shear. Rounding can push the cosine
    // just past +-1, which would make acos NaN.
    const float den = std::sqrt(l1 * l2);
    if (den > 0.0f) {
        float c = (a.m11 * a.m21 + a.m12 * a.m22) / den;
        c = std::fmax(-1.0f, std::fmin(1.0f, c));
        // The angle between the rows minus a quarter turn: rows (1, 0) and (1, 1) are 45 degrees
        // apart and give about -0.785.
        shear = std::acos(c) - 1.5707964f;
    } else {
        shear = 0.0f;
    }
}

// Overwrites any scale or shear in the linear part and leaves dx and dy alone.
void XForm::SetRotation(XForm &a, float theta)
{
    const float c = std::cos(theta), s = std::sin(theta);
    a.m11 = c;
    a.m12 = -s;
    a.m21 = s;
    a.m22 = c;
}

// The translation turns as well: (1, 0) rotated by pi/2 ends at about (0, -1).
void XForm::Rotate(XForm &a, float theta)
{
    XForm r;
    SetRotation(r, theta);
    a = Multiply(a, r);
}

bool XForm::IsIdentity(const XForm &a)
{
    return std::memcmp(&a, &Identity, sizeof(XForm)) == 0;
}

bool XForm::IsLinearIdentity(const XForm &a)
{
    // Compares the first four floats, so m11, m12, m21 and m22 must stay the first fields of
    // XForm, in that order.
    return std::memcmp(&a, &Identity, 4 * sizeof(float)) == 0;
}

XForm3d XForm3d::Multiply(const XForm3d &a, const XForm3d &b)
{
    XForm3d o;
    o.m0 = a.m0 * b.m0 + a.m1 * b.m3 + a.m2 * b.m6;
    o.m1 = a.m0 * b.m1 + a.m1 * b.m4 + a.m2 * b.m7;
    o.m2 = a.m0 * b.m2 + a.m1 * b.m5 + a.m2 * b.m8;
    o.m3 = a.m3 * b.m0 + a.m4 * b.m3 + a.m5 * b.m6;
    o.m4 = a.m3 * b.m1 + a.m4 * b.m4 + a.m5 * b.m7;
    o.m5 = a.m3 * b.m2 + a.m4 * b.m5 + a.m5 * b.m8;
    o.m6 = a.m6 * b.m0 + a.m7 * b.m3 + a.m8 * b.m6;
    o.m7 = a.m6 * b.m1 + a.m7 * b.m4 + a.m8 * b.m7;
    o.m8 = a.m6 * b.m2 + a.m7 * b.m5 + a.m8 * b.m8;
    o.tx = a.tx * b.m0 + a.ty * b.m3 + a.tz * b.m6 + b.tx;
    o.ty = a.tx * b.m1 + a.ty * b.m4 + a.tz * b.m7 + b.ty;
    o.tz = a.tx * b.m2 + a.ty * b.m5 + a.tz * b.m8 + b.tz;
    return o;
}

// Each factor scales one column and its translation, that is, one output coordinate.
void XForm3d::Scale(XForm3d &a, const Point3 &s)
{
    a.m0 *= s.x;
    a.m3 *= s.x;
    a.m6 *= s.x;
    a.tx *= s.x;
    a.m1 *= s.y;
    a.m4 *= s.y;
    a.m7 *= s.y;
    a.ty *= s.y;
    a.m2 *= s.z;
    a.m5 *= s.z;
    a.m8 *= s.z;
    a.tz *= s.z;
}

void XForm3d::RotateDegrees(XForm3d &a, const Point3 &angles)
{
    // Per axis, where its rotation puts cos, -sin, sin and cos again.
    struct AxisSlots
    {
        float XForm3d::*cosA, XForm3d::*negSin, XForm3d::*sin, XForm3d::*cosB;
    };
    // For y the -sin slot lies below the diagonal, unlike x and z. This keeps the three turns in
    // the same sense when the axes are cycled x, y, z.
    static const AxisSlots kAxes[3] = {
        {&XForm3d::m4, &XForm3d::m5, &XForm3d::m7, &XForm3d::m8},
        {&XForm3d::m0, &XForm3d::m6, &XForm3d::m2, &XForm3d::m8},
        {&XForm3d::m0, &XForm3d::m1, &XForm3d::m3, &XForm3d::m4},
    };
    const float toRad = 0.017453292f;
    const float degrees[3] = {angles.x, angles.y, angles.z};
    for (int i = 0; i < 3; ++i) {
        if (degrees[i] == 0.0f)
            continue;
        const float r = degrees[i] * toRad, c = std::cos(r), s = std::sin(r);
        const AxisSlots &k = kAxes[i];
        // Starts as the identity, so the coordinate along the rotation axis is carried over
        // unchanged.
        XForm3d m;
        m.*k.cosA = c;
        m.*k.negSin = -s;
        m.*k.sin = s;
        m.*k.cosB = c;
        a = Multiply(a, m);
    }
}

bool XForm3d::operator==(const XForm3d &o) const
{
    return m0 == o.m0 && m1 == o.m1 && m2 == o.m2 && m3 == o.m3 && m4 == o.m4 && m5 == o.m5
           && m6 == o.m6 && m7 == o.m7 && m8 == o.m8 && tx == o.tx && ty == o.ty && tz == o.tz;
}
