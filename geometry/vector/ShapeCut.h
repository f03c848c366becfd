#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CutSetting;
class PathShape;
class Shape;
class UndoStack;

// Cuts target shapes with one closed cutter and sorts the results into what lies inside and
// what lies outside it. Nothing given is changed; every shape in the lists is new and owned
// by the lists until the caller takes it (the action groups them as "Inside" and "Outside"
// in one undo step named UndoName()).
class ShapeCut
{
public:
    using Owned = std::unique_ptr<Shape>;
    using MaskPair = std::pair<Owned, Owned>; // (bitmap copy, mask to crop it with)

    ShapeCut();
    ~ShapeCut();
    ShapeCut(const ShapeCut &) = delete;
    ShapeCut &operator=(const ShapeCut &) = delete;

    static QString UndoName();

    // The last shape is the cutter: one closed path without breaks. False with error set
    // when the list is too short, a shape has coordinates that are not finite or the
    // cutter does not qualify.
    bool SetShapes(const std::vector<Shape *> &shapes);
    void Run();
    // The cut action's step, in one undo group UndoName(): deletes the given shapes (the
    // cutter included) except targets that gave nothing (a bitmap already cropped or its
    // crop, a locked shape); of a group some of whose leaves gave nothing, only the leaves
    // that were cut go (groups they empty with them). Imports the "Outside" and then the
    // "Inside" group when not empty, crops each cut bitmap with
    // its mask and selects "Outside" ("Inside" when that is all there is). The lists are
    // emptied into the groups. False, pushing nothing, when neither group has a shape.
    bool Commit(UndoStack &stack);

    std::vector<Owned> insideWhole;
    std::vector<Owned> outsideWhole;
    std::vector<Owned> insidePieces;
    std::vector<Owned> outsidePieces;
    std::vector<MaskPair> insideMasks;
    std::vector<MaskPair> outsideMasks;
    QString error;

    // Sets the cut setting of a shape, or of every leaf of a group.
    static void SetCutSettingDeep(Shape *shape, CutSetting *setting);

private:
    size_t Filed() const;
    // Cuts the leaves of a group, appending those that gave something to cut; false when a
    // leaf gave nothing (it stays in the design).
    bool CutGroup(Shape *group, std::vector<Shape *> &cut);
    void CutShape(Shape *target);
    void CutBitmap(Shape *target);
    void CutFills();
    // Joins pieces whose ends meet within 0.005 mm until no pair joins.
    static void JoinPieces(std::vector<Owned> &pieces);
    bool Coincides(PathShape *outline);
    // Files a clone lying wholly inside or outside the cutter (or with no outline); false when
    // the cutter crosses it.
    bool FileWhole(Owned &clone, PathShape *&outline);
    Owned CloneAtTop(Shape *target) const;

    std::vector<Shape *> selected; // the shapes given, cutter last
    std::vector<Shape *> targets;
    std::vector<Shape *> untouched; // top-level targets that went to no list
    std::vector<Shape *> cutLeaves; // cut leaves of the groups in untouched
    std::unique_ptr<PathShape> cutter;
    bool boxCutter = false;
    std::vector<Owned> fillShapes;
};
