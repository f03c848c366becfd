#pragma once

#include <QDialog>
#include <QTextEdit>

#include <memory>

class QDialogButtonBox;
class QGroupBox;
class QMimeData;
class QTextOptions;
class QTimer;
class TextShape;

// The text editor of the dialog: pasted text comes in as plain text, its tabs turned into
// spaces up to the next multiple of four columns.
class KXTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    using QTextEdit::QTextEdit;
    // text with each tab replaced by the spaces that reach the next multiple of 4 columns,
    // counting from column (a line feed starts again at column 0).
    static QString ExpandTabs(const QString &text, int column);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};

// "Edit Text Shape": the text of one text shape in a multi-line editor with its font and
// layout in an embedded text options panel. Every change goes straight to the shape and is
// shown at once; the owner records the whole edit as one undo step on OK and puts the shape
// back from Clone() otherwise.
class EditTextDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditTextDialog(QWidget *parent = nullptr);
    ~EditTextDialog() override;

    // The shape being edited; a copy of it is kept as it is now.
    void SetShape(TextShape *shape);
    TextShape *Shape() const { return shape; }
    const TextShape *Clone() const { return clone.get(); }
    QTimer *RenderTimer() const { return renderTimer; }

    KXTextEdit *textEdit = nullptr;
    QTextOptions *txtOptions = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_textEdit_textChanged();
    void on_render_timer();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void BuildForm();
    // The edit is over: no pending layout, welding as before the dialog.
    void Finish();

    TextShape *shape = nullptr;
    std::unique_ptr<TextShape> clone;
    QString startingText;
    bool savedWeldSuspension = false;
    QTimer *renderTimer = nullptr;
};
