#pragma once

// Turns the program's debug lines on for a scope (as the debug preference does), for tests that
// look for them; puts the flag back after.
#include "core/geometry/DebugFlag.h"

namespace kxtest {

class ScopedDebugLogging
{
public:
    explicit ScopedDebugLogging(bool on = true) : was(DebugLogging.load()) { DebugLogging = on; }
    ~ScopedDebugLogging() { DebugLogging = was; }
    ScopedDebugLogging(const ScopedDebugLogging &) = delete;
    ScopedDebugLogging &operator=(const ScopedDebugLogging &) = delete;

private:
    bool was;
};

} // namespace kxtest
