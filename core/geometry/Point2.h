/*
 * Small value types for 2D vectors in float and double, and a float triple. Arithmetic is plain
 * and unchecked, while the length functions snap tiny vectors to exactly 0. Normalising relies on
 * that zero to decide whether to divide, so the length thresholds also settle which vectors can be
 * given unit length. Widening to double is explicit and narrowing needs a named call, so precision
 * never changes silently between the two vector types.
 */
#pragma once

// Value records of design space: millimetres, y up.
//
// Lengths treat tiny vectors as zero (float: squared length below 1e-11, double: below
// 1e-21); normalising a vector shorter than the threshold leaves it unchanged. NaN
// coordinates pass through the arithmetic: a NaN vector has a NaN length and is not
// normalised.

#include <cmath>

// A forward declaration is enough for the operator below and spares every includer the Qt header.
class QDebug;

struct Point2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Point2() = default;
    constexpr Point2(float px, float py) : x(px), y(py) {}

    constexpr Point2 operator+(const Point2 &o) const { return {x + o.x, y + o.y}; }
    constexpr Point2 operator-(const Point2 &o) const { return {x - o.x, y - o.y}; }
    constexpr Point2 operator-() const { return {-x, -y}; }
    constexpr Point2 operator*(float s) const { return {x * s, y * s}; }
    // A zero divisor is not caught: the result is infinite or NaN.
    constexpr Point2 operator/(float s) const { return {x / s, y / s}; }
    Point2 &operator+=(const Point2 &o) { x += o.x; y += o.y; return *this; }
    Point2 &operator-=(const Point2 &o) { x -= o.x; y -= o.y; return *this; }
    Point2 &operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison, so a point with a NaN coordinate differs even from itself. NearlyEqual is
    // the tolerant form.
    constexpr bool operator==(const Point2 &o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point2 &o) const { return !(*this == o); }

    static constexpr float Dot(const Point2 &a, const Point2 &b) { return a.x * b.x + a.y * b.y; }
    // Positive when b lies counter-clockwise from a with y up: (1, 0) and (0, 1) give 1.
    static constexpr float Cross(const Point2 &a, const Point2 &b) { return a.x * b.y - a.y * b.x; }
    // Has no threshold, unlike Length: a vector that Length calls 0 can still have a positive
    // square here.
    static constexpr float LengthSquared(const Point2 &v) { return v.x * v.x + v.y * v.y; }

    // 0 when the float square is below 1e-11 (compared in double), else its root.
    static float Length(const Point2 &v)
    {
        const float s = v.x * v.x + v.y * v.y;
        // The cut-off is a length of about 3.16e-6: (3e-6, 0) measures 0, (4e-6, 0) measures 4e-6.
        if (double(s) < 1e-11)
            return 0.0f;
        return std::sqrt(s);
    }

    static void Normalize(Point2 &v)
    {
        const float l = Length(v);
        // Length gives either 0 or at least about 3e-6, so this only separates zero from the rest.
        // NaN fails it too, leaving v as it was.
        if (l > 1e-9f) {
            const float r = 1.0f / l;
            v.x *= r;
            v.y *= r;
        }
    }

    static Point2 Normalized(const Point2 &v)
    {
        Point2 c = v;
        Normalize(c);
        return c;
    }

    // A vector of length len in v's direction; a vector too short to normalise is just scaled.
    static Point2 ScaledTo(const Point2 &v, float len)
    {
        const float l = Length(v);
        // For (3, 4) and len 10, f = 10 / 5 and the result is (6, 8). For the too short (1e-6, 0)
        // it is (1e-5, 0), not a vector of length 10.
        const float f = (l > 1e-9f ? 1.0f / l : 1.0f) * len;
        return {v.x * f, v.y * f};
    }

    // Tests each axis on its own, so points up to about 1.4e-4 apart diagonally can match.
    // Nearness does not chain: a near b and b near c do not make a near c.
    static bool NearlyEqual(const Point2 &a, const Point2 &b)
    {
        return std::fabs(b.x - a.x) < 1e-4f && std::fabs(b.y - a.y) < 1e-4f;
    }

    static constexpr Point2 Lerp(const Point2 &a, const Point2 &b, float t)
    {
        // t is not clamped; values outside [0, 1] extrapolate along the line.
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};

constexpr Point2 operator*(float s, const Point2 &p) { return {p.x * s, p.y * s}; }

// Writes "Point2(1.5, 2)".
QDebug operator<<(QDebug dbg, const Point2 &p);

// Double counterpart of Point2, whose length and normalising helpers are the free functions below.
struct Point2D
{
    double x = 0.0;
    double y = 0.0;

    constexpr Point2D() = default;
    constexpr Point2D(double px, double py) : x(px), y(py) {}
    constexpr explicit Point2D(const Point2 &p) : x(p.x), y(p.y) {}

    constexpr Point2D operator+(const Point2D &o) const { return {x + o.x, y + o.y}; }
    constexpr Point2D operator-(const Point2D &o) const { return {x - o.x, y - o.y}; }
    constexpr Point2D operator-() const { return {-x, -y}; }
    constexpr Point2D operator*(double s) const { return {x * s, y * s}; }
    constexpr Point2D operator/(double s) const { return {x / s, y / s}; }
    Point2D &operator+=(const Point2D &o) { x += o.x; y += o.y; return *this; }
    Point2D &operator-=(const Point2D &o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Point2D &o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point2D &o) const { return !(*this == o); }
    // Rounds to float, so converting back need not restore the same value.
    constexpr Point2 ToPoint2() const { return {float(x), float(y)}; }

    static constexpr double Dot(const Point2D &a, const Point2D &b) { return a.x * b.x + a.y * b.y; }
    static constexpr double Cross(const Point2D &a, const Point2D &b) { return a.x * b.y - a.y * b.x; }
};

// 0 when the squared length is below 1e-21, else its root.
inline double LengthD(const Point2D &v)
{
    const double s = v.x * v.x + v.y * v.y;
    if (s < 1e-21)
        return 0.0;
    return std::sqrt(s);
}

inline void NormalizeD(Point2D &v)
{
    const double l = LengthD(v);
    // LengthD gives 0 or at least about 3e-11, so this bound and the 1e-13 in NormalizedD make the
    // same choice.
    if (l > 1e-21) {
        const double r = 1.0 / l;
        v.x *= r;
        v.y *= r;
    }
}

inline Point2D NormalizedD(const Point2D &v)
{
    const double l = LengthD(v);
    if (l > 1e-13) {
        const double r = 1.0 / l;
        return {v.x * r, v.y * r};
    }
    return v;
}

// Plain triple with exact comparison; SolveCubicUnit also uses it to return its three root slots.
struct Point3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Point3() = default;
    constexpr Point3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    constexpr Point3 operator+(const Point3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Point3 operator-(const Point3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Point3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Point3 &o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Point3 &o) const { return !(*this == o); }
};
