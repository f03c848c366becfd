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
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/canvas/tools/TextTool.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QNumEntry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMimeData>
#include <QTest>
#include <QToolBar>

namespace {

// The shape goes in as an undo step named "Add" that lies below whatever the test does next, so
// UndoName() has a known value to fall back to. The text is not selected here; the caller does
// that when it wants the bar loaded.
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

// Walks the bar through the kinds of selection in turn: none, a shape without text, one text, two
// texts, a mix. The bar is enabled only while texts alone are selected, until the text tool
// overrides that at the end.
TEST(TextOptions, FollowsTheSelectionAndMarksWhatSeveralTextsDisagreeOn)
{
    WindowRig rig;
    QTextOptions *bar = rig.window->Host().EditBar().TextOptions();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(rig.window->Form().tbText->isAncestorOf(bar));
    EXPECT_FALSE(bar->isEnabled());
    TextShape *a = AddText("AB", 10.0f);
    TextShape *b = AddText("CD", 20.0f);
    auto *rect = new RectShape;
    // Half sizes, so the rectangle is 10 x 10.
    rect->halfWidth = rect->halfHeight = 5;
    ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{rect}, QStringLiteral("Add"), nullptr));

    rig.window->Host().Core().SetSelection({rect});
    EXPECT_FALSE(bar->isEnabled());
    rig.window->Host().Core().SetSelection({a});
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_DOUBLE_EQ(bar->sbHeight->value(), 10.0);
    rig.window->Host().Core().SetSelection({a, b});
    EXPECT_DOUBLE_EQ(bar->sbHeight->value(), 10.0); // the first one's
    // The heights are 10 and 20, so height is marked as differing; neither text had its bold flag
    // touched, so bold is not.
    EXPECT_TRUE(bar->Differs(QTextOptions::OptHeight));
    EXPECT_FALSE(bar->Differs(QTextOptions::OptBold));
    // A text and a rectangle: the bar has nothing to edit.
    rig.window->Host().Core().SetSelection({a, rect});
    EXPECT_FALSE(bar->isEnabled());
    // The text tool always has the bar.
    rig.window->Host().Tools().SetToolMode(6);
    // The selection is still the text with the rectangle, which had just disabled the bar, so the
    // tool mode alone turns it on.
    EXPECT_TRUE(bar->isEnabled());
}

// The bar applies an edit to each loaded text as one undo step for them all, and skips the step
// when no text would change. The undos below run in reverse order of the edits, so the order of
// the lines matters.
TEST(TextOptions, EditsAreUndoStepsOverTheLoadedTexts)
{
    WindowRig rig;
    QTextOptions *bar = rig.window->Host().EditBar().TextOptions();
    TextShape *a = AddText("AB", 10.0f);
    TextShape *b = AddText("CD", 20.0f);
    rig.window->Host().Core().SetSelection({a, b});
    const QString before = ProgramUndoStack().UndoName();
    // Enter on the shown height changes b only: one step.
    bar->sbHeight->setValue(10.0);
    // The field already shows 10, the height of a, so setValue() changes nothing and the signal is
    // sent by hand as Enter would. The edit must therefore be compared with each text's own height
    // and not with the shown value: a stays at 10, b goes from 20 to 10.
    emit bar->sbHeight->editingFinished();
    EXPECT_FLOAT_EQ(b->height, 10.0f);
    rig.window->Form().actionUndo->trigger();
    EXPECT_FLOAT_EQ(b->height, 20.0f);
    // One undo brings back the name read before the edit, which shows that the edit made exactly
    // one step.
    EXPECT_EQ(ProgramUndoStack().UndoName(), before);
    bar->cbBold->click();
    EXPECT_TRUE(a->bold && b->bold);
    // The index of the combo box is the value stored in alignH, so entry 2 gives 2.
    bar->cbHAlign->setCurrentIndex(2);
    EXPECT_EQ(a->alignH, 2);
    EXPECT_EQ(b->alignH, 2);
    // Takes back the alignment only; bold is a step of its own and needs the second undo below.
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(a->alignH, ALIGN_H_LEFT);
    rig.window->Form().actionUndo->trigger();
    EXPECT_FALSE(a->bold || b->bold);
    // Entering the height every text already has records nothing.
    rig.window->Host().Core().SetSelection({a});
    const QString last = ProgramUndoStack().UndoName();
    // The height of a is 10 again after the undos and the field shows 10, so there is nothing to
    // record.
    emit bar->sbHeight->editingFinished();
    EXPECT_EQ(ProgramUndoStack().UndoName(), last);
    // A locked text: every control off.
    a->SetLocked(true);
    // The lock is set on the shape itself, not by a command, so the bar is loaded again by hand to
    // show it.
    bar->LoadFromShape(a, true);
    EXPECT_FALSE(bar->cbBold->isEnabled());
    EXPECT_FALSE(bar->sbHeight->isEnabled());
    a->SetLocked(false);
}

