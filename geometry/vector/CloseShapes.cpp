#include "geometry/vector/CloseShapes.h"

#include "core/shapes/PathShape.h"

#include <QCoreApplication>

#include <cmath>

QString CloseShapes::UndoName()
{
    return QStringLiteral("Close Shapes");
}

bool CloseShapes::Run(float tolerance, bool average)
{
    results.clear();
    processed = 0;
    closed = 0;
    error.clear();
    if (inputs.isEmpty())
        return false;
    if (!(tolerance > 0.0f) || !std::isfinite(tolerance)) {
        error = QCoreApplication::translate("CloseShapes",
                                            "The gap tolerance must be greater than zero.");
        return false;
    }
    for (Shape *input : inputs) {
        ++processed;
        PathShape *outline = input ? input->OutlinePath() : nullptr;
        if (!outline || input->Type() != Shape::Type_Path) {
            results.emplace_back();
            continue;
        }
        std::unique_ptr<PathShape> clone(outline->Clone());
        clone->parent = nullptr;
        clone->arrayUser = input->arrayUser;
        clone->BakeTransform(0);
        if (clone->JoinGaps(tolerance, average)) {
            ++closed;
            results.emplace_back(std::move(clone));
        } else {
            results.emplace_back();
        }
    }
    return closed > 0;
}
