#pragma once

#include <atomic>

// Program-wide switches, read without a lock.

// Extra debug lines are written only while this is on; changed only by SetDebugLog.
// Atomic because worker threads read it while the GUI thread switches it.
extern std::atomic<bool> DebugLogging;
// Text and QR code shapes show expanded variable content only while this is on.
extern bool EvaluateVariableText;
// Set while the user types in the text editor or previews fonts: welding is skipped.
extern bool FastTextPreview;
