#pragma once

#include <QString>

// Text of the crash handler's message box: format filled with argument through
// QString::asprintf when argument is not null, else format as it is (UTF-8). The box
// itself (no icon, one OK button) is shown by the crash handler of the application.
QString CrashMessageText(const char *format, const char *argument);
