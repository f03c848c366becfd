#include "core/geometry/DebugFlag.h"

std::atomic<bool> DebugLogging{false};

const QLoggingCategory &lcKerfXpert()
{
    static QLoggingCategory category("kerfxpert", QtInfoMsg);
    // The flag rules: the category follows it before each line is asked for.
    const bool on = DebugLogging.load(std::memory_order_relaxed);
    if (category.isDebugEnabled() != on)
        category.setEnabled(QtDebugMsg, on);
    return category;
}
