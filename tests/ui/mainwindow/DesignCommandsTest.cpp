// The window's grid and circular array commands, array membership, and the QR code edit, on
// the real window: each leaves one named undo step.
#include "core/shapes/ArrayShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/VariableTextData.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/canvas/EditWindow.h"
#include "ui/design/GridArrayDialog.h"
#include "ui/design/QrCodeWidget.h"
#include "ui/design/RadialArrayDialog.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/FileController.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Most tests here open a modeless dialog through its menu action, change its fields, press a
// button and then compare shapes, undo count and newest step name. A dialog previews its changes
// in the project while it is open, so the checks come in pairs: during the preview no step exists,
// after OK there is one, and after Cancel or Undo the earlier state is back. The QR code and
// variable text tests replace the window's dialogs and messages with hooks. This helper gives null
// when the open dialog is of another type.
template <class Dialog>
Dialog *OpenDialog(CommandRig &rig, const char *action)
{
    rig.window->findChild<QAction *>(QLatin1String(action))->trigger();
    return qobject_cast<Dialog *>(rig.window->Host().Dialogs().ModelessDialog());
}

// Finds the button box by its object name and handles the events that the click posts before it
// returns. Callers do not use the dialog pointer afterwards; they open the dialog again for a new
// one.
void Press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which)->click();
    QApplication::processEvents();
}

// Builds an array directly, without the dialog. The column count and the sources are set before
// the rebuild, which lays the copies out from them. The project is given the array, and the
// returned pointer is for looking at it.
ArrayShape *MakeArray(CommandRig &rig, const QVector<Shape *> &sources, int columns)
{
    auto *array = new ArrayShape;
    array->builder.columns = columns;
    array->AddSources(sources);
    CurrentProject()->AddShape(array, false);
    array->Rebuild(true);
    return array;
}

} // namespace

TEST(DesignCommands, GridArrayOfRealCopiesIsOneUndoStep)
{
    CommandRig rig;
    // The dialog starts from the stored preferences, so the kind of result is fixed before it
    // opens.
    rig.prefs.GridArray_CreateVirtual = false;
    Shape *square = rig.Square(10, 10, 10);
    rig.Select({square});
    auto *dialog = OpenDialog<GridArrayDialog>(rig, "actionGrid_Array");
    ASSERT_NE(dialog, nullptr);
    // Tool mode 10 lasts as long as the dialog is open; OK puts mode 1 back.
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 10);
    dialog->sbCols->setValue(3);
    dialog->sbRows->setValue(2);
    // 3 x 2 gives six cells and the source fills one of them, so five copies are added.
    EXPECT_EQ(rig.TopLevel().size(), 1 + 5 + 1); // preview copies and the unused array
    EXPECT_EQ(rig.Steps(), 0);
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Create Grid Array"));
    ASSERT_EQ(rig.TopLevel().size(), 1); // grouped with the source
    EXPECT_EQ(rig.TopLevel().first()->Type(), Shape::Type_Group);
    const Rect2 all = rig.TopLevel().first()->Bounds();
    EXPECT_NEAR(all.width, 40, 1e-3); // 3 x 10 mm with 5 mm between
    // Two rows of 10 mm with one gap of 5 mm: 2 x 10 + 5 = 25.
    EXPECT_NEAR(all.height, 25, 1e-3);
    rig.Undo();
    // Pointers are compared: the original shape itself has to be back at the top level, not a copy
    // of it.
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{square}));

    // Cancel leaves nothing behind.
    rig.Select({square});
    dialog = OpenDialog<GridArrayDialog>(rig, "actionGrid_Array");
    ASSERT_NE(dialog, nullptr);
    dialog->sbCols->setValue(4);
    Press(dialog, QDialogButtonBox::Cancel);
    QApplication::processEvents();
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{square}));
    // The count covers steps that can still be undone. The first half's step was taken back, so a
    // cancelled dialog leaves 0.
    EXPECT_EQ(rig.Steps(), 0);
}

