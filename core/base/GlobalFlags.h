#pragma once

#include "core/geometry/DebugFlag.h"

// Program-wide switches, read without a lock.
// Text and QR code shapes show expanded variable content only while this is on.
extern bool EvaluateVariableText;
// Set while the user types in the text editor or previews fonts: welding is skipped.
extern bool FastTextPreview;
