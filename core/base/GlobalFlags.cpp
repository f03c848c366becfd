#include "core/base/GlobalFlags.h"

bool EvaluateVariableText = false;
bool FastTextPreview = false;
