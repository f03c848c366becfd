/*
 * Formats the build time in local time, using the C locale so the user's language does not change
 * the text.
 */
#include "core/platform/BuildInfo.h"

#include <QDateTime>
#include <QLocale>

namespace BuildInfo {

QString BuildTimeText()
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(BuildTime), Qt::UTC).toLocalTime();
    return QLocale::c().toString(t, QStringLiteral("ddd yyyy-MM-dd @ hh:mm"));
}

} // namespace BuildInfo
