#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "core/shapes/PathBounds.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoSelectionBounds.h"

#include <QVector>

#include <map>
#include <set>
#include <utility>

class ArrayShape;
class Shape;

// Scales shapes about a centre. Axis-aligned ellipses, rectangles and polygons (and texts,
// under a uniform scale) change their own size instead of their transform's scale; a flip
// of all the sources of an array mirrors its layout too. The paths' bounds are kept for the
// undo and for the redo, as with rotations.
class UndoScaleShapes : public UndoNode
{
public:
    UndoScaleShapes(const QVector<Shape *> &shapes, float sx, float sy, const Point2 &centre);
    UndoScaleShapes(Shape *shape, float sx, float sy);
    ~UndoScaleShapes() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    float sx, sy;
    Point2 centre;
    QVector<Shape *> shapes;
    QVector<XForm> keptXForms;
    QVector<KeptBounds> keptBounds;
    QVector<KeptBounds> doneBounds; // taken by the undo, for the redo
    QVector<std::pair<float, float>> keptSizes;
    QVector<QVector<Point2>> keptTabs;
    QVector<bool> resized;
    bool mirrorX = false;
    bool mirrorY = false;
    bool mirror = false;
    std::map<ArrayShape *, std::set<Shape *>> arrayMembers;
    KeptSelectionBounds selectionBefore, selectionAfter;
    bool sharesOut = false; // done in threads (undo_threads::SharesOut)

private:
    void SetFlags();
    bool Uniform() const;
    bool Processed(const Shape *s) const;
    void MirrorArrays();
};
