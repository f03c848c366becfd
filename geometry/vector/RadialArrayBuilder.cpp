/*
 * Lays out clones of the source shapes around a centre at even angle steps, then hands them to the
 * project as a preview or as undo steps. Build appends to results from the public fields;
 * AddPreviewToProject, Commit, ClearCopies and TakeResults then work on that same list. Commit
 * reads sources and useLastAsCenter again, so both must stay as they were for Build.
 */
#include "geometry/vector/RadialArrayBuilder.h"

#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeCloner.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/PreviewCopies_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

RadialArrayBuilder::~RadialArrayBuilder()
{
    // project is used here, so a project that is set must still exist when the builder is
    // destroyed.
    ClearCopies();
}

QString RadialArrayBuilder::UndoName()
{
    return QStringLiteral("Create Circular Array");
}

void RadialArrayBuilder::ClearCopies()
{
    previewcopies::Clear(project, results);
}

void RadialArrayBuilder::AddPreviewToProject()
{
    previewcopies::Show(project, results);
}

bool RadialArrayBuilder::Commit(bool selectResults, bool groupResults, UndoStack &stack)
{
    const QVector<Shape *> copies = previewcopies::Release(project, results, true);
    if (copies.isEmpty())
        return false;
    UndoGroupScope group(stack, UndoName());
    // The import comes first, since the selection and the grouping below name the copies.
    stack.Push(new UndoImportShape(copies, UndoName(), nullptr));
    if (selectResults || groupResults) {
        // The shape that gave the centre was not copied and stays out of the list.
        size_t n = sources.size();
        if (useLastAsCenter && n > 1)
            n -= 1;
        QVector<Shape *> list;
        for (size_t i = 0; i < n; ++i)
            list.append(sources[i]);
        list += copies;
        stack.Push(new UndoChangeSelection(list));
        if (groupResults)
            stack.Push(new UndoGroupShapes(list));
    }
    return true;
}

std::vector<std::unique_ptr<Shape>> RadialArrayBuilder::TakeResults()
{
    return std::move(results);
}

bool RadialArrayBuilder::Build()
{
    error.clear();
    if (numCopies < 1) {
        error = QCoreApplication::translate("RadialArray", "The number of copies must be at least 1.");
        return false;
    }
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(centerX) ||
        !std::isfinite(centerY)) {
        error = QCoreApplication::translate("RadialArray", "The angles and centre must be numbers.");
        return false;
    }
    if (!std::all_of(sources.begin(), sources.end(), HasFiniteCoordinates)) {
        error = QCoreApplication::translate("RadialArray",
                                            "A shape to copy has invalid coordinates.");
        return false;
    }
    size_t n = sources.size();
    if (n == 0)
        return true;
    // Copy i stands at startAngle + i * step: 0 to 90 degrees with 3 copies gives 30, 60 and 90,
    // and 0 is left to the source.
    const float step = (endAngle - startAngle) / float(numCopies);
    Point2 centre(centerX, centerY);
    if (useLastAsCenter && n > 1) {
        centre = sources.back()->Bounds().Centre();
        n -= 1;
    }
    // The last copied source gives the pivot for all of them, so several sources move along the
    // arc by one shared offset.
    const Point2 g = sources[n - 1]->Bounds().Centre();
    // On a full turn the last copy would land on the source: 12 copies over 360 degrees give 11
    // clones, at 30 to 330.
    const bool full = std::fmod(endAngle - startAngle, 360.0f) == 0.0f;
    const Prefs *prefs = Prefs::Singleton();
    const bool mirrorX = prefs && prefs->MirrorX, mirrorY = prefs && prefs->MirrorY;
    // Mirroring one axis reverses the sense of a turn; mirroring both cancels out.
    const float sign = mirrorX == mirrorY ? 1.0f : -1.0f;
    const std::vector<Shape *> copied(sources.begin(), sources.begin() + std::ptrdiff_t(n));
    for (int i = 1; i <= numCopies; ++i) {
        if (full && i == numCopies)
            break;
        const float a = (step * float(i) + startAngle) * 0.017453292f * sign;
        ShapeCloner cloner;
        cloner.Clone(copied, incVariableText ? i * incrementBy : 0);
        cloner.RelinkClones();
        const float c = std::cos(a), s = std::sin(a);
        for (Shape *clone : cloner.clones) {
            XForm t = clone->xform;
            if (rotateCopies && !ShapeCloner::LinkPartner(clone)) {
                XForm::Translate(t, g * -1.0f);
                XForm::Rotate(t, a);
                XForm::Translate(t, g);
            }
            // Swings the offset from the centre: at a quarter turn (10, 0) becomes (0, -10).
            // Without rotateCopies the clone only moves and keeps its own angle.
            const Point2 d = g - centre;
            XForm::Translate(t, d * -1.0f);
            XForm::Translate(t, Point2(d.x * c + d.y * s, -d.x * s + d.y * c));
            clone->SetXForm(t);
            results.emplace_back(clone);
        }
    }
    return true;
}
