/*
 * Edits a text shape in place, with a preview that follows the typing. SetShape() loads the shape;
 * each change of the text then goes straight into it with the quick layout, and a timer brings the
 * full, welded layout once typing pauses. OK writes the final text and announces the changed
 * shape. The layout mode is the global FastTextPreview, so the dialog saves it when built and puts
 * it back on closing and on destruction. Tabs are kept out of the editor by swallowing the key and
 * by expanding pasted ones to spaces.
 */
#include "ui/dialogs/EditTextDialog.h"

#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/shapes/TextShape.h"
#include "ui/dialogs/QTextOptions.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QComboBox>
#include <QTextCursor>
#include <QTimer>

// ---- KXTextEdit -----------------------------------------------------------------------------

QString KXTextEdit::ExpandTabs(const QString &text, int column)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            const int spaces = 4 - column % 4;
            out += QString(spaces, QLatin1Char(' '));
            column += spaces;
        } else if (c == QLatin1Char('\n')) {
            out += c;
            // Only the first line starts at the given column; the following ones start at 0.
            column = 0;
        } else {
            out += c;
            ++column;
        }
    }
    return out;
}

// Pastes and drops arrive here. Only the plain text is taken, so foreign fonts and colours do not
// get in.
void KXTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(ExpandTabs(source->text(), cursor.positionInBlock()));
    // textCursor() returns a copy, so the moved cursor has to be handed back to the editor.
    setTextCursor(cursor);
}

// ---- EditTextDialog -------------------------------------------------------------------------

EditTextDialog::EditTextDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    BuildForm();
    // Taken before any typing can change the global flag; Finish() and the destructor restore this
    // value.
    savedWeldSuspension = FastTextPreview;
    txtOptions->cbEvalType->hide();
    txtOptions->sbVariableOffset->hide();
    txtOptions->lblVariableOffset->hide();
    renderTimer = new QTimer(this);
    renderTimer->setObjectName(QStringLiteral("render_timer"));
    renderTimer->setSingleShot(true);
    connect(renderTimer, &QTimer::timeout, this, &EditTextDialog::on_render_timer);
    textEdit->installEventFilter(this);
}

EditTextDialog::~EditTextDialog()
{
    // Covers a dialog that is destroyed without passing through done().
    FastTextPreview = savedWeldSuspension;
}

void EditTextDialog::BuildForm()
{
    setObjectName(QStringLiteral("EditTextDialog"));
    resize(762, 320);
    setWindowTitle(tr("Edit Text Shape"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setContentsMargins(3, 3, 3, 3);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->addLayout(row);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox_2"));
    row->addWidget(group);
    auto *inner = new QVBoxLayout(group);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(3);
    inner->setContentsMargins(3, 3, 3, 3);
    textEdit = new KXTextEdit(group);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    QFont editFont = textEdit->font();
    editFont.setPointSize(12);
    textEdit->setFont(editFont);
    inner->addWidget(textEdit);
    txtOptions = new QTextOptions(group, false);
    txtOptions->setObjectName(QStringLiteral("txtOptions"));
    txtOptions->setFrameShape(QFrame::StyledPanel);
    txtOptions->setFrameShadow(QFrame::Raised);
    inner->addWidget(txtOptions);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSizeConstraint(QLayout::SetMinimumSize);
    // -1 leaves the side margins at their default.
    buttons->setContentsMargins(-1, 3, -1, 3);
    inner->addLayout(buttons);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, group);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttons->addWidget(buttonBox);
    // The shape takes its final text before the dialog closes and the owner records it.
    connect(textEdit, &QTextEdit::textChanged, this, &EditTextDialog::on_textEdit_textChanged);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &EditTextDialog::on_buttonBox_accepted);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &EditTextDialog::on_buttonBox_rejected);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The shape is changed directly while the user types, so it must stay alive for as long as the
// dialog edits it. Null is accepted for the text and the copy, and the edit handlers then do
// nothing.
void EditTextDialog::SetShape(TextShape *text)
{
    shape = text;
    // The copy is made before any edit, so it holds the shape as it was; a copy from an earlier
    // call is freed.
    clone.reset(text ? static_cast<TextShape *>(text->Clone()) : nullptr);
    startingText = text ? text->text : QString();
    {
        // Without the blocker, loading the text would count as an edit: it would write to the
        // shape, switch to the quick layout and start the timer.
        const QSignalBlocker blocker(textEdit);
        textEdit->setPlainText(startingText);
    }
    textEdit->moveCursor(QTextCursor::End);
    txtOptions->UpdateUnits();
    txtOptions->setEnabled(true);
    txtOptions->LoadFromShape(text, false);
    txtOptions->UpdateControls();
}

// Swallows Tab in the editor, so it neither inserts a tab character nor moves the focus. Shift+Tab
// arrives as another key and passes.
bool EditTextDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == textEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
        return true;
    return QDialog::eventFilter(watched, event);
}

void EditTextDialog::on_textEdit_textChanged()
{
    if (!shape)
        return;
    shape->SetText(textEdit->toPlainText());
    FastTextPreview = true; // laid out quickly, without welding
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_Redraw);
    // Each change restarts the wait. Keys at 0, 200 and 350 ms lead to one full layout, at about
    // 750 ms.
    renderTimer->start(400);
}

void EditTextDialog::on_render_timer()
{
    renderTimer->stop();
    if (!shape)
        return;
    shape->SetText(textEdit->toPlainText());
    FastTextPreview = false; // the full layout, welded
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_Redraw);
}

void EditTextDialog::on_buttonBox_accepted()
{
    if (!shape)
        return;
    // A pending preview must not fire after the final text is set.
    renderTimer->stop();
    const QString text = textEdit->toPlainText();
    // An emptied editor gives the shape its starting text back: "Hello" cleared and confirmed
    // stays "Hello". Spaces alone count as text and are kept.
    shape->SetText(text.isEmpty() ? startingText : text);
    SendLaserEvent(LE_SelectionChanged);
    // Sent only on OK; the previews and Cancel announce just the selection and a redraw.
    SendLaserEvent(LE_ShapesChanged);
    SendLaserEvent(LE_Redraw);
}

void EditTextDialog::on_buttonBox_rejected()
{
    renderTimer->stop();
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_Redraw);
}

// May run more than once, as stopping an idle timer and restoring the same value change nothing.
void EditTextDialog::Finish()
{
    renderTimer->stop();
    FastTextPreview = savedWeldSuspension;
}

// OK, Cancel and closing the window all end here, so the cleanup needs no place in the separate
// button handlers.
void EditTextDialog::done(int result)
{
    // Before finished() reaches the owner: its record is laid out with welding as before.
    Finish();
    QDialog::done(result);
}