// With no text loaded the bar edits the settings for new texts, and a paste reads them. These
// settings and the display unit outlive the window, so the test puts both italic and the unit back
// at its end.
TEST(TextOptions, NewAndPastedTextTakeTheBarsSettingsInDisplayUnits)
{
    WindowRig rig;
    QTextOptions *bar = rig.window->Host().EditBar().TextOptions();
    rig.window->Host().Core().SetSelection({});
    EXPECT_DOUBLE_EQ(bar->sbHeight->value(), 25.0); // "DefaultFontHeight"
    rig.window->Host().Tools().SetToolMode(6); // with nothing loaded the bar serves the text tool
    bar->cbItalic->click();
    bar->sbHeight->setValue(12.5);
    emit bar->sbHeight->editingFinished();
    // NewTextSettings() is called without a tool object: the bar's edits land in settings shared
    // by the whole program.
    EXPECT_TRUE(TextTool::NewTextSettings().italic);
    EXPECT_FLOAT_EQ(TextTool::NewTextSettings().height, 12.5f);
    QMimeData text;
    text.setText("Hello");
    ASSERT_TRUE(rig.window->Host().Edits().PasteMimeData(text, false, true));
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Paste Text");
    // The paste leaves its new text as the whole selection, which is how the test gets hold of it.
    ASSERT_EQ(rig.window->Host().Core().Selection().Count(), 1);
    auto *pasted = static_cast<TextShape *>(rig.window->Host().Core().Selection().Shapes()[0]);
    ASSERT_EQ(pasted->Type(), Shape::Type_Text);
    EXPECT_EQ(pasted->text, "Hello");
    EXPECT_TRUE(pasted->italic);
    EXPECT_FLOAT_EQ(pasted->height, 12.5f);
    // On an inch display the default height reads 0.9843.
    rig.window->Host().Core().SetSelection({});
    // SetHeight() takes millimetres whatever the display shows: 25 / 25.4 = 0.98425, which reads
    // 0.9843 with four decimals.
    bar->SetHeight(25.0f);
    rig.window->Host().EditBar().SwitchUnits();
    EXPECT_NEAR(bar->sbHeight->value(), 0.9843, 1e-4);
    // SwitchUnits() toggles, so the second call brings millimetres, index 0, back for the tests
    // that follow.
    rig.window->Host().EditBar().SwitchUnits();
    EXPECT_EQ(DisplayUnitIndex, 0);
    bar->cbItalic->click(); // the settings are program-wide
}