TEST(DesignCommands, VirtualArrayCreateAndEditAreOneStepEach)
{
    CommandRig rig;
    rig.prefs.GridArray_CreateVirtual = true;
    Shape *square = rig.Square(10, 10, 10);
    rig.Select({square});
    auto *dialog = OpenDialog<GridArrayDialog>(rig, "actionGrid_Array");
    ASSERT_NE(dialog, nullptr);
    dialog->sbCols->setValue(3);
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Create Grid Array"));
    // A source knows its array through this pointer, which is how the test reaches the array that
    // the dialog made.
    ArrayShape *array = square->arrayUser;
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->builder.columns, 3);

    // Edit: the source selected, the array's settings in the form, one step.
    rig.Select({square});
    dialog = OpenDialog<GridArrayDialog>(rig, "actionEdit_Array");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->editing);
    EXPECT_TRUE(dialog->cbSelectResults->isHidden());
    // The value comes from the array, which was made with 3 columns.
    EXPECT_EQ(dialog->sbCols->value(), 3);
    dialog->sbCols->setValue(5);
    // The preview changes the array itself before OK, so Cancel has to restore the old settings
    // and not just close the form.
    EXPECT_EQ(array->builder.columns, 5); // the live preview
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(rig.Steps(), 2);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Edit Grid Array"));
    EXPECT_EQ(array->builder.columns, 5);
    // Five squares and four gaps: 5 x 10 + 4 x 5 = 70 mm.
    EXPECT_NEAR(array->Bounds().width, 5 * 10 + 4 * 5, 1e-3);
    rig.Undo();
    EXPECT_EQ(array->builder.columns, 3);
    EXPECT_NEAR(array->Bounds().width, 40, 1e-3);

    // Cancel puts the array back as it was.
    rig.Select({square});
    dialog = OpenDialog<GridArrayDialog>(rig, "actionGrid_Array"); // a selected array: edit
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->editing);
    dialog->sbCols->setValue(7);
    Press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(array->builder.columns, 3);
    EXPECT_NEAR(array->Bounds().width, 40, 1e-3);
    // The step left is the creation; the edit was undone above and the cancelled one added
    // nothing.
    EXPECT_EQ(rig.Steps(), 1);

    // Unchecking "Create Virtual Array" while editing flattens: real copies replace it.
    rig.Select({square});
    dialog = OpenDialog<GridArrayDialog>(rig, "actionEdit_Array");
    ASSERT_NE(dialog, nullptr);
    // A click emits the clicked signal as a user's would, which setting the check state from code
    // does not.
    dialog->cbVirtualArray->click();
    // The box already shows 3, and setting the same value again emits no change. Going by way of 2
    // makes the preview run twice and ends on the old count.
    dialog->sbCols->setValue(2);
    dialog->sbCols->setValue(3);
    Press(dialog, QDialogButtonBox::Ok);
    // The creation and the flattening.
    EXPECT_EQ(rig.Steps(), 2);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Edit and Flatten Grid Array"));
    EXPECT_EQ(square->arrayUser, nullptr);
    for (Shape *s : rig.TopLevel())
        EXPECT_NE(s->Type(), Shape::Type_Array);
    rig.Undo();
    // The same array object returns, so the step has to keep the removed array alive for as long
    // as it can be undone.
    EXPECT_EQ(square->arrayUser, array);
    EXPECT_EQ(array->builder.columns, 3);
    EXPECT_EQ(rig.TopLevel().size(), 2); // the source and its array
}

TEST(DesignCommands, CircularArrayCommitsOneStep)
{
    CommandRig rig;
    // With both preferences off, the only selected shape is a source and not the centre, and the
    // results stay separate top-level shapes that can be counted.
    rig.prefs.RadialArray_UseLastAsCenter = false;
    rig.prefs.RadialArray_GroupResults = false;
    Shape *square = rig.Square(50, 10, 10);
    rig.Select({square});
    auto *dialog = OpenDialog<RadialArrayDialog>(rig, "actionCircularArray");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rig.TopLevel().size(), 8); // 8 steps over a full turn: 7 copies
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Create Circular Array"));
    // The source and its seven copies are all selected after OK.
    EXPECT_EQ(rig.Selected().size(), 8);
    rig.Undo();
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{square}));
}

