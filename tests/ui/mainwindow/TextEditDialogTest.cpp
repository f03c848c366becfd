// The text options bar and the text edit dialog on the real window: font previews taken back,
// the bar's edits on the selected text, and the dialog's whole edit as one undo step.
#include "core/base/GlobalFlags.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/fonts/FontLibrary.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"
#include "tests/support/ShxTestFonts.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/canvas/tools/TextTool.h"
#include "ui/dialogs/EditTextDialog.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/TextController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/widgets/QKXFontComboBox.h"
#include "ui/widgets/QNumEntry.h"
#include "ui/mainwindow/ServicesController.h"

#include <gtest/gtest.h>

#include <memory>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

namespace {

// Walks the undo list from its head to the null link, so an undo lowers the count and a redo
// raises it. AddText pushes a step of its own, which is why tests take their base count after it
// and compare differences.
int UndoSteps()
{
    int n = 0;
    for (MinNode *node = ProgramUndoStack().undoList.head; node; node = node->next)
        ++n;
    return n;
}

// Compares the exact family name, including case. Tests that need a system font skip when it is
// absent, since another font would give other names and widths.
bool Installed(const QString &family)
{
    return QFontDatabase().families().contains(family);
}

// The window with two SHX fonts (and a damaged file) in its SHX folder.
struct TextRig : WindowRig
{
    // The member shx is constructed before this body runs, so its folder already exists here. The
    // path has to be in the preferences before the reload, which reads the fonts from it.
    TextRig()
    {
        prefs.SHXPath = shx.folder;
        window->Host().Services().ReloadShxFontList();
    }
    // Adds the shape through an undo command, as an import would, so the history holds one step
    // more afterwards. The returned pointer stays usable across undo and redo of later edits, and
    // the tests keep reading results from it.
    TextShape *AddText(const QString &string, const QString &fontName, float height)
    {
        auto *t = new TextShape;
        t->font = FontLibrary::Global().FindAnyFont(fontName);
        t->height = height;
        t->SetText(string);
        t->cutSetting = CurrentCutSetting(false);
        ProgramUndoStack().Push(new UndoImportShape(QVector<Shape *>{t}, QStringLiteral("Add"), nullptr));
        return t;
    }
    // Picks a row of a font picker in its open list with the mouse.
    static void ChooseInList(QKXFontComboBox *box, const QString &name)
    {
        box->showPopup();
        QAbstractItemView *view = box->view();
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the list ignores an early release
        const int row = box->findText(name);
        // findText gives -1 for a name that is not listed. A failed ASSERT leaves only this
        // helper, so the calling test runs on and its own checks fail as well.
        ASSERT_GE(row, 0) << name.toStdString();
        // A row outside the visible part cannot be clicked, so it is scrolled in first. visualRect
        // is in viewport coordinates, which is why the click goes to the viewport and not to the
        // view.
        view->scrollTo(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    // Types at the current caret without selecting or moving it, so a caller that cares about the
    // position moves the cursor first.
    static void Type(QWidget *w, const QString &keys)
    {
        w->setFocus();
        QTest::keyClicks(w, keys);
    }
    // Replaces the whole value and commits it with Return. This suits the options bar; inside the
    // edit dialog Return also accepts the dialog, so tests there commit with Tab.
    static void Enter(QAbstractSpinBox *box, const QString &value)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, value);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Opens the dialog the way a user does, by selecting the text and triggering the action.
    // Returns null when the window opened none, so callers must check before using it.
    EditTextDialog *OpenDialog(TextShape *text)
    {
        window->Host().Core().SetSelection({text});
        window->Form().actionEdit_Text->trigger();
        EditTextDialog *dialog = window->Host().Texts().TextEditDialog();
        if (dialog) {
            // Keyboard focus inside the dialog depends on its window being active, so this comes
            // before any typing. The wait's result is dropped on purpose: a window system that
            // never reports activation does not stop the test here.
            QApplication::setActiveWindow(dialog);
            (void)QTest::qWaitForWindowActive(dialog);
        }
        return dialog;
    }

    // Declared in the derived struct, so it is destroyed before the window in the base.
    kxtest::ScopedShxFonts shx;
};

} // namespace

TEST(TextOptionsPanel, ChangesTheSelectedTextThroughItsControls)
{
    if (!Installed("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    TextRig rig;
    QTextOptions *bar = rig.window->Host().EditBar().TextOptions();
    TextShape *t = rig.AddText("Sign", "Liberation Sans", 10.0f);
    rig.window->Host().Core().SetSelection({t});
    ASSERT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->fcFont->currentText(), "Liberation Sans");
    const int steps = UndoSteps();

    QTest::mouseClick(bar->cbBold, Qt::LeftButton);
    EXPECT_TRUE(t->bold);
    TextRig::Enter(bar->sbHeight, "18");
    EXPECT_FLOAT_EQ(t->height, 18.0f);
    TextRig::Enter(bar->sbLetterSpacing, "3");
    EXPECT_FLOAT_EQ(t->letterSpacing, 3.0f);
    bar->cbHAlign->setFocus();
    // The Down key moves one entry from here, so the expected alignment of 1 holds only if the box
    // starts at left.
    ASSERT_EQ(bar->cbHAlign->currentIndex(), ALIGN_H_LEFT);
    QTest::keyClick(bar->cbHAlign, Qt::Key_Down);
    EXPECT_EQ(t->alignH, 1);
    // Bold, height, letter spacing and alignment are four separate commands, unlike in the dialog,
    // where a whole session is one.
    EXPECT_EQ(UndoSteps(), steps + 4);
    // Enter on an unchanged height records nothing.
    TextRig::Enter(bar->sbHeight, "18");
    EXPECT_EQ(UndoSteps(), steps + 4);
    // Undone in reverse order, one trigger for each command, so all four values must be back at
    // their defaults afterwards.
    for (int i = 0; i < 4; ++i)
        rig.window->Form().actionUndo->trigger();
    EXPECT_FALSE(t->bold);
    EXPECT_FLOAT_EQ(t->height, 10.0f);
    EXPECT_FLOAT_EQ(t->letterSpacing, 0.0f);
    EXPECT_EQ(t->alignH, ALIGN_H_LEFT);

    // Bold does not apply to SHX fonts; the right-to-left switch shows only when enabled.
    TextRig::ChooseInList(bar->fcFont, "romans");
    EXPECT_TRUE(t->font.IsShx());
    EXPECT_FALSE(bar->cbBold->isEnabled());
    EXPECT_TRUE(bar->cbItalic->isEnabled());
    EXPECT_TRUE(bar->cbRTL->isHidden());
    // A text laid along a path has no line spacing; the rest stays.
    t->editFlags |= Shape::Edit_HasLinked;
    // The flag was set on the shape directly, which the bar has no way of noticing, so it is
    // loaded again by hand.
    bar->LoadFromShape(t, true);
    EXPECT_FALSE(bar->sbLineSpacing->isEnabled());
    EXPECT_TRUE(bar->sbHeight->isEnabled());
    EXPECT_TRUE(bar->fcFont->isEnabled());
    // The complement is computed as an int, so it is cast back to the width of the flags.
    t->editFlags &= quint8(~Shape::Edit_HasLinked);
    // A text whose font is missing is not edited by the bar.
    t->fontMissing = true;
    bar->LoadFromShape(t, true);
    EXPECT_FALSE(bar->isEnabled());
    t->fontMissing = false;
}

TEST(TextOptionsPanel, TheOpenFontListPreviewsAndTakesThePreviewBack)
{
    if (!Installed("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    TextRig rig;
    QTextOptions *bar = rig.window->Host().EditBar().TextOptions();
    TextShape *t = rig.AddText("Sign", "Liberation Sans", 10.0f);
    rig.window->Host().Core().SetSelection({t});
    const int steps = UndoSteps();
    // The name is compared as well as the count, because a preview that replaced the top step
    // would leave the count unchanged.
    const QString undoName = ProgramUndoStack().UndoName();

    bar->fcFont->showPopup();
    QAbstractItemView *view = bar->fcFont->view();
    ASSERT_TRUE(view->isVisible());
    // While the list is open, text is laid out in the quick preview mode. This is a global flag,
    // so closing the list must reset it or other text would stay in that mode.
    EXPECT_TRUE(FastTextPreview);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view, Qt::Key_Down);
        seen << t->font.Name;
    }
    // Each highlighted font is shown on the text at once, without a command.
    EXPECT_NE(seen.last(), "Liberation Sans");
    EXPECT_EQ(UndoSteps(), steps);
    // Escape must restore the font from before the list opened, not the one highlighted just
    // before.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(t->font.Name, "Liberation Sans");
    EXPECT_FALSE(FastTextPreview);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(ProgramUndoStack().UndoName(), undoName);

    // A font chosen in the open list is one command; undo puts the font back.
    TextRig::ChooseInList(bar->fcFont, "isocp");
    EXPECT_EQ(t->font.Name, "isocp");
    EXPECT_TRUE(t->font.IsShx());
    EXPECT_EQ(UndoSteps(), steps + 1);
    // Once it has stood a while the window notes it as a recent font, which the list shows.
    ASSERT_TRUE(rig.window->Host().Texts().RecentFontTimer()->isActive());
    // Calls the timer's slot directly, so the test need not wait for the interval to pass.
    rig.window->Host().Texts().recent_font_timer();
    ASSERT_EQ(rig.prefs.FontRecents.size(), 1);
    EXPECT_EQ(rig.prefs.FontRecents[0].Name, "isocp");
    // "Recent" is a header row within the list and not a font; the recent fonts follow it, so the
    // first is at the next index. Adding these rows must not disturb the current choice, which is
    // checked after them.
    const int recent = bar->fcFont->findText("Recent");
    ASSERT_GE(recent, 0);
    EXPECT_TRUE(bar->fcFont->IsHeaderRow(recent));
    EXPECT_EQ(bar->fcFont->itemText(recent + 1), "isocp");
    EXPECT_EQ(bar->fcFont->currentText(), "isocp");
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(t->font.Name, "Liberation Sans");
    EXPECT_FALSE(t->font.IsShx());
    EXPECT_EQ(UndoSteps(), steps);

    // With no text loaded (the text tool) the list opened and closed keeps the font new
    // text takes.
    rig.window->Host().Core().SetSelection({});
    rig.window->Host().Tools().SetToolMode(6);
    const QString newTextFont = bar->CurrentFont().Name;
    ASSERT_FALSE(newTextFont.isEmpty());
    bar->fcFont->showPopup();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(bar->CurrentFont().Name, newTextFont);
    // The new shape belongs to no project, so the test owns it and frees it.
    std::unique_ptr<TextShape> made(bar->CreateTextShape());
    EXPECT_EQ(made->font.Name, newTextFont);
}

TEST(TextEditDialog, EditsTextFontAndOptionsAsOneUndoStep)
{
    if (!Installed("Liberation Sans") || !Installed("DejaVu Serif"))
        GTEST_SKIP() << "the test fonts are not installed";
    TextRig rig;
    TextShape *t = rig.AddText("Hello", "Liberation Sans", 10.0f);
    const int steps = UndoSteps();
    // Opening the dialog changes the tool mode and closing it must bring this one back; both are
    // checked below.
    const int tool = rig.window->Host().Tools().ToolMode();
    EditTextDialog *dialog = rig.OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Edit Text Shape");
    EXPECT_EQ(dialog->textEdit->toPlainText(), "Hello");
    EXPECT_TRUE(dialog->txtOptions->isEnabled());
    EXPECT_TRUE(dialog->txtOptions->cbEvalType->isHidden());
    EXPECT_TRUE(dialog->txtOptions->sbVariableOffset->isHidden());
    EXPECT_TRUE(dialog->txtOptions->lblVariableOffset->isHidden());
    EXPECT_EQ(dialog->txtOptions->fcFont->currentText(), "Liberation Sans");
    EXPECT_NE(rig.window->Host().Tools().ToolMode(), tool);

    // Typing shows on the shape at once, laid out without welding until the timer runs.
    const float widthBefore = t->Bounds().width;
    // Puts the caret after "Hello", so that the typed text is appended.
    dialog->textEdit->moveCursor(QTextCursor::End);
    TextRig::Type(dialog->textEdit, " World");
    EXPECT_EQ(t->text, "Hello World");
    EXPECT_GT(t->Bounds().width, widthBefore);
    EXPECT_TRUE(FastTextPreview);
    EXPECT_TRUE(dialog->RenderTimer()->isActive());
    // Runs the event loop until the render timer has fired and switched the quick layout off, or
    // fails after a timeout.
    QTRY_VERIFY(!FastTextPreview);
    EXPECT_FALSE(dialog->RenderTimer()->isActive());

    TextRig::ChooseInList(dialog->txtOptions->fcFont, "DejaVu Serif");
    EXPECT_EQ(t->font.Name, "DejaVu Serif");
    QTest::mouseClick(dialog->txtOptions->cbBold, Qt::LeftButton);
    EXPECT_TRUE(t->bold);
    QAbstractSpinBox *height = dialog->txtOptions->sbHeight;
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, "20");
    // Tab commits the field and leaves the dialog open, so the height of 20 can be checked on the
    // shape while the edit is still going on.
    QTest::keyClick(height, Qt::Key_Tab);
    EXPECT_FLOAT_EQ(t->height, 20.0f);
    // Inside the dialog nothing enters the history.
    EXPECT_EQ(UndoSteps(), steps);

    // Enter in a field is OK, as in every dialog.
    height->selectAll();
    QTest::keyClicks(height, "22");
    // This one key has to do two things in order: commit the typed 22, then accept the dialog. If
    // the dialog closed first, the shape would keep the 20 from before.
    QTest::keyClick(height, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), tool);
    // The typing, font, bold and both height changes add up to a single step.
    EXPECT_EQ(UndoSteps(), steps + 1);
    EXPECT_EQ(ProgramUndoStack().UndoName(), "Edit Text Shape");
    EXPECT_EQ(t->text, "Hello World");
    EXPECT_EQ(t->font.Name, "DejaVu Serif");
    EXPECT_TRUE(t->bold);
    EXPECT_FLOAT_EQ(t->height, 22.0f);
    // The dialog is hidden at once but goes away only when events are processed, so the check
    // waits for it.
    QTRY_VERIFY(rig.window->Host().Texts().TextEditDialog() == nullptr);

    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(t->text, "Hello");
    EXPECT_EQ(t->font.Name, "Liberation Sans");
    EXPECT_FALSE(t->bold);
    EXPECT_FLOAT_EQ(t->height, 10.0f);
    // The width shows that the outline was laid out again with the old values, not just that the
    // fields were put back.
    EXPECT_FLOAT_EQ(t->Bounds().width, widthBefore);
    EXPECT_EQ(UndoSteps(), steps);
    rig.window->Form().actionRedo->trigger();
    EXPECT_EQ(t->text, "Hello World");
    EXPECT_EQ(t->font.Name, "DejaVu Serif");
    EXPECT_TRUE(t->bold);
    EXPECT_FLOAT_EQ(t->height, 22.0f);
}

