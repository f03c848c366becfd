#include "core/geometry/DebugFlag.h"

std::atomic<bool> DebugLogging{false};
