#pragma once

// Value records of design space: millimetres, y up.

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
    constexpr Point2 operator/(float s) const { return {x / s, y / s}; }
    Point2 &operator+=(const Point2 &o) { x += o.x; y += o.y; return *this; }
    Point2 &operator-=(const Point2 &o) { x -= o.x; y -= o.y; return *this; }
    Point2 &operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Point2 &o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Point2 &o) const { return !(*this == o); }
};

struct Point2D
{
    double x = 0.0;
    double y = 0.0;

    constexpr Point2D() = default;
    constexpr Point2D(double px, double py) : x(px), y(py) {}
    constexpr explicit Point2D(const Point2 &p) : x(p.x), y(p.y) {}

    constexpr Point2D operator+(const Point2D &o) const { return {x + o.x, y + o.y}; }
    constexpr Point2D operator-(const Point2D &o) const { return {x - o.x, y - o.y}; }
    constexpr Point2D operator*(double s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Point2D &o) const { return x == o.x && y == o.y; }
    constexpr Point2 ToPoint2() const { return {float(x), float(y)}; }
};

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
};
