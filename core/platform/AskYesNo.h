#pragma once

#include <QString>

class QObject;

// The application's modal message box. With question set it asks Yes or No (true for Yes);
// without, it shows the text with one OK button and answers true. The main window installs
// the handler that shows the box; without one (tests, headless runs) the text goes to the
// log and the answer is the default: defaultYes for a question, true for a notice.
using AskYesNoHandler = bool (*)(const QString &title, const QString &text, bool question,
                                 bool defaultYes);
void SetAskYesNoHandler(AskYesNoHandler handler);
bool AskYesNo(const QString &title, const QString &text, bool question, bool defaultYes);

// What a Yes/No question may ask for besides its default answer.
struct AskYesNoOptions
{
    enum class Icon { None, Warning };
    Icon icon = Icon::None;
    // Escape answers Yes; else No.
    bool escapeYes = false;
    // The window the box stands over (a widget); null: the active window.
    QObject *parent = nullptr;
};
// A Yes/No question with options. Its handler, when installed, asks it; else the plain
// handler above does (without the options); without either the answer is defaultYes.
using AskYesNoOptionsHandler = bool (*)(const QString &title, const QString &text, bool defaultYes,
                                        const AskYesNoOptions &options);
void SetAskYesNoOptionsHandler(AskYesNoOptionsHandler handler);
bool AskYesNo(const QString &title, const QString &text, bool defaultYes, const AskYesNoOptions &options);

// A box with "&Ok" and a second button of the given text; true when OK was pressed (Escape
// means OK). Without a handler the answer is defaultOk.
using AskConfirmHandler = bool (*)(const QString &title, const QString &text,
                                   const QString &otherButtonText, bool defaultOk);
void SetAskConfirmHandler(AskConfirmHandler handler);
bool AskConfirm(const QString &title, const QString &text, const QString &otherButtonText,
                bool defaultOk);
