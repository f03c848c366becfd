#pragma once

#include <QLoggingCategory>

#include <atomic>

// Extra debug lines are written only while this is on; changed only by SetDebugLog.
// Atomic because worker threads read it while the GUI thread switches it. It lives in
// the geometry kit, the lowest library that writes such lines.
extern std::atomic<bool> DebugLogging;

// The program's debug lines: qCDebug(lcKerfXpert) << ... writes only while DebugLogging is
// on (the debug preference), whatever the logging rules say about "kerfxpert".
const QLoggingCategory &lcKerfXpert();
