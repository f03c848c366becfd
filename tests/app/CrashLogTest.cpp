// The undo part of the crash log's prepared text.
#include "app/CrashHandler.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"

#include <gtest/gtest.h>

TEST(CrashLog, UndoTextNamesUndoEntriesNewestFirstThenRedo)
{
    UndoStack stack;
    // Both headings are written even when there is nothing to list under them.
    EXPECT_EQ(CrashUndoText(stack), "\n\nUndo Stack:\n\n\nRedo Stack:\n");
    stack.Push(new UndoChangeSelection(QVector<Shape *>{}));
    stack.Push(new UndoChangeSelection(QVector<Shape *>{}));
    // One undo moves one of the two entries to the redo side, so each heading gets one name.
    stack.Undo();
    const QByteArray name = UndoChangeSelection(QVector<Shape *>{}).Name().toLocal8Bit();
    EXPECT_EQ(CrashUndoText(stack), "\n\nUndo Stack:\n\n" + name + "\n\nRedo Stack:\n\n" + name);
}
