#pragma once

#include <QString>

// The crash handler's plain message: a modal box without icon or parent, with one OK
// button, titled title (Latin-1); the text is format filled with argument when argument
// is not null, else format as it is. Without a widget application (a crash before it was
// made, or in a tool without widgets) the message goes to standard error instead.
void ShowCrashMessage(const char *title, const char *format, const char *argument);

// What "--crash-report" shows for the log at logPath: the stack trace box with the log's
// trace, or the short "Crash" box when there is no log to point to.
void ShowCrashReport(const QString &logPath);
