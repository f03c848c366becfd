#include "core/platform/CrashMessage.h"

// Without an argument the format is not interpreted, so a percent sign stays as written.
QString CrashMessageText(const char *format, const char *argument)
{
    if (!format)
        return QString();
    if (!argument)
        return QString::fromUtf8(format);
    return QString::asprintf(format, argument);
}
