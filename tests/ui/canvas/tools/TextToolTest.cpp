/*
 * Types into texts on the canvas and follows them through editing, undo and painting. A click with
 * the text tool either starts a new text or opens the one it hits, and the keys then go to that
 * text. A new text is in the project from the first click, but becomes an undo step only when
 * editing ends with something typed. Edits to an existing text can be undone while it is still
 * open.
 */
#include "ToolTestFixture.h"

#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"
#include "ui/canvas/tools/TextTool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

class TextToolTest : public ToolTest
{
protected:
    // The cast is unchecked, so the text tool must be active when this is called.
    TextTool &Tool() { return *static_cast<TextTool *>(canvas->Tool()); }
    TextShape *ExistingText(const QString &s)
    {
        // Cloning the tool's settings for new texts gives this one the same properties as a text
        // made by clicking.
        auto *t = static_cast<TextShape *>(TextTool::NewTextSettings().Clone());
        t->SetText(s);
        t->cutSetting = CutSettingForLayer(0, false);
        t->Translate(Point2(100, 100));
        project->AddShape(t, true);
        return t;
    }
};

TEST_F(TextToolTest, ClickingAwayFromAnUntypedTextLeavesNothing)
{
    UseTool(6);
    const QByteArray before = SavedBytes();
    Click(Point2(50, 50));
    ASSERT_TRUE(Tool().Text());
    EXPECT_EQ(project->ShapeCount(), 1); // in the document while it is typed
    // Clicking elsewhere ends the empty first text and starts another, which is discarded in the
    // same way.
    Click(Point2(150, 150));
    Click(Point2(150, 150)); // ends the second one too
    UseTool(1);
    EXPECT_EQ(project->ShapeCount(), 0);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_EQ(SavedBytes(), before);
}

TEST_F(TextToolTest, TypedNewTextIsOneSelectingCreateTextStep)
{
    UseTool(6);
    const QByteArray before = SavedBytes();
    Click(Point2(50, 50));
    Type(QStringLiteral("abc"));
    Key(Qt::Key_Tab); // nothing inserted
    // Typing alone records nothing; Esc turns the whole text into one step.
    EXPECT_EQ(UndoCount(), 0);
    Key(Qt::Key_Escape);
    ASSERT_EQ(project->ShapeCount(), 1);
    auto *t = static_cast<TextShape *>(project->LastShape());
    EXPECT_EQ(t->text, QStringLiteral("abc"));
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{t});
    EXPECT_EQ(UndoCount(), 1);
    ExpectUndoRedo(before, QStringLiteral("Create Text"));
    // ExpectUndoRedo() leaves the step applied, so one more undo takes the text out again.
    Stack().Undo();
    EXPECT_EQ(project->ShapeCount(), 0);
}

TEST_F(TextToolTest, EditingAnExistingTextIsUndoableAndEmptyingItDeletesIt)
{
    TextShape *t = ExistingText(QStringLiteral("hello"));
    // Taken from the bounds because the width depends on the font; 0.2 in from the right edge at
    // half height is still inside the text.
    const Point2 inside(t->Bounds().x + t->Bounds().width - 0.2f,
                        t->Bounds().y + t->Bounds().height / 2);
    UseTool(6);
    const QByteArray before = SavedBytes();
    Click(inside);
    ASSERT_EQ(Tool().Text(), t);
    Key(Qt::Key_End);
    Type(QStringLiteral("!"));
    EXPECT_EQ(t->text, QStringLiteral("hello!"));
    // The undo and redo happen while the text is open. It must stay open afterwards, since the
    // following keys go on editing it.
    ExpectUndoRedo(before, QStringLiteral("Edit Text"));
    Key(Qt::Key_Home);
    Key(Qt::Key_Delete);
    EXPECT_EQ(t->text, QStringLiteral("ello!"));
    // Home and Delete removed the "h" and left the caret at 0, so the pasted letter lands in front
    // of "ello!".
    QGuiApplication::clipboard()->setText(QStringLiteral("J"));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(t->text, QStringLiteral("Jello!"));

    const QByteArray typed = SavedBytes();
    Key(Qt::Key_End);
    // Six backspaces for the six characters of "Jello!".
    for (int i = 0; i < 6; ++i)
        Key(Qt::Key_Backspace);
    EXPECT_TRUE(t->text.isEmpty());
    // Ending the edit of an emptied text deletes the shape, and that deletion can be undone.
    Key(Qt::Key_Escape);
    EXPECT_EQ(project->ShapeCount(), 0);
    Stack().Undo(); // the deletion
    EXPECT_EQ(project->ShapeCount(), 1);
}

TEST_F(TextToolTest, ATextAnUndoTookOutIsNoLongerEdited)
{
    UseTool(6);
    Click(Point2(50, 50));
    Type(QStringLiteral("abc"));
    Key(Qt::Key_Escape); // "Create Text"
    auto *t = static_cast<TextShape *>(project->LastShape());
    Click(Point2(t->Bounds().x + 0.1f, t->Bounds().y + t->Bounds().height / 2));
    ASSERT_EQ(Tool().Text(), t);
    Stack().Undo(); // the text leaves the document
    // Recorded before typing, because a new undo step would discard what can be redone.
    const int redo = Stack().CanRedo();
    Type(QStringLiteral("x"));
    EXPECT_EQ(Tool().Text(), nullptr);
    // The shape outlives its removal from the project, so stray keys could still reach it. The
    // tool has to let go of it instead.
    EXPECT_EQ(t->text, QStringLiteral("abc"));
    EXPECT_EQ(Stack().CanRedo(), bool(redo));
    Stack().Redo();
    // Redo brings back the very same object, not a copy.
    EXPECT_EQ(project->LastShape(), t);
}

TEST_F(TextToolTest, TheCaretIsDrawnAtTheTypedEnd)
{
    UseTool(6);
    Click(Point2(50, 50));
    Type(QStringLiteral("WWW"));
    TextShape *t = Tool().Text();
    ASSERT_TRUE(t);
    QImage image(canvas->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        Tool().Paint(painter);
    }
    // These start values are outside the image on opposite sides: if no caret pixel is found, maxX
    // stays -1 and the check below fails.
    int minX = image.width(), maxX = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 255)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    ASSERT_GE(maxX, 0);
    // At the right end of the text, not at its start.
    const QPointF right = canvas->WorldToScreen(Point2(t->Bounds().x + t->Bounds().width, 50));
    // The middle of the coloured columns is the caret's position; 6 pixels allow for its width and
    // rounding.
    EXPECT_NEAR((minX + maxX) / 2.0, right.x(), 6.0);
    Key(Qt::Key_Escape);
}

TEST_F(TextToolTest, LeftAndRightAreSwappedForRightToLeftTexts)
{
    TextShape *t = ExistingText(QStringLiteral("abcd"));
    UseTool(6);
    Click(Point2(t->Bounds().x + 0.1f, t->Bounds().y + t->Bounds().height / 2));
    ASSERT_EQ(Tool().Text(), t);
    Key(Qt::Key_Home);
    Key(Qt::Key_Right);
    EXPECT_EQ(Tool().Caret(), 1);
    // The caret stays at 1 when the flag changes. Left now moves forward through the text, giving
    // 2; unswapped it would give 0.
    t->rightToLeft = true;
    Key(Qt::Key_Left);
    EXPECT_EQ(Tool().Caret(), 2);
}

} // namespace
