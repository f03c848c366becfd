#pragma once

#include <QDialog>

class Project;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QTextEdit;

class Ui_NotesDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QGroupBox *groupBox = nullptr;
    QTextEdit *textEdit = nullptr;
    QCheckBox *cbShowOnLoad = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// The project's notes and whether they pop up when the file opens; stored on OK only.
class NotesDialog : public QDialog
{
    Q_OBJECT

public:
    // The current project when project is null.
    explicit NotesDialog(QWidget *parent = nullptr, Project *project = nullptr);
    Ui_NotesDialog &Form() { return ui; }

private slots:
    void on_buttonBox_accepted();

private:
    Ui_NotesDialog ui;
    Project *project;
};
