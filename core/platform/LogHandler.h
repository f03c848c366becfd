#pragma once

#include <QString>
#include <QtGlobal>

// The program's Qt message handler: while debug logging is on, appends one line per
// message to the debug log ("hh:mm:ss.zzz  D: text (file:line)"), then hands warnings,
// critical and fatal messages to the handler that was installed before it (debug and info
// lines go only to the log, so a start prints nothing of them). A fatal message flushes the log, is passed
// on and aborts.
void KxMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Installs KxMessageHandler and remembers the handler it replaces; returns that handler.
QtMessageHandler InstallLogHandler();

// One log line: the time of day, then "  C: text (file:line)\n", or "  C: text\n" when the
// message carries no file. The text is in the local 8-bit encoding.
QByteArray FormatLogLine(const QString &timeOfDay, QtMsgType type,
                         const QMessageLogContext &context, const QString &message);
char LogTypeLetter(QtMsgType type);
