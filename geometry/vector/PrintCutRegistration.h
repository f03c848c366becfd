#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <functional>

class DeviceProfile;
class Project;
class QPainter;
class QTransform;
class Shape;

// Two registration targets of print and cut: each pairs a target's centre in the design
// with the laser position measured on the printed mark.
class PrintCutRegistration
{
public:
    // Reads the laser's current position; false when the machine could not tell. The
    // protocol supplies it.
    using PositionQuery = std::function<bool(Point2 &)>;

    PrintCutRegistration() { Clear(); }
    void Clear();

    // device: the current profile (its process offset), may be null.
    void SetFirstTarget(Shape *shape, const PositionQuery &position, const DeviceProfile *device);
    void SetSecondTarget(Shape *shape, const PositionQuery &position, const DeviceProfile *device);
    // Re-checks both pairs after the design changed; true when a valid pair was lost (both
    // flags are then clear and the caller resets print and cut).
    bool Validate(const Project *project);
    void Paint(QPainter &painter, const QTransform &view) const;

    Shape *firstTarget = nullptr;  // not owned
    Rect2 firstBounds;
    Point2 firstCenter;
    Point2 firstActual;
    bool firstValid = false;
    Shape *secondTarget = nullptr; // not owned
    Rect2 secondBounds;
    Point2 secondCenter;
    Point2 secondActual;
    bool secondValid = false;
    bool alignScaled = false;
    bool alignUnscaled = false;

private:
    static bool Read(Shape *shape, const PositionQuery &position, const DeviceProfile *device,
                     Rect2 &bounds, Point2 &centre, Point2 &actual);
};
