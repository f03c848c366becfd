#pragma once

#include "tests/core/undo/UndoDocFixture.h"

#include <QString>

#include <memory>

// A document for operations that push their results: shapes are added to the project, and
// a pushed step is checked against the bytes of the document before and after it.
class OperationUndoTest : public UndoDocTest
{
protected:
    template <class T>
    T *Add(std::unique_ptr<T> shape, int layer = 0)
    {
        T *raw = shape.release();
        if (!raw->cutSetting)
            raw->cutSetting = CutSettingForLayer(layer, false);
        project->AddShape(raw, true);
        return raw;
    }

    // The newest step is named name; undo gives before, redo the bytes the step left, twice.
    void ExpectStep(const QByteArray &before, const QString &name)
    {
        const QByteArray after = SavedBytes();
        EXPECT_FALSE(after == before) << "the step changed nothing";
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
