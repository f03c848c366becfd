// The text edit dialog: opened without blocking for the selected text, its whole edit one
// undo step on OK, the shape put back otherwise.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoText.h"
#include "ui/dialogs/EditTextDialog.h"
#include "ui/dialogs/QTextOptions.h"

// Runs the edit of one text shape through a non-blocking dialog. The checks come first, then the
// dialog works on the shape itself and holds a clone for restoring it, and the closing callback
// either makes the edit an undo step or puts the clone back. The dialog pointer links the two
// halves and is cleared once the callback is done.
void MainWindow::on_actionEdit_Text_triggered()
{
    ShowEditTextDialog();
}

EditTextDialog *MainWindow::TextEditDialog() const
{
    return static_cast<EditTextDialog *>(editTextDialog.data());
}

void MainWindow::ShowEditTextDialog()
{
    const QVector<Shape *> selected = core.Selection().Shapes();
    Shape *first = selected.isEmpty() ? nullptr : selected.first();
    if (!first || first->Type() != Shape::Type_Text) {
        PostMessage(tr("Select a text shape to edit its text"), StatusLine);
        DrainMessages();
        return;
    }
    // The cast relies on the type check above. Only the first selected shape is looked at, so
    // further shapes in the selection are ignored.
    auto *text = static_cast<TextShape *>(first);
    if (text->fontMissing) {
        const QString name = text->storedFont.isEmpty() ? text->font.Name : text->storedFont;
        PostMessage(tr("The font \"%1\" of this text is not installed: the text can't be edited").arg(name),
                    StatusLine);
        DrainMessages();
        return;
    }
    if (ModelessDialog()) {
        PostMessage(tr("Close the open tool dialog first"), StatusLine);
        DrainMessages();
        return;
    }
    auto *dialog = new EditTextDialog(this);
    dialog->SetShape(text);
    // Stored before the dialog opens, because the closing callback finds the shape and its clone
    // through this pointer.
    editTextDialog = dialog;
    OpenToolDialog(dialog, 10, false, ToolDialogKeeps(false),
                   [this](int result) { Edit_Text_closed_callback(result); });
}

void MainWindow::Edit_Text_closed_callback(int result)
{
    EditTextDialog *dialog = TextEditDialog();
    TextShape *shape = dialog ? dialog->Shape() : nullptr;
    if (shape && dialog->Clone()) {
        if (result == 1) {
            // The shape already carries the edit here, so that state is copied out first. The
            // clone then goes back into the shape before the undo step is pushed with the edited
            // copy.
            TextShape edited;
            edited.CopyFrom(*shape);
            shape->CopyFrom(*dialog->Clone());
            ProgramUndoStack().Push(new UndoEditTextShape(shape, edited));
        } else {
            shape->CopyFrom(*dialog->Clone());
            shape->InvalidateAll();
            shape->MarkOutlineDirty();
            SendLaserEvent(LE_SelectionChanged);
            SendLaserEvent(LE_Redraw);
        }
    }
    editTextDialog = nullptr;
    if (textOptions)
        textOptions->UpdateControls();
}
