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

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("CopyAlongPath", text);
}

} // namespace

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
        error = Tr("Select a shape to copy and a path to copy it along.");
        return false;
    }
    if (!HasFiniteCoordinates(source) || !HasFiniteCoordinates(path)) {
        error = Tr("The shape to copy or the path has invalid coordinates.");
        return false;
    }
    const float length = float(outline->Length());
    if (!(length > 0.0f) || !std::isfinite(length)) {
        error = Tr("The path has no length.");
        return false;
    }
    if (byCount ? (count < 1 || count > kMaxCopies)
                : (!(spacing > 0.0f) || !std::isfinite(spacing))) {
        error = byCount ? Tr("The number of copies must be between 1 and 100000.")
                        : Tr("The spacing must be greater than zero.");
        return false;
    }
    const bool closed = outline->IsClosed();
    PathWalker walker;
    walker.Attach(path);
    const int prims = outline->prims.size();
    for (int i = 0; i < startPrimitive && i < prims - 1; ++i)
        walker.NextPrimitive();
    const float before = walker.totalDistance;
    const float offset = std::isfinite(startOffset) ? std::max(startOffset, 0.0f) : 0.0f;
    walker.Advance(offset);
    const float remaining = std::max(length - before - offset, 0.0f);
    walker.wrap = true;
    Point2 startPoint, startTangent;
    walker.Direction(startPoint, startTangent);
    const float startAngle = std::atan2(startTangent.y, startTangent.x);

    int copies = 0;
    float step = spacing;
    if (byCount) {
        copies = count;
        step = closed ? length / float(count) : (count > 1 ? remaining / float(count - 1) : 0.0f);
    } else {
        const double n = closed ? std::ceil(double(length) / spacing - 1e-6)
                                : std::floor(double(remaining) / spacing + 1e-6) + 1.0;
        if (n > kMaxCopies) {
            error = Tr("The spacing is too small for the length of the path.");
            return false;
        }
        copies = std::max(1, int(n));
    }
    for (int n = 0; n < copies; ++n) {
        Point2 at, tangent;
        if (byCount && !closed && n == copies - 1 && copies > 1)
            walker.EndPointAndDirection(at, tangent);
        else
            walker.Direction(at, tangent);
        ShapeCloner cloner;
        cloner.CloneOne(source, autoIncrement ? n : 0);
        cloner.RelinkClones();
        XForm turn = XForm::Identity;
        if (rotate && (tangent.x != 0.0f || tangent.y != 0.0f)) {
            const float angle = std::atan2(tangent.y, tangent.x) - startAngle;
            // Rotate turns the other way round: a negative angle turns counter-clockwise.
            XForm::Translate(turn, startPoint * -1.0f);
            XForm::Rotate(turn, -angle);
            XForm::Translate(turn, startPoint);
        }
        XForm::Translate(turn, at - startPoint);
        for (Shape *c : cloner.clones) {
            c->SetXForm(XForm::Multiply(c->xform, turn));
            results.emplace_back(c);
        }
        walker.Advance(step);
    }
    return true;
}
