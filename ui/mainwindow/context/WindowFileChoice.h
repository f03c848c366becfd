#pragma once

class QString;
class QStringList;

// The file dialogs and the question about unsaved work (tests answer them).
class WindowFileChoice
{
public:
    enum SaveAnswer { AnswerSave, AnswerDiscard, AnswerCancel };

    // The chosen path, empty when cancelled.
    virtual QString ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                               const QString &folder, const QString &defaultName, bool save) = 0;

    // Several existing files; empty when cancelled.
    virtual QStringList ChooseFiles(const QString &caption, const QStringList &filters, int &filterIndex,
                                    const QString &folder) = 0;

    // The question about unsaved work.
    virtual SaveAnswer AskSave(const QString &title, const QString &text, const QString &question) = 0;

protected:
    ~WindowFileChoice() = default;
};
