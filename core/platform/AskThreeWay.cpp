/*
 * Passes a three-answer question to the installed handler, or logs it and answers from
 * defaultIndex.
 */
#include "core/platform/AskThreeWay.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<AskThreeWayHandler> g_handler{nullptr};
}

void SetAskThreeWayHandler(AskThreeWayHandler handler)
{
    g_handler = handler;
}

int AskThreeWay(const QString &title, const QString &text, const QString &first, const QString &second,
                const QString &third, int defaultIndex)
{
    // Read once, so the pointer tested is the one called even if another thread replaces it.
    const AskThreeWayHandler handler = g_handler;
    if (handler)
        return handler(title, text, first, second, third, defaultIndex);
    qWarning().noquote() << title << ":" << text;
    return defaultIndex >= 0 && defaultIndex <= 2 ? defaultIndex : 1;
}
