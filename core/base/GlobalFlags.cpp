#include "core/base/GlobalFlags.h"

std::atomic<bool> DebugLogging{false};
bool EvaluateVariableText = false;
bool FastTextPreview = false;
