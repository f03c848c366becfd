#pragma once

#include "core/base/ProgressSink.h"
#include "tests/core/undo/UndoDocFixture.h"

// A document whose operations are committed to the program's undo stack; checks that one
// commit is one step that undoes and redoes to the exact bytes.
class CommitUndoTest : public UndoClockedDocTest<struct CommitUndoClock>
{
protected:
    // The top-level shapes of the project, in order.
    QVector<Shape *> TopLevel() const
    {
        QVector<Shape *> out;
        for (MinNode *n = project->shapes.head; n; n = n->next)
            out.append(static_cast<Shape *>(n));
        return out;
    }

    // The newest step is `name` and the only one added since `depth` steps; undo gives
    // `before` back and redo the bytes as they were after the commit, twice over.
    void ExpectOneStep(const QByteArray &before, int depth, const QString &name)
    {
        const QByteArray after = SavedBytes();
        EXPECT_NE(after, before) << "the commit changed nothing";
        EXPECT_EQ(UndoCount(), depth + 1);
        EXPECT_EQ(Stack().UndoName(), name);
        for (int round = 0; round < 2; ++round) {
            Stack().Undo();
            const QByteArray undone = SavedBytes();
            EXPECT_TRUE(undone == before) << "round " << round << ": "
                                          << FirstDifference(undone, before);
            Stack().Redo();
            const QByteArray redone = SavedBytes();
            EXPECT_TRUE(redone == after) << "round " << round << ": "
                                         << FirstDifference(redone, after);
        }
    }

    PathShape *Add(std::unique_ptr<PathShape> p)
    {
        p->cutSetting = CutSettingForLayer(0, false);
        PathShape *raw = p.release();
        project->AddShape(raw, true);
        return raw;
    }
};

// A progress sink whose user pressed Cancel from the start.
struct CancelledSink : ProgressSink
{
    void SetValue(int) override {}
    bool WasCancelled() const override { return true; }
};
