/*
 * Pairs two design targets with the laser positions measured on their printed marks, and tracks
 * whether those pairs still hold. Both setters go through one shared reading step. The second
 * setter also measures its distance to the stored first pair, so the first target has to be set
 * before it. Validate compares the stored centres with the live shapes after edits, while Paint
 * draws from the stored centres and bounds without touching the shapes.
 */
#include "geometry/vector/PrintCutRegistration.h"

#include "core/device/DeviceProfile.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/Shape.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>

void PrintCutRegistration::Clear()
{
    firstTarget = secondTarget = nullptr;
    firstBounds = secondBounds = Rect2();
    firstCenter = secondCenter = firstActual = secondActual = Point2(0, 0);
    firstValid = secondValid = alignScaled = alignUnscaled = false;
}

// bounds and centre are written even when the result is false, so a caller must go by the return
// value. The position is not queried without a shape, and actual then keeps its earlier value.
bool PrintCutRegistration::Read(Shape *shape, const PositionQuery &position,
                                const DeviceProfile *device, Rect2 &bounds, Point2 &centre,
                                Point2 &actual)
{
    bounds = shape ? shape->Bounds() : Rect2();
    centre = bounds.Centre();
    bool ok = shape && position && position(actual);
    // The process offset is taken out of the reading, so a reading of (105, 52) with an offset of
    // (5, 2) is stored as (100, 50).
    if (ok && device && device->EnableProcessOffset)
        actual = actual - Point2(device->ProcessOffsetX, device->ProcessOffsetY);
    // A target or a reading without a finite position cannot register anything.
    auto finite = [](const Point2 &p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    return ok && finite(centre) && finite(actual);
}

void PrintCutRegistration::SetFirstTarget(Shape *shape, const PositionQuery &position,
                                          const DeviceProfile *device)
{
    firstTarget = shape;
    firstValid = Read(shape, position, device, firstBounds, firstCenter, firstActual);
    qCDebug(lcKerfXpert) << "1st Target:" << firstCenter.x << firstCenter.y << "1st Actual:"
             << firstActual.x << firstActual.y << "1st Valid:" << firstValid;
}

void PrintCutRegistration::SetSecondTarget(Shape *shape, const PositionQuery &position,
                                           const DeviceProfile *device)
{
    secondTarget = shape;
    const bool ok = Read(shape, position, device, secondBounds, secondCenter, secondActual);
    qCDebug(lcKerfXpert) << "2nd Target:" << secondCenter.x << secondCenter.y << "2nd Actual:"
             << secondActual.x << secondActual.y << "2nd Valid:" << ok;
    // Stays false on the early returns below, although the new target, bounds and points are
    // already stored.
    secondValid = false;
    if (!ok)
        return;
    const float target = Point2::Length(firstCenter - secondCenter);
    const float actual = Point2::Length(firstActual - secondActual);
    qCDebug(lcKerfXpert) << "target dist:" << target << "actual dist:" << actual;
    // Both separations must reach 1, in the design and on the machine: centres at (10, 10) and
    // (10.5, 10) are 0.5 apart and rejected. The negated tests also reject a distance that is NaN.
    if (!(target >= 1.0f) || !(actual >= 1.0f)) {
        qCDebug(lcKerfXpert) << " -- Not enough separation - aborted";
        return;
    }
    secondValid = true;
}

bool PrintCutRegistration::Validate(const Project *project)
{
    const bool oldFirst = firstValid, oldSecond = secondValid;
    // Membership is tested before the pointers are used below, because the targets are not owned
    // and may have left the project.
    if (firstValid)
        firstValid = project && project->ContainsShape(firstTarget);
    // The second pair was measured against the first, so it falls with it.
    if (secondValid)
        secondValid = firstValid && project && project->ContainsShape(secondTarget);
    if (firstValid && secondValid) {
        const Point2 c1 = firstTarget->Bounds().Centre();
        // Exact comparison works because the stored centre came from the same Bounds().Centre()
        // call: an untouched shape gives the same floats, and the smallest move counts. Resizing a
        // target about its centre passes.
        if (c1.x != firstCenter.x || c1.y != firstCenter.y) {
            firstValid = secondValid = false;
        } else {
            const Point2 c2 = secondTarget->Bounds().Centre();
            secondValid = c2.x == secondCenter.x && c2.y == secondCenter.y;
        }
    }
    // Reacts to the change from valid to invalid, not to the state itself. If just the second
    // target moved, both flags are cleared and the result is true; the next call finds nothing
    // left to lose and returns false.
    if ((oldFirst && !firstValid) || (oldSecond && !secondValid)) {
        qCDebug(lcKerfXpert) << "validate reset";
        firstValid = secondValid = false;
        return true;
    }
    return false;
}

void PrintCutRegistration::Paint(QPainter &painter, const QTransform &view) const
{
    if (!firstValid && !secondValid)
        return;
    auto circle = [&](const Point2 &centre, const Rect2 &bounds, const QColor &colour) {
        const QPointF c = view.map(QPointF(centre.x, centre.y));
        const QRectF screen = view.mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height));
        // Half the longer side of the mapped bounds, so a target of 40 x 20 on screen gets a
        // radius of 20.
        const double r = std::max(screen.width(), screen.height()) * 0.5;
        painter.setPen(QPen(colour, 5));
        painter.drawEllipse(c, r, r);
    };
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (firstValid)
        circle(firstCenter, firstBounds, Qt::red);
    if (secondValid)
        circle(secondCenter, secondBounds, Qt::blue);
    // Drawn over the red and blue circles with the same geometry, so this colour covers them.
    // Scaled alignment wins if both flags are set.
    if (firstValid && secondValid && (alignScaled || alignUnscaled)) {
        const QColor c = alignScaled ? QColor(Qt::green) : QColor(Qt::cyan);
        circle(firstCenter, firstBounds, c);
        circle(secondCenter, secondBounds, c);
    }
    painter.restore();
}
