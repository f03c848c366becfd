/*
 * Walks along a path's outline and places a moved, optionally turned, clone of the source at each
 * step. Build validates its input, derives the step from the count or the spacing, and fills
 * results. AddPreviewToProject may then show the copies, and Commit takes them back out of the
 * preview before pushing them as an undo step.
 */
#include "geometry/vector/CopyAlongPath.h"

#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathWalker.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeCloner.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/PreviewCopies_p.h"

#include <QCoreApplication>

#include <cmath>

CopyAlongPath::~CopyAlongPath()
{
    ClearCopies();
}

QString CopyAlongPath::UndoName()
{
    return QCoreApplication::translate("CopyAlongPath", "Copy along path",
                                       "undo name for 'Copy along path'");
}

void CopyAlongPath::ClearCopies()
{
    previewcopies::Clear(project, results);
}

void CopyAlongPath::AddPreviewToProject()
{
    previewcopies::Show(project, results);
}

bool CopyAlongPath::Commit(UndoStack &stack)
{
    // Release empties results, so the copies are no longer the builder's when the step receives
    // them, and a second Commit finds nothing to push.
    const QVector<Shape *> copies = previewcopies::Release(project, results, false);
    if (copies.isEmpty())
        return false;
    stack.Push(new UndoImportShape(copies, UndoName(), nullptr));
    return true;
}

bool CopyAlongPath::Build()
{
    ClearCopies();
    error.clear();
    PathShape *outline = path ? path->OutlinePath() : nullptr;
    if (!source || !outline || outline->prims.isEmpty()) {
        error = QCoreApplication::translate("CopyAlongPath", "Select a shape to copy and a path to copy it along.");
        return false;
    }
    if (!HasFiniteCoordinates(source) || !HasFiniteCoordinates(path)) {
        error = QCoreApplication::translate("CopyAlongPath", "The shape to copy or the path has invalid coordinates.");
        return false;
    }
    const float length = float(outline->Length());
    // The negated comparison also rejects NaN, which would pass a plain length <= 0 test.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        error = QCoreApplication::translate("CopyAlongPath", "The path has no length.");
        return false;
    }
    if (byCount ? (count < 1 || count > kMaxCopies)
                : (!(spacing >= kMinSpacing) || !std::isfinite(spacing))) {
        error = byCount ? QCoreApplication::translate("CopyAlongPath", "The number of copies must be between 1 and 100000.")
                        : QCoreApplication::translate("CopyAlongPath", "The spacing must be at least 0.001 mm.");
        return false;
    }
    const bool closed = outline->UpdateClosed();
    // Intervals between the source and the copies: a closed path comes back to the source.
    const int intervals = closed ? count : count - 1;
    float step = spacing;
    if (byCount) {
        if (intervals == 0)
            return true; // one shape on an open path: the source alone
        // With a length of 90 and a count of 10, an open path has 9 intervals and a step of 10; a
        // closed one has 10 and a step of 9.
        step = length / float(intervals);
        shownSpacing = step;
    } else {
        // A length of 100 at spacing 30 gives floor(3.33) + 1 = 4 shapes, at 0, 30, 60 and 90. The
        // limit is tested on the double, before the cast to int could overflow.
        const double n = std::floor(double(length) / step) + 1.0;
        if (n > kMaxCopies) {
            error = QCoreApplication::translate("CopyAlongPath", "The spacing is too small for the length of the path.");
            return false;
        }
        shownCount = int(n);
    }
    if (!(step >= kMinSpacing))
        return true;

    PathWalker walker;
    walker.Attach(path);
    const int prims = outline->prims.size();
    // The bound on i ends the search after one pass when startPrimitive is not a prim of the
    // outline.
    for (int i = 0; i < prims && walker.primIndex != startPrimitive; ++i)
        walker.NextPrimitive();
    walker.Advance(std::isfinite(startOffset) ? std::max(startOffset, 0.0f) : 0.0f);
    // Switched on only after the start offset has been applied, so it governs just the steps
    // between copies.
    walker.wrap = true;
    Point2 startPoint, startTangent;
    walker.Direction(startPoint, startTangent);
    // Angles from the y axis, so that a turn is in the sense XForm::Rotate takes.
    const float startAngle = std::atan2(startTangent.x, startTangent.y);
    const Point2 centre = source->Bounds().Centre();
    // The path's start relative to the source's centre, used to keep that offset when copies stay
    // upright.
    const Point2 toStart = startPoint - centre;

    walker.Advance(step);
    // A closed path stops half a step before the source; an open one at its end.
    const float margin = closed ? step / 2.0f : -kMinSpacing;
    float walked = step;
    // Starts at 1 because the source stands for shape 0. A closed length of 100 with step 10 stops
    // at 95, giving copies at 10 to 90; an open path gets a little slack so that rounding in
    // walked does not lose the copy on its end.
    for (int i = 1; length - margin > walked && i <= kMaxCopies; ++i, walked += step) {
        Point2 at, tangent;
        if (byCount && !closed && i == intervals)
            walker.EndPointAndDirection(at, tangent);
        else
            walker.Direction(at, tangent);
        ShapeCloner cloner;
        cloner.CloneOne(source, autoIncrement ? i : 0);
        cloner.RelinkClones();
        // The turn is relative to the start, so a straight path leaves copies unturned; a zero
        // tangent has no direction and counts as no turn.
        const float angle = (tangent.x != 0.0f || tangent.y != 0.0f)
                                ? std::atan2(tangent.x, tangent.y) - startAngle
                                : 0.0f;
        XForm turn = XForm::Identity;
        XForm::Rotate(turn, angle);
        XForm move = XForm::Identity;
        if (!rotate || ShapeCloner::LinkPartner(cloner.clones.empty() ? nullptr : cloner.clones.front())) {
            // Upright, but its offset from the path turns with the path.
            XForm::Translate(move, (at - startPoint) + toStart - turn.MapVector(toStart));
        } else {
            // The order matters: the start point goes to the origin, the turn is made about it,
            // and the result moves to the new point. Whatever lay on the start point lands exactly
            // on the path.
            XForm::Translate(move, startPoint * -1.0f);
            move = XForm::Multiply(move, turn);
            XForm::Translate(move, at);
        }
        for (Shape *c : cloner.clones) {
            // The move is applied after the clone's own transform, and to every clone, so shapes
            // cloned together keep their arrangement.
            c->SetXForm(XForm::Multiply(c->xform, move));
            results.emplace_back(c);
        }
        walker.Advance(step);
    }
    return true;
}
