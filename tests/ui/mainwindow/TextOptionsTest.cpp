// The text options bar on the real window: loading from the selection, edits as undo
// steps, and the settings new and pasted text take.
#include "core/base/DisplayUnits.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/canvas/tools/TextTool.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/NumericFields.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMimeData>
#include <QTest>
#include <QToolBar>

namespace {

TextShape *AddText(const QString &string, float height)
{
    auto *t = new TextShape;
    t->height = height;
    t->SetText(string);
    t->cutSetting = CurrentCutSetting(false);
    ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{t}, QStringLiteral("Add"), nullptr));
    return t;
}

} // namespace

TEST(TextOptions, FollowsTheSelectionAndMarksWhatSeveralTextsDisagreeOn)
{
    WindowRig rig;
    QTextOptions *bar = rig.window->TextOptions();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(rig.window->Form().tbText->isAncestorOf(bar));
    EXPECT_FALSE(bar->isEnabled());
    TextShape *a = AddText("AB", 10.0f);
    TextShape *b = AddText("CD", 20.0f);
    auto *rect = new RectShape;
    rect->halfWidth = rect->halfHeight = 5;
    ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{rect}, QStringLiteral("Add"), nullptr));

    rig.window->Core().SetSelection({rect});
    EXPECT_FALSE(bar->isEnabled());
    rig.window->Core().SetSelection({a});
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_DOUBLE_EQ(bar->sbHeight->value(), 10.0);
    rig.window->Core().SetSelection({a, b});
    EXPECT_DOUBLE_EQ(bar->sbHeight->value(), 10.0); // the first one's
    EXPECT_TRUE(bar->Differs(QTextOptions::OptHeight));
    EXPECT_FALSE(bar->Differs(QTextOptions::OptBold));
    // A text and a rectangle: the bar has nothing to edit.
    rig.window->Core().SetSelection({a, rect});
    EXPECT_FALSE(bar->isEnabled());
    // The text tool always has the bar.
    rig.window->SetToolMode(6);
    EXPECT_TRUE(bar->isEnabled());
}

TEST(TextOptions, EditsAreUndoStepsOverTheLoadedTexts)
{
    WindowRig rig;
    QTextOptions *bar = rig.window->TextOptions();
    TextShape *a = AddText("AB", 10.0f);
    TextShape *b = AddText("CD", 20.0f);
    rig.window->Core().SetSelection({a, b});
    const QString before = ProgramUndoStack().UndoName();
    // Enter on the shown height changes b only: one step.
    bar->sbHeight->setValue(10.0);
    emit bar->sbHeight->editingFinished();
    EXPECT_FLOAT_EQ(b->height, 10.0f);
    rig.window->Form().actionUndo->trigger();
    EXPECT_FLOAT_EQ(b->height, 20.0f);
    EXPECT_EQ(ProgramUndoStack().UndoName(), before);
    bar->cbBold->click();
    EXPECT_TRUE(a->bold && b->bold);
    bar->cbHAlign->setCurrentIndex(2);
    EXPECT_EQ(a->alignH, 2);
    EXPECT_EQ(b->alignH, 2);
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(a->alignH, ALIGN_H_LEFT);
    rig.window->Form().actionUndo->trigger();
    EXPECT_FALSE(a->bold || b->bold);
    // Entering the height every text already has records nothing.
    rig.window->Core().SetSelection({a});
    const QString last = ProgramUndoStack().UndoName();
    emit bar->sbHeight->editingFinished();
    EXPECT_EQ(ProgramUndoStack().UndoName(), last);
    // A locked text: every control off.
    a->SetLocked(true);
    bar->LoadFromShape(a, true);
    EXPECT_FALSE(bar->cbBold->isEnabled());
    EXPECT_FALSE(bar->sbHeight->isEnabled());
    a->SetLocked(false);
}

TEST(TextOptions, NewAndPastedTextTakeTheBarsSettingsInDisplayUnits)
{
    WindowRig rig;
    QTextOptions *bar = rig.window->TextOptions();
    rig.window->Core().SetSelection({});
    EXPECT_DOUBLE_EQ(bar->sbHeight->value(), 25.0); // "DefaultFontHeight"
    rig.window->SetToolMode(6); // with nothing loaded the bar serves the text tool
    bar->cbItalic->click();
    bar->sbHeight->setValue(12.5);
    emit bar->sbHeight->editingFinished();
    EXPECT_TRUE(TextTool::NewTextSettings().italic);
    EXPECT_FLOAT_EQ(TextTool::NewTextSettings().height, 12.5f);
    QMimeData text;
    text.setText("Hello");
    ASSERT_TRUE(rig.window->PasteMimeData(text, false, true));
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Paste Text");
    ASSERT_EQ(rig.window->Core().Selection().Count(), 1);
    auto *pasted = static_cast<TextShape *>(rig.window->Core().Selection().Shapes()[0]);
    ASSERT_EQ(pasted->Type(), Shape::Type_Text);
    EXPECT_EQ(pasted->text, "Hello");
    EXPECT_TRUE(pasted->italic);
    EXPECT_FLOAT_EQ(pasted->height, 12.5f);
    // On an inch display the default height reads 0.9843.
    rig.window->Core().SetSelection({});
    bar->SetHeight(25.0f);
    rig.window->SwitchUnits();
    EXPECT_NEAR(bar->sbHeight->value(), 0.9843, 1e-4);
    rig.window->SwitchUnits();
    EXPECT_EQ(DisplayUnitIndex, 0);
    bar->cbItalic->click(); // the settings are program-wide
}
