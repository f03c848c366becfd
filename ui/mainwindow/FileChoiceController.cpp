// The file dialogs and the question about unsaved work.
#include "ui/mainwindow/FileChoiceController.h"

#include "ui/platform/FileDialog.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

// Shows the window's open and save dialogs and the Save, No or Cancel question about unsaved
// changes. ChooseFile, ChooseFiles and AskSave each look first for a function set in the matching
// public member and hand it the whole request; without one, they put up the real dialog. A
// cancelled file choice comes back as an empty string or empty list, and callers test for that.
FileChoiceController::FileChoiceController(WindowFrame &frame) : WindowController(frame) {}

QString FileChoiceController::ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                                         const QString &folder, const QString &defaultName, bool save)
{
    if (chooseFile)
        return chooseFile(caption, filters, filterIndex, folder, defaultName, save);
    const QStringList files = ExternalFileDialog(&ctx.Window(), caption, filters, filterIndex, folder,
                                                 save ? FileDialogMode::SaveFile : FileDialogMode::OpenFile,
                                                 defaultName);
    return files.isEmpty() ? QString() : files.first();
}

QStringList FileChoiceController::ChooseFiles(const QString &caption, const QStringList &filters, int &filterIndex,
                                              const QString &folder)
{
    if (chooseFiles)
        return chooseFiles(caption, filters, filterIndex, folder);
    // With just chooseFile set, its answer stands in for the list, so one replacement function
    // serves both methods.
    if (chooseFile) {
        const QString one = chooseFile(caption, filters, filterIndex, folder, QString(), false);
        // A cancelled choice must give an empty list, since a list holding one empty string would
        // count as a chosen file.
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    return ExternalFileDialog(&ctx.Window(), caption, filters, filterIndex, folder, FileDialogMode::OpenFiles);
}

WindowFileChoice::SaveAnswer FileChoiceController::AskSave(const QString &title, const QString &text,
                                                           const QString &question)
{
    if (askSave)
        return askSave(title, text, question);
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, Parent());
    box.setInformativeText(question);
    box.setStyleSheet(QStringLiteral("QLabel{min-width: 300px;}"));
    QPushButton *save = box.addButton(QMessageBox::Save);
    save->setText(tr("&Save"));
    box.addButton(QMessageBox::Cancel);
    QPushButton *no = box.addButton(QMessageBox::No);
    no->setText(tr("&No"));
    box.setDefaultButton(save);
    // Esc and the title bar's close button count as Cancel, so leaving the box unanswered never
    // discards work.
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == save)
        return AnswerSave;
    if (box.clickedButton() == no)
        return AnswerDiscard;
    return AnswerCancel;
}