TEST(TextEditDialog, CancelAndAnEmptyTextLeaveTheShapeAsItWas)
{
    if (!Installed("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    TextRig rig;
    TextShape *t = rig.AddText("Keep", "Liberation Sans", 10.0f);
    // The bar's settings for new text are the bar's own; the dialog leaves them alone.
    rig.window->Host().EditBar().TextOptions()->SetHeight(12.5f);
    // Adding the text is itself a change to the project, so the flag is cleared here to show
    // whether a cancelled edit sets it again.
    CurrentProject()->modified = false;
    const int steps = UndoSteps();
    const QString undoName = ProgramUndoStack().UndoName();

    EditTextDialog *dialog = rig.OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    TextRig::Type(dialog->textEdit, "xyz");
    QTest::mouseClick(dialog->txtOptions->cbItalic, Qt::LeftButton);
    EXPECT_TRUE(t->italic);
    // Closed while the render timer is pending: welding comes back all the same.
    ASSERT_TRUE(dialog->RenderTimer()->isActive());
    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // The pending timer can no longer be relied on to reset this once the dialog is closed, so the
    // cancel itself must do it.
    EXPECT_FALSE(FastTextPreview);
    EXPECT_EQ(t->text, "Keep");
    EXPECT_FALSE(t->italic);
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(ProgramUndoStack().UndoName(), undoName);
    EXPECT_FALSE(CurrentProject()->modified);
    QTRY_VERIFY(rig.window->Host().Texts().TextEditDialog() == nullptr);
    // The height of 12.5 set on the bar must survive, and the italic tried out in the dialog must
    // not leak into the settings for new text.
    EXPECT_FLOAT_EQ(TextTool::NewTextSettings().height, 12.5f);
    EXPECT_FALSE(TextTool::NewTextSettings().italic);

    // An emptied editor keeps the text the shape had; the other changes stand.
    dialog = rig.OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    dialog->textEdit->selectAll();
    QTest::keyClick(dialog->textEdit, Qt::Key_Delete);
    // The empty text does reach the shape as a live preview; it is OK that puts "Keep" back.
    EXPECT_TRUE(t->text.isEmpty());
    QTest::mouseClick(dialog->txtOptions->cbItalic, Qt::LeftButton);
    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(t->text, "Keep");
    EXPECT_TRUE(t->italic);
    // The italic change alone is worth a step, even though the text ends up the same.
    EXPECT_EQ(UndoSteps(), steps + 1);
    rig.window->Form().actionUndo->trigger();
    EXPECT_FALSE(t->italic);
    EXPECT_EQ(t->text, "Keep");
    // The step holds the text the shape kept, not the empty editor.
    rig.window->Form().actionRedo->trigger();
    EXPECT_TRUE(t->italic);
    EXPECT_EQ(t->text, "Keep");
}

TEST(TextEditDialog, TabTypesNothingAndPastedTabsBecomeSpaces)
{
    if (!Installed("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    TextRig rig;
    TextShape *t = rig.AddText("", "Liberation Sans", 10.0f);
    EditTextDialog *dialog = rig.OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    KXTextEdit *edit = dialog->textEdit;
    edit->setFocus();
    // Tab neither inserts a character nor moves the focus out of the editor.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->toPlainText(), "");
    EXPECT_TRUE(edit->hasFocus());

    // A pasted tab fills up to the next multiple of four columns. In "a\tb" it stands at column 1
    // and becomes three spaces. After an existing "xy" it starts at column 2 and becomes two, so
    // text already on the line counts. A newline starts the count again, and a tab at column 4 is
    // already on a stop and takes a full four.
    const struct
    {
        const char *before, *pasted, *after;
    } cases[] = {
        {"", "a\tb", "a   b"},
        {"xy", "\tx", "xy  x"},
        {"", "ab\n\tc\td", "ab\n    c   d"},
        {"abcd", "\t", "abcd    "},
    };
    for (const auto &c : cases) {
        edit->setPlainText(QString::fromLatin1(c.before));
        // Replacing the text leaves the caret at the start, while the rows expect the paste after
        // the existing text.
        edit->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->toPlainText().toStdString(), c.after) << c.pasted;
        EXPECT_EQ(t->text.toStdString(), c.after);
    }
    // Rich text comes in as its text; an image brings nothing.
    edit->clear();
    // The clipboard takes ownership of this object, so the test must not delete it. It carries
    // both forms, to show which one the editor uses.
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>bold</b> text"));
    rich->setText(QStringLiteral("bold text"));
    QApplication::clipboard()->setMimeData(rich);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->toPlainText(), "bold text");
    QTextCursor at(edit->document());
    // The cursor reports the format of the character before it, here the "o" of "bold", which the
    // HTML marks as bold.
    at.setPosition(2);
    EXPECT_NE(at.charFormat().fontWeight(), int(QFont::Bold));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->toPlainText(), "bold text");
    dialog->reject();
}

TEST(TextEditDialog, MissingFontsAndDamagedFontFilesAreReported)
{
    // Uses only the SHX fonts that the rig supplies, so there is no check for an installed font.
    TextRig rig;
    // The damaged file of the SHX folder is named; the others are loaded.
    EXPECT_TRUE(rig.window->Host().Status().StatusText().contains("damaged.shx")) << rig.window->Host().Status().StatusText().toStdString();
    EXPECT_TRUE(rig.window->Host().Status().StatusText().startsWith("SHX font not loaded"));
    // One bad file must not stop the rest of the folder from loading.
    EXPECT_TRUE(FontLibrary::Global().HasShxFont("romans"));
    EXPECT_FALSE(FontLibrary::Global().HasShxFont("damaged"));

    // A text drawn from its saved outline because its font is not installed.
    TextShape *t = rig.AddText("Old", "romans", 10.0f);
    t->fontMissing = true;
    t->storedFont = QStringLiteral("Gone Sans");
    rig.window->Host().Core().SetSelection({t});
    rig.window->Form().actionEdit_Text->trigger();
    // The edit is refused, and the status line names the stored font in quotes so the user knows
    // which one to install.
    EXPECT_EQ(rig.window->Host().Texts().TextEditDialog(), nullptr);
    EXPECT_TRUE(rig.window->Host().Status().StatusText().contains("\"Gone Sans\"")) << rig.window->Host().Status().StatusText().toStdString();
    EXPECT_FALSE(rig.window->Host().Status().StatusText().contains("not built yet"));
    t->fontMissing = false;

    // Nothing to edit: said, not silent.
    rig.window->Host().Core().SetSelection({});
    rig.window->Form().actionEdit_Text->trigger();
    EXPECT_EQ(rig.window->Host().Texts().TextEditDialog(), nullptr);
    EXPECT_EQ(rig.window->Host().Status().StatusText(), "Select a text shape to edit its text");
}

TEST(TextEditDialog, TypedExpressionsReachTheShapeOrAreRefused)
{
    if (!Installed("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans is not installed";
    TextRig rig;
    TextShape *t = rig.AddText("Hello", "Liberation Sans", 10.0f);
    // Taken after the text is added; no row, accepted or refused, may move it.
    const int steps = UndoSteps();
    EditTextDialog *dialog = rig.OpenDialog(t);
    ASSERT_NE(dialog, nullptr);
    QTextOptions *panel = dialog->txtOptions;
    // Each row starts from the shape as the previous row left it.
    const struct
    {
        // The numbers are the shape's values after the row. 2*(3+4) gives 14, 1in gives 25.4 mm,
        // 10 + 7%4 is 10 + 3 = 13, and -2*(1+1.5) gives -5. A refused row repeats the values of
        // the row before it.
        QNumEntry *field;
        const char *typed;
        bool accepted;
        float height, letterSpacing, lineSpacing;
    } cases[] = {
        {panel->sbHeight, "2*(3+4)", true, 14.0f, 0, 0},
        {panel->sbHeight, "1in", true, 25.4f, 0, 0},
        {panel->sbHeight, "2**", false, 25.4f, 0, 0},
        {panel->sbHeight, "1/0", false, 25.4f, 0, 0},
        {panel->sbLetterSpacing, "10 + 7%4", true, 25.4f, 13.0f, 0},
        {panel->sbLetterSpacing, "10 + 5%", false, 25.4f, 13.0f, 0}, // % is the remainder
        {panel->sbLetterSpacing, "2**", false, 25.4f, 13.0f, 0},
        {panel->sbLineSpacing, "-2*(1+1.5)", true, 25.4f, 13.0f, -5.0f},
        {panel->sbLineSpacing, "(((", false, 25.4f, 13.0f, -5.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.typed);
        c.field->setFocus();
        // Replaces whatever the field holds, which after a refused row is the faulty text itself.
        c.field->selectAll();
        QTest::keyClicks(c.field, QLatin1String(c.typed));
        QTest::keyClick(c.field, Qt::Key_Tab);
        // The remaining rows use the dialog's fields, so the test stops if Tab has closed it.
        ASSERT_TRUE(dialog->isVisible());
        // A small tolerance leaves room for rounding when a typed unit is converted.
        EXPECT_NEAR(t->height, c.height, 1e-3);
        EXPECT_FLOAT_EQ(t->letterSpacing, c.letterSpacing);
        EXPECT_FLOAT_EQ(t->lineSpacing, c.lineSpacing);
        EXPECT_EQ(c.field->IsValid(), c.accepted);
        // An error message is present exactly when the input was refused, so an accepted value
        // also clears an earlier message.
        EXPECT_EQ(c.field->ErrorText().isEmpty(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(c.field->text(), QLatin1String(c.typed)); // kept for mending, shown as an error
        }
        EXPECT_EQ(UndoSteps(), steps);
    }
    // Cancel puts the shape back as it was.
    QPushButton *cancel = dialog->buttonBox->button(QDialogButtonBox::Cancel);
    ASSERT_NE(cancel, nullptr);
    // The fields still hold refused input such as "(((" at this point, and that must not keep the
    // cancel from closing the dialog and restoring the shape.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FLOAT_EQ(t->height, 10.0f);
    EXPECT_FLOAT_EQ(t->letterSpacing, 0.0f);
    EXPECT_FLOAT_EQ(t->lineSpacing, 0.0f);
    EXPECT_EQ(UndoSteps(), steps);
}
