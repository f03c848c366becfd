#include "core/base/GlobalFlags.h"

bool DebugLogging = false;
bool EvaluateVariableText = false;
bool FastTextPreview = false;