TEST(DesignCommands, ArrayMembershipSlotsPushTheirSteps)
{
    CommandRig rig;
    Shape *a = rig.Square(10, 10, 10);
    Shape *b = rig.Square(30, 10, 10);
    Shape *other = rig.Square(60, 60, 5);
    // Two squares are sources of the array and the third stays outside, so the cases can mix
    // members and others.
    ArrayShape *array = MakeArray(rig, {a, b}, 3);
    // Adding a shape that is already a source does nothing, while a mixed selection adds the
    // outsider. Removal is refused when the selection holds an outsider. Each case that pushes a
    // step is undone at the end of its pass, so the rows do not depend on each other.
    struct Case
    {
        const char *action;
        QVector<Shape *> selection;
        const char *step; // null: nothing happens
    } cases[] = {
        {"actionAdd_To_Array", {a}, nullptr},
        {"actionAdd_To_Array", {a, other}, "Add Array Shapes"},
        {"actionRemove_From_Array", {a, other}, nullptr},
        {"actionRemove_From_Array", {b}, "Remove Array Shapes"},
        {"actionDuplicate_Array", {a}, "Duplicate Array"},
        {"actionExit_Array", {a}, "Remove Array Shapes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // Cleared for each case, so the count below is 0 or 1 for this action alone.
        ProgramUndoStack().Clear();
        rig.Select(c.selection);
        rig.window->findChild<QAction *>(QLatin1String(c.action))->trigger();
        EXPECT_EQ(rig.Steps(), c.step ? 1 : 0);
        if (!c.step)
            continue;
        EXPECT_EQ(rig.Newest(), QLatin1String(c.step));
        if (QLatin1String(c.action) == QLatin1String("actionAdd_To_Array")) {
            EXPECT_EQ(other->arrayUser, array);
        }
        if (QLatin1String(c.action) == QLatin1String("actionExit_Array")) {
            EXPECT_EQ(a->arrayUser, nullptr);
        }
        rig.Undo();
    }
    // After all the undos the membership is the one the test began with, so no case left a trace.
    EXPECT_EQ(a->arrayUser, array);
    EXPECT_EQ(b->arrayUser, array);
    EXPECT_EQ(other->arrayUser, nullptr);
}

TEST(DesignCommands, EditQrCodeAppliesTheDialogAsOneStep)
{
    CommandRig rig;
    auto *code = new QrCodeShape;
    code->halfWidth = code->halfHeight = 10;
    code->SetPayload("old");
    rig.Add(code);
    rig.Select({code});
    int runs = 0;
    QByteArray shownWhileOpen;
    // Takes the place of showing the dialog: it gets the prepared widget, acts as the user and
    // returns the result code.
    rig.window->Host().DesignTools().runQrDialog = [&](QrCodeWidget &dialog) {
        ++runs;
        dialog.teContent->setPlainText(QStringLiteral("WIFI:S:Shop;T:WPA;;"));
        // The payload is read before the dialog is accepted, which shows that typing changes the
        // shape at once.
        shownWhileOpen = code->payload;
        dialog.accept();
        return int(QDialog::Accepted);
    };
    rig.window->findChild<QAction *>(QStringLiteral("actionEdit_QR_Code"))->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(shownWhileOpen, QByteArray("WIFI:S:Shop;T:WPA;;"));
    EXPECT_EQ(code->payload, QByteArray("WIFI:S:Shop;T:WPA;;"));
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Edit QrCode Settings"));
    rig.Undo();
    EXPECT_EQ(code->payload, QByteArray("old"));

    // Accepted without a change, or cancelled: no step.
    for (int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        rig.window->Host().DesignTools().runQrDialog = [&, result](QrCodeWidget &dialog) {
            if (result == QDialog::Rejected)
                dialog.teContent->setPlainText(QStringLiteral("dropped"));
            // The dialog's own result and the returned code are kept the same.
            dialog.done(result);
            return result;
        };
        rig.window->findChild<QAction *>(QStringLiteral("actionEdit_QR_Code"))->trigger();
        EXPECT_EQ(code->payload, QByteArray("old"));
        EXPECT_EQ(rig.Steps(), 0);
    }
    // The hook refers to locals of this test, so it is taken out once the edits are done.
    rig.window->Host().DesignTools().runQrDialog = nullptr;

    // Creating is a tool and not a form: the action only changes the mode to 9.
    rig.window->findChild<QAction *>(QStringLiteral("actionCreate_QrCode"))->trigger();
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 9);
}

TEST(DesignCommands, TheQrCodeToolAsksTheWindowsDialogForItsContent)
{
    CommandRig rig;
    int runs = 0;
    rig.window->Host().DesignTools().runQrDialog = [&](QrCodeWidget &dialog) {
        ++runs;
        dialog.teContent->setPlainText(QStringLiteral("https://example.org"));
        dialog.accept();
        return int(QDialog::Accepted);
    };
    rig.window->findChild<QAction *>(QStringLiteral("actionCreate_QrCode"))->trigger();
    ASSERT_EQ(rig.window->Host().Tools().ToolMode(), 9);
    EditWindow &canvas = rig.window->Host().Canvas();
    // World points are converted through the canvas, so the drag does not depend on the zoom or
    // the window size.
    const QPoint from = canvas.WorldToScreen(Point2(100, 100)).toPoint();
    const QPoint to = canvas.WorldToScreen(Point2(130, 110)).toPoint();
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, from);
    // An extra move halfway gives the tool a drag in progress before the end point is reached.
    QTest::mouseMove(&canvas, (from + to) / 2);
    QTest::mouseMove(&canvas, to);
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, to);
    // One drag asks for the content once, and the answer becomes the payload of the new, selected
    // shape.
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(rig.Selected().size(), 1);
    ASSERT_EQ(rig.Selected()[0]->Type(), Shape::Type_QrCode);
    EXPECT_EQ(static_cast<QrCodeShape *>(rig.Selected()[0])->payload, QByteArray("https://example.org"));
    EXPECT_EQ(rig.Newest(), QStringLiteral("Create QrCode"));
}

