/*
 * Compares two version stamps part by part from the left.
 */
#include "core/document/VersionStamp.h"

#include <QStringList>

bool IsVersionAtLeast(const QString &version, const QString &reference)
{
    // Empty parts are kept, so "1..2" still has three parts.
    const QStringList a = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList b = reference.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (a.size() != 3 || b.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const qlonglong x = a[i].toLongLong(); // not a number: 0
        const qlonglong y = b[i].toLongLong();
        // The first difference decides: 0.10.0 against 0.9.17 ends at 10 > 9.
        if (x != y)
            return x > y;
    }
    return true;
}
