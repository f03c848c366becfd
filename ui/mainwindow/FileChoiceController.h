#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <QString>
#include <QStringList>

#include <functional>

// The window's file dialogs and its question about unsaved work, replaceable so that tests
// answer them.
class FileChoiceController : public WindowController, public WindowFileChoice
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    explicit FileChoiceController(WindowFrame &frame);

    QString ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                       const QString &folder, const QString &defaultName, bool save) override;
    QStringList ChooseFiles(const QString &caption, const QStringList &filters, int &filterIndex,
                            const QString &folder) override;
    SaveAnswer AskSave(const QString &title, const QString &text, const QString &question) override;

    // Unset: the message box with Save, Cancel and No.
    std::function<SaveAnswer(const QString &title, const QString &text, const QString &question)>
        askSave;
    // Returns the chosen path, empty when cancelled; unset: the file dialog.
    std::function<QString(const QString &caption, const QStringList &filters, int &filterIndex,
                          const QString &folder, const QString &defaultName, bool save)>
        chooseFile;
    // Several files to open; unset: the one file of chooseFile when that is set, else the dialog.
    std::function<QStringList(const QString &caption, const QStringList &filters, int &filterIndex,
                              const QString &folder)>
        chooseFiles;
};
