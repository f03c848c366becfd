#pragma once

#include "core/base/ProgressSink.h"
#include "core/shapes/ArrayShape.h"
#include "tests/core/undo/UndoDocFixture.h"

#include <QString>

#include <memory>

// A document for vector operations whose steps go on the program's undo stack (its undo
// clock set by the test): shapes are added to the project, and a pushed step is checked
// against the saved bytes of the document before and after it.
class OperationUndoTest : public UndoClockedDocTest<struct OperationUndoClock>
{
protected:
    // Added at the end of the project, on the layer unless it has a cut setting already.
    template <class T>
    T *Add(std::unique_ptr<T> shape, int layer = 0)
    {
        T *raw = shape.release();
        if (!raw->cutSetting)
            raw->cutSetting = CutSettingForLayer(layer, false);
        project->AddShape(raw, true);
        return raw;
    }

    // An array repeating sources (none: left empty), added at the end of the project.
    ArrayShape *AddArray(const QVector<Shape *> &sources)
    {
        auto *array = new ArrayShape;
        if (!sources.isEmpty())
            array->AddSources(sources);
        project->AddShape(array, true);
        return array;
    }

    // The top-level shapes of the project, in order.
    QVector<Shape *> TopLevel() const
    {
        QVector<Shape *> out;
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    // The newest step is named name and changed the document; undo gives before and redo the
    // bytes the step left, twice over. With depth, the step is the only one added to the
    // depth steps the stack held before it.
    void ExpectStep(const QByteArray &before, const QString &name, int depth = -1)
    {
        const QByteArray after = SavedBytes();
        EXPECT_FALSE(after == before) << "the step changed nothing";
        if (depth >= 0) {
            EXPECT_EQ(UndoCount(), depth + 1);
        }
        EXPECT_EQ(Stack().UndoName(), name);
        for (int round = 0; round < 2; ++round) {
            Stack().Undo();
            const QByteArray undone = SavedBytes();
            EXPECT_TRUE(undone == before) << "undo, round " << round << "\n"
                                          << FirstDifference(undone, before);
            Stack().Redo();
            const QByteArray redone = SavedBytes();
            EXPECT_TRUE(redone == after) << "redo, round " << round << "\n"
                                         << FirstDifference(redone, after);
        }
        EXPECT_EQ(Stack().UndoName(), name);
    }
};

// A progress sink whose user pressed Cancel from the start.
struct CancelledSink : ProgressSink
{
    void SetValue(int) override {}
    bool WasCancelled() const override { return true; }
};
