#pragma once

#include "core/geometry/Point2.h"

class QTransform;

// Row-vector affine transform: (x, y) -> (m11*x + m21*y + dx, m12*x + m22*y + dy).
// A x B applies A first; a shape's document transform is own x parent.
// Inverting a singular transform never divides by zero: a determinant smaller than 1e-10
// in magnitude is taken as +-1e-10, giving large but finite values.
struct XForm
{
    float m11 = 1.0f, m12 = 0.0f, m21 = 0.0f, m22 = 1.0f, dx = 0.0f, dy = 0.0f;

    constexpr XForm() = default;
    constexpr XForm(float a, float b, float c, float d, float tx, float ty)
        : m11(a), m12(b), m21(c), m22(d), dx(tx), dy(ty) {}

    // The shared identity; IsIdentity compares against it bit for bit.
    static const XForm Identity;

    constexpr Point2 Map(const Point2 &p) const
    {
        return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy};
    }
    // The linear part only (directions, handle offsets).
    constexpr Point2 MapVector(const Point2 &v) const
    {
        return {m11 * v.x + m21 * v.y, m12 * v.x + m22 * v.y};
    }
    constexpr float Determinant() const { return m11 * m22 - m12 * m21; }

    static XForm Multiply(const XForm &a, const XForm &b);
    static XForm Inverse(const XForm &a);
    // rotation in radians; a mirror shows as a negative scale.y; shear 0 for perpendicular rows.
    static void Decompose(const XForm &a, float &rotation, Point2 &translation, Point2 &scale,
                          float &shear);

    static constexpr XForm FromTranslation(const Point2 &p) { return {1, 0, 0, 1, p.x, p.y}; }
    static constexpr XForm FromScale(float s) { return {s, 0, 0, s, 0, 0}; }

    // Linear part := (cos, -sin, sin, cos); positive angles turn clockwise in y-up space.
    static void SetRotation(XForm &a, float theta);
    // a := a x R: rotation about the origin applied after a.
    static void Rotate(XForm &a, float theta);
    static void Scale(XForm &a, const Point2 &s) { ScaleXY(a, s.x, s.y); }
    static void ScaleXY(XForm &a, float sx, float sy)
    {
        a.m11 *= sx;
        a.m21 *= sx;
        a.dx *= sx;
        a.m12 *= sy;
        a.m22 *= sy;
        a.dy *= sy;
    }
    static void ScaleUniform(XForm &a, float s) { ScaleXY(a, s, s); }
    static void SetShear(XForm &a, const Point2 &s) { SetShearXY(a, s.x, s.y); }
    static void SetShearXY(XForm &a, float shx, float shy)
    {
        a.m21 = shx;
        a.m12 = shy;
    }
    static void SetTranslation(XForm &a, const Point2 &p)
    {
        a.dx = p.x;
        a.dy = p.y;
    }
    static void Translate(XForm &a, const Point2 &p)
    {
        a.dx += p.x;
        a.dy += p.y;
    }

    static bool IsIdentity(const XForm &a);
    static bool IsLinearIdentity(const XForm &a);

    // Bridges to Qt's transform, header-only so the kit needs no Qt Gui: they compile
    // wherever <QTransform> is included.
    template <class Q>
    static XForm FromQTransform(const Q &q)
    {
        return {float(q.m11()), float(q.m12()), float(q.m21()), float(q.m22()), float(q.dx()),
                float(q.dy())};
    }
    template <class Q = QTransform>
    static Q ToQTransform(const XForm &a)
    {
        return Q(a.m11, a.m12, a.m21, a.m22, a.dx, a.dy);
    }
    template <class Q>
    static Q MulQTransform(const XForm &a, const Q &q)
    {
        return ToQTransform<Q>(Multiply(a, FromQTransform(q)));
    }

    XForm operator*(const XForm &b) const { return Multiply(*this, b); }
    // Exact field comparison (-0.0 equals 0.0 here; IsIdentity is stricter).
    constexpr bool operator==(const XForm &o) const
    {
        return m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && dx == o.dx
               && dy == o.dy;
    }
    constexpr bool operator!=(const XForm &o) const { return !(*this == o); }
};

inline constexpr XForm XForm::Identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

struct XFormD
{
    double m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0, dx = 0.0, dy = 0.0;

    static XFormD Inverse(const XFormD &a);
};

// 3x3 matrix row by row (m0..m8), then the translation. Maps (x, y, z) to
// (x*m0 + y*m3 + z*m6 + tx, x*m1 + y*m4 + z*m7 + ty, x*m2 + y*m5 + z*m8 + tz).
struct XForm3d
{
    float m0 = 1, m1 = 0, m2 = 0;
    float m3 = 0, m4 = 1, m5 = 0;
    float m6 = 0, m7 = 0, m8 = 1;
    float tx = 0.0f, ty = 0.0f, tz = 0.0f;

    static const XForm3d Identity;

    static XForm3d FromTranslation(const Point3 &t)
    {
        XForm3d x;
        x.tx = t.x;
        x.ty = t.y;
        x.tz = t.z;
        return x;
    }
    static XForm3d FromScale(float s)
    {
        XForm3d x;
        x.m0 = x.m4 = x.m8 = s;
        return x;
    }
    static XForm3d Multiply(const XForm3d &a, const XForm3d &b);
    static constexpr Point3 Map(const XForm3d &a, const Point3 &p)
    {
        return {p.x * a.m0 + p.y * a.m3 + p.z * a.m6 + a.tx,
                p.x * a.m1 + p.y * a.m4 + p.z * a.m7 + a.ty,
                p.x * a.m2 + p.y * a.m5 + p.z * a.m8 + a.tz};
    }
    static void Scale(XForm3d &a, const Point3 &s);
    // Angles in degrees: x, then y, then z, each applied after what came before; zero angles skip.
    static void RotateDegrees(XForm3d &a, const Point3 &angles);

    bool operator==(const XForm3d &o) const;
};

inline const XForm3d XForm3d::Identity{};
