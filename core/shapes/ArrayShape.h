#pragma once

#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/Shape.h"

#include <QVector>

#include <vector>

// Repeats its sources over a grid of cell transforms without copying them. The sources stay
// ordinary shapes of the document; the array never owns them. The first cell is the
// sources' own place.
class ArrayShape : public Shape
{
public:
    ArrayShape();
    // Deletes the copies the builder still holds; the sources are not touched: release
    // them (ReleaseSources) before deleting.
    ~ArrayShape() override;

    int Type() const override { return Type_Array; }
    PathShape *OutlinePath() override { return nullptr; }
    bool IsClosed() override;
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    bool HitTestRect(const Rect2 &, bool) override { return false; }
    bool HitTestPoint(const Point2 &, float, PathShape **, bool) override { return false; }
    void FindSnapPoints(const Point2 &, float, QVector<SnapPoint> &, int) override {}
    bool IsHidden() const override { return true; }
    bool IsOutputEnabled() const override;
    void MarkChanged() override {}
    void ClearChanged() override {}
    bool IsClosedArea() override { return false; }
    void NotifyOwner() override;

    bool HasSource(const Shape *shape) const { return sources.contains(const_cast<Shape *>(shape)); }
    // A shape whose bounds would depend on this array (the array itself, a group or array
    // holding it) is refused: the bounds and notifications would never end.
    void AddSource(Shape *shape, bool notify, bool carriedAlong);
    void AddSources(const QVector<Shape *> &shapes);
    void ClaimSources();
    void ReleaseSources();
    // Answers whether sources remain.
    bool RemoveSource(Shape *shape, bool notify);
    bool ReplaceSource(Shape *oldShape, Shape *newShape, bool notify);
    // Whether shape can be a source without a cycle through this array.
    bool CanRepeat(const Shape *shape) const;

    // Regenerates the cell transforms when they are stale (or always with force).
    void Rebuild(bool force);
    XFormGrid CellTransforms();
    // Real copies for every cell except the first, owned by the caller; empty for an array
    // without sources, with one cell, or one whose grid is refused (builder.LastError()).
    std::vector<Shape *> TakeGeneratedShapes();
    // Base, mirror flags and grid settings, without sources.
    ArrayShape *CloneArray() const;

    QVector<Shape *> sources;               // not owned
    GridArrayBuilder builder;               // grid settings, cells and copies
    bool copiesDirty = true;
    bool selectedSourcesOnly = false;
    bool mirrorX = false;
    bool mirrorY = false;

private:
    void SourcesChanged();
    // A text's followed path or a bitmap's mask, added with the shape as carried along.
    void AddLinkedOf(Shape *shape);
};
