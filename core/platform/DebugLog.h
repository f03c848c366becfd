#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// The debug log: "KerfXpertLog.txt" in the documents folder, appended to while the
// program-wide DebugLogging flag (core/base/GlobalFlags.h) is on.

// On: opens the file when none is open (the documents folder is created when missing),
// sets DebugLogging and logs the product, version and date; an open failure leaves logging
// off. Off: clears DebugLogging, waits 200 ms, then closes the file.
void SetDebugLog(bool on);

// The open log stream, or null.
FILE *DebugLogFile();
// Path of the log file.
QString DebugLogPath();

// Appends text to the log under the log's mutex, when logging is on and the file is open;
// flush forces it to disk. False when nothing was written.
bool AppendToDebugLog(const QByteArray &text, bool flush = false);
// Flushes the open log under its mutex.
void FlushDebugLog();
