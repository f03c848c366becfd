/*
 * Closes gaps on copies of the input paths and swaps the closed copies in through one undo step.
 * Run holds the copies itself until at least one has closed, then releases them to the step and
 * records it in lastRun, which the next Run uses to take it back.
 */
#include "geometry/vector/CloseShapes.h"

#include "core/shapes/PathShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>
#include <memory>

QString CloseShapes::UndoName()
{
    return QStringLiteral("Close Shapes");
}

bool CloseShapes::Run(float tolerance, bool average)
{
    // Has to come first: the previous step replaced inputs by copies, and only undoing it puts
    // them back at the top level, where the filter below looks for them.
    lastRun.UndoIfNewest();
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
    QSet<Shape *> live;
    for (Shape *s : TopLevelInDocument(inputs))
        live.insert(s);
    std::vector<std::unique_ptr<Shape>> made;
    QVector<Shape *> olds, news;
    for (Shape *input : inputs) {
        ++processed;
        // live.remove: a shape listed twice is closed once.
        PathShape *outline = input && live.remove(input) ? input->OutlinePath() : nullptr;
        if (!outline || input->Type() != Shape::Type_Path) {
            made.emplace_back();
            continue;
        }
        std::unique_ptr<PathShape> clone(outline->Clone());
        clone->parent = nullptr;
        clone->arrayUser = input->arrayUser;
        clone->BakeTransform(0);
        if (clone->JoinGaps(tolerance, average)) {
            ++closed;
            olds.append(input);
            news.append(clone.get());
            made.emplace_back(std::move(clone));
        } else {
            // The null keeps results in line with inputs: if only the second of three closes,
            // results is {null, copy, null}.
            made.emplace_back();
        }
    }
    if (closed == 0) {
        results.fill(nullptr, int(made.size()));
        return false;
    }
    UndoStack &stack = undoStack ? *undoStack : ProgramUndoStack();
    // The step owns the copies from here on.
    for (auto &m : made)
        results.append(m.release());
    stack.Push(new UndoReplaceShapes(olds, news, UndoName()));
    // Recorded after the push, when the step is the newest on the stack.
    lastRun.Record(stack, UndoName());
    return true;
}
