#pragma once

#include <QString>
#include <QVector>

#include <memory>

class ArrayShape;
class CutSetting;
class PathShape;
class ProgressSink;
class Shape;
class UndoStack;

enum BooleanOp {
    Boolean_Difference = 0,   // subject minus clip
    Boolean_Intersection = 1,
    Boolean_Union = 2,
    Boolean_Xor = 3,          // exclusive or
};

// Combines a subject and a clip shape into new line paths through the polygon library, on
// coordinates scaled by 4096. Neither operand changes; the result is a group of paths, one
// path or nothing, and belongs to whoever takes it.
class BooleanBuilder
{
public:
    BooleanBuilder();
    ~BooleanBuilder();
    BooleanBuilder(const BooleanBuilder &) = delete;
    BooleanBuilder &operator=(const BooleanBuilder &) = delete;

    static QString UndoName();   // the undo group of the boolean action
    static QString ImportName(); // the name the result is imported under

    // Any op other than the four is a difference. False, with error set and no result, when
    // an operand is missing or its coordinates are beyond the polygon library's range.
    // True with no result where the answer is empty (say, disjoint shapes intersected).
    bool Run(int op, bool coarse, bool fitArcs);
    std::unique_ptr<Shape> TakeResult();
    // The boolean action's step: in one undo group UndoName() imports the result under
    // ImportName() (into array when given), deletes the selected shapes and selects the
    // result. False, pushing nothing, without a result or (error set) when an operand is
    // locked.
    bool Commit(UndoStack &stack, const QVector<Shape *> &selected, ArrayShape *array = nullptr);
    // The boolean command: op on the first two shapes of selection, committed (into the
    // array ResultArray gives) with every selected shape removed. False, pushing nothing,
    // without a result; error says why where there is a reason to tell.
    bool CombineSelection(UndoStack &stack, const QVector<Shape *> &selection, int op);
    // The array a result of op on subject and clip belongs to: their common one, else the
    // one of whichever has one; of two different ones the subject's for op 0 only (any op
    // above 3, though run as a difference, keeps none).
    static ArrayShape *ResultArray(const Shape *subject, const Shape *clip, int op);

    Shape *subject = nullptr;         // not owned
    Shape *clip = nullptr;            // not owned
    ProgressSink *progress = nullptr; // not owned; only the nesting builds read its cancel
    QString error;

    // Solution points closer than this on both axes to the previous one are merged.
    static constexpr float kMergeDistance = 0.0125f;
    static constexpr double kScale = 4096.0;

private:
    void Prepare();
    void Clear();
    void CountLayer(const PathShape *path);
    int OutputLayer() const;

    QVector<Shape *> subjectPaths; // owned flattened copies
    QVector<Shape *> clipPaths;    // owned flattened copies
    std::unique_ptr<Shape> result;
    bool coarse = false;
    bool fitArcs = false;
    QVector<int> layerCounts;
};
