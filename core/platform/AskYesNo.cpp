/*
 * Routes yes/no and confirm questions to three separately installed handlers, and answers from the
 * defaults when none is set. Each handler sits in an atomic that is read once per question, so the
 * pointer tested is also the one called.
 */
#include "core/platform/AskYesNo.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<AskYesNoHandler> g_handler{nullptr};
std::atomic<AskConfirmHandler> g_confirmHandler{nullptr};
std::atomic<AskYesNoOptionsHandler> g_optionsHandler{nullptr};
}

void SetAskYesNoHandler(AskYesNoHandler handler)
{
    g_handler = handler;
}

bool AskYesNo(const QString &title, const QString &text, bool question, bool defaultYes)
{
    const AskYesNoHandler handler = g_handler;
    if (handler)
        return handler(title, text, question, defaultYes);
    qWarning().noquote() << title << ":" << text;
    // A notice has only one possible answer, so defaultYes counts for questions only.
    return question ? defaultYes : true;
}

void SetAskYesNoOptionsHandler(AskYesNoOptionsHandler handler)
{
    g_optionsHandler = handler;
}

bool AskYesNo(const QString &title, const QString &text, bool defaultYes, const AskYesNoOptions &options)
{
    if (const AskYesNoOptionsHandler handler = g_optionsHandler)
        return handler(title, text, defaultYes, options);
    // Passing true for question makes the fallback return defaultYes, and the plain handler still
    // gets its chance before the log does.
    return AskYesNo(title, text, true, defaultYes);
}

void SetAskConfirmHandler(AskConfirmHandler handler)
{
    g_confirmHandler = handler;
}

bool AskConfirm(const QString &title, const QString &text, const QString &otherButtonText,
                bool defaultOk)
{
    const AskConfirmHandler handler = g_confirmHandler;
    if (handler)
        return handler(title, text, otherButtonText, defaultOk);
    qWarning().noquote() << title << ":" << text;
    return defaultOk;
}
