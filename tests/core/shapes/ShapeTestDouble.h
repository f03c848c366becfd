/*
 * Gives tests a concrete shape whose bounds follow from one rectangle and the current transform,
 * so expected values can be worked out by hand. The overrides pass on to the base class where its
 * behaviour matters, and the counters show how often the base protocol called back.
 */
#pragma once

#include "core/shapes/Shape.h"

// A minimal kind for exercising the base protocol: a local rectangle mapped by the full
// transform, with counters for the refreshes and notifications it sees.
class ProbeShape : public Shape
{
public:
    int Type() const override { return typeId; }
    PathShape *OutlinePath() override { return nullptr; }
    bool IsClosed() override { return true; }
    Shape *Clone() const override
    {
        // The counters start again at zero in the copy, which the caller owns.
        auto *c = new ProbeShape;
        c->CopyBaseFrom(*this);
        c->local = local;
        return c;
    }
    void UpdateBounds() override
    {
        ++boundsUpdates;
        const XForm t = FullTransform();
        Rect2::SetFromCorners(bounds, t.Map({local.x, local.y}), t.Map({local.Right(), local.Top()}));
        controlBounds = bounds;
    }
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool, bool) override
    {
        const XForm t = XForm::Multiply(FullTransform(), extra);
        const Point2 a = t.Map({local.x, local.y});
        const Point2 b = t.Map({local.Right(), local.Top()});
        // The first shape sets the rectangle and raises the flag; later ones only widen it, so an
        // unset rectangle is not merged in.
        if (!found) {
            rect = Rect2::FromCorners(a, b);
            found = true;
        } else {
            Rect2::Include(rect, a);
            Rect2::Include(rect, b);
        }
    }
    void FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) override {}
    void NotifyOwner() override
    {
        ++notifications;
        Shape::NotifyOwner();
    }

    int typeId = Type_Path;
    Rect2 local{0, 0, 10, 10};
    int boundsUpdates = 0;
    int notifications = 0;
};
