// The text edit dialog: opened without blocking for the selected text, its whole edit one
// undo step on OK, the shape put back otherwise. The recent-font list: a font chosen for a
// text becomes recent once it has stood for 3 s, so browsing through fonts adds only the
// last one.
#include "ui/mainwindow/TextController.h"

#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/LaserEvent.h"
#include "core/document/MainWindowCore.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoText.h"
#include "ui/dialogs/EditTextDialog.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QMainWindow>
#include <QTimer>

namespace {

// The controller the undo steps of text edits tell of chosen fonts.
TextController *gRecentFonts = nullptr;

// A plain function, because SetupRecentFontTimer hands its address over as the callback. It finds
// the controller through gRecentFonts and does nothing while none is registered.
void NoteRecentFont(const KXFont &font)
{
    if (gRecentFonts)
        gRecentFonts->SetRecentFontCandidate(font);
}

} // namespace

// Clears the shared pointer only if it still names this controller, so another one that has
// registered since then stays reachable and NoteRecentFont never calls a destroyed object.
TextController::~TextController()
{
    if (gRecentFonts == this)
        gRecentFonts = nullptr;
}

void TextController::Connect()
{
    connect(ctx.Form().actionEdit_Text, &QAction::triggered, this,
            &TextController::on_actionEdit_Text_triggered);
}

void TextController::on_actionEdit_Text_triggered()
{
    ShowEditTextDialog();
}

EditTextDialog *TextController::TextEditDialog() const
{
    return static_cast<EditTextDialog *>(editTextDialog.data());
}

// Only the first selected shape counts; further ones are ignored. Each refusal posts its reason
// and drains the messages at once, then returns before a dialog is created.
void TextController::ShowEditTextDialog()
{
    const QVector<Shape *> selected = docCtx.Core().Selection().Shapes();
    Shape *first = selected.isEmpty() ? nullptr : selected.first();
    if (!first || first->Type() != Shape::Type_Text) {
        statusCtx.PostMessage(tr("Select a text shape to edit its text"), ProtocolMsgCallback::StatusLine);
        statusCtx.DrainMessages();
        return;
    }
    auto *text = static_cast<TextShape *>(first);
    if (text->fontMissing) {
        const QString name = text->storedFont.isEmpty() ? text->font.Name : text->storedFont;
        statusCtx.PostMessage(tr("The font \"%1\" of this text is not installed: the text can't be edited").arg(name),
                    ProtocolMsgCallback::StatusLine);
        statusCtx.DrainMessages();
        return;
    }
    if (dialogCtx.ModelessDialog()) {
        statusCtx.PostMessage(tr("Close the open tool dialog first"), ProtocolMsgCallback::StatusLine);
        statusCtx.DrainMessages();
        return;
    }
    auto *dialog = new EditTextDialog(Parent());
    dialog->SetShape(text);
    editTextDialog = dialog;
    dialogCtx.OpenToolDialog(dialog, 10, false, dialogCtx.ToolDialogKeeps(false),
                       [this](int result) { Edit_Text_closed_callback(result); });
}

// While the dialog is open the shape itself carries the edit and the clone keeps the state from
// before it.
void TextController::Edit_Text_closed_callback(int result)
{
    EditTextDialog *dialog = TextEditDialog();
    TextShape *shape = dialog ? dialog->Shape() : nullptr;
    if (shape && dialog->Clone()) {
        if (result == 1) {
            // The edit is set aside and the old state put back first, so the undo step is built
            // with the shape as it was and the edited copy as its new state.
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
    // Cleared whatever the result was, so TextEditDialog() returns null from here on.
    editTextDialog = nullptr;
    if (QTextOptions *options = editBarCtx.TextOptions())
        options->UpdateControls();
}

void TextController::SetupRecentFontTimer()
{
    recentFontTimer = new QTimer(this);
    recentFontTimer->setSingleShot(true);
    recentFontTimer->setInterval(3000);
    connect(recentFontTimer, &QTimer::timeout, this, &TextController::recent_font_timer);
    gRecentFonts = this;
    SetRecentFontNote(&NoteRecentFont);
}

// Each new candidate replaces the last and restarts the wait: with fonts chosen at 0 s, 1 s and 2
// s, only the third is added, at 5 s.
void TextController::SetRecentFontCandidate(const KXFont &font)
{
    recentFontCandidate = font;
    hasRecentFontCandidate = true;
    if (recentFontTimer)
        recentFontTimer->start(); // a running timer starts over
}

void TextController::recent_font_timer()
{
    // Stopping matters when this is called directly and not by the timeout: a pending run would
    // otherwise still fire.
    if (recentFontTimer)
        recentFontTimer->stop();
    if (!hasRecentFontCandidate)
        return;
    // Cleared before the font is added, so a second call without a new candidate adds nothing.
    hasRecentFontCandidate = false;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->AddRecentFont(recentFontCandidate);
}