TEST(DesignCommands, VariableTextDockFollowsTheRecord)
{
    CommandRig rig;
    VariableTextWidget *panel = rig.window->Host().DesignTools().VariableTextPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("VariableTextWidget"));
    VariableTextData &data = VariableTextData::Global();
    // The record is shared by the whole process, so a copy is kept and written back at the end.
    const VariableTextData saved = data;
    data.start = 0;
    data.end = 9;
    data.increment = 3;
    data.current = 0;
    // The fields above were written behind the panel's back; this loads them into its controls
    // before a button is used.
    panel->UpdateControls();
    panel->pbPrev->click();
    // One step back from 0 gives -3, below the start. It wraps to 6, which is -3 plus the 9
    // between start and end.
    EXPECT_EQ(data.current, 6);
    EXPECT_EQ(panel->sbCurrent->value(), 6);
    rig.window->Host().Job().Jobs().variableTextAdvanced();
    panel->sbStart->setValue(2);
    // Works the other way too: a change in the panel's box is written to the record.
    EXPECT_EQ(data.start, 2);

    // A bad data file is reported with the record it failed on, and the rows stay.
    const QString folder = kxtest::MakeTempFolder("csv");
    QFile bad(folder + QStringLiteral("/bad.csv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("a,b\nc,d\ne,f,g\n");
    // Closing flushes the text to disk before the panel reads the file.
    bad.close();
    data.rows = {{"keep"}};
    QStringList told;
    panel->chooseCsvFile = [&](const QString &) { return bad.fileName(); };
    panel->tell = [&](const QString &title, const QString &text) { told << title + ": " + text; };
    panel->pbBrowse->click();
    EXPECT_EQ(told, QStringList{"Bad CSV formatting: The CSV file had an error on line 2"});
    EXPECT_EQ(data.rows, (QVector<QStringList>{{"keep"}}));
    // The folder is remembered even though the file could not be read.
    EXPECT_EQ(rig.prefs.LastCSVPath, QFileInfo(bad.fileName()).absolutePath());

    // Bake without variable shapes pushes nothing.
    rig.Square(10, 10, 10);
    panel->pbBake->click();
    EXPECT_EQ(rig.Steps(), 0);
    data = saved;
}

// Without variable text in the project (and no data file) the dock's buttons say why they
// do nothing.
TEST(DesignCommands, VariableTextButtonsWithoutVariableTextSaySo)
{
    CommandRig rig;
    VariableTextWidget *panel = rig.window->Host().DesignTools().VariableTextPanel();
    ASSERT_NE(panel, nullptr);
    VariableTextData &data = VariableTextData::Global();
    const VariableTextData saved = data;
    // With no file name the clear button has nothing to clear, which leads to its own message.
    data.fileName.clear();
    // A value other than the usual start, so that a reset that ran by mistake would show in the
    // check at the end.
    data.current = 4;
    rig.Square(10, 10, 10);
    QStringList told;
    panel->tell = [&](const QString &title, const QString &) { told << title; };
    const struct
    {
        QPushButton *button;
        const char *title;
    } cases[] = {
        {panel->pbTest, "No variable text"},
        {panel->pbReset, "No variable text"},
        {panel->pbBake, "No variable text"},
        {panel->pbClear, "No CSV file"},
    };
    for (const auto &c : cases) {
        // Emptied for each button, so exactly one message per click is expected.
        told.clear();
        c.button->click();
        EXPECT_EQ(told, QStringList{QString::fromLatin1(c.title)}) << c.button->objectName().toStdString();
    }
    EXPECT_EQ(rig.Steps(), 0);
    EXPECT_EQ(data.current, 4);
    data = saved;
}

TEST(DesignCommands, AnArrayDialogClosedJustBeforeANewProjectLeavesTheNewOneAlone)
{
    CommandRig rig;
    rig.prefs.RadialArray_UseLastAsCenter = false;
    Shape *square = rig.Square(50, 10, 10);
    rig.Select({square});
    auto *dialog = OpenDialog<RadialArrayDialog>(rig, "actionCircularArray");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(rig.TopLevel().size(), 8); // the preview copies are in the project
    // Escape closes the dialog with its preview still shown; its deletion waits for the event
    // loop, and the next command replaces the project first.
    const QPointer<QDialog> closed = dialog;
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The window lets go of the dialog at once, although the object still waits for its deletion.
    EXPECT_EQ(rig.window->Host().Dialogs().ModelessDialog(), nullptr);
    rig.window->Host().Files().NewProject();
    // Forces the waiting deletion now, with the new project in place. The dialog's clean-up must
    // not reach for preview copies that belonged to the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Proves that the destructor has run, so the empty project below is its result as well.
    EXPECT_TRUE(closed.isNull());
    EXPECT_TRUE(rig.TopLevel().isEmpty());
}