// Types each expression into a field as a user would, key by key and then Return, and compares the
// text, the field's look and the undo stack with the row. Rows share one window but each gets a
// fresh text.
TEST(TextOptions, TypedExpressionsReachTheTextOrAreRefused)
{
    WindowRig rig;
    QTextOptions *bar = rig.window->Host().EditBar().TextOptions();
    // A field takes the keyboard focus only in an active window, and the rows below call
    // setFocus().
    QApplication::setActiveWindow(rig.window.get());
    // A bare number counts in the display unit and a written unit overrides it. On an inch display
    // "2*(3+4)" is 14 inches, so the height becomes 14 * 25.4 = 355.6 mm, while "25.4mm" stays
    // 25.4 mm and reads 1.0000. On a millimetre display "3cm + 2mm" gives 32.
    struct Case
    {
        bool inches;
        // Object name of the field, which is looked up among the bar's children.
        const char *field;
        const char *typed;
        // A value out of range still counts as accepted: 5000 is cut to 2000. Refused are broken
        // syntax, a division by zero and a unit in a field that has none.
        bool accepted;
        float height, letterSpacing, lineSpacing; // mm and shape units afterwards
        // An accepted value is rewritten with two decimals in millimetres or spacings and four in
        // inches; a refused one stays as it was typed, so that it can be corrected.
        const char *shown;
    } cases[] = {
        {false, "sbHeight", "2*(3+4)", true, 14.0f, 0, 0, "14.00"},
        {false, "sbHeight", "1in", true, 25.4f, 0, 0, "25.40"},
        {false, "sbHeight", "3cm + 2mm", true, 32.0f, 0, 0, "32.00"},
        {false, "sbHeight", "5000", true, 2000.0f, 0, 0, "2000.00"}, // clamped
        {true, "sbHeight", "25.4mm", true, 25.4f, 0, 0, "1.0000"},
        {true, "sbHeight", "2*(3+4)", true, 14.0f * 25.4f, 0, 0, "14.0000"},
        {true, "sbHeight", "0.3937", true, 10.0f, 0, 0, "0.3937"}, // the shown 10 mm: no step
        {false, "sbLetterSpacing", "2*(3+4)", true, 10.0f, 14.0f, 0, "14.00"},
        {false, "sbLineSpacing", "10 - 2.5", true, 10.0f, 0, 7.5f, "7.50"},
        {false, "sbHeight", "2**", false, 10.0f, 0, 0, "2**"},
        {true, "sbHeight", "2**", false, 10.0f, 0, 0, "2**"},
        {false, "sbHeight", "1/0", false, 10.0f, 0, 0, "1/0"},
        {false, "sbLetterSpacing", "2**", false, 10.0f, 0, 0, "2**"},
        {false, "sbLineSpacing", "1in", false, 10.0f, 0, 0, "1in"}, // the spacings have no units
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed + (c.inches ? " (inches)" : ""));
        // The unit carries over from row to row and SwitchUnits() only toggles, so it is called
        // just when the row wants the other unit.
        if ((DisplayUnitIndex != 0) != c.inches)
            rig.window->Host().EditBar().SwitchUnits();
        ASSERT_EQ(bar->HeightInInches(), c.inches);
        // Starts each row at height 10 with both spacings 0; a row that edits one field expects
        // these values in the other two.
        TextShape *t = AddText("AB", 10.0f);
        rig.window->Host().Core().SetSelection({t});
        ASSERT_TRUE(bar->isEnabled());
        auto *field = bar->findChild<QNumEntry *>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        const QString before = ProgramUndoStack().UndoName();
        field->setFocus();
        // The typed characters replace the shown value instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, QLatin1String(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        // A tolerance, because heights typed in inches go through a conversion: 0.3937 * 25.4 is
        // 9.99998, not 10.
        EXPECT_NEAR(t->height, c.height, 1e-3);
        EXPECT_FLOAT_EQ(t->letterSpacing, c.letterSpacing);
        EXPECT_FLOAT_EQ(t->lineSpacing, c.lineSpacing);
        EXPECT_EQ(field->IsValid(), c.accepted);
        EXPECT_EQ(field->ErrorText().isEmpty(), c.accepted);
        EXPECT_EQ(field->text(), QLatin1String(c.shown));
        // Compared with the starting 10, 0 and 0, not with accepted: the row "0.3937" is accepted
        // but changes nothing, so it must leave the stack alone.
        const bool changed = c.height != 10.0f || c.letterSpacing != 0.0f || c.lineSpacing != 0.0f;
        if (changed) {
            // The step is named after the edited property, so a value that lands in the wrong
            // property shows up here too.
            const QString step = QLatin1String(c.field) == "sbHeight"          ? "Set text height"
                                 : QLatin1String(c.field) == "sbLetterSpacing" ? "Set text spacing"
                                                                               : "Set line spacing";
            EXPECT_EQ(ProgramUndoStack().UndoName(), step);
            rig.window->Form().actionUndo->trigger();
            EXPECT_FLOAT_EQ(t->height, 10.0f);
            EXPECT_FLOAT_EQ(t->letterSpacing, 0.0f);
            EXPECT_FLOAT_EQ(t->lineSpacing, 0.0f);
        } else {
            EXPECT_EQ(ProgramUndoStack().UndoName(), before);
        }
        // Loading the text again puts a good value and a plain look back.
        rig.window->Host().Core().SetSelection({});
        // The selection was emptied just before, so choosing the same text again is a real change
        // and loads the bar anew.
        rig.window->Host().Core().SetSelection({t});
        EXPECT_TRUE(field->IsValid());
        EXPECT_TRUE(field->ErrorText().isEmpty());
    }
    // Leaves millimetres behind whichever unit the last row of the table uses.
    if (DisplayUnitIndex != 0)
        rig.window->Host().EditBar().SwitchUnits();
}
