#include "core/platform/AskYesNo.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<AskYesNoHandler> g_handler{nullptr};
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
    return question ? defaultYes : true;
}
