#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Edit Macro": the label and the text of one console macro.
class ConsoleMacro : public QDialog
{
    Q_OBJECT
public:
    explicit ConsoleMacro(QWidget *parent = nullptr);

    QString label;
    QString content;

    QLabel *lblMacroName, *lblMacro;
    QLineEdit *leButtonLabel;
    QPlainTextEdit *teMacro;
    QDialogButtonBox *buttonBox;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_buttonBox_accepted();
};
